#pragma once
// RectTransform: the transform of user-interface elements. It places a rectangle relative to its
// father's rectangle (anchors as fractions of it, an anchored pivot position, a size delta added to
// the anchor span, a pivot as a fraction of its own rectangle), derives the local x and y from that
// and caches its own rectangle. The two views stay in step both ways: anchoring setters move the
// transform, and a move from outside rewrites the anchored position.

#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

class RectTransform : public Transform
{
    ORVEX_OBJECT_CLASS(RectTransform, Transform, 224, false)
    ORVEX_DECLARE_TRANSFER
public:
    // Flags of UpdateRect.
    enum UpdateRectFlags : int
    {
        kRectPositionMoved = 1,
        kRectSizeChanged = 2,
    };

    RectTransform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RectTransform() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    // Only the sprite look-up: sizing from a sprite arrives with the sprite renderer.
    void ResetWithContext() override;
    void SetMessageInterest(int supportedMessages) override;
    // Mode 1 (a single component destroyed on an active object) also broadcasts "OnRectTransformRemoved".
    void Deactivate(int mode) override;

    // The cached rectangle in local space, measured from the pivot; recomputed while all four are 0.
    Rectf GetRect();
    // The own rectangle in the father's space, from the anchoring values.
    Rectf GetRectInParentSpace();
    Vector3f GetPivotPositionFromAnchors();
    // Returns UpdateRectFlags.
    int UpdateRect();
    // UpdateRect; on a size change the children first, then "OnRectTransformDimensionsChange" here.
    void UpdateAndNotify();
    // Updates the RectTransform children of `transform`, depth first, children before fathers.
    static void UpdateChildRects(Transform& transform);
    // The "OnTransformChanged" handler.
    void OnTransformChanged(int mask);

    // The RectTransform steps of a keep-world SetParent: before the relink, and after it.
    void SaveForReparent(Vector3f& outWorldPosition, Rectf& outRect);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect);

    // Asks the script side to reapply the values that layout components drive.
    void SendReapplyDrivenProperties();

    // Driven-property bookkeeping keeps nothing in this runtime.
    void SetDrivenByObject(Object* object);
    Object* GetDrivenByObject() const;
    void SetDrivenProperties(int properties);

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each setter ignores a value approximately equal to the stored one, else stores it and updates.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Class initialise and clean-up callbacks: the field rename and the message handler.
    static void InitializeClass();
    static void CleanupClass();

protected:
    void RecordRectBeforeParentChange() override;
    void RestoreRectAfterParentChange() override;

private:
    void SetAnchoringValue(Vector2f& field, const Vector2f& value);
    Rectf GetParentRect();

    Rectf m_CachedRect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    // What a keep-world re-parent recorded before the relink (not serialized).
    Vector3f m_ReparentWorldPosition;
    Rectf m_ReparentRect;
};

// The sprite a sprite renderer shows, as a RectTransform beside it is sized from: the rectangle in
// units (width and height over pixels per unit) and the sprite's bounds. The sprite renderer's
// layer installs it; false for a renderer without a sprite.
struct RectTransformSpriteShape
{
    Vector2f size;
    Vector2f boundsCenter;
    Vector2f boundsExtent;
};
using RectTransformSpriteShapeHook = bool (*)(Object& spriteRenderer, RectTransformSpriteShape& shape);
void SetRectTransformSpriteShapeHook(RectTransformSpriteShapeHook hook);

// Null for null or for an object whose class does not derive from RectTransform.
RectTransform* CastToRectTransform(Object* object);
