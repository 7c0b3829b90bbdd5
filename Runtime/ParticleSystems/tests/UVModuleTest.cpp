// The texture sheet module: its stored values checked, and the sheet positions over the whole
// sheet and along one row.
#include "Runtime/ParticleSystems/Modules/UVModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// n particles of the given ages out of a life of 4 s.
ParticleBuffer Aged(const std::vector<float>& ages)
{
    ParticleBuffer store;
    store.Resize(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
    {
        store.startLifetime[i] = 4.0f;
        store.lifetime[i] = 4.0f - ages[i];
        store.randomSeed[i] = uint32_t(1000 + 77 * i);
    }
    return store;
}

TEST(UVModule, StoredValuesAreCheckedIntoRange)
{
    struct Case
    {
        const char* name;
        float cycles, checkedCycles;
        int32_t tilesX, tilesY, rowIndex, type;
        int32_t checkedTilesX, checkedRow, checkedType;
        float scalar, checkedScalar;
    };
    const Case cases[] = {
        {"whole cycles", 2.7f, 2.0f, 4, 4, 7, 5, 4, 3, 1, 3.0f, 1.0f},
        {"at least one of each", 0.5f, 1.0f, 0, 1, -2, -1, 1, 0, 0, -1.0f, 0.0f},
        {"NaN cycles", std::numeric_limits<float>::quiet_NaN(), 1.0f, 2, 2, 1, 0, 2, 1, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UVModule module;
        module.cycles = c.cycles;
        module.tilesX = c.tilesX;
        module.tilesY = c.tilesY;
        module.rowIndex = c.rowIndex;
        module.animationType = c.type;
        module.frameOverTime.scalar = c.scalar;
        module.CheckConsistency();
        EXPECT_EQ(module.cycles, c.checkedCycles);
        EXPECT_EQ(module.tilesX, c.checkedTilesX);
        EXPECT_EQ(module.rowIndex, c.checkedRow);
        EXPECT_EQ(module.animationType, c.checkedType);
        EXPECT_EQ(module.frameOverTime.scalar, c.checkedScalar);
    }
    EXPECT_FALSE(UVModule().enabled);
}

TEST(UVModule, SheetPositionsOverTheWholeSheetAndAlongARow)
{
    ParticleBuffer store = Aged({0.0f, 1.0f, 2.0f, 3.0f});
    std::vector<float> frames(4, -1.0f);
    UVModule module;
    // The default constant 1 is one whole cycle: every particle shows the first tile.
    module.Update(store, frames.data(), 0, 4);
    for (float f : frames)
        EXPECT_FLOAT_EQ(f, 0.0f);

    module.frameOverTime.scalar = 0.3f;
    module.cycles = 2.0f;
    module.CheckConsistency();
    module.Update(store, frames.data(), 1, 3);
    EXPECT_FLOAT_EQ(frames[0], 0.0f);
    EXPECT_NEAR(frames[1], 0.6f, 1e-6f);
    EXPECT_NEAR(frames[2], 0.6f, 1e-6f);

    // One row of a 4 x 4 sheet: row 2 spans [0.5, 0.75).
    module.animationType = UVModule::kSingleRow;
    module.tilesX = 4;
    module.tilesY = 4;
    module.rowIndex = 2;
    module.randomRow = false;
    module.CheckConsistency();
    module.Update(store, frames.data(), 0, 4);
    for (float f : frames)
    {
        EXPECT_GE(f, 0.5f);
        EXPECT_LT(f, 0.75f);
    }
    // A random row stays the particle's own, frame after frame.
    module.randomRow = true;
    std::vector<float> again(4);
    module.Update(store, frames.data(), 0, 4);
    module.Update(store, again.data(), 0, 4);
    EXPECT_EQ(frames, again);
}

TEST(UVModule, ALinearSheetRunsOnceOrTwiceAndARandomRowStaysOnTheSheet)
{
    UVModule module;
    module.tilesX = 4;
    module.tilesY = 4;
    module.frameOverTime.minMaxState = kMinMaxCurveCurve;
    module.frameOverTime.maxCurve = AnimationCurve();
    module.frameOverTime.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 1.0f, 1.0f));
    module.frameOverTime.maxCurve.AddKey(Keyframe(1.0f, 1.0f, 1.0f, 1.0f));
    module.CheckConsistency();
    ParticleBuffer store = Aged({0.0f, 1.0f, 2.0f, 3.99f});
    std::vector<float> frames(4);
    module.Update(store, frames.data(), 0, 4);
    EXPECT_NEAR(frames[0], 0.0f, 1e-6f);
    EXPECT_NEAR(frames[1], 0.25f, 1e-5f);
    EXPECT_NEAR(frames[3], 0.9975f, 1e-4f);
    EXPECT_LT(frames[3], 1.0f);
    module.cycles = 2.0f;
    module.Update(store, frames.data(), 0, 4);
    EXPECT_NEAR(frames[1], 0.5f, 1e-5f);
    EXPECT_NEAR(frames[2], 0.0f, 1e-5f) << "wraps at mid life";

    // Seed 148879 draws exactly 1.0 for its row: the last row, not one past the sheet.
    ASSERT_EQ(ParticleRandom01(148879u, 0xAF502044u), 1.0f);
    module.animationType = UVModule::kSingleRow;
    module.randomRow = true;
    module.cycles = 1.0f;
    store.randomSeed[2] = 148879u;
    module.Update(store, frames.data(), 2, 3);
    EXPECT_GE(frames[2], 0.75f);
    EXPECT_LT(frames[2], 1.0f);
}
} // namespace

namespace
{
// Counts as large as a stored file may hold: the sheet's size is their product, which no 32-bit
// integer holds.
TEST(UVModule, HugeTileCountsStayOnTheSheet)
{
    ParticleBuffer store = Aged({0.0f, 1.0f, 2.0f, 3.0f});
    std::vector<float> frames(4, -1.0f);
    UVModule module;
    module.animationType = UVModule::kSingleRow;
    module.tilesX = 65536;
    module.tilesY = 65536;
    module.rowIndex = 65535;
    module.randomRow = false;
    module.frameOverTime.scalar = 0.5f;
    module.CheckConsistency();
    module.Update(store, frames.data(), 0, 4);
    for (float f : frames)
    {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}
} // namespace
