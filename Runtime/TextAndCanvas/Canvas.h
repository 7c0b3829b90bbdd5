#pragma once
// Canvas (class 223): the root of a piece of UI. A canvas owns the element list of the renderers
// below it, finds its parent canvas (nested canvases merge into it unless they override sorting),
// sits in the canvas manager's ordered root list, and keeps the RectTransform of a root
// screen-space canvas matched to the screen or to its camera. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/TextAndCanvas/CanvasBatching.h"
#include "Runtime/TextAndCanvas/CanvasRenderData.h"

#include <cstdint>

class Camera;
class RectTransform;

namespace UI
{
enum RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas : public Behaviour
{
    ORVEX_OBJECT_CLASS(Canvas, Behaviour, 223, false)
    ORVEX_DECLARE_TRANSFER
public:
    Canvas(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Canvas() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Renderers below forget this canvas before it goes (they look their canvas up again).
    void WillDestroy() override;
    void PrepareForDestroy() override;

    // Message handlers.
    void OnTransformChanged(int mask);
    void OnCanvasHierarchyChanged();

    // The root's mode; a camera-mode root without a camera counts as an overlay.
    RenderMode GetRenderMode() const;
    bool GetPixelPerfect() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas* GetRootCanvas();
    const Canvas* GetRootCanvas() const;
    // Itself when it has no parent or overrides sorting, else its parent's.
    Canvas* GetSortingCanvas();
    // The root's camera, null when the reference does not resolve.
    Camera* GetRootCamera() const;
    // The canvas groups between this canvas and its parent, times the parent's alpha.
    float GetCanvasAlpha();
    // The root camera's pixel rectangle in camera mode, else the screen.
    Rectf GetPixelRect() const;
    // Position in the root list; the list's length when not listed.
    int GetRenderOrder() const;

    float GetScaleFactor() const;
    // Lands on the root: max(value, 0.0001); NaN and the current value do nothing.
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    // The root's own stored values (setters above go through the root).
    float GetOwnScaleFactor() const { return m_ScaleFactor; }

    // Matches the RectTransform of a root screen-space canvas to the screen or camera, then
    // does the same for the nested canvases (with the camera step).
    void UpdateCanvasRect(bool withCameraStep);
    // A camera-mode root goes in front of its camera; the change bits it caused are added.
    void PlaceInFrontOfCamera(int& changeBits);
    // Runs the parent search and moves the canvas between the lists.
    void UpdateParentCanvas();
    // Sets order dirty here and on each ancestor up to one whose list already has instructions.
    void SetOrderDirtyUpwards();
    void SetBoundsDirtyUpwards();
    // Stores the inverse local matrix of the root's transform as the list's world-to-canvas matrix.
    void StoreWorldToCanvasMatrix();

    CanvasRenderData& GetRenderData() { return m_RenderData; }
    const CanvasRenderData& GetRenderData() const { return m_RenderData; }
    void SetOrderDirty() { m_RenderData.orderDirty = true; }
    void SetBatchesDirty() { m_RenderData.batchesDirty = true; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedOrderIndex() const { return m_NestedOrderIndex; }
    void SetNestedOrderIndex(float index) { m_NestedOrderIndex = index; }
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }
    void SetSortingLayerIndex(int16_t index) { m_SortingLayerIndex = index; }

    // The batch meshes built from the element list.
    CanvasBatchMap& GetBatchMeshes() { return m_BatchMeshes; }
    const CanvasBatchMap& GetBatchMeshes() const { return m_BatchMeshes; }
    // Sorts the nested list: sorting layer (not for overlays), sorting order, then nested order
    // index (-1 last).
    void SortNestedCanvases();
    // The stored union of this canvas's and its nested canvases' batch bounds (root space).
    void GetStoredBounds(Vector3f& min, Vector3f& max) const
    {
        min = m_BoundsMin;
        max = m_BoundsMax;
    }
    void StoreBounds(const Vector3f& min, const Vector3f& max)
    {
        m_BoundsMin = min;
        m_BoundsMax = max;
        m_BoundsDirty = false;
    }

    // Serialized.
    int32_t m_RenderMode = WorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;

private:
    void RemoveFromNested(Canvas& child);
    void ForgetRenderersBelow();
    void BroadcastHierarchyChanged();
    void BroadcastDimensionsChanged();

    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Canvas* m_ParentCanvas = nullptr;
    dynamic_array<Canvas*> m_NestedCanvases;
    float m_NestedOrderIndex = 0.0f;
    int16_t m_SortingLayerIndex = 0;
    CanvasRenderData m_RenderData;
    CanvasBatchMap m_BatchMeshes;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    bool m_BoundsDirty = true;
};

// The nearest component of exactly class Canvas on the game object or above (no activity test).
Canvas* FindCanvasInParents(GameObject* gameObject);
} // namespace UI
