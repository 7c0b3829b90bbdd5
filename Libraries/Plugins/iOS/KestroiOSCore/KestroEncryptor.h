#pragma once
// The value cipher of the store: AES-256-CBC with PKCS#7 padding and a zero vector (so equal
// texts give equal cipher texts, which every lookup by encrypted key relies on), Base64 text.
// The AES key is the first 32 bytes of the key text (the store secret followed by the device
// identifier), zero-padded when shorter; it is built anew for every call. Every operation holds
// the class's recursive lock. Failures answer nil.

#include <optional>
#include <string>

namespace Json
{
class Value;
}

class KestroEncryptor
{
public:
    // The store secret followed by the device identifier; an absent or empty secret is logged
    // each time ("KESTRO sercet not provided. ...") and the text built all the same.
    static std::string key();

    static std::optional<std::string> encryptString(const std::string& text);
    static std::optional<std::string> decryptToString(const std::optional<std::string>& cipherText);
    // The number's plain decimal text (an integer, a real or a boolean as 1/0).
    static std::optional<std::string> encryptNumber(const Json::Value& number);
    // The decrypted text read as a decimal number in the current numeric locale; nil when it
    // is no number.
    static std::optional<Json::Value> decryptToNumber(const std::optional<std::string>& cipherText);
    // "1" for true, "0" for false.
    static std::optional<std::string> encryptBoolean(bool flag);
    // True when the decrypted text's leading integer is not zero; nil or no integer gives false.
    static bool decryptToBoolean(const std::optional<std::string>& cipherText);
};
