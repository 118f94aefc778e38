#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quindle {

// Candidate n for a file name: the name itself for 1, otherwise " (n)" put before
// the extension (the text after the last ".", if any follows it). A received file and a
// zip entry that would take a name already there both take the next free candidate.
std::string candidateName(std::string_view filename, int n);

// What became of one candidate offered to a folder.
enum class NameClaim {
    claimed,
    // Another file has it: the next candidate is offered.
    taken,
    // The folder will not hold it, or cannot take it at all: the caller decides what comes next.
    refused,
};

struct FreeName {
    NameClaim claim;
    // The candidate the claim was for; the last one offered when all were taken.
    std::string name;
};

// Offers the candidates of name, 1, 2, … most in turn, to claim until one is not taken.
FreeName claimFreeName(std::string_view name, int most,
                       const std::function<NameClaim(const std::string&)>& claim);

} // namespace quindle
