// Catalogue and file texts (UTF-8, held as string views) as Qt strings.
#pragma once

#include <QString>
#include <string_view>

namespace tesmo {

inline QString Utf8Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace tesmo
