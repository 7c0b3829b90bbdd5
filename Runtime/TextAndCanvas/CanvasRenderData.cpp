/*
 * Maintains the two parallel links between renderers and a canvas's instructions: a handle knows
 * its list and indices, and the list knows the handle's address. Attaching appends to both arrays,
 * detaching empties the handle's slot, and each change raises both dirty flags. Handles must stay
 * at their address while attached.
 */
#include "Runtime/TextAndCanvas/CanvasRenderData.h"

#include <limits>

// The bounds start inverted, so the first point folded in by min and max sets both ends.
UIInstruction::UIInstruction()
    : boundsMin(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::infinity()),
      boundsMax(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity())
{
}

UIInstruction* UIInstructionHandle::GetInstruction() const
{
    if (owner == nullptr || instructionIndex < 0 || size_t(instructionIndex) >= owner->instructions.size())
        return nullptr;
    return &owner->instructions[size_t(instructionIndex)];
}

CanvasRenderData::CanvasRenderData() : instructions(kMemDefault), handles(kMemDefault) {}

CanvasRenderData::~CanvasRenderData()
{
    DestroyCanvasRenderData(*this);
}

UIInstruction& AttachUIInstructionHandle(UIInstructionHandle& handle, CanvasRenderData& list)
{
    if (handle.owner != nullptr)
        DetachUIInstructionHandle(handle);
    handle.owner = &list;
    // Both indices are read before the pushes, so they name the entries about to be added.
    handle.instructionIndex = int32_t(list.instructions.size());
    handle.handleIndex = int32_t(list.handles.size());
    handle.absoluteDepth = -1;
    list.instructions.push_back(UIInstruction());
    list.handles.push_back(&handle);
    list.batchesDirty = true;
    list.orderDirty = true;
    return list.instructions.back();
}

void DetachUIInstructionHandle(UIInstructionHandle& handle)
{
    CanvasRenderData* list = handle.owner;
    if (list == nullptr)
        return;
    // The slot is nulled rather than removed, and the instruction stays, so other handles keep
    // valid indices: detaching handle 1 of 0, 1, 2 leaves handle 2 at index 2.
    if (handle.handleIndex >= 0 && size_t(handle.handleIndex) < list->handles.size() &&
        list->handles[size_t(handle.handleIndex)] == &handle)
        list->handles[size_t(handle.handleIndex)] = nullptr;
    handle = UIInstructionHandle();
    list->batchesDirty = true;
    list->orderDirty = true;
}

void ClearCanvasRenderData(CanvasRenderData& list)
{
    for (UIInstructionHandle* handle : list.handles)
        if (handle != nullptr && handle->owner == &list)
            *handle = UIInstructionHandle();
    list.handles.resize_uninitialized(0);
    list.instructions.resize_uninitialized(0);
    list.batchesDirty = true;
    list.orderDirty = true;
}

void DestroyCanvasRenderData(CanvasRenderData& list)
{
    ClearCanvasRenderData(list);
    list.handles.clear();
    list.instructions.clear();
}
