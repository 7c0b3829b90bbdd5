/*
 * Runs the per-frame passes over intrusive circular lists, so joining and leaving a list only
 * relinks a node that the behaviour side owns. AddBehaviour puts a node on the pending list of its
 * key; the next CommonUpdate splices pending into active, then drains each active list through a
 * local working list while calling the operation. The four global managers share this code and
 * differ in the operation they pass. They exist only between CreateBehaviourManagers and
 * DestroyBehaviourManagers, and the getters assert that.
 */
#include "Runtime/ObjectModel/BehaviourManager.h"

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>

// The two list heads of one sort key. They need InitHead before use, because a fresh node has null
// links and an empty head must point at itself.
struct BaseBehaviourManager::KeyLists
{
    BehaviourListNode active;
    BehaviourListNode pending;
};

void BehaviourListNode::RemoveFromList()
{
    // Null links mean the node is in no list, which makes a repeated removal harmless.
    if (m_Next == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& position)
{
    // Unlinking comes first because it can change position's own links when the two are
    // neighbours. The position must be another node that is already linked.
    RemoveFromList();
    m_Prev = position.m_Prev;
    m_Next = &position;
    position.m_Prev->m_Next = this;
    position.m_Prev = this;
}

// The target's old links are overwritten unread, so it has to be empty; it must also be
// initialised already, since an empty source returns without touching it.
void BehaviourListNode::MoveListTo(BehaviourListNode& to)
{
    if (IsEmptyListHead())
        return;
    to.m_Next = m_Next;
    to.m_Prev = m_Prev;
    m_Next->m_Prev = &to;
    m_Prev->m_Next = &to;
    InitAsListHead();
}

void BaseBehaviourManager::InitHead(BehaviourListNode& head)
{
    head.m_Prev = &head;
    head.m_Next = &head;
}

void BaseBehaviourManager::AppendTail(BehaviourListNode& head, BehaviourListNode& node)
{
    node.RemoveFromList();
    node.m_Prev = head.m_Prev;
    node.m_Next = &head;
    head.m_Prev->m_Next = &node;
    head.m_Prev = &node;
}

void BaseBehaviourManager::SpliceToTail(BehaviourListNode& from, BehaviourListNode& to)
{
    if (IsEmptyList(from))
        return;
    // With A, B in the target and C, D in the source, B is linked to C and D to the target head,
    // giving A, B, C, D. The old tail is read before to.m_Prev is replaced.
    BehaviourListNode* first = from.m_Next;
    BehaviourListNode* last = from.m_Prev;
    first->m_Prev = to.m_Prev;
    to.m_Prev->m_Next = first;
    last->m_Next = &to;
    to.m_Prev = last;
    InitHead(from);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        KeyLists* lists = entry.second;
        for (BehaviourListNode* head : {&lists->active, &lists->pending})
        {
            // Behaviours outliving the manager must not point at its heads.
            while (head->m_Next != head)
                head->m_Next->RemoveFromList();
            // An emptied head still links to itself; this sets its links to null before it is
            // deleted.
            head->RemoveFromList();
        }
        ORVEX_DELETE(lists, kMemBaseObject);
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int sortKey)
{
    auto found = m_Lists.find(sortKey);
    if (found == m_Lists.end())
    {
        KeyLists* lists = ORVEX_NEW(KeyLists, kMemBaseObject);
        InitHead(lists->active);
        InitHead(lists->pending);
        found = m_Lists.emplace(sortKey, lists).first;
    }
    // Joining through pending means a behaviour added during a pass gets its first call in the
    // next one. If its new key is higher than the running one, this pass still reaches that key
    // but finds its active list empty.
    AppendTail(found->second->pending, node);
}

void BaseBehaviourManager::IntegratePending()
{
    for (auto& entry : m_Lists)
        SpliceToTail(entry.second->pending, entry.second->active);
}

int BaseBehaviourManager::CountBehaviours() const
{
    int count = 0;
    for (const auto& entry : m_Lists)
    {
        for (const BehaviourListNode* head : {&entry.second->active, &entry.second->pending})
        {
            for (const BehaviourListNode* n = head->m_Next; n != head; n = n->m_Next)
                ++count;
        }
    }
    return count;
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*operation)())
{
    IntegratePending();
    // Keys are never removed, so the iterator stays valid while behaviours add new keys.
    for (auto& entry : m_Lists)
    {
        KeyLists& lists = *entry.second;
        // The working list holds what is still to be visited; a behaviour removed meanwhile is
        // unlinked from it by its own node and so simply never comes up.
        BehaviourListNode working;
        InitHead(working);
        SpliceToTail(lists.active, working);
        while (!IsEmptyList(working))
        {
            BehaviourListNode* node = working.m_Next;
            // The node goes back to the active list before its call, so the behaviour may remove
            // itself during the call, and the node is not touched afterwards. Appending one by one
            // also keeps the joining order.
            AppendTail(lists.active, *node);
            (node->GetOwner()->*operation)();
        }
        // Leave the stack head out of any ring (it was emptied above).
        working.m_Prev = nullptr;
        working.m_Next = nullptr;
    }
}

void BehaviourManager::UpdateAll()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::UpdateAll()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::UpdateAll()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BehaviourManager& GetBehaviourManager()
{
    assert(s_BehaviourManager != nullptr && "Behaviour's class initialisation creates the managers");
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    assert(s_FixedBehaviourManager != nullptr && "Behaviour's class initialisation creates the managers");
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    assert(s_LateBehaviourManager != nullptr && "Behaviour's class initialisation creates the managers");
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    assert(s_UpdateManager != nullptr && "Behaviour's class initialisation creates the managers");
    return *s_UpdateManager;
}

void CreateBehaviourManagers()
{
    // The four managers are made and freed together, so this one pointer stands for all of them
    // and a second call does nothing.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = ORVEX_NEW(BehaviourManager, kMemBaseObject);
    s_FixedBehaviourManager = ORVEX_NEW(FixedBehaviourManager, kMemBaseObject);
    s_LateBehaviourManager = ORVEX_NEW(LateBehaviourManager, kMemBaseObject);
    s_UpdateManager = ORVEX_NEW(UpdateManager, kMemBaseObject);
}

void DestroyBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        return;
    ORVEX_DELETE(s_BehaviourManager, kMemBaseObject);
    ORVEX_DELETE(s_FixedBehaviourManager, kMemBaseObject);
    ORVEX_DELETE(s_LateBehaviourManager, kMemBaseObject);
    ORVEX_DELETE(s_UpdateManager, kMemBaseObject);
    // Cleared pointers let BehaviourManagersExist answer false and allow the managers to be
    // created again.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}

bool BehaviourManagersExist()
{
    return s_BehaviourManager != nullptr;
}
