#pragma once

#include <string>

namespace quindle {

// The one document a phone's browser receives: markup, style and script in one
// piece, so the strict content security policy of every answer lets it run.
// Built once; it holds nothing that depends on a connection.
const std::string& uploadPage();

} // namespace quindle
