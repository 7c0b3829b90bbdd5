// Name IDs: the checksum rule and the evaluation graph's port-name table.

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace
{
// Computes the CRC-32 with zlib, so table entries are checked without relying on CRCKey itself.
uint32_t ZlibCrc(const char* name)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

TEST(MecanimNameID, KnownNamesAndCase)
{
    EXPECT_EQ(mecanim::CRCKey(""), 0x00000000u);
    EXPECT_EQ(mecanim::CRCKey("abc"), 0x352441C2u);
    EXPECT_EQ(mecanim::CRCKey("T"), 0xBE047A60u);
    EXPECT_NE(mecanim::CRCKey("t"), mecanim::CRCKey("T"));
    // The length form reads the bytes given, not up to a NUL.
    EXPECT_EQ(mecanim::CRCKey("abcdef", 3), 0x352441C2u);
}

TEST(MecanimNameID, EveryPortEntryIsTheChecksumOfItsName)
{
    const mecanim::NameIDEntry* table = mecanim::InitMecanimNameIDs();
    ASSERT_NE(table, nullptr);
    // A second call must return the same table and not build another.
    EXPECT_EQ(mecanim::InitMecanimNameIDs(), table);
    EXPECT_STREQ(table[0].m_Name, "T");
    EXPECT_STREQ(table[102].m_Name, "DynamicCurve");
    for (int i = 0; i < mecanim::kMecanimNameIDCount; ++i)
    {
        // Checked before ZlibCrc runs strlen on the name, which needs a non-null string.
        ASSERT_NE(table[i].m_Name, nullptr) << i;
        EXPECT_EQ(table[i].m_ID, ZlibCrc(table[i].m_Name)) << table[i].m_Name;
        EXPECT_EQ(mecanim::GetMecanimNameID(i), table[i].m_ID) << i;
    }
}

TEST(MecanimNameID, NumberedEntriesOtherCodeUses)
{
    struct Case
    {
        int index;
        const char* name;
    };
    // These entries are looked up by number, so inserting one before them would shift their names
    // and fail this test.
    const Case cases[] = {{43, "GravityWeight"}, {92, "PositionX"}, {95, "QuaternionX"}, {99, "ScaleX"},
                          {101, "ScaleZ"},       {67, "LeftFoot.WeightT"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(mecanim::InitMecanimNameIDs()[c.index].m_Name, c.name);
        EXPECT_EQ(mecanim::GetMecanimNameID(c.index), mecanim::CRCKey(c.name)) << c.name;
    }
    // The named functions must give the same IDs as table entries 92, 95 and 99.
    EXPECT_EQ(mecanim::PositionXID(), mecanim::GetMecanimNameID(92));
    EXPECT_EQ(mecanim::QuaternionXID(), mecanim::GetMecanimNameID(95));
    EXPECT_EQ(mecanim::ScaleXID(), mecanim::GetMecanimNameID(99));
}

#if !defined(NDEBUG) && GTEST_HAS_DEATH_TEST
// Built only where asserts are compiled in. The last entry is 102, so 103 is the first index
// outside the table.
TEST(MecanimNameIDDeathTest, AnIndexPastTheTableAsserts)
{
    // With this style the child process runs the test binary afresh instead of only forking, which
    // avoids trouble with other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(mecanim::GetMecanimNameID(103), "");
}
#endif
} // namespace
