#pragma once
// Text between the engine's byte strings (UTF-8) and the platform's strings, and URL opening on
// behalf of the scripts. Main thread.

#include "Platform/Foundation/PlatformString.h"

#include <string>

// The string's UTF-8 bytes up to the first NUL; empty for nil.
std::string StdStringFromNSString(const Foundation::PlatformString& text);
// The platform string of the bytes as UTF-8; the empty platform string (not nil) when they are
// not UTF-8.
Foundation::PlatformString NSStringFromStdString(const std::string& text);
// The same for a C string; null gives the empty platform string.
Foundation::PlatformString NSStringFromUTF8(const char* text);
// Asks the application to open the URL; the answer is ignored (nothing happens outside the main
// loop).
void OpenURL(const std::string& url);
