#pragma once
// What the phone takes when something is dropped on it: exactly one local
// file, nothing else (no folder, no second file, no web address, no text).
#include <optional>
#include <string>

class QMimeData;

namespace notenlotse {

// The local path of the one file in `data`, as the file system spells it
// (bytes, whatever their encoding), or nothing to refuse the drop.
std::optional<std::string> droppedFile(const QMimeData* data);

}  // namespace notenlotse
