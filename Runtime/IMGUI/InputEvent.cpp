#include "Runtime/IMGUI/InputEvent.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstring>

namespace
{
// A failed allocation leaves the copy without text rather than writing through null.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(GlobalOperatorNewArray(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

void CopyPlainFields(InputEvent& target, const InputEvent& source)
{
    target.type = source.type;
    target.mousePosition[0] = source.mousePosition[0];
    target.mousePosition[1] = source.mousePosition[1];
    target.delta[0] = source.delta[0];
    target.delta[1] = source.delta[1];
    target.button = source.button;
    target.modifiers = source.modifiers;
    target.pressure = source.pressure;
    target.clickCount = source.clickCount;
    target.character = source.character;
    target.keyCode = source.keyCode;
}
} // namespace

InputEvent::InputEvent()
    : type(kInputEventIgnore), mousePosition{0.0f, 0.0f}, delta{0.0f, 0.0f}, button(0), modifiers(0),
      pressure(0.0f), clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& source) : commandName(nullptr)
{
    CopyPlainFields(*this, source);
    commandName = DuplicateText(source.commandName);
}

InputEvent::~InputEvent()
{
    if (commandName != nullptr)
        GlobalOperatorDeleteArray(commandName);
}

void InputEvent::CopyFrom(const InputEvent& source)
{
    if (&source == this)
        return; // freeing first would lose the text we are about to copy
    CopyPlainFields(*this, source);
    if (commandName != nullptr)
        GlobalOperatorDeleteArray(commandName);
    commandName = nullptr;
    commandName = DuplicateText(source.commandName);
}

void InputEvent::SetCommandName(const char* text)
{
    char* copy = DuplicateText(text);
    if (commandName != nullptr)
        GlobalOperatorDeleteArray(commandName);
    commandName = copy;
}
static_assert(sizeof(InputEvent) == 48, "field order and widths are fixed: 44 bytes with 4-byte pointers");
