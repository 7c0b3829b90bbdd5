#include "Runtime/SceneLighting/WindZone.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(WindZone)

namespace
{
// The class table's line 182 is a placeholder in the object model, which cannot see this class.
const bool s_WindZoneProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{WindZone::kClassID, &WindZone::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Circular from the start; at shutdown the zones still listed are let go, not touched otherwise.
struct WindZoneListHead
{
    WindZoneNode node;
    WindZoneListHead() { node.next = node.previous = &node; }
    ~WindZoneListHead()
    {
        WindZoneNode* n = node.next;
        while (n != nullptr && n != &node)
        {
            WindZoneNode* following = n->next;
            n->next = n->previous = nullptr;
            n = following;
        }
        node.next = node.previous = nullptr;
    }
};
} // namespace

WindZoneNode& GetWindZoneList()
{
    static WindZoneListHead s_Head;
    return s_Head.node;
}

void WindZoneNode::InsertBeforeHead(WindZoneNode& head)
{
    if (this == &head)
        return;
    Unlink();
    next = &head;
    previous = head.previous;
    head.previous->next = this;
    head.previous = this;
}

void WindZoneNode::Unlink()
{
    if (next == nullptr)
        return;
    next->previous = previous;
    previous->next = next;
    next = previous = nullptr;
}

WindZone::WindZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_ListNode.owner = this;
}

WindZone::~WindZone() = default;

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

ORVEX_IMPLEMENT_TRANSFER(WindZone)

void WindZone::AddToManager()
{
    m_ListNode.InsertBeforeHead(GetWindZoneList());
}

void WindZone::RemoveFromManager()
{
    m_ListNode.Unlink();
}

void WindZone::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    m_ListNode.Unlink();
}
