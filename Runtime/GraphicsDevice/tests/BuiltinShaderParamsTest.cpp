/*
 * Checks the tables that turn builtin shader parameter names into indices and back, then the
 * structures around them: object-matrix slots, the initial value block, vertex channel bindings
 * and layouts, and the vertex declaration cache. The name lookups need their tables built first,
 * which the fixture does around each of its tests. The remaining tests build their own local data
 * and use no fixture.
 */
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexDeclarationCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{
// The lookup tables are reached through static calls and not through an object, so they are
// created before each test and destroyed after it. A test that calls the Find functions belongs on
// this fixture.
class BuiltinLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { BuiltinParamLookups::Create(); }
    void TearDown() override { BuiltinParamLookups::Destroy(); }
};

enum Kind
{
    kObj,
    kVec,
    kMat,
    kTex
};
struct LookupRow
{
    Kind kind;
    const char* name;
    bool found;
    int index;
};

// Sends one row to the lookup for its kind, so a single table of cases can cover all four. The
// final return is reached only by a value outside the enum.
bool Lookup(Kind kind, const char* name, int* index)
{
    switch (kind)
    {
    case kObj: return FindBuiltinObjectMatrixParam(name, index);
    case kVec: return FindBuiltinVectorParam(name, index);
    case kMat: return FindBuiltinMatrixParam(name, index);
    case kTex: return FindBuiltinTexParam(name, index);
    }
    return false;
}
} // namespace

TEST_F(BuiltinLookupTest, NamesAndAliasesFindTheirIndex)
{
    // A name and its alias must give the same index: orvex_World2Shadow0 and _World2Shadow are
    // both 5, and orvex_World2Shadow3 is three further on, at 8. Rows with found set to false
    // expect the index to stay at -1.
    const LookupRow rows[] = {
        {kMat, "orvex_World2Shadow0", true, 5}, {kMat, "_World2Shadow", true, 5},
        {kMat, "orvex_World2Shadow3", true, 8}, {kMat, "orvex_CameraInvProjection", true, 16},
        {kVec, "glstate_light2_position", true, 10}, {kVec, "orvex_lightcolor0", false, -1},
        {kVec, "_glesLightColor7", true, 179},   {kVec, "orvex_LODFade", true, kShaderVecLODFade},
        {kVec, "_ProjectionParams", true, kShaderVecProjectionParams}, {kVec, "", false, -1},
        {kObj, "_glesNormalMatrix", true, 6},    {kObj, "orvex_MatrixV", false, -1},
        {kTex, "_PlanarReflectionTex2", true, 23}, {kTex, "white", true, 0},
    };
    for (const auto& row : rows)
    {
        // Reset for every row, so a hit from the row before cannot pass as the result of this one.
        int index = -1;
        EXPECT_EQ(Lookup(row.kind, row.name, &index), row.found) << row.name;
        EXPECT_EQ(index, row.index) << row.name;
    }
    EXPECT_STREQ(BuiltinShaderParamName(kShaderVecLightmapST), "orvex_LightmapST");
    EXPECT_STREQ(BuiltinShaderMatrixParamName(kShaderMatLightmap), "orvex_LightmapMatrix");
    EXPECT_STREQ(BuiltinShaderTexParamName(13), "orvex_DynamicDirectionality");
    // the indices the engine writes by name
    const std::pair<int, const char*> vectors[] = {
        {kShaderVecWorldSpaceCameraPos, "_WorldSpaceCameraPos"},
        {kShaderVecScreenParams, "_ScreenParams"},
        {kShaderVecZBufferParams, "_ZBufferParams"},
        {kShaderVecOrthoParams, "orvex_OrthoParams"},
        {kShaderVecTime, "_Time"},
        {kShaderVecSinTime, "_SinTime"},
        {kShaderVecCosTime, "_CosTime"},
        {kShaderVecPiTime, "_PiTime"},
        {kShaderVecDeltaTime, "orvex_DeltaTime"},
        {kShaderVecColorSpaceGrey, "orvex_ColorSpaceGrey"},
        {kShaderVecColorSpaceDouble, "orvex_ColorSpaceDouble"},
        {kShaderVecColorSpaceLuminance, "orvex_ColorSpaceLuminance"},
        {kShaderVecLightGammaCorrectionConsts, "orvex_LightGammaCorrectionConsts"},
        {kShaderVecColorSpaceDielectricSpec, "orvex_ColorSpaceDielectricSpec"},
    };
    // The opposite direction to the rows above: the constant goes in and the exact name must come
    // out, which catches a table entry that has moved away from its constant.
    for (const auto& [index, name] : vectors)
        EXPECT_STREQ(BuiltinShaderParamName(index), name);
    const std::pair<int, const char*> matrices[] = {
        {kShaderMatWorldToCamera, "_WorldToCamera"},
        {kShaderMatCameraToWorld, "_CameraToWorld"},
        {kShaderMatCameraProjection, "orvex_CameraProjection"},
        {kShaderMatCameraInvProjection, "orvex_CameraInvProjection"},
    };
    for (const auto& [index, name] : matrices)
        EXPECT_STREQ(BuiltinShaderMatrixParamName(index), name);
    EXPECT_STREQ(BuiltinShaderObjectMatrixParamName(0), "glstate_matrix_mvp");
    // every table name finds its own index (no alias shadows a name)
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // If two entries shared a name, at least one of them would get the other's index here.
        // ASSERT_TRUE ends the test at the first name that is not found.
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(BuiltinShaderParamName(i), &index));
        EXPECT_EQ(index, i);
    }
}

TEST(BuiltinObjectMatrixSlotTest, OnlyPerObjectNamesFillASlot)
{
    BuiltinObjectMatrixSlot slots[kShaderInstanceMatCount];
    // The name alone picks the slot: _Object2World goes to slot 2, while 12 is the parameter index
    // stored in it.
    EXPECT_TRUE(SetBuiltinObjectMatrixSlot(slots, "_Object2World", 12, 4, 4, 1));
    EXPECT_EQ(slots[2].index, 12);
    EXPECT_EQ(slots[2].rows, 4);
    EXPECT_EQ(slots[2].constantBufferWord, 1);
    // An unknown name must return false and also write nothing, which the loop below confirms by
    // finding -1 in every slot but 2.
    EXPECT_FALSE(SetBuiltinObjectMatrixSlot(slots, "_Unknown", 1, 1, 1, 1));
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        if (i != 2)
        {
            EXPECT_EQ(slots[i].index, -1);
        }
    }
}

TEST(BuiltinParamValuesTest, InitialBlock)
{
    static BuiltinShaderParamValues block;
    // Fills the block with a pattern that is neither 0 nor 1 as a float, so the zeros expected
    // below must have been written by InitBuiltinParamValues and cannot be leftover memory.
    std::memset(&block, 0x7F, sizeof(block));
    InitBuiltinParamValues(block);
    EXPECT_EQ(block.vectors[8].x, 1.0f);
    EXPECT_EQ(block.vectors[15].x, 1.0f);
    EXPECT_EQ(block.vectors[15].y, 0.0f);
    EXPECT_EQ(block.vectors[16].x, 0.0f);
    EXPECT_EQ(block.matrices[16][15], 0.0f);
}

TEST(VertexChannelBindingsTest, BindUnbindAndNames)
{
    VertexChannelBindings b;
    // A negative slot records that the channel is used without feeding an input: bit 3 is set in
    // channelMask and inputMask stays 0.
    b.Bind(3, -1);
    EXPECT_EQ(b.channelMask, 1u << 3);
    EXPECT_EQ(b.inputMask, 0u);
    // The masks count different things: channel 2 sets bit 2 of channelMask, slot 1 sets bit 1 of
    // inputMask, which is the value 2.
    b.Bind(2, 1);
    EXPECT_EQ(b.slots[1], 2);
    EXPECT_EQ(b.inputMask, 2u);
    b.Bind(40, 5); // no channel bit past 31
    EXPECT_EQ(b.channelMask, (1u << 3) | (1u << 2));
    // Slot 5 was still marked as an input by the call with channel 40, so inputMask goes from 34
    // (bits 1 and 5) to 32.
    b.Unbind(1);
    EXPECT_EQ(b.slots[1], VertexChannelBindings::kNone);
    EXPECT_EQ(b.inputMask, 1u << 5);
    EXPECT_EQ(b.channelMask, (1u << 3) | (1u << 2)) << "unbinding keeps the channel mask";

    // Upper case is accepted for some names but not for others: VERTEX and Tangent resolve,
    // TEXCOORD0 does not.
    const std::pair<const char*, int> names[] = {{"normal", 1}, {"texcoord1", 4}, {"TEXCOORD0", -1},
                                                 {"Tangent", 7}, {"VERTEX", 0},   {"", -1}};
    for (const auto& [name, index] : names)
        EXPECT_EQ(VertexChannelIndexFromName(name), index) << name;
}

TEST(VertexChannelLayoutTest, LayoutsCompareBytewise)
{
    VertexChannelLayout a, b;
    EXPECT_TRUE(a == b);
    b.channels[7].dimension = 1;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // Channel 7 still makes b the larger one, but channel 0 comes earlier in memory, so the order
    // turns round.
    a.channels[0].stream = 1;
    EXPECT_TRUE(b < a) << "the first differing byte decides";
}

namespace
{
// Creates real declarations and counts both ends of their life. Clear() has to run in this
// destructor: once the base destructor runs, virtual calls no longer reach the
// DestroyVertexDeclaration defined here.
struct CountingDeclarationCache : VertexDeclarationCache
{
    ~CountingDeclarationCache() override { Clear(); }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout&) override
    {
        ++created;
        return new VertexDeclaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }
    int created = 0;
    int destroyed = 0;
};
} // namespace

TEST(VertexDeclarationCacheTest, OneDeclarationPerLayout)
{
    CountingDeclarationCache cache;
    VertexChannelLayout a, b;
    b.channels[kShaderChannelNormal].dimension = 3;
    VertexDeclaration* first = cache.GetVertexDeclaration(a);
    // Three requests for two different layouts: the repeated one must return the same pointer,
    // which leaves created at 2.
    EXPECT_EQ(cache.GetVertexDeclaration(a), first);
    EXPECT_NE(cache.GetVertexDeclaration(b), first);
    EXPECT_EQ(cache.created, 2);
    // The cache destructor calls Clear() again later, when no entries are left, so no declaration
    // is deleted twice.
    cache.Clear();
    EXPECT_EQ(cache.destroyed, 2);
    EXPECT_EQ(cache.GetCount(), 0u);
}
