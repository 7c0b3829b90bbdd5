// The tree-wind asset's stored block (its type tree, its 1,376 bytes in either byte order and
// through the converting reader, the content hash over exactly those bytes) and the simulation's
// glides, curve sampling and constants.
#include "Runtime/SceneLighting/SpeedTreeWind.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks the wind asset in two halves. The asset tests produce objects through the fixture, write
// them to a flat byte vector, and compare the type tree, the last 1,376 bytes and the hash with
// what the readers give back. The simulation tests need no fixture: they build a wind state,
// change its settings, request a wind with SetWind, and move the clock with Advance, which takes
// an absolute time rather than a step. Direction, strength, phases and shader constants are read
// after an Advance, because that call brings them up to date.
class SpeedTreeWindAssetTest : public LightTestBase
{
protected:
    // The pointer is also put in the fixture's m_Objects list, and the tests here never destroy an
    // asset themselves.
    SpeedTreeWindAsset* MakeAsset()
    {
        auto* asset = static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(asset);
        return asset;
    }

    // Flattens the asset's native-order stream. The length is taken only after CompleteWriting.
    // The writer stores its data in separate blocks, so byte i is found in block i / kBlockSize at
    // offset i % kBlockSize.
    static std::vector<uint8_t> Written(SpeedTreeWindAsset& asset)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer write;
        write.SetupWrite(writer);
        asset.TransferStreamWrite(write);
        write.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }

    // Builds the type tree from the source itself, so stored and current layouts agree and the
    // converting reader should use each byte; the closing check compares its end position with the
    // size.
    static void SafeReadFrom(SpeedTreeWindAsset& source, SpeedTreeWindAsset& target)
    {
        TypeTree tree;
        TypeTreeTransfer treeTransfer(tree, 0, &source, sizeof(SpeedTreeWindAsset));
        source.TransferTypeTree(treeTransfer);
        std::vector<uint8_t> bytes = Written(source);
        const size_t size = bytes.size();
        // The spare byte makes the block size one larger than the data, so the end offset `size`
        // still falls inside the single block. The block pointer is taken after this line because
        // resize may move the buffer.
        bytes.resize(size + 1);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, size, bytes.size());
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, tree.Root(), 0, size, 0);
        target.TransferSafeRead(transfer);
        EXPECT_EQ(transfer.EndReadObject(), size);
    }
};

// A stored asset of a layout that had no parameters: only the name.
struct NamedOnlyLayout
{
    std::string m_Name = "Old";
    // Gives the asset's own type name, so the old layout differs from the current one by its
    // missing fields and not by its type.
    static const char* GetTypeString() { return "SpeedTreeWindAsset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
    }
};

// Adds to the caller's counters without clearing them, so they must be zeroed before each separate
// count. Any type other than float or bool is treated as a container and descended into; one
// without children adds nothing.
void CountLeaves(const TypeTreeIterator& node, int& floats, int& bools, int& bytes)
{
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const std::string type = child.Type();
        if (type == "float")
            ++floats, bytes += child.Node().m_ByteSize;
        else if (type == "bool")
            ++bools, bytes += child.Node().m_ByteSize;
        else
            CountLeaves(child, floats, bools, bytes);
        // Runs for containers as well as leaves, though not for the node first passed in. The
        // sizes expected by the callers leave no room for padding between fields.
        EXPECT_EQ(child.Node().m_MetaFlag & 0x4000u, 0u) << child.Name();
    }
}

TEST_F(SpeedTreeWindAssetTest, TheTypeTreeHoldsTheWholeBlockUnaligned)
{
    EXPECT_FALSE(IsPlaceholderClass(SpeedTreeWindAsset::kClassID));
    SpeedTreeWindAsset* asset = MakeAsset();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, asset, sizeof(SpeedTreeWindAsset));
    asset->TransferTypeTree(transfer);
    const TypeTreeIterator wind = FindTypeTreeNodeByPath(tree.Root(), "m_Wind");
    ASSERT_FALSE(wind.IsNull());
    EXPECT_STREQ(wind.Type(), "SpeedTreeWind");
    // 337 floats of 4 bytes make 1,348, and 28 one-byte flags bring that to 1,376.
    EXPECT_EQ(wind.Node().m_ByteSize, 1376);
    const TypeTreeIterator params = FindTypeTreeNodeByPath(wind, "m_sParams");
    ASSERT_FALSE(params.IsNull());
    EXPECT_STREQ(params.Type(), "SParams");
    int floats = 0, bools = 0, bytes = 0;
    CountLeaves(params, floats, bools, bytes);
    EXPECT_EQ(floats, 333);
    EXPECT_EQ(bools, 0);
    EXPECT_EQ(bytes, 1332);
    // Cleared because CountLeaves accumulates. The second count starts one level higher, so it
    // takes in the 333 parameter floats again plus four floats and 28 flags stored beside them.
    floats = bools = bytes = 0;
    CountLeaves(wind, floats, bools, bytes);
    EXPECT_EQ(floats, 337);
    EXPECT_EQ(bools, 28);
    EXPECT_EQ(bytes, 1376);
    // Names built from stem and index, and the nested nodes' types.
    for (const char* path : {"m_sParams.Oscillation3_7", "m_sParams.m_afGlobalDistance_9",
                             "m_sParams.BranchLevel2.m_afWhip_4", "m_sParams.LeafGroup1.m_afTwitchThrow_0",
                             "m_sParams.m_fGustFallScalar", "BranchWindAnchor2", "ROLLING"})
        EXPECT_FALSE(FindTypeTreeNodeByPath(wind, path).IsNull()) << path;
    EXPECT_STREQ(FindTypeTreeNodeByPath(wind, "m_sParams.BranchLevel1").Type(), "SBranchWindLevel");
    EXPECT_STREQ(FindTypeTreeNodeByPath(wind, "m_sParams.LeafGroup2").Type(), "SWindGroup");
    // Curve indices run from 0 to 9, so a tenth-index name must not resolve. This also shows that
    // the lookup reports a missing path as null, which gives the checks above their meaning.
    EXPECT_TRUE(FindTypeTreeNodeByPath(wind, "m_sParams.Oscillation10_0").IsNull());
}

TEST_F(SpeedTreeWindAssetTest, TheHashIsTheCrcOfTheWrittenBlock)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    const std::vector<uint8_t> bytes = Written(*asset);
    // The block is the tail of the stream, after the name, so it is located by counting back from
    // the end. Stopping here on a short stream keeps that subtraction from going below the start
    // of the buffer.
    ASSERT_GE(bytes.size(), 1376u);
    const uint32_t defaultHash = asset->GetWindHash();
    EXPECT_EQ(defaultHash, Crc32Compute(bytes.data() + bytes.size() - 1376, 1376));
    // The first stored float is the strength response, 5.
    float first = 0.0f;
    std::memcpy(&first, bytes.data() + bytes.size() - 1376, 4);
    EXPECT_EQ(first, 5.0f);

    // Renaming keeps it; any one float or flag changes it.
    asset->SetName("Renamed");
    EXPECT_EQ(asset->GetWindHash(), defaultHash);
    asset->EditSettings().m_sParams.LeafGroup2.m_fLeewardScalar = 1.5f;
    const uint32_t changedFloat = asset->GetWindHash();
    EXPECT_NE(changedFloat, defaultHash);
    // 1.0 is the default value: putting it back restores the same bytes and therefore the same
    // hash, which shows that the hash depends on content and not on the number of edits.
    asset->EditSettings().m_sParams.LeafGroup2.m_fLeewardScalar = 1.0f;
    EXPECT_EQ(asset->GetWindHash(), defaultHash);
    asset->EditSettings().m_abOptions[kWindOptionRolling] = true;
    EXPECT_NE(asset->GetWindHash(), defaultHash);
    EXPECT_NE(asset->GetWindHash(), changedFloat);
}

TEST_F(SpeedTreeWindAssetTest, EveryReaderRoundTripsTheBlockAndMarksTheHashStale)
{
    SpeedTreeWindAsset* source = MakeAsset();
    SpeedTreeWindSettings& settings = source->EditSettings();
    // The edits are spread over a curve table, a nested branch level, a lone parameter, an anchor
    // and a flag, so a reader that misplaces one region is caught by the byte comparison.
    settings.m_sParams.m_afOscillation[3][7] = 0.375f;
    settings.m_sParams.BranchLevel2.m_afWhip[4] = -2.5f;
    settings.m_sParams.m_fGustFallScalar = 7.0f;
    settings.BranchWindAnchor1 = 3.25f;
    settings.m_abOptions[kWindOptionBranchDirectional2] = true;
    const uint32_t sourceHash = source->GetWindHash();
    for (int reader = 0; reader < 3; ++reader)
    {
        SCOPED_TRACE(reader == 0 ? "native" : reader == 1 ? "swapped" : "safe");
        SpeedTreeWindAsset* read = MakeAsset();
        const uint32_t before = read->GetWindHash(); // cached: the read must mark it stale
        // Proves that the fresh asset starts out different; otherwise a reader that did nothing
        // could pass the hash comparison below.
        EXPECT_NE(before, sourceHash);
        if (reader == 0)
            StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*source, *read);
        else if (reader == 1)
            StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*source, *read);
        else
            SafeReadFrom(*source, *read);
        EXPECT_EQ(std::memcmp(&read->GetWind().m_Settings, &source->GetWind().m_Settings, 1376), 0);
        EXPECT_EQ(read->GetWindHash(), sourceHash);
    }
}

TEST_F(SpeedTreeWindAssetTest, ASafeReadWithoutTheParametersKeepsThemAndTheHash)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    asset->EditSettings().m_fMaxBranchLevel1Length = 4.0f;
    // Taken after the edit and before the read, so the final comparison fails if the absent field
    // resets or alters any part of the block.
    const uint32_t hash = asset->GetWindHash();
    NamedOnlyLayout old;
    SafeReadOlderLayout(old, *asset);
    EXPECT_STREQ(asset->GetName(), "Old");
    EXPECT_EQ(asset->GetWind().m_Settings.m_fMaxBranchLevel1Length, 4.0f);
    EXPECT_EQ(asset->GetWindHash(), hash);
}

// A state whose oscillation curve k has samples 10 k + i, the strength response 5 and direction
// response 2.5 of the defaults, advanced once at t = 0.
SpeedTreeWind MakeWind()
{
    SpeedTreeWind wind;
    // With these samples curve k at combined strength C reads 10 k + 9 C, since C from 0 to 1
    // spans indices 0 to 9. Curve 3 gives 30 in still air and 39 at full strength.
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 10; ++i)
            wind.m_Settings.m_sParams.m_afOscillation[k][i] = float(10 * k + i);
    // A new state has a last time of -1; this call makes 0 the starting time from which later
    // steps and glides are measured.
    wind.Advance(0.0);
    return wind;
}

void ExpectDirection(const SpeedTreeWind& wind, const Vector3f& expected)
{
    EXPECT_NEAR(wind.GetDirection().x, expected.x, 1e-6f);
    EXPECT_NEAR(wind.GetDirection().y, expected.y, 1e-6f);
    EXPECT_NEAR(wind.GetDirection().z, expected.z, 1e-6f);
}

TEST(SpeedTreeWindTest, GlidesTakeTheirResponseTimes)
{
    // The durations fit response x (0.5 + 0.5 x share of the largest change). A right angle is
    // half a reversal: 2.5 x 0.75 = 1.875. Strength 0 to 0.5 is half the range: 5 x 0.75 = 3.75. A
    // full change takes the whole response time.
    struct Case
    {
        const char* name;
        Vector4f request;
        double duration;
    };
    // Start: direction +X, strength 0.
    const Case cases[] = {
        {"right-angle turn", Vector4f(0, 0, 1, 0), 1.875},
        {"reversal", Vector4f(-1, 0, 0, 0), 2.5},
        {"strength 0 to 1", Vector4f(1, 0, 0, 1), 5.0},
        {"strength 0 to 0.5", Vector4f(1, 0, 0, 0.5f), 3.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so its glide starts at time 0 and the duration can be used
        // directly as the absolute time.
        SpeedTreeWind wind = MakeWind();
        wind.SetWind(c.request);
        EXPECT_TRUE(wind.IsInTransition());
        wind.Advance(c.duration * 0.4);
        EXPECT_TRUE(wind.IsInTransition());
        // A reversal's middle direction is none, so it lands on the target from half-way on
        // (where it passes through no direction at exactly half its 2.5 s; tested below).
        if (c.request.x >= 0.0f)
        {
            // Together with the check at the full duration this brackets the end: the right-angle
            // turn must still be running at 1.775 s and be finished at 1.875 s.
            wind.Advance(c.duration - 0.1);
            EXPECT_TRUE(wind.IsInTransition());
        }
        wind.Advance(c.duration);
        EXPECT_FALSE(wind.IsInTransition());
        ExpectDirection(wind, Vector3f(c.request.x, c.request.y, c.request.z));
        EXPECT_FLOAT_EQ(wind.GetStrength(), c.request.w);
    }
}

TEST(SpeedTreeWindTest, AnExactReversalPassesThroughNoDirection)
{
    SpeedTreeWind wind = MakeWind();
    wind.SetWind(Vector4f(-1, 0, 0, 0));
    // 1.0 / 2.5 is a fraction of 0.4. The expected directions fit a normalised blend of 1 - 2q
    // along X: +1 while q is below 0.5, zero at exactly 0.5, -1 beyond it. No partial direction
    // ever shows.
    wind.Advance(1.0); // q < 0.5
    ExpectDirection(wind, Vector3f(1, 0, 0));
    wind.Advance(1.25); // f = 0.5, q = 0.5
    ExpectDirection(wind, Vector3f(0, 0, 0));
    EXPECT_EQ(wind.GetShaderConstants()[0], 0.0f);
    wind.Advance(1.5);
    ExpectDirection(wind, Vector3f(-1, 0, 0));
}

TEST(SpeedTreeWindTest, AZeroStrengthResponseArrivesAtOnce)
{
    // A zero-length glide would otherwise never leave its start strength.
    SpeedTreeWind wind = MakeWind();
    wind.m_Settings.m_sParams.m_fStrengthResponse = 0.0f;
    wind.SetWind(Vector4f(1, 0, 0, 0.75f));
    // The same time as MakeWind's own Advance, so no time passes; the request must take effect on
    // the call itself.
    wind.Advance(0.0);
    EXPECT_EQ(wind.GetStrength(), 0.75f);
    EXPECT_FALSE(wind.IsInTransition());
    // So does a zero-length turn.
    wind.m_Settings.m_sParams.m_fDirectionResponse = 0.0f;
    // Repeats the strength already reached, so only the direction is left to change.
    wind.SetWind(Vector4f(0, 1, 0, 0.75f));
    wind.Advance(0.0);
    ExpectDirection(wind, Vector3f(0, 1, 0));
}

TEST(SpeedTreeWindTest, PhasesIntegrateTheCurvesAtTheCombinedStrength)
{
    SpeedTreeWind wind = MakeWind();
    // C = 0: index 0 exactly, curve k gives 10 k.
    wind.Advance(0.5);
    // AddPhaseIncrements adds to what the array holds, so it has to start at zero for the sums to
    // be the bare increments of the latest Advance.
    float phases[kWindPhaseCount] = {};
    wind.AddPhaseIncrements(phases);
    for (int k = 0; k < kWindPhaseCount; ++k)
        EXPECT_FLOAT_EQ(phases[k], 0.5f * float(10 * k)) << k;
    // Constants are rows of four floats, and this row's first component is the phase of curve 9. A
    // total of exactly 45 also shows that the initial Advance at time 0 added no phase.
    EXPECT_FLOAT_EQ(wind.GetShaderConstants()[4 * kWindFrondRipple], 0.5f * 90.0f);
    // The same time again: elapsed 0, nothing moves.
    const std::vector<float> before(wind.GetPhases(), wind.GetPhases() + kWindPhaseCount);
    wind.Advance(0.5);
    EXPECT_EQ(std::vector<float>(wind.GetPhases(), wind.GetPhases() + kWindPhaseCount), before);
    float none[kWindPhaseCount] = {};
    wind.AddPhaseIncrements(none);
    for (float v : none)
        EXPECT_EQ(v, 0.0f);

    // C = 1: index 9 with weight 0; strength 2 keeps S = 2 but the vector's w is 1.
    wind.m_Settings.m_sParams.m_fStrengthResponse = 0.0f;
    wind.SetWind(Vector4f(1, 0, 0, 2.0f));
    // One second after the last step, so each increment equals the curve value itself: curve 3
    // gives 39. The earlier half-second step must not be included.
    wind.Advance(1.5);
    EXPECT_EQ(wind.GetStrength(), 2.0f);
    EXPECT_EQ(wind.GetCombinedStrength(), 1.0f);
    EXPECT_EQ(wind.GetShaderConstants()[3], 1.0f);
    float increments[kWindPhaseCount] = {};
    wind.AddPhaseIncrements(increments);
    for (int k = 0; k < kWindPhaseCount; ++k)
        EXPECT_FLOAT_EQ(increments[k], float(10 * k + 9)) << k;
}

TEST(SpeedTreeWindTest, ConstantsFollowTheTable)
{
    SpeedTreeWind wind;
    SParams& p = wind.m_Settings.m_sParams;
    p.m_fGlobalHeight = 0.0f;
    p.LeafGroup1.m_fTwitchSharpness = 4.0f;
    // All ten samples of a curve are equal, so the results below do not depend on the strength at
    // which the curve is read.
    for (int i = 0; i < 10; ++i)
    {
        // 1e-8 is under 2^-23, about 1.19e-7, so it counts as zero for the division; curve 8 at 2
        // takes the ordinary path.
        p.m_afOscillation[5][i] = 1e-8f; // below the float epsilon
        p.m_afOscillation[8][i] = 2.0f;
        p.BranchLevel1.m_afDirectionAdherence[i] = 0.5f;
        p.BranchLevel2.m_afDirectionAdherence[i] = 0.25f;
    }
    wind.m_Settings.m_fMaxBranchLevel1Length = 4.0f;
    // Only level 1 is made directional, so its adherence is scaled, 0.5 x 4 = 2, while level 2
    // keeps its plain 0.25.
    wind.m_Settings.m_abOptions[kWindOptionBranchDirectional1] = true;
    wind.m_Settings.BranchWindAnchor0 = 0.0f;
    // The settings must be complete before this call, as the constants read below come from this
    // one Advance.
    wind.Advance(0.0);
    const float* c = wind.GetShaderConstants();
    EXPECT_EQ(c[4 * kWindGlobal + 2], 1.0f);          // 1 / height, 1 for height 0
    EXPECT_EQ(c[4 * kWindGlobal + 3], 2.0f);          // height exponent
    EXPECT_EQ(c[4 * kWindLeaf1Twitch + 1], 0.0f);     // curve 5 below 2^-23: 0, not infinity
    EXPECT_FLOAT_EQ(c[4 * kWindLeaf2Twitch + 1], 100.0f); // 10 x 20 / 2
    EXPECT_EQ(c[4 * kWindBranchAdherences + 1], 2.0f); // 0.5 x the length for a directional level
    EXPECT_EQ(c[4 * kWindBranchAdherences + 2], 0.25f);
    EXPECT_EQ(c[4 * kWindBranchTwitch + 0], 0.75f);
    EXPECT_EQ(c[4 * kWindFrondRipple + 2], 10.0f);
    // The anchor: direction +X times the length (offset 0, scale 1) -> (1, 0, 0) and 4.
    EXPECT_EQ(c[4 * kWindBranchAnchor + 0], 1.0f);
    EXPECT_EQ(c[4 * kWindBranchAnchor + 3], 4.0f);
    for (float v : {c[4 * kWindBranchWhip + 2], c[4 * kWindTurbulences + 3], c[4 * kWindLeaf1Ripple + 3]})
        EXPECT_EQ(v, 0.0f);
    // Below 60 means that each phase lies within the first 15 rows of four floats.
    for (int k = 0; k < kWindPhaseCount; ++k)
        EXPECT_LT(GetSpeedTreeWindPhaseSlot(k), 60);
    EXPECT_STREQ(GetSpeedTreeWindConstantName(kWindFrondRipple), "_ST_WindFrondRipple");

    // CopyParams takes the stored block only.
    SpeedTreeWind other;
    other.CopyParams(wind);
    EXPECT_EQ(std::memcmp(&other.m_Settings, &wind.m_Settings, sizeof(wind.m_Settings)), 0);
    // The source has been advanced to time 0, so a last time still at -1 shows that the copy
    // leaves the clock of the receiving state alone.
    EXPECT_EQ(other.GetLastTime(), -1.0);
}
} // namespace
