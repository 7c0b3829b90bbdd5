#pragma once
// CanvasGroup (class 225): fades and gates a whole UI subtree. Its alpha multiplies into every
// element below it, down to a group that ignores its parents; any change is broadcast to the
// subtree as "OnCanvasGroupChanged" while the game object is active.

#include "Runtime/ObjectModel/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
    ORVEX_OBJECT_CLASS(CanvasGroup, Behaviour, 225, false)
    ORVEX_DECLARE_TRANSFER
public:
    CanvasGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CanvasGroup() override;

    static void InitializeClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    // Clamps the alpha to 0..1.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Each stores and notifies only when the value differs; the alpha is not clamped here.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);

    // Broadcasts "OnCanvasGroupChanged" below the game object when it is active in hierarchy.
    void NotifyChanged();

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the enabled groups' alphas from `from` up through its parents, stopping before
// `stopBefore` (null: to the top) and after a group that ignores its parents (then *cut is set).
float CanvasGroupAlphaProduct(Transform* from, const Transform* stopBefore, bool* cut = nullptr);
} // namespace UI
