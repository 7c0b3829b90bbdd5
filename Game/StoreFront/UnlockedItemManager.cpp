/*
 * Queues unlock notices and asks for the popup that displays them. The popup request carries only
 * a name, so the list is the sole link between an unlock and what is shown: SetRewardToShow
 * appends a notice, and GetRewardtoShow later hands out the oldest and removes it. A notice
 * therefore has to be queued before its popup is requested.
 */
#include "Game/StoreFront/UnlockedItemManager.h"

#include "Game/GameClasses.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"

void RegisterManagedClass(eUnlockRewardType*)
{
    Managed::ClassBuilder<eUnlockRewardType>(kGameAssemblyFileName, "", "eUnlockRewardType").Done();
}

// The constructor sets the defaults first, then both fields are overwritten; the reward string is
// kept by pointer, not copied.
sUnlockInfo* sUnlockInfo::New(eUnlockRewardType rewardType, Managed::StringObject* reward)
{
    auto* info = static_cast<sUnlockInfo*>(Managed::ObjectNewConstructed(Managed::ClassOf<sUnlockInfo>()));
    info->m_UnlockRewardType = rewardType;
    info->m_RewardToShow = reward;
    return info;
}

void sUnlockInfo::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<sUnlockInfo>(kGameAssemblyFileName, "", "sUnlockInfo")
        .Field("m_UnlockRewardType", &sUnlockInfo::m_UnlockRewardType)
        .Field("m_RewardToShow", &sUnlockInfo::m_RewardToShow)
        .Done();
}

// The list exists from construction on, which is why the queue methods use it without a null test.
cUnlockedItemManager::cUnlockedItemManager()
    : m_UnlockInfos(static_cast<Managed::List<sUnlockInfo*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<sUnlockInfo*>>(), 4)))
{
}

void cUnlockedItemManager::Awake()
{
    // A later instance leaves m_Instance alone, so notices already queued stay with the survivor.
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cUnlockedItemManager::SetRewardToShow(eUnlockRewardType rewardType, Managed::StringObject* reward)
{
    sUnlockInfo* info = sUnlockInfo::New(rewardType, reward);
    // ListAdd takes the address of the element, and the element here is the pointer itself.
    Managed::ListAdd(m_UnlockInfos, &info);
}

void cUnlockedItemManager::ShowRewardPopup(eUnlockRewardType rewardType, Managed::StringObject* reward)
{
    // Queued first, so that a popup filling itself while it opens already finds this notice.
    SetRewardToShow(rewardType, reward);
    ShowRewardPopup();
}

void cUnlockedItemManager::ShowRewardPopup()
{
    // Without a popup manager the notice stays queued for a later popup.
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->OpenPopup(Managed::StringNew(kUnlockedPopupName));
}

void cUnlockedItemManager::GetRewardtoShow(eUnlockRewardType& rewardType, Managed::StringObject*& reward)
{
    if (m_UnlockInfos->m_Size == 0)
    {
        rewardType = HIGHSCORE;
        reward = Managed::StringNew("highscore!");
        return;
    }
    // Both values are read out before the shift below overwrites slot 0. With A, B, C queued, A is
    // returned, B and C move to slots 0 and 1, slot 2 is cleared and the size becomes 2.
    auto** first = static_cast<sUnlockInfo**>(Managed::ListElementAddress(m_UnlockInfos, 0));
    rewardType = first[0]->m_UnlockRewardType;
    reward = first[0]->m_RewardToShow;
    // Remove the head: shift the rest down and clear the freed slot.
    const int32_t size = m_UnlockInfos->m_Size;
    for (int32_t i = 1; i < size; ++i)
        *static_cast<sUnlockInfo**>(Managed::ListElementAddress(m_UnlockInfos, i - 1)) =
            *static_cast<sUnlockInfo**>(Managed::ListElementAddress(m_UnlockInfos, i));
    *static_cast<sUnlockInfo**>(Managed::ListElementAddress(m_UnlockInfos, size - 1)) = nullptr;
    --m_UnlockInfos->m_Size;
    // The version changes with the contents, as in .NET lists, so that an open enumerator can
    // notice the removal.
    ++m_UnlockInfos->m_Version;
}

void cUnlockedItemManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUnlockedItemManager;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUnlockedItemManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_UnlockInfos", &C::m_UnlockInfos, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &C::m_Instance, kFieldPrivate)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Done();
}
