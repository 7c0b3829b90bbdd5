/*
 * Hands out login rewards through the store and keeps a reward count in the preferences.
 * GiveReward of cFBLoginRewards works out the flag for consumables and starts a coroutine, which
 * waits for a delay and a running store sync, lets the listed rewards give themselves, stores the
 * count and requests a database upload. Awake has to load the count first, since a count of 0
 * changes the flag.
 */
#include "Game/Social/FBLoginRewards.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/Social/QVDatabaseController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"

namespace QVSocial
{
// Only consumables heed the flag; other types leave the decision to the store's ownership check,
// so they are asked for on a later login too.
void cFBLoginReward::GiveReward(bool firstLogin)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        return;
    if (m_RewardType == REWARD_CONSUMABLE)
    {
        if (firstLogin)
            Give();
        return;
    }
    // The delegate finds Give by its registered name, so RegisterManagedClass has to keep that
    // entry.
    auto* action = static_cast<KestroKit::Action*>(Managed::DelegateNew(
        Managed::ClassOf<KestroKit::Action>(), this, KestroKit::Internal::DeclaredMethod(Managed::ClassOf<cFBLoginReward>(), "Give")));
    store->InvokeIfItemIsNotOwned(m_KestroId, action);
}

void cFBLoginReward::Give()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store != nullptr)
        store->GiveItemForFree(m_KestroId, m_Amount, Managed::StringNew(cFBLoginRewards::kRewardReason));
    if (m_RewardGivenAction != nullptr)
        m_RewardGivenAction->Invoke();
}

void cFBLoginReward::RegisterManagedClass()
{
    using namespace Managed;
    using R = cFBLoginReward;
    ClassBuilder<R>(kGameAssemblyFileName, "QVSocial", "cFBLoginReward", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_KestroId", &R::m_KestroId)
        .Field("m_Amount", &R::m_Amount)
        .Field("m_RewardType", &R::m_RewardType)
        .Field("m_RewardGivenAction", &R::m_RewardGivenAction)
        .Method<&R::Give>("Give")
        .Done();
}

void cFBLoginRewards::Awake()
{
    Managed::StringObject* key = Managed::StringNew(m_PrefRewardCount);
    if (OrvexEngine::PlayerPrefs::HasKey(key))
        m_RewardCount = OrvexEngine::PlayerPrefs::GetInt(key, 0);
    else
    {
        OrvexEngine::PlayerPrefs::SetInt(key, 0);
        m_RewardCount = 0;
    }
}

void cFBLoginRewards::Start()
{
    // The event is static and holds this object as its target, so OnDestroy has to remove it
    // again.
    if (cQVDatabaseController::GetInstance() != nullptr)
        cQVDatabaseController::OnDatabaseUploadGameData.Add(this, [](Managed::ObjectHeader* target, Managed::DictionaryObject* dict) {
            static_cast<cFBLoginRewards*>(target)->GetRewardCountForSync(dict);
        });
}

void cFBLoginRewards::OnDestroy()
{
    cQVDatabaseController::OnDatabaseUploadGameData.Remove(this);
}

void cFBLoginRewards::GiveReward(bool firstLogin)
{
    // A give-out under way (also in its first frame, before the delay counted) takes no second one.
    if (m_AwardDelayTimer != 0.0f || m_GivingOut)
        return;
    m_RewardStatus = REQUESTED;
    const int32_t numRewards = m_LoginRewards != nullptr ? m_LoginRewards->m_Length : 0;
    // With a stored count other than 0 the flag is firstLogin as passed. With count 0 a later
    // login gives true, while a first login gives false at reward version 0 and true from version
    // 1 on.
    bool flag = firstLogin;
    if (m_RewardCount == 0)
        flag = !firstLogin || m_RewardVersion >= 1;
    m_AwardDelayTimer = 0.0f;
    StartCoroutine(GiveAward_Delay(flag, numRewards));
}

void cFBLoginRewards::SetRewardCount(int32_t rewardCount)
{
    m_RewardCount = rewardCount;
    OrvexEngine::PlayerPrefs::SetInt(Managed::StringNew(m_PrefRewardCount), rewardCount);
}

void cFBLoginRewards::GetRewardCountForSync(Managed::DictionaryObject* dict)
{
    if (dict == nullptr)
        return;
    const int32_t count = m_RewardCount;
    Managed::DictionarySet(dict, Managed::StringNew("rewards"), Managed::Box(Managed::Corlib().m_Int32, &count));
}

Managed::Enumerator cFBLoginRewards::GiveAward_Delay(bool firstLogin, int32_t numRewards)
{
    m_GivingOut = true;
    // With a delay of 1 second and frames of 0.25 this yields four times. A delay of 0 skips the
    // loop, and then m_GivingOut alone blocks a second request.
    while (m_AwardDelayTimer < m_AwardDelay)
    {
        m_AwardDelayTimer += OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    // Checked once a frame with no time limit; a missing store also ends the wait.
    for (;;)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr || !store->IsWaitingForKestroSync())
            break;
        co_yield nullptr;
    }
    // numRewards dates from the request, so the array is checked again each round in case it was
    // replaced or shortened since.
    for (int32_t i = 0; i < numRewards && m_LoginRewards != nullptr && i < m_LoginRewards->m_Length; ++i)
        if ((*m_LoginRewards)[i] != nullptr)
            (*m_LoginRewards)[i]->GiveReward(firstLogin);
    // The reward version is stored, not the number of rewards given: with version 2 and five
    // rewards the count becomes 2. This precedes the upload request so that the upload event reads
    // the new count.
    SetRewardCount(m_RewardVersion);
    if (cQVDatabaseController* database = cQVDatabaseController::GetInstance())
        database->RequestDataUpload();
    // Cleared only after the loop, so a GiveReward call made from a reward's action during it is
    // still refused.
    m_AwardDelayTimer = 0.0f;
    m_RewardStatus = REWARDED;
    m_GivingOut = false;
    co_yield nullptr;
}

void cFBLoginRewards::RegisterManagedClass()
{
    using namespace Managed;
    using R = cFBLoginRewards;
    // These fields are not serialized; Awake restores the count from the preferences.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<R>(kGameAssemblyFileName, "QVSocial", "cFBLoginRewards", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RewardVersion", &R::m_RewardVersion)
        .Field("m_LoginRewards", &R::m_LoginRewards)
        .Field("m_RewardCount", &R::m_RewardCount, state)
        .Field("m_AwardDelayTimer", &R::m_AwardDelayTimer, state)
        .Field("m_RewardStatus", &R::m_RewardStatus, state)
        .Method<&R::Awake>("Awake", kMethodPrivate)
        .Method<&R::Start>("Start", kMethodPrivate)
        .Method<&R::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&R::GiveReward>("GiveReward")
        .Method<&R::SetRewardCount>("SetRewardCount")
        .Method<&R::GetRewardCount>("GetRewardCount")
        .Method<&R::GetRewardCountForSync>("GetRewardCountForSync")
        .Method<&R::SetRewardCountFromSync>("SetRewardCountFromSync")
        .Method<&R::HaveRewardsBeenProcessed>("HaveRewardsBeenProcessed")
        .Method<&R::HaveRewardsBeenRequested>("HaveRewardsBeenRequested")
        .Method<&R::ShouldRequestRewards>("ShouldRequestRewards")
        .Done();
}
} // namespace QVSocial
