/*
 * Decides after a run whether to suggest a purchase and which one, then fires the event belonging
 * to that suggestion. Awake prepares the options and sorts them by priority, and the choice later
 * depends on that order. ShowSuggestedPopup drives the rest: it counts the run, checks that enough
 * runs have passed, tries the options whose rules all pass, and may fall back on random picks. The
 * outcome travels in m_SuggestedPurchase, which is cleared at the start of each attempt. A single
 * instance survives scene changes.
 */
#include "Game/StoreFront/SuggestedPurchaseManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/StoreFront/SuggestedPurchaseOptions.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Random.h"

#include <algorithm>

namespace
{
// The list hands out the address of a slot, which is then read as a pointer. The index must lie
// within the list, and the result can be null for an empty slot, so callers check it.
cSuggestedPurchaseOptions* SuggestionOptionAt(Managed::List<cSuggestedPurchaseOptions*>* options, int index)
{
    return *static_cast<cSuggestedPurchaseOptions**>(Managed::ListElementAddress(options, index));
}
} // namespace

cSuggestedPurchaseManager::cSuggestedPurchaseManager()
    : m_PurchaseOptions(static_cast<Managed::List<cSuggestedPurchaseOptions*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cSuggestedPurchaseOptions*>>(), 0))),
      m_Action_Placeholder(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestArea(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestMagnet(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestJetpack(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestCloak(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestSlowmo(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestDoubleAgent(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestCharacter(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestMissionObjective(OrvexEngine::Events::OrvexEvent::New()),
      m_Action_SuggestMultiplierGadget(OrvexEngine::Events::OrvexEvent::New())
{
}

void cSuggestedPurchaseManager::Awake()
{
    // The first instance wins. A later one destroys its own game object and returns before
    // touching the shared pointer or setting up its options.
    if (m_Instance != nullptr)
    {
        DestroyImmediate(get_gameObject());
        return;
    }
    m_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    // Starting the counter at the limit makes the very first call due. With a frequency of 3 it
    // goes from 3 to 4 and passes the test; after a suggestion has reset it to 0, the next one
    // comes on the third call.
    if (m_ShowOnFirstRun)
        m_RunsSinceLastShown = m_RunFrequency;
    // An empty list has to leave here, because the sort below takes the address of element 0.
    if (m_PurchaseOptions == nullptr || m_PurchaseOptions->m_Size == 0)
        return;
    const int count = m_PurchaseOptions->m_Size;
    for (int i = 0; i < count; ++i)
        if (cSuggestedPurchaseOptions* option = SuggestionOptionAt(m_PurchaseOptions, i))
            option->SetupSuggestions();
    // Equal priorities have no promised order; a stable sort keeps the scene's.
    auto** first = static_cast<cSuggestedPurchaseOptions**>(Managed::ListElementAddress(m_PurchaseOptions, 0));
    // Sorts the list's own storage in ascending order, with an empty slot counting as priority 0.
    // Priorities 5, 1, 3 become 1, 3, 5, and the search walks from the end, so it tries 5, 3, 1.
    // Among equal priorities, the option placed later in the scene is tried first.
    std::stable_sort(first, first + count, [](const cSuggestedPurchaseOptions* a, const cSuggestedPurchaseOptions* b) {
        return (a != nullptr ? a->m_Priority : 0) < (b != nullptr ? b->m_Priority : 0);
    });
    // The sort wrote to the storage directly, past the list's own methods, so the version is
    // raised by hand to mark the change for any enumeration in progress.
    ++m_PurchaseOptions->m_Version;
}

void cSuggestedPurchaseManager::OnDestroy()
{
    // The check matters for duplicates: one destroyed in Awake must not clear the pointer to the
    // instance that stays.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void cSuggestedPurchaseManager::ShowSuggestedPopup()
{
    RecordPromptCall("ShowSuggestedPopup");
    // Cleared first, so a suggestion from an earlier run cannot be mistaken for a new one when
    // nothing is chosen this time.
    m_SuggestedPurchase = kNoSuggestedPurchase;
    IncreaseRunCount();
    DetermineSuggestedPurchase();
    if (m_SuggestedPurchase == kNoSuggestedPurchase)
        return;
    // The count restarts only when something was found. A due run without a suggestion leaves it
    // standing, so the next run is due as well.
    m_RunsSinceLastShown = 0;
    if (OrvexEngine::Events::OrvexEvent* event = EventFor(m_SuggestedPurchase))
        event->Invoke();
}

OrvexEngine::Events::OrvexEvent* cSuggestedPurchaseManager::EventFor(eSuggestedPurchaseType type) const
{
    using enum eSuggestedPurchaseType;
    switch (type)
    {
    case MAGNET:
        return m_Action_SuggestMagnet;
    case DOUBLE_AGENT:
        return m_Action_SuggestDoubleAgent;
    case CLOAK:
        return m_Action_SuggestCloak;
    case AREAS:
        return m_Action_SuggestArea;
    case SLOWMO:
        return m_Action_SuggestSlowmo;
    case JETPACK:
        return m_Action_SuggestJetpack;
    case SKIP_OBJECTIVE:
        return m_Action_SuggestMissionObjective;
    case BUY_CHARACTER:
        return m_Action_SuggestCharacter;
    case MULTIPLIER_GADGET:
        return m_Action_SuggestMultiplierGadget;
    // Types without an event of their own share the placeholder.
    default:
        return m_Action_Placeholder;
    }
}

void cSuggestedPurchaseManager::DetermineSuggestedPurchase()
{
    // Leaving here keeps m_SuggestedPurchase as the caller set it, which ShowSuggestedPopup reads
    // as nothing to offer.
    if (m_PurchaseOptions == nullptr || m_PurchaseOptions->m_Size == 0 || m_RunsSinceLastShown < m_RunFrequency)
        return;
    const int count = m_PurchaseOptions->m_Size;
    // Highest priority first.
    for (int i = count - 1; i >= 0; --i)
    {
        cSuggestedPurchaseOptions* option = SuggestionOptionAt(m_PurchaseOptions, i);
        if (option == nullptr)
            continue;
        // All of an option's rules must pass, and the loop stops at the first that fails. An
        // option with no rule list, or an empty one, passes.
        bool passes = true;
        if (option->m_Rules != nullptr)
            for (int r = 0; r < option->m_Rules->m_Size && passes; ++r)
                passes = DoesPassRuleSet(*static_cast<cSuggestedPurchaseRules**>(
                    Managed::ListElementAddress(option->m_Rules, r)));
        if (!passes)
            continue;
        // An option can pass its rules and still have nothing to suggest; the search then goes on
        // to the next lower priority.
        const eSuggestedPurchaseType suggestion = option->GetRandomPurchaseSuggestion();
        if (suggestion != kNoSuggestedPurchase)
        {
            m_SuggestedPurchase = suggestion;
            return;
        }
    }
    if (!m_PickRandomAsLastResort)
        return;
    // The last resort ignores rules and priorities. It is limited to ten draws, and empty slots or
    // options with nothing to suggest use them up too, so it can still end without a suggestion.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // Passing count as the upper end relies on the integer Range excluding it, which gives
        // indexes 0 to count - 1.
        cSuggestedPurchaseOptions* option = SuggestionOptionAt(m_PurchaseOptions, OrvexEngine::Random::Range(0, count));
        if (option == nullptr)
            continue;
        const eSuggestedPurchaseType suggestion = option->GetRandomPurchaseSuggestion();
        if (suggestion != kNoSuggestedPurchase)
        {
            m_SuggestedPurchase = suggestion;
            return;
        }
    }
}

bool cSuggestedPurchaseManager::DoesPassRuleSet(cSuggestedPurchaseRules* rule)
{
    // A missing rule (a hole in the scene's list) holds nothing back.
    if (rule == nullptr || rule->m_RuleType == kRuleAlwaysPasses)
        return true;
    // Stays 0 when there is no stats component or the rule type has no case below, and the
    // comparison still runs on it: less than 3 then passes, and greater than 3 fails.
    int32_t statistic = 0;
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        switch (rule->m_RuleType)
        {
            using enum eRuleType;
        case GEMS_COLLECTED:
            // Gems and distance are judged on the current game alone. The runs-since counters
            // below span several runs, so they are read from the all-time period.
            statistic = stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
            break;
        case DISTANCE_RUN:
            statistic = stats->GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME);
            break;
        case RUNS_SINCE_COMPLETED_OBJECTIVE:
            statistic = stats->GetIntStat(INTSTAT_RUNS_SINCE_MISSION_COMPLETED, STATPERIOD_ALL_TIME);
            break;
        case RUNS_SINCE_BOUGHT_CHARACTER:
            statistic = stats->GetIntStat(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, STATPERIOD_ALL_TIME);
            break;
        case RUNS_SINCE_CHANGED_AREA:
            statistic = stats->GetIntStat(INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, STATPERIOD_ALL_TIME);
            break;
        default:
            break;
        }
    const int32_t value = rule->m_Value;
    using enum eRuleComparison;
    // The statistic is always the left-hand side. For a distance rule with value 500, GREATER_THAN
    // fails at 500 and passes at 501, while GREATER_THAN_OR_EQUAL_TO already passes at 500.
    switch (rule->m_Comparison)
    {
    case EQUAL_TO:
        return statistic == value;
    case NOT_EQUAL_TO:
        return statistic != value;
    case LESS_THAN:
        return statistic < value;
    case LESS_THAN_OR_EQUAL_TO:
        return statistic <= value;
    case GREATER_THAN:
        return statistic > value;
    case GREATER_THAN_OR_EQUAL_TO:
        return statistic >= value;
    default:
        // An unknown comparison fails the rule, which holds its option back from the ordered
        // search.
        return false;
    }
}

Managed::StringObject* cSuggestedPurchaseManager::GetSuggestedPurchaseAsString()
{
    // Names the result of the latest attempt, including the case where nothing was chosen.
    return Managed::StringNew(GetSuggestedPurchaseTypeName(m_SuggestedPurchase));
}

void cSuggestedPurchaseManager::IncreaseRunCount()
{
    // Both counters rise together, but ShowSuggestedPopup sets only this one back to 0 when it has
    // something to offer.
    ++m_RunsSinceLastShown;
    ++m_CumulativeRunCounter;
}

void cSuggestedPurchaseManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSuggestedPurchaseManager;
    // The current suggestion and the two run counters are runtime state and are not serialised,
    // unlike the frequency, the two switches and the option list.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSuggestedPurchaseManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SuggestedPurchase", &M::m_SuggestedPurchase, state)
        .Field("m_RunFrequency", &M::m_RunFrequency)
        .Field("m_ShowOnFirstRun", &M::m_ShowOnFirstRun)
        .Field("m_PickRandomAsLastResort", &M::m_PickRandomAsLastResort)
        .Field("m_RunsSinceLastShown", &M::m_RunsSinceLastShown, state)
        .Field("m_CumulativeRunCounter", &M::m_CumulativeRunCounter, state)
        .Field("m_PurchaseOptions", &M::m_PurchaseOptions)
        .Field("m_Action_Placeholder", &M::m_Action_Placeholder)
        .Field("m_Action_SuggestArea", &M::m_Action_SuggestArea)
        .Field("m_Action_SuggestMagnet", &M::m_Action_SuggestMagnet)
        .Field("m_Action_SuggestJetpack", &M::m_Action_SuggestJetpack)
        .Field("m_Action_SuggestCloak", &M::m_Action_SuggestCloak)
        .Field("m_Action_SuggestSlowmo", &M::m_Action_SuggestSlowmo)
        .Field("m_Action_SuggestDoubleAgent", &M::m_Action_SuggestDoubleAgent)
        .Field("m_Action_SuggestCharacter", &M::m_Action_SuggestCharacter)
        .Field("m_Action_SuggestMissionObjective", &M::m_Action_SuggestMissionObjective)
        .Field("m_Action_SuggestMultiplierGadget", &M::m_Action_SuggestMultiplierGadget)
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::ShowSuggestedPopup>("ShowSuggestedPopup")
        .Method<&M::DetermineSuggestedPurchase>("DetermineSuggestedPurchase")
        .Method<&M::DoesPassRuleSet>("DoesPassRuleSet")
        .Method<&M::GetSuggestedPurchaseAsString>("GetSuggestedPurchaseAsString")
        .Method<&M::IncreaseRunCount>("IncreaseRunCount")
        .Method<&M::ResetRunCount>("ResetRunCount")
        .Method<&M::ShouldShowSuggestedPurchase>("ShouldShowSuggestedPurchase")
        .Method<&M::GetCumulativeRunTotal>("GetCumulativeRunTotal")
        .Done();
}
