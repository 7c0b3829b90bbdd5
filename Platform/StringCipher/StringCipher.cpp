/*
 * Runs AES-256-CBC through OpenSSL's EVP calls and wraps it for text. Both directions share one
 * routine that sizes the buffer, runs the cipher and trims the result; the text functions add
 * Base64 on the outside and a UTF-8 check after decryption. No state is kept between calls, and a
 * cipher failure leaves the output vector empty.
 */
#include "Platform/StringCipher/StringCipher.h"

#include "Platform/Foundation/PlatformString.h"
#include "Platform/ManagedRuntime/Base64.h"

#include <openssl/evp.h>

#include <climits>

namespace StringCipher
{
namespace
{
// data must not point into out, which is cleared and refilled before the cipher reads its input.
bool RunCipher(bool encrypt, const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size,
               std::vector<uint8_t>& out, Padding padding)
{
    out.clear();
    // EVP takes int lengths; one block of room for the padding
    if (size > size_t(INT_MAX) - kBlockSize)
        return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        return false;
    bool ok = EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(context, padding == Padding::kPkcs7 ? 1 : 0) == 1;
    int written = 0;
    int last = 0;
    if (ok)
    {
        // Padding adds at most one block: 16 bytes encrypt to 32, which fills this buffer exactly.
        out.resize(size + kBlockSize);
        ok = EVP_CipherUpdate(context, out.data(), &written, data, static_cast<int>(size)) == 1 &&
             EVP_CipherFinal_ex(context, out.data() + written, &last) == 1;
    }
    // Freed before the result is looked at, so success and failure both release it.
    EVP_CIPHER_CTX_free(context);
    if (!ok)
    {
        out.clear();
        return false;
    }
    // Cut to what was produced: decrypting one block that holds 15 bytes gives written 0 and last
    // 15.
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
    return true;
}
} // namespace

bool AesCbcEncrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                   Padding padding)
{
    return RunCipher(true, key, iv, data, size, out, padding);
}

bool AesCbcDecrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                   Padding padding)
{
    return RunCipher(false, key, iv, data, size, out, padding);
}

std::optional<std::string> EncryptToBase64(std::string_view plain, const uint8_t* key, const uint8_t* iv)
{
    std::vector<uint8_t> cipher;
    if (!AesCbcEncrypt(key, iv, reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), cipher))
        return std::nullopt;
    return Managed::Base64Encode(cipher.data(), cipher.size());
}

std::optional<std::string> DecryptFromBase64(std::string_view cipherText, const uint8_t* key, const uint8_t* iv)
{
    const std::vector<uint8_t> cipher = Managed::Base64DecodeLenient(cipherText);
    std::vector<uint8_t> plain;
    if (!AesCbcDecrypt(key, iv, cipher.data(), cipher.size(), plain))
        return std::nullopt;
    const char* bytes = reinterpret_cast<const char*>(plain.data());
    // Bytes can pass the padding check and still not be text; they give nothing rather than a
    // malformed string.
    if (!Foundation::IsValidUTF8(bytes, plain.size()))
        return std::nullopt;
    return std::string(bytes, plain.size());
}
} // namespace StringCipher
