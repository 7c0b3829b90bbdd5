// cGameManager's run: starting it (intro, preparation, air drop), the speed, distances and score of
// each frame, gems, streaks, death, the continue's stages, the restart, pause and advertisements,
// music and sound, the tutorial start, telemetry, page sounds and the full-screen flashes.
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <cmath>
#include <string>

namespace
{
// A reference the run uses without a truth test: a missing one raises the runtime's null
// reference, as the scripts' member access does.
template <typename T> T* GameRunNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// The texts the run passes every frame, made once and kept for the process (no allocation per
// frame).
struct sGameRunTexts
{
    Managed::StringObject* mainLevel;
    Managed::StringObject* mainScore;
    Managed::StringObject* gemsScore;
    Managed::StringObject* resultsPage;
};

// The handle is not released, so this is for a few fixed texts; called with changing text, it
// would hold on to each string for good.
Managed::StringObject* GameRunKeptString(const char* text)
{
    Managed::StringObject* kept = Managed::StringNew(text);
    Managed::GCHandleNew(kept);
    return kept;
}

const sGameRunTexts& GameRunTexts()
{
    // Filled on the first call and not at program load, so the managed strings are made only once
    // the run asks for them. The initialisers follow the order of the struct's members.
    static const sGameRunTexts s_Texts{GameRunKeptString("mainLevel"), GameRunKeptString("mainScore"),
                                       GameRunKeptString("gemsScore"), GameRunKeptString("Results_Results")};
    return s_Texts;
}

// For places where the run cannot go on without statistics. GameRunCloseStreak and
// OnApplicationPause fetch the component themselves because they accept its absence.
cSaveDataComponent_Stats* GameRunStats()
{
    return GameRunNeed(cSaveDataComponent_Stats::GetInstance());
}

cSaveDataPlayer* GameRunPlayerRecord()
{
    return GameRunNeed(GameRunNeed(cSaveDataComponent_Player::GetInstance())->GetSaveData());
}

Quillon::cQuilStoreManager* GameRunStore()
{
    return GameRunNeed(Quillon::cQuilStoreManager::GetInstance());
}

// The store balance of an item; an item the catalogue lacks reads as none, without an error.
int32_t GameRunItemBalance(const char* itemId)
{
    // Fetched before the catalogue is asked, so a missing store raises even for an item that the
    // catalogue lacks.
    Quillon::cQuilStoreManager* store = GameRunStore();
    if (KestroKit::Internal::FindItemOrNull(itemId) == nullptr)
        return 0;
    return store->GetItemBalance(Managed::StringNew(itemId));
}

// Touches the current game's period alone; counts that must also reach the other periods use
// IncrementStatAllPeriods instead.
void GameRunIncrement(eIntStats stat, int32_t amount = 1)
{
    GameRunStats()->IncrementStat(stat, STATPERIOD_CURRENT_GAME, amount);
}

cSection* GameRunMainSection(cSectionsManager* sections)
{
    // The arrow operator raises on an empty reference. Where a track without sections is
    // acceptable, GameRunMainArea is the one to use.
    return sections->m_MainSection.operator->();
}

// The main section's area, NOT_SET before the track has a section: a level may start its run
// before its first section exists, and then no area counts.
eEnvironment GameRunMainArea(cSectionsManager* sections)
{
    // Get does not raise, and the pointer is followed only after the reference itself has passed
    // its test.
    cSection* main = sections->m_MainSection.Get();
    return sections->m_MainSection ? main->m_EnvironmentType : eEnvironment::NOT_SET;
}

// The statistic of `runner` counted for a run with it; -1 for none.
int32_t GameRunCharacterStat(int32_t runner)
{
    // The first fifteen runners have consecutive statistics: runner 0 gives 103 and runner 14
    // gives 117.
    if (runner >= 0 && runner <= 14)
        return 103 + runner;
    // From here on the numbers follow no formula, so a new runner needs its own case or its runs
    // are not counted.
    switch (runner)
    {
    case 16: return 155;
    case 17: return 156;
    case 18: return 151;
    case 19: return 150;
    case 20: return 152;
    case 21: return 153;
    case 22: return 148;
    case 23: return 149;
    case 24: return 154;
    case 25: return 159;
    case 26: return 160;
    default: return -1; // AgentRezur (15) and unknown values count nothing
    }
}

void GameRunPlaySound(cAudioManager* audio, eSound sound, bool allowDuplicates = true)
{
    // Passing false for allowDuplicates, as OnPageShow does, is for sounds that several events may
    // ask for at nearly the same time.
    GameRunNeed(audio)->TryPlaySound(sound, cAudioManager::kNoDelay, allowDuplicates);
}

Managed::Array<Managed::StringObject*>* GameRunPairs(Managed::StringObject* const* items, int count)
{
    // A flat array in which names and values alternate. `count` is therefore the number of
    // strings, 8 for four pairs, and should be even.
    auto* pairs = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, count));
    for (int i = 0; i < count; ++i)
        (*pairs)[i] = items[i];
    return pairs;
}

Managed::StringObject* GameRunInt(int32_t value)
{
    return Managed::StringNew(std::to_string(value).c_str());
}
} // namespace

// Begins the intro only: m_bRunnerMode stays off until StartRun, which also clears the intro flag.
// The continue counters are zeroed here and not in RestartGame, so they belong to the run and not
// to the track.
void cGameManager::StartIntroRun()
{
    m_bIntroRunStarted = true;
    // The check covers the plain uses of m_AudioManager further down; a missing manager stops the
    // start with only the intro flag set.
    GameRunNeed(m_AudioManager)->ToggleInGameSounds(m_bSoundEnabled);
    m_AudioManager->ChangeAmbient(m_SectionsManager->m_LastPlacedEnvironment);
    m_bGamePausedByPlayer = false;
    m_bGamePausedByTutorial = false;
    m_StartCounter->StartCounter(false, true);
    m_AnimationController->StartIntroRun();
    m_CameraManager->SetCamera(CAMERA_HQ_START_RUN);
    m_ContinueUsed = 0;
    m_PaidContinuesUsed = 0;
    m_bVideoContinueUsed = false;
    // Resets the current game's statistics, so anything counted for the new run has to come after
    // it.
    PrepareStartRun();
    m_AudioManager->PlayMusic(eMusic::RUN_1);
    // SetRunnerDead stops this loop and the last stage of a continue starts it again, so the three
    // places belong together.
    if (m_CharacterController->m_CharacterSelected == DrRovararEriver)
        GameRunPlaySound(m_AudioManager, WHEELCHAIR_LOOP);
    GameRunNeed(m_BoostsManager)->OnRunStart();
    // Takes one run off the mystery box wait and stops at 0: 2, 1, 0, 0. The tutorial does not
    // pass through here and so uses up no wait.
    if (m_iMysteryBoxRunCount >= 1)
        --m_iMysteryBoxRunCount;
    // A copy of the balance at the start of the run; the last stage of a continue reads this
    // number and does not ask the store again.
    m_DroneUsesLeftForRun = GameRunItemBalance("Standard_Drone");
}

// Readies the statistics and multipliers of a new run. StartTutorial does not call it, so a
// tutorial neither clears the last run's statistics nor counts as a started run.
void cGameManager::PrepareStartRun()
{
    GameRunNeed(cUIManager::GetInstance())->EnableGraphicsRaycasting(true);
    cSaveDataComponent_Stats* stats = GameRunStats();
    // Both resets come before the increments below, which would otherwise be wiped from the
    // current game's period.
    stats->ResetToDefault(STATPERIOD_CURRENT_GAME);
    stats->ResetToDefault(STATPERIOD_MISSION_STATS);
    for (eIntStats stat : {INTSTAT_RUNS_SINCE_BOOT, INTSTAT_RUNS_STARTED, INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT,
                           INTSTAT_RUNS_SINCE_CHARACTER_CHANGED, INTSTAT_RUNS_SINCE_MISSION_COMPLETED,
                           INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED})
        stats->IncrementStatAllPeriods(stat, 1);
    cSaveDataPlayer* player = GameRunPlayerRecord();
    player->IncrementSocialButtonRunCounter();
    // The base area and a track without sections have no starting-area statistic and are passed
    // over.
    switch (GameRunMainArea(m_SectionsManager.operator->()))
    {
    case eEnvironment::SNOW: GameRunIncrement(INTSTAT_STARTING_AREA_SNOW); break;
    case eEnvironment::TOWN: GameRunIncrement(INTSTAT_STARTING_AREA_TOWN); break;
    case eEnvironment::JUNGLE: GameRunIncrement(INTSTAT_STARTING_AREA_JUNGLE); break;
    default: break;
    }
    // A runner without a statistic comes back as -1 and must not reach the cast below.
    const int32_t characterStat = GameRunCharacterStat(player->GetEquippedCharacter());
    if (characterStat >= 0)
        GameRunIncrement(static_cast<eIntStats>(characterStat));
    cCharacterPerkManager* perks = GameRunNeed(cCharacterPerkManager::GetInstance());
    // The perk's multiplier is set and the temporary one cleared before UpdateScoreMultiplier
    // runs, because that call copies the result and would miss later changes.
    perks->SetPerkScoreMultiplier();
    player->SetTemporaryScoreMultiplier(0.0f);
    GameRunNeed(GetInstance())->UpdateScoreMultiplier();
    perks->SetPerkDiamondMultiplier();
    // While the store still waits for its sync the balance is not asked for; ContinueGame and
    // StartTutorial make the same check later.
    if (!GameRunStore()->IsWaitingForKestroSync())
        CheckForGemCloner();
}

// Only ever turns the flag on. Once it is set the store is not asked again, so a balance that
// drops to 0 later does not take the doubling away.
void cGameManager::CheckForGemCloner()
{
    if (m_OwnGemCloner)
        return;
    if (GameRunItemBalance("Gem_Cloner") > 0)
        m_OwnGemCloner = true;
}

// The common entry to actual running, reached directly by the air drop and the tutorial as well.
// From here on Update counts run time and a death passes through its timer.
void cGameManager::StartRun()
{
    m_bIntroRunStarted = false;
    GameRunNeed(cEasyMenu::GetInstance())->ShowButton(eButton::INGAME_PAUSE);
    m_bRunnerMode = true;
    GameRunNeed(cMissionManager::GetInstance())->BeginMissionCheck();
    m_EnvironmentPerRun = 0;
}

void cGameManager::StartAirDrop()
{
    cSaveDataComponent_Stats* stats = GameRunStats();
    stats->IncrementStatAllPeriods(INTSTAT_AIRDROPS_USED, 1);
    // Needs a main section and raises without one, by which time the general air drop count has
    // already been written.
    switch (GameRunMainSection(m_SectionsManager.operator->())->m_EnvironmentType)
    {
    case eEnvironment::SNOW: stats->IncrementStatAllPeriods(INTSTAT_AIRDROPS_SNOW, 1); break;
    case eEnvironment::TOWN: stats->IncrementStatAllPeriods(INTSTAT_AIRDROPS_TOWN, 1); break;
    case eEnvironment::JUNGLE: stats->IncrementStatAllPeriods(INTSTAT_AIRDROPS_JUNGLE, 1); break;
    default: break;
    }
    // The air drop calls StartRun itself at the end, so the countdown begun by the intro is called
    // off.
    m_StartCounter->CancelCounter();
    m_CharacterController->m_fCurrentSplineProgress = 1.0f;
    // Stays on through the landing; FinishAirDrop switches it off again.
    m_CharacterController->SwitchMagnet(true);
    m_CameraManager->StartAirDrop();
    m_CameraFollow->UpdatePosition();
    GameRunPlaySound(m_AudioManager, AIRDROP_WIND_LOOP);
    // While this is set GetRunnerSpeed uses the air drop's speed. It is set before StartRun, so
    // the run never begins at the normal speed.
    m_bStartInAirDrop = true;
    StartRun();
}

void cGameManager::EndAirDrop()
{
    const int32_t placed = GameRunMainSection(m_SectionsManager.operator->())->m_PlacedOnEnvironment;
    // Replaces whatever speed was gained in the air by one that grows with the track position: 5
    // placed sections with an acceleration of 0.1 give 5 * 3.2 * 0.1 = 1.6, as much as 16 seconds
    // of acceleration in GetRunnerSpeed. Too high a value is cut there at the next call.
    m_fSpeedIncreased = static_cast<float>(placed) * 3.2f * cTweakables::m_fRunnerAcceleration;
    GameRunNeed(m_AudioManager)->StopSound(AIRDROP_WIND_LOOP, false);
    GameRunPlaySound(m_AudioManager, AIRDROP);
    // Marks the landing. m_bStartInAirDrop stays set as well, so the air drop's speed formula goes
    // on until FinishAirDrop.
    m_bEndAirDrop = true;
    m_AnimationController->TriggerAnimation(cAnimationController::TYPE_PARACHUTE);
}

void cGameManager::FinishAirDrop()
{
    // With both flags down GetRunnerSpeed returns to the normal speed, starting from the increase
    // that EndAirDrop stored.
    m_bEndAirDrop = false;
    m_bStartInAirDrop = false;
    // A static switch, so it would stay on into later runs if the end of the drop did not clear
    // it.
    cTweakables::m_bRunnerCollisionsDisabled = false;
    GameRunNeed(m_AnimationController.Get())->DisableParachute();
    GameRunNeed(m_CharacterController.Get())->SwitchMagnet(false);
}

// Reading the speed also changes it. With an acceleration of 0.1 and a frame of 0.02 seconds each
// call adds 0.002, so a second call in the same frame makes the runner speed up twice as fast.
float cGameManager::GetRunnerSpeed(bool force)
{
    // Returns before the acceleration is added, so a dead runner gains no speed unless the caller
    // forces the call.
    if (m_bRunnerDead && !force)
        return 0.0f;
    m_fSpeedIncreased += cTweakables::m_fRunnerAcceleration * OrvexEngine::Time::get_deltaTime();
    float speed = m_fSpeedIncreased + cTweakables::m_fRunnerStartSpeed;
    const float maximum = cTweakables::GetMaximumSpeed();
    if (speed > maximum)
    {
        speed = maximum;
        // The increase is cut back along with the speed. With a start speed of 8 and a maximum of
        // 20, an increase of 12.5 becomes 12. Otherwise the surplus would go on growing unseen and
        // would show all at once if the maximum rose.
        m_fSpeedIncreased = maximum - cTweakables::m_fRunnerStartSpeed;
    }
    // Both special speeds replace the clamped one and may lie above the maximum; the jetpack wins
    // over the air drop. The air drop's speed falls to half as the camera's end timer goes from 0
    // to 1: a drop speed of 30 gives 22.5 at 0.5, but never less than the start speed.
    if (GameRunNeed(m_BoostsManager)->IsBoostActive(BOOST_JETPACK))
        speed = cTweakables::m_fJetpackSpeed;
    else if (m_bStartInAirDrop)
        speed = std::fmax(cTweakables::m_fRunnerStartSpeed,
                          cTweakables::m_fAirDropSpeed * (1.0f - 0.5f * m_CameraFollow->m_fAirDropEndTimer));
    m_fCurrentRunnerSpeed = speed;
    m_fMaximumRunnerSpeed = maximum;
    return speed;
}

// Takes the metres moved since the last call. The fields hold the exact sums, and the statistics
// are rewritten from them each time, so a correction has to be made in the fields.
void cGameManager::AddDistance(float fDistance)
{
    // The distance's points keep their fraction from frame to frame: dropped on every frame, the
    // same metres would score less the more frames they took.
    m_fDistancePointsCarry += static_cast<float>(cTweakables::m_ScorePerMeter) * fDistance * m_ScoreMultiplier;
    // At 10 points a metre and a multiplier of 1.5, a frame of 0.17 metres earns 2.55: 2 points
    // are scored and 0.55 is kept. The next such frame reaches 3.10, scores 3 and keeps 0.10.
    const float points = std::trunc(m_fDistancePointsCarry);
    m_fDistancePointsCarry -= points;
    // False because the multiplier is already in the carry; true would apply it twice.
    AddScore(points, false);
    // The three spawn distances count down without a floor, so they stay at or below zero until
    // something sets them again.
    m_fNextGadgetPossibleIn -= fDistance;
    m_fNextDCLetterPossibleIn -= fDistance;
    m_fNextMysteryBoxPossibleIn -= fDistance;
    m_fDistanceAfterWorldPositionReset += fDistance;
    m_fDistancePerRun += fDistance;
    m_fDistancePerMissionSet += fDistance;
    // Sliding merely holds the streak still. It is SlidStats that ends it and sets it to zero, and
    // jumping works the same way through JumpedStats.
    if (!m_AnimationController->IsSliding())
        m_fDistancePerRunNoSlide += fDistance;
    if (!m_AnimationController->IsJumping())
        m_fDistancePerRunNoJump += fDistance;
    // Grows without a condition, since UpdateGemsCollected closes this streak at each pickup.
    m_fDistancePerRunNoGems += fDistance;
    if (!GameRunNeed(m_BoostsManager)->IsBoostActive(BOOST_COUNT))
        m_fDistancePerRunNoGadgets += fDistance;
    // Without a main section the metres still count for the run and the mission set, just for no
    // area.
    switch (GameRunMainArea(m_SectionsManager.operator->()))
    {
    case eEnvironment::JUNGLE:
        m_fDistanceJunglePerRun += fDistance;
        m_fDistanceJunglePerMissionSet += fDistance;
        break;
    case eEnvironment::BASE:
        m_fDistanceBasePerRun += fDistance;
        m_fDistanceBasePerMissionSet += fDistance;
        break;
    case eEnvironment::TOWN:
        m_fDistanceTownPerRun += fDistance;
        m_fDistanceTownPerMissionSet += fDistance;
        break;
    case eEnvironment::SNOW:
        m_fDistanceSnowPerRun += fDistance;
        m_fDistanceSnowPerMissionSet += fDistance;
        break;
    default: break;
    }

    // Raises without the component. The distances above have been added by then, but nothing is
    // written and the world position is not reset.
    cSaveDataComponent_Stats* stats = GameRunStats();
    const auto write = [stats](eIntStats stat, eStatPeriod period, float value) {
        // Sets and does not add, because the fields are running totals: 12.9 metres are written as
        // 12, and the next call writes the new total over it.
        stats->SetStat(stat, period, static_cast<int32_t>(value));
    };
    write(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, m_fDistancePerRun);
    write(INTSTAT_DISTANCE_RUN_JUNGLE, STATPERIOD_CURRENT_GAME, m_fDistanceJunglePerRun);
    write(INTSTAT_DISTANCE_RUN_BASE, STATPERIOD_CURRENT_GAME, m_fDistanceBasePerRun);
    write(INTSTAT_DISTANCE_RUN_TOWN, STATPERIOD_CURRENT_GAME, m_fDistanceTownPerRun);
    write(INTSTAT_DISTANCE_RUN_SNOW, STATPERIOD_CURRENT_GAME, m_fDistanceSnowPerRun);
    write(INTSTAT_DISTANCE_RUN_NO_JUMPING, STATPERIOD_CURRENT_GAME, m_fDistancePerRunNoJump);
    write(INTSTAT_DISTANCE_RUN_NO_SLIDING, STATPERIOD_CURRENT_GAME, m_fDistancePerRunNoSlide);
    write(INTSTAT_DISTANCE_RUN_NO_GEMS, STATPERIOD_CURRENT_GAME, m_fDistancePerRunNoGems);
    write(INTSTAT_DISTANCE_RUN_NO_GADGETS, STATPERIOD_CURRENT_GAME, m_fDistancePerRunNoGadgets);
    write(INTSTAT_DISTANCE_RUN, STATPERIOD_MISSION_STATS, m_fDistancePerMissionSet);
    write(INTSTAT_DISTANCE_RUN_JUNGLE, STATPERIOD_MISSION_STATS, m_fDistanceJunglePerMissionSet);
    write(INTSTAT_DISTANCE_RUN_BASE, STATPERIOD_MISSION_STATS, m_fDistanceBasePerMissionSet);
    write(INTSTAT_DISTANCE_RUN_TOWN, STATPERIOD_MISSION_STATS, m_fDistanceTownPerMissionSet);
    write(INTSTAT_DISTANCE_RUN_SNOW, STATPERIOD_MISSION_STATS, m_fDistanceSnowPerMissionSet);
    // The streaks have one field for both periods, so the mission set gets the same four values as
    // the current game.
    write(INTSTAT_DISTANCE_RUN_NO_JUMPING, STATPERIOD_MISSION_STATS, m_fDistancePerRunNoJump);
    write(INTSTAT_DISTANCE_RUN_NO_SLIDING, STATPERIOD_MISSION_STATS, m_fDistancePerRunNoSlide);
    write(INTSTAT_DISTANCE_RUN_NO_GEMS, STATPERIOD_MISSION_STATS, m_fDistancePerRunNoGems);
    write(INTSTAT_DISTANCE_RUN_NO_GADGETS, STATPERIOD_MISSION_STATS, m_fDistancePerRunNoGadgets);

    // Floating origin: whole metres, so the track and the runner move by the same exact offset.
    if (m_fDistanceAfterWorldPositionReset > 1000.0f)
    {
        // Works on the runner's own transform, raising if the controller or the transform is
        // missing.
        OrvexEngine::Transform* runner = m_CharacterController->selfTransform.operator->();
        const OrvexEngine::Vector3 position = runner->get_position();
        // A runner at x 1003.7 and z -12.4 gives an offset of 1003 and -12 and ends up at 0.7 and
        // -0.4. The height is left alone.
        const OrvexEngine::Vector3 offset{std::trunc(position.x), 0.0f, std::trunc(position.z)};
        m_SectionsManager->ResetWorldPosition(offset);
        // The position is read anew after the track has moved, and the same offset as the track's
        // is taken off, so the runner keeps its place on it.
        runner->set_position(runner->get_position() - offset);
        // Takes off the threshold and not the offset, since a winding track covers more metres
        // than its position shows: 1000.4 leaves 0.4.
        m_fDistanceAfterWorldPositionReset -= 1000.0f;
    }
}

void cGameManager::AddScore(float fScore, bool scoreMultiplier)
{
    if (scoreMultiplier)
        fScore *= m_ScoreMultiplier;
    // The multiplier comes before the cut to whole points: 3 points at 1.5 make 4.5 and score 4. A
    // caller with fractions has to carry them itself, as AddDistance does.
    const int32_t points = static_cast<int32_t>(fScore);
    const sGameRunTexts& texts = GameRunTexts();
    // The store's level score and the statistic receive the same number, so they should be changed
    // together.
    GameRunStore()->LevelUpIncScore(texts.mainLevel, texts.mainScore, points);
    GameRunIncrement(INTSTAT_POINTS_SCORED, points);
}

void cGameManager::UpdateGemsCollected(int32_t increase, eGemType gemType)
{
    // The cloner doubles and the diamond multiplier counts from 2 upwards. With a cloner and a
    // multiplier of 3 the factor is 6, so a pickup of 5 gives a total of 30.
    const int32_t factor = (m_OwnGemCloner ? 2 : 1) * (m_DiamondMultiplier >= 2 ? m_DiamondMultiplier : 1);
    const int32_t total = increase * factor;
    // Each pickup ends the streak without gems, whatever its colour or size.
    GemCollectedStats();
    const sGameRunTexts& texts = GameRunTexts();
    GameRunStore()->LevelUpIncScore(texts.mainLevel, texts.gemsScore, total);
    GameRunIncrement(INTSTAT_GEMS_COLLECTED, total);
    if (GameRunNeed(m_BoostsManager)->IsBoostActive(BOOST_MAGNET))
        GameRunIncrement(INTSTAT_GEMS_WITH_MAGNET, total);

    const eEnvironment environment = GameRunMainArea(m_SectionsManager.operator->());
    // Per area (jungle, town, snow, base), then per colour: the colour's own statistic and its
    // four areas.
    static const eIntStats kAreaStats[] = {INTSTAT_GEMS_JUNGLE_COLLECTED, INTSTAT_GEMS_TOWN_COLLECTED,
                                           INTSTAT_GEMS_SNOW_COLLECTED, INTSTAT_GEMS_BASE_COLLECTED};
    // One row per colour in the order of the enum's values; column 0 is the colour's total and the
    // next four follow the order of kAreaStats.
    static const eIntStats kColourStats[3][5] = {
        {INTSTAT_GEMS_WHITE_COLLECTED, INTSTAT_GEMS_WHITE_JUNGLE_COLLECTED, INTSTAT_GEMS_WHITE_TOWN_COLLECTED,
         INTSTAT_GEMS_WHITE_SNOW_COLLECTED, INTSTAT_GEMS_WHITE_BASE_COLLECTED},
        {INTSTAT_GEMS_BLUE_COLLECTED, INTSTAT_GEMS_BLUE_JUNGLE_COLLECTED, INTSTAT_GEMS_BLUE_TOWN_COLLECTED,
         INTSTAT_GEMS_BLUE_SNOW_COLLECTED, INTSTAT_GEMS_BLUE_BASE_COLLECTED},
        {INTSTAT_GEMS_RED_COLLECTED, INTSTAT_GEMS_RED_JUNGLE_COLLECTED, INTSTAT_GEMS_RED_TOWN_COLLECTED,
         INTSTAT_GEMS_RED_SNOW_COLLECTED, INTSTAT_GEMS_RED_BASE_COLLECTED}};
    const int32_t area = static_cast<int32_t>(environment);
    // The area's number is used as an index, so the values 0 to 3 must keep meaning jungle, town,
    // snow and base. NOT_SET or any other value must not reach the tables.
    const bool knownArea = area >= 0 && area <= 3;
    if (knownArea)
        GameRunIncrement(kAreaStats[area], factor);
    const int32_t colour = static_cast<int32_t>(gemType);
    // A gem of another type still counted in the total and for its area above; only the colour
    // statistics are skipped.
    if (colour < 0 || colour > 2)
        return;
    GameRunIncrement(kColourStats[colour][0], factor);
    // For row 1, blue, in area 2, snow, this picks column 3, INTSTAT_GEMS_BLUE_SNOW_COLLECTED.
    if (knownArea)
        GameRunIncrement(kColourStats[colour][1 + area], factor);
}

namespace
{
// What sets one streak apart from another: its running statistic, the one for its record, and the
// mission event that follows it.
struct sGameRunStreak
{
    eIntStats stat;
    eIntStats highStat;
    eMissionEventTypes missionEvent;
};

// Without the statistics component or the mission manager their part is skipped: the streak
// closers also run outside a run (a mission set collected in the hub).
void GameRunCloseStreak(const sGameRunStreak& streak)
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        return;
    // Read before anything is cleared. A streak of 120 adds 120 to the all-time sum and is
    // compared with the record, then both running values go to 0.
    const int32_t value = stats->GetIntStat(streak.stat, STATPERIOD_CURRENT_GAME);
    stats->IncrementStat(streak.stat, STATPERIOD_ALL_TIME, value);
    stats->HighScoreStatCheckAllPeriods(streak.highStat, value);
    stats->SetStat(streak.stat, STATPERIOD_MISSION_STATS, 0);
    stats->SetStat(streak.stat, STATPERIOD_CURRENT_GAME, 0);
    if (cMissionManager* missions = cMissionManager::GetInstance())
    {
        // Sent after the statistics are zeroed and before the progress is reset, so a change of
        // order would alter what the missions find when the event arrives.
        missions->OnEvent(streak.missionEvent, 0, false);
        missions->ResetMissionProgress(streak.missionEvent);
    }
}
} // namespace

// The four closers share one pattern: note the call, close the statistics, zero the distance. The
// call is recorded even if the statistics component is missing.
void cGameManager::JumpedStats()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("JumpedStats");
    GameRunCloseStreak({INTSTAT_DISTANCE_RUN_NO_JUMPING, INTSTAT_HIGH_DISTANCE_RUN_NO_JUMPING,
                        MISSION_EVENT_DISTANCE_NO_JUMPING});
    // Needed besides the zeroed statistic, because the next AddDistance writes this field out and
    // would bring the old streak back.
    m_fDistancePerRunNoJump = 0.0f;
}

void cGameManager::SlidStats()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("SlidStats");
    GameRunCloseStreak({INTSTAT_DISTANCE_RUN_NO_SLIDING, INTSTAT_HIGH_DISTANCE_RUN_NO_SLIDING,
                        MISSION_EVENT_DISTANCE_NO_SLIDING});
    m_fDistancePerRunNoSlide = 0.0f;
}

void cGameManager::GemCollectedStats()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("GemCollectedStats");
    GameRunCloseStreak({INTSTAT_DISTANCE_RUN_NO_GEMS, INTSTAT_HIGH_DISTANCE_RUN_NO_GEMS, MISSION_EVENT_DISTANCE_NO_GEMS});
    m_fDistancePerRunNoGems = 0.0f;
}

void cGameManager::GadgetUsedStats()
{
    if (AreServiceCallsRecorded())
        Calls().push_back("GadgetUsedStats");
    GameRunCloseStreak({INTSTAT_DISTANCE_RUN_NO_GADGETS, INTSTAT_HIGH_DISTANCE_RUN_NO_GADGETS,
                        MISSION_EVENT_DISTANCE_NO_GADGETS});
    m_fDistancePerRunNoGadgets = 0.0f;
}

// The first block runs only on the change from alive to dead, so a repeated call counts no second
// death. ContinueGame makes use of this by setting the flag itself beforehand.
void cGameManager::SetRunnerDead(bool bDead, eAnimationTime deathType)
{
    if (bDead && !m_bRunnerDead)
    {
        if (m_CharacterController->m_CharacterSelected == DrRovararEriver)
            GameRunNeed(m_AudioManager)->StopSound(WHEELCHAIR_LOOP, true);
        GameRunIncrement(INTSTAT_DEATHS);
        cSectionsManager* sections = m_SectionsManager.operator->();
        // A runner may die before the track has a section; the death then counts, but not for a
        // junction or for lava.
        cSection* main = sections->m_MainSection ? sections->m_MainSection.Get() : nullptr;
        if (main != nullptr && main->m_Type == TYPE_TURN_BOTH)
            GameRunIncrement(INTSTAT_DEATHS_BY_T_JUNCTION);
        if (deathType == eAnimationTime::DEATH_LASER)
        {
            // Lava shares its death type with the laser and is told apart by place: sections 7 and
            // 8 of the base area. A laser death in section 7 of the town counts as a laser.
            const bool lava = main != nullptr && (main->m_SectionNumberFromName == 7 || main->m_SectionNumberFromName == 8) &&
                              main->m_EnvironmentType == eEnvironment::BASE;
            GameRunIncrement(lava ? INTSTAT_DEATHS_BY_LAVA : INTSTAT_DEATHS_BY_LASER);
        }
        if (m_CharacterController->IsDroneActivated())
        {
            // Falling and drowning count as the same end for the drone; the other deaths count as
            // a hit.
            const bool fall = deathType == eAnimationTime::DEATH_FALL || deathType == eAnimationTime::DEATH_WATER;
            m_CharacterController->m_Drone->Deactivate(fall ? eDeactivationType::PLAYER_DEATH_FALL
                                                            : eDeactivationType::PLAYER_DEATH_HIT);
        }
        GameRunNeed(cEasyMenu::GetInstance())->HideButton(eButton::INGAME_USE_DRONE);
    }
    // From here on the lines run at each call, also when the runner is brought back to life.
    m_bRunnerDead = bDead;
    // Restarts the countdown that Update uses to end runner mode. The continue's stages pass COUNT
    // here, since they are no real death.
    m_fDeadTimer = m_CharacterController->m_cRunnerScript->GetDeathAnimationTime(deathType);
    OrvexEngine::Time::set_timeScale(1.0f);
    GameRunNeed(m_BoostsManager)->OnRunnerDeath();
}

// The caller steps through the stages in order: BEGIN, PLAY_RESURRECT_ANIMATION, CONTINUE_GAME.
// The runner is alive, then marked dead, then alive again, while m_bContinueMode stays set until
// the last stage. Any other value only checks for the gem cloner.
void cGameManager::ContinueGame(eContinueStage stage)
{
    CheckForGemCloner();
    switch (stage)
    {
    case eContinueStage::BEGIN:
        // A controller without a drone is allowed here, hence the test.
        if (m_CharacterController->m_Drone)
            m_CharacterController->m_Drone->Deactivate(eDeactivationType::GAME_RESET);
        ++m_ContinueUsed;
        m_bContinueMode = true;
        // The runner stays disabled until the resurrection stage enables it; RestartGame does so
        // if the continue is broken off before that.
        m_CharacterController->SetRunnerEnabled(false);
        m_CameraManager->ContinueGame();
        SetRunnerDead(false, eAnimationTime::COUNT);
        // Update may have ended runner mode when the death timer ran out, so it is switched on
        // again.
        m_bRunnerMode = true;
        m_ContinueStage = eContinueStage::BEGIN;
        GameRunNeed(m_AudioManager)->PlayMusic(eMusic::RUN_1);
        m_CharacterController->ContinueGame();
        // Counts in the statistics; m_ContinueUsed above is the run's own counter and goes back to
        // 0 with a new start.
        GameRunIncrement(INTSTAT_CONTINUES_USED);
        break;
    case eContinueStage::PLAY_RESURRECT_ANIMATION:
        m_CharacterController->SetRunnerEnabled(true);
        m_AnimationController->ContinueGame();
        // The runner stands still, dead, while the resurrection plays. It was made alive at BEGIN,
        // so it is marked dead first: a resurrection is no death (no statistics, no drone or
        // button changes).
        m_bRunnerDead = true;
        SetRunnerDead(true, eAnimationTime::COUNT);
        m_ContinueStage = eContinueStage::PLAY_RESURRECT_ANIMATION;
        break;
    case eContinueStage::CONTINUE_GAME:
    {
        // Ends the standstill: GetRunnerSpeed gives a speed again once the runner is no longer
        // dead.
        SetRunnerDead(false, eAnimationTime::COUNT);
        m_bContinueMode = false;
        m_ContinueStage = eContinueStage::NONE;
        GameRunNeed(m_BoostsManager)->ContinueGame();
        cEasyMenu* menu = GameRunNeed(cEasyMenu::GetInstance());
        menu->ShowButton(eButton::INGAME_PAUSE);
        if (m_CharacterController->m_CharacterSelected == DrRovararEriver)
            GameRunPlaySound(m_AudioManager, WHEELCHAIR_LOOP);
        // The button carries the number of uses left, and with none left it stays hidden.
        if (m_DroneUsesLeftForRun >= 1)
            menu->ShowButton(eButton::INGAME_USE_DRONE, m_DroneUsesLeftForRun);
        break;
    }
    default: break;
    }
}

// Works in steps that build on each other: first the manager's own values, then the resets of the
// other components, then the new track and last what depends on that track. A missing component
// raises and leaves the later steps undone.
void cGameManager::RestartGame()
{
    m_bIntroRunStarted = false;
    m_bGamePausedByPlayer = false;
    m_bGamePausedByTutorial = false;
    m_EnvironmentPerRun = 0;
    m_fDistancePerRun = m_fDistancePerRunNoJump = m_fDistancePerRunNoSlide = 0.0f;
    m_fDistancePerRunNoGems = m_fDistancePerRunNoGadgets = 0.0f;
    m_fDistanceJunglePerRun = m_fDistanceBasePerRun = m_fDistanceTownPerRun = m_fDistanceSnowPerRun = 0.0f;
    m_fDistancePerMissionSet = m_fDistanceJunglePerMissionSet = m_fDistanceBasePerMissionSet = 0.0f;
    m_fDistanceTownPerMissionSet = m_fDistanceSnowPerMissionSet = 0.0f;
    cCharacterPerkManager* perks = GameRunNeed(cCharacterPerkManager::GetInstance());
    perks->SetPerkScoreMultiplier();
    perks->SetPerkDiamondMultiplier();
    cEasyMenu* menu = GameRunNeed(cEasyMenu::GetInstance());
    menu->HideBar(eProgressBar::SHOOTING);
    m_fDistanceAfterWorldPositionReset = 0.0f;
    // A fraction left over from the last run would otherwise give the next one a point too early.
    m_fDistancePointsCarry = 0.0f;
    m_fSpeedIncreased = 0.0f;
    m_fNextGadgetPossibleIn = static_cast<float>(cTweakables::m_PickupSpawnDistance);
    m_fNextDCLetterPossibleIn = static_cast<float>(cTweakables::m_DailyLetterSpawnDistance);
    RandomiseMysteryBoxDistance();
    m_DifficultyLevel = 1;
    // Must come before the flag is cleared below: a continue that was broken off can leave the
    // runner disabled.
    if (m_bContinueMode)
        m_CharacterController->SetRunnerEnabled(true);
    m_ContinueStage = eContinueStage::NONE;
    m_bContinueMode = false;
    GameRunNeed(m_BoostsManager)->ResetGame();
    m_CharacterController->ResetGame();
    m_SectionsManager->ResetGame();
    m_AnimationController->ResetGame();
    m_CameraManager->ResetGame();
    m_CameraFollow->ResetGame();
    menu->ResetGame();
    GameRunNeed(m_AudioManager)->ResetGame();
    m_bStartInAirDrop = false;
    m_bEndAirDrop = false;
    // Written directly and not through SetRunnerDead, which would also restart the death timer and
    // tell the boosts manager of a death.
    m_bRunnerDead = false;
    m_bRunnerMode = false;
    m_pShootingManager->ResetGame();
    m_CharacterController->m_bInvincible = false;
    m_CharacterController->SwitchCloakEffect(false, false);
    // The reason StartTutorial readies the tutorial manager before it calls this method: the flag
    // decides which track is laid.
    if (m_TutorialManager->m_bTutorialEnabled)
        m_SectionsManager->PrepareTutorialStartSections();
    else
        m_SectionsManager->PrepareGameStart();
    m_bGamePaused = false;
    GameRunNeed(cMissionManager::GetInstance())->EndMissionCheck();
    // Comes after the sections are prepared, because it follows the environment placed last.
    m_AudioManager->ChangeAmbient(m_SectionsManager->m_LastPlacedEnvironment);
}

// Does not touch the time scale. A pause is this flag plus stopped animators, so code that should
// stand still has to ask IsGamePaused itself. Each animator may be missing, but its owner may not.
void cGameManager::SetPause(bool bPaused)
{
    m_bGamePaused = bPaused;
    const float speed = bPaused ? 0.0f : 1.0f;
    if (m_AnimationController->m_CharacterAnimator)
        m_AnimationController->m_CharacterAnimator->set_speed(speed);
    if (m_AnimationController->m_ParachuteAnimator)
        m_AnimationController->m_ParachuteAnimator->set_speed(speed);
    if (m_CameraManager->m_Animator)
        m_CameraManager->m_Animator->set_speed(speed);
}

// The engine sends true when the application goes to the background and false when it returns, so
// one method handles both ways.
void cGameManager::OnApplicationPause(bool pauseStatus)
{
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance(); stats != nullptr && pauseStatus)
        stats->IncrementStatAllPeriods(INTSTAT_TIMES_APPLICATION_PAUSED, 1);
    // Without the app plugin nothing else is known to play: a level loaded on its own still
    // pauses and resumes.
    if (QuilApp* app = QuilApp::GetInstance(); app != nullptr && app->IsOtherAudioPlaying())
    {
        // The toggles flip and also save, so they run only for what is switched on; music turned
        // off here stays off in the player's settings.
        if (m_bMusicEnabled)
            ToggleMusic();
        if (m_bSoundEnabled)
            ToggleSound();
    }
    // A pause made by the player or the tutorial stays as it is: returning to the application must
    // not lift it.
    if (m_bGamePausedByPlayer || m_bGamePausedByTutorial)
        return;
    if (pauseStatus)
    {
        SetPause(true);
        return;
    }
    // With no run under way, or with a dead runner, there is nothing to count down to and the
    // pause ends at once.
    if (!(m_bRunnerMode || m_bStartInAirDrop || m_bContinueMode) || m_bRunnerDead)
    {
        SetPause(false);
        return;
    }
    cPopupManager* popups = cPopupManager::GetInstance();
    // An open or waiting popup keeps the game paused on return.
    if (popups != nullptr && (popups->AreAnyPopupsActive() || popups->AreAnyPopupsInQueue()))
        return;
    // The pause is not lifted here: resuming a live run is left to the start counter.
    m_StartCounter->StartCounter(true, false);
}

void cGameManager::TryUnpauseGameDuringRun()
{
    // The intro counts as a run here too, while a dead runner gets no countdown.
    if ((m_bIntroRunStarted || m_bRunnerMode || m_bStartInAirDrop || m_bContinueMode) && !m_bRunnerDead)
        m_StartCounter->StartCounter(true, false);
}

void cGameManager::ShowContinueVideoAd()
{
    // False means that no video came up, and then nothing else may change, since Update would not
    // undo it.
    m_bAdShowing = GameRunNeed(AdFrameworkManager::GetInstance())
                       ->ShowRewardedVideo(Managed::StringNew("Continue"), Managed::StringNew("Continue"));
    if (!m_bAdShowing)
        return;
    // Noted before anything is switched off, so Update can restore just what was on.
    m_bAdMusicWasPlaying = m_bMusicEnabled;
    m_bAdSoundWasPlaying = m_bSoundEnabled;
    // Music is faded without changing m_bMusicEnabled. Sound goes through ToggleSound, which does
    // flip and save its switch, so Update has to toggle it back.
    if (m_bMusicEnabled)
        GameRunNeed(m_AudioManager)->FadeMusic(false, 1.0f);
    if (m_bSoundEnabled)
        ToggleSound();
    SetPause(true);
}

void cGameManager::ShowRetryAd()
{
    AdFrameworkManager* ads = GameRunNeed(AdFrameworkManager::GetInstance());
    Managed::StringObject* retry = Managed::StringNew("Retry");
    // Asked first, so a refusal leaves the game running and m_bAdShowing as it was.
    if (!ads->CanShowInterstitial(retry))
        return;
    m_bAdShowing = ads->ShowInterstitial(retry);
    // Neither music nor sound is changed here, so once the advertisement is over Update has just
    // the pause to lift.
    if (m_bAdShowing)
        SetPause(true);
}

void cGameManager::ToggleMusic()
{
    m_bMusicEnabled = !m_bMusicEnabled;
    GameRunNeed(m_AudioManager)->ToggleMusic(m_bMusicEnabled);
    // Without the player component the switch still takes effect but is not saved, so Awake will
    // not find it after the next load.
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        GameRunNeed(player->GetSaveData())->SetPlayerSetting(PLAYER_SETTINGS_MUSIC_DISABLED, !m_bMusicEnabled);
        GameRunNeed(cSaveDataManager::GetInstance())->SaveGame();
    }
}

void cGameManager::ToggleSound()
{
    m_bSoundEnabled = !m_bSoundEnabled;
    GameRunNeed(m_AudioManager)->ToggleSound(m_bSoundEnabled);
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        GameRunNeed(player->GetSaveData())->SetPlayerSetting(PLAYER_SETTINGS_SFX_DISABLED, !m_bSoundEnabled);
        GameRunNeed(cSaveDataManager::GetInstance())->SaveGame();
    }
}

// Starts a run without the intro and without PrepareStartRun, so what those two do for the
// counters, perks, music and boosts is repeated here where it is needed.
void cGameManager::StartTutorial()
{
    GameRunStore()->LevelUpStartLevel(GameRunTexts().mainLevel);
    m_TutorialManager->set_enabled(true);
    // Comes before RestartGame, which reads the tutorial flag to choose the sections to lay.
    m_TutorialManager->PrepareTutorial();
    RestartGame();
    cEasyMenu* menu = GameRunNeed(cEasyMenu::GetInstance());
    menu->ShowInGame();
    cUIManager* ui = GameRunNeed(cUIManager::GetInstance());
    static const char* const kTutorialHiddenPages[][2] = {
        {"settings_ui", "Settings"}, {"pause_ui", "pause_ui_page"}, {"TopBarHolder", "Top_Bar_Hub"}};
    // Each entry names a page group and a page in it. Either one missing raises, which would leave
    // the tutorial's run unstarted.
    for (const auto& page : kTutorialHiddenPages)
        GameRunNeed(GameRunNeed(ui->GetPageGroupByName(Managed::StringNew(page[0])))->GetPage(Managed::StringNew(page[1])))
            ->HidePage(true, true);
    m_ContinueUsed = 0;
    m_PaidContinuesUsed = 0;
    m_bVideoContinueUsed = false;
    cCharacterPerkManager* perks = GameRunNeed(cCharacterPerkManager::GetInstance());
    perks->SetPerkScoreMultiplier();
    perks->SetPerkDiamondMultiplier();
    CheckForGemCloner();
    GameRunNeed(m_AudioManager)->PlayMusic(eMusic::RUN_1);
    StartRun();
    if (m_CharacterController->m_CharacterSelected == DrRovararEriver)
        GameRunPlaySound(m_AudioManager, WHEELCHAIR_LOOP);
    GameRunNeed(m_BoostsManager)->OnRunStart();
}

void cGameManager::ChangeStartSection(eEnvironment area)
{
    // Choosing the current area again must not throw away the track and reset the run.
    if (area == cTweakables::m_StartInEnvironment)
        return;
    // Set before the restart, so the new area is already in place when the track is rebuilt.
    cTweakables::m_StartInEnvironment = area;
    RestartGame();
    if (cGameManager* game = GetInstance(); game != nullptr && game->m_AnimationController)
        game->m_AnimationController->TriggerGameStarted(false);
}

void cGameManager::RandomiseMysteryBoxDistance()
{
    // Drawn anew at the start and at each restart; AddDistance then counts it down.
    m_fNextMysteryBoxPossibleIn =
        static_cast<float>(OrvexEngine::Random::Range(cTweakables::m_MysteryBoxMinDist, cTweakables::m_MysteryBoxMaxDist));
}

// Sends two events about the block the runner is on, one named after the block and one shared by
// the whole jungle. It also keeps what it sent in m_BlockBalancingTelemetryLog.
void cGameManager::LogBlockBalancingTelemetry(Managed::StringObject* TypeOfObject)
{
    cSection* main = GameRunMainSection(m_SectionsManager.operator->());
    // Reports only from the jungle, and only until the base area has been completed once in the
    // current run.
    if (main->m_EnvironmentType != eEnvironment::JUNGLE ||
        GameRunStats()->GetIntStat(INTSTAT_AREA_COMPLETED_BASE, STATPERIOD_CURRENT_GAME) != 0)
        return;
    sBlockBalancingTelemetryLog& log = m_BlockBalancingTelemetryLog;
    log.blockName = main->m_SectionName;
    log.eventName = Managed::StringNew(("Balancing - " + Managed::StringToUTF8(log.blockName)).c_str());
    Managed::StringObject* lastSet = m_SectionsManager->m_LastSectionSetName;
    // Only an empty name is replaced by a section number; a null one takes the other branch and
    // stays null.
    if (lastSet != nullptr && lastSet->m_Length == 0)
    {
        // "D" then padded on the left with '0' to two characters.
        std::string number = std::to_string(m_SectionsManager->m_LastSectionNumber);
        // Section 7 becomes "section_07" and 12 stays "section_12".
        if (number.size() < 2)
            number.insert(0, 2 - number.size(), '0');
        log.previousBlockName = Managed::StringNew(("section_" + number).c_str());
    }
    else
        log.previousBlockName = lastSet;
    log.helperName = main->m_CurrentSectionSetNumber;
    // Forced, so that a dead runner reports a speed and not 0. The fraction is cut off, and like
    // any call of GetRunnerSpeed this one adds acceleration.
    log.SpeedOfCharacter = GameRunInt(static_cast<int32_t>(GetRunnerSpeed(true)));

    cAnalyticsManager* analytics = GameRunNeed(cAnalyticsManager::GetInstance());
    Managed::StringObject* first[] = {Managed::StringNew("Set Number"), log.helperName,
                                      Managed::StringNew("Previous Block"), log.previousBlockName,
                                      Managed::StringNew("Type"), TypeOfObject,
                                      Managed::StringNew("Speed"), log.SpeedOfCharacter};
    analytics->LogEvent(log.eventName, GameRunPairs(first, 8));
    Managed::StringObject* second[] = {Managed::StringNew("Block"), log.blockName, Managed::StringNew("Speed"),
                                       log.SpeedOfCharacter};
    analytics->LogEvent(Managed::StringNew("Balancing - Jungle"), GameRunPairs(second, 4));
}

bool cGameManager::CheckPagesForTransitionSound(Managed::StringObject* pageName) const
{
    Managed::ObjectHeader* value = nullptr;
    // The value is thrown away because the constructor stores null for each page; the result says
    // whether the key exists.
    return Managed::DictionaryTryGetValueChecked(m_PagesToDoSoundEffectOn, pageName, &value);
}

void cGameManager::OnPageShow(Managed::StringObject* pageName)
{
    // Hiding one page and showing the next both lead here, so duplicates are refused and a change
    // of pages does not stack the sound.
    if (CheckPagesForTransitionSound(pageName))
        GameRunPlaySound(m_AudioManager, UI_TRANSITION, false);
}

void cGameManager::OnPageHide(Managed::StringObject* pageName)
{
    OnPageShow(pageName);
}

namespace
{
void GameRunWhiteFlash(cLoadingScreen* screen, eFullsceenState state)
{
    // The white screen is made active before the state that fades it is set.
    GameRunNeed(screen)->m_WhiteScreen->SetActive(true);
    screen->SetState(state);
}
} // namespace

void cGameManager::StartFullScreenTransitionToWhiteForAirdrop()
{
    GameRunWhiteFlash(m_FullScreenUI.Get(), eFullsceenState::AIRDROP_FLASH_FADE_IN);
}

// Does not use GameRunWhiteFlash because the store's level is ended between the two steps, before
// the restart flash begins.
void cGameManager::StartFullScreenTransitionOnGameQuit()
{
    GameRunNeed(m_FullScreenUI.Get())->m_WhiteScreen->SetActive(true);
    GameRunStore()->LevelUpEndLevel(GameRunTexts().mainLevel, false);
    m_FullScreenUI->SetState(eFullsceenState::RESTART_FLASH_FADE_IN);
    m_TutorialManager->SetTutorialStage(cTutorialManager::NOT_ACTIVE);
}

void cGameManager::StartFullScreenTransitionOnTutorialStart()
{
    GameRunWhiteFlash(m_FullScreenUI.Get(), eFullsceenState::TUTORIAL_FLASH_FADE_IN);
}

void cGameManager::StartFullScreenTransitionOnDroneCollision()
{
    GameRunWhiteFlash(m_FullScreenUI.Get(), eFullsceenState::DRONE_FLASH_FADE_IN);
}

// Can be asked at any time while loading: the references are tested before they are followed, so
// an unfinished scene gives false and no error.
bool cGameManager::IsGameLoaded()
{
    if (!m_SectionsManager || !m_SectionsManager->m_PoolManager || !m_CharacterController)
        return false;
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !m_SectionsManager->IsEnvironmentLoaded())
        return false;
    // While another character has been selected but is not yet in place the two values differ, and
    // the game counts as not loaded.
    if (!m_CharacterController->m_RunnerObject ||
        m_CharacterController->m_Character != m_CharacterController->m_CharacterSelected)
        return false;
    return m_SectionsManager->m_PoolManager->m_bPoolLoaded && ui->m_bLoaded;
}
