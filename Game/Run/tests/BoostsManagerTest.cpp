// The gadgets on the run world: a manager with its five gadget models and five pickups as children,
// the real character controller and runner, the store's upgrade levels, the time manager's real
// clock fixed per frame (1/60 s a frame). Swaps, the invincibility cooldown and its blink, slow
// motion on real time and the time scale's climb back, the zero-duration gadget, the perks' extra
// time, the gem pull; and the character perks' table.
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/Magnet.h"
#include "Game/UI/InGameMultiplierDisplay.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "ScriptApi/Time.h"

#include <cmath>

namespace RunTests
{
namespace
{
// Plays the gadgets and perks frame by frame: a test calls a manager, lets frames pass with Step,
// then reads flags, timers and the log of calls. BoostsManagerTest builds the whole gadget tree
// under an inactive holder and activates it last, so that the scripts wake up with their fields
// filled in; the swap and cooldown suites run on the same fixture. The perk suites need only a
// level, and check what the perk manager answers or pushes into the player's record and the game
// manager. Some state is static, such as the time scale and the tweakables, and has to be put back
// for the next test.
constexpr const char* kBoostsTestNames[BOOST_COUNT] = {"Magnet", "Jetpack", "SloMo", "Cloak", "Multiplier"};

// Tests start with runner mode on, no gadget running, no slow motion in stock and an empty call
// log. Entry k of m_Gadgets is the gadget of kind k, so expected durations follow from 10 + k +
// level.
class BoostsManagerTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        MakeLevel();
        // The runner's attach points and per-kind placement.
        ::GameObject& model = *static_cast<::GameObject*>(FindObjectInMemory(m_Controller->m_RunnerObject->m_InstanceID));
        for (int32_t i = 0; i < static_cast<int32_t>(eGadgetAttachPoint::COUNT); ++i)
        {
            ::GameObject& point = Native(("Point " + std::to_string(i)).c_str(), true);
            // Parented to the runner's model, so a gadget attached to a point hangs in the
            // runner's own hierarchy. One of these points also serves as the player collider
            // below.
            point.GetTransform().SetParent(&model.GetTransform());
            (*m_Runner->m_GadgetAttachPoint)[i] = UiEventTest::UiWorld::Wrap(point);
        }
        // As the character's load sets it: the hip point.
        m_Controller->m_PlayerCollider = (*m_Runner->m_GadgetAttachPoint)[6]->get_transform();
        // A different height for each kind, so two gadgets do not share the same placement.
        for (int32_t k = 0; k < BOOST_COUNT; ++k)
        {
            (*m_Runner->m_GadgetOffset)[k] = OrvexEngine::Vector3{0.0f, 0.1f * float(k), 0.0f};
            (*m_Runner->m_GadgetScale)[k] = OrvexEngine::Vector3{1.0f, 1.0f, 1.0f};
        }

        // The plain model shows no materials: the cloak's look has nothing to change.
        ::GameObject& mesh = *static_cast<::GameObject*>(FindObjectInMemory(m_Runner->m_RunnerMesh->m_InstanceID));
        mesh.QueryComponent<::MeshRenderer>()->SetMaterialCount(0);

        ::GameObject& display = Native("Multiplier Display", true);
        m_Display = AddScript<cInGameMultiplierDisplay>(display);

        // The manager and its children: gadget k lasts 10 + k seconds at level 0, one more per level.
        ::GameObject& holder = Native("Boosts", false);
        ::GameObject& effect = Native("Pickup Effect", false);
        // The order of the names must match eBoosts, as k serves as the name's index, the gadget's
        // kind and the pickup's kind alike.
        for (int32_t k = 0; k < BOOST_COUNT; ++k)
        {
            ::GameObject& model = Native(kBoostsTestNames[k], true);
            // Parented before the script is added: under the inactive holder the model is inactive
            // too, so the script does not wake up until its kind, durations and effects are set.
            model.GetTransform().SetParent(&holder.GetTransform());
            cBoost* boost = AddScript<cBoost>(model);
            boost->m_BoostType = static_cast<eBoosts>(k);
            // Six durations for levels 0 to 5. The multiplier (kind 4) at level 2 lasts 10 + 4 + 2
            // = 16 s.
            boost->m_fTime = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 6));
            for (int32_t level = 0; level < 6; ++level)
                (*boost->m_fTime)[level] = 10.0f + float(k) + float(level);
            boost->m_EffectsList = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
                Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 1));
            ::GameObject& sparkle = Native((std::string(kBoostsTestNames[k]) + " Effect").c_str(), false);
            // Created inactive, so a test that finds the effect active knows that starting the
            // gadget switched it on.
            sparkle.GetTransform().SetParent(&model.GetTransform());
            (*boost->m_EffectsList)[0] = UiEventTest::UiWorld::Wrap(sparkle);
            m_Gadgets[k] = boost;

            ::GameObject& pickup = Native((std::string("Pickup_") + kBoostsTestNames[k]).c_str(), true);
            pickup.GetTransform().SetParent(&holder.GetTransform());
            AddScript<cGenericPickup>(pickup)->m_Type = static_cast<eBoosts>(k);
        }
        // Added after the children, while the holder is still inactive, so its collect effect can
        // be set before it wakes up.
        m_Manager = AddScript<cBoostsManager>(holder);
        m_Manager->m_PickupEffect = UiEventTest::UiWorld::Wrap(effect);
        // Awake runs here and registers the gadgets and pickups found under the holder. A child
        // added later would not be part of what the tests check.
        holder.Activate();
        Step(); // Start: the game manager's gadgets are these
        m_Game->m_bRunnerMode = true;
        // Drops the calls made while the world was set up, so a test finds only what it caused
        // itself.
        RunCallLog().clear();
    }

    void TearDown() override
    {
        // A test may end in slow motion or while the scale climbs back, and the time scale
        // outlives the fixture.
        OrvexEngine::Time::set_timeScale(1.0f);
        // A static pointer to this test's display, cleared before the base tears the world down so
        // that the next test does not meet a stale one.
        cInGameMultiplierDisplay::m_Instance = nullptr;
        RunTest::TearDown();
    }

    // BOOST_COUNT asks for any kind, so this gives the running gadget or null.
    cBoost* Running() const { return m_Manager->IsBoostActive(BOOST_COUNT); }
    bool TriggerEnabled() const
    {
        return static_cast<::Collider*>(FindObjectInMemory(m_Runner->m_GemMagnetTrigger->m_InstanceID))->GetEnabled();
    }
    // Reads the object's own flag, not its state in the hierarchy, so an inactive parent does not
    // make an object look parked.
    bool ObjectActive(OrvexEngine::Component* component) const { return component->get_gameObject()->get_activeSelf(); }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        // Searching backwards from position 0 can match only at the very start, which makes rfind
        // a prefix test that stops after one comparison.
        for (const std::string& call : RunCallLog())
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        return calls;
    }

    cBoostsManager* m_Manager = nullptr;
    cInGameMultiplierDisplay* m_Display = nullptr;
    cBoost* m_Gadgets[BOOST_COUNT] = {};
};

TEST_F(BoostsManagerTest, AwakeRegistersTheChildrenAndParksThem)
{
    EXPECT_EQ(m_Game->m_BoostsManager, m_Manager);
    EXPECT_EQ((*m_Manager->m_BoostMagnet)[0], m_Gadgets[BOOST_MAGNET]);
    EXPECT_EQ((*m_Manager->m_BoostMultiplier)[0], m_Gadgets[BOOST_MULTIPLIER]);
    EXPECT_FLOAT_EQ(m_Manager->m_BoostInvicibilityTick, 0.25f);
    for (int32_t k = 0; k < BOOST_COUNT; ++k)
    {
        EXPECT_FALSE(ObjectActive(m_Gadgets[k])) << k;
        cGenericPickup* pickup = (*m_Manager->m_Pickups)[k];
        ASSERT_NE(pickup, nullptr) << k;
        EXPECT_EQ(pickup->m_Type, k);
        EXPECT_FALSE(ObjectActive(pickup));
        // One copy of the collect effect under each pickup.
        EXPECT_EQ(pickup->get_transform()->get_childCount(), 1) << k;
    }
    EXPECT_EQ(Running(), nullptr);
}

// Follows one magnet from start to end. The stop is logged with two kinds, the one that ends and
// the one that replaces it; "0 5" is the magnet with BOOST_COUNT, so nothing took its place.
TEST_F(BoostsManagerTest, AStartedGadgetRunsItsDurationOnFrameTimeAndEnds)
{
    m_Manager->EnableBoost(BOOST_MAGNET);
    cBoost* magnet = m_Gadgets[BOOST_MAGNET];
    ASSERT_EQ(Running(), magnet);
    EXPECT_TRUE(magnet->m_bBoostActive);
    EXPECT_TRUE(ObjectActive(magnet));
    EXPECT_TRUE((*magnet->m_EffectsList)[0]->get_activeSelf());
    EXPECT_FLOAT_EQ(magnet->m_fMaxTimer, 10.0f);
    EXPECT_TRUE(TriggerEnabled());
    EXPECT_EQ(Stat(INTSTAT_BOOST_MAGNET_USED), 1);
    EXPECT_TRUE(Logged("cEasyMenu.ShowBar 2"));
    // Attached to the runner's back with the kind's offset.
    EXPECT_EQ(magnet->get_transform()->get_parent(), (*m_Runner->m_GadgetAttachPoint)[0]->get_transform());

    // 300 frames at 1/60 s take 5 of the 10 s, so the bar stands at one half.
    Step(300); // 5 s
    EXPECT_NEAR(magnet->m_fCurrentTimer, 5.0f, 1e-3f);
    EXPECT_NEAR(m_Menu->m_BarValues[static_cast<int>(eProgressBar::MAGNET)], 0.5f, 1e-3f);
    // 601 frames in all, one more than the 10 s need, so rounding in the summed frame times cannot
    // leave the gadget running.
    Step(301);
    EXPECT_EQ(Running(), nullptr);
    EXPECT_FALSE(magnet->m_bBoostActive);
    EXPECT_FALSE(ObjectActive(magnet));
    EXPECT_EQ(magnet->get_transform()->get_parent(), m_Manager->get_transform());
    EXPECT_FALSE(TriggerEnabled());
    EXPECT_TRUE(Logged("cEasyMenu.HideBar 2"));
    EXPECT_TRUE(Logged("cBoostsManager.DisableBoost 0 5"));
    EXPECT_EQ(AllErrors(), "");
}

// Fault mended: a timer that starts at 0 never counted down, so the gadget and its bar stayed.
TEST_F(BoostsManagerTest, AGadgetWithNoDurationEndsAtTheFirstUpdate)
{
    (*m_Gadgets[BOOST_CLOAK]->m_fTime)[0] = 0.0f;
    m_Manager->EnableBoost(BOOST_CLOAK);
    ASSERT_EQ(Running(), m_Gadgets[BOOST_CLOAK]);
    Step();
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(Logged("cEasyMenu.HideBar 3"));
    // ...and, as every cloak end, the blinking cooldown follows.
    EXPECT_TRUE(m_Manager->m_bInvicibilityCooldown);
}

TEST_F(BoostsManagerTest, IsBoostActiveWithTheCountReturnsWhateverRuns)
{
    EXPECT_EQ(m_Manager->IsBoostActive(BOOST_COUNT), nullptr);
    m_Manager->EnableBoost(BOOST_CLOAK);
    EXPECT_EQ(m_Manager->IsBoostActive(BOOST_COUNT), m_Gadgets[BOOST_CLOAK]);
    EXPECT_EQ(m_Manager->IsBoostActive(BOOST_CLOAK), m_Gadgets[BOOST_CLOAK]);
    for (eBoosts other : {BOOST_MAGNET, BOOST_JETPACK, BOOST_SLOMO, BOOST_MULTIPLIER})
        EXPECT_EQ(m_Manager->IsBoostActive(other), nullptr) << other;
}

// Two separate refusals: slow motion starts only from stock filled by PickupBoost, even in runner
// mode, and the magnet, which needs no stock, does not start once runner mode is off. Neither may
// log an error.
TEST_F(BoostsManagerTest, OutsideRunnerModeOrWithAnEmptyStockNothingStarts)
{
    m_Manager->EnableBoost(BOOST_SLOMO);
    EXPECT_EQ(Running(), nullptr);
    m_Game->m_bRunnerMode = false;
    m_Manager->EnableBoost(BOOST_MAGNET);
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(BoostsManagerTest, TheUpgradeLevelPicksTheDurationAndThePerkAddsItsTime)
{
    m_Gadgets[BOOST_SLOMO]->m_CurrentUpgradeLevel = 3;
    m_Perks->SetPerk(VeziziruZazeza); // slow motion lasts 5 s longer
    // Slow motion has to be collected before it can be enabled; without this line the ASSERT below
    // would fail.
    m_Manager->PickupBoost(BOOST_SLOMO);
    m_Manager->EnableBoost(BOOST_SLOMO);
    ASSERT_EQ(Running(), m_Gadgets[BOOST_SLOMO]);
    // Kind 2 at level 3 gives 15 s, and the perk adds 5 s on top, so 20 s in all.
    EXPECT_FLOAT_EQ(m_Gadgets[BOOST_SLOMO]->m_fMaxTimer, 12.0f + 3.0f + 5.0f);
    m_Manager->DisableBoost(BOOST_SLOMO, BOOST_COUNT);
    m_Manager->EnableBoost(BOOST_MAGNET); // not unlocked: level 0, and this perk adds nothing to it
    EXPECT_FLOAT_EQ(m_Gadgets[BOOST_MAGNET]->m_fMaxTimer, 10.0f);
}

// Fault mended: the store's level of a fully upgraded chain (6) is one past its six durations.
TEST_F(BoostsManagerTest, AFullyUpgradedGadgetTakesItsLastDuration)
{
    // The array ends at index 5, so level 6 has to be held at the last entry: 10 + 1 + 5 = 16 s
    // for the jetpack.
    m_Gadgets[BOOST_JETPACK]->m_CurrentUpgradeLevel = 6;
    m_Manager->EnableBoost(BOOST_JETPACK);
    ASSERT_EQ(Running(), m_Gadgets[BOOST_JETPACK]);
    EXPECT_FLOAT_EQ(m_Gadgets[BOOST_JETPACK]->m_fMaxTimer, 11.0f + 5.0f);
    EXPECT_EQ(AllErrors(), "");
}

// -1 means that no level was read, 0 that the gadget is unlocked but not upgraded. With no store
// name at Start the level stays -1; once the name is set, UpdateBoostUpgradeLevel finds level 0.
TEST_F(BoostsManagerTest, TheStoresLevelsReachTheGadgetsAtStart)
{
    // Nothing bought: level 0, unlocked.
    EXPECT_EQ(m_Gadgets[BOOST_MAGNET]->m_CurrentUpgradeLevel, -1); // no store name in this world
    m_Gadgets[BOOST_MAGNET]->m_StoreItemName = S("Upgrade_Magnet");
    m_Gadgets[BOOST_MAGNET]->UpdateBoostUpgradeLevel();
    EXPECT_EQ(m_Gadgets[BOOST_MAGNET]->m_CurrentUpgradeLevel, 0);
    EXPECT_TRUE(m_Gadgets[BOOST_MAGNET]->IsBoostUnlocked());
}

TEST_F(BoostsManagerTest, TheTweakablesForceOneKindAndLevel)
{
    const int32_t spawned = cTweakables::m_BoostSpawned, level = cTweakables::m_BoostLevel;
    cTweakables::m_BoostSpawned = BOOST_MULTIPLIER;
    cTweakables::m_BoostLevel = 2;
    m_Manager->EnableBoost(BOOST_MAGNET);
    // Put back before the first ASSERT: a failing ASSERT leaves the test at once, and the static
    // override would then change the gadgets of later tests.
    cTweakables::m_BoostSpawned = spawned;
    cTweakables::m_BoostLevel = level;
    ASSERT_EQ(Running(), m_Gadgets[BOOST_MULTIPLIER]);
    // The magnet was asked for, but the forced kind 4 at level 2 runs instead: 10 + 4 + 2 = 16 s.
    EXPECT_FLOAT_EQ(m_Gadgets[BOOST_MULTIPLIER]->m_fMaxTimer, 16.0f);
}

struct SwapCase
{
    const char* name;
    eBoosts first, second;
    // The log line names the stopped kind first and its replacement second, so "1 3" is a jetpack
    // giving way to a cloak.
    const char* firstEnd; // the first gadget's stop as written down
    bool cooldownAfter, invincibleAfter;
};

class BoostsSwapTest : public BoostsManagerTest, public ::testing::WithParamInterface<SwapCase>
{
};

// Enabling the second gadget must itself stop the first, with no DisableBoost from the test. The
// cooldown and invincibility are read right after the swap, with no frame in between, so they show
// what EnableBoost alone leaves behind.
TEST_P(BoostsSwapTest, ASecondGadgetStopsTheFirstWithItsEndEffects)
{
    const SwapCase& c = GetParam();
    m_Manager->EnableBoost(c.first);
    Step();
    m_Manager->EnableBoost(c.second);
    EXPECT_TRUE(Logged(c.firstEnd)) << c.name;
    cBoost* first = m_Gadgets[c.first];
    EXPECT_FALSE(first->m_bBoostActive);
    EXPECT_FALSE(ObjectActive(first));
    EXPECT_EQ(Running(), m_Gadgets[c.second]);
    EXPECT_EQ(m_Manager->m_bInvicibilityCooldown, c.cooldownAfter) << c.name;
    EXPECT_EQ(m_Controller->m_bInvincible, c.invincibleAfter) << c.name;
    EXPECT_EQ(AllErrors(), "") << c.name;
}

// Invincibility afterwards follows the second gadget: true for a cloak or jetpack, false for a
// magnet or multiplier, even where the first one had made the runner invincible.
INSTANTIATE_TEST_SUITE_P(
    Swaps, BoostsSwapTest,
    ::testing::Values(
        // jetpack and cloak replacing each other give no cooldown; either keeps the runner invincible
        SwapCase{"JetpackThenCloak", BOOST_JETPACK, BOOST_CLOAK, "cBoostsManager.DisableBoost 1 3", false, true},
        SwapCase{"CloakThenJetpack", BOOST_CLOAK, BOOST_JETPACK, "cBoostsManager.DisableBoost 3 1", false, true},
        // the jetpack's cooldown starts and the magnet ends it at once
        SwapCase{"JetpackThenMagnet", BOOST_JETPACK, BOOST_MAGNET, "cBoostsManager.DisableBoost 1 0", false, false},
        SwapCase{"CloakThenMultiplier", BOOST_CLOAK, BOOST_MULTIPLIER, "cBoostsManager.DisableBoost 3 4", false, false},
        SwapCase{"MagnetThenCloak", BOOST_MAGNET, BOOST_CLOAK, "cBoostsManager.DisableBoost 0 3", false, true},
        SwapCase{"MultiplierThenMagnet", BOOST_MULTIPLIER, BOOST_MAGNET, "cBoostsManager.DisableBoost 4 0", false, false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

TEST_F(BoostsManagerTest, SlowMotionReplacedByTheJetpackSetsTheTimeScaleToOneAtOnce)
{
    m_Manager->PickupBoost(BOOST_SLOMO);
    m_Manager->EnableBoost(BOOST_SLOMO);
    // Half a real second at 0.5 per second brings the scale to about 0.75, so the swap happens
    // while it is still falling.
    Step(30);
    EXPECT_LT(OrvexEngine::Time::get_timeScale(), 1.0f);
    m_Manager->EnableBoost(BOOST_JETPACK);
    // Compared exactly, and without a Step in between: the jetpack must set the scale itself
    // rather than leave it to the gradual climb.
    EXPECT_EQ(OrvexEngine::Time::get_timeScale(), 1.0f);
    EXPECT_FALSE(m_Manager->m_bSloMoCooldown);
}

// The frames stand for real time here, whatever the time scale. On scaled time the first second
// would take only about 0.75 s off the timer, as the scale falls from 1 to 0.5, and the check for
// 11 s would fail.
TEST_F(BoostsManagerTest, SlowMotionCountsDownInRealTimeAndTheScaleClimbsBackAtOnePerSecond)
{
    m_Manager->PickupBoost(BOOST_SLOMO);
    m_Manager->PickupBoost(BOOST_SLOMO); // one left for the button
    EXPECT_TRUE(Logged("cEasyMenu.ShowButton 2"));
    EXPECT_TRUE(Logged("cEasyMenu.UpdatedText_Value 2 2"));
    m_Manager->EnableBoost(BOOST_SLOMO);
    cBoost* slomo = m_Gadgets[BOOST_SLOMO];
    ASSERT_EQ(Running(), slomo);
    EXPECT_EQ(m_Manager->m_SloMoAvailable, 1);
    // The scale falls at 0.5 per real second to the slow-motion speed (0.5).
    Step(60);
    EXPECT_NEAR(OrvexEngine::Time::get_timeScale(), 0.5f, 1e-4f);
    // The bar empties at the wall-clock rate whatever the scale: 12 s long, 1 s gone.
    EXPECT_NEAR(slomo->m_fCurrentTimer, 11.0f, 1e-3f);
    Step(120);
    EXPECT_NEAR(slomo->m_fCurrentTimer, 9.0f, 1e-3f);

    // Less than one frame of 1/60 s (about 0.0167 s), so the next Step ends the gadget without
    // playing the nine seconds left.
    slomo->m_fCurrentTimer = 0.01f; // the last frame
    RunCallLog().clear();
    Step();
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(m_Manager->m_bSloMoCooldown);
    // Climbing back, 1 per real second: the button comes back only at exactly 1.
    int frames = 0;
    // The limit of 120 frames turns a climb that never finishes into a failed check instead of an
    // endless loop.
    while (m_Manager->m_bSloMoCooldown && frames < 120)
    {
        EXPECT_FALSE(Logged("cEasyMenu.ShowButton 2 1")) << frames;
        Step();
        ++frames;
        if (m_Manager->m_bSloMoCooldown)
            EXPECT_LT(OrvexEngine::Time::get_timeScale(), 1.0f);
    }
    // The scale has 0.5 to regain at 1/60 per frame, which takes 30 frames; one frame either way
    // allows for rounding and for the frame on which the climb begins.
    EXPECT_NEAR(frames, 30, 1); // from 0.5 to 1 in half a second
    EXPECT_EQ(OrvexEngine::Time::get_timeScale(), 1.0f);
    EXPECT_TRUE(Logged("cEasyMenu.ShowButton 2 1"));
    EXPECT_EQ(AllErrors(), "");
}

struct CooldownCase
{
    const char* name;
    eBoosts collected;
    // Whether the runner is invincible once the blink has ended: true only when the new gadget
    // brings its own protection.
    bool invincible;
};

class BoostsCooldownTest : public BoostsManagerTest, public ::testing::WithParamInterface<CooldownCase>
{
};

// Ending the blink must not take away the protection of a cloak or jetpack that has just started.
// For the other kinds, the invincibility goes together with the blink.
TEST_P(BoostsCooldownTest, AGadgetCollectedDuringTheBlinkEndsIt)
{
    const CooldownCase& c = GetParam();
    m_Manager->ActivateInvincibilityCooldown();
    // One second into the three, so the blink is well under way and would not have ended by
    // itself.
    Step(60);
    ASSERT_TRUE(m_Manager->m_bInvicibilityCooldown);
    ASSERT_TRUE(m_Controller->m_bInvincible);
    // Only slow motion needs stock. The pickup comes before the log is cleared, so its own calls
    // are not mistaken for those of EnableBoost.
    if (c.collected == BOOST_SLOMO)
        m_Manager->PickupBoost(BOOST_SLOMO);
    RunCallLog().clear();
    m_Manager->EnableBoost(c.collected);
    EXPECT_FALSE(m_Manager->m_bInvicibilityCooldown) << c.name;
    EXPECT_EQ(m_Controller->m_bInvincible, c.invincible) << c.name;
    // The blink's look goes off, except under a cloak, whose own look it is.
    EXPECT_EQ(Logged("cBoostsManager.SwitchCloakEffect 0 0"), c.collected != BOOST_CLOAK) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cooldown, BoostsCooldownTest,
                         ::testing::Values(CooldownCase{"Magnet", BOOST_MAGNET, false},
                                           CooldownCase{"SloMo", BOOST_SLOMO, false},
                                           CooldownCase{"Multiplier", BOOST_MULTIPLIER, false},
                                           CooldownCase{"Cloak", BOOST_CLOAK, true},
                                           CooldownCase{"Jetpack", BOOST_JETPACK, true}),
                         [](const ::testing::TestParamInfo<CooldownCase>& info) { return std::string(info.param.name); });

// The 3 s cooldown in ticks of 0.25 s: nothing in the first, then on and off by tick from the
// eleventh left (on, an even count) down to the last (on), then off with the default look.
TEST_F(BoostsManagerTest, TheBlinkOfAThreeSecondCooldownFollowsTheTick)
{
    // No gadget is involved: the cooldown is started directly and its look is read from the log,
    // one frame at a time.
    m_Manager->ActivateInvincibilityCooldown();
    // Equal switches in a row are folded into one entry with a count, so the blink becomes a short
    // list of looks and their lengths in frames.
    std::vector<std::pair<std::string, int>> runs; // switch and the frames it was repeated
    int frames = 0;
    while (m_Manager->m_bInvicibilityCooldown && frames < 400)
    {
        // Cleared before each Step, so the log holds the switches of exactly one frame.
        RunCallLog().clear();
        Step();
        ++frames;
        std::vector<std::string> looks = CallsStartingWith("cBoostsManager.SwitchCloakEffect");
        ASSERT_LE(looks.size(), 1u);
        if (looks.empty())
        {
            // Quiet frames are allowed only before the first switch; from then on the look is set
            // again in each frame.
            ASSERT_TRUE(runs.empty()) << "a frame without a switch after the first tick, frame " << frames;
            continue;
        }
        if (!runs.empty() && runs.back().first == looks[0])
            ++runs.back().second;
        else
            runs.push_back({looks[0], 1});
    }
    // 3 s at 60 frames a second. The silent first tick takes 15 frames and the eleven after it
    // 165.
    EXPECT_NEAR(frames, 180, 1);
    // Eleven blinking ticks and the final switch back to the default look make twelve entries.
    ASSERT_EQ(runs.size(), 12u);
    for (size_t i = 0; i < 11; ++i)
    {
        // Entry 0 is the tick with eleven left, so even entries are on and odd ones off; entry 10,
        // the last tick, is on again.
        EXPECT_EQ(runs[i].first, i % 2 == 0 ? "cBoostsManager.SwitchCloakEffect 1 1" : "cBoostsManager.SwitchCloakEffect 0 1") << i;
        EXPECT_NEAR(runs[i].second, 15, 1) << i;
    }
    EXPECT_EQ(runs[11].first, "cBoostsManager.SwitchCloakEffect 0 0");
    EXPECT_EQ(runs[11].second, 1);
    EXPECT_FALSE(m_Controller->m_bInvincible);
}

TEST_F(BoostsManagerTest, TheMultiplierGadgetDoublesTheScoreMultiplierWhileItRuns)
{
    // Brings the score multiplier up to date first, so that the value kept in before is the true
    // base for the doubling.
    m_Game->UpdateScoreMultiplier();
    const float before = m_Game->m_ScoreMultiplier;
    m_Manager->EnableBoost(BOOST_MULTIPLIER);
    EXPECT_FLOAT_EQ(m_Game->m_ScoreMultiplier, 2.0f * before);
    EXPECT_EQ(m_Display->m_Activations, 1);
    m_Manager->DisableBoost(BOOST_MULTIPLIER, BOOST_COUNT);
    EXPECT_FLOAT_EQ(m_Game->m_ScoreMultiplier, before);
    EXPECT_EQ(m_Display->m_Deactivations, 1);
}

// A stop must name the running kind to take effect. Otherwise this run of stops for the other four
// kinds would also end the slow motion that the player is still using.
TEST_F(BoostsManagerTest, AStopNamingAKindThatIsNotRunningLeavesTheRunningOne)
{
    m_Manager->PickupBoost(BOOST_SLOMO);
    m_Manager->EnableBoost(BOOST_SLOMO);
    // the base's entry stops every kind but slow motion
    for (eBoosts boost : {BOOST_MAGNET, BOOST_JETPACK, BOOST_CLOAK, BOOST_MULTIPLIER})
        m_Manager->DisableBoost(boost, BOOST_COUNT);
    EXPECT_EQ(Running(), m_Gadgets[BOOST_SLOMO]);
}

// The order matters: the death ends the jetpack and starts its cooldown, the continue offers the
// collected slow motion again and sets the full 3 s, and the reset wipes both, so it has to come
// last.
TEST_F(BoostsManagerTest, DeathResetAndContinue)
{
    // Collected but not used, so there is one in stock for the button that ContinueGame shows.
    m_Manager->PickupBoost(BOOST_SLOMO);
    m_Manager->EnableBoost(BOOST_JETPACK);
    m_Manager->OnRunnerDeath();
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(m_Manager->m_bInvicibilityCooldown); // the jetpack's end
    m_Manager->ContinueGame();
    EXPECT_TRUE(Logged("cEasyMenu.ShowButton 2 1"));
    EXPECT_FLOAT_EQ(m_Manager->m_fInvicibilityCooldownTimer, 3.0f);
    m_Manager->ResetGame();
    EXPECT_EQ(m_Manager->m_SloMoAvailable, 0);
    EXPECT_FALSE(m_Manager->m_bInvicibilityCooldown);
    EXPECT_FALSE(m_Controller->m_bInvincible);
    EXPECT_EQ(AllErrors(), "");
}

TEST_F(BoostsManagerTest, GadgetsAreFoundByTheirStoreName)
{
    EXPECT_EQ(m_Manager->GetBoostGameObjectWithStoreName(S("Upgrade_Magnet")), nullptr);
    m_Gadgets[BOOST_CLOAK]->m_StoreItemName = S("Upgrade_Cloak");
    // Entered by hand, because the gadgets had no store names when the manager started, and the
    // lookup goes through this dictionary.
    Managed::DictionarySet(m_Manager->m_BoostStoreNames, S("Upgrade_Cloak"), m_Gadgets[BOOST_CLOAK]);
    EXPECT_EQ(m_Manager->GetBoostGameObjectWithStoreName(S("Upgrade_Cloak")), m_Gadgets[BOOST_CLOAK]);
}

// The pull: a gem under a holder moves toward the point half a unit above the runner's collider
// until it is closer than the square root of 2, then stays half a unit in front of that point.
TEST_F(BoostsManagerTest, TheMagnetPullsAGemAndSnapsItCloseToTheRunner)
{
    ::GameObject& holder = Native("Gem Holder", true);
    ::GameObject& gem = Native("Gem", false);
    gem.GetTransform().SetParent(&holder.GetTransform());
    cMagnet* magnet = AddScript<cMagnet>(gem);
    m_Game->m_bRunnerMode = false; // the runner stands still: the target stays put
    OrvexEngine::Ref<OrvexEngine::Transform> collider = m_Controller->m_PlayerCollider;
    // The point the pull aims at, worked out once; this holds only because the runner stands
    // still.
    const OrvexEngine::Vector3 target = collider->get_position() + OrvexEngine::Vector3{0.0f, 0.5f, 0.0f};
    OrvexEngine::Ref<OrvexEngine::Transform> holderTransform = UiEventTest::UiWorld::Wrap(holder)->get_transform();
    // The holder is what gets moved, not the gem, so the distances below are measured from the
    // holder.
    holderTransform->set_position(target + OrvexEngine::Vector3{0.0f, 0.0f, 10.0f});
    gem.Activate();
    Step();
    EXPECT_FALSE(magnet->m_bSnap);
    // Ten units at the start less the distance left, so a positive value means that the gem came
    // closer.
    const float moved = 10.0f - OrvexEngine::Vector3::Magnitude(holderTransform->get_position() - target);
    EXPECT_GT(moved, 0.0f);
    // The upper bound shows that the gem travels instead of jumping straight to the runner.
    EXPECT_LT(moved, 2.0f); // one step per frame, about the speed ratio

    // Just outside the square root of 2 it is pulled once more; inside it, it snaps.
    holderTransform->set_position(target + OrvexEngine::Vector3{0.0f, 0.0f, 1.42f});
    Step();
    EXPECT_FALSE(magnet->m_bSnap);
    Step();
    EXPECT_TRUE(magnet->m_bSnap);
    const OrvexEngine::Vector3 forward = m_Controller->m_RunnerObject->get_transform()->get_forward();
    // On the snap the holder no longer approaches the target itself but sits half a unit ahead of
    // it, along the runner's forward direction.
    const OrvexEngine::Vector3 expected = target + forward * 0.5f;
    EXPECT_NEAR(OrvexEngine::Vector3::Magnitude(holderTransform->get_position() - expected), 0.0f, 1e-4f);
}

// The perks: the table as cases, each character in each area.
struct PerkCase
{
    eRunner runner;
    float score[4]; // pushed in jungle, town, snow, base
    int gems[4];
    float extraJungle[BOOST_COUNT]; // magnet, jetpack, slow motion, cloak, multiplier
    float extraTown[BOOST_COUNT];
};

// Needs a level for its main section, whose area the test changes, but no gadgets, as the extra
// time is asked from the perk manager directly.
class PerkTableTest : public RunTest, public ::testing::WithParamInterface<PerkCase>
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        MakeLevel();
        Step();
    }
};

// The perk is set once and the area changed afterwards, so the perk manager has to read the
// current area at each question. The groovy perk of RizozeRadiriz, for example, adds no time in
// the jungle and 5 s to each kind in town.
TEST_P(PerkTableTest, TheCharactersPerkInEachArea)
{
    const PerkCase& c = GetParam();
    m_Perks->SetPerk(c.runner);
    cSaveDataPlayer* player = m_PlayerRecord->GetSaveData();
    const eEnvironment areas[4] = {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW, eEnvironment::BASE};
    for (int a = 0; a < 4; ++a)
    {
        m_Sections->m_MainSection->m_EnvironmentType = areas[a];
        // Starting from -1, which no case expects, shows that the calls below really write a
        // value, even where that value is 0 or 1.
        player->SetPerkScoreMultiplier(-1.0f);
        player->SetTemporaryDiamondMultiplier(-1);
        m_Perks->SetPerkScoreMultiplier();
        m_Perks->SetPerkDiamondMultiplier();
        EXPECT_EQ(player->m_PerkScoreMultiplier, c.score[a]) << c.runner << " area " << a;
        EXPECT_EQ(player->GetTemporaryDiamondMultiplier(), c.gems[a]) << c.runner << " area " << a;
        EXPECT_EQ(m_Game->m_DiamondMultiplier, c.gems[a]) << c.runner << " area " << a;
        for (int k = 0; k < BOOST_COUNT; ++k)
        {
            // Extra time is listed for jungle and town only; -1 marks the other two areas, whose
            // times are left unchecked.
            const float expected = a == 0 ? c.extraJungle[k] : a == 1 ? c.extraTown[k] : -1.0f;
            if (expected >= 0.0f)
                EXPECT_EQ(m_Perks->GetGadgetExtraTime(static_cast<eBoosts>(k)), expected) << c.runner << " area " << a << " kind " << k;
        }
    }
}

// Stands for two members at once, the four scores and the four gem factors: a score of 0 adds
// nothing, and a gem factor of 1 leaves the gems as they are.
#define PERK_NONE {0, 0, 0, 0}, {1, 1, 1, 1}
#define NO_TIME {0, 0, 0, 0, 0}
// Each case is named by its runner's number, so a runner may appear only once: the test library
// needs unique names.
INSTANTIATE_TEST_SUITE_P(
    Characters, PerkTableTest,
    ::testing::Values(
        PerkCase{Brisko, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{Brisko_Groovy, PERK_NONE, {0, 0, 0, 5, 0}, {0, 0, 0, 5, 0}},
        PerkCase{Brisko_Tuxedo, {0, 0, 5, 0}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{Brisko_Tacticalturtleneck, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{RizozeRadiriz, {1, 1, 1, 1}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{RizozeRadiriz_flying, {5, 0, 0, 0}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{RizozeRadiriz_catsuit, PERK_NONE, {0, 5, 0, 0, 0}, {0, 5, 0, 0, 0}},
        PerkCase{RizozeRadiriz_groovy, PERK_NONE, NO_TIME, {5, 5, 5, 5, 5}},
        PerkCase{RizozeRadiriz_swimsuit, {0, 0, 0, 0}, {2, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{DrRovararEriver, {0, 5, 0, 0}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{VeziziruZazeza, PERK_NONE, {0, 0, 5, 0, 0}, {0, 0, 5, 0, 0}},
        PerkCase{Dudazez, {3, 3, 3, 3}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{VerAvur, PERK_NONE, {5, 5, 5, 5, 5}, NO_TIME},
        PerkCase{VorOzaza, {5, 5, 5, 5}, {1, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{BriskoJr, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{AgentRezur, PERK_NONE, {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        PerkCase{Brisko_Gold, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{RizozeRadiriz_gold, PERK_NONE, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}},
        PerkCase{BriskoJr_kungfu, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{BriskoJr_future, PERK_NONE, {0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}},
        PerkCase{AgentRezur_camo, PERK_NONE, {0, 0, 0, 3, 0}, {0, 0, 0, 3, 0}},
        PerkCase{AgentRezur_retro, PERK_NONE, {0, 3, 0, 0, 0}, {0, 3, 0, 0, 0}},
        PerkCase{Brisko_blocky, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{AgentRezur_blocky, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{Brisko_Swimsuit, {0, 0, 0, 0}, {2, 1, 1, 1}, NO_TIME, NO_TIME},
        PerkCase{VerAvur_Wrestler, PERK_NONE, NO_TIME, NO_TIME},
        PerkCase{Dudazez_Formal, PERK_NONE, NO_TIME, NO_TIME}),
    [](const ::testing::TestParamInfo<PerkCase>& info) { return std::to_string(static_cast<int>(info.param.runner)); });
#undef PERK_NONE
#undef NO_TIME

class PerkManagerTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        MakeLevel();
        Step();
    }
};

// The wrestler's perk is picked because its type and area are easy to tell from a default. Both
// CHARACTER_COUNT, the first value past the characters, and a number well beyond it must leave
// that perk untouched.
TEST_F(PerkManagerTest, AValueOutsideTheTableKeepsThePreviousPerk)
{
    m_Perks->SetPerk(VerAvur_Wrestler);
    m_Perks->SetPerk(CHARACTER_COUNT);
    m_Perks->SetPerk(static_cast<eRunner>(40));
    EXPECT_EQ(m_Perks->m_CurrentPerk, PERK_TYPE_CRATES_SMASH_AREA);
    EXPECT_EQ(m_Perks->m_Environment, eEnvironment::TOWN);
}

TEST_F(PerkManagerTest, CratesSmashAndTheOtherQuestions)
{
    struct
    {
        eRunner runner;
        bool smashJungle, smashTown, freeContinue, jetpack, doubleCrates;
    } const cases[] = {
        {Brisko, false, false, false, false, false},
        {Brisko_blocky, true, true, false, false, false},
        {VerAvur_Wrestler, false, true, false, false, false},
        {Brisko_Gold, false, false, true, false, false},
        {BriskoJr, false, false, false, true, false},
        {BriskoJr_kungfu, false, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        m_Perks->SetPerk(c.runner);
        // The smash is asked twice with the same perk, as one runner's perk covers both areas and
        // another's only the town.
        m_Sections->m_MainSection->m_EnvironmentType = eEnvironment::JUNGLE;
        EXPECT_EQ(m_Perks->ShouldCrateSmash(), c.smashJungle) << c.runner;
        m_Sections->m_MainSection->m_EnvironmentType = eEnvironment::TOWN;
        EXPECT_EQ(m_Perks->ShouldCrateSmash(), c.smashTown) << c.runner;
        EXPECT_EQ(m_Perks->ShouldGiveFirstFreeContinue(), c.freeContinue) << c.runner;
        EXPECT_EQ(m_Perks->ShouldJetpackBeImproved(), c.jetpack) << c.runner;
        EXPECT_EQ(m_Perks->ShouldCrateScoreBeDoubled(), c.doubleCrates) << c.runner;
    }
    // Set directly instead of through a character, so the test picks the numbers itself. With
    // NOT_SET the perk is not tied to an area, and the odds improve only for the named kind.
    m_Perks->SetUpPerk(PERK_TYPE_GADGET_IMPROVED_ODDS, eEnvironment::NOT_SET, 0, 1, 0.0f, BOOST_MAGNET);
    EXPECT_TRUE(m_Perks->ShouldImproveGadgetOdds(BOOST_MAGNET));
    EXPECT_FALSE(m_Perks->ShouldImproveGadgetOdds(BOOST_CLOAK));
    // The 3 is the gem factor. It must reach the game manager although the section is still the
    // town left by the loop, because this perk has no area of its own.
    m_Perks->SetUpPerk(PERK_TYPE_DIAMOND_MULTIPLIER, eEnvironment::NOT_SET, 0, 3, 0.0f, BOOST_MAGNET);
    m_Perks->SetPerkDiamondMultiplier();
    EXPECT_EQ(m_Game->m_DiamondMultiplier, 3);
}

TEST_F(PerkManagerTest, ASecondManagerDestroysItselfAndTheFirstStays)
{
    ::GameObject& later = Native("Later Perks", false);
    // Taken before the activation, which destroys the object: afterwards the reference must not be
    // used, and only the number can still be looked up.
    const int32_t id = later.GetInstanceID();
    // The object is inactive, so the script's Awake, and with it the check for an existing
    // manager, waits for Activate.
    AddScript<cCharacterPerkManager>(later);
    later.Activate();
    EXPECT_EQ(cCharacterPerkManager::GetInstance(), m_Perks);
    EXPECT_EQ(FindObjectInMemory(id), nullptr);
}
} // namespace
} // namespace RunTests
