/*
 * Derives a rectangle from the parent's rectangle and the stored anchoring values, and keeps the
 * Transform's local position in step with it. The setters lead through SetAnchoringValue to
 * UpdateAndNotify, which recomputes the rect and, where it changed, goes down to the children and
 * sends the dimensions message. In the other direction, a position change made from outside
 * arrives as a transform-changed message and is turned back into an anchored position. A flag on
 * the class's own position messages keeps the two directions from feeding each other. Re-parenting
 * needs the save step before the father changes and the restore step after it.
 */
#include "Runtime/ObjectModel/RectTransform.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/PlatformServices/Math/FloatConversion.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>

namespace
{

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

// Relative tolerance for large values, an absolute floor for small ones: layout code writes the
// same values back every frame and must not cause a relayout each time.
bool ApproximatelyEqual(float oldValue, float newValue)
{
    const float largest = std::max(std::fabs(oldValue), std::fabs(newValue));
    // The two limits meet at a magnitude of 80: around 1000 a difference below 0.001 counts as
    // equal, around 10 the floor of 8e-5 applies.
    return std::fabs(newValue - oldValue) < std::max(1e-6f * largest, 8e-5f);
}

// The cast holds because InitializeClass registers this handler for RectTransform's own class ID.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(int(data.data));
}
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(RectTransform)

RectTransform::RectTransform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Transform(label, mode), m_CachedRect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(kDefaultAnchor),
      m_AnchorMax(kDefaultAnchor), m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(kDefaultSizeDelta),
      m_Pivot(kDefaultPivot), m_ReparentWorldPosition(0.0f, 0.0f, 0.0f)
{
    // The rect must follow every outside move, whatever the other components want.
    m_NotifyGameObject = 1;
}

RectTransform::~RectTransform() = default;

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

ORVEX_IMPLEMENT_TRANSFER(RectTransform)

void RectTransform::InitializeClass()
{
    RegisterFieldRename(GetClassStringStatic(), "m_Position", "m_AnchoredPosition");
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

void RectTransform::CleanupClass() {}

void RectTransform::AfterLoad(int mode)
{
    Transform::AfterLoad(mode);
    // The stored local position is only a copy: the anchoring values win.
    UpdateAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
}

namespace
{
RectTransformSpriteShapeHook s_SpriteShapeHook = nullptr;
}

void SetRectTransformSpriteShapeHook(RectTransformSpriteShapeHook hook)
{
    s_SpriteShapeHook = hook;
}

void RectTransform::ResetWithContext()
{
    GameObject* gameObject = GetGameObjectPtr();
    Object* spriteRenderer = gameObject != nullptr ? gameObject->QueryComponentExactClass(kSpriteRendererClassID) : nullptr;
    if (spriteRenderer == nullptr)
        return;
    RectTransformSpriteShape shape{};
    // Without a hook, or when it answers false, the size becomes 1 by 1 and the pivot stays.
    if (s_SpriteShapeHook == nullptr || !s_SpriteShapeHook(*spriteRenderer, shape))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // The pivot set below is the local origin as a fraction of the sprite's bounds, measured from
    // their minimum corner: width 2, centre x 0.5 and extent x 1 give -(0.5 - 1) / 2 = 0.25.
    SetSizeDelta(shape.size);
    // A zero-size sprite keeps the pivot: the bounds' corner has no place in it.
    if (shape.size.x != 0.0f && shape.size.y != 0.0f)
        SetPivot(Vector2f(-(shape.boundsCenter.x - shape.boundsExtent.x) / shape.size.x,
                          -(shape.boundsCenter.y - shape.boundsExtent.y) / shape.size.y));
}

// The requested interest is ignored: with the notification off, OnTransformChanged would miss
// moves made from outside and the anchored position would go stale.
void RectTransform::SetMessageInterest(int)
{
    m_NotifyGameObject = 1;
}

void RectTransform::Deactivate(int mode)
{
    Transform::Deactivate(mode);
    if (mode == 1)
    {
        MessageData data;
        BroadcastMessage(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// A father that is a plain Transform, or no father, counts as an empty rect at the origin; the
// anchors then add nothing and the size is m_SizeDelta alone.
Rectf RectTransform::GetParentRect()
{
    RectTransform* father = CastToRectTransform(GetParent());
    return father != nullptr ? father->GetRect() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// All zeros doubles as the mark for "not computed yet". The first call can therefore move the
// local position and send a transform change, but it sends no dimensions message.
Rectf RectTransform::GetRect()
{
    // A rect that really is all zeros is recomputed each time; it is rare and cheap.
    if (m_CachedRect == Rectf(0.0f, 0.0f, 0.0f, 0.0f))
        UpdateRect();
    return m_CachedRect;
}

Rectf RectTransform::GetRectInParentSpace()
{
    const Rectf parent = GetParentRect();
    const float x0 = parent.x + parent.width * m_AnchorMin.x;
    const float x1 = parent.x + parent.width * m_AnchorMax.x;
    const float y0 = parent.y + parent.height * m_AnchorMin.y;
    const float y1 = parent.y + parent.height * m_AnchorMax.y;
    // m_SizeDelta is added to the anchor span, so it is the full size only when the anchors
    // coincide. With a parent from x -100 to 100, anchors 0 and 1, size delta -20, pivot 0.5 and
    // anchored position 0, x is -100 + 10 = -90 and the width 200 - 20 = 180.
    return Rectf(x0 + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 y0 + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, (x1 - x0) + m_SizeDelta.x,
                 (y1 - y0) + m_SizeDelta.y);
}

static Vector3f PivotOf(const Rectf& r, const Vector2f& pivot, float z)
{
    return Vector3f(r.x + r.width * pivot.x, r.y + r.height * pivot.y, z);
}

Vector3f RectTransform::GetPivotPositionFromAnchors()
{
    return PivotOf(GetRectInParentSpace(), m_Pivot, m_LocalPosition.z);
}

int RectTransform::UpdateRect()
{
    const Rectf r = GetRectInParentSpace();
    const Vector3f p = PivotOf(r, m_Pivot, m_LocalPosition.z);
    int flags = 0;
    if (p != m_LocalPosition)
    {
        // Position and change mask are stored before the message goes out, so a handler that reads
        // the position finds the new one.
        m_LocalPosition = p;
        m_DeferredChangeMask |= kChangePosition;
        // Flagged as our own move so that OnTransformChanged does not turn it back into an anchor.
        SendTransformChanged(kChangePosition | kChangeNoRectFeedback);
        flags = kRectPositionMoved;
    }
    // The cached rect is relative to the pivot: width 100 and pivot 0.5 give x -50 wherever the
    // object stands. Changing the pivot to 0 makes x 0 and sets kRectSizeChanged although the
    // width is the same, because children anchor to this rect.
    const Rectf rect(r.x - p.x, r.y - p.y, r.width, r.height);
    if (rect != m_CachedRect)
    {
        m_CachedRect = rect;
        flags |= kRectSizeChanged;
    }
    return flags;
}

void RectTransform::UpdateAndNotify()
{
    if ((UpdateRect() & kRectSizeChanged) == 0)
        return;
    // The children come first, so handlers of this object's own message find child rects that
    // already match the new size.
    UpdateChildRects(*this);
    SendMessage(kOnRectTransformDimensionsChange);
}

void RectTransform::UpdateChildRects(Transform& transform)
{
    // A dimensions handler may re-parent or destroy a sibling, or add children so that the array
    // moves: read the list afresh by index and never past the shorter of the two counts.
    const size_t firstCount = transform.GetChildrenCount();
    for (size_t i = 0; i < firstCount && i < transform.GetChildrenCount(); ++i)
    {
        RectTransform* child = CastToRectTransform(&transform.GetChild(i));
        // The descent ends at a plain Transform and at a child whose rect stayed equal, such as
        // one with both anchors at 0.5: the parent's span does not enter its size.
        if (child == nullptr || (child->UpdateRect() & kRectSizeChanged) == 0)
            continue;
        UpdateChildRects(*child);
        child->SendMessage(kOnRectTransformDimensionsChange);
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    // The parent bit wins over a position bit in the same mask: under a new father the stored
    // anchoring values decide the position, not the reverse.
    if ((mask & kChangeParent) != 0)
    {
        UpdateAndNotify();
        return;
    }
    // Rotation, scale, sibling order, load-time notifications and our own moves leave the anchors.
    if ((mask & (kChangePosition | kChangeNoRectFeedback | kChangeSiblingOrder)) != kChangePosition)
        return;
    const Rectf r = GetRectInParentSpace();
    const Vector2f anchor(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
    const Vector3f& position = m_LocalPosition;
    // The anchored position moves by the gap between the actual local position and the one the
    // anchors give: local x 30, computed x 10 and anchored x 5 give 30 + 5 - 10 = 25.
    SetAnchoredPosition(
        Vector2f(position.x + m_AnchoredPosition.x - anchor.x, position.y + m_AnchoredPosition.y - anchor.y));
}

void RectTransform::SaveForReparent(Vector3f& outWorldPosition, Rectf& outRect)
{
    // The rect is read first because GetRect can still move the local position, on which the world
    // position depends.
    outRect = GetRect();
    outWorldPosition = TransformWorldPosition(*this);
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect)
{
    // Computes the rect under the new father from the old values, to compare with the saved one.
    // With anchors 0 and 1 and size delta -100, a father growing from 200 to 300 turns width 100
    // into 200; adding 100 - 200 makes the delta -200 and the width 100 again.
    UpdateRect();
    // Keep the size: the anchor span under the new father may differ.
    m_SizeDelta.x += rect.width - m_CachedRect.width;
    m_SizeDelta.y += rect.height - m_CachedRect.height;
    // The corrected size can shift the pivot, so the local position is refreshed before the world
    // offset is measured.
    UpdateRect();
    // Keep the world position: move the anchored position by the offset in the father's space.
    const Vector3f offset = worldPosition - TransformWorldPosition(*this);
    Matrix4x4f worldToLocal;
    if (Transform* father = GetParent())
        father->GetWorldToLocalMatrix(worldToLocal);
    else
        GetWorldToLocalMatrix(worldToLocal);
    const Vector3f delta = worldToLocal.MultiplyVector3(offset);
    m_AnchoredPosition.x += delta.x;
    m_AnchoredPosition.y += delta.y;
    UpdateAndNotify();
}

// The snapshot stays in members until RestoreRectAfterParentChange uses it, so a second record
// before that replaces the first. Both test for the exact class, so a derived class takes part in
// neither.
void RectTransform::RecordRectBeforeParentChange()
{
    if (GetClassID() == kClassID)
        SaveForReparent(m_ReparentWorldPosition, m_ReparentRect);
}

void RectTransform::RestoreRectAfterParentChange()
{
    if (GetClassID() == kClassID)
        RestoreAfterReparent(m_ReparentWorldPosition, m_ReparentRect);
}

void RectTransform::SendReapplyDrivenProperties()
{
    ScriptingSendReapplyDrivenProperties(this);
}

void RectTransform::SetDrivenByObject(Object*) {}

Object* RectTransform::GetDrivenByObject() const
{
    return nullptr;
}

void RectTransform::SetDrivenProperties(int) {}

void RectTransform::SetAnchoringValue(Vector2f& field, const Vector2f& value)
{
    // A value within tolerance on both axes is dropped without being stored. Slow drift is thus
    // measured from the last stored value and takes effect once it exceeds the tolerance.
    if (ApproximatelyEqual(field.x, value.x) && ApproximatelyEqual(field.y, value.y))
        return;
    field = value;
    UpdateAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetAnchoringValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetAnchoringValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetAnchoringValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetAnchoringValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetAnchoringValue(m_Pivot, value);
}

// Null and objects of other classes give null, so callers can pass GetParent() or any child
// unchecked; derived classes are accepted.
RectTransform* CastToRectTransform(Object* object)
{
    if (object == nullptr || !object->IsDerivedFromClassID(RectTransform::kClassID))
        return nullptr;
    return static_cast<RectTransform*>(object);
}
