// The curved world and fog manager on a fixed clock: the bend blends towards new targets at a pace
// proportional to the runner's speed (frozen at speed 0, 0.5 s at full speed, 1 s at half), always
// from the bend the controller shows; new targets keep to the environment's ranges; the fog
// blends between environments' entries in 2.5 s and its push-back runs the end out to 500 in 1 s.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldManager.h"

#include <cmath>

namespace UITest
{
namespace
{
cFogForScene* CurvedFogEntry(eEnvironment environment, OrvexEngine::Color colour, float start, float end, float density)
{
    auto* entry = static_cast<cFogForScene*>(Managed::ObjectNewConstructed(Managed::ClassOf<cFogForScene>()));
    entry->m_Environment = environment;
    entry->m_FogColour = colour;
    entry->m_FogStart = start;
    entry->m_FogEnd = end;
    entry->m_FogDensity = density;
    return entry;
}
} // namespace

class CurvedWorldFogTest : public WorldScriptTest
{
protected:
    void SetUp() override
    {
        WorldScriptTest::SetUp();
        CurvedWorld_GlobalController::get = nullptr;
    }
    void TearDown() override
    {
        CurvedWorld_GlobalController::get = nullptr;
        WorldScriptTest::TearDown();
    }

    // The controller and the manager on one inactive object, with a fog entry for the jungle, the
    // town and the base (no snow), then woken.
    void MakeManager(eEnvironment environment = eEnvironment::JUNGLE, float speed = 20.0f, float maximum = 20.0f)
    {
        MakeRun(environment, speed, maximum);
        ::GameObject& camera = m_Ui->Native("Main Camera", nullptr, false);
        m_Controller = Add<CurvedWorld_GlobalController>(camera);
        m_Manager = Add<cCurvedWorldManager>(camera);
        m_Manager->m_FogPerEnvironment = ArrayOf(
            std::vector<cFogForScene*>{
                CurvedFogEntry(eEnvironment::JUNGLE, {0.0f, 0.5f, 0.0f, 1.0f}, 40.0f, 140.0f, 1.0f),
                CurvedFogEntry(eEnvironment::TOWN, {0.5f, 0.5f, 0.5f, 1.0f}, 60.0f, 200.0f, 0.5f),
                CurvedFogEntry(eEnvironment::BASE, {0.2f, 0.2f, 0.4f, 1.0f}, 30.0f, 90.0f, 0.8f)},
            Managed::ClassOf<cFogForScene>());
        camera.Activate();
        m_Manager->ChangeFogSettings(eEnvironment::JUNGLE, true);
    }

    // One frame of `seconds`: the clock, then the manager's Update.
    void Frames(int count, double seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            Step(seconds);
            m_Manager->Update();
        }
    }

    // A curve from (0, 0) to the targets, as if a turn had just been placed.
    void StartCurveTo(float x, float y)
    {
        m_Controller->V_CW_X_Bend_Size_GLOBAL = 0.0f;
        m_Controller->V_CW_Y_Bend_Size_GLOBAL = 0.0f;
        m_Manager->GenerateNewCurve(DIRECTION_FORWARD, false);
        m_Manager->m_BendTargetX = x;
        m_Manager->m_BendTargetY = y;
    }

    CurvedWorld_GlobalController* m_Controller = nullptr;
    cCurvedWorldManager* m_Manager = nullptr;
};

TEST_F(CurvedWorldFogTest, TheCurveBlendsAtAPaceProportionalToTheRunnersSpeed)
{
    const struct
    {
        const char* what;
        float speed;
        int framesToSettle; // of 0.125 s
    } cases[] = {{"full speed", 20.0f, 4}, {"half speed", 10.0f, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeManager(eEnvironment::JUNGLE, c.speed, 20.0f);
        StartCurveTo(2.0f, -1.0f);
        Frames(c.framesToSettle - 1, 0.125);
        EXPECT_LT(m_Controller->V_CW_X_Bend_Size_GLOBAL, 2.0f);
        EXPECT_GT(m_Controller->V_CW_X_Bend_Size_GLOBAL, 0.0f);
        Frames(1, 0.125);
        EXPECT_EQ(m_Controller->V_CW_X_Bend_Size_GLOBAL, 2.0f);
        EXPECT_EQ(m_Controller->V_CW_Y_Bend_Size_GLOBAL, -1.0f);
    }
}

TEST_F(CurvedWorldFogTest, SpeedZeroFreezesTheBlendWhereItIs)
{
    MakeManager();
    StartCurveTo(2.0f, 1.0f);
    Frames(2, 0.125);
    const float halfway = m_Controller->V_CW_X_Bend_Size_GLOBAL;
    ASSERT_EQ(halfway, 1.0f);
    m_Game->m_bRunnerDead = true; // the runner's speed is 0 now
    Frames(10, 0.125);
    EXPECT_EQ(m_Controller->V_CW_X_Bend_Size_GLOBAL, halfway);
}

// The mended fault: a maximum speed of 0 made the step 0/0 and NaN reached the bend globals.
TEST_F(CurvedWorldFogTest, AMaximumSpeedOfZeroLeavesTheBendFinite)
{
    MakeManager(eEnvironment::JUNGLE, 0.0f, 0.0f);
    StartCurveTo(2.0f, 1.0f);
    Frames(5, 0.125);
    EXPECT_TRUE(std::isfinite(m_Controller->V_CW_X_Bend_Size_GLOBAL));
    EXPECT_TRUE(std::isfinite(m_Controller->V_CW_Y_Bend_Size_GLOBAL));
    EXPECT_EQ(m_Controller->V_CW_X_Bend_Size_GLOBAL, 0.0f) << "nothing is added, as at speed 0";
}

TEST_F(CurvedWorldFogTest, ANewCurveStartsFromTheBendTheControllerShows)
{
    MakeManager();
    StartCurveTo(2.0f, 1.0f);
    Frames(1, 0.125);
    const float shownX = m_Controller->V_CW_X_Bend_Size_GLOBAL;
    const float shownY = m_Controller->V_CW_Y_Bend_Size_GLOBAL;
    ASSERT_EQ(shownX, 0.5f);
    m_Manager->GenerateNewCurve(DIRECTION_LEFT, false);
    EXPECT_EQ(m_Manager->m_BendStartX, shownX);
    EXPECT_EQ(m_Manager->m_BendStartY, shownY);
    Frames(1, 0.0); // a zero-length frame: the blend shows its start
    EXPECT_NEAR(m_Controller->V_CW_X_Bend_Size_GLOBAL, shownX, 1e-3f) << "the bend never jumps";

    // ResetForBase without immediate keeps the start values and flattens towards 0.
    m_Manager->ResetForBase(false);
    EXPECT_EQ(m_Manager->m_BendStartX, shownX);
    EXPECT_EQ(m_Manager->m_BendTargetX, 0.0f);
    m_Manager->ResetForBase(true);
    EXPECT_EQ(m_Controller->V_CW_X_Bend_Size_GLOBAL, 0.0f);
    EXPECT_EQ(m_Controller->V_CW_Y_Bend_Size_GLOBAL, 0.0f);
}

TEST_F(CurvedWorldFogTest, NewTargetsKeepToTheEnvironmentsRangesAndAreFlatInTheTutorial)
{
    MakeManager(eEnvironment::BASE);
    for (int draw = 0; draw < 200; ++draw)
    {
        const eSectionDirection direction = static_cast<eSectionDirection>(draw % 4);
        m_Manager->GenerateNewCurve(direction, true);
        const float x = std::fabs(m_Manager->m_BendTargetX);
        const float y = std::fabs(m_Manager->m_BendTargetY);
        ASSERT_GE(y, 0.2f) << draw;
        ASSERT_LE(y, 0.5f) << draw;
        ASSERT_GE(x, 0.2f) << draw;
        ASSERT_LE(x, 2.0f) << draw;
        if (direction == DIRECTION_LEFT)
            ASSERT_LT(m_Manager->m_BendTargetY, 0.0f) << "a left turn bends down";
        if (direction == DIRECTION_RIGHT)
            ASSERT_GT(m_Manager->m_BendTargetY, 0.0f) << "a right turn bends up";
        ASSERT_NEAR(m_Controller->V_CW_X_Bend_Size_GLOBAL, m_Manager->m_BendTargetX, 1e-5f) << "immediate: applied at once";
    }
    m_Tutorial->m_bTutorialEnabled = true;
    m_Manager->GenerateNewCurve(DIRECTION_RIGHT, true);
    EXPECT_EQ(m_Manager->m_BendTargetX, 0.0f);
    EXPECT_EQ(m_Manager->m_BendTargetY, 0.0f);
}

TEST_F(CurvedWorldFogTest, WithoutAMainSectionOnlyTheFogEndsAreRestored)
{
    MakeManager();
    m_Manager->MoveFogBack();
    m_Sections->m_MainSection = nullptr;
    m_Manager->m_BendTargetX = 3.0f;
    m_Manager->GenerateNewCurve(DIRECTION_FORWARD, true);
    EXPECT_EQ((*m_Manager->m_FogPerEnvironmentInstance)[0]->m_FogEnd, 140.0f);
    EXPECT_EQ(m_Manager->m_BendTargetX, 3.0f);
}

TEST_F(CurvedWorldFogTest, AFogChangeTakesTwoAndAHalfSeconds)
{
    MakeManager();
    EXPECT_EQ(m_Controller->V_CW_Fog_End_GLOBAL, 140.0f) << "the jungle's fog, immediately";
    m_Manager->ChangeFogSettings(eEnvironment::TOWN, false);
    Frames(25, 0.05);
    EXPECT_NEAR(m_Controller->V_CW_Fog_Start_GLOBAL, 50.0f, 1e-3f) << "halfway from 40 to 60";
    EXPECT_NEAR(m_Controller->V_CW_Fog_Color_GLOBAL.r, 0.25f, 1e-4f);
    Frames(24, 0.05); // 2.45 s
    EXPECT_EQ(m_Manager->m_CurrentFogEnvironment, 0);
    Frames(2, 0.05); // 2.55 s
    EXPECT_EQ(m_Manager->m_CurrentFogEnvironment, 1);
    EXPECT_EQ(m_Controller->V_CW_Fog_End_GLOBAL, 200.0f);
    EXPECT_EQ(m_Controller->V_CW_Fog_Density_GLOBAL, 0.5f);
}

TEST_F(CurvedWorldFogTest, MovingTheFogBackRunsItsEndOutAndTheNextChangeRestoresTheEntry)
{
    MakeManager();
    m_Manager->MoveFogBack();
    Frames(4, 0.125);
    EXPECT_EQ(m_Controller->V_CW_Fog_End_GLOBAL, 140.0f + (500.0f - 140.0f) * 0.5f);
    Frames(4, 0.125);
    EXPECT_EQ(m_Controller->V_CW_Fog_End_GLOBAL, 500.0f);
    EXPECT_FALSE(m_Manager->m_bBackOutFog);

    m_Manager->ChangeFogSettings(eEnvironment::TOWN, false);
    Frames(60, 0.05);
    EXPECT_EQ(m_Manager->m_CurrentFogEnvironment, 1);
    EXPECT_EQ((*m_Manager->m_FogPerEnvironmentInstance)[0]->m_FogEnd, 140.0f) << "restored after the change";
}

TEST_F(CurvedWorldFogTest, AnEnvironmentWithoutAnEntryChangesNothingButCancelsAPushBack)
{
    MakeManager();
    m_Manager->MoveFogBack();
    Frames(2, 0.125);
    m_Manager->ChangeFogSettings(eEnvironment::SNOW, false);
    EXPECT_FALSE(m_Manager->m_bBackOutFog);
    EXPECT_EQ(m_Manager->m_TargetFogEnvironment, 0);
    const float end = m_Controller->V_CW_Fog_End_GLOBAL;
    Frames(4, 0.125);
    EXPECT_EQ(m_Controller->V_CW_Fog_End_GLOBAL, end);
}
} // namespace UITest
