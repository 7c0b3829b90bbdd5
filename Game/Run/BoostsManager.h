#pragma once
// cBoostsManager: the run's timed gadgets (magnet, jetpack, slow motion, cloak, score multiplier).
// It owns one gadget model per kind (its direct children), starts and stops them, runs their
// timers, the blinking invincibility after a jetpack or cloak, the slow-motion stock and the
// time scale's climb back after slow motion, and keeps the in-run bars and the slow-motion button
// up to date. Gadget timers run on scaled frame time, slow motion on real time.
//
// Scene references are used directly: a missing one raises the runtime's null reference, which
// stops the call (the engine logs it) and the next frame runs normally.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cBoost;
struct cEasyMenu;
struct cGameManager;
struct cGenericPickup;

namespace Managed
{
struct DictionaryObject;
}

enum eBoosts : int
{
    BOOST_MAGNET = 0,
    BOOST_JETPACK = 1,
    BOOST_SLOMO = 2,
    BOOST_CLOAK = 3,
    BOOST_MULTIPLIER = 4,
    BOOST_COUNT = 5, // none, or any in the queries
};
void RegisterManagedClass(eBoosts*);

struct cBoostsManager : OrvexEngine::MonoBehaviour
{
    // Gadget models by kind, indexed by the kind's variant (one slot each by default).
    Managed::Array<cBoost*>* m_BoostMagnet = nullptr;
    Managed::Array<cBoost*>* m_BoostJetpack = nullptr;
    Managed::Array<cBoost*>* m_BoostSloMo = nullptr;
    Managed::Array<cBoost*>* m_BoostCloak = nullptr;
    Managed::Array<cBoost*>* m_BoostMultiplier = nullptr;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PickupEffect; // one copy made per pickup
    // The track's gadget pickups by eBoosts (five slots); a section parents one to its gadget
    // slot and hands it back on reset.
    Managed::Array<cGenericPickup*>* m_Pickups = nullptr;
    float m_BoostAfterUseInvincibilityTime = 3.0f;
    Managed::Array<OrvexEngine::Shader*>* m_CloakShaders = nullptr;
    float m_BoostInvicibilityTick = 1.0f; // a twelfth of the cooldown, set in Awake
    bool m_bInvicibilityCooldown = false;
    float m_fInvicibilityCooldownTimer = 0.0f;
    bool m_bSloMoCooldown = false;
    Managed::DictionaryObject* m_BoostStoreNames = nullptr; // store item id -> cBoost
    int32_t m_SloMoAvailable = 0;
    double m_SloMoPreviousTime = 0.0;
    cBoost* m_ActiveBoost = nullptr; // the running gadget, or none
    OrvexEngine::Ref<OrvexEngine::Camera> m_CameraForRenderTextures;
    cGameManager* m_GameManager = nullptr;
    OrvexEngine::Ref<cEasyMenu> m_EasyMenu;

    cBoostsManager();

    // Engine messages.
    void Awake();
    void Start();
    void Update();

    // Refreshes every gadget's upgrade level from the store (after one frame while it syncs).
    Managed::Enumerator UpdateBoostUpgrades();
    // Starts a gadget (a pickup, or the slow-motion button from the stock); stops the running one.
    void EnableBoost(eBoosts boost);
    // Stops the running gadget of that kind with its end effects; newBoostEquipped is the kind
    // starting in its place (BOOST_COUNT: none). A kind that is not running is left alone.
    void DisableBoost(eBoosts boost, eBoosts newBoostEquipped);
    // Adds one slow motion to the stock (the other kinds start at once through EnableBoost).
    void PickupBoost(eBoosts boost);
    // The running gadget when it is of that kind (BOOST_COUNT: of any kind), else none.
    cBoost* IsBoostActive(eBoosts boost) const;
    // The blinking invincibility for m_BoostAfterUseInvincibilityTime seconds.
    void ActivateInvincibilityCooldown();
    void OnRunStart();
    void OnRunnerDeath();
    void ContinueGame();
    void ResetGame();
    // The variant to start and its level: the last unlocked one in array order.
    cBoost* GetHighestUnlockedBoostOfType(eBoosts boostType, int32_t& boostNum, int32_t& upgradeLevel);
    void GetBoostUnlockState(Managed::Array<cBoost*>* boostArray, cBoost*& highestBoost, int32_t& boostNum,
                             int32_t& upgradeLevel);
    cBoost* GetBoostGameObjectWithStoreName(Managed::StringObject* storeName);
    // The cloak look's shader: the first one, whatever the arguments.
    OrvexEngine::Ref<OrvexEngine::Shader> GetCloakShader(int32_t boostNumber, bool bDefaultShader) const;
    // World-origin shift: active pickups move back by offset.
    void ResetWorldPosition(OrvexEngine::Vector3 offset);

    static void RegisterManagedClass();

private:
    Managed::Array<cBoost*>* BoostArray(eBoosts boost) const;
    void UpdateInvincibilityBlink();
};
