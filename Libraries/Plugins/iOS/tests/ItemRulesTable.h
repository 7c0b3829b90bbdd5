#pragma once
// The item rules that both sides of the store kit keep, one row per step, with a column for each
// point where the script side's rules differ from the native ones. The native and the script
// tests both run these rows, so neither copy of the rules can drift unnoticed. The rows work on
// the test catalogues' "life" (lifetime, starts at 0), "su" (single use, starts at 0), a pack of
// 5 "su" and the category goods "eqA" and "eqB" of "cat" plus a category good in no category.

#include <cstdint>

namespace ItemRulesTable
{
enum class Step
{
    LifetimeGiveFive,  // give 5 of "life" at balance 0
    LifetimeGiveAgain, // give 1 more
    LifetimeTakeThree, // take 3 at balance 1
    LifetimeTakeAtZero,
    PackGiveTwo,       // give 2 packs
    PackOwnBalance,    // the pack's own balance read
    PackReset,         // reset the pack to 4
    EquipWithoutCategory,
};

// Where the purchase-started event goes relative to looking the price item up.
enum class StartedEvent
{
    BeforePriceLookup,
    AfterPriceLookup,
};

struct Row
{
    Step m_Step;
    const char* m_Name;
    int32_t m_Answer;       // what the operation returns (0 for none)
    int32_t m_Stored;       // the subject's stored balance afterwards ("su" for a pack)
    int32_t m_NativePackOwn; // native only: the pack's own stored balance afterwards (kept from the reset)
    bool m_NativeLine;      // the native side logs a line for this step
    bool m_ScriptLine;      // the script side logs a line for this step
    int32_t m_NativeAnswer; // where the native answer differs (else m_Answer)
    bool m_NativeEquipped;  // equip steps: the good ends up equipped natively
    bool m_ScriptEquipped;  // ... and on the script side
};

inline constexpr int32_t kSame = -1000;

inline constexpr Row kRows[] = {
    {Step::LifetimeGiveFive, "lifetime give 5 at 0 stores 1", 1, 1, 0, true, true, kSame, false, false},
    {Step::LifetimeGiveAgain, "lifetime give again answers 1, writes nothing", 1, 1, 0, false, false, kSame, false,
     false},
    {Step::LifetimeTakeThree, "lifetime take 3 removes exactly 1", 0, 0, 0, false, false, kSame, false, false},
    {Step::LifetimeTakeAtZero, "lifetime take at 0 answers 0", 0, 0, 0, false, false, kSame, false, false},
    {Step::PackGiveTwo, "pack give 2 adds 10 of su", 10, 10, 0, false, false, kSame, false, false},
    // Script: an error line and 0; native: the pack's own (empty) balance.
    {Step::PackOwnBalance, "pack's own balance", 0, 10, 0, false, true, kSame, false, false},
    // Script: refused with an error line; native: sets a balance under the pack's id.
    {Step::PackReset, "pack reset", 0, 10, 4, false, true, 4, false, false},
    // Script: the error line and not equipped; native: the line, then equipped.
    {Step::EquipWithoutCategory, "category equip without a category", 0, 1, 4, true, true, kSame, true, false},
};

// The other goods of a category are unequipped with the caller's notify (script) or always
// notifying (native).
inline constexpr bool kScriptPassesNotifyToOthers = true;
inline constexpr bool kNativePassesNotifyToOthers = false;

inline constexpr StartedEvent kScriptStarted = StartedEvent::AfterPriceLookup;
inline constexpr StartedEvent kNativeStarted = StartedEvent::BeforePriceLookup;
} // namespace ItemRulesTable
