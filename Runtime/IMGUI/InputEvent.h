#pragma once
// The native event of the immediate-mode GUI. The platform layer and the scripting layer read and
// write the fields directly, so their order and widths stay fixed: 44 bytes where pointers take 4,
// 48 here (commandName takes 8). The event owns its command text; a copy gets a text of its own.

#include <cstdint>

// Event type codes the native side uses; the rest belong to the GUI event system.
enum InputEventType : int32_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventDragUpdated = 9,
    kInputEventDragPerform = 10,
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
    kInputEventContextClick = 16,
};

struct InputEvent
{
    // Every field 0, type Ignore, no command text.
    InputEvent();
    // Duplicates the source's command text.
    InputEvent(const InputEvent& source);
    InputEvent& operator=(const InputEvent& source)
    {
        CopyFrom(source);
        return *this;
    }
    ~InputEvent();

    // Copies every field; frees this event's old command text and duplicates the source's.
    void CopyFrom(const InputEvent& source);
    // Replaces the command text with a copy of text (null for none).
    void SetCommandName(const char* text);

    int32_t type;
    float mousePosition[2]; // screen pixels, y down from the top edge
    float delta[2];
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    char* commandName; // zero-terminated, owned; null for none
};
