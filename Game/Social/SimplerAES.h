#pragma once
// Quillon.SimplerAES: the id cipher of the friends-score database's documents. AES-256-CBC with
// PKCS#7 padding over Platform/StringCipher; every call is one message from the configured vector,
// so equal inputs give equal outputs. The key and vector are settings of the bundle
// ("SocialServices.settings": id_cipher.key, 64 hex digits; id_cipher.iv, 32), read on first use;
// when they are missing or malformed every Encrypt and Decrypt raises, never a built-in key.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace Quillon
{
struct SimplerAES : Managed::ObjectHeader
{
    // One direction of the cipher (of the class library's transform, only its direction).
    struct CipherTransform : Managed::ObjectHeader
    {
        bool m_Encrypt = true;
        static void RegisterManagedClass();
    };

    CipherTransform* encryptor = nullptr;
    CipherTransform* decryptor = nullptr;

    SimplerAES();
    static SimplerAES* New();

    // UTF-8 of the text, encrypted, as padded Base64.
    Managed::StringObject* Encrypt(Managed::StringObject* unencrypted);
    Managed::Array<uint8_t>* Encrypt(Managed::Array<uint8_t>* buffer);
    // Base64 decoded, decrypted, read as UTF-8. Bad Base64 raises System.FormatException, bytes
    // that are not whole blocks or carry a wrong padding raise a cryptographic exception.
    Managed::StringObject* Decrypt(Managed::StringObject* encrypted);
    Managed::Array<uint8_t>* Decrypt(Managed::Array<uint8_t>* buffer);
    // The whole buffer through the transform in one pass, the final padded block included.
    Managed::Array<uint8_t>* Transform(Managed::Array<uint8_t>* buffer, CipherTransform* transform);

    // The settings' file name and keys.
    static constexpr const char* kSettingsFile = "SocialServices.settings";
    static constexpr const char* kKeySetting = "id_cipher.key";
    static constexpr const char* kVectorSetting = "id_cipher.iv";
    // The text every call raises while the settings are missing or malformed.
    static constexpr const char* kSettingsError = "id cipher settings missing or malformed";

    // Reads the key and vector from hex texts; false (nothing kept) when either is malformed.
    // Tests and the first use call it; an empty text counts as missing.
    static bool Configure(const std::string& keyHex, const std::string& vectorHex);
    // Forgets the configuration, so that the next use reads the bundle's settings again.
    static void ResetConfiguration();

    static void RegisterManagedClass();
};
} // namespace Quillon
