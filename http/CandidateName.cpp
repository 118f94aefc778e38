#include "http/CandidateName.h"

namespace quindle {

std::string candidateName(std::string_view filename, int n) {
    if (n <= 1) return std::string(filename);
    auto dot = filename.rfind('.');
    bool hasExtension = dot != std::string_view::npos && dot + 1 < filename.size();
    std::string_view base = hasExtension ? filename.substr(0, dot) : filename;
    std::string name = std::string(base) + " (" + std::to_string(n) + ")";
    if (hasExtension) name.append(filename.substr(dot));
    return name;
}

} // namespace quindle
