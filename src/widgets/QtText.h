#pragma once
// Our texts are UTF-8 byte strings; Qt wants QString.
#include <QString>
#include <string_view>

namespace notenlotse {

inline QString str(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace notenlotse
