// The runner's body-part trigger and its gadget placement on the built sample's "MainScene", as a
// returning player plays it on a fixed seed with the level's crash fixtures off:
// - the box runner's "Feet" (a fall-reacting body part below the pelvis) cover the band under the
//   capsule that a jump shortens: a crate whose top lies in that band under the jumping runner
//   kills it only with the feet on (with them off the runner jumps on alive), and the death is
//   logged as the capsule logs its own (the balancing event with the crate's tag), once;
// - in the tutorial's run the same feet meet a crate on the track and the runner lives on;
// - a jetpack taken from its pickup on the track hangs at the runner's attach point, placed and
//   scaled by the runner's own per-kind lists (the model's cGadgetScaler keeps its defaults); its
//   flame burns while it flies (the frame kept beside the test program as
//   "RunnerBodyAndGadgetsGLTest-jetpack.png": the grey pack on the runner's back, the red flame
//   under it) and goes with it;
// - the store's gadget page shows the jetpack's model, whose clip's event lights its flame.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/GadgetData.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/CameraManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
std::string RunnerBodyText(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// "MainScene" loaded anew on seed 1 (the level's crash fixtures stay off), the first sections
// placed (a tutorial due lays them only once it starts); false with the reason otherwise.
bool RunnerBodyLoad(BuiltRun::RunObjects& run, std::string& problems, bool waitForTheTrack = true)
{
    using namespace BuiltRun;
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return false;
    run = FindRunObjects(problems);
    if (!problems.empty())
        return false;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
    {
        problems += "no sections manager\n";
        return false;
    }
    return !waitForTheTrack || WaitForTheTrack(*sections, problems);
}

// Frames until the runner runs (runner mode, alive, off the countdown) and a second more.
bool RunnerBodyRunning(const BuiltRun::RunObjects& run, std::string& problems)
{
    using namespace BuiltRun;
    if (!StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && run.game->IsRunnerAlive(); }))
    {
        problems += "ten seconds on the runner does not run\n";
        return false;
    }
    return StepFrames(60, problems);
}

struct RunnerBodyParts
{
    GameObject* feet = nullptr;
    GameObject* crate = nullptr;
    cRunnerCollisions* capsule = nullptr;
};

// The object of that name at or below `root`, or null.
GameObject* RunnerBodyBelow(Transform& root, const char* name)
{
    if (std::string(root.GetGameObject().GetName()) == name)
        return &root.GetGameObject();
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        if (GameObject* found = RunnerBodyBelow(root.GetChild(i), name))
            return found;
    return nullptr;
}

// The feet are the running runner's, under "Player": the character's prefab, kept loaded once a
// run has loaded it, holds "Feet" of its own that never moves.
bool RunnerBodyFind(const BuiltRun::RunObjects& run, RunnerBodyParts& parts, std::string& problems)
{
    parts.feet = RunnerBodyBelow(run.player->GetComponent<Transform>(), "Feet");
    parts.crate = FindBootGameObject("Drone Crate");
    parts.capsule = OrvexEngine::Object::FindObjectOfType<cRunnerCollisions>().Get();
    if (parts.feet == nullptr)
        problems += "the runner under \"Player\" has no \"Feet\"\n";
    if (parts.crate == nullptr)
        problems += "no \"Drone Crate\" in the level\n";
    if (parts.capsule == nullptr || !parts.capsule->m_Collider)
        problems += "no runner capsule with cRunnerCollisions\n";
    return problems.empty();
}

// The feet's lowest point and the capsule's, in world y.
float RunnerBodyFeetBottom(const RunnerBodyParts& parts)
{
    return parts.feet->GetComponent<Transform>().GetPosition().y - 0.1f;
}

float RunnerBodyCapsuleBottom(const RunnerBodyParts& parts)
{
    return parts.capsule->get_transform()->get_position().y + 1.0f - 0.5f * parts.capsule->m_Collider->get_height();
}

// A swipe up, then frames until the runner's feet stop rising (the jump's top, a second at most).
bool RunnerBodyJumpToTheTop(const BuiltRun::RunObjects& run, const RunnerBodyParts& parts, std::string& problems)
{
    using namespace BuiltRun;
    if (!Swipe(0.0f, 300.0f, problems))
        return false;
    float last = RunnerBodyFeetBottom(parts);
    for (int frame = 0; frame < 60; ++frame)
    {
        if (!StepFrames(1, problems))
            return false;
        const float now = RunnerBodyFeetBottom(parts);
        if (now <= last && now > 0.5f)
            return true;
        last = now;
    }
    problems += "a second after the swipe up the feet are at " + std::to_string(last) + ", no jump's top (the runner " +
                (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
    return false;
}

// The crate's top 5 cm into the feet's band, below the capsule, just behind the feet's centre (the
// runner runs out of it within two frames).
void RunnerBodyCrateUnderTheFeet(const BuiltRun::RunObjects& run, const RunnerBodyParts& parts)
{
    const Transform& runner = run.player->GetComponent<Transform>();
    const Vector3f feet = parts.feet->GetComponent<Transform>().GetPosition();
    const Vector3f back = runner.TransformDirection(Vector3f(0.0f, 0.0f, -0.5f));
    // The crate's body spans 1.5 up from its root.
    parts.crate->GetComponent<Transform>().SetPosition(
        Vector3f(feet.x + back.x, RunnerBodyFeetBottom(parts) + 0.05f - 1.5f, feet.z + back.z));
    parts.crate->GetComponent<Transform>().SetRotation(runner.GetRotation());
}

int RunnerBodyBalancingEvents(const char* type)
{
    int count = 0;
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        for (const auto& [key, value] : event.m_Pairs)
            count += key == "Type" && value == type ? 1 : 0;
    return count;
}

std::string TheFeetMeetACrateUnderTheJumpingRunnersCapsuleAndTheDeathIsLogged()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    RunnerBodyParts parts;
    if (!returning.Begin(problems) || !RunnerBodyLoad(run, problems) || !RunnerBodyFind(run, parts, problems))
        return problems;
    if (cAnalyticsManager::GetInstance() == nullptr)
        return "the sample's managers carry no analytics manager\n";
    run.game->StartIntroRun();
    if (!RunnerBodyRunning(run, problems))
        return problems;

    // With the feet off, the capsule alone: the jump passes over the crate.
    parts.feet->Deactivate();
    if (!RunnerBodyJumpToTheTop(run, parts, problems))
        return problems;
    const float gap = RunnerBodyCapsuleBottom(parts) - RunnerBodyFeetBottom(parts);
    if (gap < 0.1f)
        return problems + "at the jump's top the capsule's bottom is " + std::to_string(gap) + " above the feet's\n";
    RunnerBodyCrateUnderTheFeet(run, parts);
    if (!StepFrames(6, problems))
        return problems;
    if (!run.game->IsRunnerAlive())
        return problems + "the capsule alone met the crate under the feet (its bottom " + std::to_string(gap) +
               " above the feet's)\n";
    parts.crate->GetComponent<Transform>().SetPosition(Vector3f(0.0f, -500.0f, 0.0f));
    parts.feet->Activate();
    if (!StepUntil(120, problems, [&] { return !run.game->m_AnimationController->IsJumping(); }) || !StepFrames(30, problems))
        return problems + "two seconds on the runner has not landed\n";

    // The feet on: the same crate ends the run, its death logged once.
    cAnalyticsManager::LoggedEvents().clear();
    if (!RunnerBodyJumpToTheTop(run, parts, problems))
        return problems;
    const Vector3f at = PositionOf(*run.player);
    RunnerBodyCrateUnderTheFeet(run, parts);
    if (!StepUntil(6, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "the feet met no crate at " + RunnerBodyText(at) + " (the capsule's bottom " +
               std::to_string(RunnerBodyCapsuleBottom(parts) - RunnerBodyFeetBottom(parts)) + " above the feet's)\n";
    const int logged = RunnerBodyBalancingEvents("Collision_Hit_Crate");
    if (logged != 1)
        problems += "the feet's crate death was logged " + std::to_string(logged) + " times (" +
                    std::to_string(cAnalyticsManager::LoggedEvents().size()) + " events), not once\n";
    return problems;
}

// A new player's first run is the tutorial's (the boot's overlay starts it once "MainScene" has
// loaded): a crate on the track at the runner's feet, met by the feet and the capsule alike, kills
// nothing.
std::string TheTutorialsRunnerLivesThroughWhatItsFeetMeet()
{
    using namespace BuiltRun;
    std::string problems;
    cSaveDataPlayer* player =
        cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
    if (player == nullptr)
        return "no player save data\n";
    const bool played = player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
    player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, false);
    const auto play = [&]() -> std::string {
        RunObjects run;
        RunnerBodyParts parts;
        if (!RunnerBodyLoad(run, problems, false) || !RunnerBodyFind(run, parts, problems))
            return problems;
        if (!run.game->m_bShowTutorialOnGameStart)
            return problems + "a new player's level has no tutorial due\n";
        run.game->StartTutorial();
        cTutorialManager* tutorial = run.game->m_TutorialManager.Get();
        if (tutorial == nullptr || !tutorial->m_bTutorialEnabled)
            return problems + "the tutorial did not start\n";
        if (!StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && !run.game->m_bGamePaused; }))
            return problems + "ten seconds on the tutorial's runner does not run\n";
        if (!StepFrames(20, problems))
            return problems;
        const Transform& runner = run.player->GetComponent<Transform>();
        const Vector3f feet = parts.feet->GetComponent<Transform>().GetPosition();
        // Round the feet and into the capsule: the crate's body spans 1.5 up from its root.
        parts.crate->GetComponent<Transform>().SetPosition(Vector3f(feet.x, feet.y - 0.1f, feet.z));
        parts.crate->GetComponent<Transform>().SetRotation(runner.GetRotation());
        if (!StepFrames(12, problems))
            return problems;
        if (!tutorial->m_bTutorialEnabled)
            return problems + "the tutorial ended while the runner crossed the crate\n";
        if (!run.game->IsRunnerAlive())
            problems += "the crate on the tutorial's track killed the runner\n";
        return problems;
    };
    const std::string found = play();
    player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, played);
    return found;
}

// The run started from the hub's "Play", the jetpack's pickup set on the runner's lane ahead, as the
// sections place one: the capsule takes it and the jetpack hangs at the runner's attach point,
// placed by the runner's lists, its flame shown while it flies and gone after.
std::string AJetpackTakenOnTheTrackSitsOnTheRunnerAsTheRunnersListsPlaceIt()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !RunnerBodyLoad(run, problems))
        return problems;
    // The run's camera on, as the boot's overlay turns it on once a player's loading has ended.
    run.game->m_CameraManager->GameStarted();
    cBoostsManager* boosts = run.game->m_BoostsManager;
    if (boosts == nullptr || boosts->m_Pickups == nullptr || (*boosts->m_Pickups)[BOOST_JETPACK] == nullptr)
        return "no boosts manager with a jetpack pickup\n";
    // The hub's "Play", as the player starts the run.
    GameObject* play = FindBootGameObject("Play");
    if (!WaitForTheHubToTakePlay(run, problems) || play == nullptr || !TapObject(*play, problems))
        return problems + "the hub's \"Play\" could not be tapped\n";
    if (!RunnerBodyRunning(run, problems))
        return problems;
    OrvexEngine::Ref<OrvexEngine::GameObject> pickup = (*boosts->m_Pickups)[BOOST_JETPACK]->get_gameObject();
    const OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
    pickup->get_transform()->set_position(holder->get_position() + holder->get_forward() * 6.0f);
    pickup->SetActive(true);
    if (!StepUntil(60, problems, [&] { return boosts->IsBoostActive(BOOST_JETPACK) != nullptr; }))
        return problems + "a second after its pickup was set 6 m ahead no jetpack runs (the pickup " +
               (pickup->get_activeSelf() ? "still there" : "taken") + ")\n";
    cBoost* jetpack = boosts->IsBoostActive(BOOST_JETPACK);
    cRunner* runner = run.controller->m_cRunnerScript.Get();
    if (runner == nullptr || runner->m_GadgetScale == nullptr || runner->m_GadgetScale->m_Length != BOOST_COUNT ||
        runner->m_GadgetOffset == nullptr || runner->m_GadgetOffset->m_Length != BOOST_COUNT)
        return problems + "the runner has no per-kind gadget lists of five\n";
    const OrvexEngine::Ref<OrvexEngine::Transform> placed = jetpack->get_transform();
    const OrvexEngine::Ref<OrvexEngine::Transform> parent = placed->get_parent();
    if (!parent || Managed::StringToUTF8(parent->get_gameObject()->get_name()) != "Brisko Hip")
        problems += "the running jetpack hangs under " +
                    (parent ? Managed::StringToUTF8(parent->get_gameObject()->get_name()) : std::string("nothing")) +
                    ", not the runner's attach point \"Brisko Hip\"\n";
    const OrvexEngine::Vector3 offset = (*runner->m_GadgetOffset)[BOOST_JETPACK];
    const OrvexEngine::Vector3 scale = (*runner->m_GadgetScale)[BOOST_JETPACK];
    const OrvexEngine::Vector3 position = placed->get_localPosition();
    const OrvexEngine::Vector3 size = placed->get_localScale();
    if (!(offset == OrvexEngine::Vector3{0.0f, 0.1f, -0.35f}) || !(position == offset))
        problems += "the jetpack sits at (" + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " +
                    std::to_string(position.z) + ") by the runner's offset (" + std::to_string(offset.x) + ", " +
                    std::to_string(offset.y) + ", " + std::to_string(offset.z) + "), the model's (0, 0.1, -0.35)\n";
    if (!(scale == OrvexEngine::Vector3{1.0f, 1.0f, 1.0f}) || !(size == scale))
        problems += "the jetpack's scale is " + std::to_string(size.x) + " by the runner's " + std::to_string(scale.x) + "\n";
    // The model's scaler is data only: its own defaults, whatever the run placed.
    OrvexEngine::Ref<cGadgetScaler> scaler = runner->GetComponent<cGadgetScaler>();
    if (!scaler)
        problems += "the character model carries no cGadgetScaler\n";
    else if (!(scaler->m_JetpackScale == OrvexEngine::Vector3{1.0f, 1.0f, 1.0f}) ||
             !(scaler->m_JetpackOffset == OrvexEngine::Vector3{0.0f, 0.0f, 0.0f}) ||
             !(scaler->m_MultiplierScale == OrvexEngine::Vector3{1.0f, 1.0f, 1.0f}))
        problems += "the model's cGadgetScaler does not hold its defaults\n";

    // Its flame burns while it flies and goes with it.
    GameObject* flame = FindBootGameObject("Jetpack Flame");
    if (flame == nullptr)
        return problems + "the jetpack has no \"Jetpack Flame\"\n";
    if (!flame->IsActiveInHierarchy())
        problems += "the running jetpack shows no flame\n";
    // What the player sees of it: the red flame below the grey pack on the runner's back, the
    // run's only red this early (the red gems come with the first base).
    PngFrameTest::RgbaFrame shot;
    if (!StepFrames(30, problems) || !ShootNextFrame("RunnerBodyAndGadgetsGLTest-jetpack.png", shot, problems))
        return problems;
    int red = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        red += shot.rgba[i] > 170 && shot.rgba[i + 1] < 90 && shot.rgba[i + 2] < 90 ? 1 : 0;
    if (red < 4)
        problems += "the frame of the flying jetpack shows " + std::to_string(red) + " red pixels of its flame\n";
    const float duration = jetpack->m_fMaxTimer;
    if (!StepUntil(int(duration * 60.0f) + 120, problems, [&] { return boosts->IsBoostActive(BOOST_JETPACK) == nullptr; }))
        return problems + "the jetpack of " + std::to_string(duration) + " s still runs two seconds past its time\n";
    if (flame->IsActive() || flame->IsActiveInHierarchy() || jetpack->get_gameObject()->get_activeSelf())
        problems += "the ended jetpack or its flame is still shown\n";
    if (!run.game->IsRunnerAlive())
        problems += "the runner died while the jetpack flew\n";
    return problems;
}

// The store's gadget page shows the jetpack's model as its cell's: the cell starts the model
// without its effects and plays its legacy clip, whose event lights the flame (cActivateEffect).
std::string TheStoresJetpackModelLightsItsFlameByItsClipsEvent()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems))
        return problems;
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    run = FindRunObjects(problems);
    if (!problems.empty() || !WaitForTheHubToTakePlay(run, problems))
        return problems;
    cBoostsManager* boosts = run.game->m_BoostsManager;
    cBoost* jetpack = boosts != nullptr ? boosts->GetBoostGameObjectWithStoreName(Managed::StringNew("Upgrade_Jetpack")) : nullptr;
    GameObject* flame = FindBootGameObject("Jetpack Flame");
    if (jetpack == nullptr || flame == nullptr)
        return "no jetpack registered under \"Upgrade_Jetpack\" with its flame\n";
    OrvexEngine::Ref<cActivateEffect> activate = jetpack->GetComponent<cActivateEffect>();
    if (!activate || !activate->m_EffectToActivate ||
        reinterpret_cast<GameObject*>(activate->m_EffectToActivate->get_gameObject().Get()->m_CachedPtr) != flame)
        return "the jetpack's cActivateEffect does not name its flame's effect\n";
    GameObject* shop = FindBootGameObject("Shop");
    if (shop == nullptr || !TapObject(*shop, problems))
        return problems + "no \"Shop\" to tap on the hub\n";
    cUIManager* ui = cUIManager::GetInstance();
    if (!StepUntil(120, problems, [&] { return ui->IsPageVisible(Managed::StringNew("gadget")) && !ui->IsWaitingForPages(); }))
        return problems + "two seconds after the tap on \"Shop\" the gadgets are not shown\n";
    if (!jetpack->get_gameObject()->get_activeInHierarchy())
        return problems + "the store's gadget page does not show the jetpack's model\n";
    if (!jetpack->m_UIAnimation || !jetpack->m_UIAnimation->get_isPlaying())
        problems += "the jetpack's model plays no clip in the store\n";
    if (!StepUntil(60, problems, [&] { return flame->IsActiveInHierarchy(); }))
        problems += "a second on, the store's jetpack shows no flame\n";
    // Back to the hub, as the player leaves the store.
    if (GameObject* close = FindBootGameObject("store_tabs Close"); close != nullptr && TapObject(*close, problems))
        StepUntil(120, problems, [&] { return ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages(); });
    return problems;
}

[[maybe_unused]] const bool kRunnerBodyAndGadgetsBodies = BuiltRun::RegisterRunBodies({
    {"RunnerBodyAndGadgetsGLTest.TheFeetMeetACrateUnderTheJumpingRunnersCapsuleAndTheDeathIsLogged",
     &TheFeetMeetACrateUnderTheJumpingRunnersCapsuleAndTheDeathIsLogged},
    {"RunnerBodyAndGadgetsGLTest.TheTutorialsRunnerLivesThroughWhatItsFeetMeet", &TheTutorialsRunnerLivesThroughWhatItsFeetMeet},
    {"RunnerBodyAndGadgetsGLTest.AJetpackTakenOnTheTrackSitsOnTheRunnerAsTheRunnersListsPlaceIt",
     &AJetpackTakenOnTheTrackSitsOnTheRunnerAsTheRunnersListsPlaceIt},
    {"RunnerBodyAndGadgetsGLTest.TheStoresJetpackModelLightsItsFlameByItsClipsEvent", &TheStoresJetpackModelLightsItsFlameByItsClipsEvent},
});

class RunnerBodyAndGadgetsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RunnerBodyAndGadgetsGLTest, TheFeetMeetACrateUnderTheJumpingRunnersCapsuleAndTheDeathIsLogged)
{
    ExpectTheRunHeld(&TheFeetMeetACrateUnderTheJumpingRunnersCapsuleAndTheDeathIsLogged);
}
TEST_F(RunnerBodyAndGadgetsGLTest, TheTutorialsRunnerLivesThroughWhatItsFeetMeet)
{
    ExpectTheRunHeld(&TheTutorialsRunnerLivesThroughWhatItsFeetMeet);
}
TEST_F(RunnerBodyAndGadgetsGLTest, AJetpackTakenOnTheTrackSitsOnTheRunnerAsTheRunnersListsPlaceIt)
{
    ExpectTheRunHeld(&AJetpackTakenOnTheTrackSitsOnTheRunnerAsTheRunnersListsPlaceIt);
}
TEST_F(RunnerBodyAndGadgetsGLTest, TheStoresJetpackModelLightsItsFlameByItsClipsEvent)
{
    ExpectTheRunHeld(&TheStoresJetpackModelLightsItsFlameByItsClipsEvent);
}
} // namespace
