// The previous version's save reader: the answers over the in-memory records, their defaults,
// the bounds of each table, a reset that puts the defaults back (the statistics excepted) and
// removes the earlier version's three user-defaults keys, and the load from the stored blobs.

#include "Libraries/Plugins/iOS/PreviousSave/ImportPreviousSaveDataEntryPoints.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace
{
// Exercises the `_ImportPreviousSaveData_*` functions along two paths: some tests write the
// in-memory record directly and ask for answers, others put binary values into user defaults, call
// Load and then ask. Both paths meet in the one record behind `OldRecordForTesting()`, and Load
// and Reset also work on the standard defaults store. The fixture therefore gives each test a
// default record and a store in its own temporary folder, and undoes both afterwards. The offsets
// used with `PutOldLE` spell out the stored layout, so a layout change in the reader has to be
// matched here.
class ImportPreviousSaveDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `mkdtemp` overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-old-save-XXXXXX";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its own store.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        // A raw pointer is handed over while `m_Defaults` keeps the ownership, so the store has to
        // live until TearDown has taken the pointer back.
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        // The record outlives a single test. Assigning a freshly constructed one keeps values
        // written by an earlier test out of this one.
        ImportPreviousSaveDataNative::OldRecordForTesting() = ImportPreviousSaveDataNative::OldRecord();
    }
    void TearDown() override
    {
        ImportPreviousSaveDataNative::OldRecordForTesting() = ImportPreviousSaveDataNative::OldRecord();
        // The pointer is withdrawn before the store is destroyed, so `Standard()` is not left with
        // a dangling one. The folder goes last because the store's file path lies inside it.
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};
} // namespace

TEST_F(ImportPreviousSaveDataTest, WithNothingStoredEveryAnswerIsItsDefault)
{
    // Load answers 1 with nothing stored too, so its result does not tell whether an old save was
    // found.
    EXPECT_EQ(_ImportPreviousSaveData_Load(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    // A mask of -1 has all bits set, so the answer 0 means that not a single flag is set.
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(-1), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetSelectedCharacter(), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 0);
    for (int i = -1; i < 18; ++i)
        EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(i), 0) << i;
}

TEST_F(ImportPreviousSaveDataTest, AnswersComeFromTheRecordAndOutOfRangeIndexesAnswer0)
{
    // This is a reference to the live record, so the writes below show in the answers without a
    // Load.
    ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecordForTesting();
    // The flags hold 2048 and 4. The mask 8 | 16 shares no bit with them and answers 0, while 8 |
    // 4 shares the 4 and answers 1.
    record.m_SaveFlags = 2048 | 4;
    record.m_Currency = 5000000000ull; // beyond 32 bits
    record.m_PersistentUpgradeLevels[3] = 2;
    record.m_BoostCount[0] = 7;
    record.m_CharacterUnlocked[0] = true;
    record.m_CharacterUnlocked[16] = true;
    // 0x8001 sets bits 0 and 15, the lowest and the highest level. Index 16 is the first one past
    // the 16-bit field.
    record.m_UnlockedLevels = 0x8001;
    record.m_IntStats[52] = 9;
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(2048), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(8 | 16), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(8 | 4), 1) << "any bit of the mask";
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 5000000000.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetPersistentUpgradeLevels(3), 2u);
    EXPECT_EQ(_ImportPreviousSaveData_GetPersistentUpgradeLevels(4), 0u);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(0), 7);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(-1), 0);
    // Character indexes clamp at the low end, unlike the boost count, where -1 answers 0.
    // Character 0 is unlocked above so that the two behaviours can be told apart.
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(-3), 1) << "below 0 reads the first character";
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(16), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(17), 0);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(0), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(15), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(16), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(52), 9);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(53), 0);
    // 50, 78 and 32 are the first indexes past their tables. The last valid ones, 49, 77 and 31,
    // are read in the full record test.
    EXPECT_EQ(_ImportPreviousSaveData_GetNotSuggestedRuns(50), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementData(78), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetHasBoughtWallpaper(32), 0);
    // a load reads nothing here: what the records hold stays
    EXPECT_EQ(_ImportPreviousSaveData_Load(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(0), 7);
}

TEST_F(ImportPreviousSaveDataTest, ResetPutsTheDefaultsBackAndRemovesTheThreeKeys)
{
    ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecordForTesting();
    // The values differ from the defaults, so that the reset has something to undo.
    record.m_Sensitivity = 2;
    record.m_Gems = 12;
    record.m_IntStats[3] = 40;
    // The fourth key is a control: it has to survive, which shows that a reset removes named keys
    // and does not empty the store.
    for (const char* key : {"globalSaveData", "achievementsSaveData", "allTimeStats", "somethingElse"})
        Foundation::UserDefaults::Standard().SetString("old", key);
    EXPECT_EQ(_ImportPreviousSaveData_Reset(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(3), 40) << "the statistics are not reset";
    for (const char* key : {"globalSaveData", "achievementsSaveData", "allTimeStats"})
        EXPECT_FALSE(Foundation::UserDefaults::Standard().ObjectForKey(key).has_value()) << key;
    EXPECT_TRUE(Foundation::UserDefaults::Standard().ObjectForKey("somethingElse").has_value());
}

// The reader over real blobs: the three binary user-defaults values, little-endian.
namespace
{
// Writes the lowest `size` bytes of `value`, low byte first, whatever the byte order of the
// machine: 5000000000 is 0x12A05F200 and becomes 00 F2 05 2A 01 00 00 00. The string must already
// reach to `offset + size`, as indexing does not grow it, and `size` may be 8 at most, the width
// of `value`. Negative numbers are passed through `uint32_t`, so -5 is stored as FB FF FF FF.
void PutOldLE(std::string& bytes, size_t offset, int size, uint64_t value)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The value is stored as data, not as a string. The kind matters, since the reader takes a string
// under the same key for no record.
void StoreOldBlob(const char* key, const std::string& bytes)
{
    Foundation::UserDefaults::Standard().SetObject(Foundation::DefaultsValue::Data(bytes), key);
}

// A full global record with a distinct value in every field read.
std::string FullOldGlobalRecord()
{
    // 680 is the end of the last table: 32 one-byte wallpaper flags starting at 648. Bytes not
    // written below stay 0.
    std::string bytes(680, '\0');
    PutOldLE(bytes, 0, 4, 2048 | 128);
    PutOldLE(bytes, 4, 8, 5000000000ull);
    // Four 32-bit levels at 12, 16, 20 and 24 get the values 1 to 4, so that a swapped index would
    // show.
    for (int i = 0; i < 4; ++i)
        PutOldLE(bytes, 12 + 4 * static_cast<size_t>(i), 4, static_cast<uint64_t>(i + 1));
    PutOldLE(bytes, 28, 4, 123456);
    bytes[34] = 2;
    // One 64-bit time is stored as two words, the low one at 36 and the high one at 40, giving
    // 0x189abcdef. The top bit of the low word is set, so sign-extending it while joining the
    // halves would give a wrong time.
    PutOldLE(bytes, 36, 4, 0x89abcdefu);
    PutOldLE(bytes, 40, 4, 0x1u);
    PutOldLE(bytes, 80, 4, 7);
    PutOldLE(bytes, 84, 4, 3);
    // The value needs more than 32 bits; a truncated read would answer 5.
    PutOldLE(bytes, 88, 8, 4294967296ull + 5);
    PutOldLE(bytes, 96, 4, 11);
    for (int i = 0; i < 4; ++i)
        PutOldLE(bytes, 100 + 4 * static_cast<size_t>(i), 4, static_cast<uint64_t>(10 + i));
    // 0x0005 is bits 0 and 2, so levels 0 and 2 are unlocked and level 1 between them is not.
    PutOldLE(bytes, 120, 2, 0x0005);
    PutOldLE(bytes, 124, 4, 2);
    PutOldLE(bytes, 132, 4, 42);
    // The last entries of two adjoining tables: 136 + 4 * 49 = 332 ends at 336, where the next
    // table starts, and 336 + 4 * 77 = 644 ends at 648, where the flags start.
    PutOldLE(bytes, 136 + 4 * 49, 4, 6);
    PutOldLE(bytes, 336 + 4 * 77, 4, static_cast<uint32_t>(-5));
    bytes[648 + 31] = 1;
    return bytes;
}
} // namespace

TEST_F(ImportPreviousSaveDataTest, AFullGlobalRecordIsReadFieldByField)
{
    StoreOldBlob("globalSaveData", FullOldGlobalRecord());
    ASSERT_EQ(_ImportPreviousSaveData_Load(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(2048), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(128), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(256), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 5000000000.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(_ImportPreviousSaveData_GetPersistentUpgradeLevels(i), static_cast<unsigned>(i + 1)) << i;
    EXPECT_EQ(_ImportPreviousSaveData_GetHighscore(), 123456u);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 2);
    EXPECT_EQ(_ImportPreviousSaveData_GetNextFBPostTime(), static_cast<double>(0x189abcdefll)) << "low word at 36";
    EXPECT_EQ(_ImportPreviousSaveData_GetSelectedCharacter(), 7);
    EXPECT_EQ(_ImportPreviousSaveData_GetGunID(), 3);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 4294967301.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetCharacterCount(), 11);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(i), 10 + i) << i;
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(0), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(1), 0);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(2), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetStartStage(), 2);
    EXPECT_EQ(_ImportPreviousSaveData_GetNumberOfRuns(), 42);
    EXPECT_EQ(_ImportPreviousSaveData_GetNotSuggestedRuns(49), 6);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementData(77), -5);
    EXPECT_EQ(_ImportPreviousSaveData_GetHasBoughtWallpaper(31), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetHasBoughtWallpaper(30), 0);
    // Statistic 0 is derived from the currency, so it has a value although no statistics blob was
    // stored.
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(0), std::numeric_limits<int32_t>::max())
        << "the currency beyond 32 bits is clamped";
}

TEST_F(ImportPreviousSaveDataTest, TheSelectedCharacterIsDroppedFromAnOldestRecordOrBeyond16)
{
    struct Case
    {
        size_t length;
        uint32_t stored;
        int expected;
    };
    // The field ends at byte 84, yet a record of 88 bytes still loses it and one of 89 keeps it,
    // so the total length decides. Of the stored numbers, 16 is the highest accepted; 17 and -1,
    // which is 0xffffffff when unsigned, fall back to 0.
    for (const Case& c : {Case{680, 16, 16}, Case{88, 5, 0}, Case{89, 5, 5}, Case{680, 17, 0},
                          Case{680, static_cast<uint32_t>(-1), 0}})
    {
        // Without the reset, a character kept from the case before could pass for the answer of
        // this one.
        _ImportPreviousSaveData_Reset();
        std::string bytes(c.length, '\0');
        PutOldLE(bytes, 80, 4, c.stored);
        StoreOldBlob("globalSaveData", bytes);
        _ImportPreviousSaveData_Load();
        EXPECT_EQ(_ImportPreviousSaveData_GetSelectedCharacter(), c.expected) << c.length << " " << c.stored;
    }
}

TEST_F(ImportPreviousSaveDataTest, CharacterBitsFollowTheOldOrder)
{
    // Entry n is the bit of character n in the 16-bit field at 32: character 1 sits in bit 6,
    // stored as 0x40. Bits 0 to 14 each occur once. Characters 15 and 16 are bits 0 and 1 of a
    // separate word at 128.
    const int bitOfCharacter[15] = {0, 6, 4, 8, 3, 2, 9, 1, 12, 7, 13, 5, 14, 11, 10};
    for (int character = 0; character <= 16; ++character)
    {
        _ImportPreviousSaveData_Reset();
        std::string bytes(680, '\0');
        if (character < 15)
            PutOldLE(bytes, 32, 2, 1u << bitOfCharacter[character]);
        else
            PutOldLE(bytes, 128, 4, 1u << (character - 15));
        StoreOldBlob("globalSaveData", bytes);
        _ImportPreviousSaveData_Load();
        // One bit is stored per round and the whole index range is asked, so a bit that unlocks a
        // second character fails as well as one that unlocks the wrong one.
        for (int other = 0; other <= 17; ++other)
            EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(other), other == character ? 1 : 0)
                << "stored " << character << ", asked " << other;
    }
    // bit 15 of the first field belongs to no character
    _ImportPreviousSaveData_Reset();
    std::string bytes(680, '\0');
    PutOldLE(bytes, 32, 2, 0x8000);
    StoreOldBlob("globalSaveData", bytes);
    _ImportPreviousSaveData_Load();
    // Starting at -1 includes the clamp to character 0, which has to be locked here too.
    for (int other = -1; other <= 17; ++other)
        EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(other), 0) << other;
}

TEST_F(ImportPreviousSaveDataTest, AShortBlobReplacesOnlyTheFieldsItCovers)
{
    // These values are set up front so that their survival can be seen. A loader that starts from
    // a cleared record would lose them.
    ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecordForTesting();
    record.m_NumberOfRuns = 9;
    record.m_Gems = 77;
    record.m_IntStats[52] = 4;
    // 32 bytes cover the highscore at 28 to 31 and stop before the sensitivity at 34, the gems at
    // 88 and the run count at 132.
    std::string global(32, '\0');
    PutOldLE(global, 28, 4, 500);
    StoreOldBlob("globalSaveData", global);
    // Eight bytes hold entries 0 and 1 only, so entry 52 keeps its 4.
    std::string stats(8, '\0');
    PutOldLE(stats, 4, 4, 3);
    StoreOldBlob("allTimeStats", stats);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetHighscore(), 500u);
    EXPECT_EQ(_ImportPreviousSaveData_GetNumberOfRuns(), 9);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 77.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(52), 4);
    // a value longer than its record is cut at the record's end
    StoreOldBlob("allTimeStats", std::string(4096, '\x01'));
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(52), 0x01010101);
    // a value that is not data is no record
    Foundation::UserDefaults::Standard().SetString("old", "globalSaveData");
    _ImportPreviousSaveData_Load();
    // 500 is left over from the first load, so the string value neither replaced nor cleared the
    // record.
    EXPECT_EQ(_ImportPreviousSaveData_GetHighscore(), 500u);
}

TEST_F(ImportPreviousSaveDataTest, TheAchievementCountLooksAtAchievements38_6And15Only)
{
    // 8400 bytes are 2100 four-byte slots. A slot counts as complete at exactly 100. For
    // achievements 6 and 15 the second slot lies 50 after the first, at 56 and 65.
    std::string slots(8400, '\0');
    // 38 by its first slot, 6 by its second (56), 15 by its first: three; 0, 49, 50 (100) and 77
    // (1127) complete too but lie past the old game's three-entry walk
    for (size_t index :
         {size_t{38}, size_t{56}, size_t{15}, size_t{0}, size_t{49}, size_t{100}, size_t{1127}})
        PutOldLE(slots, 4 * index, 4, 100);
    StoreOldBlob("achievementsSaveData", slots);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 3);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(1), 3) << "the old multiplier is the same count";
    // an achievement complete in both slots counts once; 99 and 101 are not complete
    PutOldLE(slots, 4 * 6, 4, 100);
    PutOldLE(slots, 4 * 15, 4, 99);
    PutOldLE(slots, 4 * 65, 4, 101);
    StoreOldBlob("achievementsSaveData", slots);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 2);
}

TEST_F(ImportPreviousSaveDataTest, StatisticsAreTheTableButTheFirstTwoAndTheAverage)
{
    std::string stats(212, '\0');
    // Each entry carries its own index, 1000 + i, so an answer read from a neighbouring entry
    // would show.
    for (int i = 0; i < 53; ++i)
        PutOldLE(stats, 4 * static_cast<size_t>(i), 4, static_cast<uint64_t>(1000 + i));
    // Entry 15 is the run count that statistic 18 divides by, and entry 17 is the dividend. With 0
    // runs the answer has to be 0 and not a division by zero.
    PutOldLE(stats, 4 * 15, 4, 0);
    StoreOldBlob("allTimeStats", stats);
    std::string global(680, '\0');
    PutOldLE(global, 4, 8, 250);
    StoreOldBlob("globalSaveData", global);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(0), 250) << "the widened currency";
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(1), 0) << "no completed achievements";
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(18), 0) << "no runs, no average";
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(2), 1002);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(52), 1052);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(53), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(-1), 0);
    PutOldLE(stats, 4 * 15, 4, 4);
    // -10 over 4 runs is -2.5, which becomes -2; rounding down would give -3.
    PutOldLE(stats, 4 * 17, 4, static_cast<uint32_t>(-10));
    StoreOldBlob("allTimeStats", stats);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(18), -2) << "truncated toward zero";
    PutOldLE(stats, 4 * 15, 4, static_cast<uint32_t>(-1));
    // The lowest 32-bit integer divided by -1 is 2147483648, one more than an `int32_t` holds, and
    // undefined behaviour if divided in 32 bits. The answer is clamped to the maximum.
    PutOldLE(stats, 4 * 17, 4, 0x80000000u);
    StoreOldBlob("allTimeStats", stats);
    _ImportPreviousSaveData_Load();
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(18), std::numeric_limits<int32_t>::max()) << "no overflow";
}

TEST_F(ImportPreviousSaveDataTest, AfterAResetALoadReadsTheDefaultsAndKeepsTheStatistics)
{
    std::string stats(212, '\0');
    PutOldLE(stats, 4 * 20, 4, 31);
    StoreOldBlob("allTimeStats", stats);
    StoreOldBlob("globalSaveData", FullOldGlobalRecord());
    std::string slots(8400, '\0');
    PutOldLE(slots, 4 * 38, 4, 100);
    StoreOldBlob("achievementsSaveData", slots);
    _ImportPreviousSaveData_Load();
    // Shows that the first load took effect; otherwise the zeros expected after the reset would
    // prove nothing.
    ASSERT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_Reset(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_Load(), 1);
    // The reset removed the stored statistics as well, so 31 can only come from the record in
    // memory, which neither the reset nor the empty load touched.
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(20), 31);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetHighscore(), 0u);
    EXPECT_EQ(_ImportPreviousSaveData_GetSelectedCharacter(), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 0);
}
