/*
 * Converts between bytes and Base64 text with OpenSSL's EVP block functions, keeping no state
 * between calls. Encoding goes through the input in chunks and appends each chunk's text. Both
 * decoders first copy the wanted characters into a compact string, pad or check it to whole groups
 * of four, decode it in one call and then cut off the bytes that stand for padding. They differ in
 * what they do with bad input: one reports failure, the other drops it.
 */
#include "Platform/ManagedRuntime/Base64.h"

#include <openssl/evp.h>

#include <array>
#include <climits>

namespace Managed
{
std::string Base64Encode(const uint8_t* data, size_t size)
{
    std::string text;
    // The chunk size is a multiple of three, so padding can appear only in the last chunk and the
    // joined text is one valid encoding.
    if (size == 0)
        return text;
    // EVP_EncodeBlock takes an int length: encode in whole groups of three bytes
    constexpr size_t kChunk = size_t(3) << 20;
    text.reserve((size + 2) / 3 * 4);
    std::string block;
    for (size_t done = 0; done < size; done += kChunk)
    {
        const size_t n = size - done < kChunk ? size - done : kChunk;
        // One character more than the text needs, because EVP_EncodeBlock also writes a
        // terminating NUL; `written` leaves it out.
        block.resize((n + 2) / 3 * 4 + 1);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(block.data()), data + done, static_cast<int>(n));
        text.append(block.data(), static_cast<size_t>(written));
    }
    return text;
}

namespace
{
bool IsBase64Space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

bool Base64Decode(std::string_view text, std::vector<uint8_t>& out, Base64Mode mode)
{
    out.clear();
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
    {
        if (!IsBase64Space(c))
            compact.push_back(c);
        else if (mode == Base64Mode::kStrict)
            return false;
    }
    // The INT_MAX bound keeps the cast to EVP_DecodeBlock's int length exact.
    if (compact.size() % 4 != 0 || compact.size() > size_t(INT_MAX))
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < compact.size(); ++i)
    {
        const char c = compact[i];
        if (c == '=')
        {
            // only the last one or two characters may be padding
            if (i + 2 < compact.size() || (i + 1 == compact.size() - 1 && compact.back() != '='))
                return false;
            ++padding;
        }
        else if (!IsBase64Letter(c) || padding != 0)
            return false;
    }
    if (compact.empty())
        return true;
    // Three bytes per group of four, before padding is taken off: "QQ==" gives 3 bytes, less 2 for
    // padding, so 1 byte remains.
    out.resize(compact.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
    if (n < 0)
    {
        out.clear();
        return false;
    }
    // EVP_DecodeBlock counts the padding's bytes as data
    out.resize(static_cast<size_t>(n) - padding);
    return true;
}
std::vector<uint8_t> Base64DecodeLenient(std::string_view text)
{
    // One table look-up per character: the store's documents are tens of kilobytes.
    static const auto s_Letters = [] {
        std::array<bool, 256> letters{};
        for (int c = 0; c < 256; ++c)
            letters[size_t(c)] = IsBase64Letter(static_cast<char>(c));
        return letters;
    }();
    std::string compact(text.size() + 3, '\0');
    size_t kept = 0;
    for (char c : text)
    {
        if (c == '=')
            break;
        // Each character is stored, but `kept` moves on only for a letter, so the next character
        // overwrites a dropped one. `kept` never passes the read position, which keeps the write
        // in bounds.
        compact[kept] = c;
        kept += s_Letters[static_cast<unsigned char>(c)] ? 1 : 0;
    }
    compact.resize(kept);
    // a lone character of a last group carries no whole byte
    if (compact.size() % 4 == 1)
        compact.pop_back();
    std::vector<uint8_t> out;
    if (compact.empty() || compact.size() > size_t(INT_MAX) - 3)
        return out;
    // Only remainders 2 and 3 are left here, so one or two "=" are added: 6 letters become 8
    // characters, 6 decoded bytes and, less 2, 4 bytes of output.
    size_t padding = 0;
    while (compact.size() % 4 != 0)
    {
        compact.push_back('=');
        ++padding;
    }
    out.resize(compact.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
    if (n < 0)
    {
        out.clear();
        return out;
    }
    // EVP_DecodeBlock counts the padding's bytes as data
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}
} // namespace Managed
