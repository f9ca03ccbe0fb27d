#pragma once
// Where start-up takes skin.bmp and skin.msk from. The executable's folder
// comes first; an installed program's folder (/usr/bin) is not the user's
// to write, so without a skin.bmp there the user's data folder is asked.
#include <QString>

namespace notenlotse {

// $XDG_DATA_HOME/notenlotse/, or ~/.local/share/notenlotse/ when that is
// unset or not absolute, ending in '/'; empty without an absolute home
// folder. Never relative, so never the working folder.
QString userSkinFolder();

// `exeFolder` (ending in '/') when it holds a skin.bmp; otherwise the user's
// data folder when that holds a skin.bmp or a skin.msk, for both files;
// otherwise `exeFolder`, whose skin.msk alone then still counts.
QString skinFolder(const QString& exeFolder);

// The outline of the built-in face that comes with the program, made from
// the face at build time: share/notenlotse/face.msk beside the executable's
// bin folder (/usr/share/notenlotse/face.msk for /usr/bin/; in the build
// tree, share/notenlotse/face.msk beside src/).
QString faceOutlineFile(const QString& exeFolder);

// The outline file start-up reads: skinFolder()'s skin.msk; where that
// folder has neither skin file (so the built-in face shows), the face's
// own outline, faceOutlineFile().
QString outlineFile(const QString& exeFolder);

}  // namespace notenlotse
