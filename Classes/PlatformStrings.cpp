/*
 * Converts text between byte strings and platform strings, putting an empty string where a
 * conversion gives nil, and passes URLs to the shared application when there is one.
 */
#include "Classes/PlatformStrings.h"

#include "Platform/UIKit/Application.h"

std::string StdStringFromNSString(const Foundation::PlatformString& text)
{
    const char* bytes = text.UTF8String();
    // Building a std::string from a null pointer is undefined, so nil needs its own branch.
    return bytes ? std::string(bytes) : std::string();
}

// The five bytes "ab\0cd" arrive as "ab".
Foundation::PlatformString NSStringFromStdString(const std::string& text)
{
    // The platform reads the bytes as a C string: they end at the first NUL.
    Foundation::PlatformString result = Foundation::PlatformString::WithUTF8String(text.c_str());
    return result.IsNil() ? Foundation::PlatformString() : result;
}

Foundation::PlatformString NSStringFromUTF8(const char* text)
{
    if (!text)
        return Foundation::PlatformString();
    Foundation::PlatformString result = Foundation::PlatformString::WithUTF8String(text);
    return result.IsNil() ? Foundation::PlatformString() : result;
}

void OpenURL(const std::string& url)
{
    if (UIKit::Application* application = UIKit::Application::Shared())
        application->OpenURL(NSStringFromStdString(url).UTF8String());
}
