/*
 * Brings a player's progress from an earlier save into the current record and store, by two
 * separate roads. On the local road, cSaveDataManager::ImportSaveData waits for the store and the
 * stats, has cPreviousSaveData copy the values out of the native reader, and then runs the
 * Transform methods over that shared static copy. On the database road, cDownloadPreviousSaveData
 * receives a dictionary through an event and applies its purchases, characters and upgrades in a
 * coroutine. Both roads turn the old currency into gems and the old gems into microfilms, and
 * share the helpers that give characters. The local road runs once, guarded by a player setting;
 * LoadData has to succeed before a Transform method has anything to work on.
 */
#include "Game/Progression/ImportPreviousSaveData.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Libraries/Plugins/iOS/PreviousSave/ImportPreviousSaveDataEntryPoints.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

// ---- the reader's wrappers

int cSaveDataImporter::_ImportPreviousSaveData_Load()
{
    // The leading :: picks the global function of the plugin. Without it the name would find this
    // member first and the call would recurse without end. The wrappers below rely on the same
    // thing.
    return ::_ImportPreviousSaveData_Load();
}
int cSaveDataImporter::_ImportPreviousSaveData_Reset()
{
    return ::_ImportPreviousSaveData_Reset();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetSaveFlag(int flag)
{
    return ::_ImportPreviousSaveData_GetSaveFlag(flag);
}
double cSaveDataImporter::_ImportPreviousSaveData_GetCurrency()
{
    return ::_ImportPreviousSaveData_GetCurrency();
}
uint32_t cSaveDataImporter::_ImportPreviousSaveData_GetPersistentUpgradeLevels(int boostNum)
{
    return ::_ImportPreviousSaveData_GetPersistentUpgradeLevels(boostNum);
}
uint32_t cSaveDataImporter::_ImportPreviousSaveData_GetHighscore()
{
    return ::_ImportPreviousSaveData_GetHighscore();
}
int cSaveDataImporter::_ImportPreviousSaveData_IsCharacterUnlocked(int characterId)
{
    return ::_ImportPreviousSaveData_IsCharacterUnlocked(characterId);
}
int cSaveDataImporter::_ImportPreviousSaveData_GetSensitivty()
{
    return ::_ImportPreviousSaveData_GetSensitivty();
}
double cSaveDataImporter::_ImportPreviousSaveData_GetNextFBPostTime()
{
    return ::_ImportPreviousSaveData_GetNextFBPostTime();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetSelectedCharacter()
{
    return ::_ImportPreviousSaveData_GetSelectedCharacter();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetGunID()
{
    return ::_ImportPreviousSaveData_GetGunID();
}
double cSaveDataImporter::_ImportPreviousSaveData_GetGems()
{
    return ::_ImportPreviousSaveData_GetGems();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetCharacterCount()
{
    return ::_ImportPreviousSaveData_GetCharacterCount();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetBoostCount(int boostId)
{
    return ::_ImportPreviousSaveData_GetBoostCount(boostId);
}
int cSaveDataImporter::_ImportPreviousSaveData_IsLevelUnlocked(int levelId)
{
    return ::_ImportPreviousSaveData_IsLevelUnlocked(levelId);
}
int cSaveDataImporter::_ImportPreviousSaveData_GetStartStage()
{
    return ::_ImportPreviousSaveData_GetStartStage();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetNumberOfRuns()
{
    return ::_ImportPreviousSaveData_GetNumberOfRuns();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetNotSuggestedRuns(int index)
{
    return ::_ImportPreviousSaveData_GetNotSuggestedRuns(index);
}
int cSaveDataImporter::_ImportPreviousSaveData_GetAchievementData(int index)
{
    return ::_ImportPreviousSaveData_GetAchievementData(index);
}
int cSaveDataImporter::_ImportPreviousSaveData_GetAchievementCount()
{
    return ::_ImportPreviousSaveData_GetAchievementCount();
}
int cSaveDataImporter::_ImportPreviousSaveData_GetHasBoughtWallpaper(int index)
{
    return ::_ImportPreviousSaveData_GetHasBoughtWallpaper(index);
}
int cSaveDataImporter::_ImportPreviousSaveData_GetIntStat(int index)
{
    return ::_ImportPreviousSaveData_GetIntStat(index);
}

bool cSaveDataImporter::LoadPreviousSaveData()
{
    // The reader answers with an int, and anything but 0 counts as success. The yes/no getters
    // below turn their ints into bools the same way.
    return _ImportPreviousSaveData_Load() != 0;
}
bool cSaveDataImporter::ResetPreviousSaveData()
{
    return _ImportPreviousSaveData_Reset() != 0;
}
bool cSaveDataImporter::GetSaveFlag(int flag)
{
    return _ImportPreviousSaveData_GetSaveFlag(flag) != 0;
}
double cSaveDataImporter::GetCurrency()
{
    return _ImportPreviousSaveData_GetCurrency();
}
uint32_t cSaveDataImporter::GetPeristentUpgradeLevels(int boostNum)
{
    return _ImportPreviousSaveData_GetPersistentUpgradeLevels(boostNum);
}
uint32_t cSaveDataImporter::GetHighscore()
{
    return _ImportPreviousSaveData_GetHighscore();
}
bool cSaveDataImporter::IsCharacterUnlocked(int characterId)
{
    return _ImportPreviousSaveData_IsCharacterUnlocked(characterId) != 0;
}
int cSaveDataImporter::GetSensitivity()
{
    return _ImportPreviousSaveData_GetSensitivty();
}
double cSaveDataImporter::GetNextFBPostTime()
{
    return _ImportPreviousSaveData_GetNextFBPostTime();
}
int cSaveDataImporter::GetSelectedCharacter()
{
    return _ImportPreviousSaveData_GetSelectedCharacter();
}
int cSaveDataImporter::GetGunId()
{
    return _ImportPreviousSaveData_GetGunID();
}
double cSaveDataImporter::GetGems()
{
    return _ImportPreviousSaveData_GetGems();
}
int cSaveDataImporter::GetCharacterCount()
{
    return _ImportPreviousSaveData_GetCharacterCount();
}
int cSaveDataImporter::GetBoostCount(int boostId)
{
    return _ImportPreviousSaveData_GetBoostCount(boostId);
}
bool cSaveDataImporter::IsLevelUnlocked(int levelId)
{
    return _ImportPreviousSaveData_IsLevelUnlocked(levelId) != 0;
}
int cSaveDataImporter::GetStartStage()
{
    return _ImportPreviousSaveData_GetStartStage();
}
int cSaveDataImporter::GetNumberOfRuns()
{
    return _ImportPreviousSaveData_GetNumberOfRuns();
}
int cSaveDataImporter::GetNotSuggestedRuns(int index)
{
    return _ImportPreviousSaveData_GetNotSuggestedRuns(index);
}
int cSaveDataImporter::GetAchievementData(int index)
{
    return _ImportPreviousSaveData_GetAchievementData(index);
}
int cSaveDataImporter::GetAchievementCount()
{
    return _ImportPreviousSaveData_GetAchievementCount();
}
bool cSaveDataImporter::GetHasBoughtWallpaper(int index)
{
    return _ImportPreviousSaveData_GetHasBoughtWallpaper(index) != 0;
}
int cSaveDataImporter::GetIntStat(int index)
{
    return _ImportPreviousSaveData_GetIntStat(index);
}

// ---- the old record

bool cPreviousSaveData::LoadData()
{
    // The reader has to load before the getters are asked for values. When it fails, this record
    // keeps whatever it held before, and the caller must not transform it.
    if (!cSaveDataImporter::LoadPreviousSaveData())
        return false;
    // The reader takes a bit mask, not an index, and the settings start at bit 1: setting 0 asks
    // for mask 2, setting 1 for mask 4, setting 2 for mask 8.
    for (int k = 0; k < kNumPlayerSettings; ++k)
        m_PlayerSettings[k] = cSaveDataImporter::GetSaveFlag(1 << (k + 1));
    m_Currency = cSaveDataImporter::GetCurrency();
    for (int i = 0; i < kNumUpgrades; ++i)
        m_PersistantLevelUpdrades[i] = cSaveDataImporter::GetPeristentUpgradeLevels(i);
    for (int i = 0; i < kNumCharacters; ++i)
        m_CharacterUnlocks[i] = cSaveDataImporter::IsCharacterUnlocked(i);
    m_SelectedCharacter = cSaveDataImporter::GetSelectedCharacter();
    m_Gems = cSaveDataImporter::GetGems();
    for (int i = 0; i < kNumBoosts; ++i)
        m_BoostCount[i] = cSaveDataImporter::GetBoostCount(i);
    m_Sensitivity = cSaveDataImporter::GetSensitivity();
    m_NextFBPostTime = cSaveDataImporter::GetNextFBPostTime();
    m_GunID = cSaveDataImporter::GetGunId();
    m_CharacterCount = cSaveDataImporter::GetCharacterCount();
    // The literal counts in this loop and the ones below must not exceed the sizes of the arrays
    // they fill.
    for (int i = 0; i < 5; ++i)
        m_LevelUnlocks[i] = cSaveDataImporter::IsLevelUnlocked(i);
    m_StartStage = cSaveDataImporter::GetStartStage();
    m_NumberOfRuns = cSaveDataImporter::GetNumberOfRuns();
    for (int i = 0; i < 50; ++i)
        m_NotSuggestedRuns[i] = cSaveDataImporter::GetNotSuggestedRuns(i);
    for (int i = 0; i < 32; ++i)
        m_Wallpapers[i] = cSaveDataImporter::GetHasBoughtWallpaper(i);
    m_NumberOfCompletedMissions = cSaveDataImporter::GetAchievementCount();
    // The record is static and may be loaded more than once; without the clear, a second load
    // would append another 53 stats behind the first ones.
    m_Stats.clear();
    for (int i = 0; i < 53; ++i)
        m_Stats.push_back(cSaveDataImporter::GetIntStat(i));
    return true;
}

// ---- shared by both roads

namespace
{
Managed::StringObject* ImportText(const char* text)
{
    return Managed::StringNew(text);
}

void ImportLogFailure(const char* what, const Managed::ManagedException& failure)
{
    // The text after the colon is the exception's message, or its class name when it has none.
    // With no exception object the line ends after the colon.
    Managed::ExceptionObject* exception = failure.Get();
    std::string text = std::string(what) + ": ";
    if (exception != nullptr && exception->m_Message != nullptr)
        text += Managed::StringToUTF8(exception->m_Message);
    else if (exception != nullptr)
        text += Managed::ObjectGetClass(exception)->m_Name;
    OrvexEngine::Debug::LogError(Managed::StringNew(text.c_str()));
}

// Gives one of the item unless owned. An item the catalogue does not know (the gem doubler is
// not in it) reads as not owned and is not given.
void ImportGiveItemIfNotOwned(Quillon::cQuilStoreManager* store, Managed::StringObject* itemId,
                              const char* why, bool equip)
{
    // A null store or an empty id ends here quietly. ImportCharacterItemId returns null for a
    // character it cannot place, so its result can be passed straight in.
    if (store == nullptr || KestroKit::Internal::IsNullOrEmpty(itemId))
        return;
    if (KestroKit::Internal::FindItemOrNull(Managed::StringToUTF8(itemId)) == nullptr)
    {
        OrvexEngine::Debug::LogWarning(
            Managed::StringNew(("The previous save data's item " + Managed::StringToUTF8(itemId) +
                                " is not in the store; it is not given")
                                   .c_str()));
        return;
    }
    store->GiveItemForFreeIfNotOwned(itemId, ImportText(why), equip);
}

// The character's store item id; null without a character manager or outside its list.
Managed::StringObject* ImportCharacterItemId(cCharacterManager* characters, eRunner character)
{
    // The enum value is used directly as an index into the manager's list, so both ends are
    // checked before the array is read.
    if (characters == nullptr || characters->m_CharacterItemIDs == nullptr || character < 0 ||
        character >= characters->m_CharacterItemIDs->m_Length)
        return nullptr;
    return (*characters->m_CharacterItemIDs)[character];
}

// An outfit's main character first, then the character itself.
void ImportGiveCharacter(eRunner character, bool equip)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // An outfit belongs to a main character, found by going from the outfit to its scroll index
    // and back to the character at that index. The main one is given with equip false, so that
    // only the character really asked for can be equipped.
    if (characters != nullptr && !characters->IsAMainCharacter(character))
    {
        const eRunner main = characters->GetScrollCharacterFromIndex(characters->GetScrollIndex(character));
        ImportGiveItemIfNotOwned(store, ImportCharacterItemId(characters, main),
                                 "Previous SaveData unlocks an outfit. Ensuring main is unlocked.", false);
    }
    ImportGiveItemIfNotOwned(store, ImportCharacterItemId(characters, character),
                             "Giving Previous SaveData Character", equip);
}

cSaveDataPlayer* ImportPlayerRecord()
{
    // Null until the player component exists; the callers check it.
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}
} // namespace

// ---- the local road

cImportPreviousSaveData* cImportPreviousSaveData::m_Instance = nullptr;
// One copy for the whole process: LoadData fills it, and IsAHacker and the Transform methods read
// it without checking that it was filled.
cPreviousSaveData cImportPreviousSaveData::m_PreviousSaveData;

void cImportPreviousSaveData::Awake()
{
    // The first instance wins. A later one is not destroyed, it is just not the one GetInstance
    // returns.
    if (m_Instance == nullptr)
        m_Instance = this;
}

void cImportPreviousSaveData::OnDestroy()
{
    // Only the registered instance clears the pointer, so the end of a duplicate does not
    // unregister the one in use.
    if (m_Instance == this)
        m_Instance = nullptr;
}

bool cImportPreviousSaveData::LoadData()
{
    return m_PreviousSaveData.LoadData();
}

bool cImportPreviousSaveData::IsAHacker()
{
    // With detection off, no amount is refused.
    if (!m_HackerDetection)
        return false;
    // The names cross over here: the old currency is what becomes gems, so it is held against
    // m_MaxGems, and the old gems become microfilms and are held against m_MaxMicrofilms. Reaching
    // a limit exactly already counts, and one of the two is enough.
    return Managed::TruncateToInt32Saturated(m_PreviousSaveData.m_Currency) >= m_MaxGems ||
           Managed::TruncateToInt32Saturated(m_PreviousSaveData.m_Gems) >= m_MaxMicrofilms;
}

eRunner cImportPreviousSaveData::convertCharacterIndex(int oldIndex)
{
    // The position in the table is the old character number, so the order must not change. Old
    // index 4 gives Dudazez and 8 gives DrRovararEriver, while -1 or 16 falls outside the sixteen
    // entries and gives Brisko.
    static constexpr eRunner kByOldIndex[] = {Brisko,
                                              Brisko_Tuxedo,
                                              Brisko_Groovy,
                                              Brisko_Tacticalturtleneck,
                                              Dudazez,
                                              VerAvur,
                                              RizozeRadiriz_flying,
                                              RizozeRadiriz,
                                              DrRovararEriver,
                                              RizozeRadiriz_catsuit,
                                              VeziziruZazeza,
                                              RizozeRadiriz_groovy,
                                              VorOzaza,
                                              RizozeRadiriz_gold,
                                              Brisko_Gold,
                                              RizozeRadiriz_swimsuit};
    if (oldIndex < 0 || oldIndex >= static_cast<int>(std::size(kByOldIndex)))
        return Brisko;
    return kByOldIndex[oldIndex];
}

void cImportPreviousSaveData::TransformPlayerSaveData(cSaveDataPlayer* playerSaveData)
{
    if (playerSaveData == nullptr)
        return;
    // An old flag only sets: the import runs a few seconds into the first start, so a setting this
    // version has already set (the tutorial begun, the music switched off) is not cleared by an
    // old record that never had it.
    for (int k = 0; k < cPreviousSaveData::kNumPlayerSettings; ++k)
        if (m_PreviousSaveData.m_PlayerSettings[k])
            playerSaveData->SetPlayerSettingFromPreviousSaveData(k, true);
    // This looks at the record of the player component, not at the argument. The old flags are
    // copied first so that a doubler bought in the old save is already visible here.
    cSaveDataPlayer* player = ImportPlayerRecord();
    if (player != nullptr && player->GetPlayerSetting(PLAYER_SETTINGS_DOUBLE_GEMS))
        ImportGiveItemIfNotOwned(Quillon::cQuilStoreManager::GetInstance(), ImportText("Gem_Cloner"),
                                 "gem doubler from previous save data", false);
}

void cImportPreviousSaveData::TransformGadgetUpgradeSaveData()
{
    // The row number is the old upgrade index: 0 cloak, 1 jetpack, 2 magnet, 3 slowmo. The table
    // needs a row for each of the kNumUpgrades levels.
    static constexpr const char* kUpgrades[][2] = {
        {"Upgrade_Cloak", "Cloak upgrades from previous save data"},
        {"Upgrade_Jetpack", "Jetpack upgrades from previous save data"},
        {"Upgrade_Magnet", "Magnet upgrades from previous save data"},
        {"Upgrade_Slowmo", "Slomo upgrades from previous save data"}};
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        return;
    for (int i = 0; i < cPreviousSaveData::kNumUpgrades; ++i)
    {
        const uint32_t level = m_PreviousSaveData.m_PersistantLevelUpdrades[i];
        // The old level is unsigned and the store takes a signed one. The cap keeps a value such
        // as 0x80000000 from turning negative in the cast; it becomes 0x7fffffff instead.
        store->UpgradeVirtualGoodToLevel(ImportText(kUpgrades[i][0]),
                                         static_cast<int32_t>(level > 0x7fffffffu ? 0x7fffffffu : level),
                                         true, ImportText(kUpgrades[i][1]));
    }
}

void cImportPreviousSaveData::TransformRefundSaveData()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cSaveDataPlayer* player = ImportPlayerRecord();
    if (store == nullptr)
        return;
    Managed::StringObject* gems = ImportText("currency_gems");
    // The gun purchases are read from the current record, not from the old copy.
    // TransformPlayerSaveData therefore has to run first, or the flags are not there yet and these
    // two refunds are missed.
    if (player != nullptr && player->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN))
        store->GiveItemForFree(gems, 25000, ImportText("Golden Gun previous save data"));
    if (player != nullptr && player->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_SILENCED_GUN))
        store->GiveItemForFree(gems, 10000, ImportText("Silenced Gun previous save data"));
    // Gems paid back per stored boost, in the old boost order: jetpack, magnet, slowmo, cloak.
    // This differs from the upgrade order above, where the cloak comes first, so the two tables
    // cannot share an index. Three jetpacks pay 3 * 200 = 600 gems.
    static constexpr int kBoostRefunds[] = {200, 50, 100, 50};
    static constexpr const char* kBoostReasons[] = {"Jetpacks previous save data",
                                                    "Magnets previous save data", "Slomo previous save data",
                                                    "Cloaks previous save data"};
    for (int i = 0; i < cPreviousSaveData::kNumBoosts; ++i)
    {
        const int count = m_PreviousSaveData.m_BoostCount[i];
        // The product is formed as a double, because a large count would overflow an int:
        // 20,000,000 jetpacks make 4,000,000,000, which is more than an int32_t holds. It is
        // narrowed only afterwards.
        if (count > 0)
            store->GiveItemForFree(gems, Managed::TruncateToInt32Saturated(double(count) * kBoostRefunds[i]),
                                   ImportText(kBoostReasons[i]));
    }
    // These gifts add to what the player has, on top of the boost and gun refunds. Running the
    // method twice would pay twice, which is why ImportSaveData marks the import as done even
    // after a failure.
    if (m_PreviousSaveData.m_Currency > 0.0)
        store->GiveItemForFree(gems, Managed::TruncateToInt32Saturated(m_PreviousSaveData.m_Currency),
                               ImportText("Gems from previous save data"));
    if (m_PreviousSaveData.m_Gems > 0.0)
        store->GiveItemForFree(ImportText("currency_microfilms"), Managed::TruncateToInt32Saturated(m_PreviousSaveData.m_Gems),
                               ImportText("Microfilms from previous save data"));
}

void cImportPreviousSaveData::TransformCharactersSaveData()
{
    // i is an old character number, converted just before it is given. The comparison with
    // m_SelectedCharacter uses old numbers on both sides, so only the character selected in the
    // old save asks to be equipped.
    for (int i = 0; i < cPreviousSaveData::kNumCharacters; ++i)
        if (m_PreviousSaveData.m_CharacterUnlocks[i])
            ImportGiveCharacter(convertCharacterIndex(i), i == m_PreviousSaveData.m_SelectedCharacter);
    // The record's equipped character is also set directly. A selected index outside the table
    // becomes Brisko.
    if (cSaveDataPlayer* player = ImportPlayerRecord())
        player->m_EquippedCharacter = convertCharacterIndex(m_PreviousSaveData.m_SelectedCharacter);
}

void cImportPreviousSaveData::ResetPreviousSaveData()
{
    cSaveDataImporter::ResetPreviousSaveData();
}

Managed::Enumerator cSaveDataManager::ImportSaveData()
{
    // The loops here give control back on each pass and look again when resumed, so the game goes
    // on running while the store and the stats come up.
    while (Quillon::cQuilStoreManager::GetInstance() == nullptr)
        co_yield nullptr;
    for (;;)
    {
        // The store is fetched again on each pass because it may go away between two of them. A
        // store that is gone ends the wait, and the steps below that need it check for null
        // themselves.
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr || !store->IsWaitingForKestroSync())
            break;
        co_yield nullptr;
    }
    while (cSaveDataComponent_Stats::GetInstance() == nullptr)
        co_yield nullptr;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    // Counted before the test for an earlier import, so these stats are updated on later starts
    // too, not just on the one that imports.
    stats->IncrementStatAllPeriods(INTSTAT_GAME_BOOTED, 1);
    stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_BOOT, 0);

    float timer = 0.0f;
    do
    {
        // Adds up frame times until three seconds have passed: at 0.05 seconds a frame that is
        // about 60 passes. The loop yields at least once.
        timer += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    } while (timer < 3.0f);

    cSaveDataPlayer* player = ImportPlayerRecord();
    // Without a player record nothing is marked, so a later start can still import. With the
    // setting already true, the old data is left alone.
    if (player == nullptr || player->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA))
        co_return;
    cImportPreviousSaveData* import = cImportPreviousSaveData::GetInstance();
    if (import != nullptr)
    {
        // A failure half-way is logged and the import still counts as done: trying again at the
        // next start would give the refunds a second time.
        try
        {
            // The order matters, since IsAHacker judges the amounts LoadData has just read. When
            // either test fails nothing is given, but the steps after the block still mark the
            // import as done and reset the old data.
            if (import->LoadData() && !import->IsAHacker())
            {
                if (m_SaveDataComponents != nullptr)
                    for (int i = 0; i < m_SaveDataComponents->m_Length; ++i)
                    {
                        // The component list is searched for records whose class is exactly
                        // cSaveDataPlayer, which makes the static cast valid. This pass has to
                        // come before the refunds, which depend on the flags it sets.
                        cSaveDataComponent* component = (*m_SaveDataComponents)[i];
                        if (component != nullptr && component->m_SaveData != nullptr &&
                            Managed::ObjectGetClass(component->m_SaveData) ==
                                Managed::ClassOf<cSaveDataPlayer>())
                            import->TransformPlayerSaveData(
                                static_cast<cSaveDataPlayer*>(component->m_SaveData));
                    }
                import->TransformGadgetUpgradeSaveData();
                import->TransformRefundSaveData();
                import->TransformCharactersSaveData();
            }
        }
        catch (const Managed::ManagedException& failure)
        {
            ImportLogFailure("The previous save data was not imported whole", failure);
        }
    }
    // Set even when there is no import object or the transfer was refused or broke off. SaveGame
    // comes last, so that the setting and the gifts are in the record by the time it is written.
    player->SetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA, true);
    if (import != nullptr)
        import->ResetPreviousSaveData();
    SaveGame();
}

void cImportPreviousSaveData::RegisterManagedClass()
{
    using C = cImportPreviousSaveData;
    // The switch and the two limits are registered as plain fields, while m_Instance is private to
    // the class.
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cImportPreviousSaveData",
                             Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_HackerDetection", &C::m_HackerDetection)
        .Field("m_MaxMicrofilms", &C::m_MaxMicrofilms)
        .Field("m_MaxGems", &C::m_MaxGems)
        .StaticField("m_Instance", &C::m_Instance, Managed::kFieldPrivate)
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Done();
}

// ---- the database road

namespace
{
// A boxed number of any of the class library's number types; false for anything else.
bool ImportTryNumber(Managed::ObjectHeader* value, double& number)
{
    // Classes are compared exactly, so a boxed bool, a string or an enum is not a number here. A
    // 64-bit integer beyond 2^53 may lose its lowest digits in the double.
    if (value == nullptr)
        return false;
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    Managed::ClassRecord* klass = Managed::ObjectGetClass(value);
    if (klass == corlib.m_Int32)
        number = Managed::UnboxAs<int32_t>(value);
    else if (klass == corlib.m_Int64)
        number = static_cast<double>(Managed::UnboxAs<int64_t>(value));
    else if (klass == corlib.m_Double)
        number = Managed::UnboxAs<double>(value);
    else if (klass == corlib.m_Single)
        number = Managed::UnboxAs<float>(value);
    else if (klass == corlib.m_UInt32)
        number = Managed::UnboxAs<uint32_t>(value);
    else if (klass == corlib.m_UInt64)
        number = static_cast<double>(Managed::UnboxAs<uint64_t>(value));
    else if (klass == corlib.m_Int16)
        number = Managed::UnboxAs<int16_t>(value);
    else if (klass == corlib.m_UInt16)
        number = Managed::UnboxAs<uint16_t>(value);
    else if (klass == corlib.m_Byte)
        number = Managed::UnboxAs<uint8_t>(value);
    else if (klass == corlib.m_SByte)
        number = Managed::UnboxAs<int8_t>(value);
    else
        return false;
    // NaN is turned down because it would make the later limit and level comparisons false.
    // `number` has been written by then, so callers must go by the result and not by the value.
    return !std::isnan(number);
}

// The number under the key; false when it is absent or not a number.
bool ImportTryNumberAt(Managed::DictionaryObject* dictionary, const char* key, double& number)
{
    Managed::ObjectHeader* value = nullptr;
    // The key may exist and hold null; ImportTryNumber answers false for that as well.
    return dictionary != nullptr && Managed::DictionaryTryGetValue(dictionary, key, &value) &&
           ImportTryNumber(value, number);
}

// The dictionary under the key, or null.
Managed::DictionaryObject* ImportDictionaryAt(Managed::DictionaryObject* dictionary, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    if (dictionary == nullptr || !Managed::DictionaryTryGetValue(dictionary, key, &value) || value == nullptr)
        return nullptr;
    // A nested dictionary is accepted only when it has the very class of its parent, key and value
    // types included. That is what makes the cast valid; any other object reads as absent.
    return Managed::ObjectGetClass(value) == Managed::ObjectGetClass(dictionary)
               ? static_cast<Managed::DictionaryObject*>(value)
               : nullptr;
}

// The elements of a list or a one-dimensional array under the key; false when it is neither.
// Each element that is a number goes to `numbers` with `valid` set, the others are marked invalid.
bool ImportTryNumberList(Managed::DictionaryObject* dictionary, const char* key, std::vector<double>& numbers,
                         std::vector<bool>& valid)
{
    Managed::ObjectHeader* value = nullptr;
    if (dictionary == nullptr || !Managed::DictionaryTryGetValue(dictionary, key, &value) || value == nullptr)
        return false;
    Managed::ClassRecord* klass = Managed::ObjectGetClass(value);
    Managed::ArrayObject* items = nullptr;
    int count = 0;
    // A list's backing array may be longer than the list, so the count comes from m_Size and not
    // from the array's length. A plain array uses its own length.
    if (klass->m_GenericDefinition == Managed::Corlib().m_ListDefinition)
    {
        auto* list = static_cast<Managed::ListObject*>(value);
        items = list->m_Items;
        count = list->m_Size;
    }
    else if (klass->m_Kind == Managed::ClassKind::Array && Managed::ArrayRank(klass) == 1)
    {
        items = static_cast<Managed::ArrayObject*>(value);
        count = items->m_Length;
    }
    // A value that is neither a list nor a one-dimensional array leaves `items` null and ends
    // here, as does a list without a backing array.
    if (items == nullptr)
        return false;
    Managed::ClassRecord* element = Managed::ObjectGetClass(items)->m_ElementClass;
    for (int k = 0; k < count; ++k)
    {
        double number = 0.0;
        bool ok = false;
        if (element->m_Kind == Managed::ClassKind::ValueType)
        {
            // a typed list: its element boxed, then read like any number
            Managed::ObjectHeader* boxed = Managed::Box(
                element, items->ElementAddress(k, Managed::ArrayElementSize(Managed::ObjectGetClass(items))));
            ok = ImportTryNumber(boxed, number);
        }
        else
            ok = ImportTryNumber(*items->ReferenceAt(k), number);
        // Both vectors grow together, so an index means the same element in each. A list of 3, "x"
        // and 2.5 gives the numbers 3, 0, 2.5 with the second marked invalid. Nothing is cleared
        // first, so callers pass empty vectors.
        numbers.push_back(ok ? number : 0.0);
        valid.push_back(ok);
    }
    return true;
}
} // namespace

void cDownloadPreviousSaveData::Start()
{
    // The lambda captures nothing; it gets the target back as a plain object and casts it, so it
    // may only be registered together with a cDownloadPreviousSaveData.
    cQVDatabaseController::OnDatabaseDownloadLegacyData.Add(
        this, [](Managed::ObjectHeader* target, Managed::DictionaryObject* data)
        { static_cast<cDownloadPreviousSaveData*>(target)->OnDownloadDataFromDatabase(data); });
}

void cDownloadPreviousSaveData::OnDownloadDataFromDatabase(Managed::DictionaryObject* data)
{
    // a component whose object is gone hears the event no more
    if (data == nullptr || !OrvexEngine::Ref<cDownloadPreviousSaveData>(this))
        return;
    // Reset before the coroutine starts, so that the wait begins from zero again for this
    // download. The coroutine uses `data` without a null check and relies on the one above.
    m_DelayTimer = 0.0f;
    StartCoroutine(ProcessDownload(data));
}

int cDownloadPreviousSaveData::GetOldSaveFlags(int position)
{
    static constexpr int kOldIndexByPosition[] = {7, 5, 4, 2, 11, 1, 9, 3, 6, 14, 13, 8, 10, 12, 15, 16};
    // Positions count from 1: position 3 reads entry 2 and gives old index 4. Position 0 and
    // anything above 16 give 0, which convertCharacterIndex turns into Brisko.
    if (position < 1 || position > 16)
        return 0;
    return kOldIndexByPosition[position - 1];
}

Managed::Enumerator cDownloadPreviousSaveData::ProcessDownload(Managed::DictionaryObject* data)
{
    // With a delay of zero or less the loop is skipped and the work goes on without a yield here.
    while (m_DelayTimer < m_TimeBeforeProcessing)
    {
        m_DelayTimer += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    for (;;)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr || !store->IsWaitingForKestroSync())
            break;
        co_yield nullptr;
    }
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    Managed::StringObject* reason = ImportText("From Previous FB Data");

    Managed::ObjectHeader* fixup = nullptr;
    Managed::DictionaryObject* purchases = ImportDictionaryAt(data, "purchase_data");
    // A "fixup" key, whatever it holds, switches off the currency part alone; the characters and
    // upgrades below are still handled.
    if (!Managed::DictionaryTryGetValue(data, "fixup", &fixup) && purchases != nullptr)
    {
        double coins = 0.0, gems = 0.0;
        const bool hasCoins = ImportTryNumberAt(purchases, "coins", coins);
        const bool hasGems = ImportTryNumberAt(purchases, "gems", gems);
        // Ends the coroutine before the progress part, so no character or upgrade is given either.
        // An amount that is absent or not a number is not held against its limit.
        if (m_HackerDetection && ((hasCoins && coins >= m_MaxGems) || (hasGems && gems >= m_MaxMicrofilms)))
            co_return; // the whole download is refused
        // Same exchange as on the local road: the old coins arrive as gems, and the old gems, just
        // below, as microfilms.
        if (store != nullptr && hasCoins && coins > 0.0)
            store->GiveAmountForFreeIfHigherThanCurrent(ImportText("currency_gems"), Managed::TruncateToInt32Saturated(coins),
                                                        reason);
        if (store != nullptr && hasGems && gems >= 1.0)
            store->GiveAmountForFreeIfHigherThanCurrent(ImportText("currency_microfilms"),
                                                        Managed::TruncateToInt32Saturated(gems), reason);
    }

    Managed::DictionaryObject* progress = ImportDictionaryAt(data, "progress");
    // Currency given above stays given; without progress data there is just nothing more to do.
    if (progress == nullptr)
        co_return;
    double unlocks = 0.0;
    const bool hasUnlocks = ImportTryNumberAt(progress, "charunlock", unlocks);
    if (hasUnlocks)
    {
        // Keeps the low 16 bits of a number stored as a double. The fmod comes before the cast so
        // that a finite value too large for int64_t still converts: 65539.7 is cut to 65539,
        // leaves 3, and so sets bits 0 and 1.
        const uint16_t bits = static_cast<uint16_t>(
            static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(unlocks), 65536.0))));
        for (int position = 0; position < 15; ++position)
        {
            if ((bits & (1u << position)) == 0)
                continue;
            // The try is inside the loop, so one character that fails is logged and the ones after
            // it are still given.
            try
            {
                // A bit goes through two tables, first to the old character number and then to the
                // runner: bit 3 gives 4 and then Dudazez. Nothing is equipped on this road, so the
                // player's current choice stays.
                ImportGiveCharacter(convertCharacterIndex(GetOldSaveFlags(position)), false);
            }
            catch (const Managed::ManagedException& failure)
            {
                ImportLogFailure("A character of the previous data was not given", failure);
            }
        }
    }
    std::vector<double> levels;
    std::vector<bool> valid;
    const bool hasUpgrades = ImportTryNumberList(progress, "upgrades", levels, valid);
    // The entries are known only by their place, so a list of any other length is not applied at
    // all.
    if (hasUpgrades && levels.size() == 4 && store != nullptr)
    {
        // the list is cloak, jetpack, magnet, slowmo
        static constexpr std::pair<const char*, int> kUpgradeOrder[] = {
            {"Upgrade_Jetpack", 1}, {"Upgrade_Magnet", 2}, {"Upgrade_Slowmo", 3}, {"Upgrade_Cloak", 0}};
        for (const auto& [itemId, index] : kUpgradeOrder)
        {
            // An unreadable entry holds 0.0 in `levels`; the mark tells it from a real 0, and the
            // other upgrades are still handled.
            if (!valid[size_t(index)])
                continue;
            const int32_t level = Managed::TruncateToInt32Saturated(levels[size_t(index)]);
            Managed::StringObject* id = ImportText(itemId);
            // Only raises: with level 3 in the store, a downloaded 2 changes nothing and a 5 lifts
            // it to 5. Repeating the same download does no harm here.
            if (store->GetVirtualGoodUpgradeLevel(id) < level)
                store->UpgradeVirtualGoodToLevel(id, level, true, reason);
        }
    }
    if (hasUnlocks && hasUpgrades)
    {
        // Counts the downloads that held both a readable unlock number and an upgrade list: 1 the
        // first time, then one more each time. The list counts even when its length kept it from
        // being applied.
        Managed::StringObject* key = ImportText("data_hasconverted");
        OrvexEngine::PlayerPrefs::SetInt(
            key, OrvexEngine::PlayerPrefs::HasKey(key) ? OrvexEngine::PlayerPrefs::GetInt(key) + 1 : 1);
    }
}

void cDownloadPreviousSaveData::RegisterManagedClass()
{
    using C = cDownloadPreviousSaveData;
    // The timer is private and not serialized, since OnDownloadDataFromDatabase sets it back to
    // zero before each use.
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cDownloadPreviousSaveData",
                             Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DelayTimer", &C::m_DelayTimer, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_HackerDetection", &C::m_HackerDetection)
        .Field("m_MaxMicrofilms", &C::m_MaxMicrofilms)
        .Field("m_MaxGems", &C::m_MaxGems)
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::OnDownloadDataFromDatabase>("OnDownloadDataFromDatabase")
        .Done();
}
