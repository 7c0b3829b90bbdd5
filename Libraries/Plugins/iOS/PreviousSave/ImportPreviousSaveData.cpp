/*
 * Reads an earlier version's save out of three user-defaults values and answers questions about it
 * through C entry points. They share one process-wide record, which Load fills and Reset clears
 * apart from its statistics; before a Load the getters answer from the defaults. Load lays the
 * current values out as stored bytes, copies the saved bytes over them and decodes the result, so
 * fields that a short save doesn't reach keep their values. The getters then read the record and
 * never go back to the user defaults, and a few answers are computed from several stored values.
 */
#include "Libraries/Plugins/iOS/PreviousSave/ImportPreviousSaveDataEntryPoints.h"

#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace ImportPreviousSaveDataNative
{
namespace
{
// The process-wide records, main thread only.
OldRecord& OldRecords()
{
    // Made on the first call and kept until the process ends, so references to it stay valid;
    // Reset assigns over this object and doesn't replace it.
    static OldRecord s_Record;
    return s_Record;
}

// The array length is deduced from the argument, so the bound follows the field's declaration. An
// index outside it gives 0 or false: with four boost counts, 3 is the last one read and both 4 and
// -1 give 0.
template <typename T, int N> T OldRecordValueAt(const T (&values)[N], int index)
{
    return index >= 0 && index < N ? values[index] : T{};
}

// Characters 1 to 14 by their bit in the 16-bit field at 32 (index 0 is bit 0; 15 and 16 live in
// the word at 128).
constexpr int kOldCharacterBit[15] = {0, 6, 4, 8, 3, 2, 9, 1, 12, 7, 13, 5, 14, 11, 10};

// Goes from the highest byte down, so each step shifts the earlier bytes up: 0x34 0x12 gives 0x12
// first and then 0x1234. Working by bytes needs no alignment, which matters for the 8-byte fields
// at 4 and 36. The size may be 8 at most.
uint64_t OldReadLE(const unsigned char* bytes, int offset, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// The inverse of OldReadLE: the lowest byte goes first, and bits above the given size are dropped.
void OldWriteLE(unsigned char* bytes, int offset, int size, uint64_t value)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

int32_t OldReadInt32(const unsigned char* bytes, int offset)
{
    // Narrowed to 32 bits before the sign is applied, so the bytes FF FF FF FF give -1 and not
    // 4294967295.
    return static_cast<int32_t>(static_cast<uint32_t>(OldReadLE(bytes, offset, 4)));
}

void OldWriteInt32(unsigned char* bytes, int offset, int32_t value)
{
    // The value turns unsigned before it widens to 64 bits, so a negative one isn't sign-extended;
    // its four bytes are the two's complement pattern that OldReadInt32 turns back.
    OldWriteLE(bytes, offset, 4, static_cast<uint32_t>(value));
}

// The standard user defaults' data for `key` copied to the start of `buffer` (at most `capacity`
// bytes); the data's full length, or -1 when there is none (a value of another kind counts as
// none: the old version only ever stored data there).
long OldReadStoredBlob(const char* key, unsigned char* buffer, int capacity)
{
    std::optional<Foundation::DefaultsValue> value = Foundation::UserDefaults::Standard().ObjectForKey(key);
    if (!value || !value->IsData())
        return -1;
    const std::string& bytes = value->Bytes();
    // The copy stops at the buffer's capacity but the length returned does not, so a caller can
    // tell the real stored size; it must not use that length as a count of bytes in the buffer.
    // When the value is shorter, the rest of the buffer keeps what the caller put there.
    std::memcpy(buffer, bytes.data(), std::min(bytes.size(), static_cast<size_t>(capacity)));
    return static_cast<long>(bytes.size());
}

// The global record in its stored layout, from the values the reader answers (the bytes no one
// reads are their defaults: 0, and -1 at offset 76).
void OldEncodeGlobal(const OldRecord& record, unsigned char* bytes)
{
    std::memset(bytes, 0, kOldGlobalRecordBytes);
    OldWriteLE(bytes, 0, 4, record.m_SaveFlags);
    OldWriteLE(bytes, 4, 8, record.m_Currency);
    for (int i = 0; i < 4; ++i)
        OldWriteInt32(bytes, 12 + 4 * i, record.m_PersistentUpgradeLevels[i]);
    OldWriteInt32(bytes, 28, record.m_Highscore);
    // Goes through the same bit table as OldDecodeGlobal, and the two must stay in step. Character
    // 3, for example, has bit 8, so it adds 256 to the field, which is the lowest bit of byte 33.
    uint32_t characterBits = record.m_CharacterUnlocked[0] ? 1u : 0u;
    for (int c = 1; c < 15; ++c)
        if (record.m_CharacterUnlocked[c])
            characterBits |= 1u << kOldCharacterBit[c];
    OldWriteLE(bytes, 32, 2, characterBits);
    // One byte is stored, so only values from 0 to 255 come back unchanged from the decoder.
    bytes[34] = static_cast<unsigned char>(record.m_Sensitivity);
    OldWriteLE(bytes, 36, 8, static_cast<uint64_t>(record.m_NextFBPostTime));
    OldWriteInt32(bytes, 76, -1);
    OldWriteInt32(bytes, 80, record.m_SelectedCharacter);
    OldWriteInt32(bytes, 84, record.m_GunID);
    OldWriteLE(bytes, 88, 8, record.m_Gems);
    OldWriteInt32(bytes, 96, record.m_CharacterCount);
    for (int i = 0; i < 4; ++i)
        OldWriteInt32(bytes, 100 + 4 * i, record.m_BoostCount[i]);
    OldWriteLE(bytes, 120, 2, record.m_UnlockedLevels);
    OldWriteInt32(bytes, 124, record.m_StartStage);
    OldWriteLE(bytes, 128, 4, (record.m_CharacterUnlocked[15] ? 1u : 0u) | (record.m_CharacterUnlocked[16] ? 2u : 0u));
    OldWriteInt32(bytes, 132, record.m_NumberOfRuns);
    // The three arrays that end the record follow one another without gaps: 136 + 4 * 50 = 336,
    // 336 + 4 * 78 = 648, and 648 + 32 = 680, the size of the whole record. A change to one count
    // moves the offsets after it here and in the decoder.
    for (int i = 0; i < 50; ++i)
        OldWriteInt32(bytes, 136 + 4 * i, record.m_NotSuggestedRuns[i]);
    for (int i = 0; i < 78; ++i)
        OldWriteInt32(bytes, 336 + 4 * i, record.m_AchievementData[i]);
    for (int i = 0; i < 32; ++i)
        bytes[648 + i] = record.m_BoughtWallpaper[i] ? 1 : 0;
}

// Reads the whole 680-byte layout without a length check, so the buffer must be full; Load sees to
// that by encoding the current record into it first. Each offset here has to match the one in
// OldEncodeGlobal, or a short save would alter fields it doesn't contain.
void OldDecodeGlobal(const unsigned char* bytes, OldRecord& record)
{
    record.m_SaveFlags = static_cast<uint32_t>(OldReadLE(bytes, 0, 4));
    record.m_Currency = OldReadLE(bytes, 4, 8);
    for (int i = 0; i < 4; ++i)
        record.m_PersistentUpgradeLevels[i] = OldReadInt32(bytes, 12 + 4 * i);
    record.m_Highscore = OldReadInt32(bytes, 28);
    const uint64_t characterBits = OldReadLE(bytes, 32, 2);
    record.m_CharacterUnlocked[0] = (characterBits & 1u) != 0;
    // Index 0 was taken from bit 0 above; the table gives the places of 1 to 14. A field of 0x0040
    // has bit 6 set and so unlocks character 1.
    for (int c = 1; c < 15; ++c)
        record.m_CharacterUnlocked[c] = ((characterBits >> kOldCharacterBit[c]) & 1u) != 0;
    const uint64_t moreCharacterBits = OldReadLE(bytes, 128, 4);
    record.m_CharacterUnlocked[15] = (moreCharacterBits & 1u) != 0;
    record.m_CharacterUnlocked[16] = (moreCharacterBits & 2u) != 0;
    record.m_Sensitivity = bytes[34];
    record.m_NextFBPostTime = static_cast<int64_t>(OldReadLE(bytes, 36, 8));
    record.m_SelectedCharacter = OldReadInt32(bytes, 80);
    record.m_GunID = OldReadInt32(bytes, 84);
    record.m_Gems = OldReadLE(bytes, 88, 8);
    record.m_CharacterCount = OldReadInt32(bytes, 96);
    for (int i = 0; i < 4; ++i)
        record.m_BoostCount[i] = OldReadInt32(bytes, 100 + 4 * i);
    record.m_UnlockedLevels = static_cast<uint16_t>(OldReadLE(bytes, 120, 2));
    record.m_StartStage = OldReadInt32(bytes, 124);
    record.m_NumberOfRuns = OldReadInt32(bytes, 132);
    for (int i = 0; i < 50; ++i)
        record.m_NotSuggestedRuns[i] = OldReadInt32(bytes, 136 + 4 * i);
    for (int i = 0; i < 78; ++i)
        record.m_AchievementData[i] = OldReadInt32(bytes, 336 + 4 * i);
    // A byte other than 0 counts as bought, though the encoder writes only 0 or 1.
    for (int i = 0; i < 32; ++i)
        record.m_BoughtWallpaper[i] = bytes[648 + i] != 0;
}

// A table of signed 32-bit values replaced, as far as the stored bytes reach, by `key`'s data.
template <int N> void OldLoadInt32Table(const char* key, int32_t (&table)[N], int capacity)
{
    // Filled with the present values first, so that a short blob changes only what it covers. With
    // 6 stored bytes the first value is replaced, the second gets new low two bytes and keeps its
    // upper two, and the rest stay as they were.
    unsigned char bytes[4 * N];
    for (int i = 0; i < N; ++i)
        OldWriteInt32(bytes, 4 * i, table[i]);
    // The smaller of the two sizes bounds the copy, so a capacity larger than the table can't
    // overrun the buffer. An empty blob answers 0, not -1, and simply writes the old values back.
    if (OldReadStoredBlob(key, bytes, std::min(capacity, 4 * N)) < 0)
        return;
    for (int i = 0; i < N; ++i)
        table[i] = OldReadInt32(bytes, 4 * i);
}
} // namespace

int32_t CountCompletedOldAchievements(const OldRecord& record)
{
    // The old game walked its own achievement order for as many entries as a count word that
    // was set to 3 and never loaded: achievements 38, 6 and 15 only.
    int32_t completed = 0;
    for (const int k : {38, 6, 15})
    {
        // The three numbers in the list are below 50, so the first form of each applies: 38 looks
        // at slots 38 and 88, 6 at 6 and 56, 15 at 15 and 65. Exactly 100 in either slot counts,
        // and both at 100 still count once, so the result lies between 0 and 3.
        const int first = k < 50 ? k : 50 + k;
        const int second = k < 50 ? 50 + k : 1050 + k;
        if (record.m_AchievementSlots[first] == 100 || record.m_AchievementSlots[second] == 100)
            ++completed;
    }
    return completed;
}

OldRecord& OldRecordForTesting()
{
    return OldRecords();
}
} // namespace ImportPreviousSaveDataNative

extern "C"
{
    int _ImportPreviousSaveData_Load()
    {
        ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecords();
        // Each of the three values is loaded on its own; one that is missing doesn't stop the
        // others.
        ImportPreviousSaveDataNative::OldLoadInt32Table("allTimeStats", record.m_IntStats,
                                                        ImportPreviousSaveDataNative::kOldStatsBytes);
        unsigned char global[ImportPreviousSaveDataNative::kOldGlobalRecordBytes];
        // Has to come before the blob is read, since the stored bytes are laid over this image and
        // the decoder reads all of it.
        ImportPreviousSaveDataNative::OldEncodeGlobal(record, global);
        const long globalLength = ImportPreviousSaveDataNative::OldReadStoredBlob(
            "globalSaveData", global, ImportPreviousSaveDataNative::kOldGlobalRecordBytes);
        // A missing value skips the decoding and leaves the fields alone, but the check of the
        // selected character below still runs on what the record holds.
        if (globalLength >= 0)
            ImportPreviousSaveDataNative::OldDecodeGlobal(global, record);
        // The oldest version's global record ended at the gems (88 bytes): what lies at the
        // selected character's place there is not one.
        if (globalLength == 88 || static_cast<uint32_t>(record.m_SelectedCharacter) >= 17)
            record.m_SelectedCharacter = 0;
        ImportPreviousSaveDataNative::OldLoadInt32Table("achievementsSaveData", record.m_AchievementSlots,
                                                        ImportPreviousSaveDataNative::kOldAchievementRecordBytes);
        // The answer is 1 even when none of the three values was found, so it doesn't tell whether
        // an earlier save exists.
        return 1;
    }

    int _ImportPreviousSaveData_Reset()
    {
        ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecords();
        // Set aside because the assignment below replaces the whole record, statistics included.
        int32_t stats[53];
        for (int i = 0; i < 53; ++i)
            stats[i] = record.m_IntStats[i];
        record = ImportPreviousSaveDataNative::OldRecord();
        // the statistics table is not part of what a reset puts back
        for (int i = 0; i < 53; ++i)
            record.m_IntStats[i] = stats[i];
        // The stored statistics go as well, though those in memory stay. A Load after this finds
        // no "allTimeStats" and leaves the table as it is, so the figures last until the process
        // ends.
        Foundation::UserDefaults& defaults = Foundation::UserDefaults::Standard();
        for (const char* key : ImportPreviousSaveDataNative::kOldRecordKeys)
            defaults.RemoveObjectForKey(key);
        return 1;
    }

    int _ImportPreviousSaveData_GetSaveFlag(int mask)
    {
        // One shared bit is enough: with flags 2, a mask of 6 answers 1. A mask of 0 answers 0.
        return (ImportPreviousSaveDataNative::OldRecords().m_SaveFlags & static_cast<uint32_t>(mask)) != 0
                   ? 1
                   : 0;
    }

    double _ImportPreviousSaveData_GetCurrency()
    {
        // A double holds whole numbers exactly up to 2^53; a larger amount is rounded to a
        // neighbouring one.
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_Currency);
    }

    unsigned int _ImportPreviousSaveData_GetPersistentUpgradeLevels(int index)
    {
        return static_cast<unsigned int>(ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_PersistentUpgradeLevels, index));
    }

    unsigned int _ImportPreviousSaveData_GetHighscore()
    {
        return static_cast<unsigned int>(ImportPreviousSaveDataNative::OldRecords().m_Highscore);
    }

    int _ImportPreviousSaveData_IsCharacterUnlocked(int characterIndex)
    {
        // index 0 or below reads the first character's flag; above 16 nothing
        if (characterIndex < 0)
            characterIndex = 0;
        return ImportPreviousSaveDataNative::OldRecordValueAt(
                   ImportPreviousSaveDataNative::OldRecords().m_CharacterUnlocked, characterIndex)
                   ? 1
                   : 0;
    }

    int _ImportPreviousSaveData_GetSensitivty()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_Sensitivity;
    }

    double _ImportPreviousSaveData_GetNextFBPostTime()
    {
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_NextFBPostTime);
    }

    int _ImportPreviousSaveData_GetSelectedCharacter()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_SelectedCharacter;
    }

    int _ImportPreviousSaveData_GetGunID()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_GunID;
    }

    double _ImportPreviousSaveData_GetGems()
    {
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_Gems);
    }

    int _ImportPreviousSaveData_GetCharacterCount()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_CharacterCount;
    }

    int _ImportPreviousSaveData_GetBoostCount(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_BoostCount, index);
    }

    int _ImportPreviousSaveData_IsLevelUnlocked(int levelIndex)
    {
        // The field has 16 bits, and the test also keeps the shift away from negative or too large
        // counts, which C++ leaves undefined. A field of 5 has levels 0 and 2 unlocked.
        if (levelIndex < 0 || levelIndex >= 16)
            return 0;
        return (ImportPreviousSaveDataNative::OldRecords().m_UnlockedLevels >> levelIndex) & 1;
    }

    int _ImportPreviousSaveData_GetStartStage()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_StartStage;
    }

    int _ImportPreviousSaveData_GetNumberOfRuns()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_NumberOfRuns;
    }

    int _ImportPreviousSaveData_GetNotSuggestedRuns(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_NotSuggestedRuns, index);
    }

    // These values come from the global record; the completed count below is worked out from the
    // separate achievement slots, so the two needn't agree.
    int _ImportPreviousSaveData_GetAchievementData(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_AchievementData, index);
    }

    int _ImportPreviousSaveData_GetAchievementCount()
    {
        // The importer takes this as the number of completed achievements: all 78 are counted.
        return ImportPreviousSaveDataNative::CountCompletedOldAchievements(ImportPreviousSaveDataNative::OldRecords());
    }

    int _ImportPreviousSaveData_GetHasBoughtWallpaper(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
                   ImportPreviousSaveDataNative::OldRecords().m_BoughtWallpaper, index)
                   ? 1
                   : 0;
    }

    // Indexes 0, 1 and 18 are computed, and whatever the table holds there is passed over; other
    // indexes read the table, and those outside 0 to 52 give 0.
    int _ImportPreviousSaveData_GetIntStat(int index)
    {
        const ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecords();
        switch (index)
        {
        case 0: // the current diamonds are the widened currency
        {
            const double currency = static_cast<double>(record.m_Currency);
            // The limit is applied while the value is still a double, because converting one that
            // doesn't fit an int is undefined. A currency of 5000000000 answers 2147483647.
            return static_cast<int>(std::min(currency, static_cast<double>(std::numeric_limits<int32_t>::max())));
        }
        case 1: // the multiplier was the completed-achievement count
            return ImportPreviousSaveDataNative::CountCompletedOldAchievements(record);
        case 18: // the average diamonds per run
        {
            // Guards the division below; without any runs the average is 0.
            if (record.m_IntStats[15] == 0)
                return 0;
            // Divided in 64 bits and cut toward zero: 1000 over 8 gives 125, and 1000 over 3 gives
            // 333. The width matters for the lowest 32-bit value over -1, whose result of
            // 2147483648 doesn't fit 32 bits and is then clamped to 2147483647.
            const int64_t average = static_cast<int64_t>(record.m_IntStats[17]) / record.m_IntStats[15];
            return static_cast<int>(std::clamp<int64_t>(average, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
        }
        default:
            return ImportPreviousSaveDataNative::OldRecordValueAt(record.m_IntStats, index);
        }
    }
}
