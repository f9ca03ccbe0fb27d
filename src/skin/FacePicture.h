#pragma once
// The built-in face picture and the program's icon, embedded in the program.
#include <QIcon>
#include <QPixmap>

namespace notenlotse {

// Size of the built-in face in window pixels.
inline constexpr int kFaceWidth = 157;
inline constexpr int kFaceHeight = 480;

// The built-in face. Above ratio 1 it is drawn afresh from its vector source
// at that ratio, so it stays sharp; its size in window pixels is the same.
QPixmap builtInFace(qreal devicePixelRatio = 1.0);

// The program's icon, for the windows.
QIcon programIcon();

}  // namespace notenlotse
