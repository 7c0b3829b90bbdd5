#pragma once
// The frame's input events, first in first out: the platform layer posts mouse events made from
// touches, the GUI dispatch and the scripts take them, and the player loop empties the queue at the
// end of every frame. Records are held by value (each owns its text). Main thread only.

#include "Runtime/IMGUI/InputEvent.h"

#include <cstddef>
#include <cstdint>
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
    // Each posted record gets a serial of its own, increasing with every post: it names the record
    // while others are popped or erased around it.
    uint64_t SerialAt(size_t index) const;
    // The index of the first record posted after `serial` (Size() when there is none).
    size_t FirstIndexAfterSerial(uint64_t serial) const;
    // False when no record has the serial (popped or erased meanwhile).
    bool EraseSerial(uint64_t serial);
    // Destroys every record.
    void Clear();

private:
    struct Storage;
    std::unique_ptr<Storage> m_Storage;
};

InputEventQueue& GetInputEventQueue();
