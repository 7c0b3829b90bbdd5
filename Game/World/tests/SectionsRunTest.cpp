// A seeded run over many frames on full pools: the ways into and out of the base, the slot limit,
// and which sections are queued for removal.
#include "Game/World/tests/SectionsTrackTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace SectionsManagerTesting
{
// ---- A run over frames ----

struct Placement
{
    int frame;
    eEnvironment environment;
    int32_t number;
    eSectionType type;
    bool transition;
    eBaseBridgeType bridge;
};

struct RunCase
{
    uint32_t seed;
    eEnvironment start;
    eEnvironment after;          // the environment after the base
    eBaseBridgeType missingSet;  // the bridge set the start environment does not have
};

class SectionsRunTest : public SectionsTrackTest, public testing::WithParamInterface<RunCase>
{
protected:
    // Runs until the runner is in the environment after the base (or the frame limit), checking
    // every frame what must hold on every frame. m_Placed is the runner's path: every section that
    // became the main one, with the frame it was placed in.
    void Run(int limit)
    {
        std::map<int32_t, int> placedIn;
        std::set<cSection*> queued;
        cSection* lastMain = m_Sections->m_MainSection.Get();
        bool inBase = false;
        const float step = 0.1f;
        for (int frame = 0; frame < limit; ++frame)
        {
            float progress = m_Runner->m_fCurrentSplineProgress + step;
            if (progress >= 1.0f)
            {
                progress -= 1.0f;
                m_Sections->ChangeMainSection();
            }
            PlaceRunner(progress);
            Frame();

            EXPECT_LE(Registered(), 7) << "frame " << frame;
            for (int32_t i = 0; i < m_Sections->m_SectionOnScene->m_Length; ++i)
            {
                cSection* section = Slot(i);
                if (section == nullptr)
                    continue;
                placedIn.emplace(section->m_UniqueID, frame);
                if (section->m_bMarkForDelete && queued.insert(section).second)
                {
                    EXPECT_NE(section, m_Sections->m_MainSection.Get()) << "frame " << frame;
                    ASSERT_TRUE(section->m_DistanceFromRunner.has_value());
                    EXPECT_GT(*section->m_DistanceFromRunner, 900.0f) << "frame " << frame;
                }
                if (!section->m_bMarkForDelete)
                    queued.erase(section);
            }
            cSection* main = m_Sections->m_MainSection.Get();
            if (main != lastMain && main != nullptr)
            {
                lastMain = main;
                m_Placed.push_back({placedIn.count(main->m_UniqueID) ? placedIn[main->m_UniqueID] : -1, main->m_EnvironmentType,
                                    main->m_SectionNumberFromName, main->m_Type, main->m_bTransitionToBase, main->m_BaseBridgeType});
                inBase = inBase || main->m_EnvironmentType == eEnvironment::BASE;
                if (inBase && main->m_EnvironmentType != eEnvironment::BASE)
                    return;
            }
        }
    }

    std::vector<Placement> m_Placed;
};

TEST_P(SectionsRunTest, TheTrackGoesIntoTheBaseOverItsBridgesAndOutAgain)
{
    FullPools();
    const RunCase& c = GetParam();
    cTweakables::m_StartInEnvironment = c.start;
    SeedGlobalRandom(c.seed);
    m_Sections->m_BaseBridgeType = cSectionsManager::GetBaseBridgeType(c.start);
    m_Sections->PrepareGameStart();
    LoadingDone();
    m_Runner->m_TargetLane = LANE_RIGHT;
    PlaceRunner(0.0f);
    Run(6000);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_Sections->m_MainSection);
    EXPECT_EQ(m_Sections->m_MainSection->m_EnvironmentType, c.after) << "the start environment, the base, then the next";

    // Into the base: a plain 17, the three bridge pieces of one set, then the base's 17.
    size_t bridge = 0;
    while (bridge < m_Placed.size() && !m_Placed[bridge].transition)
        ++bridge;
    ASSERT_LT(bridge + 3, m_Placed.size());
    ASSERT_GE(bridge, 1u);
    EXPECT_EQ(m_Placed[bridge - 1].number, 17);
    EXPECT_EQ(m_Placed[bridge - 1].environment, c.start);
    for (int32_t piece = 0; piece < 3; ++piece)
    {
        const Placement& p = m_Placed[bridge + piece];
        EXPECT_TRUE(p.transition) << piece;
        EXPECT_EQ(p.number, piece + 1);
        EXPECT_EQ(p.environment, c.start);
        EXPECT_EQ(p.bridge, m_Placed[bridge].bridge) << "one bridge set";
        EXPECT_NE(p.bridge, c.missingSet) << "a set the environment does not have";
    }
    EXPECT_EQ(m_Placed[bridge + 3].environment, eEnvironment::BASE);
    EXPECT_EQ(m_Placed[bridge + 3].number, 17);

    // Out of it: 6, 6, 7 or 8, two of 7/8/18/19, 16, then the next environment's 17.
    size_t shoot = bridge + 4;
    while (shoot < m_Placed.size() && m_Placed[shoot].number != 6)
        ++shoot;
    ASSERT_LT(shoot + 6, m_Placed.size());
    for (size_t i = bridge + 3; i < shoot + 6; ++i)
        EXPECT_EQ(m_Placed[i].environment, eEnvironment::BASE) << i;
    EXPECT_EQ(m_Placed[shoot + 1].number, 6);
    EXPECT_TRUE(m_Placed[shoot + 2].number == 7 || m_Placed[shoot + 2].number == 8) << m_Placed[shoot + 2].number;
    for (size_t i = shoot + 3; i < shoot + 5; ++i)
        EXPECT_TRUE(std::set<int32_t>({7, 8, 18, 19}).count(m_Placed[i].number)) << m_Placed[i].number;
    EXPECT_EQ(m_Placed[shoot + 5].number, 16);
    EXPECT_EQ(m_Placed[shoot + 6].environment, c.after);
    EXPECT_EQ(m_Placed[shoot + 6].number, 17);
    EXPECT_EQ(m_Game->m_DifficultyLevel, 3) << "one up entering the base, one leaving it";
}

const RunCase kRunCases[] = {
    {11u, eEnvironment::JUNGLE, eEnvironment::TOWN, eBaseBridgeType::C},
    {2024u, eEnvironment::JUNGLE, eEnvironment::TOWN, eBaseBridgeType::C},
    {90210u, eEnvironment::JUNGLE, eEnvironment::TOWN, eBaseBridgeType::C},
    {7u, eEnvironment::TOWN, eEnvironment::SNOW, eBaseBridgeType::B},
    {31337u, eEnvironment::TOWN, eEnvironment::SNOW, eBaseBridgeType::B},
};

INSTANTIATE_TEST_SUITE_P(Seeds, SectionsRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& info) { return "Seed" + std::to_string(info.param.seed); });

} // namespace SectionsManagerTesting
