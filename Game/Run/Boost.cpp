/*
 * Runs one gadget model: its effects, its UI animation and the upgrade level read from the store.
 * The boosts manager drives it, making the object active first and then calling EnableBoost,
 * because OnEnable switches the effects off. Stopping goes the other way: EnableBoost hides the
 * effects and then turns the object off, which brings OnDisable and ends the animation. The timer
 * fields are only stored and registered here; the manager sets them and counts them down.
 */
#include "Game/Run/Boost.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"

using OrvexEngine::Ref;

// The unnamed pointer is never read; its type picks the overload, so all five enums can share one
// function name.
void RegisterManagedClass(eMagnet*)
{
    Managed::ClassBuilder<eMagnet>(kGameAssemblyFileName, "", "eMagnet").Done();
}

void RegisterManagedClass(eJetpack*)
{
    Managed::ClassBuilder<eJetpack>(kGameAssemblyFileName, "", "eJetpack").Done();
}

void RegisterManagedClass(eSloMo*)
{
    Managed::ClassBuilder<eSloMo>(kGameAssemblyFileName, "", "eSloMo").Done();
}

void RegisterManagedClass(eCloak*)
{
    Managed::ClassBuilder<eCloak>(kGameAssemblyFileName, "", "eCloak").Done();
}

void RegisterManagedClass(eMultiplier*)
{
    Managed::ClassBuilder<eMultiplier>(kGameAssemblyFileName, "", "eMultiplier").Done();
}

// Three durations are the default size. The manager limits the level to the last index, so level 5
// with three entries reads index 2.
cBoost::cBoost()
    : m_fTime(static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 3))),
      m_StoreItemName(Managed::StringNew(""))
{
}

void cBoost::Awake()
{
    if (m_SloMoEffect)
        m_SloMoEffect->get_gameObject()->SetActive(false);
    m_UIAnimation = GetComponent<OrvexEngine::Animation>();
}

// Every activation starts with the effects dark. An empty list is fine, but a missing one raises.
void cBoost::OnEnable()
{
    if (m_EffectsList == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    for (int32_t i = 0; i < m_EffectsList->m_Length; ++i)
        Ref<OrvexEngine::GameObject>((*m_EffectsList)[i])->SetActive(false);
}

void cBoost::OnDisable()
{
    StopUIAnimation();
}

// With active false the second flag changes nothing, since show needs both. The placed mark is
// cleared on a start as well as on a stop.
void cBoost::EnableBoost(bool active, bool startParticles)
{
    m_bBoostActive = active;
    m_bBoostPlaced = false;
    const bool show = active && startParticles;
    if (m_SloMoEffect)
        m_SloMoEffect->get_gameObject()->SetActive(show);
    if (m_EffectsList == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    for (int32_t i = 0; i < m_EffectsList->m_Length; ++i)
        Ref<OrvexEngine::GameObject>((*m_EffectsList)[i])->SetActive(show);
    if (!active)
        get_gameObject()->SetActive(false);
}

void cBoost::StartUIAnimation()
{
    if (m_UIAnimation)
        m_UIAnimation->Play();
}

void cBoost::StopUIAnimation()
{
    if (m_UIAnimation)
        m_UIAnimation->Stop();
}

// A gadget without an item name keeps the level it has, -1 by default, and so counts as locked.
// With a name, a missing store raises.
void cBoost::UpdateBoostUpgradeLevel()
{
    if (Managed::IsNullOrEmpty(m_StoreItemName))
        return;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    m_CurrentUpgradeLevel = store->GetVirtualGoodUpgradeLevel(m_StoreItemName);
}

void cBoost::RegisterManagedClass()
{
    using namespace Managed;
    using B = cBoost;
    // The names are plain strings, so renaming a C++ member leaves the registered name as it was;
    // change both together.
    ClassBuilder<B>(kGameAssemblyFileName, "", "cBoost", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_BoostType", &B::m_BoostType)
        .Field("m_MagnetType", &B::m_MagnetType)
        .Field("m_JetpackType", &B::m_JetpackType)
        .Field("m_SloMoType", &B::m_SloMoType)
        .Field("m_CloakType", &B::m_CloakType)
        .Field("m_MultiplierType", &B::m_MultiplierType)
        .Field("m_fTime", &B::m_fTime)
        .Field("m_bBoostPlaced", &B::m_bBoostPlaced)
        .Field("m_bBoostActive", &B::m_bBoostActive)
        .Field("m_fCurrentTimer", &B::m_fCurrentTimer)
        .Field("m_EffectsList", &B::m_EffectsList)
        .Field("m_SloMoEffect", &B::m_SloMoEffect)
        .Field("m_StoreItemName", &B::m_StoreItemName)
        .Field("m_CurrentUpgradeLevel", &B::m_CurrentUpgradeLevel)
        .Field("m_UIAnimation", &B::m_UIAnimation)
        .Field("m_fMaxTimer", &B::m_fMaxTimer)
        .Method<&B::Awake>("Awake", kMethodPrivate)
        .Method<&B::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&B::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&B::EnableBoost>("EnableBoost")
        .Method<&B::StartUIAnimation>("StartUIAnimation")
        .Method<&B::StopUIAnimation>("StopUIAnimation")
        .Method<&B::UpdateBoostUpgradeLevel>("UpdateBoostUpgradeLevel")
        .Method<&B::IsBoostUnlocked>("IsBoostUnlocked")
        .Method<&B::GetBoostUpgradeLevel>("GetBoostUpgradeLevel")
        .Method<&B::GetStoreName>("GetStoreName")
        .Done();
}

void cGenericPickup::RegisterManagedClass()
{
    using namespace Managed;
    // The manager's Awake uses m_Type as an index into its pickup array, so a kind beyond that
    // array raises there.
    ClassBuilder<cGenericPickup>(kGameAssemblyFileName, "", "cGenericPickup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Type", &cGenericPickup::m_Type)
        .Done();
}
