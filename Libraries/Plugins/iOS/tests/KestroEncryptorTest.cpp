// The value cipher of the store: key text, key bytes, the text, number and flag forms, and the
// device identifier the key text is built from.

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"

#include "Libraries/Plugins/iOS/tests/KestroTestFixture.h"
#include "Platform/StringCipher/StringCipher.h"

#include <json/value.h>

#include <array>
#include <cstring>

namespace
{
// LogCount compares whole lines, so this text has to equal the logged line character for
// character; the two literals join into one line.
const char kSercetLine[] = "[*** ERROR ***] KESTRO KestroEncryptor: KESTRO sercet not provided. This is serious and can lead to "
                           "multiple errors!";
// The vendor identifier the device reports after the Reset() in SetUp, as long as a test sets no
// facts of its own. It is 36 characters long.
const char kDefaultVendorId[] = "6F1B5D2A-3C4E-4F70-9A81-2B3C4D5E6F70";

// Works out the expected cipher text without KestroEncryptor, so the tests can compare the two. A
// longer key text loses its tail and a shorter one keeps the array's zeros: "abcID" fills 5 bytes
// and leaves 27 zero.
std::optional<std::string> EncryptUnderKeyText(const std::string& keyText, const std::string& plain)
{
    std::array<uint8_t, StringCipher::kKeySize> key = {};
    // The smaller of the two sizes keeps the copy from reading past a short text or writing past
    // the key.
    memcpy(key.data(), keyText.data(), std::min(keyText.size(), key.size()));
    // The block is the same on every call, so the result depends on the key text and the plain
    // text alone and can be compared for equality.
    const uint8_t zero[StringCipher::kBlockSize] = {};
    return StringCipher::EncryptToBase64(plain, key.data(), zero);
}

class KestroEncryptorTest : public KestroTest
{
};
} // namespace

TEST_F(KestroEncryptorTest, KeyTextIsTheSecretThenTheDeviceIdCutOrZeroPaddedTo32Bytes)
{
    // the placeholder setting before any secret
    EXPECT_EQ(KestroEncryptor::key(), std::string("orvex-kv-0") + kDefaultVendorId);
    struct Case
    {
        const char* m_Secret;
        const char* m_VendorId;
    };
    // In the first case 6 + 36 = 42 bytes, so the key holds the secret and the first 26 characters
    // of the identifier. In the last the secret fills all 32 bytes.
    const Case cases[] = {
        {"s3cr3t", "6F1B5D2A-3C4E-4F70-9A81-2B3C4D5E6F70"}, // 42 bytes: cut to 32
        {"abc", "ID"},                                    // 5 bytes: zero-padded
        {"exactly-thirty-two-bytes-secret!", "X"},        // the device id falls off
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Secret);
        Kestro::initializeWithSecret(std::string(c.m_Secret));
        UIKit::DeviceFacts facts;
        facts.m_IdentifierForVendor = c.m_VendorId;
        // Secret and device change in every round, so the checks below also show that the key
        // follows both and is not kept from an earlier call.
        UIKit::Device::Current().SetFacts(facts);
        const std::string keyText = std::string(c.m_Secret) + c.m_VendorId;
        EXPECT_EQ(KestroEncryptor::key(), keyText);
        EXPECT_EQ(KestroEncryptor::encryptString("good.jetpack.balance"), EncryptUnderKeyText(keyText, "good.jetpack.balance"));
    }
    // The placeholder counts as a secret too, so not even the first key() call logs the line.
    EXPECT_EQ(LogCount(kSercetLine), 0);
}

TEST_F(KestroEncryptorTest, EqualTextsGiveEqualCipherTextsAndDecryptBack)
{
    Kestro::initializeWithSecret(std::string("secret"));
    const std::optional<std::string> empty = KestroEncryptor::encryptString("");
    ASSERT_TRUE(empty.has_value());
    // An empty text still gives one 16-byte block: five groups of three bytes and one byte over
    // make 6 * 4 = 24 Base64 characters, the last two of them padding.
    EXPECT_EQ(empty->size(), 24u);
    EXPECT_EQ(empty->substr(22), "==");
    EXPECT_EQ(KestroEncryptor::encryptString("currency.gems.balance"), KestroEncryptor::encryptString("currency.gems.balance"));
    EXPECT_NE(KestroEncryptor::encryptString("a"), KestroEncryptor::encryptString("b"));
    EXPECT_EQ(KestroEncryptor::decryptToString(KestroEncryptor::encryptString("Grüße, 1200")), "Grüße, 1200");
    EXPECT_EQ(KestroEncryptor::decryptToString(empty), "");
    EXPECT_FALSE(KestroEncryptor::decryptToString(std::nullopt).has_value());
    // A plain text in place of a cipher text gives no value: the dots are not Base64 characters.
    EXPECT_FALSE(KestroEncryptor::decryptToString(std::string("currency.gems.balance")).has_value());
    // another key text
    const std::optional<std::string> cipher = KestroEncryptor::encryptString("1200");
    Kestro::initializeWithSecret(std::string("other"));
    // The new secret applies from the next call on, so a text encrypted under the old one gives no
    // value instead of wrong characters.
    EXPECT_FALSE(KestroEncryptor::decryptToString(cipher).has_value());
}

TEST_F(KestroEncryptorTest, NumbersAndFlags)
{
    EXPECT_EQ(KestroEncryptor::decryptToString(KestroEncryptor::encryptBoolean(true)), "1");
    EXPECT_EQ(KestroEncryptor::decryptToString(KestroEncryptor::encryptBoolean(false)), "0");
    EXPECT_EQ(KestroEncryptor::decryptToString(KestroEncryptor::encryptNumber(Json::Value(-42))), "-42");
    EXPECT_EQ(KestroEncryptor::decryptToString(KestroEncryptor::encryptNumber(Json::Value(2.5))), "2.5");

    struct FlagCase
    {
        const char* m_Plain;
        bool m_Flag;
    };
    // A flag is true when the number at the start of the text is not zero. Leading spaces and
    // trailing characters are passed over, "x1" has no leading number and counts as zero, and
    // twenty nines, too large for 64 bits, still count as true.
    const FlagCase flags[] = {{"1", true}, {"0", false}, {"12x", true}, {"-3", true}, {"  7", true},
                              {"000", false}, {"x1", false}, {"", false}, {"99999999999999999999", true}};
    for (const FlagCase& c : flags)
    {
        SCOPED_TRACE(c.m_Plain);
        EXPECT_EQ(KestroEncryptor::decryptToBoolean(KestroEncryptor::encryptString(c.m_Plain)), c.m_Flag);
    }
    EXPECT_FALSE(KestroEncryptor::decryptToBoolean(std::nullopt));

    struct NumberCase
    {
        const char* m_Plain;
        std::optional<double> m_Number;
    };
    // Stricter than the flags: the whole text has to be a number, so "12x" is true as a flag but
    // gives no number here.
    const NumberCase numbers[] = {{"1200", 1200.0}, {"-5", -5.0}, {"2.25", 2.25}, {"1e3", 1000.0},
                                  {"12x", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}};
    for (const NumberCase& c : numbers)
    {
        SCOPED_TRACE(c.m_Plain);
        const std::optional<Json::Value> number = KestroEncryptor::decryptToNumber(KestroEncryptor::encryptString(c.m_Plain));
        // Stops the test on a mismatch, so the expected number below is read only when it exists.
        ASSERT_EQ(number.has_value(), c.m_Number.has_value());
        if (number)
        {
            // Exact comparison is fine because each expected value has an exact binary form.
            EXPECT_EQ(number->asDouble(), *c.m_Number);
        }
    }
    // isIntegral also accepts a real without a fraction, so this checks the value and not which
    // numeric type holds it.
    EXPECT_TRUE(KestroEncryptor::decryptToNumber(KestroEncryptor::encryptString("1200"))->isIntegral());
}

TEST_F(KestroEncryptorTest, AnEmptySecretIsLoggedOnEveryKeyBuildAndStillWorks)
{
    Kestro::initializeWithSecret(std::string());
    const std::optional<std::string> cipher = KestroEncryptor::encryptString("currency.gems.balance");
    // Each encrypt, decrypt or key() call builds the key text once and logs once, hence the counts
    // 1 to 4 through this test.
    EXPECT_EQ(LogCount(kSercetLine), 1);
    EXPECT_EQ(KestroEncryptor::decryptToString(cipher), "currency.gems.balance");
    EXPECT_EQ(LogCount(kSercetLine), 2);
    // under the device identifier alone
    EXPECT_EQ(cipher, EncryptUnderKeyText(kDefaultVendorId, "currency.gems.balance"));
    Kestro::initializeWithSecret(std::nullopt);
    EXPECT_EQ(KestroEncryptor::key(), kDefaultVendorId);
    // One more, from key() alone: EncryptUnderKeyText above does not go through KestroEncryptor
    // and logs nothing.
    EXPECT_EQ(LogCount(kSercetLine), 3);
    // a missing placeholder setting counts as no secret
    Kestro::resetForTesting();
    // Clearing the settings removes the fallback device identifier along with the placeholder.
    // With the vendor identifier empty as well, both halves of the key text are empty.
    Foundation::Bundle::Main().Info().Clear();
    UIKit::DeviceFacts facts;
    facts.m_IdentifierForVendor = "";
    UIKit::Device::Current().SetFacts(facts);
    EXPECT_EQ(KestroEncryptor::key(), "");
    EXPECT_EQ(LogCount(kSercetLine), 4);
}

TEST_F(KestroEncryptorTest, DeviceIdPrefersTheStoredIdThenTheVendorThenTheFallbackSetting)
{
    EXPECT_EQ(KestroUtils::deviceId(), kDefaultVendorId);
    m_Defaults->SetString("", "UDID_KESTRO");
    EXPECT_EQ(KestroUtils::deviceId(), kDefaultVendorId); // empty is no stored id
    m_Defaults->SetString("stored-udid", "UDID_KESTRO");
    EXPECT_EQ(KestroUtils::deviceId(), "stored-udid");
    EXPECT_EQ(KestroUtils::deviceIdPreferVendor(), kDefaultVendorId);
    // A stored identifier would win over the fallback checked next, so it has to go first.
    m_Defaults->RemoveObjectForKey("UDID_KESTRO");

    UIKit::DeviceFacts facts;
    // An empty vendor identifier counts as none, which leaves the fallback setting from SetUp.
    facts.m_IdentifierForVendor = "";
    UIKit::Device::Current().SetFacts(facts);
    EXPECT_EQ(KestroUtils::deviceId(), "ORVEX-NO-VENDOR-ID00");
    EXPECT_EQ(std::string("ORVEX-NO-VENDOR-ID00").size(), 20u);
}
