#pragma once

#include "http/Language.h"

#include <string>

namespace quindle {

// The one document a phone's browser receives (upload/page/) in language: markup, style, the
// server's values as data and the script in one piece, which the content policy of every answer
// names by hash. Built once per language; it holds nothing that depends on a connection.
const std::string& uploadPage(Language language = Language::simplifiedChinese);

} // namespace quindle
