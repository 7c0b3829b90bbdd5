#pragma once
// The per-frame behaviour lists. Each manager keeps, per integer sort key, an active list and a
// pending list of behaviours; a pass integrates the pending lists and then calls one operation on
// every active behaviour, keys ascending, in joining order within a key. Behaviours may add or
// remove any behaviour (themselves included) while a pass runs.

#include "Runtime/ObjectModel/Memory/stl_allocator.h"

#include <cstdint>
#include <functional>
#include <map>

class Behaviour;

// An intrusive node of a circular doubly linked list; a list head is a node without owner.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Owner(owner) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    // Unlinks the node from whatever list holds it and clears its links; an unlinked node stays as it is.
    void RemoveFromList();
    bool IsInList() const { return m_Next != nullptr; }
    Behaviour* GetOwner() const { return m_Owner; }

    // For lists kept outside the managers. A head links to itself when empty.
    void InitAsListHead() { m_Prev = m_Next = this; }
    bool IsEmptyListHead() const { return m_Next == this; }
    BehaviourListNode* GetNext() const { return m_Next; }
    // Links this node in just before `position` (at the tail when `position` is a head), unlinking
    // it first.
    void InsertBefore(BehaviourListNode& position);
    // Moves every node of this head's list to the empty head `to`; this list is left empty.
    void MoveListTo(BehaviourListNode& to);

private:
    friend class BaseBehaviourManager;
    BehaviourListNode* m_Prev = nullptr;
    BehaviourListNode* m_Next = nullptr;
    Behaviour* m_Owner;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Frees the list heads of every key; the behaviours are not touched (their nodes are unlinked).
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The manager's pass.
    virtual void Update() = 0;

    // Appends the node to the pending list of the key (the key's heads are made on first use).
    void AddBehaviour(BehaviourListNode& node, int sortKey);
    // Moves every pending list, keys ascending, to the tail of its active list.
    void IntegratePending();

    // How many behaviours the active and pending lists hold (tests and diagnostics).
    int CountBehaviours() const;
    // How many distinct keys were ever used.
    int GetKeyCount() const { return int(m_Lists.size()); }

protected:
    // The common pass: integrate, then call `operation` on every active behaviour.
    void CommonUpdate(void (Behaviour::*operation)());

private:
    struct KeyLists;
    static void InitHead(BehaviourListNode& head);
    static void AppendTail(BehaviourListNode& head, BehaviourListNode& node);
    static bool IsEmptyList(const BehaviourListNode& head) { return head.m_Next == &head; }
    static void SpliceToTail(BehaviourListNode& from, BehaviourListNode& to);

    using KeyMap = std::map<int, KeyLists*, std::less<int>,
                            stl_allocator<std::pair<const int, KeyLists*>, kMemBaseObject>>;
    KeyMap m_Lists;
};

// Calls Behaviour::Update once per frame (the regular update).
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdateAll(); }
    void UpdateAll();
};

// Calls Behaviour::FixedUpdate once per fixed time step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdateAll(); }
    void UpdateAll();
};

// Calls Behaviour::LateUpdate once per frame, after the regular update.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdateAll(); }
    void UpdateAll();
};

// Calls Behaviour::Update at a later point of the frame; no engine class joins it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The global managers, made by Behaviour's class initialisation and freed by its clean-up.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
bool BehaviourManagersExist();
