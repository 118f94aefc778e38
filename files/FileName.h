#pragma once

#include <string>
#include <string_view>

namespace quindle {

// The folder joined with a name, with one separator between them.
std::string joinPath(std::string_view directory, std::string_view name);

// The full-width form of a printable ASCII character ('!' to '~'), U+FF01 to U+FF5E, as UTF-8:
// it reads as the character itself where the character is refused.
std::string fullWidthForm(char c);

// The nearest name that FAT, exFAT and Windows shares hold: the characters they refuse
// ("*/:<>?\| and controls) and the dots and spaces they drop at the end given as their
// full-width forms, so the name still reads the same. Other names come back unchanged.
std::string driveSafeName(std::string_view filename);

// A file name as UTF-8: unchanged when it already is, otherwise every byte read as Windows-1252
// (its five unassigned bytes as the C1 controls of the same value). Each byte stands for one
// character, so distinct names stay distinct and a name from an old archive stays recognisable.
std::string readableName(std::string_view bytes);

} // namespace quindle
