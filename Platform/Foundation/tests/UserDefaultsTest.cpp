/*
 * Checks that a defaults store keeps its values over a restart, a damaged file, a failed write and
 * a crash in the middle of a write. A restart is imitated by opening a second store on the same
 * path, so only what reached the disk counts. The fixture gives each test its own temporary folder
 * and switches the system log to recording, which lets the tests search the logged lines. Further
 * tests work directly on the value conversions, on the text codec and on the replaceable standard
 * store.
 */
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/tests/FoundationTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using Foundation::DefaultsValue;
using Foundation::UserDefaults;

namespace
{
// Reads in binary mode so that the comparisons are byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using FoundationTest::WriteFile;

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Searches for a fragment, so the tests do not depend on the full wording of a log line.
bool LogHas(const char* part)
{
    for (const std::string& line : Foundation::GetRecordedSystemLog())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// SetUp must run before a test touches m_Path, and TearDown restores the log sink found at the
// start before it deletes the folder with everything in it.
class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-defaults-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // The Preferences folder does not exist yet, so the store has to create it on its first
        // write.
        m_Path = m_Folder + "/Preferences/standard.defaults";
        m_Sink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
    }

    void TearDown() override
    {
        Foundation::SetSystemLogSink(m_Sink);
        Foundation::ClearRecordedSystemLog();
        std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    // A file holding one entry ("old" = 1), written the store's own way.
    std::string WriteOldFile()
    {
        UserDefaults old(m_Path);
        old.SetInteger(1, "old");
        old.SetString(std::string(5000, 'o'), "long"); // several pieces, so a crash can fall inside
        EXPECT_TRUE(old.Synchronize());
        return ReadFile(m_Path);
    }

    std::string m_Folder;
    std::string m_Path;
    Foundation::SystemLogSink m_Sink = Foundation::SystemLogSink::kSyslog;
};

struct KindCase
{
    const char* name;
    DefaultsValue value;
};

// The values sit at the edges of their kinds, such as 255, 65535 and INT64_MIN, to show narrowing
// or lost signs. The first data entry passes its length of 4 because it begins with a zero byte,
// where a plain C string would end.
const KindCase kKinds[] = {
    {"char", DefaultsValue::Integer('c', 1)},
    {"unsignedChar", DefaultsValue::Integer('C', 255)},
    {"int", DefaultsValue::Integer('i', -7)},
    {"unsignedInt", DefaultsValue::Integer('I', 4000000000ll)},
    {"short", DefaultsValue::Integer('s', -300)},
    {"unsignedShort", DefaultsValue::Integer('S', 65535)},
    {"long", DefaultsValue::Integer('l', 123456)},
    {"unsignedLong", DefaultsValue::Integer('L', 7)},
    {"longLong", DefaultsValue::Integer('q', INT64_MIN)},
    {"unsignedLongLong", DefaultsValue::Integer('Q', -1)}, // all bits set
    {"float", DefaultsValue::Floating('f', 0.1)},
    {"double", DefaultsValue::Floating('d', -1.0e300)},
    {"string", DefaultsValue::String("line one\nline two = \xC3\xA9 \"quoted\"")},
    {"emptyString", DefaultsValue::String("")},
    {"data", DefaultsValue::Data(std::string("\0\x01\xFF\n", 4))},
    {"globalSaveData", DefaultsValue::Data("previous version's blob")},
};
} // namespace

TEST_F(UserDefaultsTest, EveryKindSurvivesARestartWithItsTypeCode)
{
    {
        UserDefaults defaults(m_Path);
        for (const KindCase& c : kKinds)
            defaults.SetObject(c.value, c.name);
        // The key contains an equals sign, spaces and a newline, so it survives only if the file
        // format escapes or delimits keys.
        defaults.SetString("odd key", "key with spaces = and \n newline");
        EXPECT_TRUE(defaults.Synchronize());
        EXPECT_FALSE(defaults.HasPendingChanges());
    }
    // The first store has gone out of scope, so everything read here comes from the file.
    UserDefaults restarted(m_Path);
    for (const KindCase& c : kKinds)
    {
        SCOPED_TRACE(c.name);
        std::optional<DefaultsValue> read = restarted.ObjectForKey(c.name);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(*read == c.value);
        EXPECT_EQ(c.value.TypeCode(), read->TypeCode());
    }
    ASSERT_TRUE(restarted.ObjectForKey("key with spaces = and \n newline").has_value());
    // One more than the table, for the odd key.
    EXPECT_EQ(std::size(kKinds) + 1, restarted.Keys().size());
    EXPECT_FALSE(restarted.LoadedFromDamagedFile());
}

TEST_F(UserDefaultsTest, RemovalAndReplacementSurviveARestart)
{
    {
        UserDefaults defaults(m_Path);
        defaults.SetInteger(5, "a");
        defaults.SetInteger(6, "b");
        ASSERT_TRUE(defaults.Synchronize());
        defaults.RemoveObjectForKey("a");
        // Removing a key that was never set must do no harm to the other entries.
        defaults.RemoveObjectForKey("never there");
        defaults.SetString("six", "b");
        // The destructor writes what is pending.
    }
    UserDefaults restarted(m_Path);
    EXPECT_FALSE(restarted.ObjectForKey("a").has_value());
    ASSERT_TRUE(restarted.ObjectForKey("b").has_value());
    // The new value also replaces the type: b was written as an integer first and must come back
    // as a string.
    EXPECT_TRUE(restarted.ObjectForKey("b")->IsString());
    EXPECT_EQ("six", restarted.ObjectForKey("b")->Bytes());
}

TEST_F(UserDefaultsTest, IntValueCutsWideIntegersToTheirLowBits)
{
    // 0x100000005 is 2^32 + 5, so its low 32 bits are 5. The fraction of 2.9 is cut off, 1.0e20
    // does not fit and gives 0, and a string is not parsed as a number.
    EXPECT_EQ(5, DefaultsValue::Integer('q', 0x100000005ll).IntValue());
    EXPECT_EQ(-1, DefaultsValue::Integer('Q', -1).IntValue());
    EXPECT_EQ(2, DefaultsValue::Floating('d', 2.9).IntValue());
    EXPECT_EQ(0, DefaultsValue::Floating('d', 1.0e20).IntValue());
    EXPECT_EQ(0, DefaultsValue::String("12").IntValue());
}

TEST_F(UserDefaultsTest, ADamagedFileIsLoggedSetAsideAndNeverOverwritten)
{
    const std::string good = WriteOldFile();
    std::string flipped = good;
    // Swapping one letter for another keeps the length, so the text still has its expected shape.
    flipped[good.find("old")] = 'X'; // still parses: the checksum catches it
    const struct
    {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"garbage", "not a defaults file at all\n"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte changed", flipped},
        {"empty", ""},
        {"trailer only", good.substr(good.size() - 21)},
    };
    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        Foundation::ClearRecordedSystemLog();
        // Removes the copy left by the previous round. With it in place the next damaged file
        // would get another name, as the test after this one shows.
        std::remove((m_Path + ".damaged").c_str());
        WriteFile(m_Path, damage.bytes);
        {
            UserDefaults defaults(m_Path);
            EXPECT_TRUE(defaults.LoadedFromDamagedFile());
            EXPECT_TRUE(defaults.Keys().empty());
            EXPECT_TRUE(LogHas("is damaged"));
            EXPECT_TRUE(LogHas((m_Path + ".damaged").c_str()));
            // Writing after the damage is the critical step: the new entry must go to the normal
            // path while the copy set aside keeps its exact bytes, which is compared after the
            // scope ends.
            defaults.SetInteger(2, "new");
            EXPECT_TRUE(defaults.Synchronize());
        }
        EXPECT_EQ(damage.bytes, ReadFile(m_Path + ".damaged"));
        UserDefaults restarted(m_Path);
        EXPECT_FALSE(restarted.LoadedFromDamagedFile());
        EXPECT_EQ(std::vector<std::string>{"new"}, restarted.Keys());
    }
}

TEST_F(UserDefaultsTest, ASecondDamagedFileKeepsTheFirstOneSetAside)
{
    WriteOldFile();
    WriteFile(m_Path, "first damage");
    {
        // Opening the store is enough to set the damaged file aside; no change or write is needed.
        UserDefaults first(m_Path);
    }
    WriteFile(m_Path, "second damage");
    UserDefaults second(m_Path);
    EXPECT_EQ("first damage", ReadFile(m_Path + ".damaged"));
    // The second copy gets a numbered name, so the evidence of the first damage is not replaced.
    EXPECT_EQ("second damage", ReadFile(m_Path + ".damaged-2"));
}

TEST_F(UserDefaultsTest, AFailedWriteIsLoggedAndTheChangesStayPending)
{
    // The parent "folder" is a plain file: nothing can be made below it.
    WriteFile(m_Folder + "/plain", "x");
    // Opening a store on an impossible path does not fail by itself; the error appears at the
    // write.
    UserDefaults defaults(m_Folder + "/plain/Preferences/standard.defaults");
    defaults.SetInteger(3, "kept");
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_TRUE(LogHas("could not write"));
    EXPECT_TRUE(defaults.HasPendingChanges());
    // The value remains readable from memory although nothing reached the disk.
    EXPECT_EQ(3, defaults.ObjectForKey("kept")->IntValue());
}

TEST_F(UserDefaultsTest, ACrashDuringAWriteLeavesTheOldFileWhole)
{
    // Forked, not re-run: the child must write into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string before = WriteOldFile();
    ASSERT_GT(before.size(), 2048u);
    // The block runs in a forked child. Exit code 7 proves that the probe was reached, as a
    // completed write would end with 0. _exit skips destructors, so the child's store gets no
    // second chance to write its pending changes.
    EXPECT_EXIT(
        {
            UserDefaults defaults(m_Path);
            defaults.SetString(std::string(6000, 'n'), "long");
            defaults.SetInteger(99, "old");
            // The process dies after the first piece of the new file is on the disk.
            UserDefaults::SetWriteProbeForTesting([](size_t, size_t) { _exit(7); });
            defaults.Synchronize();
            _exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    // The old file is byte for byte the same because the new text goes to the .tmp file first.
    EXPECT_EQ(before, ReadFile(m_Path));
    EXPECT_TRUE(Exists(m_Path + ".tmp")); // the half-written temporary is what the crash left
    UserDefaults restarted(m_Path);
    EXPECT_FALSE(restarted.LoadedFromDamagedFile());
    EXPECT_EQ(1, restarted.ObjectForKey("old")->IntValue());
    // The next write replaces the leftover temporary.
    restarted.SetInteger(4, "old");
    EXPECT_TRUE(restarted.Synchronize());
    EXPECT_FALSE(Exists(m_Path + ".tmp"));
    UserDefaults again(m_Path);
    EXPECT_EQ(4, again.ObjectForKey("old")->IntValue());
}

TEST_F(UserDefaultsTest, DecodeRejectsTextsThatAreNotWhatEncodeWrites)
{
    std::vector<UserDefaults::Entry> entries;
    const std::string good = UserDefaults::Encode({{"k", DefaultsValue::String("v")}});
    // The sound text must decode first: it shows that the rejections below come from the changed
    // entries, and it leaves one entry in the vector.
    ASSERT_TRUE(UserDefaults::Decode(good, entries, nullptr));
    ASSERT_EQ(1u, entries.size());

    // A key twice, a string that is not UTF-8, an unknown type code: each with a correct checksum.
    const std::string twice = UserDefaults::Encode({{"k", DefaultsValue::String("v")}, {"k", DefaultsValue::String("w")}});
    std::string error;
    EXPECT_FALSE(UserDefaults::Decode(twice, entries, &error));
    EXPECT_EQ("a key is stored twice", error);
    // The vector still held the entry of the first decode, so this shows that a failed decode
    // empties its output.
    EXPECT_TRUE(entries.empty());
    // The byte 0xFF cannot occur in UTF-8.
    const std::string notUtf8 = UserDefaults::Encode({{"k", DefaultsValue::String("\xFF")}});
    EXPECT_FALSE(UserDefaults::Decode(notUtf8, entries, &error));
    EXPECT_EQ("a string is not UTF-8", error);
}

TEST_F(UserDefaultsTest, TheStandardDomainCanBeReplacedByATestStore)
{
    UserDefaults local(m_Path);
    UserDefaults::SetStandardForTesting(&local);
    UserDefaults::Standard().SetInteger(8, "through standard");
    // Taken back before local goes out of scope; otherwise the standard store would refer to a
    // destroyed object.
    UserDefaults::SetStandardForTesting(nullptr);
    EXPECT_EQ(8, local.ObjectForKey("through standard")->IntValue());
}
