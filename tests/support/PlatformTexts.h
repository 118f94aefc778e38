#pragma once

#include <string>
#include <string_view>
#include <vector>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace quindle::test {

// The texts that tell a Linux user where files go and which app to use, from
// platform-texts.json, the one table the C++ and the browser tests share. An unknown
// key gives a text no window or page shows, so the assertion that used it fails.
std::string platformText(std::string_view key);

// Words no user-visible text may contain: the names of another platform.
const std::vector<std::string>& neverShownWords();

#ifdef QT_CORE_LIB
inline QString platformQString(std::string_view key) {
    return QString::fromStdString(platformText(key));
}
#endif

} // namespace quindle::test
