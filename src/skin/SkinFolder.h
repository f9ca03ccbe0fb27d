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

}  // namespace notenlotse
