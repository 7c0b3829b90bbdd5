// The id cipher: the published CBC-AES256 vector through the byte form, the Base64 text form's
// sizes and round trips, the refusals of bad input, and the key and vector read from the bundle's
// settings (never a built-in key).

#include "Game/GameClasses.h"
#include "Game/Social/SimplerAES.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
constexpr const char* kAesTestKey = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
// Thirty-two hex digits, the 16 bytes of one cipher block.
constexpr const char* kAesTestVector = "000102030405060708090a0b0c0d0e0f";
// Four blocks, 64 bytes, with the expected output below of the same length. The published vector
// has no padding, which the test has to allow for.
constexpr const char* kAesTestPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr const char* kAesTestCipher = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                       "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

// Reads two digits at a time, so "00112233" gives four bytes. A single digit left over at the end
// is dropped, and digits that are not hex make stoi throw, so it is meant for the constants here.
std::vector<uint8_t> AesTestHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The cipher's configuration and the main bundle's path are shared by the whole process, so the
// fixture resets them around each test. It also keeps the managed objects and the temporary folder
// it has to release.
class SimplerAESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGameClasses();
        Quillon::SimplerAES::ResetConfiguration();
    }
    void TearDown() override
    {
        Quillon::SimplerAES::ResetConfiguration();
        Foundation::Bundle::Main().Reset();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        // The folder name is set only when BundleWithSettings made one, so a test that points the
        // bundle at another folder does not get that folder deleted.
        if (!m_Folder.empty())
            std::system(("rm -rf '" + m_Folder + "'").c_str());
    }
    Quillon::SimplerAES* Cipher()
    {
        Quillon::SimplerAES* aes = Quillon::SimplerAES::New();
        // The handle keeps the cipher alive for the collector, as the test holds it only through a
        // plain pointer. TearDown frees the handles.
        m_Handles.push_back(Managed::GCHandleNew(aes));
        return aes;
    }
    static Managed::Array<uint8_t>* Bytes(const std::vector<uint8_t>& bytes)
    {
        auto* array = static_cast<Managed::Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, static_cast<int>(bytes.size())));
        for (size_t i = 0; i < bytes.size(); ++i)
            (*array)[static_cast<int>(i)] = bytes[i];
        return array;
    }
    static std::vector<uint8_t> Vector(Managed::Array<uint8_t>* array)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < array->m_Length; ++i)
            bytes.push_back((*array)[i]);
        return bytes;
    }
    // Turns a raised managed exception into its message, so a test can compare it like any value.
    // The text for "nothing raised" stands apart from the messages, and other C++ exceptions pass
    // through and fail the test.
    static std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Managed::ManagedException& raised)
        {
            return Managed::StringToUTF8(raised.Get()->m_Message);
        }
        return "<nothing raised>";
    }
    // A bundle folder holding these settings.
    void BundleWithSettings(const std::string& text)
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-aes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the bundle is pointed at the folder.
        std::ofstream(m_Folder + "/" + Quillon::SimplerAES::kSettingsFile) << text;
        Foundation::Bundle::Main().SetPath(m_Folder);
    }

    std::vector<Managed::GCHandle> m_Handles;
    std::string m_Folder;
};

TEST_F(SimplerAESTest, PublishedVectorThenOnePaddingBlock)
{
    ASSERT_TRUE(Quillon::SimplerAES::Configure(kAesTestKey, kAesTestVector));
    Quillon::SimplerAES* aes = Cipher();
    const std::vector<uint8_t> plain = AesTestHex(kAesTestPlain);
    const std::vector<uint8_t> encrypted = Vector(aes->Encrypt(Bytes(plain)));
    // Padding is added even when the text fills its last block: 64 bytes become 64 + 16 = 80. Only
    // the first 64 can be compared with the published result.
    ASSERT_EQ(encrypted.size(), 80u) << "a whole block of padding after 64 bytes";
    EXPECT_EQ(std::vector<uint8_t>(encrypted.begin(), encrypted.begin() + 64), AesTestHex(kAesTestCipher));
    EXPECT_EQ(Vector(aes->Decrypt(Bytes(encrypted))), plain);
    // The same rule at its smallest: no bytes at all still give one block of padding.
    EXPECT_EQ(Vector(aes->Encrypt(Bytes({}))).size(), 16u);
}

TEST_F(SimplerAESTest, TextFormSizesAndRoundTrips)
{
    ASSERT_TRUE(Quillon::SimplerAES::Configure(kAesTestKey, kAesTestVector));
    Quillon::SimplerAES* aes = Cipher();
    const struct
    {
        const char* text;
        // The length follows from padding up to the next multiple of 16 and then Base64, four
        // characters for each three bytes begun. Fifteen bytes give 16 and 24 characters, sixteen
        // give 32 and 44. The name with accents is 12 bytes as UTF-8, hence 24; as UTF-16 it would
        // take 20 bytes and give 44.
        int base64Length;
    } cases[] = {{"", 24}, {"123456789012345", 24}, {"1234567890123456", 44}, {"12345678901234567", 44}, {"Zoë Łukasz", 24}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Managed::StringObject* encrypted = aes->Encrypt(Managed::StringNew(c.text));
        EXPECT_EQ(static_cast<int>(Managed::StringToUTF8(encrypted).size()), c.base64Length);
        EXPECT_EQ(Managed::StringToUTF8(aes->Decrypt(encrypted)), c.text);
        // A new cipher object must give the same text, so each call starts from the configured
        // vector and nothing is carried over from earlier calls.
        EXPECT_EQ(Managed::StringToUTF8(Cipher()->Encrypt(Managed::StringNew(c.text))), Managed::StringToUTF8(encrypted))
            << "equal inputs, equal outputs, whatever came before";
    }
}

TEST_F(SimplerAESTest, BadInputRaises)
{
    ASSERT_TRUE(Quillon::SimplerAES::Configure(kAesTestKey, kAesTestVector));
    Quillon::SimplerAES* aes = Cipher();
    EXPECT_NE(Raised([&] { aes->Decrypt(Managed::StringNew("not*base64!")); }), "<nothing raised>");
    // Fifteen bytes are not a multiple of the 16-byte block, which is refused before the padding
    // is looked at.
    EXPECT_EQ(Raised([&] { aes->Decrypt(Bytes(std::vector<uint8_t>(15, 1))); }), "Length of the data to decrypt is invalid.");
    // Four bytes make a single block. Changing one bit of it scrambles the whole decrypted block,
    // padding included. Key and vector are fixed, so the outcome is the same on each run.
    std::vector<uint8_t> encrypted = Vector(aes->Encrypt(Bytes(AesTestHex("00112233"))));
    encrypted.back() ^= 0x01;
    EXPECT_EQ(Raised([&] { aes->Decrypt(Bytes(encrypted)); }), "Padding is invalid and cannot be removed.");
}

TEST_F(SimplerAESTest, KeyAndVectorComeOnlyFromTheBundlesSettings)
{
    // The bad rows cover a missing file, a missing vector, a key of three bytes and a key of full
    // length whose last character is not a hex digit. All must end in the same settings error.
    const struct
    {
        const char* name;
        const char* settings; // null: no file
        bool usable;
    } cases[] = {
        {"no file", nullptr, false},
        {"no vector", "id_cipher.key = 603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4\n", false},
        {"short key", "id_cipher.key = 603deb\nid_cipher.iv = 000102030405060708090a0b0c0d0e0f\n", false},
        {"not hex", "id_cipher.key = 603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dffz\n"
                    "id_cipher.iv = 000102030405060708090a0b0c0d0e0f\n", false},
        {"good", "id_cipher.key = 603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4\n"
                 "id_cipher.iv = 000102030405060708090a0b0c0d0e0f\n", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Forgets what the case before has loaded, so the settings are read again from the new
        // folder.
        Quillon::SimplerAES::ResetConfiguration();
        // BundleWithSettings overwrites the folder name and TearDown removes only the last one, so
        // each earlier folder is deleted here.
        if (!m_Folder.empty())
            std::system(("rm -rf '" + m_Folder + "'").c_str());
        m_Folder.clear();
        if (c.settings != nullptr)
            BundleWithSettings(c.settings);
        else
        {
            // Makes the folder first and then removes the file, so the bundle points to a real
            // folder that merely lacks the settings.
            BundleWithSettings("");
            std::remove((m_Folder + "/" + Quillon::SimplerAES::kSettingsFile).c_str());
        }
        Quillon::SimplerAES* aes = Cipher();
        const std::string raised = Raised([&] { aes->Encrypt(Managed::StringNew("id")); });
        EXPECT_EQ(raised, c.usable ? "<nothing raised>" : Quillon::SimplerAES::kSettingsError);
        // The text decodes to exactly one block, but with good settings it may still fail over its
        // padding. So the check asks only whether the settings error was raised, not whether
        // decrypting worked.
        EXPECT_EQ(Raised([&] { aes->Decrypt(Managed::StringNew("AAAAAAAAAAAAAAAAAAAAAA==")); }) == Quillon::SimplerAES::kSettingsError,
                  !c.usable);
    }
    // The good case's key is still loaded and its settings file still in the bundle at this point.
    // The error that follows shows that the refused call drops the loaded key and that the bundle
    // is not read again in its place.
    EXPECT_FALSE(Quillon::SimplerAES::Configure("", kAesTestVector));
    EXPECT_EQ(Raised([&] { Cipher()->Encrypt(Managed::StringNew("id")); }), Quillon::SimplerAES::kSettingsError)
        << "a refused configuration leaves no key behind";
}
} // namespace

namespace
{
// Calls no Configure, so the key has to come from the sample's own bundle folder. Only the round
// trip is compared, not the encrypted text, so the test still holds when the sample's key is
// replaced.
TEST_F(SimplerAESTest, TheSamplesBundleConfiguresTheCipher)
{
    Foundation::Bundle::Main().SetPath(std::string(ORVEX_SAMPLE_SOURCES) + "/../Bundle");
    Quillon::SimplerAES* aes = Cipher();
    Managed::StringObject* encrypted = aes->Encrypt(Managed::StringNew("G:1234567"));
    EXPECT_EQ(Managed::StringToUTF8(aes->Decrypt(encrypted)), "G:1234567");
}
} // namespace
