/*
 * Keeps a behaviour's manager membership in step with its own switch and its game object's active
 * state. SetEnabled and AfterLoad both pass that active state to UpdateManagerState, which
 * compares it with m_AddedToManager and calls the virtual AddToManager or RemoveFromManager only
 * on a change. Deactivate leaves the managers directly, whatever the switch says. The fixed and
 * late bases join by linking a node they hold themselves.
 */
#include "Runtime/ObjectModel/Behaviour.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(Behaviour)

Behaviour::Behaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

Behaviour::~Behaviour() = default;

void Behaviour::Update() {}
void Behaviour::FixedUpdate() {}
void Behaviour::LateUpdate() {}
void Behaviour::AddToManager() {}
void Behaviour::RemoveFromManager() {}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object the behaviour counts as inactive: the switch is stored, but nothing is
    // joined.
    UpdateManagerState(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void Behaviour::UpdateManagerState(bool active)
{
    // The byte changes before the subclass runs, so a subclass that re-enters sees the new state.
    if (active)
    {
        // While active, membership has to equal the switch, so equal states need no work: enabled
        // 1 with added 0 joins, enabled 0 with added 1 leaves.
        if ((m_AddedToManager != 0) == (m_Enabled != 0))
            return;
        if (m_Enabled != 0)
        {
            m_AddedToManager = 1;
            AddToManager();
        }
        else
        {
            m_AddedToManager = 0;
            RemoveFromManager();
        }
        return;
    }
    if (m_AddedToManager != 0)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::AfterLoad(int mode)
{
    Component::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    UpdateManagerState(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void Behaviour::Deactivate(int)
{
    // m_Enabled stays untouched, so a later UpdateManagerState(true) can join again.
    if (m_AddedToManager != 0)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of the two bytes only the switch is transferred; AfterLoad works out the membership again.
    transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(Behaviour)

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

FixedPassBehaviour::FixedPassBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedNode(this)
{
}

void FixedPassBehaviour::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kSortKey);
}

void FixedPassBehaviour::RemoveFromManager()
{
    m_FixedNode.RemoveFromList();
}

LatePassBehaviour::LatePassBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_LateNode(this)
{
}

void LatePassBehaviour::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateNode, kSortKey);
}

void LatePassBehaviour::RemoveFromManager()
{
    m_LateNode.RemoveFromList();
}
