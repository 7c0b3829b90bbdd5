/*
 * Fits the shared save-data component to the player record through one static hook table.
 * Registration ties the table to the component's class, and the base then reaches this code
 * through it to check a decoded record, link remote data, and act around saves and loads. Awake
 * puts a new record in m_SaveData; the save and load hooks read it through GetSaveData, which
 * calls the save-data manager first. The remote data callback logs a message and changes no
 * record.
 */
#include "Game/Progression/SaveDataComponentPlayer.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/RemoteDataManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"

cSaveDataComponent_Player* cSaveDataComponent_Player::s_Instance = nullptr;

namespace
{
// Reads through GetSaveData, not m_SaveData, so a hook makes the manager's LoadBeforeFirstRead
// call too. The result can be null, which the hooks below test for.
cSaveDataPlayer* RecordOf(cSaveDataComponent* self)
{
    return static_cast<cSaveDataComponent_Player*>(self)->GetSaveData();
}

// Lengths must match exactly: a null, shorter or longer settings or characters array refuses the
// file. The cast relies on the record being of the class that the RecordClass hook names.
bool IsUsablePlayerRecord(cSaveData* record, std::string& reason)
{
    auto* player = static_cast<cSaveDataPlayer*>(record);
    auto hasLength = [](Managed::ArrayObject* array, int length) { return array != nullptr && array->m_Length == length; };
    if (!hasLength(player->m_PlayerSettings, cSaveDataPlayer::m_NumPlayerSettings) ||
        !hasLength(player->m_CharactersSeen, cSaveDataPlayer::m_NumOfCharacters))
    {
        reason = "the player record lacks its settings or characters";
        return false;
    }
    // a missing letters table is made again when it is first asked
    if (player->m_bDailyChallengeLettersCollected != nullptr &&
        !hasLength(player->m_bDailyChallengeLettersCollected, cSaveDataPlayer::m_NumOfLettersForDailyChallenge))
    {
        reason = "the player record's letters table is not 10 long";
        return false;
    }
    return true;
}

void RemoteDataProcessedHandler(Managed::ObjectHeader* target, cRemoteData* remoteData, Managed::StringObject* crcName)
{
    static_cast<cSaveDataComponent_Player*>(target)->onRemoteDataProcessed(remoteData, crcName);
}

void LinkPlayerRemoteData(cSaveDataComponent* self)
{
    auto* player = static_cast<cSaveDataComponent_Player*>(self);
    // Without a name or a manager nothing is linked and m_RemoteData keeps its value. A name the
    // manager does not find leaves m_RemoteData null and registers no callback.
    if (player->m_RemoteDataName == nullptr || player->m_RemoteDataName->m_Length == 0 || cRemoteDataManager::GetInstance() == nullptr)
        return;
    player->m_RemoteData = cRemoteDataManager::GetInstance()->GetRemoteDataSetWithName(player->m_RemoteDataName);
    if (player->m_RemoteData == nullptr)
        return;
    OrvexEngine::Debug::Log(Managed::StringNew("Registering for remote data callback"));
    // The event is a static member of cRemoteData, not part of the set found above. The player
    // goes in as the target, which the handler casts back to this class.
    cRemoteData::OnRemoteDataProcessed.Add(player, &RemoteDataProcessedHandler);
}

const cSaveDataComponentHooks kPlayerHooks = [] {
    cSaveDataComponentHooks hooks;
    // A function, so the class is looked up when the hook is called and not while this table is
    // built during static initialisation.
    hooks.RecordClass = [] { return Managed::ClassOf<cSaveDataPlayer>(); };
    hooks.ArrayLimits = &cSaveDataPlayer::ArrayLimits;
    hooks.IsUsableRecord = &IsUsablePlayerRecord;
    hooks.LinkRemoteData = &LinkPlayerRemoteData;
    // the saved best score is the social layer's
    hooks.BeforeSave = [](cSaveDataComponent* self) {
        if (cSaveDataPlayer* record = RecordOf(self))
            record->UpdateHighscore();
    };
    hooks.AfterSave = [](cSaveDataComponent*) { cTweakables::UpdateStartingAreas(); };
    hooks.AfterLoad = [](cSaveDataComponent* self) {
        if (cSaveDataPlayer* record = RecordOf(self))
            record->UpdateSocialPlayerHighscore();
    };
    return hooks;
}();
} // namespace

cSaveDataPlayer* cSaveDataComponent_Player::GetSaveData() const
{
    cSaveDataManager::LoadBeforeFirstRead();
    return static_cast<cSaveDataPlayer*>(m_SaveData);
}

void cSaveDataComponent_Player::Awake()
{
    // A duplicate component fails this test, so it gets no record and its m_SaveData stays as it
    // was.
    if (TakeSingleInstance(this, s_Instance))
        m_SaveData = cSaveDataPlayer::New();
}

void cSaveDataComponent_Player::onRemoteDataProcessed(cRemoteData*, Managed::StringObject*)
{
    OrvexEngine::Debug::Log(Managed::StringNew("Received callback as remote data has been processed. You could now read in more values..."));
}

void cSaveDataComponent_Player::RegisterManagedClass()
{
    using C = cSaveDataComponent_Player;
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cSaveDataComponent_Player", Managed::ClassOf<cSaveDataComponent>())
        .Field("m_RemoteDataName", &C::m_RemoteDataName)
        .Field("m_RemoteData", &C::m_RemoteData, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .StaticField("m_sInstance", &C::s_Instance, Managed::kFieldPrivate)
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::GetSaveData>("GetSaveData")
        .Method<&C::onRemoteDataProcessed>("onRemoteDataProcessed", Managed::kMethodPrivate)
        .Done();
    // The table is handed over by address; it has static storage, so the address stays valid while
    // the program runs.
    RegisterSaveDataComponentHooks(Managed::ClassOf<C>(), &kPlayerHooks);
}
