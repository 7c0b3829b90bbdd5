/*
 * Tells the UI below a game object when its group's alpha or flags change, and works out the
 * combined alpha of nested groups. The setters and the load, add and remove paths end in
 * NotifyChanged, which broadcasts through the transform. CanvasRenderer answers that message by
 * marking its alpha, and its later copy calls CanvasGroupAlphaProduct to read the groups afresh.
 * No combined value is stored here, so listeners must recompute after a message.
 */
#include "Runtime/TextAndCanvas/CanvasGroup.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

namespace UI
{
ORVEX_IMPLEMENT_OBJECT_CLASS(CanvasGroup)

namespace
{
// Moving the group under another parent changes which groups stand above it, so the subtree is
// told as if a value had changed.
void HandleCanvasGroupParentChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

CanvasGroup::~CanvasGroup() = default;

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(CanvasGroup)

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformParentChanged, &HandleCanvasGroupParentChanged, 0);
}

void CanvasGroup::Reset()
{
    Behaviour::Reset();
    m_Alpha = 1.0f;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    // The broadcast is skipped only when bits 1 and 4 are both set: mode 5 or 7 stays quiet, while
    // mode 1 or 4 still notifies.
    if ((mode & 5) != 5)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Alpha < 0.0f)
        m_Alpha = 0.0f;
    else if (m_Alpha > 1.0f)
        m_Alpha = 1.0f;
}

void CanvasGroup::AddToManager()
{
    NotifyChanged();
}

// CanvasGroupAlphaProduct leaves disabled groups out, so leaving has to notify too for the subtree
// to drop this alpha.
void CanvasGroup::RemoveFromManager()
{
    NotifyChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    NotifyChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    NotifyChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->QueryTransform())
    {
        MessageData data;
        transform->BroadcastMessage(kOnCanvasGroupChanged, data);
    }
}

float CanvasGroupAlphaProduct(Transform* from, const Transform* stopBefore, bool* cut)
{
    if (cut != nullptr)
        *cut = false;
    float alpha = 1.0f;
    for (Transform* t = from; t != nullptr && t != stopBefore; t = t->GetParent())
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        auto* group = static_cast<CanvasGroup*>(gameObject->QueryComponentExactClass(CanvasGroup::kClassID));
        if (group == nullptr || !group->GetEnabled())
            continue;
        // A group at 0.5 under another at 0.5 gives 0.25; if the lower one ignores its parents,
        // the walk ends there with 0.5 and *cut is true.
        alpha *= group->m_Alpha;
        if (group->m_IgnoreParentGroups)
        {
            if (cut != nullptr)
                *cut = true;
            break;
        }
    }
    return alpha;
}
} // namespace UI
