/*
 * Keeps the enabled probe groups in a circular doubly linked list whose links live inside the
 * components, so listing and unlisting allocate nothing. AddToManager puts a component's node in
 * and RemoveFromManager takes it out; the head from GetLightProbeGroupList is a sentinel without
 * an owner.
 */
#include "Runtime/SceneLighting/LightProbeGroup.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(LightProbeGroup)

namespace
{
// The object model cannot see this class: this module provides the class table's line 220.
const bool s_LightProbeGroupProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{
        LightProbeGroup::kClassID, &LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Circular from the start, so the first group needs no set-up call.
struct LightProbeGroupListHead
{
    LightProbeGroupNode node;
    LightProbeGroupListHead() { node.next = node.previous = &node; }
    ~LightProbeGroupListHead() { node.next = node.previous = nullptr; }
};
} // namespace

LightProbeGroupNode& GetLightProbeGroupList()
{
    static LightProbeGroupListHead s_Head;
    return s_Head.node;
}

void LightProbeGroupNode::InsertAfterHead(LightProbeGroupNode& head)
{
    if (this == &head)
        return;
    // Unlinking first lets a listed group be added again without breaking the ring; it just moves
    // to the front.
    Unlink();
    next = head.next;
    previous = &head;
    head.next->previous = this;
    head.next = this;
}

void LightProbeGroupNode::Unlink()
{
    if (next == nullptr)
        return;
    next->previous = previous;
    previous->next = next;
    next = previous = nullptr;
}

LightProbeGroup::LightProbeGroup(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_ListNode.owner = this;
}

// Does not unlink the node, so RemoveFromManager has to run before a listed group is destroyed.
LightProbeGroup::~LightProbeGroup() = default;

template <class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVEX_IMPLEMENT_TRANSFER(LightProbeGroup)

void LightProbeGroup::AddToManager()
{
    m_ListNode.InsertAfterHead(GetLightProbeGroupList());
}

void LightProbeGroup::RemoveFromManager()
{
    m_ListNode.Unlink();
}
