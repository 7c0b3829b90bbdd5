// The save-file codec: golden files built by hand from the record layouts of the remoting binary
// format are written exactly and read back equal; the restricted reader refuses every damaged or
// foreign form of one valid file with an offset and a reason; Base64 and the deep copy.

#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/fuzz/SaveRecordShapes.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace SaveRecordShapes;
using Bytes = std::vector<uint8_t>;

// The library name the writer gives to types registered under "Game.dll". It has 59 characters, so
// its length fits in one byte, and RootRecord counts on that.
const char* const kLibrary = "Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A file spelled out record by record.
struct Golden
{
    Bytes b;
    // Appends one byte. Like the other appenders it returns the builder, so a chain of calls reads
    // in file order.
    Golden& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Least significant byte first: 500 is 0x1F4 and becomes F4 01 00 00. The cast to unsigned
    // comes before the shift, so -1 becomes four FF bytes without shifting a negative number.
    Golden& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // The bits are copied, not converted, so 100.0f travels as its IEEE pattern 0x42C80000.
    Golden& F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return I32(static_cast<int32_t>(bits));
    }
    // The format stores a string's length in groups of seven bits. Below 128 that is one plain
    // byte, which is all this builder writes.
    Golden& Str(const std::string& s)
    {
        U8(static_cast<uint8_t>(s.size())); // every name here is shorter than 128
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, then the root's id 1, the header id -1 and the version as 1 and 0. That makes
    // 17 bytes, a number RootRecord repeats.
    Golden& Header() { return U8(0).I32(1).I32(-1).I32(1).I32(0); }
    // Declares the library under id 2; the class records further on refer to that id.
    Golden& Library() { return U8(12).I32(2).Str(kLibrary); }
};

// The file expected for 128 floats of which the first is 100 and the rest are 0.
Bytes GoldenAchievements()
{
    Golden g;
    g.Header().Library();
    // Record type 5 describes a class and holds its values: object id 1, the class name, the
    // member count and the member names.
    g.U8(5).I32(1).Str("cSaveDataAchievements").I32(1).Str("m_AchievementProgressData");
    g.U8(7).U8(11).I32(2); // primitive array of Single; library 2
    g.U8(9).I32(3);        // the array by reference
    // Record type 15 is an array of primitives: id 3, 128 elements, element type 11 for Single.
    // The elements follow bare, and the zeros are written out in full, since only null references
    // can be shortened to a run.
    g.U8(15).I32(3).I32(128).U8(11).F32(100.0f);
    for (int i = 1; i < 128; ++i)
        g.F32(0.0f);
    g.U8(11);
    return g.b;
}

// The file expected for MakeMissions. Id 1 is the root, 2 the library, 3 to 5 the three arrays and
// 6 and 7 the two missions. Several refusal cases search this file for exact bytes, so a change
// here can move or hide what they patch.
Bytes GoldenMissions()
{
    Golden g;
    g.Header().Library();
    g.U8(5).I32(1).Str("cSaveDataMissions").I32(4);
    g.Str("m_pActiveMissionIDs").Str("m_pActiveMissionIndexs").Str("m_MissionsData").Str("m_CurrentSet");
    // The kinds of all four members come first: 7 for a primitive array, 4 for a class of a
    // library, 0 for a primitive. The details follow in the same order on the next line, where 8
    // is Int32 and the class entry has a name and a library id.
    g.U8(7).U8(7).U8(4).U8(0);
    g.U8(8).U8(8).Str("cMissionSaveData[]").I32(2).U8(8);
    g.I32(2);
    // The arrays are given as references (type 9) to ids that are declared only later in the file.
    // m_CurrentSet is a primitive and stands here as a bare Int32.
    g.U8(9).I32(3).U8(9).I32(4).U8(9).I32(5).I32(4);
    g.U8(15).I32(3).I32(3).U8(8).I32(7).I32(8).I32(9);
    g.U8(15).I32(4).I32(3).U8(8).I32(0).I32(1).I32(2);
    // a single-dimension array of class references: two references and a null
    g.U8(7).I32(5).U8(0).I32(1).I32(3).U8(4).Str("cMissionSaveData").I32(2);
    // One record per slot: a reference to id 6, a single null (type 10) and a reference to id 7.
    g.U8(9).I32(6).U8(10).U8(9).I32(7);
    // The first mission carries the full description of its class: six member names, their kinds
    // and their primitive types, where 8 is Int32 and 1 is Boolean.
    g.U8(5).I32(6).Str("cMissionSaveData").I32(6);
    g.Str("m_iID").Str("m_iCount").Str("m_bActive").Str("m_bComplete").Str("m_bRewardCollected").Str("m_iAllTimeStatWhenActivated");
    g.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    g.U8(8).U8(8).U8(1).U8(1).U8(1).U8(8);
    g.I32(2);
    g.I32(7).I32(1).U8(1).U8(0).U8(0).I32(500);
    // the second instance of the class refers to the first one's record
    g.U8(1).I32(7).I32(6);
    // The values of id 7 alone, because names and types are taken from id 6: id 9, count 10 * 2 +
    // 1 = 21, the three flags and 500 + 2.
    g.I32(9).I32(21).U8(1).U8(1).U8(0).I32(502);
    g.U8(11);
    return g.b;
}

// Reads with the missions root class and limits. The result is null on refusal, with the reason in
// error.
cSaveDataMissions* ReadMissions(const Bytes& bytes, std::string* error)
{
    return static_cast<cSaveDataMissions*>(
        Managed::BinaryFormatterDeserialize(bytes.data(), bytes.size(), Managed::ClassOf<cSaveDataMissions>(), MissionLimits(), error));
}

// A failed write is reported as a test failure but does not stop the test, so the caller goes on
// with whatever bytes were produced.
Bytes Write(Managed::ObjectHeader* root)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(Managed::BinaryFormatterSerialize(root, out, &error)) << error;
    return out;
}

// Returns the first match, or npos if there is none. Needles must keep to bytes below 0x80: where
// char is signed, a higher one compares as a negative number and never equals a uint8_t.
size_t Find(const Bytes& haystack, const std::string& needle)
{
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? std::string::npos : static_cast<size_t>(it - haystack.begin());
}
} // namespace

// Writing and reading are each held against the hand-built file, so an error made alike in both
// directions would still show.
TEST(BinaryFormatterTest, AchievementsShapedRecordIsWrittenAsTheGoldenFileAndReadBack)
{
    auto* record = static_cast<cSaveDataAchievements*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataAchievements>()));
    record->m_AchievementProgressData = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 128));
    (*record->m_AchievementProgressData)[0] = 100.0f;
    EXPECT_EQ(Write(record), GoldenAchievements());

    const Bytes golden = GoldenAchievements();
    std::string error;
    auto* read = static_cast<cSaveDataAchievements*>(Managed::BinaryFormatterDeserialize(
        golden.data(), golden.size(), Managed::ClassOf<cSaveDataAchievements>(), AchievementLimits(), &error));
    ASSERT_NE(read, nullptr) << error;
    ASSERT_EQ(read->m_AchievementProgressData->m_Length, 128);
    EXPECT_EQ((*read->m_AchievementProgressData)[0], 100.0f);
    EXPECT_EQ((*read->m_AchievementProgressData)[127], 0.0f);
}

TEST(BinaryFormatterTest, MissionsShapedRecordIsWrittenAsTheGoldenFileAndReadBackEqual)
{
    EXPECT_EQ(Write(MakeMissions()), GoldenMissions());

    std::string error;
    cSaveDataMissions* read = ReadMissions(GoldenMissions(), &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->m_CurrentSet, 4);
    EXPECT_EQ((*read->m_pActiveMissionIDs)[2], 9);
    ASSERT_EQ(read->m_MissionsData->m_Length, 3);
    EXPECT_EQ((*read->m_MissionsData)[1], nullptr);
    EXPECT_EQ((*read->m_MissionsData)[2]->m_iCount, 21);
    EXPECT_TRUE((*read->m_MissionsData)[2]->m_bComplete);
    EXPECT_EQ((*read->m_MissionsData)[0]->m_iAllTimeStatWhenActivated, 500);
    // What was read is written once more, which also covers the fields not looked at above.
    EXPECT_EQ(Write(read), GoldenMissions());
}

TEST(BinaryFormatterTest, RunsOfNullsUseTheMultipleNullRecords)
{
    cSaveDataMissions* record = MakeMissions();
    // 256 entries are exactly what MissionLimits allows, so the file can be read back. With only
    // the last slot filled, the run of nulls is 255 long, the most a one-byte count can hold.
    record->m_MissionsData = static_cast<Managed::Array<cMissionSaveData*>*>(Managed::ArrayNew(Managed::ClassOf<cMissionSaveData>(), 256));
    (*record->m_MissionsData)[255] = static_cast<cMissionSaveData*>(Managed::ObjectNew(Managed::ClassOf<cMissionSaveData>()));
    const Bytes bytes = Write(record);
    // 255 nulls in one short run record, then the reference
    const Bytes run = {13, 255, 9};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), run.begin(), run.end()), bytes.end());
    std::string error;
    cSaveDataMissions* read = ReadMissions(bytes, &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ((*read->m_MissionsData)[254], nullptr);
    EXPECT_NE((*read->m_MissionsData)[255], nullptr);
}

// A member the class has but the file does not name is no error: the array pointers stay null and
// the members that are present are read as usual.
TEST(BinaryFormatterTest, MissingMemberStaysNull)
{
    // an older missions file, written before the active indexes were saved
    Golden g;
    g.Header().Library();
    // Only two of the four members are declared, and m_CurrentSet follows directly on the ids.
    g.U8(5).I32(1).Str("cSaveDataMissions").I32(2).Str("m_pActiveMissionIDs").Str("m_CurrentSet");
    g.U8(7).U8(0).U8(8).U8(8).I32(2);
    g.U8(9).I32(3).I32(6);
    g.U8(15).I32(3).I32(1).U8(8).I32(42);
    g.U8(11);
    std::string error;
    cSaveDataMissions* read = ReadMissions(g.b, &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->m_pActiveMissionIndexs, nullptr);
    EXPECT_EQ(read->m_MissionsData, nullptr);
    EXPECT_EQ(read->m_CurrentSet, 6);
    EXPECT_EQ((*read->m_pActiveMissionIDs)[0], 42);
}

namespace
{
// One damaged file and the refusal it must cause. m_Make is called inside the test, so building
// the table creates no managed objects while statics are still being initialised.
struct Refusal
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* m_Name;
    Bytes (*m_Make)();
    const char* m_Reason; // a part of the message
};

// Swaps the first occurrence of a name for another and corrects its length byte. The text must be
// a whole length-prefixed name, since the byte in front of it is overwritten, and the new one must
// stay below 128 characters.
Bytes Replace(Bytes bytes, const std::string& from, const std::string& to)
{
    const size_t at = Find(bytes, from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos)
        return bytes;
    // the name's length byte sits just before it
    bytes[at - 1] = static_cast<uint8_t>(to.size());
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + from.size()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
    return bytes;
}

// The offset of the root class record, just behind the library record.
size_t RootRecord()
{
    // 17 bytes of header, then the library record: type and id take 5, the length byte 1 and the
    // name 59, so the root class record starts at offset 82.
    return 17 + 5 + 1 + std::strlen(kLibrary);
}

// Each case damages one thing in a file that is otherwise valid, so the expected reason can only
// come from that change. The lambdas capture nothing, which lets them convert to plain function
// pointers.
const Refusal kRefusals[] = {
    {"StringRecord",
     [] {
         Bytes b = GoldenMissions();
         // A well-formed string record, type 6 with id 9 and the one-character text "x", so it is
         // the record type that is refused and not a broken layout.
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(RootRecord()), {6, 9, 0, 0, 0, 1, 'x'});
         return b;
     },
     "(a string) is not accepted"},
    {"MethodCallRecord",
     [] {
         Bytes b = GoldenMissions();
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(RootRecord()), {21, 0, 0, 0, 0});
         return b;
     },
     "(a method call) is not accepted"},
    {"ClassNotAccepted", [] { return Replace(GoldenMissions(), "cSaveDataMissions", "cSaveDataMissionz"); }, "is not accepted here"},
    {"ExtraMember", [] { return Replace(GoldenMissions(), "m_CurrentSet", "m_CurrentSex"); }, "has no member m_CurrentSex"},
    {"Int32TypedSingle",
     [] {
         Bytes b = GoldenMissions();
         // m_CurrentSet's primitive type, after the array class's name and library
         const size_t at = Find(b, "cMissionSaveData[]") + std::strlen("cMissionSaveData[]") + 4;
         // Makes sure the computed offset still hits the Int32 code before it is changed to 11,
         // Single. The 4 added above skips the library id.
         EXPECT_EQ(b[at], 8);
         b[at] = 11;
         return b;
     },
     "member m_CurrentSet has another type"},
    {"UndeclaredId",
     [] {
         // the first element reference of the missions array: id 6 -> 60
         Bytes b = GoldenMissions();
         // The null record's 0x0a at the end makes the search find the reference inside the
         // missions array. The length is passed because the text contains zero bytes, which would
         // end a C string early.
         const std::string reference("\x09\x06\x00\x00\x00\x0a", 6);
         const size_t ref = Find(b, reference);
         b[ref + 1] = 60;
         return b;
     },
     "id 60 is not declared"},
    {"DuplicateId",
     [] {
         Bytes b = GoldenMissions();
         // the second primitive array takes the first one's id
         const std::string second("\x0f\x04\x00\x00\x00", 5);
         // Offset 1 is the low byte of the id, behind the record type, so id 4 becomes 3.
         b[Find(b, second) + 1] = 3;
         return b;
     },
     "id 3 is declared twice"},
    {"BytesAfterTheEnd",
     [] {
         Bytes b = GoldenMissions();
         b.push_back(0);
         return b;
     },
     "bytes follow the message end"},
    {"TooManyActiveMissions",
     [] {
         cSaveDataMissions* record = MakeMissions();
         // The writer is given no limits, so it produces a well-formed file with four ids, and it
         // is the reader that refuses it against its limit of 3.
         record->m_pActiveMissionIDs = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 4));
         return Write(record);
     },
     "holds more than 3 elements"},
    {"ReferenceOfAnotherType",
     [] {
         Bytes b = GoldenMissions();
         // m_pActiveMissionIDs refers to the missions array instead of an Int32 array
         const std::string reference("\x09\x03\x00\x00\x00", 5);
         // Id 5 is declared in the file, so the reference does resolve; it is the type of the
         // object behind it that is wrong.
         b[Find(b, reference) + 1] = 5;
         return b;
     },
     "refers to an object of another type"},
    {"NullRunPastTheEnd",
     [] {
         Bytes b = GoldenMissions();
         const std::string elements("\x09\x06\x00\x00\x00\x0a", 6);
         const size_t at = Find(b, elements);
         b[at + 5] = 13; // null multiple: 10 nulls in an array of 3
         // The byte after type 13 is the count. One slot is already taken by the reference, so two
         // are left for the 10 nulls.
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + 6), 10);
         return b;
     },
     "a run of nulls does not fit"},
};

class BinaryFormatterRefusalTest : public testing::TestWithParam<Refusal>
{
};
} // namespace

// Both the reason and the offset marker are required. The fuzz entry parses the number behind that
// same marker.
TEST_P(BinaryFormatterRefusalTest, IsRefusedWithTheOffsetAndTheReason)
{
    const Bytes bytes = GetParam().m_Make();
    std::string error;
    EXPECT_EQ(ReadMissions(bytes, &error), nullptr);
    EXPECT_NE(error.find(GetParam().m_Reason), std::string::npos) << error;
    EXPECT_NE(error.find(" at offset "), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryFormatterRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.m_Name); });

TEST(BinaryFormatterTest, EveryCutOfTheValidFileIsRefused)
{
    const Bytes golden = GoldenMissions();
    // Runs from the empty file up to the one that lacks just the final end record, so even a file
    // whose objects are all complete is refused without its end.
    for (size_t size = 0; size < golden.size(); ++size)
    {
        std::string error;
        EXPECT_EQ(ReadMissions(Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(size)), &error), nullptr) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(BinaryFormatterTest, RootOfAnotherAcceptedClassIsRefused)
{
    // an entry of the missions record is accepted inside it, never as the file's root
    const Bytes bytes = Write(static_cast<cMissionSaveData*>(Managed::ObjectNew(Managed::ClassOf<cMissionSaveData>())));
    std::string error;
    EXPECT_EQ(ReadMissions(bytes, &error), nullptr);
    EXPECT_NE(error.find("the root is not a cSaveDataMissions"), std::string::npos) << error;
}

TEST(BinaryFormatterTest, TheRaisingFormThrowsSerializationException)
{
    // The header alone needs 17 bytes, so these two break off inside it.
    const Bytes bytes = {0, 1};
    try
    {
        Managed::BinaryFormatterDeserializeOrRaise(bytes.data(), bytes.size(), Managed::ClassOf<cSaveDataMissions>(), MissionLimits());
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no exception";
    }
    catch (const Managed::ManagedException& exception)
    {
        EXPECT_STREQ(exception.Get()->m_Class->m_Name, "SerializationException");
        EXPECT_NE(Managed::StringToUTF8(exception.Get()->m_Message).find("at offset"), std::string::npos);
    }
}

// Different addresses show that nothing checked here is shared, and equal written forms show that
// the content is the same.
TEST(BinaryFormatterTest, DeepCloneSharesNoArrayOrObject)
{
    cSaveDataMissions* source = MakeMissions();
    auto* copy = static_cast<cSaveDataMissions*>(Managed::BinaryFormatterDeepClone(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_NE(copy->m_pActiveMissionIDs, source->m_pActiveMissionIDs);
    EXPECT_NE(copy->m_MissionsData, source->m_MissionsData);
    EXPECT_NE((*copy->m_MissionsData)[0], (*source->m_MissionsData)[0]);
    EXPECT_EQ(Write(copy), Write(source));
}

TEST(BinaryFormatterTest, Rank2ArraysTravelAsRectangularBinaryArrays)
{
    Managed::ArrayObject* table = Managed::Array2New(Managed::Corlib().m_Int32, 3, 255);
    EXPECT_EQ(Managed::ArrayRank(table->m_Class), 2);
    // Dimensions count from 0, so index 1 is the second one, 255. The name has one comma for two
    // dimensions.
    EXPECT_EQ(Managed::ArrayGetLength(table, 1), 255);
    EXPECT_STREQ(table->m_Class->m_Name, "Int32[,]");
    std::string name;
    Managed::TypeGetFullName(&table->m_Class->m_Type, name);
    EXPECT_EQ(name, "System.Int32[,]");
}

TEST(Base64Test, EncodesPaddedAndDecodesSkippingWhiteSpace)
{
    const uint8_t bytes[] = {'M', 'a', 'n', 'y', '!'};
    // Five bytes make one full group of three and a rest of two: "Man" gives "TWFu", and "y!"
    // gives "eSE" with one padding sign.
    EXPECT_EQ(Managed::Base64Encode(bytes, 5), "TWFueSE=");
    EXPECT_EQ(Managed::Base64Encode(bytes, 0), "");
    std::vector<uint8_t> out;
    ASSERT_TRUE(Managed::Base64Decode("TWFu\r\neSE=", out));
    EXPECT_EQ(out, std::vector<uint8_t>(bytes, bytes + 5));
    ASSERT_TRUE(Managed::Base64Decode("TWE=", out));
    // The vector still held five bytes from the decode before, so a size of 2 also shows that old
    // content is replaced and not appended to.
    EXPECT_EQ(out.size(), 2u);
    // In turn: missing padding, padding inside a group, a character outside the alphabet, padding
    // at the front, and a length that is no multiple of four.
    for (const char* bad : {"TWFueSE", "TW=u", "TWFu*SE=", "=TWF", "abc"})
        EXPECT_FALSE(Managed::Base64Decode(bad, out)) << bad;
}

TEST(Base64Test, TheStrictModeRefusesWhiteSpaceAndKeepsTheRestOfTheRules)
{
    const uint8_t bytes[] = {'M', 'a', 'n', 'y', '!'};
    std::vector<uint8_t> out;
    ASSERT_TRUE(Managed::Base64Decode("TWFueSE=", out, Managed::Base64Mode::kStrict));
    EXPECT_EQ(out, std::vector<uint8_t>(bytes, bytes + 5));
    ASSERT_TRUE(Managed::Base64Decode("", out, Managed::Base64Mode::kStrict));
    EXPECT_TRUE(out.empty());
    for (const char* bad : {"TWFu\r\neSE=", "TWFu eSE=", " TWFueSE=", "TWFueSE=\n", "TWFueSE", "TW=u", "TWFu*SE=", "=TWF"})
    {
        // Starts with three stray bytes, so the check below proves that a refusal empties the
        // vector and does not just leave it alone.
        out.assign(3, 7);
        EXPECT_FALSE(Managed::Base64Decode(bad, out, Managed::Base64Mode::kStrict)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
}

// The wrapper turns a refused decode into a managed exception. Good text survives the way into a
// byte array and back.
TEST(Base64Test, ConvertRaisesFormatExceptionForBadText)
{
    EXPECT_THROW(Managed::Convert::FromBase64String(Managed::StringNew("abc")), Managed::ManagedException);
    Managed::Array<uint8_t>* bytes = Managed::Convert::FromBase64String(Managed::StringNew("TWFueSE="));
    EXPECT_EQ(Managed::StringToUTF8(Managed::Convert::ToBase64String(bytes)), "TWFueSE=");
}
