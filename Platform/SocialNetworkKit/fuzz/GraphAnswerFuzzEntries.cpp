/*
 * Decodes arbitrary bytes as JSON and, when that succeeds, checks that writing and decoding again
 * reproduces the same text, trapping on a difference.
 */
#include "Platform/SocialNetworkKit/fuzz/GraphAnswerFuzzEntries.h"

#include "Platform/SocialNetworkKit/Json.h"

#include <string>

int FuzzGraphAnswerOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Managed::ObjectHeader* decoded = Facebook::MiniJSON::Json::DeserializeUTF8(text);
    // Refused input ends here, and so does the valid document null, which also decodes to a null
    // pointer.
    if (decoded == nullptr)
        return 0;
    const std::string written = Facebook::MiniJSON::Json::SerializeUTF8(decoded);
    Managed::ObjectHeader* again = Facebook::MiniJSON::Json::DeserializeUTF8(written);
    // what the codec writes it reads back as the same document
    if (again == nullptr || Facebook::MiniJSON::Json::SerializeUTF8(again) != written)
        __builtin_trap();
    return 0;
}
