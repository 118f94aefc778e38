#include "upload/NewFileMode.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>

namespace quindle {

mode_t newFileMode() {
    static const mode_t mode = [] {
        // The kernel shows the umask without changing it; umask() itself sets a new one, which
        // another thread creating a file at that moment would get.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("Umask:")) continue;
            unsigned mask = 0;
            std::string_view digits = std::string_view(line).substr(line.find_first_not_of(" \t", 6));
            if (std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8).ec == std::errc{})
                return static_cast<mode_t>(0666 & ~mask);
        }
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

} // namespace quindle
