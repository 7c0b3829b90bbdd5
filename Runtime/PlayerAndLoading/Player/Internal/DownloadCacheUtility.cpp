/*
 * Turns text into a hexadecimal hash name, checks stored file names component by component and
 * reads the clock; the three functions share no state.
 */
#include "Runtime/PlayerAndLoading/Player/Internal/DownloadCacheUtility.h"

#include "Runtime/PlatformServices/Hash128.h"

#include <openssl/evp.h>

#include <cstdint>
#include <ctime>

std::string DownloadCacheSha1Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Any failure gives an empty string, so a caller has to test for that before using the result
    // as a name.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1 || length != 20)
        return std::string();
    return BytesToHexString(digest, length);
}

bool IsSafeCacheEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    size_t start = 0;
    // Each pass takes one component: "a/../b" yields "a", then "..", and is refused there.
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view component = name.substr(start, end - start);
        if (component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

int32_t DownloadCacheNow()
{
    return static_cast<int32_t>(std::time(nullptr));
}
