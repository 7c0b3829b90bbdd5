/*
 * Performs one blocking transfer with libcurl on the calling thread. The request is turned into
 * options on a fresh handle, the two callbacks gather headers and body through a shared Collect
 * while the transfer runs, and the status, final address and length are read from the handle
 * afterwards. Success means that the transfer completed, so a 404 answer also returns true.
 */
#include "Platform/Foundation/URLConnection.h"

#include "Platform/Foundation/Internal/TrustedCertificates.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace Foundation
{
namespace
{
// Borrows the caller's output objects; it lives on the sender's stack, which is enough because the
// callbacks run only inside curl_easy_perform.
struct Collect
{
    URLResponse* response;
    std::string* data;
};

// libcurl passes one header line per call, and a return value other than the byte count would
// abort the transfer.
size_t OnHeader(char* buffer, size_t size, size_t count, void* user)
{
    Collect& collect = *static_cast<Collect*>(user);
    const size_t total = size * count;
    std::string_view line(buffer, total);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // A status line starts a new response, for example after a redirect, so the headers of the one
    // before are dropped.
    if (line.rfind("HTTP/", 0) == 0)
    {
        collect.response->headers.clear();
        return total;
    }
    // The blank line that ends the headers has no colon and is skipped here.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return total;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    collect.response->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return total;
}

size_t OnData(char* buffer, size_t size, size_t count, void* user)
{
    static_cast<Collect*>(user)->data->append(buffer, size * count);
    return size * count;
}
} // namespace

bool SendSynchronousRequest(const URLRequest& request, URLResponse& response, std::string& data, std::string& error)
{
    static std::once_flag s_Init;
    // Global setup must happen once, even when several threads send their first request together.
    std::call_once(s_Init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The outputs are reset first so no earlier result survives. After a failed transfer, headers
    // and data may still hold what arrived before the error.
    response = URLResponse();
    data.clear();
    error.clear();
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        error = "out of memory";
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Collect collect{&response, &data};
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers)
        headers = curl_slist_append(headers, (header.first + ": " + header.second).c_str());
    // A name with no value removes the "Expect: 100-continue" header that libcurl may add by
    // itself to uploads.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above: a file address may be requested directly, but a redirect
    // cannot lead to one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    ApplyTrustedCertificates(easy);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &collect);
    if (request.method == "POST" || !request.body.empty())
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    // Replaces only the verb, so a PUT with a body is sent by the POST path under its own name.
    if (request.method != "GET" && request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    const CURLcode result = curl_easy_perform(easy);
    const bool ok = result == CURLE_OK;
    if (ok)
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective != nullptr ? effective : request.url;
        response.isHTTP = request.url.rfind("http", 0) == 0;
        // A file transfer has no status of its own and is reported as 200.
        response.statusCode = response.isHTTP ? int(status) : 200;
        // Stays -1 when the length is not known.
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.expectedContentLength = length;
    }
    else
    {
        // The buffer has the more detailed text, but libcurl does not fill it for every error.
        error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return ok;
}
} // namespace Foundation
