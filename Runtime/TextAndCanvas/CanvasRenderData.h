#pragma once
// A canvas's element list: one instruction per canvas renderer below it (plus mask closers and
// nested-canvas placeholders), the handles through which renderers reach their instructions, and
// the two dirty flags the canvas reads before drawing. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>

// One vertex as the scripts hand it over (60 bytes, no padding).
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(UIVertex) == 60, "UI vertices cross to the scripts as 60-byte records");

enum UIInstructionKind : int32_t
{
    kUIInstructionElement = 0,
    kUIInstructionMaskPush = 1,
    kUIInstructionMaskPop = 2,
};

struct UIInstruction
{
    int32_t material = 0; // instance IDs, 0 for none
    int32_t texture = 0;
    int32_t sortIndex = 0;
    Matrix4x4f matrix = Matrix4x4f::identity; // element space to canvas space
    Vector3f boundsMin;                       // local bounds of the vertex positions
    Vector3f boundsMax;
    Rectf rect;                               // the bounds in canvas space, flattened
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float alpha = 1.0f;
    const UIVertex* vertices = nullptr; // the renderer's own array, not a copy
    size_t vertexCount = 0;
    int32_t kind = kUIInstructionElement;
    uint8_t nested = 0; // a placeholder standing for a nested canvas

    UIInstruction();
};

struct CanvasRenderData;

// A renderer's link to its instruction. Detached: no owner and every index -1.
struct UIInstructionHandle
{
    CanvasRenderData* owner = nullptr;
    int32_t instructionIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return owner != nullptr; }
    UIInstruction* GetInstruction() const;
};

struct CanvasRenderData
{
    CanvasRenderData();
    ~CanvasRenderData();
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;

    Matrix4x4f worldToCanvas = Matrix4x4f::identity;
    dynamic_array<UIInstruction> instructions;
    // Null where a renderer detached.
    dynamic_array<UIInstructionHandle*> handles;
    bool batchesDirty = true;
    bool orderDirty = true;
};

// Appends a fresh instruction and the handle's entry; a handle attached elsewhere leaves its old
// list first. Returns the new instruction.
UIInstruction& AttachUIInstructionHandle(UIInstructionHandle& handle, CanvasRenderData& list);
// Nothing for a detached handle.
void DetachUIInstructionHandle(UIInstructionHandle& handle);
// Detaches every handle the list owns and empties both arrays (their memory is kept).
void ClearCanvasRenderData(CanvasRenderData& list);
// The same, and frees the arrays.
void DestroyCanvasRenderData(CanvasRenderData& list);
