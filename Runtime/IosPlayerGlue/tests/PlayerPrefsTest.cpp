/*
 * Checks that stored preferences come back under the right key and as the right kind, directly,
 * after a restart, through the boolean helpers and through the calls that take managed strings.
 * Each test replaces the process-wide standard defaults with a store on a file in its own new
 * folder, so no test sees another's values. Some cases write to that store directly, to place
 * kinds of value that the preference setters used here do not produce.
 */
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlatformServices/PreferencesStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using Foundation::DefaultsValue;
using Foundation::UserDefaults;

namespace
{
// The standard user defaults of each test are a store of its own, in a fresh folder.
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-prefs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Only the top folder exists at this point; making the folders below it is left to the
        // store.
        m_Path = m_Folder + "/Library/Preferences/standard.defaults";
        Restart();
    }

    void TearDown() override
    {
        // Both process-wide pointers are cleared before the store is freed, and the folder is
        // removed last, once no store is using its file.
        SetPreferencesStore(nullptr);
        UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    // A new run: the store is made again from its file.
    void Restart()
    {
        // The standard pointer is cleared before its store dies. The explicit reset matters too:
        // assigning the new store directly would construct it while the old one still existed, so
        // two stores would be on the same file at once.
        UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        m_Defaults = std::make_unique<UserDefaults>(m_Path);
        UserDefaults::SetStandardForTesting(m_Defaults.get());
    }

    std::string m_Folder;
    std::string m_Path;
    // Owns the store; the standard defaults are given only a plain pointer to it, which must be
    // cleared before this is reset.
    std::unique_ptr<UserDefaults> m_Defaults;
};

// One row of the table: store writes the value and check reads it back, both run on an emptied
// store.
struct ReadCase
{
    const char* name;
    std::function<void()> store;
    std::function<void()> check;
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesReadBackOnlyAsTheKindTheyWereStoredAs)
{
    // A getter answers with the caller's default when the stored kind does not fit, so most rows
    // pass a default that differs from the stored value. In the wide row 0x100000002 is 2^32 + 2,
    // and its low 32 bits leave 2. The row with the NUL gives its length, 5, so that the text
    // really holds the characters after it.
    const ReadCase cases[] = {
        {"5 under a@b reads back under a_b",
         [] { EXPECT_TRUE(PlayerPrefs::SetInt("a@b", 5)); },
         []
         {
             // Each @ in a key becomes _, on deleting as well as on storing, so a@b and a_b name
             // the same entry.
             EXPECT_EQ(5, PlayerPrefs::GetInt("a_b", 0));
             EXPECT_TRUE(PlayerPrefs::HasKey("a_b"));
             PlayerPrefs::DeleteKey("a@b");
             EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
             EXPECT_EQ(0, PlayerPrefs::GetInt("a_b", 0));
         }},
        {"every @ is replaced",
         [] { PlayerPrefs::SetString("@x@@y@", "v"); },
         [] { EXPECT_EQ("v", PlayerPrefs::GetString("_x__y_", "")); }},
        {"digits stored as text are no number",
         [] { EXPECT_TRUE(PlayerPrefs::SetString("score", "123")); },
         [] { EXPECT_EQ(7, PlayerPrefs::GetInt("score", 7)); }},
        {"a number is no text",
         [] { PlayerPrefs::SetInt("score", 123); },
         [] { EXPECT_EQ("none", PlayerPrefs::GetString("score", "none")); }},
        {"a float-kind number gives the default",
         [] { UserDefaults::Standard().SetObject(DefaultsValue::Floating('f', 5.0), "volume"); },
         [] { EXPECT_EQ(-1, PlayerPrefs::GetInt("volume", -1)); }},
        {"a double-kind number gives the default",
         [] { UserDefaults::Standard().SetObject(DefaultsValue::Floating('d', 5.0), "volume"); },
         [] { EXPECT_EQ(-1, PlayerPrefs::GetInt("volume", -1)); }},
        {"a boolean number reads as 0 or 1",
         [] { UserDefaults::Standard().SetObject(DefaultsValue::Integer('c', 1), "flag"); },
         [] { EXPECT_EQ(1, PlayerPrefs::GetInt("flag", 9)); }},
        {"a wide number is cut to 32 bits",
         [] { UserDefaults::Standard().SetObject(DefaultsValue::Integer('q', 0x100000002ll), "wide"); },
         [] { EXPECT_EQ(2, PlayerPrefs::GetInt("wide", 9)); }},
        {"a native layer's data is neither number nor text but is there",
         [] { UserDefaults::Standard().SetObject(DefaultsValue::Data("blob"), "ADFRAMEWORK_SAVEDATA"); },
         []
         {
             // HasKey asks only whether an entry exists, whereas the two getters also look at its
             // kind and fall back to their defaults.
             EXPECT_TRUE(PlayerPrefs::HasKey("ADFRAMEWORK_SAVEDATA"));
             EXPECT_EQ(3, PlayerPrefs::GetInt("ADFRAMEWORK_SAVEDATA", 3));
             EXPECT_EQ("d", PlayerPrefs::GetString("ADFRAMEWORK_SAVEDATA", "d"));
         }},
        {"a missing key gives a copy of the default, empty too",
         [] {},
         []
         {
             EXPECT_EQ("fallback", PlayerPrefs::GetString("missing", "fallback"));
             EXPECT_EQ("", PlayerPrefs::GetString("missing", ""));
             EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
             // Deleting a key that was never stored must pass quietly.
             PlayerPrefs::DeleteKey("missing");
         }},
        {"a text ends at its first NUL",
         [] { PlayerPrefs::SetString("name", std::string("ab\0cd", 5)); },
         [] { EXPECT_EQ("ab", PlayerPrefs::GetString("name", "")); }},
        {"a text that is not UTF-8 is refused and the old value kept",
         []
         {
             // The byte C3 opens a two-byte sequence, but the bracket after it cannot continue
             // one. The refused write must leave the earlier value in place.
             PlayerPrefs::SetString("name", "kept");
             EXPECT_FALSE(PlayerPrefs::SetString("name", "\xC3("));
         },
         [] { EXPECT_EQ("kept", PlayerPrefs::GetString("name", "")); }},
        {"a key that is not UTF-8 is refused",
         [] { EXPECT_FALSE(PlayerPrefs::SetInt("\xFF", 1)); },
         []
         {
             EXPECT_FALSE(PlayerPrefs::HasKey("\xFF"));
             // The byte FF never occurs in UTF-8; an empty key list shows that nothing was stored
             // under some altered key either.
             EXPECT_TRUE(UserDefaults::Standard().Keys().empty());
         }},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows reuse keys such as score, volume and name, so the store is emptied first. The raw
        // keys are removed directly, whatever kind of value they hold.
        for (const std::string& key : UserDefaults::Standard().Keys())
            UserDefaults::Standard().RemoveObjectForKey(key);
        c.store();
        c.check();
    }
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartOfTheStore)
{
    PlayerPrefs::SetInt("OrvexGraphicsQuality", 2);
    PlayerPrefs::SetString("player@name", "R\xC3\xA9my");
    // The explicit length keeps both bytes; built from the literal alone, the string would end at
    // its leading NUL and be empty.
    UserDefaults::Standard().SetObject(DefaultsValue::Data(std::string("\0\1", 2)), "globalSaveData");
    PlayerPrefs::Sync();
    // With nothing pending before the restart, the values read afterwards must come from what the
    // sync wrote.
    EXPECT_FALSE(m_Defaults->HasPendingChanges());
    Restart();
    EXPECT_EQ(2, PlayerPrefs::GetInt("OrvexGraphicsQuality", 0));
    EXPECT_EQ("R\xC3\xA9my", PlayerPrefs::GetString("player_name", ""));
    EXPECT_TRUE(PlayerPrefs::HasKey("globalSaveData"));
    EXPECT_TRUE(UserDefaults::Standard().ObjectForKey("globalSaveData")->IsData());
}

TEST_F(PlayerPrefsTest, TheEnginesBooleanHelpersGoThroughTheInstalledStore)
{
    // The helpers reach the preferences through this installed store; TearDown takes it out again.
    InstallPlayerPrefsStore();
    SetPrefBool("StatsDone", true);
    EXPECT_EQ("yes", PlayerPrefs::GetString("StatsDone", ""));
    // Each read passes the opposite value as its default, so the right answer cannot be the
    // default itself.
    EXPECT_TRUE(GetPrefBool("StatsDone", false));
    SetPrefBool("StatsDone", false);
    EXPECT_FALSE(GetPrefBool("StatsDone", true));

    // True is stored as the text yes, and none of these rows counts as a boolean. Asking with both
    // defaults shows it: the answer follows the default each time.
    const struct
    {
        const char* name;
        std::function<void()> store;
    } others[] = {
        {"YES in capitals", [] { PlayerPrefs::SetString("flag", "YES"); }},
        {"another text", [] { PlayerPrefs::SetString("flag", "true"); }},
        {"a number", [] { PlayerPrefs::SetInt("flag", 1); }},
        {"nothing", [] { PlayerPrefs::DeleteKey("flag"); }},
    };
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.name);
        other.store();
        EXPECT_TRUE(GetPrefBool("flag", true));
        EXPECT_FALSE(GetPrefBool("flag", false));
    }
    // A sync through the installed store must reach the same defaults the fixture made.
    GetPreferencesStore().Sync(); // the loop's pause and quit path
    EXPECT_FALSE(m_Defaults->HasPendingChanges());
}

TEST_F(PlayerPrefsTest, TheInternalCallBodiesConvertManagedStrings)
{
    // Managed keys follow the same rule as plain ones: stored as coins@1, read back as coins_1.
    EXPECT_TRUE(PlayerPrefs_TrySetInt(ScriptingStringNew("coins@1"), 40));
    EXPECT_TRUE(PlayerPrefs_TrySetSetString(ScriptingStringNew("name"), ScriptingStringNew("Ana")));
    EXPECT_EQ(40, PlayerPrefs_GetInt(ScriptingStringNew("coins_1"), 0));
    EXPECT_EQ("Ana", ScriptingStringToCpp(PlayerPrefs_GetString(ScriptingStringNew("name"), nullptr)));
    ScriptingStringPtr fallback = PlayerPrefs_GetString(ScriptingStringNew("missing"), nullptr);
    // An assertion and not an expectation, so a null ends the test before it reaches the
    // conversion.
    ASSERT_NE(nullptr, fallback); // a null default comes back as an empty string
    EXPECT_EQ("", ScriptingStringToCpp(fallback));
    EXPECT_TRUE(PlayerPrefs_HasKey(ScriptingStringNew("name")));
    PlayerPrefs_DeleteKey(ScriptingStringNew("name"));
    EXPECT_FALSE(PlayerPrefs_HasKey(ScriptingStringNew("name")));
}
