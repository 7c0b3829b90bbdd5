#pragma once
// The persistent queue of what the unlocked-message popup is to show next, oldest first: each
// unlock (a character, a gadget, a new high score) adds a notice and asks for the popup, and the
// popup takes one notice each time it fills its contents. Not saved.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

enum eUnlockRewardType : int32_t
{
    GADGET = 0,
    CHARACTER = 1,
    HIGHSCORE = 2,
};
void RegisterManagedClass(eUnlockRewardType*);

struct sUnlockInfo : Managed::ObjectHeader
{
    eUnlockRewardType m_UnlockRewardType = GADGET;
    Managed::StringObject* m_RewardToShow = nullptr; // for a character, its catalogue item id

    static sUnlockInfo* New(eUnlockRewardType rewardType, Managed::StringObject* reward);
    static void RegisterManagedClass();
};

struct cUnlockedItemManager : OrvexEngine::MonoBehaviour
{
    static constexpr const char* kUnlockedPopupName = "popup_unlocked_message";

    Managed::List<sUnlockInfo*>* m_UnlockInfos = nullptr;

    static inline cUnlockedItemManager* m_Instance = nullptr;
    static cUnlockedItemManager* GetInstance() { return m_Instance; }

    cUnlockedItemManager();

    // The first instance survives scene loads; a later one removes its object.
    void Awake();
    void SetRewardToShow(eUnlockRewardType rewardType, Managed::StringObject* reward);
    void ShowRewardPopup(eUnlockRewardType rewardType, Managed::StringObject* reward);
    // Requests the popup from the popup manager (nothing without one).
    void ShowRewardPopup();
    // Takes the oldest notice; with none, (HIGHSCORE, "highscore!") and the queue is untouched.
    void GetRewardtoShow(eUnlockRewardType& rewardType, Managed::StringObject*& reward);

    static void RegisterManagedClass();
};
