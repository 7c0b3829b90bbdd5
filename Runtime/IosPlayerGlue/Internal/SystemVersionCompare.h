#pragma once
// The numeric, part-by-part comparison behind SystemVersionAtLeast.

// True unless `systemVersion` is older than `version`; null reads as "". Each dot-separated part
// is the number its leading digits give (none: 0); a missing part is 0.
bool VersionIsAtLeast(const char* systemVersion, const char* version);
