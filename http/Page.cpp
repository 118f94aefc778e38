/*
 * Builds the HTML the servers send, by putting values into the "{{name}}" slots of fixed markup.
 * pageDocument() joins the base and page styles, escapes the translated texts it looks up itself,
 * and passes everything to fillSlots(), whose two overloads share one template. Slot values go in
 * exactly as given, so whoever supplies one must have made it fit for its place, as escapeHtml(),
 * markupTexts() and dataElement() do for theirs. Nothing here keeps state between calls.
 */
#include "http/Page.h"

#include "http/PageTexts.h"
#include "http/RequestLanguage.h"
#include "http/Translation.h"
#include "http/page/PageWeb.h"

namespace quindle {

namespace {

// Walks the text once and never looks inside a value it has put in, so a value that itself
// contains "{{x}}" comes out unchanged. For "a{{x}}b" with x as "1", open is 1 and close is 4, the
// name is the one character at 3, and six characters are dropped before "b" is left for the next
// round.
template <class Slots> std::string fill(std::string_view text, const Slots& slots) {
    std::string filled;
    filled.reserve(text.size());
    while (!text.empty()) {
        const std::size_t open = text.find("{{");
        // A missing opening makes close npos too, so the one test below ends the loop for both
        // cases; an opening that is never closed stays in the output with the rest of the text.
        const std::size_t close = open == std::string_view::npos ? open : text.find("}}", open);
        if (close == std::string_view::npos) break;
        filled.append(text.substr(0, open));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        bool known = false;
        // The loop goes on after a match, so a name listed twice puts in both values, one after
        // the other.
        for (const auto& [slot, value] : slots) {
            if (slot != name) continue;
            filled.append(value);
            known = true;
        }
        // An unknown name keeps its braces, so text filled in one pass can still hold slots for a
        // later one.
        if (!known) filled.append(text.substr(open, close + 2 - open));
        text.remove_prefix(close + 2);
    }
    filled.append(text);
    return filled;
}

// Each language under its own name, so a reader finds theirs whichever the page is in.
std::string languageSwitch(Language current) {
    struct Choice {
        Language language;
        std::string_view name;
    };
    constexpr Choice choices[] = {{Language::simplifiedChinese, "中文"},
                                  {Language::traditionalChinese, "繁體"},
                                  {Language::english, "English"}};
    std::string links;
    for (const Choice& choice : choices) {
        const std::string tag(languageTag(choice.language));
        // The link is only a query, so the browser resolves it against the page's own path, which
        // stays the same while any earlier query is replaced.
        links += "<a href=\"?lang=" + tag + "\" lang=\"" + tag + "\" hreflang=\"" + tag + "\"";
        if (choice.language == current) links += " aria-current=\"true\"";
        links.append(">").append(choice.name).append("</a>");
    }
    return links;
}

} // namespace

std::string fillSlots(std::string_view text,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> slots) {
    return fill(text, slots);
}

std::string fillSlots(std::string_view text,
                      std::span<const std::pair<std::string_view, std::string>> slots) {
    return fill(text, slots);
}

// A single pass over the input never escapes the ampersands it writes itself, but calling this
// twice on a text does. Going byte by byte is enough for UTF-8, where no byte of a longer sequence
// equals an ASCII character.
std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The names stay views into what texts refers to, which must outlive the result; the escaped
// values are owned by it.
std::vector<std::pair<std::string_view, std::string>> markupTexts(Language language,
                                                                  std::span<const PageText> texts) {
    std::vector<std::pair<std::string_view, std::string>> slots;
    slots.reserve(texts.size());
    for (const PageText& text : texts)
        slots.emplace_back(text.name, escapeHtml(translated(language, text.text)));
    return slots;
}

// The icon in the frame is the app's own symbol (packaging/quindle.svg) inside the page, so the
// browser asks the server for no /favicon.ico; the policy lets images come from data: for it.
std::string pageDocument(Language language, std::string_view title, std::string_view style,
                         std::string_view content, std::string_view scripts) {
    const std::string styles = std::string(web::page::baseStyle) + std::string(style);
    return fillSlots(web::page::frame,
                     {{"lang", languageTag(language)},
                      {"title", escapeHtml(translated(language, title))},
                      {"tagline", escapeHtml(translated(language, pageTexts::tagline))},
                      {"languagesLabel", escapeHtml(translated(language, pageTexts::languages))},
                      {"languages", languageSwitch(language)},
                      {"style", styles},
                      {"content", content},
                      {"scripts", scripts}});
}

// The script goes in unescaped and without added whitespace, because a policy hash covers the
// element's exact text.
std::string scriptElement(std::string_view script) {
    std::string element = "<script type=\"module\">";
    element.append(script).append("</script>\n");
    return element;
}

std::string dataElement(std::string_view id, std::string_view json) {
    std::string element = "<script type=\"application/json\" id=\"";
    element.append(id).append("\">");
    for (char c : json) {
        if (c == '<')
            element += "\\u003c";
        else if (c == '>')
            element += "\\u003e";
        else if (c == '&')
            element += "\\u0026";
        else
            element += c;
    }
    element += "</script>\n";
    return element;
}

} // namespace quindle
