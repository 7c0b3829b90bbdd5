// The string cipher: the block primitive against the published CBC-AES256 vector, the padded
// sizes, the text forms and what they refuse.

#include "Platform/StringCipher/StringCipher.h"

#include "Platform/ManagedRuntime/Base64.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Takes two digits at a time, so "0001" gives the bytes 0 and 1. A single digit left at the end is
// dropped, and std::stoi throws on a pair that does not start with a hex digit. Testing i + 1
// rather than size() - 1 keeps an empty string from wrapping around.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Repeats one character over all 32 bytes, so two different fill characters are enough to get two
// different keys.
std::array<uint8_t, StringCipher::kKeySize> CipherTestKey(char fill)
{
    std::array<uint8_t, StringCipher::kKeySize> key;
    key.fill(uint8_t(fill));
    return key;
}

// Encryption and decryption must be given the same vector, so the padded tests share this one.
const uint8_t kCipherZeroVector[StringCipher::kBlockSize] = {};
} // namespace

// NIST SP 800-38A, F.2.5 and F.2.6 (CBC-AES256), four whole blocks without padding.
TEST(StringCipherTest, BlockPrimitiveMatchesThePublishedVector)
{
    const std::vector<uint8_t> key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::vector<uint8_t> iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::vector<uint8_t> cipher = FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                                "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    std::vector<uint8_t> out;
    // kNone is needed for the comparison: PKCS#7 would append a fifth block, giving 80 bytes
    // against the 64 expected.
    ASSERT_TRUE(StringCipher::AesCbcEncrypt(key.data(), iv.data(), plain.data(), plain.size(), out, StringCipher::Padding::kNone));
    EXPECT_EQ(out, cipher);
    ASSERT_TRUE(StringCipher::AesCbcDecrypt(key.data(), iv.data(), cipher.data(), cipher.size(), out, StringCipher::Padding::kNone));
    EXPECT_EQ(out, plain);
    // without padding only whole blocks go through
    EXPECT_FALSE(StringCipher::AesCbcEncrypt(key.data(), iv.data(), plain.data(), 15, out, StringCipher::Padding::kNone));
    // out still held the 64 bytes of the decryption above, so this also shows that a refusal
    // clears old content.
    EXPECT_TRUE(out.empty());
}

TEST(StringCipherTest, PaddedCipherSizesAndBase64Lengths)
{
    const std::array<uint8_t, StringCipher::kKeySize> key = CipherTestKey('k');
    struct Case
    {
        size_t m_PlainBytes;
        size_t m_CipherBytes;
        size_t m_Base64Characters;
    };
    // PKCS#7 always adds 1 to 16 bytes, so the cipher size is (n / 16 + 1) * 16: 15 bytes stay in
    // one block, while 16 already need a second. Base64 writes 4 characters for every 3 bytes
    // begun: 16 bytes make 6 groups or 24 characters, 32 make 11 groups or 44.
    const Case cases[] = {{0, 16, 24}, {15, 16, 24}, {16, 32, 44}, {17, 32, 44}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_PlainBytes);
        const std::string plain(c.m_PlainBytes, 'p');
        std::vector<uint8_t> cipher;
        // The raw cipher is run apart from the text form because EncryptToBase64 shows only the
        // Base64 length.
        ASSERT_TRUE(StringCipher::AesCbcEncrypt(key.data(), kCipherZeroVector, reinterpret_cast<const uint8_t*>(plain.data()),
                                                plain.size(), cipher));
        EXPECT_EQ(cipher.size(), c.m_CipherBytes);
        const std::optional<std::string> text = StringCipher::EncryptToBase64(plain, key.data(), kCipherZeroVector);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), c.m_Base64Characters);
        EXPECT_EQ(text->find('\n'), std::string::npos);
        EXPECT_EQ(StringCipher::DecryptFromBase64(*text, key.data(), kCipherZeroVector), plain);
    }
    const std::optional<std::string> empty = StringCipher::EncryptToBase64("", key.data(), kCipherZeroVector);
    ASSERT_TRUE(empty.has_value());
    // 16 cipher bytes are five groups of three and one byte over, so the 24 characters end in two
    // padding signs, at 22 and 23.
    EXPECT_EQ(empty->substr(22), "==");
}

TEST(StringCipherTest, DecryptionSkipsCharactersOutsideTheAlphabet)
{
    const std::array<uint8_t, StringCipher::kKeySize> key = CipherTestKey('k');
    const std::string plain = "currency.gems.balance";
    const std::string text = *StringCipher::EncryptToBase64(plain, key.data(), kCipherZeroVector);
    std::string broken;
    for (size_t i = 0; i < text.size(); ++i)
    {
        broken.push_back(text[i]);
        // Junk follows every seventh character, first at i = 6 with the blank, tab and star, then
        // at i = 13 with the line break, and so on in turn. Seven is not a multiple of four, so
        // the breaks fall at different places inside the Base64 groups.
        if (i % 7 == 6)
            broken += (i % 2) != 0 ? "\r\n" : " \t*";
    }
    EXPECT_EQ(StringCipher::DecryptFromBase64(broken, key.data(), kCipherZeroVector), plain);
}

TEST(StringCipherTest, RefusalsGiveNothing)
{
    const std::array<uint8_t, StringCipher::kKeySize> key = CipherTestKey('k');
    const std::array<uint8_t, StringCipher::kKeySize> other = CipherTestKey('o');
    const std::string text = *StringCipher::EncryptToBase64("a balance of 1200", key.data(), kCipherZeroVector);
    EXPECT_FALSE(StringCipher::DecryptFromBase64(text, other.data(), kCipherZeroVector).has_value());
    // No text decodes to no bytes, and a padded cipher text has at least one block, even for empty
    // plain text.
    EXPECT_FALSE(StringCipher::DecryptFromBase64("", key.data(), kCipherZeroVector).has_value());
    // The blanks are skipped, leaving 13 characters of the alphabet. They decode to 9 bytes, which
    // is not a whole block.
    EXPECT_FALSE(StringCipher::DecryptFromBase64("not cipher text", key.data(), kCipherZeroVector).has_value());
    // plain bytes that are not UTF-8
    const uint8_t latin1[] = {'c', 'a', 'f', 0xE9};
    std::vector<uint8_t> cipher;
    // Key and padding are right here, so only the UTF-8 check can refuse: 0xE9 opens a three-byte
    // sequence and nothing follows it.
    ASSERT_TRUE(StringCipher::AesCbcEncrypt(key.data(), kCipherZeroVector, latin1, sizeof(latin1), cipher));
    const std::string latin1Text = Managed::Base64Encode(cipher.data(), cipher.size());
    EXPECT_FALSE(StringCipher::DecryptFromBase64(latin1Text, key.data(), kCipherZeroVector).has_value());
}

TEST(StringCipherTest, LenientBase64Decoding)
{
    struct Case
    {
        const char* m_Text;
        const char* m_Bytes;
    };
    // Four characters carry three bytes. "TQ" holds 12 bits, of which 8 make the "M" and the last
    // 4 are dropped, with or without the padding signs. '-' and '_' are skipped like any foreign
    // character, not read as the URL-safe alphabet.
    const Case cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TW\nFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TQ", "M"},
        {"TWFuT", "Man"}, // a lone last character carries no byte
        {"T-W_F.u", "Man"},
        {"TQ==TWFu", "M"}, // the text ends at its padding
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Text);
        const std::vector<uint8_t> bytes = Managed::Base64DecodeLenient(c.m_Text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.m_Bytes);
    }
}
