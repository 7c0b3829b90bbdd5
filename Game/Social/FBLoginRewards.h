#pragma once
// The Facebook login rewards: a list of store items given a few seconds after the Facebook manager
// asks (never while the store kit syncs), consumables only with a first login, non-consumables
// whenever the player lacks them; the counter "FBLoginRewardCounter" records the version given and
// travels as "rewards" in the database document's game data.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
}
namespace OrvexEngine::Events
{
struct OrvexEvent;
}

namespace QVSocial
{
struct cFBLoginReward : Managed::ObjectHeader
{
    enum eRewardType : int32_t
    {
        REWARD_CONSUMABLE = 0,
        REWARD_NON_CONSUMABLE = 1,
    };

    Managed::StringObject* m_KestroId = nullptr;
    int32_t m_Amount = 1;
    int32_t m_RewardType = REWARD_CONSUMABLE;
    OrvexEngine::Events::OrvexEvent* m_RewardGivenAction = nullptr;

    void GiveReward(bool firstLogin);
    // Gives the item and raises the given action (the store runs it for a non-consumable).
    void Give();

    static void RegisterManagedClass();
};

struct cFBLoginRewards : OrvexEngine::MonoBehaviour
{
    enum eRewardStatus : int32_t
    {
        IDLE = 0,
        REQUESTED = 1,
        REWARDED = 2,
    };

    static constexpr const char* m_PrefRewardCount = "FBLoginRewardCounter";
    static constexpr float m_AwardDelay = 5.0f;
    static constexpr const char* kRewardReason = "Facebook Login Reward";

    int32_t m_RewardVersion = 1;
    Managed::Array<cFBLoginReward*>* m_LoginRewards = nullptr;
    int32_t m_RewardCount = 0;
    float m_AwardDelayTimer = 0.0f;
    int32_t m_RewardStatus = IDLE;
    // A give-out runs (its coroutine has started and not yet ended).
    bool m_GivingOut = false;

    void Awake();
    void Start();
    void OnDestroy();

    void GiveReward(bool firstLogin);
    void SetRewardCount(int32_t rewardCount);
    int32_t GetRewardCount() const { return m_RewardCount; }
    void GetRewardCountForSync(Managed::DictionaryObject* dict);
    void SetRewardCountFromSync(Managed::DictionaryObject*) {}
    bool HaveRewardsBeenProcessed() const { return m_RewardStatus == REWARDED; }
    bool HaveRewardsBeenRequested() const { return m_RewardStatus == REQUESTED; }
    bool ShouldRequestRewards() const { return m_RewardStatus == IDLE; }

    Managed::Enumerator GiveAward_Delay(bool firstLogin, int32_t numRewards);

    static void RegisterManagedClass();
};
} // namespace QVSocial
