// Interned property names: tagged ids of the built-in tables (aliases included), sequential
// ordinary ids, canonical names back, the 28-bit name hash and the search by hash.
#include "Runtime/GraphicsDevice/FastPropertyName.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every test starts from an empty name table, as the process does.
class FastPropertyNameTest : public testing::Test
{
protected:
    void SetUp() override { FastPropertyName::Cleanup(); }
    void TearDown() override { FastPropertyName::Cleanup(); }
};

struct InternCase
{
    const char* name;
    uint32_t id;
    const char* canonical;
};

class FastPropertyNameBuiltinTest : public testing::TestWithParam<InternCase>
{
protected:
    void SetUp() override { FastPropertyName::Cleanup(); }
    void TearDown() override { FastPropertyName::Cleanup(); }
};

TEST_P(FastPropertyNameBuiltinTest, BuiltinNamesInternToTaggedIdsWithTheirCanonicalNameBack)
{
    const InternCase& c = GetParam();
    FastPropertyName name(c.name);
    EXPECT_EQ(uint32_t(name.index), c.id);
    EXPECT_TRUE(name.IsBuiltin());
    EXPECT_STREQ(FastPropertyName::GetName(name.index), c.canonical);
    // Built-in names use up no ordinary id.
    EXPECT_EQ(FastPropertyName("_SomeOrdinaryName").index, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FastPropertyNameBuiltinTest,
    testing::Values(InternCase{"_Time", 0x40000000u + 68, "_Time"},
                    InternCase{"orvex_LightmapMatrix", 0x80000000u + 9, "orvex_LightmapMatrix"},
                    InternCase{"bump", 0xC0000000u + 7, "bump"},
                    InternCase{"orvex_World2Shadow0", 0x80000005u, "_World2Shadow"},
                    InternCase{"glstate_light0_diffuse", 0x40000000u, "orvex_LightColor0"},
                    InternCase{"glstate_light3_attenuation", 0x40000000u + 27, "orvex_LightAtten3"},
                    InternCase{"white_TexelSize", 0x40000000u + 106, "white_TexelSize"},
                    InternCase{"orvex_SpecCube_TexelSize", 0x40000000u + 126, "orvex_SpecCube_TexelSize"},
                    InternCase{"orvex_NHxRoughness_HDR", 0x40000000u + 146, "orvex_NHxRoughness_HDR"},
                    InternCase{"_PlanarReflectionTex2", 0xC0000000u + 23, "_PlanarReflectionTex2"}));

TEST_F(FastPropertyNameTest, OrdinaryNamesGetSequentialIdsAndARepeatAllocatesNothing)
{
    FastPropertyName first("_MainTex");
    FastPropertyName second("_Color");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    const char* stored = FastPropertyName::GetName(0);
    FastPropertyName again("_MainTex");
    EXPECT_EQ(again.index, 0);
    // The same stored copy answers: the repeat made no new entry.
    EXPECT_EQ(FastPropertyName::GetName(0), stored);
    EXPECT_STREQ(FastPropertyName::GetName(1), "_Color");
    EXPECT_EQ(FastPropertyName("_Third").index, 2);
}

TEST_F(FastPropertyNameTest, PerObjectMatricesGetOrdinaryIds)
{
    FastPropertyName mvp("glstate_matrix_mvp");
    EXPECT_EQ(mvp.index, 0);
    EXPECT_FALSE(mvp.IsBuiltin());
    EXPECT_STREQ(mvp.GetName(), "glstate_matrix_mvp");
}

TEST_F(FastPropertyNameTest, UnknownIdsAreNoninit)
{
    FastPropertyName("_Only");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(12345), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000005u)), "_World2Shadow");
    // A tagged index past its table was never handed out either.
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u + 24)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x40000000u + 180)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000000u + 17)), "<noninit>");
    EXPECT_FALSE(FastPropertyName().IsValid());
}

TEST_F(FastPropertyNameTest, NameHashIsTheMaskedCrc)
{
    EXPECT_EQ(FastPropertyName::NameHash("abc"), 0x052441c2u);
    EXPECT_EQ(FastPropertyName::NameHash(""), 0u);
}

TEST_F(FastPropertyNameTest, FindByNameHashAnswersTheLaterNameInStrcmpOrder)
{
    // Two names of one 28-bit hash (their full CRC-32s differ in the top four bits).
    const std::string a = "_Prop3985819";
    const std::string b = "_Prop4420602";
    ASSERT_EQ(FastPropertyName::NameHash(a.c_str()), 0x0fc87d9au);
    ASSERT_EQ(FastPropertyName::NameHash(b.c_str()), 0x0fc87d9au);
    ASSERT_LT(a, b);
    FastPropertyName later(b.c_str());
    FastPropertyName earlier(a.c_str());
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash(a.c_str())), later.index);
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_NotInterned")), -1);
    // Built-in names are searched too.
    FastPropertyName time("_Time");
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_Time")), time.index);
}
} // namespace
