#pragma once
// Small helpers of the download cache.

#include <cstdint>
#include <string>
#include <string_view>

// 40 lower-case hexadecimal characters of the text's SHA-1.
std::string DownloadCacheSha1Hex(std::string_view text);
// A stored file name may hold inner '/', but never be empty or absolute or hold a "." or ".."
// component: such a name would reach outside its cache folder.
bool IsSafeCacheEntryName(std::string_view name);
// Seconds since 1970 as the cache stores them.
int32_t DownloadCacheNow();
