#pragma once
// A canvas's element list and its two drawing roads: the list is rebuilt from the renderers below
// the canvas when its order is dirty, renderers copy their changes in, the batches are rebuilt when
// an instruction changed; overlays then draw straight through the device after all cameras, camera
// and world canvases go to the camera pipeline as one-frame intermediate renderers. Main thread only.

#include "Runtime/PlatformServices/Math/AABB.h"

#include <cstdint>

class Camera;

namespace UI
{
class Canvas;
struct BatchedMeshData;

// One instruction per renderer below the canvas (depth first), mask closers and nested-canvas
// placeholders; then the nested list is sorted and the sorting scope's absolute depths assigned.
void RebuildElementList(Canvas& canvas);
// Numbers the handles of the canvas, a nested canvas's taking its placeholder's place.
void AssignAbsoluteDepths(Canvas& canvas, int32_t& counter);
// Rebuilds what is dirty; whether the batch meshes hold any sub-mesh.
bool PrepareForRendering(Canvas& canvas);
// The union of the canvas's batch bounds and its nested canvases', in the root canvas's space.
AABB GetCanvasBounds(Canvas& canvas);

void DrawOverlay(Canvas& canvas);
// Sub-mesh i with each pass of kind 0 of its material; nothing when the material is gone.
void DrawSubMesh(const BatchedMeshData& data, size_t subMesh);
// Queues one intermediate renderer per batch for the camera (every camera when null); `counter`
// numbers the batches of one submission pass.
void SubmitForCamera(Canvas& canvas, Camera* camera, uint16_t& counter);

// The sorting key of a canvas's batches: its sorting layer index in the high half with the top bit
// flipped, its sorting order + 0x8000 in the low half.
uint32_t CanvasSortingKey(int16_t sortingLayerIndex, int16_t sortingOrder);

// The frame's work: overlays after all cameras; world canvases for every camera; camera canvases
// for their camera; and, for a camera rendered on its own, the canvases that camera sees.
void DrawOverlayCanvases();
void SubmitWorldSpaceCanvases();
void SubmitCameraSpaceCanvases();
void SubmitCanvasesForCamera(Camera& camera);

// Fills the drawing hooks (the player loop's three and the per-camera callback); the clean-up
// takes the callback out again.
void InstallCanvasDrawingHooks();
void RemoveCanvasDrawingHooks();
} // namespace UI
