/*
 * Checks the report that describes the machine to a statistics server once per installation. The
 * pure steps come first: escaping, shortening the graphics version, flags, hash and the form built
 * from them. The fixture then runs HardwareStatsReport end to end, with fixed facts going in
 * through a hook, the request caught by a recording factory and the "StatsDone" preference kept in
 * memory. That preference decides whether a later start sends again, so the tests check it
 * together with the recorded requests.
 */
#include "Runtime/IosPlayerGlue/HardwareStatsReport.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <gtest/gtest.h>

#include <openssl/md5.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The version text ends with the driver text, so "OpenGL ES 3.2 Mesa 22.3.6" is shortened to
// "OpenGL ES 3.2". The hash and form tests expect that short text.
HardwareStatsFacts FixedFacts()
{
    HardwareStatsFacts f;
    f.os = "Linux 6.1";
    f.cpu = "x86_64";
    f.gfxName = "llvmpipe (LLVM 15)";
    f.gfxVendor = "Mesa/X.org";
    f.gfxVersion = "OpenGL ES 3.2 Mesa 22.3.6";
    f.gfxDriver = "Mesa 22.3.6";
    f.cpuCount = 8;
    f.ramMB = 16000;
    f.vramMB = 512;
    f.screenWidth = 1024;
    f.screenHeight = 768;
    // One capability is on and the other off, so the flags in the form show which of the two bits
    // was set.
    f.depthTextures = true;
    f.nativeShadowMaps = false;
    f.appId = "com.example.game";
    f.uuid = "vendor-1234";
    f.model = "PC1,1";
    f.build = "1.6.0";
    return f;
}

struct SentRequest
{
    std::string url, body;
    WWWHeaders headers;
};
// Shared by all tests because the factory is a plain function; SetUp empties it.
std::vector<SentRequest> s_Sent;

// Records what would be posted; makes no request (the slot stays empty).
WWW* RecordRequest(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool,
                   const uint32_t*, uint32_t)
{
    // The body is copied by its length, so the record stays valid after the caller's buffer is
    // gone and needs no terminating zero.
    s_Sent.push_back({url, std::string(static_cast<const char*>(postData), size_t(postLength)), headers});
    return nullptr;
}

// Replaces the whole structure, so nothing from the machine running the tests gets into the form.
void GatherFixedFacts(HardwareStatsFacts& facts)
{
    facts = FixedFacts();
}

// Every setting the report consults is global: preferences, player settings, server settings,
// hooks, request factory and command line. SetUp replaces them all and TearDown must undo each, or
// later tests would see this fixture's objects.
class HardwareStatsReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Sent.clear();
        SetPreferencesStore(&m_Prefs);
        m_Settings = std::make_unique<PlayerSettings>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousSettings = ManagerPtrByIndex(kManagerIndexPlayerSettings);
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, m_Settings.get());
        // Saved before the host is changed, so TearDown can restore the settings as a whole.
        m_SavedSettings = GetHardwareStatsSettings();
        GetHardwareStatsSettings().host = "stats.test";
        SetWWWFactory(&RecordRequest);
        GetHardwareStatsHooks().gatherFacts = &GatherFixedFacts;
        // A program name alone carries none of the arguments that suppress the report.
        SetArgs({"player"});
    }
    void TearDown() override
    {
        GetHardwareStatsHooks() = HardwareStatsHooks();
        SetWWWFactory(nullptr);
        GetHardwareStatsSettings() = m_SavedSettings;
        // Has to happen before the members are destroyed, as the slot points at m_Settings; the
        // same goes for the preferences store below.
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, m_PreviousSettings);
        SetPreferencesStore(nullptr);
        ParseCommandLine(0, nullptr);
    }
    void SetArgs(std::vector<const char*> args)
    {
        // Kept in a member so that the array given to the parser lasts as long as the fixture.
        m_Args = std::move(args);
        ParseCommandLine(static_cast<int>(m_Args.size()), m_Args.data());
    }

    MemoryPreferencesStore m_Prefs;
    std::unique_ptr<PlayerSettings> m_Settings;
    Object* m_PreviousSettings = nullptr;
    HardwareStatsSettings m_SavedSettings;
    std::vector<const char*> m_Args;
};
} // namespace

// A space becomes a plus sign, and other escaped bytes become a percent sign with two lower-case
// hex digits. Letters, digits and the marks in the last case pass unchanged.
TEST(UrlEscapeTest, EscapesReservedControlAndNonAsciiBytes)
{
    EXPECT_EQ("a+b%26c%2fd", UrlEscape("a b&c/d"));
    // Escaping works on bytes, not characters. A byte above 0x7F must still give two digits, even
    // where char is signed.
    EXPECT_EQ("%c3", UrlEscape("\xC3"));
    EXPECT_EQ("%40%26%3b%3a%3c%3d%3e%3f%22%27%2f%5c%21%23%25%2b", UrlEscape("@&;:<=>?\"'/\\!#%+"));
    // The explicit length is needed because the text starts with a zero byte and would otherwise
    // be taken as empty.
    EXPECT_EQ("%00%1f%7f", UrlEscape(std::string("\0\x1f\x7f", 3)));
    EXPECT_EQ(",()*-._~Az09", UrlEscape(",()*-._~Az09"));
}

// The driver text is cut out together with the byte before it, but only when found at position 2
// or later. In "ES Mesa tail" it is found at 3, so the five bytes from 2 on go and "ES tail"
// remains.
TEST(HardwareStatsTest, ShortensTheVersionByTheDriverTextFromPositionTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    const Case cases[] = {
        {"Mesa 22", "Mesa 22", "Mesa 22"},          // at 0: whole
        {"xMesa 22", "Mesa 22", "xMesa 22"},        // at 1: whole
        {"GL Mesa", "Mesa", "GL"},                  // at 3, the space before it goes too
        {"ab Mesa", "b Mesa", "ab Mesa"},           // at 1 with a space in it: whole
        {"OpenGL ES 3.2 Mesa 22.3", "Mesa 22.3", "OpenGL ES 3.2"}, // later, at the end
        {"OpenGL ES 3.2", "Mesa", "OpenGL ES 3.2"}, // absent
        {"ES Mesa tail", "Mesa", "ES tail"},        // in the middle: driver and the byte before
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ShortenGraphicsVersion(c.version, c.driver)) << c.version << " / " << c.driver;
}

// Three bits are set whatever the arguments; the first argument adds 16777216 and the second
// 33554432. The largest sum, 1124075584, still fits a signed 32-bit int.
TEST(HardwareStatsTest, FlagsAlwaysCarryTheFixedBitsAndTheTwoCapabilities)
{
    EXPECT_EQ(64 + 2048 + 1073741824, HardwareStatsFlags(false, false));
    EXPECT_EQ(64 + 2048 + 1073741824 + 16777216, HardwareStatsFlags(true, false));
    EXPECT_EQ(64 + 2048 + 1073741824 + 16777216 + 33554432, HardwareStatsFlags(true, true));
}

// The hash input is the salt, then uuid, os, cpu, graphics name, vendor and the shortened version.
// Changing the order or hashing the full version would give a different digest.
TEST(HardwareStatsTest, HashIsTheMd5OfSaltAndFactsWithoutSeparators)
{
    const HardwareStatsFacts f = FixedFacts();
    const std::string salt = "0123456789012345678901234567";
    const std::string input =
        salt + "vendor-1234" + "Linux 6.1" + "x86_64" + "llvmpipe (LLVM 15)" + "Mesa/X.org" + "OpenGL ES 3.2";
    // Computed through the one-shot legacy interface, independently of the engine's path.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
#pragma GCC diagnostic pop
    // Room for 32 hex digits and the terminator. Each snprintf writes two digits and a zero, and
    // the next one overwrites that zero.
    char hex[33];
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(std::string(hex), HardwareStatsHash(f, salt));
}

// The text is compared as a whole, so field order counts. The slash in the vendor is escaped while
// the comma in the model is not, and the flags are 64 + 2048 + 1073741824 + 16777216 = 1090521152.
TEST(HardwareStatsTest, FormHasTheFieldsInOrderWithTheirEscaping)
{
    const HardwareStatsFacts f = FixedFacts();
    const std::string salt = "0123456789012345678901234567";
    const std::string expected = "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe+(LLVM+15)&gfxvendor=Mesa%2fX.org"
                                 "&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&cpucount=8&ram=16000"
                                 "&vram=512&screen=1024+x+768&platform=8&flags=1090521152&hash=" +
                                 HardwareStatsHash(f, salt) +
                                 "&appId=com.example.game&uuid=vendor-1234&model=PC1,1&orvex=5.0.2f1&build=1.6.0";
    EXPECT_EQ(expected, BuildHardwareStatsForm(f, salt));
}

TEST(HardwareStatsTest, TheBuiltInSaltHasTwentyEightAsciiCharacters)
{
    const std::string salt = HardwareStatsSettings().salt;
    EXPECT_EQ(28u, salt.size());
    // The range leaves out spaces, control characters and bytes above ASCII.
    for (char c : salt)
        EXPECT_TRUE(c > 0x20 && c < 0x7F);
}

TEST_F(HardwareStatsReportTest, PostsTheFormOnceAndRemembersIt)
{
    WWW* slot = nullptr;
    HardwareStatsReport(&slot);
    ASSERT_EQ(1u, s_Sent.size());
    EXPECT_EQ("http://stats.test/HWStats.cgi", s_Sent[0].url);
    EXPECT_EQ(BuildHardwareStatsForm(FixedFacts(), GetHardwareStatsSettings().salt), s_Sent[0].body);
    EXPECT_EQ("application/x-www-form-urlencoded", s_Sent[0].headers["Content-Type"]);
    EXPECT_EQ("5.0.2f1", s_Sent[0].headers["X-Orvex-Version"]);
    // The marker is set although the factory returned no request, so it records the attempt and
    // not a success.
    EXPECT_EQ("yes", m_Prefs.GetString("StatsDone", ""));

    WWW* second = nullptr;
    // Finds the marker, so it neither calls the factory nor fills the slot.
    HardwareStatsReport(&second); // a later start
    EXPECT_EQ(1u, s_Sent.size());
    EXPECT_EQ(nullptr, second);
}

// Each case turns off one condition and leaves the others allowing the report, so every condition
// must block by itself. The marker must stay unset, which leaves a later, allowed start free to
// send.
TEST_F(HardwareStatsReportTest, SendsNothingWhenNotAllowed)
{
    struct Case
    {
        const char* name;
        const char* arg;      // extra command-line argument, or null
        bool submitAnalytics;
        const char* host;
    };
    const Case cases[] = {
        {"batchmode", "-batchmode", true, "stats.test"},
        {"automated", "-automated", true, "stats.test"},
        {"analytics off", nullptr, false, "stats.test"},
        {"no host", nullptr, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a marker left by one case could be the reason the next one sends nothing.
        m_Prefs.DeleteKey("StatsDone");
        if (c.arg != nullptr)
            SetArgs({"player", c.arg});
        else
            SetArgs({"player"});
        m_Settings->submitAnalytics = c.submitAnalytics;
        GetHardwareStatsSettings().host = c.host;
        WWW* slot = nullptr;
        HardwareStatsReport(&slot);
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(nullptr, slot);
        EXPECT_FALSE(m_Prefs.HasKey("StatsDone"));
    }
}

// The marker is written even with no factory to make a request, so the next start will not try
// again.
TEST_F(HardwareStatsReportTest, AFailedRequestIsNotRetried)
{
    SetWWWFactory(nullptr); // no request can be made at all
    WWW* slot = nullptr;
    HardwareStatsReport(&slot);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ("yes", m_Prefs.GetString("StatsDone", ""));
}
