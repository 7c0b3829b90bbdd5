#include "Libraries/Plugins/iOS/fuzz/DecryptToStringFuzzEntries.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Device.h"

#include <cstdlib>
#include <string>

namespace
{
// The key text of every input: a secret, a vendor id and empty user defaults of the entry's own
// (a file that is never written), so no stored id of the machine takes part.
void UseFuzzKeyText()
{
    static Foundation::UserDefaults* s_NoDefaults = new Foundation::UserDefaults("/nonexistent/orvex-fuzz/standard.defaults");
    Foundation::UserDefaults::SetStandardForTesting(s_NoDefaults);
    UIKit::DeviceFacts facts;
    facts.m_IdentifierForVendor = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    UIKit::Device::Current().SetFacts(facts);
    Kestro::initializeWithSecret(std::string("fuzz-secret"));
}
} // namespace

int FuzzDecryptToStringOneInput(const uint8_t* data, size_t size)
{
    UseFuzzKeyText();
    const std::string stored(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> plain = KestroEncryptor::decryptToString(stored);
    if (!plain)
        return 0;
    if (!Foundation::IsValidUTF8(plain->data(), plain->size()))
        abort();
    const std::optional<std::string> again = KestroEncryptor::encryptString(*plain);
    if (!again || KestroEncryptor::decryptToString(again) != plain)
        abort();
    return 0;
}
