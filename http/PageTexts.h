#pragma once

#include "http/Translation.h"

#include <string_view>

// The texts of the frame both pages share (http/page/page.html), kept with the upload page's.
namespace quindle::pageTexts {

inline constexpr std::string_view tagline = QUINDLE_TEXT("UploadPage", "QUINDLE / 局域网直传");
// The name of the links that switch the page's language, for a screen reader.
inline constexpr std::string_view languages = QUINDLE_TEXT("UploadPage", "语言");

} // namespace quindle::pageTexts
