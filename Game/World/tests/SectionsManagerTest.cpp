// The sections manager on a track of code-made pool copies: the start sections of a normal and a
// tutorial run, the bridge sets, the turn choice, the runner's path through the main section,
// removal and a restart with a section still queued for removal, the in-run high-score panel on
// the way into the base.
#include "Game/Social/InGameHighscore.h"
#include "Game/World/tests/SectionsTrackTestSupport.h"

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace SectionsManagerTesting
{
// ---- Start ----

TEST_F(SectionsTrackTest, WakeFindsTheSetListAndMakesTheHoldersAndSlots)
{
    EXPECT_EQ(m_Sections->m_SectionOnScene->m_Length, m_Game->MAX_NUMBER_OF_SECTIONS_ON_SCENE);
    ASSERT_NE(m_Sections->GetSectionSetManager(), nullptr);
    EXPECT_TRUE(m_Sections->m_PoolManager);
    EXPECT_TRUE(m_Sections->m_DailyPlayLetters);
    EXPECT_TRUE(m_Sections->m_MysteryBox);
    EXPECT_TRUE(m_Sections->m_MeshesManager);
    EXPECT_EQ(Managed::StringToUTF8(m_Sections->m_DailyPlayLetters->get_gameObject()->get_name()), "Daily Play Letters");
    EXPECT_EQ(Managed::StringToUTF8(m_Sections->m_MysteryBox->get_gameObject()->get_name()), "Mystery Box Holder");
    EXPECT_TRUE(RecordingScripts::LogCapture::Messages(kLogTypeError).empty());
}

TEST_F(SectionsTrackTest, WithoutASetListTheWakeSaysSoAndGoesOn)
{
    ::GameObject& lone = m_Ui->Native("Lone Sections");
    // A second manager on an object of its own, without the set list; adding it runs the wake at
    // once, which is what the next lines read.
    cSectionsManager* manager = m_Ui->Add<cSectionsManager>(lone);
    EXPECT_EQ(manager->GetSectionSetManager(), nullptr);
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeError),
              (std::vector<std::string>{"Can not find Section Set Manager component"}));
    EXPECT_TRUE(manager->m_MysteryBox) << "the wake goes on";
}

TEST_F(SectionsTrackTest, ANormalRunStartsOnTheStartingAreaAndTwoPlainSectionsTurnedRound)
{
    cTweakables::m_StartInEnvironment = eEnvironment::TOWN;
    // The starting area is a JUNGLE copy even though the run starts in TOWN; the next copy, a
    // JUNGLE 17, must be passed over for the TOWN ones.
    cSection* area = Copy(eEnvironment::JUNGLE, 0);
    Copy(eEnvironment::JUNGLE, 17);
    // The two copies are taken in the order they were made: the first goes behind the runner, the
    // second becomes the main section.
    cSection* back = Copy(eEnvironment::TOWN, 17);
    cSection* main = Copy(eEnvironment::TOWN, 17);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        // Frees the sections of the previous seed; the same three copies have to be placed again
        // in the next round.
        m_Sections->ResetGame();
        SeedGlobalRandom(seed);
        // A generator with the same seed gives the value PrepareGameStart is going to draw, as
        // long as the turn distance is the first thing it draws from the global generator.
        RandomState predictor;
        predictor.SetSeed(seed);
        m_Sections->PrepareGameStart();
        // Range(3, 5) + 1 on the section behind the main one, one less on the main one.
        const int32_t expectedTurnIn = int32_t(3 + predictor.Get() % 2 + 1) - 1;

        ASSERT_EQ(Slot(0), area);
        ASSERT_EQ(Slot(1), back);
        ASSERT_EQ(Slot(2), main);
        EXPECT_EQ(m_Sections->m_MainSection.Get(), main);
        // A section is 50 units long, so the one behind at -25 and the main one at 25 meet at the
        // origin; the starting area is centred on that joint.
        const float z[] = {0.0f, -25.0f, 25.0f};
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(Local(Slot(i)).z, z[i], 1e-4f) << i;
            EXPECT_NEAR(Local(Slot(i)).x, 0.0f, 1e-4f) << i;
            // Turned by 180 degrees because a runner crosses a section along its local -z; the
            // track then runs towards +z.
            EXPECT_NEAR(Yaw(Slot(i)), 180.0f, 1e-3f) << i;
            EXPECT_TRUE(Slot(i)->m_bSectionPlaced) << i;
            EXPECT_EQ(Slot(i)->m_SectionOnSceneID, i);
            EXPECT_EQ(Slot(i)->m_UniqueID, i - 1);
        }
        // An even draw gives 3 + 0 + 1 - 1 = 3, an odd one 4.
        EXPECT_EQ(main->m_NextTurnIn, expectedTurnIn) << seed;
        EXPECT_TRUE(main->m_NextTurnIn == 3 || main->m_NextTurnIn == 4);
        EXPECT_EQ(main->m_SectionsBetweenTurns, 5);
        EXPECT_EQ(main->m_SectionAfterTurn, 0);
        EXPECT_TRUE(main->m_bBorderSection) << "only the main section grows the track";
        EXPECT_FALSE(area->m_bBorderSection);
        EXPECT_FALSE(back->m_bBorderSection);
        EXPECT_EQ(main->m_PreviousSectionTransform.Get(), back->get_transform().Get());
        EXPECT_EQ((*back->m_NextSectionLink)[0], main);
        EXPECT_EQ((*area->m_NextSectionLink)[0], main);
        EXPECT_EQ(main->m_NextSectionEnvironmentType, eEnvironment::TOWN);
        EXPECT_EQ(m_Sections->m_LastPlacedEnvironment, eEnvironment::TOWN);
        EXPECT_EQ(m_Sections->m_SectionsPlaced, 1);
    }
}

TEST_F(SectionsTrackTest, TheTutorialStartsOnThreeBaseSectionsOfItsOrder)
{
    m_Tutorial->m_bTutorialEnabled = true;
    // The tutorial's order starts 0, 17, 17.
    auto* order = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 3));
    (*order)[0] = 0;
    (*order)[1] = 17;
    (*order)[2] = 17;
    m_Tutorial->m_SectionOrder = order;
    cSection* first = Copy(eEnvironment::BASE, 0);
    cSection* second = Copy(eEnvironment::BASE, 17);
    // The order asks for number 17 twice, so a second copy is needed: one that is placed cannot
    // fill another slot.
    cSection* third = Copy(eEnvironment::BASE, 17);
    // The game manager's run preparation at the end needs the UI and save data this world does not
    // have; the engine would log its exception. The sections are placed before it.
    try
    {
        // Only managed exceptions are swallowed below; any other failure still ends the test. The
        // catch tells nothing about where the raise came from, so the assertions after it have to
        // show that the placing was done.
        m_Sections->PrepareTutorialStartSections();
    }
    catch (const Managed::ManagedException&)
    {
    }
    ASSERT_EQ(Slot(0), first);
    ASSERT_EQ(Slot(1), second);
    ASSERT_EQ(Slot(2), third);
    const float z[] = {25.0f, 75.0f, 125.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(Local(Slot(i)).z, z[i], 1e-4f) << i;
        EXPECT_NEAR(Yaw(Slot(i)), 180.0f, 1e-3f) << i;
        EXPECT_EQ(Slot(i)->m_SectionAfterTurn, i);
        // The two counters run against each other: 0, 1, 2 sections since the turn and 2, 1, 0
        // still to go before the next.
        EXPECT_EQ(Slot(i)->m_NextTurnIn, 2 - i);
    }
    EXPECT_EQ(m_Sections->m_MainSection.Get(), first);
    EXPECT_TRUE(third->m_bBorderSection);
    EXPECT_EQ((*first->m_NextSectionLink)[0], second);
    EXPECT_EQ((*second->m_NextSectionLink)[0], third);
    EXPECT_EQ(m_Sections->m_LastPlacedEnvironment, eEnvironment::SNOW) << "JUNGLE follows the tutorial's base";
    EXPECT_EQ(m_Sections->m_PrepareTutorialStartCalls, 1);
}

// A plain TEST without the track fixture, as the draw is a static method; hence it registers the
// game classes and the random calls itself.
TEST(SectionsBridgeTypeTest, EachEnvironmentDrawsOnlyTheBridgeSetsItHas)
{
    RegisterGameClasses();
    RegisterRandomInternalCalls();
    const std::map<eEnvironment, std::set<eBaseBridgeType>> allowed = {
        {eEnvironment::JUNGLE, {eBaseBridgeType::A, eBaseBridgeType::B}},
        {eEnvironment::TOWN, {eBaseBridgeType::A, eBaseBridgeType::C}},
        {eEnvironment::SNOW, {eBaseBridgeType::A, eBaseBridgeType::B, eBaseBridgeType::C}},
        {eEnvironment::BASE, {eBaseBridgeType::A}},
    };
    // A fixed seed makes the draws the same in each run, so the test cannot fail now and then by
    // chance.
    SeedGlobalRandom(77);
    for (const auto& [environment, sets] : allowed)
    {
        std::set<eBaseBridgeType> seen;
        for (int draw = 0; draw < 200; ++draw)
            seen.insert(cSectionsManager::GetBaseBridgeType(environment));
        // Equal sets prove both directions: no bridge outside the list was drawn, and none on the
        // list was left out.
        EXPECT_EQ(seen, sets) << static_cast<int>(environment);
    }
}

TEST_F(SectionsTrackTest, AfterTheWayOutOfTheBaseTheNextEnvironmentsSeventeenIsChosenOneCallLater)
{
    cSection* exit = Copy(eEnvironment::BASE, 16);
    m_Sections->m_LastPlacedEnvironment = eEnvironment::SNOW;
    exit->m_TransitionFromBaseStage = FROM_BASE_COMPLETE;
    exit->m_NextSectionEnvironmentType = eEnvironment::BASE;
    // -1 is no section number, so finding it after the first call shows that the argument was left
    // alone.
    int32_t number = -1;
    eSectionType type = TYPE_STRAIGHT;
    bool transition = false;
    // The first call just changes the state on the section: next environment, stage and counters.
    // The second call, with the same arguments, reads them.
    m_Sections->GetRandomSection(exit, number, type, transition);
    EXPECT_EQ(number, -1) << "nothing chosen in that call";
    EXPECT_EQ(exit->m_NextSectionEnvironmentType, eEnvironment::JUNGLE) << "SNOW is followed by JUNGLE";
    EXPECT_EQ(exit->m_TransitionFromBaseStage, FROM_BASE_NONE);
    EXPECT_EQ(exit->m_NextTurnIn, 1);
    EXPECT_EQ(exit->m_SectionAfterTurn, -1);
    m_Sections->GetRandomSection(exit, number, type, transition);
    EXPECT_EQ(number, 17);
    EXPECT_EQ(type, TYPE_STRAIGHT);
    EXPECT_FALSE(transition);
    // The 17 uses up the one straight section the first call allowed, so the count goes from 1 to
    // 0.
    EXPECT_EQ(exit->m_NextTurnIn, 0);
}

TEST_F(SectionsTrackTest, NothingToDrawIsLoggedAndTheNextFrameTakesASeventeen)
{
    Copy(eEnvironment::JUNGLE, 0);
    Copy(eEnvironment::JUNGLE, 17);
    cSection* main = Copy(eEnvironment::JUNGLE, 17);
    // A third 17 that the start does not use; it is the copy expected to follow the main section.
    cSection* next = Copy(eEnvironment::JUNGLE, 17);
    cSection* five = Copy(eEnvironment::JUNGLE, 5);
    m_Sections->PrepareGameStart();
    ASSERT_EQ(m_Sections->m_MainSection.Get(), main);
    Frame(); // the sections' Start, while the loading still holds their stages
    // The main section, first after a turn, may only be followed by a 5, and a 5 is on the track.
    Managed::ListClear(main->m_NextSectionsAllowed);
    int32_t allowed = 5;
    Managed::ListAdd(main->m_NextSectionsAllowed, &allowed);
    five->get_gameObject()->SetActive(true);
    // Marking the single 5 as placed leaves no free copy of the one number allowed. The slot array
    // and the section's own slot id, set below, must name the same place.
    five->m_bSectionPlaced = true;
    five->get_transform()->set_localPosition({10.0f, 0.0f, 0.0f}); // near the runner: not removed
    (*m_Sections->m_SectionOnScene)[3] = five;
    five->m_SectionOnSceneID = 3;
    const int32_t turnIn = main->m_NextTurnIn;
    m_Runner->get_transform()->set_position({0.0f, 0.0f, 0.0f});
    LoadingDone();
    RecordingScripts::LogCapture::Entries().clear();
    int frames = 0;
    while (!next->m_bSectionPlaced && frames < 60)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(next->m_bSectionPlaced) << "a 17 follows after the raise";
    EXPECT_EQ((*main->m_NextSectionLink)[0], next);
    const std::vector<std::string> raised = RecordingScripts::LogCapture::Messages(kLogTypeException);
    // Exactly one entry: a manager that tried the same empty draw again each frame would log many.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised.front().find("No sections to spawn!"), std::string::npos) << raised.front();
    EXPECT_EQ(main->m_NextTurnIn, turnIn) << "the raise came before the count of straights";
}

// ---- The turn choice ----

struct TurnChoiceCase
{
    const char* name;
    eLane lane;
    bool continueMode;
    // DIRECTION_FORWARD stands for no choice made yet.
    eSectionDirection chosen;
};

// The first two rows differ in continue mode alone: there, staying in the middle lane does not
// leave the junction undecided.
const TurnChoiceCase kTurnChoiceCases[] = {
    {"MiddleLaneChoosesNothing", LANE_MIDDLE, false, DIRECTION_FORWARD},
    {"MiddleLaneInContinueModeTurnsRight", LANE_MIDDLE, true, DIRECTION_RIGHT},
    {"LeftLaneTurnsLeft", LANE_LEFT, false, DIRECTION_LEFT},
    {"RightLaneTurnsRight", LANE_RIGHT, false, DIRECTION_RIGHT},
};

class SectionsTurnChoiceTest : public SectionsTrackTest, public testing::WithParamInterface<TurnChoiceCase>
{
};

TEST_P(SectionsTurnChoiceTest, AtATJunctionTheLaneChoosesTheBranch)
{
    const TurnChoiceCase& c = GetParam();
    cSection* junction = Copy(eEnvironment::JUNGLE, 1, TYPE_TURN_BOTH);
    cSection* left = Copy(eEnvironment::JUNGLE, 17);
    cSection* right = Copy(eEnvironment::JUNGLE, 17);
    for (cSection* section : {junction, left, right})
    {
        section->get_gameObject()->SetActive(true);
        section->m_bSectionPlaced = true;
    }
    junction->get_transform()->set_localPosition({0.0f, 0.0f, 25.0f});
    junction->get_transform()->set_localEulerAngles({0.0f, 180.0f, 0.0f});
    (*m_Sections->m_SectionOnScene)[0] = junction;
    junction->m_SectionOnSceneID = 0;
    // Order matters: both calls pass the same arguments apart from the section, and the one
    // created and linked first ends up left at index 1, the second right at index 2.
    m_Sections->CreateSectionInstance(left->get_gameObject().Get(), junction, false, false);
    junction->SetNextSectionLink(left);
    m_Sections->CreateSectionInstance(right->get_gameObject().Get(), junction, false, false);
    junction->SetNextSectionLink(right);
    ASSERT_EQ((*junction->m_NextSectionLink)[1], left);
    ASSERT_EQ((*junction->m_NextSectionLink)[2], right);
    // Both branches are held back from growing the track until the lane decides between them.
    EXPECT_TRUE(left->m_bLockSectionPlacement);
    EXPECT_TRUE(right->m_bLockSectionPlacement);
    // The branches lie left (-x) and right (+x) of a junction heading +z.
    EXPECT_NEAR(Local(left).x, -50.0f, 1e-3f);
    EXPECT_NEAR(Local(right).x, 50.0f, 1e-3f);

    m_Sections->m_MainSection = junction;
    m_Game->m_bContinueMode = c.continueMode;
    m_Runner->m_TargetLane = c.lane;
    LoadingDone();
    // 0.3 lies between 0.2 and 0.8, the stretch in which the path bends, so the next Update
    // already treats the runner as turning.
    PlaceRunner(0.3f);
    m_Sections->Update();
    EXPECT_TRUE(m_Sections->IsTurning());
    EXPECT_EQ(m_Sections->m_ChosenTurnDirection, c.chosen);
    if (c.chosen == DIRECTION_FORWARD)
    {
        EXPECT_TRUE(left->m_bSectionPlaced && right->m_bSectionPlaced) << "both branches wait";
        EXPECT_TRUE(left->m_bLockSectionPlacement && right->m_bLockSectionPlacement);
        return;
    }
    cSection* taken = c.chosen == DIRECTION_LEFT ? left : right;
    cSection* dropped = c.chosen == DIRECTION_LEFT ? right : left;
    EXPECT_FALSE(taken->m_bLockSectionPlacement) << "the branch taken grows";
    EXPECT_TRUE(taken->m_bSectionPlaced);
    EXPECT_FALSE(dropped->m_bSectionPlaced) << "the other branch is reset at once";
    // The link of the other side is cleared: with left chosen it is index 2, with right index 1.
    EXPECT_EQ((*junction->m_NextSectionLink)[c.chosen == DIRECTION_LEFT ? 2 : 1], nullptr);
    for (int32_t i = 0; i < m_Sections->m_SectionOnScene->m_Length; ++i)
        EXPECT_NE(Slot(i), dropped) << "its slot is free again";

    // Past the middle the path follows the choice.
    Vector3 position{}, rotation{};
    // The path leaves the junction 25 units from its centre, and at 0.9 it is 5 short of that, so
    // x is 20 to the chosen side.
    m_Sections->GetMovementSpline(0.9f, LANE_MIDDLE, position, rotation);
    EXPECT_NEAR(position.x, c.chosen == DIRECTION_LEFT ? -20.0f : 20.0f, 1e-3f);
    m_Sections->ChangeMainSection();
    EXPECT_EQ(m_Sections->m_MainSection.Get(), taken);
}

INSTANTIATE_TEST_SUITE_P(Lanes, SectionsTurnChoiceTest, testing::ValuesIn(kTurnChoiceCases),
                         [](const testing::TestParamInfo<TurnChoiceCase>& info) { return std::string(info.param.name); });

// ---- The runner's path ----

struct SplineCase
{
    const char* name;
    eSectionType type;
    eLane lane;
    float endYaw; // path heading relative to the section at p >= 0.8
};

// With no turn the heading is the section's yaw plus 180; a right turn adds 90 to that, a left
// turn takes 90 away.
const SplineCase kSplineCases[] = {
    {"Straight", TYPE_STRAIGHT, LANE_MIDDLE, 180.0f},
    {"RightTurn", TYPE_TURN_RIGHT, LANE_MIDDLE, 270.0f},
    {"LeftTurn", TYPE_TURN_LEFT, LANE_MIDDLE, 90.0f},
};

class SectionsSplineTest : public SectionsTrackTest, public testing::WithParamInterface<SplineCase>
{
protected:
    // The path at p through a section at (10, 0, 40) turned `yaw` degrees.
    void At(float p, eLane lane, Vector3& position, Vector3& rotation)
    {
        m_Sections->GetMovementSpline(p, lane, position, rotation);
    }
    cSection* Main(eSectionType type, float yaw)
    {
        cSection* section = Copy(eEnvironment::JUNGLE, 1, type);
        // A place away from the origin shows up a path that mixes local and world positions.
        section->get_transform()->set_position({10.0f, 0.0f, 40.0f});
        section->get_transform()->set_eulerAngles({0.0f, yaw, 0.0f});
        m_Sections->m_MainSection = section;
        return section;
    }
    static float Distance(Vector3 a, Vector3 b)
    {
        const Vector3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    static float YawDifference(float a, float b)
    {
        // fmod keeps the sign, so the result lies between -360 and 360 and is then folded to the
        // shorter way round: 350 and 10 give 340, then -20, so 20.
        float d = std::fmod(a - b, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        if (d < -180.0f)
            d += 360.0f;
        return std::fabs(d);
    }
};

TEST_P(SectionsSplineTest, ThePiecesMeetAndTheHeadingEndsTurned)
{
    const SplineCase& c = GetParam();
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f})
    {
        cSection* section = Main(c.type, yaw);
        // On a turn the straight entry passes into the bend at 0.2 and the bend into the straight
        // exit at 0.8; a step in position or heading there would make the runner jerk.
        for (float joint : {0.2f, 0.8f})
        {
            Vector3 before{}, at{}, after{}, r0{}, r1{}, r2{};
            // nextafter gives the closest float below and above the joint, so both neighbouring
            // pieces are evaluated with practically no distance run between them.
            At(std::nextafter(joint, 0.0f), c.lane, before, r0);
            At(joint, c.lane, at, r1);
            At(std::nextafter(joint, 1.0f), c.lane, after, r2);
            EXPECT_LT(Distance(before, at), 1e-4f) << yaw << " at " << joint;
            EXPECT_LT(Distance(at, after), 1e-4f) << yaw << " at " << joint;
            EXPECT_LT(YawDifference(r0.y, r1.y), 1e-3f) << yaw << " at " << joint;
            EXPECT_LT(YawDifference(r1.y, r2.y), 1e-3f) << yaw << " at " << joint;
        }
        Vector3 start{}, end{}, r{};
        At(0.0f, c.lane, start, r);
        EXPECT_LT(YawDifference(r.y, yaw + 180.0f), 1e-3f);
        // The runner enters at the section's local +z end and travels along its -z.
        const Vector3 entry = section->get_transform()->TransformPoint({0.0f, 0.0f, 25.0f});
        EXPECT_LT(Distance(start, entry), 1e-3f) << yaw;
        for (float p : {0.8f, 0.9f, 1.0f})
        {
            At(p, c.lane, end, r);
            EXPECT_LT(YawDifference(r.y, yaw + c.endYaw), 1e-3f) << yaw << " at " << p;
        }
        // It leaves through the side the turn opens (or the far end), 25 units from the centre.
        const Vector3 centre = section->get_transform()->get_position();
        EXPECT_NEAR(Distance(end, centre), 25.0f, 1e-3f);
        section->get_gameObject()->SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionsSplineTest, testing::ValuesIn(kSplineCases),
                         [](const testing::TestParamInfo<SplineCase>& info) { return std::string(info.param.name); });

// Shares the fixture for Main and At but runs without a parameter, so GetParam must not be used
// here.
TEST_F(SectionsSplineTest, AtATJunctionTheLaneDecidesBeforeTheMiddleAndTheChoiceAfterIt)
{
    Main(TYPE_TURN_BOTH, 0.0f);
    Vector3 position{}, rotation{}, straight{}, sr{};
    // Before the middle the lane decides; the middle lane keeps straight.
    At(0.3f, LANE_MIDDLE, position, rotation);
    m_Sections->m_ChosenTurnDirection = DIRECTION_FORWARD;
    EXPECT_NEAR(position.x, 10.0f, 1e-4f) << "the middle lane keeps straight";
    EXPECT_NEAR(rotation.y, 180.0f, 1e-3f);
    At(0.3f, LANE_RIGHT, position, rotation);
    // The bend of 90 degrees is spread over 0.2 to 0.8: (0.3 - 0.2) / 0.6 * 90 = 15.
    EXPECT_NEAR(rotation.y, 180.0f + 15.0f, 1e-3f);
    At(0.3f, LANE_LEFT, position, rotation);
    EXPECT_NEAR(rotation.y, 180.0f - 15.0f, 1e-3f);
    // From the middle on the lane no longer matters.
    At(0.6f, LANE_LEFT, straight, sr);
    EXPECT_NEAR(sr.y, 180.0f, 1e-3f);
    m_Sections->m_ChosenTurnDirection = DIRECTION_RIGHT;
    At(0.6f, LANE_LEFT, position, rotation);
    // Two thirds of the bend are done, 0.4 / 0.6 * 90 = 60, and to the right although the left
    // lane is passed in.
    EXPECT_NEAR(rotation.y, 180.0f + 60.0f, 1e-3f);
    At(0.9f, LANE_LEFT, position, rotation);
    EXPECT_NEAR(rotation.y, 270.0f, 1e-3f);
}

// The second bridge piece into the base shows the registered panel; a section without a way into
// the base hides it again.
TEST_F(SectionsTrackTest, TheSecondBridgePieceShowsTheHighScorePanelAndAPlainSectionHidesIt)
{
    // Adding the component makes it the static instance; no reference to it is handed to the
    // sections manager.
    cInGameHighscore* panel = m_Ui->Add<cInGameHighscore>(m_Ui->Native("High score panel"));
    ASSERT_EQ(cInGameHighscore::GetInstance(), panel);
    cSection* first = Copy(eEnvironment::JUNGLE, 4);
    cSection* bridge = Copy(eEnvironment::JUNGLE, 5);
    cSection* plain = Copy(eEnvironment::JUNGLE, 6);
    // The stage is set on the bridge piece alone, so the other two sections stand for ones with no
    // way into the base.
    bridge->m_TransitionToBaseStage = TO_BASE_BRIDGE_3;
    (*first->m_NextSectionLink)[0] = bridge;
    (*bridge->m_NextSectionLink)[0] = plain;
    m_Sections->m_MainSection = first;

    m_Sections->ChangeMainSection();
    ASSERT_EQ(m_Sections->m_MainSection.Get(), bridge);
    EXPECT_TRUE(panel->m_Showing);
    m_Sections->ChangeMainSection();
    ASSERT_EQ(m_Sections->m_MainSection.Get(), plain);
    EXPECT_FALSE(panel->m_Showing);
    // The static pointer would outlast the panel, which belongs to this test's world, so it is
    // cleared for the tests that follow.
    cInGameHighscore::m_Instance = nullptr;
}

TEST_F(SectionsTrackTest, WithoutAMainSectionThePathLeavesPositionAndHeading)
{
    Vector3 position{1.0f, 2.0f, 3.0f};
    Vector3 rotation{0.0f, 45.0f, 0.0f};
    // Position and rotation go in and come out by reference; with no main section the call returns
    // without writing them.
    m_Sections->GetMovementSpline(0.5f, LANE_MIDDLE, position, rotation);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(rotation.y, 45.0f);
}

// ---- Meshes ----

TEST_F(SectionsTrackTest, MeshesOfTheComingEnvironmentLoadExceptTheBridgeSetsNotUsed)
{
    // Gives a section the stated number of mesh loaders. The counts 2, 1, 4 and 8 add up
    // differently for each choice of sections, so the total tells which ones were requested.
    auto loaders = [](cSection* section, int count) {
        for (int i = 0; i < count; ++i)
        {
            auto* loader = static_cast<cNewMeshLoader*>(Managed::ObjectNewConstructed(Managed::ClassOf<cNewMeshLoader>()));
            Managed::ListAdd(section->m_AsyncMeshesList, &loader);
        }
    };
    loaders(Copy(eEnvironment::TOWN, 17), 2);
    loaders(Copy(eEnvironment::TOWN, 1, TYPE_STRAIGHT, true, eBaseBridgeType::A), 1);
    loaders(Copy(eEnvironment::TOWN, 1, TYPE_STRAIGHT, true, eBaseBridgeType::C), 4);
    loaders(Copy(eEnvironment::SNOW, 17), 8);
    m_Sections->m_BaseBridgeType = eBaseBridgeType::A;
    m_Sections->ReloadMeshes(eEnvironment::JUNGLE, eEnvironment::TOWN, false);
    // 2 + 1 = 3: a request for set C as well would give 7, and SNOW's section would add 8.
    EXPECT_EQ(m_Sections->m_MeshesManager->m_RequestAssetCalls, 3) << "the plain section's and set A's";
    EXPECT_EQ(m_Sections->m_MeshesLoaded, eEnvironment::TOWN);
    m_Sections->ReloadMeshes(eEnvironment::TOWN, eEnvironment::TOWN, false);
    EXPECT_EQ(m_Sections->m_MeshesManager->m_RequestAssetCalls, 3) << "the same environment: nothing";
}

// ---- Restart ----

TEST_F(SectionsTrackTest, ARestartForgetsTheSectionsStillQueuedForRemoval)
{
    Copy(eEnvironment::JUNGLE, 0);
    Copy(eEnvironment::JUNGLE, 17);
    Copy(eEnvironment::JUNGLE, 17);
    m_Sections->PrepareGameStart();
    LoadingDone();
    // Far ahead of the start: the two sections behind the main one are queued, one is removed.
    m_Runner->get_transform()->set_position({0.0f, 0.0f, 100.0f});
    // Both sections are more than 30 units behind and are queued in this one call, but one call
    // removes a single section; the other is still in the list. The main section is 75 units
    // behind and is not queued.
    m_Sections->Update();
    ASSERT_EQ(Registered(), 2);
    ASSERT_EQ(m_Sections->m_SectionRemovalList->m_Size, 1);

    m_Sections->ResetGame();
    EXPECT_EQ(m_Sections->m_SectionRemovalList->m_Size, 0);
    // Places the same copies again, among them the one that was still waiting for removal.
    m_Sections->PrepareGameStart();
    ASSERT_EQ(Registered(), 3);
    // On the start again: nothing is far enough behind to go.
    m_Runner->get_transform()->set_position({0.0f, 0.0f, 0.0f});
    // An old entry left in the list would be taken off the track within these frames, at one
    // removal per Update.
    for (int frame = 0; frame < 3; ++frame)
        m_Sections->Update();
    EXPECT_EQ(Registered(), 3) << "a section placed again stays on the track";
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(Slot(i), nullptr) << i;
        EXPECT_TRUE(Slot(i)->m_bSectionPlaced) << i;
    }
}

TEST_F(SectionsTrackTest, OneSectionGoesPerFrameAndOnlyBehindTheRunner)
{
    cSection* area = Copy(eEnvironment::JUNGLE, 0);
    cSection* back = Copy(eEnvironment::JUNGLE, 17);
    Copy(eEnvironment::JUNGLE, 17);
    m_Sections->PrepareGameStart();
    LoadingDone();
    // 30 units exactly from the section behind: not yet.
    m_Runner->get_transform()->set_position({0.0f, 0.0f, 5.0f});
    m_Sections->Update();
    EXPECT_EQ(Registered(), 3);
    EXPECT_FALSE(back->m_bMarkForDelete);
    // At 31 the starting area at 0 is 31 units behind and the section at -25 is 56, both past the
    // limit of 30; the main one at 25 is just 6 away.
    m_Runner->get_transform()->set_position({0.0f, 0.0f, 31.0f});
    m_Sections->Update();
    EXPECT_TRUE(back->m_bMarkForDelete);
    EXPECT_FALSE(area->m_bSectionPlaced) << "queued first, removed first";
    EXPECT_EQ(Registered(), 2) << "one removal per frame";
    m_Sections->Update();
    EXPECT_EQ(Registered(), 1);
    EXPECT_EQ(Slot(2), m_Sections->m_MainSection.Get()) << "the main section never goes";
    EXPECT_EQ(m_Sections->m_LastSectionNumber, 17);
}
} // namespace SectionsManagerTesting
