#pragma once
// cBoost: the component on a gadget model (the object attached to the runner while the gadget
// runs): its kind and variant, its durations per upgrade level, its effects and its timer, which
// the boosts manager runs. cGenericPickup marks a gadget pickup on the track.

#include "Game/Run/BoostsManager.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

// The variants of each kind: a slot in the boosts manager's array for that kind.
enum class eMagnet : int32_t { ORIGINAL = 0, COUNT = 1 };
enum class eJetpack : int32_t { ORIGINAL = 0, COUNT = 1 };
enum class eSloMo : int32_t { ORIGINAL = 0, COUNT = 1 };
enum class eCloak : int32_t { ORIGINAL = 0, COUNT = 1 };
enum class eMultiplier : int32_t { ORIGINAL = 0, COUNT = 1 };
void RegisterManagedClass(eMagnet*);
void RegisterManagedClass(eJetpack*);
void RegisterManagedClass(eSloMo*);
void RegisterManagedClass(eCloak*);
void RegisterManagedClass(eMultiplier*);

namespace OrvexEngine
{
struct Animation;
}

struct cBoost : OrvexEngine::MonoBehaviour
{
    eBoosts m_BoostType = BOOST_MAGNET;
    eMagnet m_MagnetType = eMagnet::ORIGINAL;
    eJetpack m_JetpackType = eJetpack::ORIGINAL;
    eSloMo m_SloMoType = eSloMo::ORIGINAL;
    eCloak m_CloakType = eCloak::ORIGINAL;
    eMultiplier m_MultiplierType = eMultiplier::ORIGINAL;
    // Seconds per upgrade level (index = level); the scene gives one per level of the chain.
    Managed::Array<float>* m_fTime = nullptr;
    // Cleared by every start and stop and set by nothing: OnRunStart sees every gadget as idle.
    bool m_bBoostPlaced = false;
    bool m_bBoostActive = false;
    float m_fCurrentTimer = 0.0f;
    Managed::Array<OrvexEngine::GameObject*>* m_EffectsList = nullptr;
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> m_SloMoEffect;
    Managed::StringObject* m_StoreItemName = nullptr; // the upgrade chain's item id
    int32_t m_CurrentUpgradeLevel = -1;               // -1: not unlocked
    OrvexEngine::Ref<OrvexEngine::Animation> m_UIAnimation;
    float m_fMaxTimer = 0.0f;

    cBoost();

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();

    // Marks the gadget running or idle; its effects show only when both flags are true, and an
    // idle gadget's object goes off.
    void EnableBoost(bool active, bool startParticles);
    void StartUIAnimation();
    void StopUIAnimation();
    void UpdateBoostUpgradeLevel();
    bool IsBoostUnlocked() const { return m_CurrentUpgradeLevel >= 0; }
    int32_t GetBoostUpgradeLevel() const { return m_CurrentUpgradeLevel; }
    Managed::StringObject* GetStoreName() const { return m_StoreItemName; }

    static void RegisterManagedClass();
};

// A gadget pickup on the track: the kind it grants.
struct cGenericPickup : OrvexEngine::MonoBehaviour
{
    eBoosts m_Type = BOOST_MAGNET;

    static void RegisterManagedClass();
};
