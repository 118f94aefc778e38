/*
 * Pins the responses of buildResponse byte by byte: status line, content type, length, the fixed
 * security headers and the JSON or HTML body. The expected header block is assembled once from the
 * same script hashes the policy uses, and the tests compare against it, so a changed header or
 * order fails here.
 */
#include "http/Response.h"
#include "http/page/ScriptSources.h"

#include <gtest/gtest.h>

#include <regex>

using quindle::buildResponse;

namespace {

// Needs a complete response: the body starts four bytes after the first blank line's beginning.
std::string bodyOf(const std::string& response) {
    return response.substr(response.find("\r\n\r\n") + 4);
}

// Scripts run only by the hashes of the two pages' scripts (checked against the served scripts in
// the browser tests), never inline at large.
const std::string fixedLines =
    "Connection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; "
    "style-src 'unsafe-inline'; script-src " +
    std::string(quindle::web::scriptSources) +
    "; img-src data:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n\r\n";

} // namespace

TEST(Response, ScriptsRunByHashOnly) {
    // A SHA-256 digest is 32 bytes, which is 43 base64 characters and one padding sign. The match
    // covers the whole string, so a third source or 'unsafe-inline' would fail.
    const std::regex twoHashes("'sha256-[A-Za-z0-9+/]{43}=' 'sha256-[A-Za-z0-9+/]{43}='");
    EXPECT_TRUE(std::regex_match(std::string(quindle::web::scriptSources), twoHashes))
        << quindle::web::scriptSources;
}

TEST(Response, HeadTooLargeIsExactBytes) {
    EXPECT_EQ(
        buildResponse(431, "请求头过大"),
        "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: 29\r\n" +
            fixedLines + "{\"message\":\"请求头过大\"}");
}

TEST(Response, BodyLengthCountsBytes) {
    struct Case {
        int status;
        std::string message;
        std::string statusLine;
        std::size_t bodyBytes;
    };
    // The JSON wrapper takes 14 bytes and each Chinese character or full-width colon 3, so the
    // first row is 14 + 12 + 5 = 31. Statuses 418 and 302 show the fallback reason "Error".
    const Case cases[] = {
        {201, "已保存：a.jpg", "HTTP/1.1 201 Created", 31},
        {413, "单个文件不能超过 2 GB", "HTTP/1.1 413 Payload Too Large", 43},
        {400, "x", "HTTP/1.1 400 Bad Request", 15},
        {403, "x", "HTTP/1.1 403 Forbidden", 15},
        {404, "x", "HTTP/1.1 404 Not Found", 15},
        {500, "x", "HTTP/1.1 500 Internal Server Error", 15},
        {200, "x", "HTTP/1.1 200 OK", 15},
        {418, "x", "HTTP/1.1 418 Error", 15},
        {302, "x", "HTTP/1.1 302 Error", 15},
    };
    for (const auto& c : cases) {
        auto response = buildResponse(c.status, c.message);
        EXPECT_EQ(response.substr(0, response.find("\r\n")), c.statusLine);
        EXPECT_EQ(bodyOf(response).size(), c.bodyBytes) << c.statusLine;
        // Searching for the length and the fixed lines as one string also proves that nothing
        // stands between them.
        EXPECT_NE(response.find("\r\nContent-Length: " + std::to_string(c.bodyBytes) + "\r\n" + fixedLines),
                  std::string::npos);
    }
}

TEST(Response, JsonEscapesQuotesAndKeepsUtf8) {
    EXPECT_EQ(bodyOf(buildResponse(201, "已保存：say \"hi\".txt")),
              "{\"message\":\"已保存：say \\\"hi\\\".txt\"}");
    EXPECT_EQ(bodyOf(buildResponse(400, "a\\b")), "{\"message\":\"a\\\\b\"}");
}

TEST(Response, PageIsHtmlEverythingElseJson) {
    auto page = buildResponse(200, "<!doctype html><p>页</p>", true);
    EXPECT_EQ(
        page.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 25\r\n", 0),
        0u);
    EXPECT_EQ(bodyOf(page), "<!doctype html><p>页</p>");
    EXPECT_NE(buildResponse(200, "x").find("Content-Type: application/json; charset=utf-8\r\n"),
              std::string::npos);
}
