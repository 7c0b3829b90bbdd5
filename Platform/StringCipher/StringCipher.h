#pragma once
// AES-256-CBC over libcrypto with a caller-given vector, and the text forms the store kit keeps:
// UTF-8 plain text in, standard padded Base64 on one line out, and back. Failures answer false or
// nothing; nothing is logged. Any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StringCipher
{
constexpr size_t kKeySize = 32;
constexpr size_t kBlockSize = 16;

enum class Padding
{
    kPkcs7,
    // the data must be whole blocks
    kNone,
};

// key is kKeySize bytes, iv kBlockSize bytes. False (out emptied) when the cipher refuses: on
// decryption a wrong padding, or data that is not whole blocks.
bool AesCbcEncrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                   Padding padding = Padding::kPkcs7);
bool AesCbcDecrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                   Padding padding = Padding::kPkcs7);

// The plain text's bytes encrypted with PKCS#7 padding, as Base64; nothing when the cipher fails.
std::optional<std::string> EncryptToBase64(std::string_view plain, const uint8_t* key, const uint8_t* iv);
// Base64 decoded leniently (characters outside the alphabet skipped), decrypted and read as UTF-8;
// nothing for a wrong key or padding, or plain bytes that are not UTF-8.
std::optional<std::string> DecryptFromBase64(std::string_view cipherText, const uint8_t* key, const uint8_t* iv);
} // namespace StringCipher
