/*
 * Tests how a raw request head is validated and then routed to an upload answer. The test patterns
 * hold {prefix} and {authority} marks that renderHead fills in; validateHead turns the text into a
 * RequestHead or a Refusal, and routeUpload turns an accepted head into a RoutedUpload or a
 * Refusal. One helper runs both steps and keeps only the outcome, while the other stops after the
 * first so that a test can look at the parsed fields.
 */
#include "http/RequestHead.h"
#include "tests/upload/HeadCases.h"
#include "upload/Route.h"
#include "upload/UploadMessages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quindle {

// GoogleTest finds this by argument-dependent lookup, also for a value inside a variant, so it
// must stay out of the unnamed namespace below.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.status << " " << refusal.message;
}
void PrintTo(UploadRoute route, std::ostream* out) {
    *out << (route == UploadRoute::page ? "page" : route == UploadRoute::upload ? "upload" : "text");
}

namespace {

using headcases::renderHead;

// Folds both steps into one comparable value: the refusal of whichever step refused, or the route
// alone. The upload id is dropped, so no view into the local head leaves the function.
std::variant<Refusal, UploadRoute> judge(std::string_view head, std::string_view authority,
                                         std::string_view prefix) {
    auto validated = validateHead(head, authority, prefix);
    if (auto* refusal = std::get_if<Refusal>(&validated)) return *refusal;
    auto route = routeUpload(std::get<RequestHead>(validated), prefix);
    if (auto* refusal = std::get_if<Refusal>(&route)) return *refusal;
    return std::get<RoutedUpload>(route).route;
}

// The authority and prefix are fixed here because the tests below spell them out in their expected
// strings.
RequestHead accepted(std::string_view pattern) {
    constexpr std::string_view authority = "10.0.0.7:49152";
    constexpr std::string_view prefix = "/00112233445566778899aabbccddeeff/";
    auto validated = validateHead(renderHead(pattern, authority, prefix), authority, prefix);
    if (auto* refusal = std::get_if<Refusal>(&validated)) {
        // ADD_FAILURE works in a function that returns a value, where an ASSERT macro would not
        // compile. The test fails but runs on with an empty head.
        ADD_FAILURE() << "refused: " << refusal->status << " " << refusal->message;
        return {};
    }
    return std::get<RequestHead>(validated);
}

// Two servers, so that nothing in the checks can lean on one particular address or token.
TEST(HeadTable, EveryRowGetsItsAnswer) {
    const std::pair<std::string_view, std::string_view> servers[] = {
        {"192.168.1.20:52144", "/0123456789abcdef0123456789abcdef/"},
        {"127.0.0.1:8080", "/fedcba9876543210fedcba9876543210/"},
    };
    for (const auto& [authority, prefix] : servers)
        for (const auto& row : headcases::headCases) {
            SCOPED_TRACE(::testing::Message() << row.label << " @ " << authority);
            // Variants are equal only when they hold the same alternative, so a refusal can never
            // pass for a route.
            EXPECT_EQ(judge(renderHead(row.head, authority, prefix), authority, prefix), row.expected);
        }
}

TEST(ValidateHead, KeepsTargetPathAndQueryAsSent) {
    RequestHead head = accepted("POST {prefix}upload?name=a%20b.jpg&x=%2F HTTP/1.1\r\nHost: {authority}");
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.target, "/00112233445566778899aabbccddeeff/upload?name=a%20b.jpg&x=%2F");
    EXPECT_EQ(head.path, "/00112233445566778899aabbccddeeff/upload");
    EXPECT_EQ(head.query, "name=a%20b.jpg&x=%2F");

    // Neither %2F nor the dot segments are resolved; the path comes back byte for byte, prefix
    // included.
    head = accepted("GET {prefix}a%2Fb/../c/./d HTTP/1.1\r\nHost: {authority}");
    EXPECT_EQ(head.path, "/00112233445566778899aabbccddeeff/a%2Fb/../c/./d");
    EXPECT_FALSE(head.query.has_value());

    // A bare "?" gives an empty query, unlike the head above without one, whose query has no value
    // at all.
    head = accepted("GET {prefix}? HTTP/1.1\r\nHost: {authority}");
    EXPECT_EQ(head.path, "/00112233445566778899aabbccddeeff/");
    EXPECT_EQ(head.query, "");

    // Only the first "?" splits the target, so "?a?b/c" leaves the query "a?b/c".
    head = accepted("GET {prefix}?a?b/c HTTP/1.1\r\nHost: {authority}");
    EXPECT_EQ(head.query, "a?b/c");
}

TEST(ValidateHead, LowerCasesNamesAndTrimsValues) {
    RequestHead head = accepted("GET {prefix} HTTP/1.1\r\n"
                                "HOST:{authority}\t\r\n"
                                "X-Empty:\r\n"
                                "X-Blank: \t \r\n"
                                "Content-Length:\u3000\u00a0 0\u2003\r\n"
                                "X-Inner: a b\u00a0c\r\n"
                                "X-Colons: a:b:c");
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(head.headers, (Headers{{"host", "10.0.0.7:49152"},
                                     {"x-empty", ""},
                                     {"x-blank", ""},
                                     {"content-length", "0"},
                                     {"x-inner", "a b\u00a0c"},
                                     {"x-colons", "a:b:c"}}));
    // Stops the test here on a missing header, since the next line dereferences the pointer.
    ASSERT_NE(head.header("content-length"), nullptr);
    EXPECT_EQ(*head.header("content-length"), "0");
    // Lookup does not fold case: names are stored in lower case and must be asked for that way.
    EXPECT_EQ(head.header("Content-Length"), nullptr);
}

// Whitespace is exactly the space separators and the tab: every one of them is
// trimmed, and neighbours from other categories are not.
TEST(ValidateHead, TrimsEverySpaceSeparatorAndNothingElse) {
    const char* spaces[] = {" ",      "\t",     "\u00a0", "\u1680", "\u2000", "\u2001",
                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
                            "\u2008", "\u2009", "\u200a", "\u202f", "\u205f", "\u3000"};
    for (const char* space : spaces) {
        SCOPED_TRACE(::testing::Message() << "space " << ::testing::PrintToString(std::string(space)));
        // The space goes on both sides of the Host value. Host has to match the authority, so a
        // space left on either end would turn the page answer into a refusal.
        std::string pattern = std::string("GET {prefix} HTTP/1.1\r\nHost:") + space + "{authority}" + space;
        // The extra parentheses keep the macro from splitting its argument at the comma in the
        // template list.
        EXPECT_EQ(judge(renderHead(pattern, "10.0.0.7:49152", "/t/"), "10.0.0.7:49152", "/t/"),
                  (std::variant<Refusal, UploadRoute>{UploadRoute::page}));
    }
    // Line and paragraph separators stay in the value; vertical tab and
    // zero-width space are controls or formats and refuse the head.
    const std::pair<const char*, Refusal> others[] = {{"\u2028", headcases::originRefused},
                                                      {"\u2029", headcases::originRefused},
                                                      {"\v", headcases::badHeader},
                                                      {"\u200b", headcases::badHeader}};
    // originRefused shows that the character stayed in the value and spoiled the match with the
    // authority; badHeader shows that the header itself was refused.
    for (const auto& [other, expected] : others) {
        SCOPED_TRACE(::testing::Message() << "other " << ::testing::PrintToString(std::string(other)));
        std::string pattern = std::string("GET {prefix} HTTP/1.1\r\nHost: {authority}") + other;
        EXPECT_EQ(judge(renderHead(pattern, "10.0.0.7:49152", "/t/"), "10.0.0.7:49152", "/t/"),
                  (std::variant<Refusal, UploadRoute>{expected}));
    }
}

// The connection serves a file in pieces under the id its route read from the path, and no other.
TEST(RouteUpload, CarriesTheUploadIdOfAFileInPieces) {
    // Must equal the prefix inside accepted, because routeUpload is handed it separately from the
    // head.
    constexpr std::string_view prefix = "/00112233445566778899aabbccddeeff/";
    constexpr std::string_view id = "0123456789abcdef0123456789abcdef";
    // The last three rows each break the id in one way: upper-case digits, 31 characters and 33
    // characters.
    const struct {
        std::string_view head;
        std::variant<Refusal, RoutedUpload> expected;
    } rows[] = {
        {"PUT {prefix}uploads/0123456789abcdef0123456789abcdef?name=a&size=1&offset=0 HTTP/1.1\r\n"
         "Host: {authority}\r\nContent-Length: 1",
         RoutedUpload{UploadRoute::piece, id}},
        {"GET {prefix}uploads/0123456789abcdef0123456789abcdef HTTP/1.1\r\nHost: {authority}",
         RoutedUpload{UploadRoute::pieceState, id}},
        {"DELETE {prefix}uploads/0123456789abcdef0123456789abcdef HTTP/1.1\r\nHost: {authority}",
         RoutedUpload{UploadRoute::pieceCancel, id}},
        {"POST {prefix}upload?name=a HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 1",
         RoutedUpload{UploadRoute::upload, {}}},
        {"GET {prefix}uploads/0123456789ABCDEF0123456789abcdef HTTP/1.1\r\nHost: {authority}",
         Refusal{400, messages::badUploadId}},
        {"GET {prefix}uploads/0123456789abcdef0123456789abcde HTTP/1.1\r\nHost: {authority}",
         Refusal{400, messages::badUploadId}},
        {"GET {prefix}uploads/0123456789abcdef0123456789abcdef0 HTTP/1.1\r\nHost: {authority}",
         Refusal{400, messages::badUploadId}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head);
        // The head needs a name here: the routed id is a view into it and would dangle if the head
        // were a temporary.
        const RequestHead head = accepted(row.head);
        auto routed = routeUpload(head, prefix);
        if (const auto* expected = std::get_if<Refusal>(&row.expected)) {
            // Guards the std::get below, which would throw on the other alternative.
            ASSERT_TRUE(std::holds_alternative<Refusal>(routed));
            EXPECT_EQ(std::get<Refusal>(routed), *expected);
            continue;
        }
        const auto* got = std::get_if<RoutedUpload>(&routed);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->route, std::get<RoutedUpload>(row.expected).route);
        EXPECT_EQ(got->uploadId, std::get<RoutedUpload>(row.expected).uploadId);
        // Read from the head itself, so it lives as long as the head does.
        if (!got->uploadId.empty()) {
            // Compares addresses, because equal text alone would also accept a view into some
            // other buffer. With this 34-character prefix and "uploads/", the id spans offsets 42
            // to 74, exactly the end of the path.
            EXPECT_TRUE(got->uploadId.data() >= head.path.data() &&
                        got->uploadId.data() + got->uploadId.size() <= head.path.data() + head.path.size());
        }
    }
}

} // namespace
} // namespace quindle
