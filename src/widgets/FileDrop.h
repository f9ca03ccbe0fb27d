#pragma once
// What the phone takes when something is dropped on it: exactly one local
// file, nothing else (no folder, no second file, no web address, no text).
#include <QString>
#include <optional>

class QMimeData;

namespace notenlotse {

// The local path of the one file in `data`, or nothing to refuse the drop.
std::optional<QString> droppedFile(const QMimeData* data);

}  // namespace notenlotse
