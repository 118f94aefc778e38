#pragma once

#include <string>
#include <string_view>

namespace quindle {

// Candidate n for a file name: the name itself for 1, otherwise " (n)" put before
// the extension (the text after the last ".", if any follows it). A received file and a
// zip entry that would take a name already there both take the next free candidate.
std::string candidateName(std::string_view filename, int n);

// The nearest name that FAT, exFAT and Windows shares hold: the characters they refuse
// ("*/:<>?\| and controls) and the dots and spaces they drop at the end given as their
// full-width forms, so the name still reads the same. Other names come back unchanged.
std::string driveSafeName(std::string_view filename);

} // namespace quindle
