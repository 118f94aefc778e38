#pragma once

#include "http/Language.h"
#include "share/SharedItem.h"

#include <span>
#include <string>

namespace quindle {

// The one document a phone's browser gets for a share (share/page/): every item as a link that
// downloads it, with its name and size; markup, style and, for texts, their data and the script
// that shows them in one piece, under the same strict policy as every other answer. Its links are
// relative to the share's address. In language, with the links that switch it.
std::string downloadPage(std::span<const SharedItem> items, Language language = Language::simplifiedChinese);

} // namespace quindle
