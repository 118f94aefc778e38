/*
 * Builds HTTP/1.1 answers as strings. buildResponse makes the body first, because buildHead needs
 * its size, and appends it to the head. In buildHead the CRLF stands before each further line
 * instead of after it, so optional lines can be left out without a gap, and the closing "\r\n\r\n"
 * ends both the last line and the head. headOnly looks for that mark to cut an answer.
 */
#include "http/Response.h"

#include "http/page/ScriptSources.h"

#include <nlohmann/json.hpp>

namespace quindle {

namespace {

// The pages' scripts run by their hashes alone, so nothing that reaches a page as data can run.
const std::string& fixedLines() {
    // Built at the first call and shared by later ones; it starts with a CRLF and ends without
    // one, as buildHead expects.
    static const std::string lines =
        std::string("\r\nConnection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                    "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; style-src "
                    "'unsafe-inline'; script-src ") +
        std::string(web::scriptSources) +
        "; img-src data:; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
    return lines;
}

} // namespace

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 507:
        return "Insufficient Storage";
    default:
        return "Error";
    }
}

std::string buildResponse(int status, std::string_view message, bool html, std::string_view extraLines) {
    std::string body;
    if (html) {
        body.assign(message);
    } else {
        nlohmann::json object = {{"message", std::string(message)}};
        // Compact, non-ASCII as UTF-8; a stray invalid byte must not throw.
        body = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // The size is taken after the dump, since a replaced invalid byte grows to the three bytes of
    // U+FFFD.
    std::string response =
        buildHead(status, html ? "text/html; charset=utf-8" : "application/json; charset=utf-8", body.size(),
                  extraLines);
    response += body;
    return response;
}

std::string headOnly(std::string answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    // The first empty line ends the head, so later ones in the body do not matter; an answer
    // without one comes back unchanged.
    if (end != std::string::npos) answer.resize(end + 4);
    return answer;
}

std::string buildHead(int status, std::string_view contentType, std::optional<std::uint64_t> contentLength,
                      std::string_view extraLines) {
    std::string head;
    head.reserve(400 + extraLines.size());
    head += "HTTP/1.1 ";
    head += std::to_string(status);
    head += ' ';
    head += reasonPhrase(status);
    head += "\r\nContent-Type: ";
    head += contentType;
    // Tests presence, not value: a length of 0 is still written as "Content-Length: 0".
    if (contentLength) {
        head += "\r\nContent-Length: ";
        head += std::to_string(*contentLength);
    }
    head += fixedLines();
    // A CRLF added for empty extraLines would end the head early and leave two stray bytes in
    // front of the body.
    if (!extraLines.empty()) {
        head += "\r\n";
        head += extraLines;
    }
    head += "\r\n\r\n";
    return head;
}

} // namespace quindle
