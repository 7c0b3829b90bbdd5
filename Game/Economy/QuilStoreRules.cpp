// cQuilStoreManager's always-have rules and the level-progress record of the runs.

#include "Game/Economy/QuilStoreManager.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"

#include <string>

namespace Quillon
{
using namespace KestroKit;
using LevelUp::KestroLevelUp;
using LevelUp::Level;

namespace
{
// Turns a missing level into the managed null reference exception, so that the catch blocks in
// recordLevelAction and replayLevelAction log it. A plain null dereference would get past those
// handlers.
Level* LevelOrRaise(Managed::StringObject* levelID)
{
    Level* level = KestroLevelUp::GetLevel(levelID);
    if (level == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return level;
}

// What the failure line names for each action.
const char* ActionName(eLevelUpAction action)
{
    switch (action)
    {
    case LEVEL_START:
        return "start";
    case LEVEL_PAUSE:
        return "pause";
    case LEVEL_END:
    case LEVEL_END_AND_COMPLETE:
        return "end";
    case LEVEL_COMPLETED:
        return "completion";
    case LEVEL_INC_SCORE:
        return "score";
    }
    // Reached only by a value outside the enum, since every named action returns above.
    return "action";
}

// LEVEL_END_AND_COMPLETE on level "cave" logs "Unable to find and log end of level cave". The
// caught exception's own message is not part of the line.
void LogLevelFailure(eLevelUpAction action, Managed::StringObject* levelID)
{
    const std::string line = std::string("Unable to find and log ") + ActionName(action) + " of level " +
                             Internal::ToUTF8(levelID);
    OrvexEngine::Debug::LogError(Managed::StringNew(line.c_str()));
}

// An exception may carry no message; its class name is logged instead, so the line still says what
// kind of failure it was.
void LogRuleFailure(Managed::ExceptionObject* exception)
{
    Managed::StringObject* message = exception->m_Message;
    if (message == nullptr)
        message = Managed::StringNew(Managed::ObjectGetClass(exception)->m_Name);
    OrvexEngine::Debug::LogError(message);
}
} // namespace

void RegisterManagedClass(eLevelUpAction*)
{
    Managed::ClassBuilder<eLevelUpAction>(kGameAssemblyFileName, "Quillon", "eLevelUpAction").Done();
}

// For actions without a score. The empty string, not null, goes into m_ScoreType, although the
// callers pass null as the score type of such actions.
sQueuedLevelUpActions* sQueuedLevelUpActions::New(eLevelUpAction action, Managed::StringObject* levelID)
{
    return New(action, levelID, Managed::StringNew(""), 0);
}

sQueuedLevelUpActions* sQueuedLevelUpActions::New(eLevelUpAction action, Managed::StringObject* levelID,
                                                  Managed::StringObject* scoreType, int32_t incScore)
{
    auto* entry =
        static_cast<sQueuedLevelUpActions*>(Managed::ObjectNewConstructed(Managed::ClassOf<sQueuedLevelUpActions>()));
    entry->m_Action = action;
    entry->m_LevelID = levelID;
    entry->m_ScoreType = scoreType;
    entry->m_IncScore = incScore;
    return entry;
}

void sQueuedLevelUpActions::RegisterManagedClass()
{
    using namespace Managed;
    using Q = sQueuedLevelUpActions;
    ClassBuilder<Q>(kGameAssemblyFileName, "Quillon", "sQueuedLevelUpActions")
        .Field("m_Action", &Q::m_Action)
        .Field("m_LevelID", &Q::m_LevelID)
        .Field("m_ScoreType", &Q::m_ScoreType)
        .Field("m_IncScore", &Q::m_IncScore)
        .Done();
}

void RegisterManagedClass(sAlwayHaveItemRuleInfo*)
{
    using namespace Managed;
    ClassBuilder<sAlwayHaveItemRuleInfo>(kGameAssemblyFileName, "Quillon", "sAlwayHaveItemRuleInfo")
        .Field("why", &sAlwayHaveItemRuleInfo::why)
        .Field("bEquipWhenGiving", &sAlwayHaveItemRuleInfo::bEquipWhenGiving)
        .Done();
}

sStandingOrders* sStandingOrders::New()
{
    return static_cast<sStandingOrders*>(Managed::ObjectNewConstructed(Managed::ClassOf<sStandingOrders>()));
}

// A linear search by id. Setting A, then B, then A again leaves A (with the new rule) before B.
// The returned reference points into the vector, so a later append can invalidate it; copy the
// rule before running anything that may add another.
const sStandingOrders::Rule& sStandingOrders::Set(const std::string& itemId, Managed::ObjectHeader* rule)
{
    for (Rule& existing : m_alwaysHaveItem)
        if (existing.first == itemId)
        {
            existing.second = rule;
            return existing;
        }
    return m_alwaysHaveItem.emplace_back(itemId, rule);
}

void sStandingOrders::RegisterManagedClass()
{
    Managed::ClassBuilder<sStandingOrders>(kGameAssemblyFileName, "Quillon", "sStandingOrders").Done();
}

sStandingOrders* cQuilStoreManager::StandingOrders()
{
    if (m_StandingOrders == nullptr)
        m_StandingOrders = sStandingOrders::New();
    return m_StandingOrders;
}

// Made on first use, with room for 2000 entries reserved up front; a longer backlog makes the list
// grow.
Managed::List<sQueuedLevelUpActions*>* cQuilStoreManager::QueuedLevelUpActions()
{
    if (m_QueuedLevelUpActions == nullptr)
        m_QueuedLevelUpActions = static_cast<Managed::List<sQueuedLevelUpActions*>*>(Managed::ListNew(
            Managed::ClassOf<Managed::List<sQueuedLevelUpActions*>>(), m_InitialQueuedLevelUpActions));
    return m_QueuedLevelUpActions;
}

void cQuilStoreManager::AddRule_alwaysHaveItem(Managed::StringObject* itemId, Managed::StringObject* why,
                                               bool bEquipWhenGiving)
{
    const sAlwayHaveItemRuleInfo info{why, bEquipWhenGiving};
    const std::string id = Internal::ToUTF8(itemId);
    // Copied, not bound by reference: applying the rule raises OnGiveItemForFree, and a listener
    // that adds a rule could move the vector's storage.
    const sStandingOrders::Rule rule =
        StandingOrders()->Set(id, Managed::Box(Managed::ClassOf<sAlwayHaveItemRuleInfo>(), &info));
    // The rule is already stored, so returning here only puts it off until the kit's first
    // initialised report or the end of the sync.
    if (!m_KestroInitialised || IsWaitingForKestroSync())
        return;
    // Not caught here, unlike in applyAllRules: a failure for this one rule reaches the caller,
    // with the rule still in the list.
    applyRule_alwaysHaveItem(rule);
}

void cQuilStoreManager::KestroHasBeenInitialised()
{
    // The flag is set before the rules run, so a rule added by a listener during the gifts passes
    // the check in AddRule_alwaysHaveItem and is applied at once. A repeated report finds the flag
    // set and applies nothing.
    const bool was = m_KestroInitialised;
    m_KestroInitialised = true;
    if (!was && !IsWaitingForKestroSync())
        applyAllRules();
}

void cQuilStoreManager::applyAllRules()
{
    // A snapshot: a rule's gift may add rules (through the game's listeners).
    const KestroKit::TracedVector<sStandingOrders::Rule> rules = StandingOrders()->m_alwaysHaveItem;
    for (const sStandingOrders::Rule& rule : rules)
    {
        // One bad rule (an id the catalogue lacks) must not stop the others, nor what follows.
        try
        {
            applyRule_alwaysHaveItem(rule);
        }
        catch (const Managed::ManagedException& raised)
        {
            LogRuleFailure(raised.Get());
        }
    }
}

// Reads and changes the kit's inventory directly, past the gate for store actions and the pending
// overlay, so callers must make sure that no sync is being waited for.
void cQuilStoreManager::applyRule_alwaysHaveItem(const sStandingOrders::Rule& rule)
{
    const auto info = Managed::UnboxAs<sAlwayHaveItemRuleInfo>(rule.second);
    // Any balance other than 0 ends the rule, which makes repeated runs harmless: at 0 one item is
    // given, at 1 the next run stops here. An item already owned is therefore not equipped either,
    // even with bEquipWhenGiving set.
    if (StoreInventory::GetItemBalance(rule.first) != 0)
        return;
    StoreInventory::GiveItem(rule.first, 1);
    OnGiveItemForFree.Raise(Managed::StringNew(rule.first.c_str()),
                            info.why != nullptr ? info.why : Managed::StringNew("anonymous store rule"));
    // Comes last, since the item must be owned before it is equipped. Listeners have been told of
    // the gift by now, and a failure here does not take it back.
    if (info.bEquipWhenGiving)
        StoreInventory::EquipVirtualGood(rule.first);
}

void cQuilStoreManager::LevelUpStartLevel(Managed::StringObject* levelID)
{
    recordLevelAction(LEVEL_START, levelID, nullptr, 0);
}

void cQuilStoreManager::LevelUpPauseLevel(Managed::StringObject* levelID)
{
    recordLevelAction(LEVEL_PAUSE, levelID, nullptr, 0);
}

void cQuilStoreManager::LevelUpEndLevel(Managed::StringObject* levelID, bool completed)
{
    // The completed flag is folded into the action itself, so a queued entry needs no extra field
    // for it.
    recordLevelAction(completed ? LEVEL_END_AND_COMPLETE : LEVEL_END, levelID, nullptr, 0);
}

void cQuilStoreManager::LevelUpCompleteLevel(Managed::StringObject* levelID)
{
    recordLevelAction(LEVEL_COMPLETED, levelID, nullptr, 0);
}

void cQuilStoreManager::LevelUpIncScore(Managed::StringObject* levelID, Managed::StringObject* scoreType, int32_t incValue)
{
    recordLevelAction(LEVEL_INC_SCORE, levelID, scoreType, incValue);
}

// Nothing managed escapes from here: the lookup, the action and the queueing share one try block,
// so a progress failure cannot interrupt the run that reports it.
void cQuilStoreManager::recordLevelAction(eLevelUpAction action, Managed::StringObject* levelID,
                                          Managed::StringObject* scoreType, int32_t incScore)
{
    try
    {
        // Checked before queueing too, so an unknown level never takes up a place in the queue.
        if (KestroLevelUp::GetLevel(levelID) == nullptr)
            return;
        const bool score = action == LEVEL_INC_SCORE;
        // Before the first state sync has ended, actions are queued even when nothing is syncing.
        if (m_KestroSyncState == NONE && !m_WaitingAfterSyncFinished && m_HaveCompletedAStateSync)
        {
            if (score)
                LevelUpDoAction(action, levelID, scoreType, incScore);
            else
                LevelUpDoAction(action, levelID);
            return;
        }
        sQueuedLevelUpActions* entry = score ? sQueuedLevelUpActions::New(action, levelID, scoreType, incScore)
                                             : sQueuedLevelUpActions::New(action, levelID);
        Managed::ListAdd(QueuedLevelUpActions(), &entry);
    }
    catch (const Managed::ManagedException&)
    {
        LogLevelFailure(action, levelID);
    }
}

// Does not look at the sync state again. A level that was known when queued but is gone now raises
// in LevelOrRaise and is logged, where recordLevelAction would have dropped it silently.
void cQuilStoreManager::replayLevelAction(sQueuedLevelUpActions* entry)
{
    try
    {
        if (entry->m_Action == LEVEL_INC_SCORE)
            LevelUpDoAction(entry->m_Action, entry->m_LevelID, entry->m_ScoreType, entry->m_IncScore);
        else
            LevelUpDoAction(entry->m_Action, entry->m_LevelID);
    }
    catch (const Managed::ManagedException&)
    {
        LogLevelFailure(entry->m_Action, entry->m_LevelID);
    }
}

// The state is read when the action runs, not when it was queued, so replayed entries must keep
// their order: a start, a pause and an end each see the state left by the one before.
void cQuilStoreManager::LevelUpDoAction(eLevelUpAction action, Managed::StringObject* levelID)
{
    switch (action)
    {
    case LEVEL_START:
        // A start on a level that is already running is skipped, so a doubled report does not
        // start it twice.
        if (LevelOrRaise(levelID)->get_State() != LevelUp::Running)
            LevelOrRaise(levelID)->Start();
        break;
    case LEVEL_PAUSE:
        if (LevelOrRaise(levelID)->get_State() == LevelUp::Running)
            LevelOrRaise(levelID)->Pause();
        break;
    case LEVEL_END:
    case LEVEL_END_AND_COMPLETE:
    {
        const LevelUp::LevelState state = LevelOrRaise(levelID)->get_State();
        // A paused level can be ended without resuming it; in any other state the end is dropped,
        // and the completion that LEVEL_END_AND_COMPLETE carries is dropped with it.
        if (state == LevelUp::Running || state == LevelUp::Paused)
            LevelOrRaise(levelID)->End(action == LEVEL_END_AND_COMPLETE);
        break;
    }
    // No state check here, unlike the other actions: completion is set even on a level that was
    // never started.
    case LEVEL_COMPLETED:
        LevelOrRaise(levelID)->SetCompleted(true);
        break;
    // Without a score type and amount there is nothing to add; scores go through the four-argument
    // overload.
    case LEVEL_INC_SCORE:
        break;
    }
}

void cQuilStoreManager::LevelUpDoAction(eLevelUpAction action, Managed::StringObject* levelID,
                                        Managed::StringObject* scoreType, int32_t incScore)
{
    // Any other action is ignored here. The amount is widened to double, which holds every int32_t
    // exactly.
    if (action == LEVEL_INC_SCORE)
        LevelOrRaise(levelID)->IncScore(scoreType, static_cast<double>(incScore));
}
} // namespace Quillon
