/*
 * Gives components their defaults and ties each one to its game object through one raw pointer.
 * Name, activity, Transform lookup and messages are all forwarded through that pointer, and most
 * of these calls accept a null one. Transfer stores the link as an instance ID, and
 * CheckConsistency repairs the other side, the game object's list.
 */
#include "Runtime/ObjectModel/Component.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cassert>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Component)

Component::Component(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

Component::~Component() = default;

int Component::GetMessageInterest()
{
    return 0;
}

void Component::SetMessageInterest(int) {}

void Component::WillDestroy() {}

void Component::Deactivate(int) {}

void Component::AfterLoad(int) {}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // An index of -1 means the pointer is set but the list lacks this component, so the entry is
    // added and the pointer stays.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    std::string message = std::string("CheckConsistency: GameObject does not reference component ") +
                          GetClassName() + ". Fixing.";
    ErrorStringObject(message.c_str(), GetInstanceID());
    m_GameObject->AddComponentEntry(*this);
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    // The name is shared: for a component clone on "Door", AppendCloneToName renames the whole
    // game object to "Door(Clone)".
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

GameObject& Component::GetGameObject() const
{
    // The assert disappears under NDEBUG, so callers, including those of GetTransform, must know
    // that a game object is set.
    assert(m_GameObject != nullptr);
    return *m_GameObject;
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy();
}

Transform& Component::GetTransform() const
{
    return GetGameObject().GetTransform();
}

Transform* Component::QueryTransform() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryTransform() : nullptr;
}

Component* Component::QueryComponentByClassID(int classID) const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponentByClassID(classID) : nullptr;
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

namespace
{
constexpr TransferMetaFlags kGameObjectLinkFlags = TransferMetaFlags(0x10041);
} // namespace

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A clone's link is already set by CopyGameObjectSubtree, so the write, read and remap passes
    // of CopyFieldValues all leave it alone.
    if ((transfer.GetFlags() & kIsCloningObject) != 0)
        return;
    PPtr<GameObject> reference(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0);
    transfer.Transfer(reference, "m_GameObject", kGameObjectLinkFlags);
    // The pointer is replaced only when the transfer delivered an ID; a plain write, or a safe
    // read that did not read the field, keeps the current link.
    bool storeBack = false;
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        storeBack = transfer.IsReadingPPtr();
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        storeBack = transfer.DidReadLastField();
    else
        storeBack = transfer.IsReading();
    if (storeBack)
        m_GameObject = ResolveReferenceOnReadAs<GameObject>(reference.GetInstanceID(), transfer.GetFlags());
}

ORVEX_IMPLEMENT_TRANSFER(Component)
