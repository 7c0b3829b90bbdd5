/*
 * Turns managed strings and byte arrays into AES-CBC cipher data and back, with one key and vector
 * shared by the whole process. The string overloads only convert, to and from Base64, and hand
 * over to the array overloads; these pass their direction object to Transform, the one place that
 * calls the cipher. Transform asks for the settings on each call, which reads the bundle the first
 * time and raises for as long as no valid pair is held. Instances have to come from New, because
 * the plain constructor leaves both direction objects null and Transform refuses a null one.
 */
#include "Game/Social/SimplerAES.h"

#include "Game/GameClasses.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/StringCipher/StringCipher.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{
// The key and vector, filled once on first use (or by Configure); every instance shares them.
struct SimplerAESSettings
{
    // Key and vector have a meaning only while m_Valid is set.
    std::array<uint8_t, StringCipher::kKeySize> m_Key{};
    std::array<uint8_t, StringCipher::kBlockSize> m_Vector{};
    bool m_Read = false;  // the bundle's settings were looked at
    bool m_Valid = false; // key and vector hold good values
};

SimplerAESSettings& SimplerAESState()
{
    // A function-local static is built on the first call, so other static initialisers may use it
    // in whatever order they run.
    static SimplerAESSettings s_Settings;
    return s_Settings;
}

// Exactly 2 * size hex digits.
bool SimplerAESParseHex(const std::string& hex, uint8_t* out, size_t size)
{
    // With the length checked first, every index the loop uses is inside the text: 32 bytes need
    // exactly 64 digits.
    if (hex.size() != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i)
    {
        const int high = HexDigitValue(hex[2 * i]), low = HexDigitValue(hex[2 * i + 1]);
        // The bytes before the bad digit are already written to out, so the caller must throw the
        // buffer away when this returns false.
        if (high < 0 || low < 0)
            return false;
        // "a3" gives 10 * 16 + 3 = 163.
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// The configured settings, read from the bundle on first use; raises while they are unusable.
const SimplerAESSettings& SimplerAESSettingsOrRaise()
{
    SimplerAESSettings& settings = SimplerAESState();
    if (!settings.m_Read)
    {
        // Set before the file is opened, so a missing file is tried once and not again on each
        // call; ResetConfiguration clears it.
        settings.m_Read = true;
        Foundation::SettingsFile file;
        const std::string path = Foundation::Bundle::Main().Path() + "/" + Quillon::SimplerAES::kSettingsFile;
        // Configure writes to the same static object that settings refers to, so the check below
        // sees its result. A file that does not load leaves m_Valid false.
        if (file.Load(path.c_str()))
            Quillon::SimplerAES::Configure(file.GetString(Quillon::SimplerAES::kKeySetting),
                                           file.GetString(Quillon::SimplerAES::kVectorSetting));
    }
    if (!settings.m_Valid)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, Quillon::SimplerAES::kSettingsError));
    return settings;
}

Managed::Array<uint8_t>* SimplerAESBytes(const uint8_t* data, size_t size)
{
    auto* array = static_cast<Managed::Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, static_cast<int>(size)));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(array->Data(), data, size);
    return array;
}

[[noreturn]] void SimplerAESRaiseNull(const char* parameter)
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, parameter));
}
} // namespace

namespace Quillon
{
SimplerAES::SimplerAES() = default;

// The two directions differ only in m_Encrypt; neither holds a key, so a later Configure also
// affects instances that already exist.
SimplerAES* SimplerAES::New()
{
    auto* aes = static_cast<SimplerAES*>(Managed::ObjectNewConstructed(Managed::ClassOf<SimplerAES>()));
    aes->encryptor = static_cast<CipherTransform*>(Managed::ObjectNewConstructed(Managed::ClassOf<CipherTransform>()));
    aes->encryptor->m_Encrypt = true;
    aes->decryptor = static_cast<CipherTransform*>(Managed::ObjectNewConstructed(Managed::ClassOf<CipherTransform>()));
    aes->decryptor->m_Encrypt = false;
    return aes;
}

bool SimplerAES::Configure(const std::string& keyHex, const std::string& vectorHex)
{
    SimplerAESSettings& settings = SimplerAESState();
    // Parsed into a local copy, so a good key followed by a bad vector never leaves a half-changed
    // shared state.
    SimplerAESSettings parsed;
    parsed.m_Read = true;
    parsed.m_Valid = SimplerAESParseHex(keyHex, parsed.m_Key.data(), parsed.m_Key.size()) &&
                     SimplerAESParseHex(vectorHex, parsed.m_Vector.data(), parsed.m_Vector.size());
    if (!parsed.m_Valid)
        {
        // A malformed pair also drops a valid configuration set earlier. m_Read stays true, so
        // later calls raise and do not turn to the bundle.
        parsed = SimplerAESSettings{};
        parsed.m_Read = true;
    }
    settings = parsed;
    return settings.m_Valid;
}

void SimplerAES::ResetConfiguration()
{
    SimplerAESState() = SimplerAESSettings{};
}

Managed::Array<uint8_t>* SimplerAES::Transform(Managed::Array<uint8_t>* buffer, CipherTransform* transform)
{
    if (buffer == nullptr)
        SimplerAESRaiseNull("buffer");
    if (transform == nullptr)
        SimplerAESRaiseNull("transform");
    // Asked for after the argument checks: a null buffer raises the null argument exception even
    // while the settings are missing.
    const SimplerAESSettings& settings = SimplerAESSettingsOrRaise();
    std::vector<uint8_t> out;
    const auto* data = reinterpret_cast<const uint8_t*>(buffer->Data());
    const size_t size = static_cast<size_t>(buffer->m_Length);
    const bool done = transform->m_Encrypt
                          ? StringCipher::AesCbcEncrypt(settings.m_Key.data(), settings.m_Vector.data(), data, size, out)
                          : StringCipher::AesCbcDecrypt(settings.m_Key.data(), settings.m_Vector.data(), data, size, out);
    // The input length picks the message: with 16-byte blocks, 20 bytes leave a remainder of 4 and
    // report the length, 32 bytes leave none and report the padding.
    if (!done)
        Managed::RaiseFromName("System.Security.Cryptography", "CryptographicException",
                               size % StringCipher::kBlockSize != 0 ? "Length of the data to decrypt is invalid."
                                                                    : "Padding is invalid and cannot be removed.");
    return SimplerAESBytes(out.data(), out.size());
}

Managed::StringObject* SimplerAES::Encrypt(Managed::StringObject* unencrypted)
{
    if (unencrypted == nullptr)
        SimplerAESRaiseNull("s");
    // The cipher sees the UTF-8 bytes without a terminating zero, so Decrypt has to work from the
    // length alone.
    const std::string utf8 = Managed::StringToUTF8(unencrypted);
    Managed::Array<uint8_t>* plain = SimplerAESBytes(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    return Managed::Convert::ToBase64String(Encrypt(plain));
}

Managed::Array<uint8_t>* SimplerAES::Encrypt(Managed::Array<uint8_t>* buffer)
{
    return Transform(buffer, encryptor);
}

Managed::StringObject* SimplerAES::Decrypt(Managed::StringObject* encrypted)
{
    Managed::Array<uint8_t>* plain = Decrypt(Managed::Convert::FromBase64String(encrypted));
    // The length is passed on because the decrypted bytes carry no terminating zero.
    return Managed::StringNewLength(reinterpret_cast<const char*>(plain->Data()), plain->m_Length);
}

Managed::Array<uint8_t>* SimplerAES::Decrypt(Managed::Array<uint8_t>* buffer)
{
    return Transform(buffer, decryptor);
}

void SimplerAES::CipherTransform::RegisterManagedClass()
{
    Managed::ClassBuilder<CipherTransform>(kGameAssemblyFileName, "Quillon", "SimplerAES/CipherTransform")
        .Field("m_Encrypt", &CipherTransform::m_Encrypt, Managed::kFieldPrivate)
        .Done();
}

void SimplerAES::RegisterManagedClass()
{
    using namespace Managed;
    // The casts choose the string overloads; the array overloads of Encrypt and Decrypt are not
    // registered, while Transform is.
    ClassBuilder<SimplerAES>(kGameAssemblyFileName, "Quillon", "SimplerAES")
        .Field("encryptor", &SimplerAES::encryptor, kFieldPrivate)
        .Field("decryptor", &SimplerAES::decryptor, kFieldPrivate)
        .Method<static_cast<StringObject* (SimplerAES::*)(StringObject*)>(&SimplerAES::Encrypt)>("Encrypt")
        .Method<static_cast<StringObject* (SimplerAES::*)(StringObject*)>(&SimplerAES::Decrypt)>("Decrypt")
        .Method<&SimplerAES::Transform>("Transform")
        .Done();
}
} // namespace Quillon
