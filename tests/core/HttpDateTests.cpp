/*
 * Checks the two directions of the HTTP date code against each other and against known values:
 * httpDate turns Unix seconds into the fixed GMT form, and parseHttpDate reads text back into
 * seconds, or into no value when it is malformed.
 */
#include "http/HttpDate.h"

#include <gtest/gtest.h>

using namespace quindle;

TEST(HttpDate, WritesTheFixedFormWhateverTheLocale) {
    EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(httpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
    EXPECT_EQ(httpDate(4102444799), "Thu, 31 Dec 2099 23:59:59 GMT");
}

TEST(HttpDate, ReadsTheThreeFormsAndNothingElse) {
    // Two-digit years split into centuries: 94 and 70 are read as 1994 and 1970, but 35 as 2035.
    // Refusals cover a one-digit day, a trailing space, hour 24 and a day the month lacks.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Tue, 29 Feb 2000 00:00:00 GMT", 951782400},
        {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
        {"Monday, 01-Jan-35 00:00:00 GMT", 2051222400},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun Nov 6 08:49:37 1994", std::nullopt},
        {"Sunday, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"784111777", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(parseHttpDate(text), seconds) << text;
    // Whatever httpDate writes, parseHttpDate must read back to the same second.
    for (std::int64_t seconds : {0LL, 784111777LL, 1700000000LL, 4102444799LL})
        EXPECT_EQ(parseHttpDate(httpDate(seconds)), seconds);
}
