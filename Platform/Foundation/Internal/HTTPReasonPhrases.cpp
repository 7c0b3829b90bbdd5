/*
 * Maps an HTTP status code to a fixed English phrase, first by exact match in a table and then by
 * the hundred it falls in. Every code gets some text, including ones outside the HTTP range.
 */
#include "Platform/Foundation/URLConnection.h"

namespace Foundation
{
namespace
{
struct Phrase
{
    int code;
    const char* text;
};

// Fixed by code: what a server writes after its status number is never shown.
constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};
} // namespace

// The result points at a string literal: it is never null, stays valid for the whole run and must
// not be freed.
const char* HTTPReasonPhrase(int statusCode)
{
    // The table has to come before the ranges, since 404 would otherwise answer "Client Error"
    // instead of "Not Found". The scan is linear and needs no sorted order.
    for (const Phrase& phrase : kPhrases)
        if (phrase.code == statusCode)
            return phrase.text;
    // Unknown codes get the name of their class.
    if (statusCode >= 100 && statusCode < 200)
        return "Informational";
    // A code in the range but not in the table ends here: 299 gives "Success", as 418 gives
    // "Client Error" further down.
    if (statusCode >= 200 && statusCode < 300)
        return "Success";
    if (statusCode >= 300 && statusCode < 400)
        return "Redirection";
    if (statusCode >= 400 && statusCode < 500)
        return "Client Error";
    if (statusCode >= 500 && statusCode < 600)
        return "Server Error";
    // Reached by codes below 100, negative ones included, and by 600 and above.
    return "Unknown Status";
}
} // namespace Foundation
