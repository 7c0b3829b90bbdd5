#pragma once
// cSuggestedPurchaseManager: after every run (the results page's call, after its rate-me and
// notification prompts) counts the run and, every m_RunFrequency runs, picks one purchase to
// suggest from its rule sets, highest priority first, and raises the event of that kind; the
// scene wires each event to opening its popup. The singleton: the first to wake survives scene
// loads, a later one removes its object. The counters live only in memory. The call is also
// written down in the prompt log ("ShowSuggestedPopup"), which keeps the post-run order.

#include "Game/StoreFront/eSuggestedPurchaseType.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct OrvexEvent;
}
struct cSuggestedPurchaseOptions;
struct cSuggestedPurchaseRules;

struct cSuggestedPurchaseManager : OrvexEngine::MonoBehaviour
{
    eSuggestedPurchaseType m_SuggestedPurchase = kNoSuggestedPurchase;
    int32_t m_RunFrequency = 2;
    bool m_ShowOnFirstRun = false;
    // "If no suggestion has been found after looking through all the rules then should a purchase
    // be chosen at random".
    bool m_PickRandomAsLastResort = true;
    int32_t m_RunsSinceLastShown = 0;
    int32_t m_CumulativeRunCounter = 0;
    // Sorted by priority, ascending, at wake.
    Managed::List<cSuggestedPurchaseOptions*>* m_PurchaseOptions = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_Placeholder = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestArea = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestMagnet = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestJetpack = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestCloak = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestSlowmo = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestDoubleAgent = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestCharacter = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestMissionObjective = nullptr;
    OrvexEngine::Events::OrvexEvent* m_Action_SuggestMultiplierGadget = nullptr;

    static inline cSuggestedPurchaseManager* m_Instance = nullptr;
    static cSuggestedPurchaseManager* GetInstance() { return m_Instance; }

    cSuggestedPurchaseManager();

    void Awake();
    void OnDestroy();
    // Counts a run, decides, and raises the chosen kind's event.
    void ShowSuggestedPopup();
    // Sets m_SuggestedPurchase when a suggestion is due and an option yields a kind.
    void DetermineSuggestedPurchase();
    bool DoesPassRuleSet(cSuggestedPurchaseRules* rule);
    // The member name of m_SuggestedPurchase ("-1" for none).
    Managed::StringObject* GetSuggestedPurchaseAsString();
    int GetCumulativeRunTotal() const { return m_CumulativeRunCounter; }
    void IncreaseRunCount();
    void ResetRunCount() { m_RunsSinceLastShown = 0; }
    bool ShouldShowSuggestedPurchase() const { return m_RunsSinceLastShown >= m_RunFrequency; }

    static void RegisterManagedClass();

private:
    OrvexEngine::Events::OrvexEvent* EventFor(eSuggestedPurchaseType type) const;
};
