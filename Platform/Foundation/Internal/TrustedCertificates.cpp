#include "Platform/Foundation/Internal/TrustedCertificates.h"

#include "Platform/Foundation/URLConnection.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace Foundation
{
namespace
{
// The system's store as a hashed folder, so that naming a CA file keeps it trusted.
constexpr const char* kSystemCertificateFolder = "/etc/ssl/certs";

std::mutex s_Mutex;
std::string s_ExtraCAFile;
} // namespace

void SetExtraTrustedCAFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ExtraCAFile = path;
}

void ApplyTrustedCertificates(CURL* easy)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_ExtraCAFile.empty())
        return;
    // The library copies both texts.
    curl_easy_setopt(easy, CURLOPT_CAINFO, s_ExtraCAFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCertificateFolder);
}
} // namespace Foundation
