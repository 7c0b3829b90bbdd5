#pragma once
// The scene-edited records of the suggested purchases: one rule (a statistic compared with a
// value) and one option (a rule set with the kinds it may suggest, and when it last suggested
// each). An option's run counts live only in memory and start afresh at every launch.

#include "Game/StoreFront/eSuggestedPurchaseType.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

struct cSuggestedPurchaseRules : Managed::ObjectHeader
{
    eRuleType m_RuleType = eRuleType::GEMS_COLLECTED; // -1 always passes
    eRuleComparison m_Comparison = eRuleComparison::EQUAL_TO;
    int32_t m_Value = 0;

    static void RegisterManagedClass();
};

struct cSuggestedPurchaseOptions : Managed::ObjectHeader
{
    // Editing label only ("Name doesn't matter, it's just to make things nicer when editing").
    Managed::StringObject* m_OptionName = nullptr;
    // "Priority or rule, higher number = higher priority".
    int32_t m_Priority = 1;
    Managed::List<cSuggestedPurchaseRules*>* m_Rules = nullptr;       // all must pass
    Managed::List<eSuggestedPurchaseType>* m_Suggestions = nullptr;   // the kinds it may suggest
    int32_t m_AllowSameSuggestionAfterNoRuns = 5;
    // Per kind, the cumulative run at which this option last suggested it (0 = never); -1 marks a
    // kind the option does not list. m_EntryOrder holds the listed kinds in first-listed order.
    int32_t m_PreviousSuggestions[kSuggestedPurchaseTypeCount];
    int32_t m_EntryOrder[kSuggestedPurchaseTypeCount];
    int32_t m_EntryCount = 0;

    cSuggestedPurchaseOptions();

    // Enters every listed kind with 0 (a kind listed twice once; an unknown value is never
    // available, so it is left out).
    void SetupSuggestions();
    // A random available kind not suggested by this option in its last m_AllowSameSuggestionAfterNoRuns
    // runs, recorded at the manager's cumulative run count; -1 when there is none.
    eSuggestedPurchaseType GetRandomPurchaseSuggestion();
    static bool IsOptionAvailableForPurchase(eSuggestedPurchaseType type);
    // The run count stored for a kind; -1 when the option does not list it.
    int32_t GetPreviousSuggestion(eSuggestedPurchaseType type) const;

    static void RegisterManagedClass();
};
