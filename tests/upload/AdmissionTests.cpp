/*
 * Gives request heads to admit() and compares the answer, which is either an Admission with size
 * and name or a Refusal with status and message. One table varies the declared length and the
 * other the file name, each mostly holding the other input valid so that a row tests one rule. The
 * last rows of the length table break both at once to fix which is judged first.
 */
#include "upload/Admission.h"
#include "upload/UploadMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace quindle {
namespace {

// An absent length leaves the header out, and an absent query leaves the "?" out of the target. An
// empty query is a different input: its target still ends in "?".
RequestHead uploadHead(std::optional<std::string> length, std::optional<std::string> query) {
    RequestHead head;
    head.method = "POST";
    head.path = "/0123456789abcdef0123456789abcdef/upload";
    head.query = std::move(query);
    head.target = head.path + (head.query ? "?" + *head.query : "");
    if (length) head.headers.emplace_back("content-length", *length);
    return head;
}

// Builds names near the byte limit. "%E4%B8%AD" is nine characters in the query but three bytes
// once decoded, so 66 repeats make a name of 198 bytes and 67 make one of 201.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct LengthRow {
    const char* label;
    std::optional<std::string> length;
    std::optional<std::string> query;
    // The alternative held says what to expect: a size means admitted, a Refusal means refused
    // with exactly that status and message.
    std::variant<Refusal, std::int64_t> expected;
};

TEST(Admission, JudgesDeclaredLengthBeforeName) {
    const Refusal badLength{400, messages::badLength};
    const Refusal tooLarge{413, messages::tooLarge, messages::largestBody};
    const std::string good = "name=a.txt";
    // The largest size is itself admitted. Above it, 413 needs a number that fits a signed 64-bit
    // integer: 9223372036854775807 is read and found too large, while one more cannot be read and
    // gets 400 like any malformed length.
    const LengthRow rows[] = {
        {"exactly 2 GB", "2147483648", good, std::int64_t{2147483648}},
        {"one byte over 2 GB", "2147483649", good, tooLarge},
        {"largest int64", "9223372036854775807", good, tooLarge},
        {"one over int64", "9223372036854775808", good, badLength},
        {"twenty nines", "99999999999999999999", good, badLength},
        {"leading zeros", "007", good, std::int64_t{7}},
        {"zero", "0", good, std::int64_t{0}},
        {"plus sign", "+5", good, badLength},
        {"minus sign", "-5", good, badLength},
        {"hexadecimal", "0x10", good, badLength},
        {"exponent", "1e3", good, badLength},
        {"inner space", "1 2", good, badLength},
        {"empty", "", good, badLength},
        {"absent", std::nullopt, good, badLength},
        {"bad name, too large", "2147483649", "name=.hidden", tooLarge},
        {"no query, too large", "2147483649", std::nullopt, tooLarge},
        {"bad name, bad length", "abc", "name=.hidden", badLength},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto result = admit(uploadHead(row.length, row.query));
        if (auto* size = std::get_if<std::int64_t>(&row.expected)) {
            ASSERT_TRUE(std::holds_alternative<Admission>(result));
            // The name is fixed because each row that expects a size uses the good query.
            EXPECT_EQ(std::get<Admission>(result), (Admission{*size, "a.txt"}));
        } else {
            // ASSERT ends the test here on the wrong alternative, on which std::get would throw.
            ASSERT_TRUE(std::holds_alternative<Refusal>(result));
            EXPECT_EQ(std::get<Refusal>(result), std::get<Refusal>(row.expected));
        }
    }
}

struct NameRow {
    const char* label;
    std::optional<std::string> query;
    std::optional<std::string> admitted; // absent: refused
};

TEST(Admission, AdmitsOnlySafeFileNames) {
    // The limit counts decoded bytes: 196 letters and ".txt" make 200 and pass, 197 make 201 and
    // fail. Percent escapes are decoded in the item's name as well as its value, so "%6Eame" is
    // "name", but a plus is not turned into a space. The query must hold exactly one item.
    const NameRow rows[] = {
        {"200 bytes", "name=" + std::string(196, 'a') + ".txt", std::string(196, 'a') + ".txt"},
        {"201 bytes", "name=" + std::string(197, 'a') + ".txt", std::nullopt},
        {"66 three-byte characters", "name=" + repeated("%E4%B8%AD", 66), repeated("中", 66)},
        {"67 three-byte characters", "name=" + repeated("%E4%B8%AD", 67), std::nullopt},
        {"Chinese name", "name=%E7%85%A7%E7%89%87.jpg", "照片.jpg"},
        {"spaces inside", "name=my%20holiday%20photo.jpg", "my holiday photo.jpg"},
        {"dots inside", "name=a..b", "a..b"},
        {"plus stays plus", "name=a+b", "a+b"},
        {"encoded plus", "name=a%2Bb", "a+b"},
        {"equals sign in value", "name=a=b", "a=b"},
        {"encoded item name", "%6Eame=a", "a"},
        {"leading dot", "name=.x", std::nullopt},
        {"only dots", "name=...", std::nullopt},
        {"leading space", "name=%20a", std::nullopt},
        {"trailing space", "name=a%20", std::nullopt},
        {"trailing line feed", "name=a%0A", std::nullopt},
        {"trailing carriage return", "name=a%0D", std::nullopt},
        {"leading ideographic space", "name=%E3%80%80a", std::nullopt},
        {"trailing no-break space", "name=a%C2%A0", std::nullopt},
        {"trailing line separator", "name=a%E2%80%A8", std::nullopt},
        {"trailing next line", "name=a%C2%85", std::nullopt},
        {"encoded slash", "name=a%2Fb", std::nullopt},
        {"raw slash", "name=a/b", std::nullopt},
        {"backslash", "name=a%5Cb", std::nullopt},
        {"colon", "name=a:b", std::nullopt},
        {"right-to-left override", "name=a%E2%80%AEgpj.exe", std::nullopt},
        {"zero-width space", "name=a%E2%80%8Bb", std::nullopt},
        {"byte order mark", "name=a%EF%BB%BFb", std::nullopt},
        {"NUL inside", "name=a%00b", std::nullopt},
        {"tab inside", "name=a%09b", std::nullopt},
        {"DEL inside", "name=a%7Fb", std::nullopt},
        {"C1 control inside", "name=a%C2%9Fb", std::nullopt},
        {"invalid UTF-8", "name=a%FF", std::nullopt},
        {"overlong UTF-8", "name=a%C0%AF", std::nullopt},
        {"encoded surrogate", "name=a%ED%A0%80", std::nullopt},
        {"truncated UTF-8", "name=a%E4%B8", std::nullopt},
        {"empty value", "name=", std::nullopt},
        {"no equals sign", "name", std::nullopt},
        {"item twice", "name=a&name=b", std::nullopt},
        {"second item", "name=a&x=1", std::nullopt},
        {"trailing ampersand", "name=a&", std::nullopt},
        {"capitalised item name", "Name=a", std::nullopt},
        {"other item name", "file=a", std::nullopt},
        {"empty query", "", std::nullopt},
        {"no query", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // A valid length of 1 leaves the name as the only reason to refuse.
        auto result = admit(uploadHead("1", row.query));
        if (row.admitted) {
            ASSERT_TRUE(std::holds_alternative<Admission>(result));
            EXPECT_EQ(std::get<Admission>(result), (Admission{1, *row.admitted}));
        } else {
            ASSERT_TRUE(std::holds_alternative<Refusal>(result));
            // Each refused name gets the same answer, so a failing row tells which input slipped
            // through but not which rule should have caught it.
            EXPECT_EQ(std::get<Refusal>(result), (Refusal{400, messages::badFileName}));
        }
    }
}

} // namespace
} // namespace quindle
