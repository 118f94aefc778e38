/*
 * Looks up texts and forbidden words in a JSON table that is parsed on first use and kept for the
 * rest of the process, so later changes to the file go unseen.
 */
#include "tests/support/PlatformTexts.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace quindle::test {

namespace {

const nlohmann::json& table() {
    static const nlohmann::json loaded = [] {
        std::ifstream in(QUINDLE_PLATFORM_TEXTS);
        nlohmann::json parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        // A table that cannot be read leaves every text unknown, so each use fails plainly.
        return parsed.is_object() ? parsed : nlohmann::json::object();
    }();
    return loaded;
}

} // namespace

std::string platformText(std::string_view key) {
    // value() returns a copy; binding it to this reference keeps it alive while found points into
    // it.
    const nlohmann::json& texts = table().value("texts", nlohmann::json::object());
    auto found = texts.find(key);
    // An entry that isn't a string counts as unknown.
    if (found == texts.end() || !found->is_string())
        return "<no text \"" + std::string(key) + "\" in " QUINDLE_PLATFORM_TEXTS ">";
    return found->get<std::string>();
}

const std::vector<std::string>& neverShownWords() {
    static const std::vector<std::string> words = table().value("neverShown", std::vector<std::string>{});
    return words;
}

} // namespace quindle::test
