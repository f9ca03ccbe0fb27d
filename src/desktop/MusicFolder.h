#pragma once
// The user's music folder, where a file goes when the folder it came from
// takes none: XDG_MUSIC_DIR from the environment, else the XDG_MUSIC_DIR line
// of user-dirs.dirs in the configuration folder, else the home folder. Only
// an existing folder counts.
#include <QString>

namespace notenlotse {

QString musicFolder();

}  // namespace notenlotse
