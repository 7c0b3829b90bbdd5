/*
 * Checks the table that maps a font file and face index to family, style and flags. The system
 * version selects one of five classes, the class decides which files are listed, and lookups then
 * read the shared table. Tests of the choice and of the filling use local tables; the others
 * rebuild the shared one through RunOn for a given version.
 */
#include "Runtime/IosPlayerGlue/SystemFontNameTable.h"

#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char* s_SystemVersion = "8.2";

const char* SystemVersion()
{
    return s_SystemVersion;
}

// The answer of one lookup. The members start at values the table would not give, -1 or null, so a
// test can see which outputs were written.
struct Lookup
{
    bool answered = false;
    bool found = false;
    int32_t largest = -1;
    const char* family = nullptr;
    const char* style = nullptr;
    int32_t styleFlags = -1;
    int32_t faceFlags = -1;
};

Lookup LookUp(const char* file, int32_t face)
{
    Lookup l;
    l.answered = LookUpSystemFontFace(file, face, &l.family, &l.style, &l.styleFlags, &l.faceFlags, &l.largest, &l.found);
    return l;
}

// The table of the font code, on a device running `version`.
class SystemFontNameTableTest : public GlueTest
{
protected:
    // The version and its entry must be in place before the table is created, since creation picks
    // the class. The old table is dropped first, because filling leaves a table that has entries
    // as it is.
    void RunOn(const char* version)
    {
        s_SystemVersion = version;
        ShellEntries entries;
        entries.systemVersion = &SystemVersion;
        SetShellEntries(entries);
        ResetShellServiceCaches();
        DestroySystemFontNameTable();
        CreateSystemFontNameTable();
    }

    void TearDown() override
    {
        DestroySystemFontNameTable();
        GlueTest::TearDown();
    }
};

// Counts faces, not files; a listed file without a known face adds nothing.
size_t FacesIn(const SystemFontNameTable& table)
{
    size_t faces = 0;
    for (const auto& file : table)
        faces += file.second.size();
    return faces;
}
} // namespace

// The flags are read from the oldest version up and the first false one ends the climb: true,
// false, true, true stops at B.
TEST(SystemFontClassTest, TheVersionFlagsChooseTheClassInNestingOrder)
{
    const struct
    {
        bool os70, os80, os81, os82;
        SystemFontClass expected;
    } cases[] = {
        {false, false, false, false, SystemFontClass::kA},
        {false, true, true, true, SystemFontClass::kA}, // a later flag cannot lift an earlier one
        {true, false, false, false, SystemFontClass::kB},
        {true, false, true, true, SystemFontClass::kB},
        {true, true, false, false, SystemFontClass::kC},
        {true, true, true, false, SystemFontClass::kD},
        {true, true, true, true, SystemFontClass::kE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SystemFontClassFromVersionFlags(c.os70, c.os80, c.os81, c.os82));
}

// Files and faces are counted apart because most files are listed with no face: class A has 96
// files but 4 known faces.
TEST(SystemFontClassTest, EachClassListsItsFilesWithTheKnownFacesOnly)
{
    const struct
    {
        SystemFontClass fontClass;
        size_t files;
        size_t knownFaces;
    } cases[] = {
        {SystemFontClass::kA, 96, 4},  // AcademyEngraved, AppleGothic, Symbol, _H_ZapfDingbats
        {SystemFontClass::kB, 119, 5}, // + AlNile
        {SystemFontClass::kC, 123, 6}, // + AppleSDGothicNeo-Bold
        {SystemFontClass::kD, 121, 6},
        {SystemFontClass::kE, 165, 9}, // E drops _H_ZapfDingbats, adds the emoji, Avenir, Courier, Menlo
    };
    for (const auto& c : cases)
    {
        SystemFontNameTable table;
        FillSystemFontNameTable(table, c.fontClass);
        EXPECT_EQ(c.files, table.size());
        EXPECT_EQ(c.knownFaces, FacesIn(table));
    }
}

TEST(SystemFontClassTest, AFilledTableIsNotFilledAgain)
{
    SystemFontNameTable table;
    // One entry is enough to make the table count as filled, so the call below adds none of class
    // E's 165 files.
    AddSystemFontFace(table, "Mine", 0, "Mine", "Regular", 0, 2073);
    FillSystemFontNameTable(table, SystemFontClass::kE);
    EXPECT_EQ(1u, table.size());
    // Adding a face again overwrites its record.
    AddSystemFontFace(table, "Mine", 0, "Mine", "Bold", 2, 2075);
    EXPECT_STREQ("Bold", table["Mine"][0].style);
    EXPECT_EQ(2, table["Mine"][0].styleFlags);
    EXPECT_EQ(1u, table["Mine"].size());
}

TEST_F(SystemFontNameTableTest, AFileTheClassDoesNotListAnswersFalse)
{
    RunOn("8.1.3"); // class D
    EXPECT_FALSE(LookUp("SanFranciscoText-Regular", 0).answered);
    EXPECT_TRUE(LookUp("_H_ZapfDingbats", 0).answered);
    RunOn("9.0"); // class E: the other way round
    EXPECT_FALSE(LookUp("SanFranciscoText-Regular", 0).answered); // listed, but no known face here
    EXPECT_FALSE(LookUp("_H_ZapfDingbats", 0).answered);
    EXPECT_FALSE(LookUp("NoSuchFont", 0).answered);
}

// There are two kinds of miss. An unusable file answers false; a known file with a bad index
// answers true, with found false and the largest valid index, so 12 reports 11.
TEST_F(SystemFontNameTableTest, AMissingFaceAnswersTrueWithTheLargestIndex)
{
    RunOn("8.2");
    const Lookup missing = LookUp("Avenir", 12);
    EXPECT_TRUE(missing.answered);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(11, missing.largest);
    EXPECT_EQ(nullptr, missing.family); // nothing written for a face that is not there

    const Lookup avenir = LookUp("Avenir", 11);
    EXPECT_TRUE(avenir.found);
    EXPECT_STREQ("Avenir", avenir.family);
    EXPECT_STREQ("Roman", avenir.style);
    EXPECT_EQ(0, avenir.styleFlags);
    EXPECT_EQ(2137, avenir.faceFlags);

    const Lookup courier = LookUp("Courier", 1);
    EXPECT_TRUE(courier.found);
    EXPECT_STREQ("Bold", courier.style);
    EXPECT_EQ(2, courier.styleFlags);
}

TEST_F(SystemFontNameTableTest, TheRunningVersionChoosesTheRows)
{
    RunOn("6.1.4"); // class A
    EXPECT_FALSE(LookUp("AlNile", 2).answered);
    EXPECT_STREQ("Zapf Dingbats", LookUp("_H_ZapfDingbats", 0).family);
    RunOn("7.1"); // class B
    EXPECT_STREQ(".Al Nile PUA", LookUp("AlNile", 2).family);
    EXPECT_FALSE(LookUp("AppleSDGothicNeo-Bold", 0).answered);
    RunOn("8.0"); // class C
    EXPECT_EQ(57, LookUp("AppleSDGothicNeo-Bold", 0).faceFlags);
    EXPECT_FALSE(LookUp("Menlo", 0).answered);
    // Compared as text, 10.3 would sort before 7.0 and end up in class A, which has no Menlo face.
    RunOn("10.3"); // class E: numbers compare as numbers
    EXPECT_EQ(2077, LookUp("Menlo", 0).faceFlags);
}

TEST_F(SystemFontNameTableTest, ASecondLookupAddsNothing)
{
    RunOn("8.2");
    LookUp("Symbol", 0);
    // A copy, not a reference; otherwise the table would be compared with itself below.
    const SystemFontNameTable after = *GetSystemFontNameTable();
    LookUp("Symbol", 0);
    // An unknown name must not leave an empty entry behind, which would change the file count.
    LookUp("Unknown", 3);
    EXPECT_EQ(after.size(), GetSystemFontNameTable()->size());
    EXPECT_EQ(FacesIn(after), FacesIn(*GetSystemFontNameTable()));
}

TEST_F(SystemFontNameTableTest, WithoutATableEveryLookupAnswersFalse)
{
    RunOn("8.2");
    // TearDown destroys the table once more, so destroying has to accept that none exists.
    DestroySystemFontNameTable();
    EXPECT_FALSE(LookUp("Symbol", 0).answered);
    EXPECT_EQ(nullptr, GetSystemFontNameTable());
}
