/*
 * Assembles a complete HTTP answer as one string: the body first, then the status line and
 * headers, then the body appended. The body has to exist before the headers because Content-Length
 * counts its encoded bytes.
 */
#include "upload/Response.h"

#include <nlohmann/json.hpp>

namespace quindle {

namespace {

// Starts by ending the Content-Length line and finishes with the blank line that closes the
// headers, so the body must follow directly.
constexpr std::string_view fixedTail =
    "\r\nConnection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; style-src "
    "'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'none'\r\n\r\n";

} // namespace

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    // A status not listed, such as 507, still gets a well-formed status line.
    default: return "Error";
    }
}

std::string buildResponse(int status, std::string_view message, bool html) {
    std::string body;
    if (html) {
        // The page goes out verbatim, so any escaping has to be done by the caller.
        body.assign(message);
    } else {
        nlohmann::json object = {{"message", std::string(message)}};
        // Compact, non-ASCII as UTF-8; a stray invalid byte must not throw.
        body = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::string response;
    response.reserve(400 + body.size());
    response += "HTTP/1.1 ";
    response += std::to_string(status);
    response += ' ';
    response += reasonPhrase(status);
    response += html ? "\r\nContent-Type: text/html; charset=utf-8" : "\r\nContent-Type: application/json; charset=utf-8";
    response += "\r\nContent-Length: ";
    response += std::to_string(body.size());
    response += fixedTail;
    response += body;
    return response;
}

} // namespace quindle
