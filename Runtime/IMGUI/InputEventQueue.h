#pragma once
// The frame's input events, first in first out: the platform layer posts mouse events made from
// touches, the GUI dispatch and the scripts take them, and the player loop empties the queue at the
// end of every frame. Records are held by value (each owns its text). Main thread only.

#include "Runtime/IMGUI/InputEvent.h"

#include <cstddef>
#include <memory>

class InputEventQueue
{
public:
    InputEventQueue();
    ~InputEventQueue();
    InputEventQueue(const InputEventQueue&) = delete;
    InputEventQueue& operator=(const InputEventQueue&) = delete;

    // Appends a copy, unless the event's type is Ignore (11) or ContextClick (16).
    void Post(const InputEvent& event);
    // False on an empty queue; else copies the front record into out and removes it.
    bool Pop(InputEvent& out);
    size_t Size() const;
    // Counted from the front; index must be below Size().
    InputEvent& At(size_t index);
    void EraseAt(size_t index);
    // Destroys every record.
    void Clear();

private:
    struct Storage;
    std::unique_ptr<Storage> m_Storage;
};

InputEventQueue& GetInputEventQueue();
