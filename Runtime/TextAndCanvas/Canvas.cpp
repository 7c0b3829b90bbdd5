/*
 * Links UI canvases into a tree and derives from it their render mode, camera, scale, alpha and
 * sorting. A canvas sits in the manager's list when it has no parent canvas or overrides sorting,
 * and in its parent's nested list otherwise; code that moves it reads m_ParentCanvas and
 * m_OverrideSorting to tell which, so both must still describe the current list at that moment.
 * Transform and hierarchy messages arrive through the handlers registered in InitializeClass and
 * make an added canvas look for its parent again. Changes mark batches, order or bounds dirty
 * instead of rebuilding them on the spot.
 */
#include "Runtime/TextAndCanvas/Canvas.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/FloatConversion.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace UI
{
ORVEX_IMPLEMENT_OBJECT_CLASS(Canvas)

namespace
{
constexpr TransferMetaFlags kCanvasCameraMetaFlag = TransferMetaFlags(2048);
constexpr TransferMetaFlags kCanvasSortingMetaFlag = TransferMetaFlags(1);
// Keeps the scale factor above zero, since UpdateCanvasRect divides by it.
constexpr float kMinimumScaleFactor = 0.0001f;

// The message's integer is the mask of kChange bits that OnTransformChanged tests.
void HandleCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleCanvasHierarchyChanged(Object* receiver, int, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

// Does nothing for a component without a game object or transform, so callers need no check of
// their own.
void BroadcastBelow(Component& component, const MessageIdentifier& message)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(message, data);
}
} // namespace

Canvas* FindCanvasInParents(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Canvas*>(ComponentOfExactClassInParents(*gameObject, Canvas::kClassID));
}

// The bounds start inverted, which stands for empty: merging a first point by minimum and maximum
// makes it both corners. For x = 3, min(inf, 3) and max(-inf, 3) are both 3.
Canvas::Canvas(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_NestedCanvases(kMemDefault),
      m_BoundsMin(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity()),
      m_BoundsMax(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity())
{
}

Canvas::~Canvas()
{
    // Unlinking happened in PrepareForDestroy; only our own arrays are left.
    m_NestedCanvases.clear();
    DestroyCanvasRenderData(m_RenderData);
}

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping concerns object references alone, and the camera is the one reference stored here.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        transfer.Transfer(m_Camera, "m_Camera", kCanvasCameraMetaFlag);
    else
    {
        // The names and order of these calls make up the stored layout, so moving or renaming a
        // field affects data already saved.
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_Camera, "m_Camera", kCanvasCameraMetaFlag);
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        // Pads after the run of flags, so that the sorting layer ID starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kCanvasSortingMetaFlag);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kCanvasSortingMetaFlag);
    }
}
ORVEX_IMPLEMENT_TRANSFER(Canvas)

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleCanvasTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, 0);
    CreateCanvasManager();
    InstallCanvasPlayerLoopHooks();
}

void Canvas::CleanupClass()
{
    // The hooks go first, while the manager still exists.
    RemoveCanvasDrawingHooks();
    DestroyCanvasManager();
}

// Restores the stored settings to their defaults. Scale factor, reference pixels, parent link and
// lists are runtime state and are left as they are.
void Canvas::Reset()
{
    Behaviour::Reset();
    m_RenderMode = WorldSpace;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_OverridePixelPerfect = false;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
}

// ---------------------------------------------------------------------------------------------
// Derived values

Canvas* Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

const Canvas* Canvas::GetRootCanvas() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

// Climbs to the nearest canvas that overrides sorting, or to the root. With root A, an overriding
// B below it and C below B, C sorts with B and B with itself.
Canvas* Canvas::GetSortingCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

Camera* Canvas::GetRootCamera() const
{
    return DereferenceAs<Camera>(GetRootCanvas()->m_Camera.GetInstanceID());
}

// The root decides for its whole tree. Camera mode without a live camera falls back to overlay, so
// a result of ScreenSpaceCamera guarantees that GetRootCamera is not null; GetPixelRect,
// UpdateCanvasRect and PlaceInFrontOfCamera rely on this.
RenderMode Canvas::GetRenderMode() const
{
    const Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == ScreenSpaceCamera)
        return GetRootCamera() != nullptr ? ScreenSpaceCamera : ScreenSpaceOverlay;
    return RenderMode(root->m_RenderMode);
}

// The setting comes from the nearest canvas that overrides it, or else from the root.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

// Multiplies the group alphas from here up to the parent canvas, whose own alpha covers the rest
// of the way. Groups of 0.5 here under a parent alpha of 0.8 give 0.4; if a group cuts the chain,
// the parent is ignored and the result is 0.5.
float Canvas::GetCanvasAlpha()
{
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    const Transform* stop = m_ParentCanvas != nullptr ? m_ParentCanvas->QueryTransform() : nullptr;
    bool cut = false;
    const float alpha = CanvasGroupAlphaProduct(QueryTransform(), stop, &cut);
    return cut ? alpha : alpha * parentAlpha;
}

Rectf Canvas::GetPixelRect() const
{
    if (GetRenderMode() == ScreenSpaceCamera)
        return GetRootCamera()->ComputePixelRect();
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()))
                             : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The position in the manager's list. A canvas that is not listed, such as a nested one, gets the
// list's length: with three listed canvases (0 to 2) it returns 3. Without a manager the result is
// 0.
int Canvas::GetRenderOrder() const
{
    const CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return 0;
    const int index = manager->IndexOfRootCanvas(*this);
    return index >= 0 ? index : int(manager->GetRootCanvases().size());
}

float Canvas::GetScaleFactor() const
{
    return GetRootCanvas()->m_ScaleFactor;
}

float Canvas::GetReferencePixelsPerUnit() const
{
    return GetRootCanvas()->m_ReferencePixelsPerUnit;
}

void Canvas::SetScaleFactor(float value)
{
    // The factor belongs to the root, so a nested canvas passes the call up.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetScaleFactor(value);
        return;
    }
    // NaN has to be caught here: it fails the comparison below and would turn into the minimum.
    if (std::isnan(value))
        return;
    const float clamped = value > kMinimumScaleFactor ? value : kMinimumScaleFactor;
    if (clamped == m_ScaleFactor)
        return;
    m_ScaleFactor = clamped;
    // The rectangle is updated before the broadcast, so that receivers find the new size.
    UpdateCanvasRect(true);
    BroadcastDimensionsChanged();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetReferencePixelsPerUnit(value);
        return;
    }
    // Zero, negative values and NaN all fail the comparison and become 0.0001. The rectangle is
    // not recomputed, because this value takes no part in it.
    const float clamped = value > kMinimumScaleFactor ? value : kMinimumScaleFactor;
    if (clamped == m_ReferencePixelsPerUnit)
        return;
    m_ReferencePixelsPerUnit = clamped;
    BroadcastDimensionsChanged();
}

// ---------------------------------------------------------------------------------------------
// The rectangle

void Canvas::UpdateCanvasRect(bool withCameraStep)
{
    // Sizes a root canvas to the screen or camera view. World-space and nested canvases keep their
    // own rectangle and just pass the call on to their nested canvases. The stored mode is tested
    // here; the fallback to overlay for a missing camera comes through GetRenderMode below.
    RectTransform* rect = m_RenderMode == WorldSpace || m_ParentCanvas != nullptr
                              ? nullptr
                              : CastToRectTransform(QueryTransform());
    if (rect != nullptr)
    {
        // With both anchors at the parent's lower left corner and the pivot in the middle, half
        // the size as anchored position centres the canvas on the screen.
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        const RenderMode mode = GetRenderMode();
        float width = 0.0f;
        float height = 0.0f;
        float scale = m_ScaleFactor;
        if (mode == ScreenSpaceOverlay)
        {
            if (const ScreenManager* screen = GetScreenManagerPtr())
            {
                width = float(screen->GetWidth());
                height = float(screen->GetHeight());
            }
        }
        else
        {
            // World space was ruled out above and overlay just now, so the mode is
            // ScreenSpaceCamera and the camera exists.
            const Camera* camera = GetRootCamera();
            const Rectf pixels = camera->ComputePixelRect();
            width = pixels.width;
            height = pixels.height;
            // A view without height would divide by zero; the scale then stays at the plain
            // factor.
            if (height != 0.0f)
            {
                // The height of the view at the plane distance, in world units. With a 60 degree
                // field of view and distance 100 it is 2 * 100 * tan(30) = 115.47; over 1080
                // pixels at factor 1 the scale is about 0.107.
                const float frustumHeight = camera->GetOrthographic()
                                                ? 2.0f * camera->GetOrthographicSize()
                                                : 2.0f * m_PlaneDistance *
                                                      std::tan(camera->GetFov() * 0.5f * kPI / 180.0f);
                scale = frustumHeight / height * m_ScaleFactor;
            }
        }
        // Size and scale carry the factor inversely, so the covered area stays the same. In
        // overlay mode, 1920 pixels at factor 2 give 960 units at scale 2.
        rect->SetSizeDelta(Vector2f(width / m_ScaleFactor, height / m_ScaleFactor));
        int changes = 0;
        // Setters without notification gather their changes in one mask, so listeners get a single
        // message below, and none from here if nothing differs.
        if (rect->GetLocalScale() != Vector3f(scale, scale, scale))
        {
            rect->SetLocalScaleWithoutNotification(Vector3f(scale, scale, scale));
            rect->UpdateScaleFlags();
            changes |= kChangeScale;
        }
        if (mode == ScreenSpaceOverlay)
        {
            rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
            const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
            if (rect->GetLocalRotation() != identity)
            {
                rect->SetLocalRotationWithoutNotification(identity);
                changes |= kChangeRotation;
            }
        }
        else if (withCameraStep)
            PlaceInFrontOfCamera(changes);
        if (changes != 0)
            rect->SendTransformChanged(changes);
    }
    // A handler may move canvases between the lists: walk a copy.
    dynamic_array<Canvas*> nested(m_NestedCanvases);
    for (Canvas* child : nested)
        child->UpdateCanvasRect(true);
}

void Canvas::PlaceInFrontOfCamera(int& changeBits)
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != ScreenSpaceCamera)
        return;
    Transform* own = QueryTransform();
    Camera* camera = GetRootCamera();
    Transform* cameraTransform = camera->QueryTransform();
    // A camera below the canvas would be moved by the canvas that is being placed in front of it,
    // and the target would shift with each update.
    if (own == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(own))
        return;
    const Vector3f cameraPosition = cameraTransform->GetPosition();
    const Quaternionf cameraRotation = cameraTransform->GetRotation();
    // The point at the plane distance along the camera's forward axis: from (0, 5, 0) without
    // rotation and distance 100 it is (0, 5, 100).
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (own->GetPosition() != target)
    {
        own->SetPositionWithoutNotification(target);
        changeBits |= kChangePosition;
    }
    if (own->GetRotation() != cameraRotation)
    {
        own->SetRotationWithoutNotification(cameraRotation);
        changeBits |= kChangeRotation;
    }
}

// Stores the inverse of the root's local matrix, for nested canvases too, so a whole canvas tree
// shares the root's space. Without a root transform the previous matrix stays.
void Canvas::StoreWorldToCanvasMatrix()
{
    Transform* rootTransform = GetRootCanvas()->QueryTransform();
    if (rootTransform == nullptr)
        return;
    Matrix4x4f local;
    rootTransform->GetLocalMatrix(local);
    Matrix4x4f::Invert(local, m_RenderData.worldToCanvas);
}

// ---------------------------------------------------------------------------------------------
// Parents and lists

void Canvas::RemoveFromNested(Canvas& child)
{
    // Shifts the later entries down by one, which keeps the sorted order of the rest: removing B
    // from A, B, C leaves A, C. A child that is not listed changes nothing.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        if (m_NestedCanvases[i] == &child)
        {
            for (size_t j = i + 1; j < m_NestedCanvases.size(); ++j)
                m_NestedCanvases[j - 1] = m_NestedCanvases[j];
            m_NestedCanvases.pop_back();
            return;
        }
}

void Canvas::SortNestedCanvases()
{
    // A merge sort: the comparison mixes modes, so it need not be a strict weak order.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), [](const Canvas* a, const Canvas* b) {
        // Sorting layers count outside overlay mode; in overlay the order number decides straight
        // away.
        if (a->GetRenderMode() != ScreenSpaceOverlay && a->m_SortingLayerIndex != b->m_SortingLayerIndex)
            return a->m_SortingLayerIndex < b->m_SortingLayerIndex;
        if (a->m_SortingOrder != b->m_SortingOrder)
            return a->m_SortingOrder < b->m_SortingOrder;
        // An order index of -1 sorts behind real ones, so -1, 2, 0 becomes 0, 2, -1. Two entries
        // with -1 compare as equal and keep their relative order through the stable sort.
        if (a->m_NestedOrderIndex == -1.0f)
            return false;
        if (b->m_NestedOrderIndex == -1.0f)
            return true;
        return a->m_NestedOrderIndex < b->m_NestedOrderIndex;
    });
}

void Canvas::SetBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

// Marks this canvas and its ancestors up to the first ancestor that has instructions. That
// ancestor is marked before the walk stops, and those above it are left alone. Instructions of the
// starting canvas do not stop the walk.
void Canvas::SetOrderDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
    {
        canvas->m_RenderData.orderDirty = true;
        if (canvas != this && !canvas->m_RenderData.instructions.empty())
            break;
    }
}

void Canvas::UpdateParentCanvas()
{
    Transform* own = QueryTransform();
    Canvas* newParent = nullptr;
    // The search starts at the transform's parent, so the canvas cannot find itself.
    for (Transform* from = own != nullptr ? own->GetParent() : nullptr; from != nullptr;)
    {
        Canvas* found = FindCanvasInParents(from->GetGameObjectPtr());
        if (found == nullptr)
            break;
        // A canvas that is not added cannot be a parent. The search goes on above it, so a nested
        // canvas attaches to the next added ancestor.
        if (found->IsAddedToManager())
        {
            newParent = found;
            break;
        }
        Transform* foundTransform = found->QueryTransform();
        from = foundTransform != nullptr ? foundTransform->GetParent() : nullptr;
    }
    // Hierarchy messages often leave the parent as it was; returning here keeps the list positions
    // and dirty marks untouched.
    if (newParent == m_ParentCanvas)
        return;

    // Both the chain being left and the chain being joined need their bounds recomputed.
    if (m_ParentCanvas != nullptr)
    {
        m_BoundsDirty = true;
        m_ParentCanvas->SetBoundsDirtyUpwards();
    }
    if (newParent != nullptr)
        newParent->SetBoundsDirtyUpwards();

    CanvasManager& manager = GetCanvasManager();
    // The old parent tells which list holds the canvas now, and the new parent further down tells
    // where it goes. The member may therefore change only after both steps; set earlier, it would
    // make the canvas leave the wrong list.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        manager.RemoveCanvas(*this);
    else
    {
        m_ParentCanvas->RemoveFromNested(*this);
        m_ParentCanvas->SetOrderDirty();
    }
    if (newParent == nullptr || m_OverrideSorting)
        manager.AddCanvas(*this);
    else
    {
        newParent->m_NestedCanvases.push_back(this);
        newParent->SetOrderDirty();
    }
    m_ParentCanvas = newParent;
}

void Canvas::BroadcastHierarchyChanged()
{
    BroadcastBelow(*this, kOnCanvasHierarchyChanged);
}

void Canvas::BroadcastDimensionsChanged()
{
    BroadcastBelow(*this, kOnRectTransformDimensionsChange);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Canvas::AddToManager()
{
    // The canvas enters the manager's list before the broadcast, because UpdateParentCanvas takes
    // a canvas without a parent out of that list.
    GetCanvasManager().AddCanvas(*this);
    BroadcastHierarchyChanged();
    StoreWorldToCanvasMatrix();
    SetBatchesDirty();
    SetOrderDirty();
    // Tested after the broadcast, whose handlers may have linked a parent by now.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetBatchesDirty();
        m_ParentCanvas->SetOrderDirty();
    }
}

void Canvas::RemoveFromManager()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        if (m_ParentCanvas == nullptr || m_OverrideSorting)
            manager->RemoveCanvas(*this);
        else
        {
            m_ParentCanvas->RemoveFromNested(*this);
            m_ParentCanvas->SetOrderDirty();
        }
        // Nested or not, the renderers' marks for this canvas go with it.
        manager->DropDirtySet(GetInstanceID());
    }
    // Lets the canvases below look for another parent and leave this canvas's nested list through
    // UpdateParentCanvas.
    BroadcastHierarchyChanged();
    m_ParentCanvas = nullptr;
    EmptyCanvasBatches(m_BatchMeshes);
    ClearCanvasRenderData(m_RenderData);
}

// Walks the hierarchy below, so it has to run while that is still whole; WillDestroy calls it for
// this reason, ahead of PrepareForDestroy.
void Canvas::ForgetRenderersBelow()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    dynamic_array<Component*> renderers(kMemTempAlloc);
    GetComponentsInChildrenExact(*gameObject, CanvasRenderer::kClassID, renderers);
    for (Component* component : renderers)
        static_cast<CanvasRenderer*>(component)->ForgetCanvas(*this);
}

void Canvas::WillDestroy()
{
    Behaviour::WillDestroy();
    ForgetRenderersBelow();
}

void Canvas::PrepareForDestroy()
{
    // The deactivation before a destruction has normally unlinked everything, and WillDestroy told
    // the renderers below. What is left is unlinked here without walking the hierarchy, whose
    // lower objects may already be freed.
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
    {
        m_ParentCanvas->RemoveFromNested(*this);
        m_ParentCanvas->SetOrderDirty();
    }
    if (manager != nullptr)
    {
        manager->RemoveCanvas(*this);
        manager->DropDirtySet(GetInstanceID());
        // Canvases that override sorting are in the manager's list and not in m_NestedCanvases, so
        // their links to this canvas are found and cleared here. Otherwise they would point to a
        // destroyed parent.
        for (Canvas* root : manager->GetRootCanvases())
            if (root->m_ParentCanvas == this)
                root->m_ParentCanvas = nullptr;
    }
    // Nested canvases that are left over become roots. The link is cleared before AddCanvas, so
    // the manager receives them without a parent.
    for (Canvas* child : m_NestedCanvases)
    {
        child->m_ParentCanvas = nullptr;
        if (manager != nullptr)
            manager->AddCanvas(*child);
    }
    m_NestedCanvases.clear();
    m_ParentCanvas = nullptr;
    EmptyCanvasBatches(m_BatchMeshes);
    ClearCanvasRenderData(m_RenderData);
    Behaviour::PrepareForDestroy();
}

void Canvas::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    SetBatchesDirty();
    SetOrderDirty();
    // Tells the hierarchy of the size after the rectangle has been set from the loaded values.
    if (IsAddedToManager() && mode == 0)
    {
        UpdateCanvasRect(true);
        BroadcastDimensionsChanged();
    }
    if ((mode & (1 | 4 | 8)) != 0)
    {
        // The index used for sorting is not stored; it is looked up from the saved layer ID.
        // Without a tag manager it falls back to 0.
        const TagManager* tags = GetTagManager();
        m_SortingLayerIndex = tags != nullptr ? int16_t(tags->SortingLayerIndexFromUniqueID(uint32_t(m_SortingLayerID)))
                                              : int16_t(0);
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // This floor is higher than the setter's: a factor of 0.0005 passes SetScaleFactor and is
    // raised to 0.001 here.
    if (m_ScaleFactor < 0.001f)
        m_ScaleFactor = 0.001f;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    if (m_ParentCanvas != nullptr)
    {
        // The override flag may have changed without the lists following. A nested canvas that now
        // overrides moves to the manager, and a listed one that no longer does moves back to its
        // parent; if flag and list agree, nothing happens.
        const bool listed = manager->IsRootCanvas(*this);
        if (m_OverrideSorting && !listed)
        {
            m_ParentCanvas->RemoveFromNested(*this);
            m_ParentCanvas->SetOrderDirty();
            manager->AddCanvas(*this);
        }
        else if (!m_OverrideSorting && listed)
        {
            manager->RemoveCanvas(*this, true);
            m_ParentCanvas->m_NestedCanvases.push_back(this);
            m_ParentCanvas->SetOrderDirty();
        }
    }
    if (GetRenderMode() == ScreenSpaceOverlay)
        manager->SortRootCanvases();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // The parent is settled first, because the steps below use the new parent and, for the matrix,
    // the new root.
    if ((mask & kChangeParent) != 0)
        UpdateParentCanvas();
    if ((mask & kChangeSiblingOrder) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetOrderDirty();
    StoreWorldToCanvasMatrix();
    // The parent's batches are marked for a change of whatever kind, a plain move included.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBatchesDirty();
}

// Covers changes further up: an ancestor canvas that is added or removed can alter the parent
// while this canvas's own transform keeps its place.
void Canvas::OnCanvasHierarchyChanged()
{
    if (IsAddedToManager())
        UpdateParentCanvas();
}
} // namespace UI
