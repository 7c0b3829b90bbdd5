// The tree-wind manager over real wind zones: no wind gives null and a zero block, records live
// only while asked for, shared records are shared by equal parameters, trees in spherical zones
// get their own record copied from the shared one and return to it, renderer phases advance once
// per frame, and the two block layouts.
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
const Quaternionf kManagerNoRotation(0, 0, 0, 1); // forward +Z
// Forward +X, the direction a fresh simulation starts with: no turn.
const Quaternionf kManagerTowardsX(0, 0.70710677f, 0, 0.70710677f);

class SpeedTreeWindManagerTest : public LightTestBase
{
protected:
    void SetUp() override
    {
        LightTestBase::SetUp();
        m_Manager = std::make_unique<SpeedTreeWindManager>();
    }
    void TearDown() override
    {
        m_Manager.reset();
        LightTestBase::TearDown();
    }

    // An asset whose oscillation curve k is 1 + k everywhere, so phases move at any strength.
    SpeedTreeWindAsset* MakeAsset(const char* name = "Wind")
    {
        auto* asset = static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(asset);
        asset->SetName(name);
        for (int k = 0; k < 10; ++k)
            for (int i = 0; i < 10; ++i)
                asset->EditSettings().m_sParams.m_afOscillation[k][i] = float(1 + k);
        return asset;
    }

    std::unique_ptr<SpeedTreeWindManager> m_Manager;
};

const AABB kManagerTreeBox(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));

TEST_F(SpeedTreeWindManagerTest, WithoutWindThereIsNoRecordAndAZeroBlock)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams params;
    params.time = 3.0f;
    params.phases[4] = 2.0f;
    EXPECT_EQ(m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset), nullptr);
    EXPECT_EQ(params.time, 0.0f);
    EXPECT_EQ(params.phases[4], 0.0f);
    for (bool subset : {true, false})
    {
        SCOPED_TRACE(subset ? "subset" : "full");
        MaterialPropertyBlock block;
        m_Manager->SetWindConstants(block, false, subset, nullptr, params);
        ASSERT_EQ(block.GetValueCount(), subset ? kWindSubsetBlockFloats : kWindFullBlockFloats);
        for (size_t i = 0; i < block.GetValueCount(); ++i)
            EXPECT_EQ(block.GetValues()[i], 0.0f) << i;
        ASSERT_NE(block.GetFloat(FastPropertyName("_WindEnabled").index), nullptr);
        EXPECT_EQ(block.GetProperties()[0].nameIndex, FastPropertyName("_WindEnabled").index);
        EXPECT_EQ(block.GetProperties()[1].nameIndex, FastPropertyName("_ST_WindVector").index);
    }
    m_Manager->Update(1.0f);
    EXPECT_TRUE(m_Manager->GetSharedRecords().empty());
}

TEST_F(SpeedTreeWindManagerTest, EqualParametersShareOneRecordThatLivesWhileAskedFor)
{
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerNoRotation);
    SpeedTreeWindAsset* a = MakeAsset("A");
    SpeedTreeWindAsset* b = MakeAsset("B");
    SpeedTreeWindAsset* other = MakeAsset("Other");
    other->EditSettings().m_sParams.m_fGlobalHeight = 10.0f;
    SpeedTreeWindParams pa, pb, po;
    auto* shared = m_Manager->UpdateRendererWind(pa, kManagerTreeBox, *a);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(m_Manager->UpdateRendererWind(pb, AABB(Vector3f(20, 0, 0), Vector3f(1, 1, 1)), *b), shared);
    EXPECT_NE(m_Manager->UpdateRendererWind(po, kManagerTreeBox, *other), shared);
    EXPECT_EQ(m_Manager->GetSharedRecords().size(), 2u);
    EXPECT_TRUE(m_Manager->GetLocalRecords().empty());
    // The strength glides in from 0 along +Z.
    EXPECT_EQ(shared->wind.GetTargetDirection(), Vector3f(0, 0, 1));
    EXPECT_TRUE(shared->wind.IsInTransition());

    // Only "A" asks in the next frame: the other record is freed at the following update.
    m_Manager->Update(1.0f);
    EXPECT_EQ(m_Manager->UpdateRendererWind(pa, kManagerTreeBox, *a), shared);
    m_Manager->Update(2.0f);
    ASSERT_EQ(m_Manager->GetSharedRecords().size(), 1u);
    EXPECT_EQ(m_Manager->GetSharedRecords()[0].second, shared);
    EXPECT_EQ(m_Manager->GetSharedRecords()[0].first, a->GetWindHash());
    // Nobody asks: gone.
    m_Manager->Update(3.0f);
    EXPECT_TRUE(m_Manager->GetSharedRecords().empty());
}

TEST_F(SpeedTreeWindManagerTest, AWindThatDropsToZeroKeepsItsRecordWhileGliding)
{
    WindZone* zone = MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerNoRotation);
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams params;
    float t = 0.0f;
    ASSERT_NE(m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset), nullptr);
    for (; t < 6.0f; t += 1.0f)
    {
        m_Manager->Update(t + 1.0f);
        ASSERT_NE(m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset), nullptr);
    }
    EXPECT_FLOAT_EQ(m_Manager->GetSharedRecords()[0].second->wind.GetStrength(), 1.0f);
    zone->RemoveFromManager();
    int glidingFrames = 0;
    while (t < 30.0f)
    {
        t += 1.0f;
        m_Manager->Update(t);
        if (m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset) == nullptr)
            break;
        ++glidingFrames;
    }
    // From 1 to 0 takes the full 5 s of the strength response.
    EXPECT_GE(glidingFrames, 4);
    EXPECT_LE(glidingFrames, 6);
    EXPECT_EQ(params.phases[0], 0.0f); // cleared with no record
    ASSERT_EQ(m_Manager->GetSharedRecords().size(), 1u);
    EXPECT_EQ(m_Manager->GetSharedRecords()[0].second->wind.GetStrength(), 0.0f);
    m_Manager->Update(t + 1.0f);
    EXPECT_TRUE(m_Manager->GetSharedRecords().empty());
}

TEST_F(SpeedTreeWindManagerTest, ATreeInASphericalZoneGetsItsOwnRecordAndReturnsToTheShared)
{
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerNoRotation);
    WindZone* sphere = MakeWindZone(kWindZoneSpherical, Vector3f(50, 0, 0), kManagerNoRotation);
    sphere->m_Radius = 10.0f;
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams outside, inside;
    const AABB insideBox(Vector3f(48, 0, 0), Vector3f(1, 1, 1));
    for (float t = 1.0f; t <= 3.0f; t += 1.0f)
    {
        ASSERT_NE(m_Manager->UpdateRendererWind(outside, kManagerTreeBox, *asset), nullptr);
        m_Manager->Update(t);
    }
    auto* shared = m_Manager->UpdateRendererWind(outside, kManagerTreeBox, *asset);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->wind.GetPhases()[3], 0.0f);

    // Entering: a local record copied from the shared one, phases and time base included.
    auto* local = m_Manager->UpdateRendererWind(inside, insideBox, *asset);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(local, shared);
    ASSERT_EQ(m_Manager->GetLocalRecords().size(), 1u);
    EXPECT_EQ(std::memcmp(local->wind.GetPhases(), shared->wind.GetPhases(), sizeof(float) * kWindPhaseCount), 0);
    EXPECT_EQ(local->wind.GetLastTime(), shared->wind.GetLastTime());
    // Steered towards the directional wind plus the sphere's (outwards, -X from the zone).
    const Vector3f target = local->wind.GetTargetDirection();
    EXPECT_LT(target.x, 0.0f);
    EXPECT_GT(target.z, 0.0f);

    // The sphere goes: the local record glides back to the directional wind, then gives way.
    sphere->RemoveFromManager();
    bool returned = false;
    for (float t = 4.0f; t < 30.0f && !returned; t += 1.0f)
    {
        m_Manager->Update(t);
        m_Manager->UpdateRendererWind(outside, kManagerTreeBox, *asset);
        returned = m_Manager->UpdateRendererWind(inside, insideBox, *asset) == shared;
    }
    EXPECT_TRUE(returned);
    m_Manager->Update(31.0f);
    EXPECT_TRUE(m_Manager->GetLocalRecords().empty());
    EXPECT_EQ(m_Manager->GetSharedRecords().size(), 1u);
}

TEST_F(SpeedTreeWindManagerTest, RendererPhasesAdvanceOncePerFrameAndFillTheLayouts)
{
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerTowardsX);
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams params;
    ASSERT_NE(m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset), nullptr);
    m_Manager->Update(0.5f);
    auto* record = m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(params.time, 0.5f);
    const std::vector<float> once(params.phases, params.phases + kWindPhaseCount);
    EXPECT_FLOAT_EQ(once[2], 0.5f * 3.0f); // elapsed 0.5 x curve 2
    EXPECT_EQ(m_Manager->UpdateRendererWind(params, kManagerTreeBox, *asset), record);
    EXPECT_EQ(std::vector<float>(params.phases, params.phases + kWindPhaseCount), once);

    // The renderer's own phases in the full layout, the record's other values.
    params.phases[0] = 7.0f;
    MaterialPropertyBlock full;
    m_Manager->SetWindConstants(full, false, false, record, params);
    ASSERT_EQ(full.GetValueCount(), kWindFullBlockFloats);
    const float* values = full.GetValues();
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1 + 4 * kWindGlobal], 7.0f);
    EXPECT_EQ(values[1 + 4 * kWindBranch + 2], params.phases[2]);
    EXPECT_EQ(values[1 + 4 * kWindGlobal + 3], record->wind.GetShaderConstants()[4 * kWindGlobal + 3]);
    EXPECT_NEAR(values[1 + 0], 1.0f, 1e-6f); // "_ST_WindVector".x: +X
    const uint32_t fullHash = full.GetHash();
    EXPECT_NE(fullHash, MaterialPropertyBlock::GetEmptyHash());

    // Laid out ahead, the block keeps its layout and only its values change.
    MaterialPropertyBlock laidOut;
    m_Manager->InitWindPropertyBlock(laidOut, false);
    m_Manager->SetWindConstants(laidOut, true, false, record, params);
    EXPECT_EQ(std::memcmp(laidOut.GetValues(), values, sizeof(float) * kWindFullBlockFloats), 0);
    EXPECT_EQ(laidOut.GetHash(), fullHash);

    // The subset has no phase in "_ST_WindGlobal".x.
    MaterialPropertyBlock subset;
    m_Manager->SetWindConstants(subset, false, true, record, params);
    ASSERT_EQ(subset.GetValueCount(), kWindSubsetBlockFloats);
    EXPECT_EQ(subset.GetValues()[0], 1.0f);
    EXPECT_EQ(subset.GetValues()[1 + 4], 0.0f);
    EXPECT_EQ(subset.GetValues()[1 + 4 + 1], values[1 + 4 * kWindGlobal + 1]);
    EXPECT_EQ(subset.GetValues()[1 + 8], values[1 + 4 * kWindBranchAdherences]);

    // Derived from the full block: the same values, its hash left alone.
    MaterialPropertyBlock copied;
    m_Manager->CopyWindSubset(copied, full);
    ASSERT_EQ(copied.GetValueCount(), kWindSubsetBlockFloats);
    EXPECT_EQ(std::memcmp(copied.GetValues(), subset.GetValues(), sizeof(float) * kWindSubsetBlockFloats), 0);
    EXPECT_EQ(copied.GetHash(), MaterialPropertyBlock::GetEmptyHash());
    EXPECT_EQ(copied.ComputeHash(), subset.GetHash());
}

// Trees sharing a record fill equal blocks in step; each block's hash is the hash of its own words
// whichever tree filled the record's block first, in either layout and when one tree's phases
// differ.
TEST_F(SpeedTreeWindManagerTest, TreesSharingARecordGetTheHashOfTheirOwnWords)
{
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerTowardsX);
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams first, second, third;
    for (float time : {0.25f, 0.5f})
    {
        m_Manager->Update(time);
        const auto* record = m_Manager->UpdateRendererWind(first, kManagerTreeBox, *asset);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(m_Manager->UpdateRendererWind(second, kManagerTreeBox, *asset), record);
        ASSERT_EQ(m_Manager->UpdateRendererWind(third, kManagerTreeBox, *asset), record);
        third.phases[1] += 0.125f; // out of step
        for (bool subset : {false, true})
        {
            MaterialPropertyBlock a, b, c;
            m_Manager->SetWindConstants(a, false, subset, record, first);
            m_Manager->SetWindConstants(b, false, subset, record, second);
            m_Manager->SetWindConstants(c, false, subset, record, third);
            for (MaterialPropertyBlock* block : {&a, &b, &c})
            {
                const uint32_t stored = block->GetHash();
                EXPECT_EQ(stored, block->ComputeHash()) << "subset " << subset << " time " << time;
            }
            EXPECT_EQ(a.GetHash(), b.GetHash());
            if (!subset)
                EXPECT_NE(c.GetHash(), a.GetHash());
        }
    }
}

// The words a full block must hold: the record's constants with the renderer's phases.
std::vector<float> ExpectedFullWords(const SpeedTreeWindManager::WindData& record, const SpeedTreeWindParams& params)
{
    std::vector<float> words(kWindFullBlockFloats);
    words[0] = 1.0f;
    std::memcpy(words.data() + 1, record.wind.GetShaderConstants(), sizeof(float) * 4 * kWindConstantCount);
    for (int k = 0; k < kWindPhaseCount; ++k)
        words[size_t(1 + GetSpeedTreeWindPhaseSlot(k))] = params.phases[k];
    return words;
}

// A shared record lends its last block only while its constants are those the block was filled
// from: after the wind moves, a tree whose phases still match the remembered block gets the new
// constants (and their hash), and trees in and out of step each get their own words.
TEST_F(SpeedTreeWindManagerTest, ARecordsLastBlockIsNotLentOnceItsWindHasMoved)
{
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kManagerNoRotation); // a turn: constants move
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindParams first, second;
    m_Manager->Update(0.25f);
    const auto* record = m_Manager->UpdateRendererWind(first, kManagerTreeBox, *asset);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(m_Manager->UpdateRendererWind(second, kManagerTreeBox, *asset), record);
    MaterialPropertyBlock a, b;
    m_Manager->SetWindConstants(a, false, false, record, first);
    m_Manager->SetWindConstants(b, false, false, record, second);
    EXPECT_EQ(std::vector<float>(b.GetValues(), b.GetValues() + kWindFullBlockFloats), ExpectedFullWords(*record, second));
    const std::vector<float> before(a.GetValues(), a.GetValues() + kWindFullBlockFloats);

    // The next frame's constants with the last frame's phases (the renderer did not ask again).
    const SpeedTreeWindParams stale = first;
    m_Manager->Update(0.5f);
    ASSERT_EQ(m_Manager->UpdateRendererWind(second, kManagerTreeBox, *asset), record);
    for (bool laidOut : {true, false})
    {
        SCOPED_TRACE(laidOut ? "laid out" : "fresh");
        MaterialPropertyBlock c;
        m_Manager->SetWindConstants(c, laidOut, false, record, stale);
        const std::vector<float> words(c.GetValues(), c.GetValues() + kWindFullBlockFloats);
        EXPECT_EQ(words, ExpectedFullWords(*record, stale));
        EXPECT_NE(words, before);
        EXPECT_EQ(c.GetHash(), c.ComputeHash());
    }
    // In step and out of step again, alternately, against the same remembered block.
    SpeedTreeWindParams apart = second;
    apart.phases[3] += 0.5f;
    for (const SpeedTreeWindParams* params : {&second, &apart, &second, &apart})
    {
        MaterialPropertyBlock d;
        m_Manager->SetWindConstants(d, false, false, record, *params);
        EXPECT_EQ(std::vector<float>(d.GetValues(), d.GetValues() + kWindFullBlockFloats),
                  ExpectedFullWords(*record, *params));
        EXPECT_EQ(d.GetHash(), d.ComputeHash());
    }
}

TEST_F(SpeedTreeWindManagerTest, TheSingletonFillsThePlayerLoopsWindSlot)
{
    EXPECT_TRUE(IsStaticInitializerRegistered(&InitializeSpeedTreeWindManager, &CleanupSpeedTreeWindManager));
    const bool existed = GetSpeedTreeWindManager() != nullptr;
    InitializeSpeedTreeWindManager();
    ASSERT_NE(GetSpeedTreeWindManager(), nullptr);
    ASSERT_NE(PlayerLoopHooks.WindPreUpdate, nullptr);
    PlayerLoopHooks.WindPreUpdate();
    const TimeManager* timeManager = GetTimeManagerPtr();
    EXPECT_EQ(GetSpeedTreeWindManager()->GetTime(), timeManager != nullptr ? float(timeManager->GetCurTime()) : 0.0f);
    if (!existed)
    {
        CleanupSpeedTreeWindManager();
        EXPECT_EQ(GetSpeedTreeWindManager(), nullptr);
    }
}
} // namespace
