// Light: its stored form (type tree, round trips, old versions, the renamed bounce field), the
// consistency repairs, the derived values, the active light list and the halo and flare entries.
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/LightAttenuation.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Slot of the manager table that the default cookie test fills with its own settings and then puts
// back.
constexpr int kRenderSettingsManagerIndex = 19;

// A plain function, because the colour space source is installed by address and asked through that
// pointer.
int LinearColorSpaceForLightTests()
{
    return kLinearColorSpace;
}

// Linear colour space for the scope of a test.
struct LinearColorSpaceScope
{
    // The destructor sets the source to null and does not bring back an earlier one, so these
    // scopes must not be nested: the end of an inner scope would end the outer one's linear space
    // too.
    LinearColorSpaceScope() { SetActiveColorSpaceSource(&LinearColorSpaceForLightTests); }
    ~LinearColorSpaceScope() { SetActiveColorSpaceSource(nullptr); }
};

// Joins the writer's fixed-size blocks into one contiguous array. Byte i lies in block i /
// kBlockSize at offset i % kBlockSize. WriteLight calls this only after CompleteWriting, so that
// the length and the blocks cover the whole light.
std::vector<uint8_t> LightBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Serializes the light alone, with no file header around it. The two byte orders enter through
// different methods, the swapped one through the generic Transfer and the native one through
// TransferStreamWrite, so the round trip test covers both entry points.
std::vector<uint8_t> WriteLight(Light& light, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        light.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        light.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return LightBlocks(writer);
}

// Reads bytes that WriteLight made, with the same value of swapped, and returns what EndRead
// reports. The round trip test compares that with the length written, which shows a field read too
// short or too long.
size_t ReadLight(Light& light, const std::vector<uint8_t>& bytes, bool swapped)
{
    std::vector<uint8_t> copy(bytes);
    // One spare byte keeps the buffer non-empty even for empty input, and keeps the end offset,
    // bytes.size(), a valid index inside the single block. The cacher is given both the true
    // length and the padded size.
    copy.resize(bytes.size() + 1);
    // The cacher takes a table of block pointers. This local is a table of one entry, so it and
    // the copy have to live until EndRead.
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        light.TransferStreamReadSwapped(transfer);
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    light.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// Builds the tree from a live light. Clearing first lets a caller pass a tree that already has
// nodes.
void LightTree(Light& light, TypeTree& tree)
{
    tree.Clear();
    TypeTreeTransfer transfer(tree, 0, &light, sizeof(Light));
    light.TransferTypeTree(transfer);
}

// Reads the bytes as the tree describes them instead of in the fixed current order. The tests use
// this to pose as old data: they edit a version or a name in the tree and leave the bytes as
// today's writer made them.
void SafeReadLight(Light& light, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    light.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// The flags a class sets; the generator adds the alignment and flow-style bits itself.
uint32_t ClassFlags(const TypeTreeNode& node)
{
    // Example: m_ActuallyLightmapped carries the alignment bit 0x4000 on top of its own 0x800001.
    // With the three generated bits masked out it compares equal to 0x800001, and the alignment
    // bit is checked separately on the raw flags.
    return node.m_MetaFlag & ~uint32_t(0x4000 | 0x8000 | 0x200000);
}

// An empty fixture that gives the plain tests their own suite name. The parameterized suites
// derive from the same base, which supplies the light factories, the logged errors and the
// recording halo and flare managers.
class LightTest : public LightTestBase
{
};

// --- Stored form ---------------------------------------------------------------------------------

TEST_F(LightTest, TypeTreeMatchesTheGoldenFieldList)
{
    Light* light = MakeLight(kLightPoint);
    TypeTree tree;
    LightTree(*light, tree);
    EXPECT_EQ(tree.Root().Node().m_Version, 6);
    EXPECT_STREQ(tree.Root().Type(), "Light");

    // One expected node. The flags are compared after ClassFlags, and the size is the node's
    // stored byte size.
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags;
        int32_t size;
    };
    // The order of the rows is part of the check, because the walk below steps from sibling to
    // sibling: an inserted, dropped or moved field fails here. The composite sizes are sums of
    // their children: four floats make 16 for the colour, two ints and three floats make 20 for
    // the shadows, and a 4-byte file ID with an 8-byte path ID makes 12 for a reference.
    const Field golden[] = {
        {"m_Type", "int", 0x800, 4},
        {"m_Color", "ColorRGBA", 0x800, 16},
        {"m_Intensity", "float", 0, 4},
        {"m_Range", "float", 0x800, 4},
        {"m_SpotAngle", "float", 0x800, 4},
        {"m_CookieSize", "float", 0, 4},
        {"m_Shadows", "ShadowSettings", 0, 20},
        {"m_Cookie", "PPtr<Texture>", 0, 12},
        {"m_DrawHalo", "bool", 0x800, 1},
        {"m_ActuallyLightmapped", "bool", 0x800001, 1},
        {"m_Flare", "PPtr<Flare>", 0, 12},
        {"m_RenderMode", "int", 0, 4},
        {"m_CullingMask", "BitField", 0, 4},
        {"m_Lightmapping", "int", 0, 4},
        {"m_BounceIntensity", "float", 0, 4},
    };
    // After the behaviour's "m_GameObject" and "m_Enabled".
    TypeTreeIterator it = tree.Root().FirstChild();
    ASSERT_STREQ(it.Name(), "m_GameObject");
    it = it.NextSibling();
    ASSERT_STREQ(it.Name(), "m_Enabled");
    it = it.NextSibling();
    for (const Field& field : golden)
    {
        // Stops the test when the tree has fewer fields than the table, before the name and type
        // of a null iterator are read.
        ASSERT_FALSE(it.IsNull()) << field.name;
        EXPECT_STREQ(it.Name(), field.name);
        EXPECT_STREQ(it.Type(), field.type) << field.name;
        EXPECT_EQ(ClassFlags(it.Node()), field.flags) << field.name;
        EXPECT_EQ(it.Node().m_ByteSize, field.size) << field.name;
        it = it.NextSibling();
    }
    // The message is only built when the check fails, and then the iterator points at a real node,
    // so reading its name there is fine.
    EXPECT_TRUE(it.IsNull()) << "a field past the fifteen: " << it.Name();

    // The stream is aligned after the second bool.
    TypeTreeIterator lightmapped = FindTypeTreeNodeByPath(tree.Root(), "m_ActuallyLightmapped");
    // Uses the raw flag, since ClassFlags would hide this bit. Counted from m_Type, 68 bytes come
    // before the two bools, which end at 70. Aligning to 4 moves the flare reference to 72.
    EXPECT_NE(lightmapped.Node().m_MetaFlag & 0x4000u, 0u);

    TypeTreeIterator mask = FindTypeTreeNodeByPath(tree.Root(), "m_CullingMask");
    // The mask has a version of its own, independent of the root's 6.
    EXPECT_EQ(mask.Node().m_Version, 2);
    TypeTreeIterator bits = mask.FirstChild();
    EXPECT_STREQ(bits.Name(), "m_Bits");
    EXPECT_STREQ(bits.Type(), "unsigned int");
    EXPECT_EQ(ClassFlags(bits.Node()), 0x400001u);

    const char* shadowNames[] = {"m_Type", "m_Resolution", "m_Strength", "m_Bias", "m_NormalBias"};
    const char* shadowTypes[] = {"int", "int", "float", "float", "float"};
    // Walks the children in stream order. Only the shadow type carries 0x800, the other four have
    // no class flags.
    TypeTreeIterator shadow = FindTypeTreeNodeByPath(tree.Root(), "m_Shadows").FirstChild();
    for (int i = 0; i < 5; ++i, shadow = shadow.NextSibling())
    {
        ASSERT_FALSE(shadow.IsNull());
        EXPECT_STREQ(shadow.Name(), shadowNames[i]);
        EXPECT_STREQ(shadow.Type(), shadowTypes[i]);
        EXPECT_EQ(ClassFlags(shadow.Node()), i == 0 ? 0x800u : 0u) << shadowNames[i];
    }

    TypeTreeIterator cookie = FindTypeTreeNodeByPath(tree.Root(), "m_Cookie").FirstChild();
    EXPECT_STREQ(cookie.Name(), "m_FileID");
    EXPECT_STREQ(cookie.NextSibling().Name(), "m_PathID");
    EXPECT_STREQ(cookie.NextSibling().Type(), "SInt64");
}

TEST_F(LightTest, RoundTripsInBothByteOrders)
{
    // The source is a spot light and the target starts as a point light, so the type checked below
    // can only have come from the stream. The float comparisons are exact because the bits are
    // stored and read back without any conversion.
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        Light* source = MakeLight(kLightSpot);
        source->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        source->SetIntensity(2.5f);
        source->SetRange(42.0f);
        source->SetSpotAngle(55.0f);
        source->SetCookieSize(7.0f);
        ShadowSettings shadows;
        shadows.m_Type = ShadowSettings::kShadowSoft;
        shadows.m_Resolution = 2;
        shadows.m_Strength = 0.6f;
        shadows.m_Bias = 0.2f;
        shadows.m_NormalBias = 1.5f;
        source->SetShadows(shadows);
        source->SetDrawHalo(true);
        source->SetActuallyLightmapped(true);
        source->SetRenderMode(kLightRenderModeImportant);
        // The bytes of this mask differ when reversed: a swap done on one side only would give
        // 0xF000FF00.
        source->SetCullingMask(0x00FF00F0u);
        source->SetLightmappingMode(kLightmappingBakedOnly);
        source->SetBounceIntensity(0.3f);

        const std::vector<uint8_t> bytes = WriteLight(*source, swapped);
        Light* copy = MakeLight(kLightPoint);
        // The read has to use up exactly what was written. A mismatch here points at a read and
        // write path that disagree on layout, even when the values happen to match.
        EXPECT_EQ(ReadLight(*copy, bytes, swapped), bytes.size());
        EXPECT_EQ(copy->GetType(), kLightSpot);
        EXPECT_EQ(copy->GetColor(), source->GetColor());
        EXPECT_EQ(copy->GetIntensity(), 2.5f);
        EXPECT_EQ(copy->GetRange(), 42.0f);
        EXPECT_EQ(copy->GetSpotAngle(), 55.0f);
        EXPECT_EQ(copy->GetCookieSize(), 7.0f);
        EXPECT_EQ(copy->GetShadows().m_Type, ShadowSettings::kShadowSoft);
        EXPECT_EQ(copy->GetShadows().m_Resolution, 2);
        EXPECT_EQ(copy->GetShadows().m_Strength, 0.6f);
        EXPECT_EQ(copy->GetShadows().m_Bias, 0.2f);
        EXPECT_EQ(copy->GetShadows().m_NormalBias, 1.5f);
        EXPECT_TRUE(copy->GetDrawHalo());
        EXPECT_TRUE(copy->GetActuallyLightmapped());
        EXPECT_EQ(copy->GetRenderMode(), kLightRenderModeImportant);
        EXPECT_EQ(copy->GetCullingMask(), 0x00FF00F0u);
        EXPECT_EQ(copy->GetLightmappingMode(), kLightmappingBakedOnly);
        EXPECT_EQ(copy->GetBounceIntensity(), 0.3f);
    }
}

// Stored data of an older version: the light's own tree with the root version changed.
struct OldVersionCase
{
    const char* name;
    int version;
    // Whether linear colour space is active during the read. The source light is always set up
    // outside it.
    bool linear;
    float storedIntensity;
    float expectedIntensity;
    float expectedCookieSize; // spot angle 45, stored cookie size 3
};

class LightOldVersionTest : public LightTestBase, public ::testing::WithParamInterface<OldVersionCase>
{
};

// Writes a current light, relabels its tree as an older version and reads it into a fresh light.
// As the bytes keep today's layout, a difference between stored and expected values comes from the
// version conversions alone.
TEST_P(LightOldVersionTest, ConvertsOnRead)
{
    const OldVersionCase& c = GetParam();
    Light* source = MakeLight(kLightSpot);
    source->SetSpotAngle(45.0f);
    source->SetCookieSize(3.0f);
    source->SetIntensity(c.storedIntensity);
    TypeTree tree;
    LightTree(*source, tree);
    // Node 0 is the root, which holds the version of the Light itself. The versions of nested
    // types such as the culling mask stay as they are.
    tree.NodeAt(0).m_Version = SInt16(c.version);
    const std::vector<uint8_t> bytes = WriteLight(*source, false);

    Light* copy = MakeLight(kLightPoint);
    {
        // Allocated on the heap so that the scope can be conditional. It has to span the read,
        // because the intensity conversion depends on the active colour space, and it is deleted
        // before the results are checked.
        LinearColorSpaceScope* linear = c.linear ? new LinearColorSpaceScope() : nullptr;
        SafeReadLight(*copy, tree, bytes);
        delete linear;
    }
    EXPECT_NEAR(copy->GetIntensity(), c.expectedIntensity, 1e-6f);
    EXPECT_EQ(copy->GetCookieSize(), c.expectedCookieSize);
    EXPECT_EQ(copy->GetSpotAngle(), 45.0f);
}

// Version 6 passes through unchanged. Older gamma data doubles: 0.5 becomes 1. Older linear data
// fits doubling first and then converting from linear to gamma: 0.5 gives 1, which stays 1, and
// 0.001 gives 0.002, on the straight part of the curve, so 0.002 x 12.92 = 0.02584. Version 2 also
// replaces the stored cookie size 3 by twice the spot angle, 2 x 45 = 90.
INSTANTIATE_TEST_SUITE_P(Versions, LightOldVersionTest,
                         ::testing::Values(OldVersionCase{"Current", 6, false, 0.5f, 0.5f, 3.0f},
                                           OldVersionCase{"CurrentLinear", 6, true, 0.5f, 0.5f, 3.0f},
                                           OldVersionCase{"V2CookieFromCone", 2, false, 0.5f, 1.0f, 90.0f},
                                           OldVersionCase{"V5GammaDoubles", 5, false, 0.5f, 1.0f, 3.0f},
                                           OldVersionCase{"V5LinearHalf", 5, true, 0.5f, 1.0f, 3.0f},
                                           OldVersionCase{"V5LinearSmall", 5, true, 0.001f, 0.02584f, 3.0f}),
                         [](const ::testing::TestParamInfo<OldVersionCase>& info) { return info.param.name; });

// Data that stores the bounce under its earlier name must still land in the bounce intensity.
TEST_F(LightTest, OldBounceFieldNameFillsTheBounceIntensity)
{
    Light* source = MakeLight(kLightPoint);
    source->SetBounceIntensity(0.3f);
    TypeTree tree;
    LightTree(*source, tree);
    TypeTreeIterator bounce = FindTypeTreeNodeByPath(tree.Root(), "m_BounceIntensity");
    ASSERT_FALSE(bounce.IsNull());
    // Only the name in the tree changes. The value stays at the same place in the bytes and the
    // root version stays at 6, so the old name has to be accepted by name matching, not by a
    // version check.
    tree.SetName(bounce, "m_IndirectIntensity");
    const std::vector<uint8_t> bytes = WriteLight(*source, false);

    Light* copy = MakeLight(kLightPoint);
    SafeReadLight(*copy, tree, bytes);
    EXPECT_EQ(copy->GetBounceIntensity(), 0.3f);
}

// --- Consistency ---------------------------------------------------------------------------------

enum class CookieKind
{
    None,
    Square2D,
    // Not square: made as 100 x 50, which a spot light refuses.
    Wide2D,
    Cube,
};

struct ConsistencyCase
{
    const char* name;
    LightType type;
    float spotAngle;
    int lightmapping;
    CookieKind cookie;
    float expectedSpotAngle;
    int expectedLightmapping;
    // False also for the rows that set no cookie, as the check only asks whether the light has one
    // afterwards.
    bool cookieKept;
    bool logsSquareError;
};

// The bool picks the way in: true goes through AfterLoad, false calls CheckConsistency directly.
class LightConsistencyTest : public LightTestBase, public ::testing::WithParamInterface<std::tuple<ConsistencyCase, bool>>
{
};

// Puts one bad or good value on a light and expects the same repair from both ways in, so loading
// a light must include the consistency check.
TEST_P(LightConsistencyTest, Repairs)
{
    const ConsistencyCase& c = std::get<0>(GetParam());
    const bool throughAfterLoad = std::get<1>(GetParam());
    Light* light = MakeLight(c.type);
    light->SetSpotAngle(c.spotAngle);
    light->SetLightmappingMode(c.lightmapping);
    Texture* cookie = nullptr;
    switch (c.cookie)
    {
    case CookieKind::None:
        break;
    case CookieKind::Square2D:
        cookie = MakeTexture(32, 32);
        break;
    case CookieKind::Wide2D:
        cookie = MakeTexture(100, 50);
        break;
    case CookieKind::Cube:
        cookie = MakeCubemap(16);
        break;
    }
    // The light refers to its cookie by instance ID, so the texture has to exist and be registered
    // before this.
    if (cookie != nullptr)
        light->SetCookie(PPtr<Texture>(cookie->GetInstanceID()));

    if (throughAfterLoad)
        light->AfterLoad(0);
    else
        light->CheckConsistency();

    EXPECT_EQ(light->GetSpotAngle(), c.expectedSpotAngle);
    EXPECT_EQ(light->GetLightmappingMode(), c.expectedLightmapping);
    EXPECT_EQ(light->GetCookie() != nullptr, c.cookieKept);
    if (c.logsSquareError)
    {
        // Exactly one entry: the message must not be repeated when the check runs as part of
        // AfterLoad. The assert also guards the index below.
        ASSERT_EQ(LoggedErrors().size(), 1u);
        EXPECT_EQ(LoggedErrors()[0], "Spotlight cookies must be square (width and height must be equal)");
    }
    else
        EXPECT_TRUE(LoggedErrors().empty());
}

// Eleven rows, each run both ways, make 22 tests. Spot angles are kept within 1 to 179.
// Lightmapping modes 0 and 3 fall back to 4, while 2 is kept. A point light keeps only a cubemap
// and a directional light only a 2D texture, and both drop the wrong kind silently. A spot light
// needs a square 2D texture, and refusing the 100 x 50 one logs an error.
INSTANTIATE_TEST_SUITE_P(
    Table, LightConsistencyTest,
    ::testing::Combine(
        ::testing::Values(
            ConsistencyCase{"SpotAngleZero", kLightSpot, 0.0f, 4, CookieKind::None, 1.0f, 4, false, false},
            ConsistencyCase{"SpotAngleTwoHundred", kLightSpot, 200.0f, 4, CookieKind::None, 179.0f, 4, false, false},
            ConsistencyCase{"LightmappingThree", kLightPoint, 30.0f, 3, CookieKind::None, 30.0f, 4, false, false},
            ConsistencyCase{"LightmappingZero", kLightPoint, 30.0f, 0, CookieKind::None, 30.0f, 4, false, false},
            ConsistencyCase{"LightmappingBakedKept", kLightPoint, 30.0f, 2, CookieKind::None, 30.0f, 2, false, false},
            ConsistencyCase{"PointDrops2DCookie", kLightPoint, 30.0f, 4, CookieKind::Square2D, 30.0f, 4, false, false},
            ConsistencyCase{"PointKeepsCube", kLightPoint, 30.0f, 4, CookieKind::Cube, 30.0f, 4, true, false},
            ConsistencyCase{"DirectionalKeeps2D", kLightDirectional, 30.0f, 4, CookieKind::Square2D, 30.0f, 4, true,
                            false},
            ConsistencyCase{"DirectionalDropsCube", kLightDirectional, 30.0f, 4, CookieKind::Cube, 30.0f, 4, false,
                            false},
            ConsistencyCase{"SpotDropsWideCookie", kLightSpot, 30.0f, 4, CookieKind::Wide2D, 30.0f, 4, false, true},
            ConsistencyCase{"SpotKeepsSquareCookie", kLightSpot, 30.0f, 4, CookieKind::Square2D, 30.0f, 4, true,
                            false}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ConsistencyCase, bool>>& info) {
        // The suffix keeps the names unique, as every row occurs twice: SpotAngleZeroCheck and
        // SpotAngleZeroAfterLoad.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "AfterLoad" : "Check");
    });

// Out-of-range values are moved to the nearest limit, not reset to a default: bias 11 becomes 10,
// and the negative range, cookie size and normal bias become 0.
TEST_F(LightTest, ConsistencyClampsRangesAndBiases)
{
    Light* light = MakeLight(kLightSpot);
    light->SetRange(-3.0f);
    light->SetCookieSize(-1.0f);
    // The setter stores a type past the last one as it is. The check then brings 7 down to the
    // area light.
    light->SetType(7);
    ShadowSettings shadows;
    shadows.m_Bias = 11.0f;
    shadows.m_NormalBias = -1.0f;
    light->SetShadows(shadows);
    light->CheckConsistency();
    EXPECT_EQ(light->GetType(), kLightArea);
    EXPECT_EQ(light->GetRange(), 0.0f);
    EXPECT_EQ(light->GetCookieSize(), 0.0f);
    EXPECT_EQ(light->GetShadows().m_Bias, 10.0f);
    EXPECT_EQ(light->GetShadows().m_NormalBias, 0.0f);
}

// --- Derived values ------------------------------------------------------------------------------

TEST_F(LightTest, IntensityIsClampedIntoZeroToEight)
{
    // Here the setter itself clamps, with no consistency check in between, unlike the light type.
    Light* light = MakeLight(kLightPoint);
    light->SetIntensity(-1.0f);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    light->SetIntensity(12.0f);
    EXPECT_EQ(light->GetIntensity(), 8.0f);
    light->SetIntensity(3.0f);
    EXPECT_EQ(light->GetIntensity(), 3.0f);
}

TEST_F(LightTest, ConeTermsAndFinalColourFollowTheSetters)
{
    Light* light = MakeLight(kLightSpot);
    // Both terms use half the cone angle: for 30 degrees, cot(15) = 3.732 and 1 / cos(15) = 1.035.
    // For 90 degrees, cot(45) = 1 and 1 / cos(45) = 1.414. They must be up to date right after the
    // setter.
    light->SetSpotAngle(30.0f);
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 3.7320507f, 1e-5f);
    EXPECT_NEAR(light->GetInvCosHalfSpotAngle(), 1.0352762f, 1e-6f);
    light->SetSpotAngle(90.0f);
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 1.0f, 1e-6f);
    EXPECT_NEAR(light->GetInvCosHalfSpotAngle(), 1.4142135f, 1e-6f);

    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    light->SetIntensity(2.0f);
    // In gamma space all four channels are multiplied by the intensity, alpha included: 0.5 x 2 =
    // 1.
    EXPECT_EQ(light->GetFinalColor(), ColorRGBAf(1.0f, 0.5f, 2.0f, 1.0f));
    {
        LinearColorSpaceScope linear;
        // Set inside the scope, so the final colour is worked out in linear space whether that
        // happens in the setter or in the getter. With intensity 1 the numbers below are the plain
        // gamma to linear conversion: 0.5 gives 0.2140 and 1 stays 1.
        light->SetIntensity(1.0f);
        const ColorRGBAf c = light->GetFinalColor();
        EXPECT_NEAR(c.r, 0.2140411f, 1e-6f);
        EXPECT_NEAR(c.g, 0.0508761f, 1e-6f);
        EXPECT_EQ(c.b, 1.0f);
        EXPECT_EQ(c.a, 0.5f); // alpha is never converted
    }
}

TEST_F(LightTest, LightTextureAndKeywordByKind)
{
    Texture2D* square = MakeTexture(16, 16);
    Cubemap* cube = MakeCubemap(16);

    // Without a cookie a directional light has no texture at all. Setting one has to switch the
    // texture, the matrix kind and the keyword together, because the shader variant and the matrix
    // it reads must agree.
    Light* directional = MakeLight(kLightDirectional);
    EXPECT_EQ(directional->GetLightTextureInstanceID(), 0);
    EXPECT_EQ(directional->GetTextureMatrixKind(), kLightTextureMatrixDirectional);
    EXPECT_EQ(directional->GetKeywordIndex(), kLightKeywordDirectional);
    directional->SetCookie(PPtr<Texture>(square->GetInstanceID()));
    EXPECT_EQ(directional->GetLightTextureInstanceID(), square->GetInstanceID());
    EXPECT_EQ(directional->GetTextureMatrixKind(), kLightTextureMatrixDirectionalCookie);
    EXPECT_EQ(directional->GetKeywordIndex(), kLightKeywordDirectionalCookie);

    Light* point = MakeLight(kLightPoint);
    EXPECT_EQ(point->GetTextureMatrixKind(), kLightTextureMatrixPoint);
    EXPECT_EQ(point->GetKeywordIndex(), kLightKeywordPoint);
    point->SetCookie(PPtr<Texture>(cube->GetInstanceID()));
    EXPECT_EQ(point->GetLightTextureInstanceID(), cube->GetInstanceID());
    EXPECT_EQ(point->GetKeywordIndex(), kLightKeywordPointCookie);

    // A spot light with a cookie uses the plain spot keyword. There is no switch to a cookie
    // variant as with the other two kinds.
    Light* spot = MakeLight(kLightSpot);
    spot->SetCookie(PPtr<Texture>(square->GetInstanceID()));
    EXPECT_EQ(spot->GetLightTextureInstanceID(), square->GetInstanceID());
    EXPECT_EQ(spot->GetTextureMatrixKind(), kLightTextureMatrixSpot);
    EXPECT_EQ(spot->GetKeywordIndex(), kLightKeywordSpot);

    // Exactly one light-kind bit, the others of word 0 untouched.
    uint32_t& word = GetGlobalShaderState().keywords.keywords.words[0];
    // The keyword word is process-wide state, so it is saved here and put back after the check, or
    // later tests would start with altered keywords.
    const uint32_t saved = word;
    // Starting with every bit set shows both effects: the light-kind bits are the low five (0x1F),
    // four of which must be cleared, and the upper 27 must survive.
    word = 0xFFFFFFFFu;
    point->SetLightKeywords();
    EXPECT_EQ(word, (0xFFFFFFFFu & ~0x1Fu) | (1u << kLightKeywordPointCookie));
    word = saved;
}

TEST_F(LightTest, VertexLightRecordByKind)
{
    Light* point = MakeLight(kLightPoint);
    point->GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    point->SetRange(5.0f);
    // The record is built lazily. The setters leave it invalid, GetVertexLight fills and validates
    // it, and moving the transform invalidates it again.
    EXPECT_FALSE(point->IsVertexLightValid());
    const GfxVertexLight& p = point->GetVertexLight();
    EXPECT_TRUE(point->IsVertexLightValid());
    EXPECT_EQ(p.type, kLightPoint);
    EXPECT_EQ(p.position[0], 1.0f);
    EXPECT_EQ(p.position[1], 2.0f);
    EXPECT_EQ(p.position[2], 3.0f);
    // The fourth component tells the kinds apart: 1 for a position, 0 for a direction. A spot
    // angle of -1 marks a light without a cone.
    EXPECT_EQ(p.position[3], 1.0f);
    EXPECT_EQ(p.quadAtten, 1.0f);
    EXPECT_EQ(p.spotAngle, -1.0f);
    EXPECT_EQ(p.range, 5.0f);
    point->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(point->IsVertexLightValid());

    Light* directional = MakeLight(kLightDirectional);
    const GfxVertexLight& d = directional->GetVertexLight();
    // For a directional light the position holds a direction. The transform is not rotated, so
    // this is forward along z, (0, 0, 1, 0).
    EXPECT_EQ(d.position[2], 1.0f);
    EXPECT_EQ(d.position[3], 0.0f);
    EXPECT_EQ(d.spotAngle, -1.0f);
    EXPECT_EQ(d.quadAtten, 0.0f);

    Light* spot = MakeLight(kLightSpot);
    spot->SetSpotAngle(40.0f);
    EXPECT_EQ(spot->GetVertexLight().spotAngle, 40.0f);
    EXPECT_EQ(spot->GetVertexLight().spotDirection[2], 1.0f);
    EXPECT_EQ(spot->GetVertexLight().spotDirection[3], 0.0f);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(LightTest, UnsupportedTypeInTheVertexRecordLogs)
{
    Light* light = MakeLight(kLightPoint);
    light->SetType(9); // only the consistency check clamps
    // Calls the computation directly, so the unclamped type reaches it. It must report the type
    // once instead of treating it as one of the known kinds.
    light->ComputeVertexLight();
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "Unsupported light type");
}

TEST_F(LightTest, SpotWithoutCookieTakesTheDefaultCookieOnlyWhenActiveAndEnabled)
{
    // The scene's render settings name the default cookie ("Soft.psd" once loaded).
    RenderSettings* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The slot may already hold a manager, which is put back at the end. The checks in between are
    // EXPECT and not ASSERT, so a failure cannot return early and leave the test's settings in the
    // table.
    Object* previous = ManagerPtrByIndex(kRenderSettingsManagerIndex);
    SetManagerPtrByIndex(kRenderSettingsManagerIndex, settings);
    Texture2D* soft = MakeTexture(32, 32);
    // Must come before the light is made, since the light is expected to have the default cookie
    // without further calls.
    settings->SetSpotCookieID(soft->GetInstanceID());

    Light* spot = MakeLight(kLightSpot);
    EXPECT_EQ(spot->GetLightTextureInstanceID(), soft->GetInstanceID());
    spot->SetEnabled(false);
    // Chooses the texture again after the light was disabled. A disabled spot light gives up the
    // default cookie, and an inactive one never takes it.
    spot->SetupLightTexture();
    EXPECT_EQ(spot->GetLightTextureInstanceID(), 0);
    Light* inactive = MakeInactiveLight(kLightSpot);
    EXPECT_EQ(inactive->GetLightTextureInstanceID(), 0);

    // The slot is restored before the settings are destroyed, otherwise the table would hold a
    // dangling pointer.
    SetManagerPtrByIndex(kRenderSettingsManagerIndex, previous);
    DestroySingleObject(settings);
}

TEST_F(LightTest, PointLightWithoutCookieTakesTheAttenuationTexture)
{
    // Without built-in textures there is no attenuation texture; the kind and keyword still hold.
    Light* point = MakeLight(kLightPoint);
    Texture2D* attenuation = GetAttenuationTexture();
    EXPECT_EQ(point->GetLightTextureInstanceID(), attenuation != nullptr ? attenuation->GetInstanceID() : 0);
    EXPECT_EQ(point->GetKeywordIndex(), kLightKeywordPoint);
}

TEST_F(LightTest, MovingALightRefreshesItsCachedTransform)
{
    Light* light = MakeLight(kLightPoint);
    // Only the transform is touched. The light has to pick up the change by itself, in both its
    // cached position and its cached inverse matrix, which maps the light's own position to the
    // origin.
    light->GetTransform().SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(light->GetWorldPosition().x, 4.0f);
    EXPECT_EQ(light->GetWorldPosition().z, 6.0f);
    const Vector3f local = light->GetWorldToLocalMatrix().MultiplyPoint3(Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_NEAR(local.x, 0.0f, 1e-6f);
    EXPECT_NEAR(local.y, 0.0f, 1e-6f);
    EXPECT_NEAR(local.z, 0.0f, 1e-6f);
}

TEST_F(LightTest, AttenuationCurves)
{
    // The argument is the squared distance over the squared range. The curve is 1 / (1 + 25x), so
    // 0.64 gives 1 / 17. Above 0.64 it is also faded linearly to 0 at the range: at 0.82 the
    // factor is (1 - 0.82) / (1 - 0.64) = 0.5 and the divisor is 1 + 25 x 0.82 = 21.5.
    EXPECT_NEAR(LightAttenuation(0.64f), 1.0f / 17.0f, 1e-6f);
    EXPECT_NEAR(LightAttenuation(0.82f), 0.5f / 21.5f, 1e-6f);
    EXPECT_EQ(LightAttenuation(1.0f), 0.0f);
    Light* light = MakeLight(kLightPoint);
    light->SetRange(10.0f);
    // Takes the squared distance itself: 100 over the squared range 100 is 1, which gives 1 / 26.
    // This version has no fade, so it is not 0 at the range.
    EXPECT_NEAR(light->AttenuateApprox(100.0f), 1.0f / 26.0f, 1e-7f);
}

// --- Active light list ---------------------------------------------------------------------------

TEST_F(LightTest, EnabledLightsAreListedOnceInOrder)
{
    // The list is global and may hold other lights, so the sizes are compared with this starting
    // count.
    const size_t before = GetActiveLightList().size();
    Light* first = MakeLight(kLightPoint);
    Light* second = MakeLight(kLightSpot);
    EXPECT_TRUE(first->IsInActiveLightList());
    EXPECT_EQ(GetActiveLightList().size(), before + 2);
    // Enabling a light that is already enabled must not list it twice.
    first->SetEnabled(true);
    first->SetEnabled(true);
    EXPECT_EQ(GetActiveLightList().size(), before + 2);

    first->SetEnabled(false);
    EXPECT_FALSE(first->IsInActiveLightList());
    // Enabling again appends at the end instead of going back to the old place, so the order
    // becomes second, first.
    first->SetEnabled(true);
    std::vector<Light*> order;
    for (Light* light : GetActiveLightList())
        order.push_back(light);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], second);
    EXPECT_EQ(order.back(), first);

    Light* inactive = MakeInactiveLight(kLightPoint);
    EXPECT_FALSE(inactive->IsInActiveLightList());

    // Destroying a listed light takes it out.
    DestroyObjectChecked(first, false);
    // Only the second light is left of those made here, as the inactive one was never listed. The
    // pointer first is dead from here on.
    EXPECT_EQ(GetActiveLightList().size(), before + 1);
}

TEST_F(LightTest, LightsOfTypeInLayer)
{
    Light* a = MakeLight(kLightPoint);
    Light* b = MakeLight(kLightPoint);
    Light* c = MakeLight(kLightSpot);
    // Limits this light to layer 3. The other point light keeps its initial mask, which has to
    // include both layers asked for below.
    b->SetCullingMask(1u << 3);
    (void)c;
    std::vector<Light*> layer3 = GetLightsOfTypeInLayer(kLightPoint, 3);
    std::vector<Light*> layer4 = GetLightsOfTypeInLayer(kLightPoint, 4);
    EXPECT_NE(std::find(layer3.begin(), layer3.end(), a), layer3.end());
    EXPECT_NE(std::find(layer3.begin(), layer3.end(), b), layer3.end());
    EXPECT_NE(std::find(layer4.begin(), layer4.end(), a), layer4.end());
    EXPECT_EQ(std::find(layer4.begin(), layer4.end(), b), layer4.end());
    // The mask has 32 bits, so 32 is the first layer out of range. It must give an empty list,
    // since shifting a 32-bit value by 32 is undefined.
    EXPECT_TRUE(GetLightsOfTypeInLayer(kLightPoint, 32).empty());
    for (Light* light : GetLightsOfTypeInLayer(kLightPoint, 3))
        EXPECT_EQ(light->GetType(), kLightPoint);
}

// --- Halos and flares ----------------------------------------------------------------------------

TEST_F(LightTest, HaloIsRegisteredWhileDrawnAndRemovedWhenDisabled)
{
    Light* light = MakeLight(kLightPoint);
    light->GetGameObjectPtr()->SetLayer(5);
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    light->SetRange(4.0f);
    light->SetDrawHalo(true);
    EXPECT_EQ(light->GetHaloHandle(), 1);
    ASSERT_FALSE(m_Halos.updates.empty());
    // The setters can each send an update. Only the last one has seen the layer, colour and range
    // together, so that is the one checked.
    const RecordingHaloManager::Update& u = m_Halos.updates.back();
    EXPECT_EQ(u.layerMask, 1u << 5);
    // Strength 0.5 without render settings: size 0.5 x range, colour x gamma(0.5), truncated.
    EXPECT_EQ(u.size, 2.0f);
    // The strength 0.5 in gamma is about 0.735. Red is 0.735 x 255 = 187.5, cut to 187, and green
    // at half of that is 93.8, cut to 93. Rounding instead would give 188 and 94.
    const float g = LinearToGammaSpace(0.5f);
    EXPECT_EQ(u.color.r, uint8_t(g * 255.0f));
    EXPECT_EQ(u.color.g, uint8_t(0.5f * g * 255.0f));
    EXPECT_EQ(u.color.b, 0);

    light->SetEnabled(false);
    // 0 stands for no halo, while a missing flare is -1.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    ASSERT_EQ(m_Halos.removed.size(), 1u);
    EXPECT_EQ(m_Halos.removed[0], 1);
}

TEST_F(LightTest, RefusedOrMissingHaloManagerLeavesNoHalo)
{
    // Set before the light is made, so no halo is ever granted and the handle must stay 0.
    m_Halos.refuse = true;
    Light* light = MakeLight(kLightPoint);
    light->SetDrawHalo(true);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_TRUE(m_Halos.updates.empty());
    SetHaloManagerInterface(nullptr);
    // Changing the range refreshes the halo, which has to cope with there being no manager at all.
    light->SetRange(3.0f);
    EXPECT_EQ(light->GetHaloHandle(), 0);
}

TEST_F(LightTest, DisablingAFlaredLightReleasesItsFlareOnce)
{
    Object* flare = MakeFlare();
    Light* light = MakeLight(kLightPoint);
    light->SetFlare(PPtr<Flare>(flare->GetInstanceID()));
    // Kept because the light forgets its handle when disabled, and the test must know that this
    // very entry was released.
    const int handle = light->GetFlareHandle();
    EXPECT_NE(handle, -1);
    EXPECT_EQ(m_Flares.adds, 1);
    ASSERT_FALSE(m_Flares.updates.empty());
    EXPECT_FALSE(m_Flares.updates.back().directional);
    EXPECT_EQ(m_Flares.updates.back().ignoreLayers, 6u);
    EXPECT_EQ(m_Flares.updates.back().brightness, 1.0f);
    EXPECT_EQ(m_Flares.updates.back().fadeSpeed, 3.0f);

    light->SetEnabled(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    ASSERT_EQ(m_Flares.deleted.size(), 1u);
    EXPECT_EQ(m_Flares.deleted[0], handle);
    light->SetRange(2.0f); // a later refresh of the disabled light releases nothing more
    EXPECT_EQ(m_Flares.deleted.size(), 1u);

    // Enabled again it takes one entry; the released one is the manager's to reuse.
    light->SetEnabled(true);
    // One add per time the flare is taken: the first when it was set, the second on enabling.
    // Refreshes in between only update the entry.
    EXPECT_EQ(m_Flares.adds, 2);
}

TEST_F(LightTest, DirectionalFlarePassesTheForwardDirection)
{
    Object* flare = MakeFlare();
    Light* light = MakeLight(kLightDirectional);
    // A quarter turn about y takes forward (0, 0, 1) to (1, 0, 0). For a directional flare that
    // vector is passed where a point light's flare has its position.
    light->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), float(M_PI) / 2.0f));
    light->SetFlare(PPtr<Flare>(flare->GetInstanceID()));
    ASSERT_FALSE(m_Flares.updates.empty());
    const RecordingFlareManager::Update& u = m_Flares.updates.back();
    EXPECT_TRUE(u.directional);
    EXPECT_NEAR(u.where.x, 1.0f, 1e-6f);
    EXPECT_NEAR(u.where.z, 0.0f, 1e-6f);
}

// --- Choosing the main light ---------------------------------------------------------------------

TEST_F(LightTest, BrightestLightRules)
{
    Light* plain = MakeLight(kLightDirectional);
    Light* shadowed = MakeLight(kLightDirectional);
    shadowed->SetIntensity(0.1f);
    ShadowSettings hard;
    hard.m_Type = ShadowSettings::kShadowHard;
    shadowed->SetShadows(hard);
    Light* const pair[] = {plain, shadowed};
    EXPECT_EQ(FindBrightestLight(pair, 2), 1); // 1.6 > 1

    Light* twin = MakeLight(kLightDirectional);
    Light* const equals[] = {plain, twin};
    // On a tie the first light in the array wins, so the result depends on the order of the input.
    EXPECT_EQ(FindBrightestLight(equals, 2), 0);

    Light* unimportant = MakeLight(kLightDirectional);
    unimportant->SetIntensity(8.0f);
    unimportant->SetRenderMode(kLightRenderModeNotImportant);
    Light* const withUnimportant[] = {unimportant, plain};
    // A light marked not important is left out however bright it is: 8 loses to the plain light.
    // If nothing else is given, the result is -1, the same as for an empty list, where a null
    // array is allowed.
    EXPECT_EQ(FindBrightestLight(withUnimportant, 2), 1);
    Light* const onlyUnimportant[] = {unimportant};
    EXPECT_EQ(FindBrightestLight(onlyUnimportant, 1), -1);
    EXPECT_EQ(FindBrightestLight(nullptr, 0), -1);

    // Takes no array: it picks from the enabled lights, which by now include the twin and the
    // unimportant light made above.
    EXPECT_EQ(FindMainDirectionalLight(false), shadowed);
    shadowed->SetIntensity(0.0f); // unusable, and no longer brighter
    // The plain light and its twin are equally bright, so this also relies on the plain one being
    // made, and therefore listed, first.
    EXPECT_EQ(FindMainDirectionalLight(true), plain);
}

TEST_F(LightTest, UsableForCamera)
{
    Light* light = MakeLight(kLightPoint);
    EXPECT_TRUE(light->IsUsableForCamera(1u));
    // The masks 2 and 1 share no bit, so the camera sees nothing this light reaches. Each later
    // step first puts back the value that the one before it spoiled, so that a single condition
    // decides.
    light->SetCullingMask(2u);
    EXPECT_FALSE(light->IsUsableForCamera(1u));
    light->SetCullingMask(0xFFFFFFFFu);
    light->SetActuallyLightmapped(true);
    EXPECT_FALSE(light->IsUsableForCamera(1u)); // mode 4, baked
    // A lightmapped light is only ruled out together with a baked mode. In auto mode it still
    // counts for the camera.
    light->SetLightmappingMode(kLightmappingAuto);
    EXPECT_TRUE(light->IsUsableForCamera(1u));
    // Not zero but too dim to count, so the test for darkness is a threshold above 0.
    light->SetIntensity(0.0005f);
    EXPECT_FALSE(light->IsUsableForCamera(1u));
    light->SetIntensity(1.0f);
    light->SetRange(0.0f);
    EXPECT_FALSE(light->IsUsableForCamera(1u));
    light->SetType(kLightArea);
    EXPECT_FALSE(light->IsUsableForCamera(1u));
}
} // namespace
