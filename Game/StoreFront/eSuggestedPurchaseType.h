#pragma once
// The kinds of purchase the game may suggest after a run, what a suggestion rule looks at and how
// it compares. -1 stands for "no suggestion" (and, as a rule type, for a rule that always passes).
// Scoped: the sound and menu tables use some of the same names.

#include <cstdint>

enum class eSuggestedPurchaseType : int32_t
{
    MAGNET = 0,
    DOUBLE_AGENT = 1,
    CLOAK = 2,
    AREAS = 3,
    AIRDROP = 4,
    SLOWMO = 5,
    JETPACK = 6,
    SKIP_OBJECTIVE = 7,
    BUY_CHARACTER = 8,
    MULTIPLIER_GADGET = 9,
};
inline constexpr int32_t kSuggestedPurchaseTypeCount = 10;
inline constexpr eSuggestedPurchaseType kNoSuggestedPurchase = static_cast<eSuggestedPurchaseType>(-1);
// The members' names, by value.
inline constexpr const char* kSuggestedPurchaseTypeNames[kSuggestedPurchaseTypeCount] = {
    "MAGNET", "DOUBLE_AGENT", "CLOAK", "AREAS", "AIRDROP", "SLOWMO", "JETPACK", "SKIP_OBJECTIVE", "BUY_CHARACTER",
    "MULTIPLIER_GADGET"};

enum class eRuleType : int32_t
{
    GEMS_COLLECTED = 0,
    DISTANCE_RUN = 1,
    RUNS_SINCE_COMPLETED_OBJECTIVE = 2,
    RUNS_SINCE_BOUGHT_CHARACTER = 3,
    RUNS_SINCE_CHANGED_AREA = 4,
};

enum class eRuleComparison : int32_t
{
    EQUAL_TO = 0,
    NOT_EQUAL_TO = 1,
    LESS_THAN = 2,
    LESS_THAN_OR_EQUAL_TO = 3,
    GREATER_THAN = 4,
    GREATER_THAN_OR_EQUAL_TO = 5,
};

// The member's name ("AIRDROP"), or the value in decimal for any other.
const char* GetSuggestedPurchaseTypeName(eSuggestedPurchaseType type);
inline constexpr eRuleType kRuleAlwaysPasses = static_cast<eRuleType>(-1);

void RegisterManagedClass(eSuggestedPurchaseType*);
void RegisterManagedClass(eRuleType*);
void RegisterManagedClass(eRuleComparison*);
