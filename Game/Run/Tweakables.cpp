/*
 * Carries the run's tunable values from the scene and the remote data into the statics the game
 * reads. Awake lets one object live on and seeds the stored starting area; Start then subscribes
 * to the remote data and makes the first copy. When the matching remote set arrives, its values
 * overwrite the instance fields and the same copy runs again, while gem values, the free-continue
 * flag and the prize chances go straight into statics. RegisterManagedClass creates the two static
 * tables and has to run before an object is constructed, because the constructor takes over the
 * prize table's pointer. The starting-area functions need no object, only the preferences and the
 * store.
 */
#include "Game/Run/Tweakables.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Services/RemoteDataManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Ref.h"

#include <string>

namespace
{
constexpr const char* kTweakablesStartingAreaKey = "backup_starting_area";

Managed::Array<float>* TweakablesFloatArray(int32_t length)
{
    return static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, length));
}

// Raises the managed exception and never returns, so callers can go on as if the index were valid.
[[noreturn]] void TweakablesRaiseIndex()
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                         "Index was outside the bounds of the array."));
}

// Checked access for tables that the scene may have replaced or resized. It returns a reference,
// which lets the remote reader write into the element as well as read it. With a length of 6,
// indexes 0 to 5 pass, while -1 and 6 raise.
float& TweakablesElement(Managed::Array<float>* array, int32_t index)
{
    if (array == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    if (index < 0 || index >= array->m_Length)
        TweakablesRaiseIndex();
    return (*array)[index];
}

// The event calls a plain function with an untyped target, and this turns it back into a method
// call. The cast holds because Start subscribes with a cTweakables as the target.
void TweakablesRemoteDataProcessed(Managed::ObjectHeader* target, cRemoteData* remoteData, Managed::StringObject* crcName)
{
    static_cast<cTweakables*>(target)->RemoteDataProcessed(remoteData, crcName);
}

// The screen factor of the swipe threshold: a 750-pixel screen needs the plain squared length.
float TweakablesSwipeThreshold(float length)
{
    // The result is a squared length, so it must be compared with squared distances. A length of
    // 40 gives 1600 at a width of 750 and 3200 at 1500, which is a swipe of about 56.6 pixels: the
    // square grows with the width, the length only with its root. All factors are floats, so no
    // fraction is cut off.
    return length * length * static_cast<float>(OrvexEngine::Screen::get_width()) / cTweakables::kSwipeReferenceWidth;
}
} // namespace

void RegisterManagedClass(eSpeedPerEnvironment*)
{
    Managed::ClassBuilder<eSpeedPerEnvironment>(kGameAssemblyFileName, "", "eSpeedPerEnvironment").Done();
}

// The mystery box fields have no defaults of their own and start from the statics, which are 500,
// 3000, 3 and 1 until something changes them. The speed table is a new array for each object, but
// the prize table is shared with the static.
cTweakables::cTweakables()
    : tweakMaximumSpeedPerEnvironment(TweakablesFloatArray(kSpeedPerEnvironmentCount)),
      tweakMysteryBoxMinDist(m_MysteryBoxMinDist), tweakMysteryBoxMaxDist(m_MysteryBoxMaxDist),
      tweakMysteryBoxCollectedRunWait(m_MysteryBoxCollectedRunWait), tweakMysteryBoxSpawnedRunWait(m_MysteryBoxSpawnedRunWait),
      mysteryBoxPrizePercentages(m_MysteryBoxPrizePercentages), m_RemoteDataCRCName(Managed::StringNew("tweakables"))
{
}

void cTweakables::Awake()
{
    // The flag is static and Awake never clears it, so it outlasts scene changes and marks every
    // later copy as a duplicate.
    if (m_bCreated)
    {
        // The process's first copy keeps the values; this one must never start.
        DestroyImmediate(get_gameObject());
        // Leaving here keeps the duplicate from marking itself persistent or touching the
        // preferences.
        return;
    }
    // Start's subscription and the remote updates rely on this object, so it has to survive scene
    // loads.
    DontDestroyOnLoad(get_gameObject());
    m_bCreated = true;
    Managed::StringObject* key = Managed::StringNew(kTweakablesStartingAreaKey);
    // Only a missing key is filled in; an area stored by an earlier session stays as it is.
    if (!OrvexEngine::PlayerPrefs::HasKey(key))
        OrvexEngine::PlayerPrefs::SetInt(key, static_cast<int32_t>(eEnvironment::JUNGLE));
}

void cTweakables::Start()
{
    // Only the copy that survived Awake gets this far, so the remote data has one cTweakables to
    // call.
    cRemoteData::OnRemoteDataProcessed.Add(this, &TweakablesRemoteDataProcessed);
    CopyToStatics();
}

// Runs both at start and after each remote update, so everything in it must bear repeating. The
// plain values come first and the speed table last: if the table raises, the statics above it are
// already up to date.
void cTweakables::CopyToStatics()
{
    // The clamp must precede the copies, which read both speeds. With a remote maximum of 14 and a
    // start speed of 16, the run starts at 14. It changes the instance field itself, so a later,
    // higher maximum does not bring the 16 back unless the start speed is set again.
    if (tweakRunnerMaximumSpeed < tweakStartSpeed)
        tweakStartSpeed = tweakRunnerMaximumSpeed;

    m_fLaneSwitchTime = m_TweakLaneSwitchTime;
    m_fJetpackLaneSwitchTime = tweakJetpackLaneSwitchTime;
    m_bRunnerCollisionsDisabled = tweakRunnerCollsionsDisabled;
    m_fRunnerAcceleration = tweakRunnerAcceleration;
    m_fRunnerMaximumSpeed = tweakRunnerMaximumSpeed;
    m_fRunnerStartSpeed = tweakStartSpeed;
    m_NoFallingTreesUntil = tweakNoFallingTreesUntil;
    m_TransitionToBaseAfter = tweakTransitionToBaseAfter;
    m_PickupSpawnDistance = tweakPickupSpwanDistance;
    m_DailyLetterSpawnDistance = tweakDailyLetterSpawnDistance;
    m_fJetpackSpeed = tweakJetpackSpeed;
    m_BoostSpawned = tweakBoostSpawned;
    m_BoostLevel = tweakBoostSpawnedLevel;
    m_fAirDropSpeed = tweakAirDropSpeed;
    m_DifficultyLevelForRedGems = tweakDifficultyLevelForRedGems;
    m_DifficultyLevelForBlueGems = tweakDifficultyLevelForBlueGems;
    m_ScorePerShotPistolDefault = tweakScorePerShotPistolDefault;
    m_TurnAnimationBlendSpeed = tweakTurnAnimationBlendSpeed;
    m_fAirDropButtonTime = tweakAirDropButtonTime;
    m_CameraFollowDelay = tweakCameraFollowDelay;
    m_CameraCatchUpSpeed = tweakCameraCatchUpSpeed;
    m_fSlideTime = tweakSlideTime;
    m_fAirdropScreenFlashTime = tweakAirdropScreenFlashTime;
    m_NumberOfShots = tweakNumberOfShots;
    m_fSloMoSpeed = tweakSloMoSpeed;
    m_fGadgetYPosition = tweakGadgetYPosition;
    m_MysteryBoxMinDist = tweakMysteryBoxMinDist;
    m_MysteryBoxMaxDist = tweakMysteryBoxMaxDist;
    m_MysteryBoxCollectedRunWait = tweakMysteryBoxCollectedRunWait;
    m_MysteryBoxSpawnedRunWait = tweakMysteryBoxSpawnedRunWait;
    // This copies the pointer, not the numbers: from here on the static and the instance field are
    // one array, and a write through either shows in both.
    m_MysteryBoxPrizePercentages = mysteryBoxPrizePercentages;

    // The same screen factor at start and after a remote update: without it the threshold of a
    // wide screen would drop to the plain squared length after the first update.
    m_fMinimalSwipeLength = TweakablesSwipeThreshold(tweakMinimalSwipeLength);

    // A shorter scene table is an index failure that ends the copy there.
    const int32_t count = m_MaximumSpeedPerEnvironment != nullptr ? m_MaximumSpeedPerEnvironment->m_Length : 0;
    // The elements are copied into the existing static table, so the two speed tables stay
    // separate arrays, unlike the prize table. The static table's length sets the count: extra
    // scene entries are ignored, and a null static table copies nothing.
    for (int32_t i = 0; i < count; ++i)
        (*m_MaximumSpeedPerEnvironment)[i] = TweakablesElement(tweakMaximumSpeedPerEnvironment, i);
}

void cTweakables::UpdateTweakables()
{
    CopyToStatics();
    // This value flows the other way: the static is the source and the instance field follows it,
    // so a scene value of m_StartEnvironment does not reach the static here.
    if (m_StartEnvironment != m_StartInEnvironment)
        m_StartEnvironment = m_StartInEnvironment;
}

// Reads the whole set first and publishes it with one copy at the end. Values that land in
// instance fields are invisible to the game until that copy; those read directly into statics take
// effect at once.
void cTweakables::RemoteDataProcessed(cRemoteData* remoteData, Managed::StringObject* crcName)
{
    // The event reports other sets too. The name is tested before remoteData, so a null object
    // raises only when the set is this one.
    if (!Managed::StringEquals(crcName, m_RemoteDataCRCName))
        return;
    if (remoteData == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    auto name = [](const char* text) { return Managed::StringNew(text); };
    // The node is looked up once and handed to every read below.
    Managed::XmlNode* node = remoteData->GetNodeFromXML(name("tweakables"), nullptr);
    // Both readers pass the current value as the last argument and then store the result over it.
    // They take the value by reference, so the same lambda serves instance fields, statics and
    // table elements.
    auto readInt = [&](const char* key, int32_t& value) { value = remoteData->GetIntFromXml(name(key), node, value); };
    auto readFloat = [&](const char* key, float& value) { value = remoteData->GetFloatFromXml(name(key), node, value); };

    readInt("levelForBlueGems", tweakDifficultyLevelForBlueGems);
    readInt("levelForRedGems", tweakDifficultyLevelForRedGems);
    // The six gem values have no instance field, so the copy at the end neither carries nor resets
    // them.
    readInt("scoreForWhiteGems", m_WhiteGemsScore);
    readInt("scoreForBlueGems", m_BlueGemsScore);
    readInt("scoreForRedGems", m_RedGemsScore);
    readInt("gemsPerWhiteGem", m_GemsPerWhiteGem);
    readInt("gemsPerBlueGem", m_GemsPerBlueGem);
    readInt("gemsPerRedGem", m_GemsPerRedGem);
    // The two speeds may arrive in a combination where the start exceeds the maximum; the clamp in
    // CopyToStatics settles that once both are known.
    readFloat("startSpeed", tweakStartSpeed);
    readFloat("maxSpeed", tweakRunnerMaximumSpeed);
    readFloat("acceleration", tweakRunnerAcceleration);
    m_FreeContinueAvailable = remoteData->GetBoolFromXml(name("freeContinue"), node, m_FreeContinueAvailable);
    // The quoted keys must match the remote document, and they differ in places from the names of
    // the fields they fill.
    readInt("pickupSpawnDistance", tweakPickupSpwanDistance);
    readInt("dailyLetterSpawnDistance", tweakDailyLetterSpawnDistance);
    readInt("noFallingTreesUntil", tweakNoFallingTreesUntil);
    readInt("mysteryBoxMinSpawnDist", tweakMysteryBoxMinDist);
    readInt("mysteryBoxMaxSpawnDist", tweakMysteryBoxMaxDist);
    readInt("mysteryBoxCollectedRunWait", tweakMysteryBoxCollectedRunWait);
    readInt("mysteryBoxMaxSpawnedRunWait", tweakMysteryBoxSpawnedRunWait);
    // Names and elements share one index, so kMysteryPrizeNames and the table must keep the same
    // order. Since Start, the instance field points to this same array, so the copy below does not
    // undo these writes.
    for (int32_t i = 0; i < kMysteryPrizeCount; ++i)
        readFloat(kMysteryPrizeNames[i], TweakablesElement(m_MysteryBoxPrizePercentages, i));
    // These go into the instance table, and the static one that GetMaximumSpeed reads gets them
    // only through the copy.
    for (int32_t i = 0; i < kSpeedPerEnvironmentCount; ++i)
        readFloat(kSpeedPerEnvironmentNames[i], TweakablesElement(tweakMaximumSpeedPerEnvironment, i));
    // Has to stay last: a read placed after it would reach the statics only with the next update.
    UpdateTweakables();
}

// Picks the speed by how many environments the run has passed, not by which one it is in. With six
// entries, counter 5 reads the last one and counter 6 gets m_fRunnerMaximumSpeed. Only the index
// decides on the fallback: an entry of zero is returned as zero.
float cTweakables::GetMaximumSpeed()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    const int32_t environment = game->m_EnvironmentPerRun;
    const int32_t count = m_MaximumSpeedPerEnvironment != nullptr ? m_MaximumSpeedPerEnvironment->m_Length : 0;
    if (environment < count)
        return TweakablesElement(m_MaximumSpeedPerEnvironment, environment); // a negative counter raises
    return m_fRunnerMaximumSpeed;
}

// Stores the enum's number without a range check; GetBackupStartingArea checks it when reading.
void cTweakables::SetStartingArea(eEnvironment area)
{
    OrvexEngine::PlayerPrefs::SetInt(Managed::StringNew(kTweakablesStartingAreaKey), static_cast<int32_t>(area));
}

eEnvironment cTweakables::GetBackupStartingArea()
{
    Managed::StringObject* key = Managed::StringNew(kTweakablesStartingAreaKey);
    // A missing key is an ordinary case and gives JUNGLE without a warning.
    if (!OrvexEngine::PlayerPrefs::HasKey(key))
        return eEnvironment::JUNGLE;
    const int32_t stored = OrvexEngine::PlayerPrefs::GetInt(key);
    // The preferences file is outside input: a value that names no environment would index the
    // per-environment pools.
    if (stored < static_cast<int32_t>(eEnvironment::JUNGLE) || stored >= static_cast<int32_t>(eEnvironment::COUNT))
    {
        // The bad value is reported but not replaced, so the warning comes back on each read until
        // SetStartingArea stores another one.
        OrvexEngine::Debug::LogWarning(Managed::StringNew(
            ("\"backup_starting_area\" holds " + std::to_string(stored) + ", no environment: starting in JUNGLE").c_str()));
        return eEnvironment::JUNGLE;
    }
    return static_cast<eEnvironment>(stored);
}

void cTweakables::UpdateStartingAreas()
{
    // Counted before the early return, so calls that change nothing are included.
    ++s_StartingAreaUpdates;
    // A save runs before the store exists or has started (tests, the boot's first frame), when the
    // store kit cannot answer for its goods yet: the refresh waits for a later save rather than
    // raising out of this one, which would leave the records after the player's unsaved.
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // The null test must come first, as the other two conditions call into the store.
    if (store == nullptr || !store->HasKestroBeenInitialised() || store->IsWaitingForKestroSync())
        return;
    const struct
    {
        const char* item;
        eEnvironment area;
    } areas[] = {{"Starting_Area_Jungle", eEnvironment::JUNGLE},
                 {"Starting_Area_Town", eEnvironment::TOWN},
                 {"Starting_Area_Snow", eEnvironment::SNOW}};
    // The table's order is the priority: if several areas were reported as equipped, the first
    // would win, so jungle goes before town and town before snow. If none is, the loop ends and
    // the stored area remains.
    for (const auto& entry : areas)
        if (store->IsEquipped(Managed::StringNew(entry.item)))
        {
            SetStartingArea(entry.area);
            return;
        }
}

void cTweakables::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTweakables;
    ClassOf<eSpeedPerEnvironment>();
    ClassOf<eMysteryPrizes>();
    // The quoted names are independent of the C++ members, so renaming a member leaves them
    // unchanged, and a new field needs its own entry here. CopyToStatics and s_StartingAreaUpdates
    // are left out and exist only on the C++ side.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTweakables", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("tweakMinimalSwipeLength", &T::tweakMinimalSwipeLength)
        .Field("m_TweakLaneSwitchTime", &T::m_TweakLaneSwitchTime)
        .Field("tweakJetpackLaneSwitchTime", &T::tweakJetpackLaneSwitchTime)
        .Field("tweakRunnerCollsionsDisabled", &T::tweakRunnerCollsionsDisabled)
        .Field("tweakRunnerAcceleration", &T::tweakRunnerAcceleration)
        .Field("tweakMaximumSpeedPerEnvironment", &T::tweakMaximumSpeedPerEnvironment)
        .Field("tweakRunnerMaximumSpeed", &T::tweakRunnerMaximumSpeed)
        .Field("tweakStartSpeed", &T::tweakStartSpeed)
        .Field("tweakNoFallingTreesUntil", &T::tweakNoFallingTreesUntil)
        .Field("tweakTransitionToBaseAfter", &T::tweakTransitionToBaseAfter)
        .Field("tweakPickupSpwanDistance", &T::tweakPickupSpwanDistance)
        .Field("tweakDailyLetterSpawnDistance", &T::tweakDailyLetterSpawnDistance)
        .Field("tweakJetpackSpeed", &T::tweakJetpackSpeed)
        .Field("tweakBoostSpawned", &T::tweakBoostSpawned)
        .Field("tweakBoostSpawnedLevel", &T::tweakBoostSpawnedLevel)
        .Field("tweakAirDropSpeed", &T::tweakAirDropSpeed)
        .Field("tweakScorePerMeter", &T::tweakScorePerMeter)
        .Field("tweakDifficultyLevelForRedGems", &T::tweakDifficultyLevelForRedGems)
        .Field("tweakDifficultyLevelForBlueGems", &T::tweakDifficultyLevelForBlueGems)
        .Field("tweakScorePerShotPistolDefault", &T::tweakScorePerShotPistolDefault)
        .Field("tweakTurnAnimationBlendSpeed", &T::tweakTurnAnimationBlendSpeed)
        .Field("tweakAirDropButtonTime", &T::tweakAirDropButtonTime)
        .Field("tweakCameraFollowDelay", &T::tweakCameraFollowDelay)
        .Field("tweakCameraCatchUpSpeed", &T::tweakCameraCatchUpSpeed)
        .Field("tweakSlideTime", &T::tweakSlideTime)
        .Field("tweakAirdropScreenFlashTime", &T::tweakAirdropScreenFlashTime)
        .Field("tweakNumberOfShots", &T::tweakNumberOfShots)
        .Field("m_StartEnvironment", &T::m_StartEnvironment)
        .Field("tweakSloMoSpeed", &T::tweakSloMoSpeed)
        .Field("tweakGadgetYPosition", &T::tweakGadgetYPosition)
        .Field("tweakMysteryBoxMinDist", &T::tweakMysteryBoxMinDist)
        .Field("tweakMysteryBoxMaxDist", &T::tweakMysteryBoxMaxDist)
        .Field("tweakMysteryBoxCollectedRunWait", &T::tweakMysteryBoxCollectedRunWait)
        .Field("tweakMysteryBoxSpawnedRunWait", &T::tweakMysteryBoxSpawnedRunWait)
        .Field("mysteryBoxPrizePercentages", &T::mysteryBoxPrizePercentages)
        .Field("m_RemoteDataCRCName", &T::m_RemoteDataCRCName)
        .Field("m_SelectedCharacter", &T::m_SelectedCharacter)
        .Field("displayTweakables", &T::displayTweakables)
        .Field("bChangeCharacter", &T::bChangeCharacter)
        .Field("PageNumber", &T::PageNumber)
        .StaticField("m_fMinimalSwipeLength", &T::m_fMinimalSwipeLength)
        .StaticField("m_fLaneSwitchTime", &T::m_fLaneSwitchTime)
        .StaticField("m_fJetpackLaneSwitchTime", &T::m_fJetpackLaneSwitchTime)
        .StaticField("m_bRunnerCollisionsDisabled", &T::m_bRunnerCollisionsDisabled)
        .StaticField("m_fRunnerAcceleration", &T::m_fRunnerAcceleration)
        .StaticField("m_MaximumSpeedPerEnvironment", &T::m_MaximumSpeedPerEnvironment)
        .StaticField("m_fRunnerMaximumSpeed", &T::m_fRunnerMaximumSpeed)
        .StaticField("m_fRunnerStartSpeed", &T::m_fRunnerStartSpeed)
        .StaticField("m_NoFallingTreesUntil", &T::m_NoFallingTreesUntil)
        .StaticField("m_TransitionToBaseAfter", &T::m_TransitionToBaseAfter)
        .StaticField("m_PickupSpawnDistance", &T::m_PickupSpawnDistance)
        .StaticField("m_DailyLetterSpawnDistance", &T::m_DailyLetterSpawnDistance)
        .StaticField("m_fJetpackSpeed", &T::m_fJetpackSpeed)
        .StaticField("m_BoostSpawned", &T::m_BoostSpawned)
        .StaticField("m_BoostLevel", &T::m_BoostLevel)
        .StaticField("m_fAirDropSpeed", &T::m_fAirDropSpeed)
        .StaticField("m_ScorePerMeter", &T::m_ScorePerMeter)
        .StaticField("m_DifficultyLevelForRedGems", &T::m_DifficultyLevelForRedGems)
        .StaticField("m_DifficultyLevelForBlueGems", &T::m_DifficultyLevelForBlueGems)
        .StaticField("m_ScorePerShotPistolDefault", &T::m_ScorePerShotPistolDefault)
        .StaticField("m_TurnAnimationBlendSpeed", &T::m_TurnAnimationBlendSpeed)
        .StaticField("m_fAirDropButtonTime", &T::m_fAirDropButtonTime)
        .StaticField("m_CameraFollowDelay", &T::m_CameraFollowDelay)
        .StaticField("m_CameraCatchUpSpeed", &T::m_CameraCatchUpSpeed)
        .StaticField("m_fSlideTime", &T::m_fSlideTime)
        .StaticField("m_fAirdropScreenFlashTime", &T::m_fAirdropScreenFlashTime)
        .StaticField("m_NumberOfShots", &T::m_NumberOfShots)
        .StaticField("m_StartInEnvironment", &T::m_StartInEnvironment)
        .StaticField("m_fSloMoSpeed", &T::m_fSloMoSpeed)
        .StaticField("m_fGadgetYPosition", &T::m_fGadgetYPosition)
        .StaticField("m_MysteryBoxMinDist", &T::m_MysteryBoxMinDist)
        .StaticField("m_MysteryBoxMaxDist", &T::m_MysteryBoxMaxDist)
        .StaticField("m_MysteryBoxCollectedRunWait", &T::m_MysteryBoxCollectedRunWait)
        .StaticField("m_MysteryBoxSpawnedRunWait", &T::m_MysteryBoxSpawnedRunWait)
        .StaticField("m_MysteryBoxPrizePercentages", &T::m_MysteryBoxPrizePercentages)
        .StaticField("m_WhiteGemsScore", &T::m_WhiteGemsScore)
        .StaticField("m_BlueGemsScore", &T::m_BlueGemsScore)
        .StaticField("m_RedGemsScore", &T::m_RedGemsScore)
        .StaticField("m_GemsPerWhiteGem", &T::m_GemsPerWhiteGem)
        .StaticField("m_GemsPerBlueGem", &T::m_GemsPerBlueGem)
        .StaticField("m_GemsPerRedGem", &T::m_GemsPerRedGem)
        .StaticField("m_FreeContinueAvailable", &T::m_FreeContinueAvailable)
        .StaticField("m_bCreated", &T::m_bCreated)
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::UpdateTweakables>("UpdateTweakables")
        .Method<&T::RemoteDataProcessed>("RemoteDataProcessed")
        .Method<&T::GetMinimalSwipeLength>("GetMinimalSwipeLength", kMethodPublic | kMethodStatic)
        .Method<&T::GetRunnerStartSpeed>("GetRunnerStartSpeed", kMethodPublic | kMethodStatic)
        .Method<&T::GetMaximumSpeed>("GetMaximumSpeed", kMethodPublic | kMethodStatic)
        .Method<&T::SetStartingArea>("SetStartingArea", kMethodPublic | kMethodStatic)
        .Method<&T::GetBackupStartingArea>("GetBackupStartingArea", kMethodPublic | kMethodStatic)
        .Method<&T::UpdateStartingAreas>("UpdateStartingAreas", kMethodPublic | kMethodStatic)
        .Done();
    // The static constructor's part: the two tables, once per process.
    if (m_MaximumSpeedPerEnvironment == nullptr)
        m_MaximumSpeedPerEnvironment = TweakablesFloatArray(kSpeedPerEnvironmentCount);
    // The null test lets a repeated registration keep the table, including chances already changed
    // by the remote set.
    if (m_MysteryBoxPrizePercentages == nullptr)
    {
        // Each position is an eMysteryPrizes value, so a new prize has to be inserted at its enum
        // position. Too many numbers would fail to compile, but too few would silently leave zeros
        // at the end.
        static constexpr float kDefaultPrizeChances[kMysteryPrizeCount] = {
            7.0f, 8.0f, 6.0f, 6.0f, 3.0f, 2.0f, 0.25f, 2.0f, 0.0f, 0.0f, 17.5f, 0.0f, 0.0f,
            17.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.75f, 15.0f};
        m_MysteryBoxPrizePercentages = TweakablesFloatArray(kMysteryPrizeCount);
        for (int32_t i = 0; i < kMysteryPrizeCount; ++i)
            (*m_MysteryBoxPrizePercentages)[i] = kDefaultPrizeChances[i];
    }
}
