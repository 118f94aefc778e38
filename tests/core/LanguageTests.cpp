/*
 * Follows the choice of answer language from its smallest input to the whole request. A single tag
 * is mapped to one of three translations, an Accept-Language list is weighed into one choice or
 * none, and a raw request head combines its query, cookie and header. The cases are tables of
 * input and expected result, so a new rule is mostly a new row. The last checks cover the cookie
 * line that stores a choice and the test for a query that holds only a language.
 */
#include "http/Language.h"
#include "http/RequestLanguage.h"

#include <gtest/gtest.h>

using namespace quindle;

namespace {
constexpr auto simplified = Language::simplifiedChinese;
constexpr auto traditional = Language::traditionalChinese;
constexpr auto english = Language::english;
} // namespace

TEST(Language, TagsReadByScriptThenRegion) {
    // A script subtag beats the region, so zh-Hans-TW is simplified although zh-TW is traditional.
    // Subtags after x are private and ignored: zh-x-tw counts as plain zh. POSIX locale names are
    // read too, with an underscore before the region and the encoding or modifier after it left
    // out. The first subtag must match whole, so zhx is not Chinese.
    const std::pair<std::string_view, Language> cases[] = {
        {"zh", simplified},
        {"zh-CN", simplified},
        {"zh-SG", simplified},
        {"zh-Hans", simplified},
        {"zh-Hans-TW", simplified},
        {"zh-TW", traditional},
        {"zh-HK", traditional},
        {"zh-MO", traditional},
        {"zh-Hant", traditional},
        {"zh-Hant-CN", traditional},
        {"ZH-hant-hk", traditional},
        {"zh-cmn-Hant", traditional},
        {"zh-x-tw", simplified},
        {"zh-TW-x-hans", traditional},
        {"zh_TW.UTF-8", traditional},
        {"zh_HK.Big5-HKSCS", traditional},
        {"zh_CN.GB18030", simplified},
        {"zh_TW@radical", traditional},
        {"en", english},
        {"en-GB", english},
        {"en_US.UTF-8", english},
        {"fr", english},
        {"ja-JP", english},
        {"zhx", english},
        {"C", english},
        {"", english},
    };
    for (const auto& [tag, language] : cases)
        EXPECT_EQ(languageOfTag(tag), language) << tag;
    // languageOfTag falls back to English for a tag such as fr, whereas translationOfTag returns
    // no value, which lets a caller tell a real English request from a missing translation.
    EXPECT_EQ(translationOfTag("fr-FR"), std::nullopt);
    EXPECT_EQ(translationOfTag("en-GB"), english);
}

TEST(Language, AcceptLanguageHonoursQualityOrderAndRefusals) {
    // An untranslated language still yields English unless that is refused: "fr, en;q=0" moves on
    // to simplified, and refusing zh-Hans as well leaves traditional. A refusal of zh does not
    // undo an explicit zh-TW. A malformed item is dropped alone, as with a quality above 1, more
    // than three decimals, an unknown parameter, an underscore or an overlong subtag; in
    // "zh-TW;q=1.5, zh-CN;q=0.5" only zh-CN remains. No value means that the header expresses no
    // usable choice, and the caller decides.
    const std::pair<std::string_view, std::optional<Language>> cases[] = {
        // What browsers send.
        {"zh-HK,zh;q=0.9,en;q=0.8", traditional},
        {"zh-CN,zh;q=0.9,en;q=0.8", simplified},
        {"zh-TW,zh;q=0.9,en-US;q=0.8,en;q=0.7", traditional},
        {"en-GB,en;q=0.9", english},
        {"en-US,en;q=0.9,zh-CN;q=0.8", english},
        {"fr-FR,fr;q=0.9", english},
        {"fr", english},
        // A language without a translation gives way to a later one that has one.
        {"fr;q=1, zh-TW;q=0.5", traditional},
        {"fr, de;q=0.8, zh-Hant;q=0.2", traditional},
        // Quality wins over order; ties keep order.
        {"en;q=0.5, zh-TW;q=0.8", traditional},
        {"zh-TW;q=0.8, zh-CN;q=0.8", traditional},
        {"zh-CN;q=0.8, zh-TW;q=0.8", simplified},
        {"zh-CN;q=0.001, en;q=0", simplified},
        // Refused with q=0.
        {"zh;q=0", english},
        {"zh-TW;q=0, en", english},
        {"zh-TW, zh;q=0", traditional},
        {"fr, en;q=0", simplified},
        {"fr, en;q=0, zh-Hans;q=0", traditional},
        {"zh;q=0, en;q=0", std::nullopt},
        // The wildcard names no language.
        {"*", std::nullopt},
        {"*;q=0.5", std::nullopt},
        {"de, *;q=0.5", english},
        {"*, zh-TW;q=0.5", traditional},
        // Case, spaces and malformed items.
        {"ZH-tw", traditional},
        {" zh-HK ; Q=0.7 , en ; q=0.3", traditional},
        {"zh-TW;q=abc, en", english},
        {"zh-TW;q=1.5, zh-CN;q=0.5", simplified},
        {"zh-TW;q=0.1234, en", english},
        {"zh-TW;level=1, en;q=0.1", english},
        {"zh_TW, en", english},
        {"zh-TW-toolongsubtag, zh-CN", simplified},
        {";;, ,zh-TW", traditional},
        {"zh-HK;q=1.000, en;q=1.", traditional},
        // No header, or nothing in it.
        {"", std::nullopt},
        {"  ", std::nullopt},
        {",;q=0.5", std::nullopt},
        {"zh-TW;q=", std::nullopt},
    };
    for (const auto& [header, language] : cases)
        EXPECT_EQ(languageOfAcceptLanguage(header), language) << '"' << header << '"';
}

// A request head's language, read before any check: the page's ?lang= first, the cookie the switch
// left next, Accept-Language after them, Simplified Chinese without any; whatever is malformed is
// passed over rather than refused, since the head's own checks refuse it in that language.
TEST(RequestLanguage, QueryThenCookieThenAcceptLanguage) {
    struct Row {
        std::string_view label;
        std::string_view head;
        // The flag beside the language is true only in the rows where the query decided it, not
        // the cookie or the header.
        RequestLanguage expected;
    };
    // The heads come without their final blank line, and even an empty one must give a result.
    // Names are compared whole, so xquindle-lang and language do not count, and an empty cookie
    // value falls through to the header. Of two Accept-Language lines the first is used.
    const Row rows[] = {
        {"nothing asked, as curl", "GET /t/ HTTP/1.1\r\nHost: h", {simplified, false}},
        {"the header", "GET /t/ HTTP/1.1\r\nAccept-Language: zh-HK,zh;q=0.8", {traditional, false}},
        {"the header's name in any case",
         "GET /t/ HTTP/1.1\r\naccept-LANGUAGE:en-GB,en;q=0.9",
         {english, false}},
        {"a language without a translation", "GET /t/ HTTP/1.1\r\nAccept-Language: fr", {english, false}},
        {"a header that names none", "GET /t/ HTTP/1.1\r\nAccept-Language: *", {simplified, false}},
        {"the cookie over the header",
         "GET /t/ HTTP/1.1\r\nAccept-Language: en\r\nCookie: a=1; quindle-lang=zh-TW; b=2",
         {traditional, false}},
        {"another cookie alone",
         "GET /t/ HTTP/1.1\r\nAccept-Language: en\r\nCookie: xquindle-lang=zh-TW",
         {english, false}},
        {"an empty cookie",
         "GET /t/ HTTP/1.1\r\nAccept-Language: zh-TW\r\nCookie: quindle-lang=",
         {traditional, false}},
        {"the query over both",
         "GET /t/?lang=en HTTP/1.1\r\nAccept-Language: zh-TW\r\nCookie: quindle-lang=zh-TW",
         {english, true}},
        {"the query among others", "GET /t/upload?name=a&lang=zh-TW HTTP/1.1", {traditional, true}},
        {"a query without the language",
         "GET /t/?language=en HTTP/1.1\r\nAccept-Language: zh-TW",
         {traditional, false}},
        {"the fragment is no query", "GET /t/#?lang=en HTTP/1.1", {simplified, false}},
        {"the first of a repeated header",
         "GET /t/ HTTP/1.1\r\nAccept-Language: zh-TW\r\nAccept-Language: en",
         {traditional, false}},
        {"a head that is no request", "\r\n\r\n:::", {simplified, false}},
        {"nothing at all", "", {simplified, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(languageOfHead(row.head), row.expected) << row.label;
    // The cookie lasts 31536000 seconds, which is 365 days, and is sent for every path.
    EXPECT_EQ(languageCookieLine(english),
              "Set-Cookie: quindle-lang=en; Path=/; Max-Age=31536000; SameSite=Strict");
    EXPECT_TRUE(isLanguageQuery("lang=zh-TW"));
    // Stricter than the lookup in languageOfHead, which also finds lang among other parameters:
    // here lang must be the only parameter and have a value.
    for (std::string_view query : {"", "lang=", "lang=en&x=1", "x=1", "language=en"})
        EXPECT_FALSE(isLanguageQuery(query)) << query;
}
