/*
 * Finds a free name by offering numbered candidates to the claim callback until one is claimed or
 * refused, or the limit is reached.
 */
#include "files/FreeName.h"

namespace quindle {

std::string candidateName(std::string_view filename, int n) {
    if (n <= 1) return std::string(filename);
    auto dot = filename.rfind('.');
    // For n = 2, "a.tar.gz" becomes "a.tar (2).gz", while "notes." has nothing after its dot and
    // becomes "notes. (2)".
    bool hasExtension = dot != std::string_view::npos && dot + 1 < filename.size();
    std::string_view base = hasExtension ? filename.substr(0, dot) : filename;
    std::string name = std::string(base) + " (" + std::to_string(n) + ")";
    if (hasExtension) name.append(filename.substr(dot));
    return name;
}

FreeName claimFreeName(std::string_view name, int most,
                       const std::function<NameClaim(const std::string&)>& claim) {
    // Returned as it is, taken with an empty name, when most is below 1.
    FreeName chosen{NameClaim::taken, {}};
    for (int n = 1; n <= most && chosen.claim == NameClaim::taken; ++n) {
        chosen.name = candidateName(name, n);
        chosen.claim = claim(chosen.name);
    }
    return chosen;
}

} // namespace quindle
