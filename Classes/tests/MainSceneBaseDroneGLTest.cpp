// The run's base, drone and magnet on the built sample data, played as a returning player plays it:
// "MainScene" loads with the tutorial played and a fixed seed (the level's crash fixtures off, as the
// level has them), the hub starts the intro run and the runner runs on a fixed 60th of a second,
// swiping into the turns.
// - The base: the runner reaches the first base, draws the gun in its shooting sections, and taps
//   through the touch table shoot the targets there; after the shots the first base needs the base
//   is destroyed once, with its bonus and "ingame_BaseDestroyedPage".
// - The drone: a drone given to the player before the run is launched by a click on its in-run button;
//   a crate set in the runner's way is taken by the drone, the runner runs on.
// - The magnet: while a magnet runs, the runner's magnet sphere switches on the pull of the gems it
//   meets, every pulled gem reaches the runner and is collected, and none is pulled once taken.
// Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/Gems.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/ShootingDestructible.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/UI/UIManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{
// A returning player for the body, and the in-run menu's bars off after it too (a base's or a
// drone's bar may still be sliding away), for the bodies after this one.
struct BaseDroneReturningPlayer : BuiltRun::ReturningPlayer
{
    ~BaseDroneReturningPlayer()
    {
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            for (int32_t bar = 0; bar < static_cast<int32_t>(eProgressBar::COUNT); ++bar)
                if (cIngameProgressBar* element = menu->GetBar(static_cast<eProgressBar>(bar)))
                    element->DisableBar();
    }
};

// The run's seed. A base's shooting zone is a 17 before its way out, which starts at the first
// straight after a turn in it: most bases are run through without one. This seed's first base has
// it (a change of the sample or of the track's draws may ask for another).
constexpr uint32_t kBaseDroneSeed = 11;

int BaseDroneStat(const BuiltRun::RunObjects& run, eIntStats stat)
{
    return run.stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME);
}

// A returning player's run on "MainScene" on the seed above, the level's crash fixtures off (they are the
// crash checks'), the sections placed and the intro run started; null with the reason otherwise.
// `beforeStart` runs once the level has started, before the run does.
cSectionsManager* BaseDroneLoadAndStart(BaseDroneReturningPlayer& returning, BuiltRun::RunObjects& run,
                                        std::string& problems, bool (*beforeStart)(std::string&) = nullptr,
                                        bool pressPlay = false)
{
    using namespace BuiltRun;
    if (!returning.Begin(problems) || !LoadTheRunLevel(kBaseDroneSeed, run, problems))
        return nullptr;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
    {
        problems += "no sections manager\n";
        return nullptr;
    }
    if (!WaitForTheTrack(*sections, problems))
        return nullptr;
    if (beforeStart != nullptr && !beforeStart(problems))
        return nullptr;
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (pressPlay && menu == nullptr)
    {
        problems += "no in-run menu\n";
        return nullptr;
    }
    // The hub's play, with the run's offer of boosts, or the intro run alone.
    if (pressPlay)
        menu->PlayFromHubChecked();
    else
        run.game->StartIntroRun();
    return sections;
}

// A player's frame: the track's pilot takes the turns and, with `dodge`, the lanes, jumps and slides
// around what stands in the runner's way. The frames stepped, 0 with the reason when the shell drove
// another number.
int BaseDronePlay(const BuiltRun::RunObjects& run, cSectionsManager& sections, std::string& problems, bool dodge = true)
{
    const TrackPilot::Pilot pilot;
    const TrackPilot::Move move = pilot.Decide(run, sections, -1, dodge);
    if (move == TrackPilot::Move::kNone)
        return BuiltRun::StepFrames(1, problems) ? 1 : 0;
    float dx = 0.0f, dy = 0.0f;
    TrackPilot::SwipeOf(move, dx, dy);
    return BuiltRun::Swipe(dx, dy, problems) ? 3 : 0;
}

std::string BaseDroneWhere(const BuiltRun::RunObjects& run, int frames)
{
    return "after " + std::to_string(frames) + " frames (" + std::to_string(run.game->m_fDistancePerRun) + " m, the runner " +
           (run.game->IsRunnerAlive() ? "alive" : "dead") + ")";
}

// A finger of the touch table put down and lifted at a point of the screen, in pixels from the
// bottom left.
class BaseDroneFinger
{
public:
    bool TapAtPixels(float x, float y, std::string& problems)
    {
        UIKit::View* view = GetTouchMainView();
        if (view == nullptr || view->Bounds().size.width <= 0.0f)
        {
            problems += "no touch view to tap on\n";
            return false;
        }
        const float scale = view->ContentScaleFactor();
        m_Touch.m_View = view;
        m_Touch.m_Location = UIKit::Point{x / scale, view->Bounds().size.height - y / scale};
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        Send(UIKit::TouchPhase::kBegan);
        if (!BuiltRun::StepFrames(1, problems))
            return false;
        Send(UIKit::TouchPhase::kEnded);
        return BuiltRun::StepFrames(1, problems);
    }

private:
    void Send(UIKit::TouchPhase phase)
    {
        m_Touch.m_Phase = phase;
        m_Touch.m_Timestamp = InProcessBootClock();
        UIKit::TouchSet touches;
        touches.Add(&m_Touch);
        TouchSlotUpdate(touches, touches);
    }

    UIKit::Touch m_Touch;
};

// A tap where a player taps to shoot, on the track below the screen's centre (the HUD's shared
// slide clips end every button, the pause button among them, at the centre): two frames.
bool BaseDroneTapToShoot(std::string& problems)
{
    UIKit::View* view = GetTouchMainView();
    if (view == nullptr)
    {
        problems += "no touch view to tap on\n";
        return false;
    }
    const float scale = view->ContentScaleFactor();
    BaseDroneFinger finger;
    return finger.TapAtPixels(view->Bounds().size.width * scale * 0.5f, view->Bounds().size.height * scale * 0.3f, problems);
}

bool BaseDroneShown(GameObject* object)
{
    return object != nullptr && object->IsActive();
}

// The first base of the run: the runner reaches it and draws the gun; taps through the touch table
// shoot, the targets in range fall (the first at one hit), and the base goes down after the shots
// the first base needs, once, with its bonus and its page.
std::string TheFirstBaseIsShotDownByTaps()
{
    using namespace BuiltRun;
    std::string problems;
    BaseDroneReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = BaseDroneLoadAndStart(returning, run, problems);
    if (sections == nullptr)
        return problems;
    cShootingManager* shooting = run.game->m_pShootingManager.Get();
    if (shooting == nullptr)
        return "the game manager has no shooting manager\n";
    int frames = 0;
    while (!shooting->IsShootingAllowed() && frames < 12000 && run.game->IsRunnerAlive())
    {
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    if (!shooting->IsShootingAllowed())
        return problems + BaseDroneWhere(run, frames) + " the runner has not drawn the gun in a base (shooting " +
               (shooting->IsShootingActive() ? "active" : "inactive") + ", " + std::to_string(run.game->m_EnvironmentPerRun) +
               " environments)\n";
    const int32_t required = cShootingManager::ShotsRequiredForBase(cTweakables::m_NumberOfShots, 0);
    if (shooting->m_ShotsRequired != required || shooting->m_BaseNumber != 1)
        problems += "the first base needs " + std::to_string(shooting->m_ShotsRequired) + " shots (base " +
                    std::to_string(shooting->m_BaseNumber) + "), not " + std::to_string(required) + "\n";

    // The section's targets as the runner meets them: their wrecks show once they fall.
    std::set<cShootingDestructible*> registered;
    int taps = 0;
    int shotsAtATarget = 0;
    int destroyedAtTap = -1;
    int bonusScore = 0;
    bool pageShown = false;
    const float multiplier = run.game->m_ScoreMultiplier;
    while (taps < required + 10 && run.game->IsRunnerAlive() && shooting->IsShootingActive())
    {
        if (!shooting->IsShootingAllowed())
        {
            // Between two taps the animation may leave the gun state for a frame: wait for it.
            if (!StepFrames(1, problems))
                return problems;
            ++frames;
            continue;
        }
        const int basesBefore = BaseDroneStat(run, INTSTAT_BASES_DESTROYED);
        const int scoreBefore = BaseDroneStat(run, INTSTAT_POINTS_SCORED);
        const int32_t inRange = shooting->m_DestructibleList->m_Size;
        for (int32_t i = 0; i < inRange; ++i)
            registered.insert(*static_cast<cShootingDestructible**>(Managed::ListElementAddress(shooting->m_DestructibleList, i)));
        const int32_t shotsBefore = shooting->m_NumberOfShots;
        if (!BaseDroneTapToShoot(problems))
            return problems;
        ++taps;
        // A player's pace: six taps a second.
        if (!StepFrames(8, problems))
            return problems;
        frames += 10;
        if (shooting->m_NumberOfShots != shotsBefore + 1)
            problems += "tap " + std::to_string(taps) + " made " + std::to_string(shooting->m_NumberOfShots - shotsBefore) +
                        " shots (paused " + std::to_string(run.game->m_bGamePaused) + ", by the player " +
                        std::to_string(run.game->m_bGamePausedByPlayer) + ", runner mode " + std::to_string(run.game->m_bRunnerMode) + ")\n";
        if (inRange > 0)
            ++shotsAtATarget;
        if (BaseDroneStat(run, INTSTAT_BASES_DESTROYED) != basesBefore)
        {
            destroyedAtTap = taps;
            bonusScore = BaseDroneStat(run, INTSTAT_POINTS_SCORED) - scoreBefore;
            cUIManager* ui = cUIManager::GetInstance();
            pageShown = ui != nullptr && ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("ingame_BaseDestroyedPage"));
            break;
        }
    }
    if (destroyedAtTap < 0)
        return problems + BaseDroneWhere(run, frames) + " " + std::to_string(taps) + " taps did not destroy the base (" +
               std::to_string(shooting->m_NumberOfShots) + " shots counted)\n";
    if (destroyedAtTap != required)
        problems += "the base went down at tap " + std::to_string(destroyedAtTap) + ", not at " + std::to_string(required) + "\n";
    if (!pageShown)
        problems += "\"ingame_BaseDestroyedPage\" does not show when the base goes down\n";
    if (bonusScore < static_cast<int>(cShootingManager::kBaseDestroyedBonus * multiplier))
        problems += "the destroying tap scored " + std::to_string(bonusScore) + ", less than the bonus 2000 x " +
                    std::to_string(multiplier) + "\n";
    // The targets of the shooting sections came into range and fell: the first registered one at
    // its first hit.
    if (registered.empty() || shotsAtATarget == 0)
        return problems + "no target came into the runner's target trigger while the base was shot\n";
    int wrecks = 0;
    for (cShootingDestructible* target : registered)
        if (target != nullptr && BaseDroneShown(reinterpret_cast<GameObject*>(target->m_pDestroyedObject->m_CachedPtr)))
            ++wrecks;
    if (wrecks == 0)
        problems += std::to_string(registered.size()) + " targets were in range and " + std::to_string(shotsAtATarget) +
                    " shots made at them, none shows its wreck\n";
    // Further taps in the base shoot on, the base does not go down twice.
    for (int more = 0; more < 5 && shooting->IsShootingActive() && run.game->IsRunnerAlive(); ++more)
    {
        if (!BaseDroneTapToShoot(problems))
            return problems;
        frames += 2;
    }
    if (BaseDroneStat(run, INTSTAT_BASES_DESTROYED) != 1)
        problems += "the run counts " + std::to_string(BaseDroneStat(run, INTSTAT_BASES_DESTROYED)) + " destroyed bases\n";
    return problems;
}

// A drone for the run, given before it starts as the store grants one (its order queue runs the
// grant within a few frames).
bool BaseDroneGiveADrone(std::string& problems)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
    {
        problems += "no store manager\n";
        return false;
    }
    Managed::StringObject* drone = Managed::StringNew("Standard_Drone");
    const int32_t before = store->GetItemBalance(drone);
    store->GiveItemForFree(drone, 1, Managed::StringNew("Test"));
    for (int frame = 0; frame < 120 && store->GetItemBalance(drone) == before; ++frame)
        if (!BuiltRun::StepFrames(1, problems))
            return false;
    if (store->GetItemBalance(drone) != before + 1)
    {
        problems += "the store's grant of a drone left the balance at " + std::to_string(store->GetItemBalance(drone)) + "\n";
        return false;
    }
    return true;
}

// The drone launched by a tap on its in-run button takes a crate in the runner's lane: the crate
// goes, the runner runs on, the drone ends with its collision.
std::string TheDroneLaunchedFromItsButtonTakesACrate()
{
    using namespace BuiltRun;
    std::string problems;
    BaseDroneReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = BaseDroneLoadAndStart(returning, run, problems, &BaseDroneGiveADrone, true);
    if (sections == nullptr)
        return problems;
    if (run.game->m_DroneUsesLeftForRun < 1)
        return problems + "the run starts with " + std::to_string(run.game->m_DroneUsesLeftForRun) + " drone uses\n";
    const int32_t uses = run.game->m_DroneUsesLeftForRun;
    cEasyMenu* menu = cEasyMenu::GetInstance();
    cIngameButton* button = menu != nullptr ? menu->GetButton(eButton::INGAME_USE_DRONE) : nullptr;
    if (button == nullptr)
        return problems + "no drone button in the in-run menu\n";
    // The button comes once the run's offer of boosts has gone (the air drop's time after the intro),
    // and is tapped once it has slid in (its clips are short).
    int frames = 0;
    while (!(button->m_bVisible && button->m_Canvas->get_enabled()) && frames < 2400 && run.game->IsRunnerAlive())
    {
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    for (int settle = 0; settle < 60; ++settle, ++frames)
        if (!StepFrames(1, problems))
            return problems;
    if (!button->m_bVisible)
        return problems + BaseDroneWhere(run, frames) + " the drone button is not shown (the run's start at stage " +
               std::to_string(static_cast<int>(menu->m_StartRunOrder)) + ")\n";
    // The button's click event, as a click raises it. (A tap through the touch table does not reach
    // the button: the HUD's shared slide clips end every button at its parent's centre.)
    OrvexEngine::Ref<OrvexEngine::UI::Button> click = button->GetComponent<OrvexEngine::UI::Button>();
    if (!click)
        return problems + "the drone button has no UI button\n";
    cCharacterController* controller = run.controller;
    click->get_onClick()->Invoke();
    if (!StepFrames(1, problems))
        return problems;
    frames += 1;
    if (!controller->IsDroneActivated())
        return problems + "a click on the drone button did not launch the drone (" + std::to_string(run.game->m_DroneUsesLeftForRun) +
               " uses left)\n";
    if (run.game->m_DroneUsesLeftForRun != uses - 1)
        problems += "the launch left " + std::to_string(run.game->m_DroneUsesLeftForRun) + " of " + std::to_string(uses) + " uses\n";
    // The drone's crate, set across the runner's way on a straight stretch.
    GameObject* crate = FindBootGameObject("Drone Crate");
    if (crate == nullptr)
        return problems + "no \"Drone Crate\" in the level\n";
    while (frames < 3600 && run.game->IsRunnerAlive())
    {
        cSection* main = sections->m_MainSection.Get();
        if (main != nullptr && main->m_Type == TYPE_STRAIGHT && !sections->IsTurning() && run.controller->m_CurrentLane == run.controller->m_TargetLane)
            break;
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    const Transform& runnerTransform = run.player->GetComponent<Transform>();
    const Vector3f ahead = runnerTransform.GetPosition() + runnerTransform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) * 8.0f;
    crate->GetComponent<Transform>().SetPosition(Vector3f(ahead.x, runnerTransform.GetPosition().y, ahead.z));
    crate->GetComponent<Transform>().SetRotation(runnerTransform.GetRotation());
    int after = 0;
    while (crate->IsActive() && after < 120 && run.game->IsRunnerAlive())
    {
        const int stepped = BaseDronePlay(run, *sections, problems, false);
        if (stepped == 0)
            return problems;
        after += stepped;
    }
    frames += after;
    if (!run.game->IsRunnerAlive())
        return problems + BaseDroneWhere(run, frames) + " the crate killed the runner beside the drone\n";
    if (crate->IsActive())
        return problems + "the crate 8 m ahead is still there " + std::to_string(after) + " frames later\n";
    // The drone goes down 0.2 s after the crash and ends with its collision.
    for (int down = 0; down < 30; ++down)
        if (!StepFrames(1, problems))
            return problems;
    cDrone* drone = controller->m_Drone.Get();
    if (drone == nullptr || drone->m_bActive)
        problems += "the drone still flies half a second after taking the crate\n";
    // Its collision end: the runner's blinking cooldown, and the drone kept as in use for a while.
    else if (!controller->IsDroneActivated() || !controller->m_bInvincible)
        problems += std::string("after the drone's collision end the drone is ") + (controller->IsDroneActivated() ? "" : "not ") +
                    "kept in use and the runner is " + (controller->m_bInvincible ? "" : "not ") + "invincible\n";
    if (!run.game->IsRunnerAlive())
        problems += "the runner died after the drone took the crate\n";
    return problems;
}

// The gems whose pull is on, among the active copies of every gem pool.
std::set<cGems*> BaseDronePulledGems(cSectionsManager& sections)
{
    std::set<cGems*> pulled;
    cPoolManager* pools = sections.m_PoolManager.Get();
    if (pools == nullptr || pools->m_Gem == nullptr)
        return pulled;
    for (int32_t kind = 0; kind < pools->m_Gem->m_Length; ++kind)
    {
        cObjectPooler* pooler = (*pools->m_Gem)[kind];
        if (pooler == nullptr || pooler->m_PooledObjects == nullptr)
            continue;
        for (int32_t i = 0; i < pooler->m_PooledObjects->m_Size; ++i)
        {
            OrvexEngine::GameObject* copy = static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(pooler->m_PooledObjects, i))[0];
            if (copy == nullptr || !copy->get_activeInHierarchy())
                continue;
            OrvexEngine::Ref<cGems> gem = copy->GetComponentInChildren<cGems>();
            if (gem && gem->m_Magnet && gem->m_Magnet->get_enabled())
                pulled.insert(gem.Get());
        }
    }
    return pulled;
}

// While a magnet runs, the runner's magnet sphere meets gems and switches their pull on.
std::string TheMagnetSpherePullsGemsWhileAMagnetRuns()
{
    using namespace BuiltRun;
    std::string problems;
    BaseDroneReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = BaseDroneLoadAndStart(returning, run, problems);
    if (sections == nullptr)
        return problems;
    cBoostsManager* boosts = run.game->m_BoostsManager;
    if (boosts == nullptr)
        return "no boosts manager\n";
    // The magnet, as its pickup starts it, once the gems' rows lie ahead.
    int frames = 0;
    while (frames < 600 && run.game->IsRunnerAlive())
    {
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    boosts->EnableBoost(BOOST_MAGNET);
    cBoost* magnet = boosts->IsBoostActive(BOOST_MAGNET);
    if (magnet == nullptr)
        return problems + "the magnet does not start\n";
    // Each pulled gem with its collect count when its pull was first seen on.
    std::map<cGems*, int32_t> everPulled;
    std::set<cGems*> pulledOnceTaken;
    auto watchThePull = [&]()
    {
        for (cGems* gem : BaseDronePulledGems(*sections))
        {
            everPulled.emplace(gem, gem->m_CollectGemCalls);
            if (gem->m_Renderer && !gem->m_Renderer->get_enabled())
                pulledOnceTaken.insert(gem);
        }
    };
    const int gemsBefore = BaseDroneStat(run, INTSTAT_GEMS_COLLECTED);
    while (boosts->IsBoostActive(BOOST_MAGNET) != nullptr && run.game->IsRunnerAlive() && frames < 4800)
    {
        watchThePull();
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    if (!run.game->IsRunnerAlive())
        return problems + BaseDroneWhere(run, frames) + " the runner died while the magnet ran\n";
    if (everPulled.empty())
        return problems + "the magnet of " + std::to_string(magnet->m_fMaxTimer) + " s ran " + BaseDroneWhere(run, frames) +
               " and no gem's pull was switched on\n";
    // A gem pulled at the magnet's end still flies in: a second for the last ones to arrive.
    for (int after = 0; after < 60 && run.game->IsRunnerAlive(); ++after)
    {
        watchThePull();
        const int stepped = BaseDronePlay(run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    // Every pulled gem reaches the runner and is collected; none is pulled once taken.
    int missed = 0;
    for (const auto& [gem, calls] : everPulled)
        if (gem->m_CollectGemCalls == calls)
            ++missed;
    if (missed != 0)
        problems += std::to_string(missed) + " of the " + std::to_string(everPulled.size()) +
                    " pulled gems were never collected " + BaseDroneWhere(run, frames) + "\n";
    if (!pulledOnceTaken.empty())
        problems += std::to_string(pulledOnceTaken.size()) + " gems were pulled after they were collected\n";
    if (BaseDroneStat(run, INTSTAT_GEMS_COLLECTED) - gemsBefore < static_cast<int>(everPulled.size()))
        problems += "the run counted " + std::to_string(BaseDroneStat(run, INTSTAT_GEMS_COLLECTED) - gemsBefore) +
                    " gems while the magnet pulled " + std::to_string(everPulled.size()) + "\n";
    return problems;
}

const bool kBaseDroneRegistered = BuiltRun::RegisterRunBodies({
    {"MainSceneBaseDroneGLTest.TheFirstBaseIsShotDownByTaps", &TheFirstBaseIsShotDownByTaps},
    {"MainSceneBaseDroneGLTest.TheDroneLaunchedFromItsButtonTakesACrate", &TheDroneLaunchedFromItsButtonTakesACrate},
    {"MainSceneBaseDroneGLTest.TheMagnetSpherePullsGemsWhileAMagnetRuns", &TheMagnetSpherePullsGemsWhileAMagnetRuns},
});

class MainSceneBaseDroneGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneBaseDroneGLTest, TheFirstBaseIsShotDownByTaps)
{
    ExpectTheRunHeld(&TheFirstBaseIsShotDownByTaps);
}
TEST_F(MainSceneBaseDroneGLTest, TheDroneLaunchedFromItsButtonTakesACrate)
{
    ExpectTheRunHeld(&TheDroneLaunchedFromItsButtonTakesACrate);
}
TEST_F(MainSceneBaseDroneGLTest, TheMagnetSpherePullsGemsWhileAMagnetRuns)
{
    ExpectTheRunHeld(&TheMagnetSpherePullsGemsWhileAMagnetRuns);
}
} // namespace
