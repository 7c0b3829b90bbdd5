// OrvexEngine.Input: keys, mouse, axes and the touches of the frame (the road of a swipe).

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace
{
// Guards the three mouse button calls, so the input manager sees indices from 0 to
// kMouseButtonCount - 1. Callers go straight on after it and rely on the raise not returning.
void CheckMouseButton(int32_t button)
{
    if (button < 0 || button >= kMouseButtonCount)
        RaiseArgumentException("Invalid mouse button index.");
}
} // namespace

int32_t Input_get_touchCount()
{
    return int32_t(GetTouchCount());
}

// Fills the caller's struct in place. When the index is refused, the fields outside the cleared
// span keep whatever the caller had in them.
void Input_GetTouch(ScriptTouch* result, int32_t index)
{
    // Position, raw position and delta are cleared first, before the index is checked.
    std::memset(reinterpret_cast<char*>(result) + offsetof(ScriptTouch, m_Position), 0,
                offsetof(ScriptTouch, m_TimeDelta) - offsetof(ScriptTouch, m_Position));
    // The count is cast to a signed value so that it compares properly with the script's index.
    // With two touches, 0 and 1 pass and 2 raises; with none, even 0 raises.
    if (index < 0 || index >= int32_t(GetTouchCount()))
        RaiseArgumentException("Index out of bounds.");
    // The index has passed the range check by now, so a refusal here is reported as an engine
    // error and not as a bad argument.
    if (!GetTouch(index, *result))
        RaiseOrvexException("Internal error.");
}

bool Input_GetKeyDownInt(int32_t key)
{
    // Key 0 answers false without asking the input manager and without raising.
    if (key == 0)
        return false;
    // Zero has already returned, so the keys that go on are 1 to kKeyCodeCount - 1. A negative key
    // raises like one that is too large.
    if (key < 0 || key >= kKeyCodeCount)
        RaiseArgumentException("Invalid KeyCode enum.");
    return GetInputManager().GetKeyDown(key);
}

bool Input_GetMouseButton(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButton(button);
}

bool Input_GetMouseButtonDown(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButtonDown(button);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButtonUp(button);
}

void Input_get_mousePosition(Vector3f* result)
{
    // The mouse has two coordinates and the script type three, so z is filled with 0: (120, 45)
    // comes back as (120, 45, 0).
    const Vector2f& position = GetInputManager().GetMousePosition();
    *result = Vector3f(position.x, position.y, 0.0f);
}

void Input_get_mouseScrollDelta(Vector2f* result)
{
    *result = GetInputManager().GetMouseScrollDelta();
}

float Input_GetAxisRaw(ScriptingStringPtr axisName)
{
    // The converted name is a temporary that lives until the end of the statement, long enough for
    // the lookup.
    return GetInputManager().GetAxisRaw(ScriptingStringToCpp(axisName));
}

bool Input_GetButtonDown(ScriptingStringPtr buttonName)
{
    return GetInputManager().GetButtonDown(ScriptingStringToCpp(buttonName));
}

void Input_set_multiTouchEnabled(bool enabled)
{
    SetMultiTouchEnabled(enabled);
}

void Input_set_imeCompositionMode(int32_t mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_get_compositionString()
{
    const std::string& text = GetInputManager().GetCompositionString();
    // The managed string is made from a C string, so the text ends at its first null character.
    return ScriptingStringNew(text.c_str());
}

void Input_INTERNAL_set_compositionCursorPos(Vector2f* position)
{
    // The position arrives by address and must not be null, as it is dereferenced straight away.
    GetInputManager().SetCompositionCursorPos(*position);
}

// Must run before a script first uses one of these calls. A slot looks its native up by this text
// and compares the C++ type too, so a changed parameter list here needs the same change in the
// slot that calls it.
void RegisterInputInternalCalls()
{
    AddInternalCall("OrvexEngine.Input::get_touchCount", &Input_get_touchCount);
    AddInternalCall("OrvexEngine.Input::GetTouch", &Input_GetTouch);
    AddInternalCall("OrvexEngine.Input::GetKeyDownInt", &Input_GetKeyDownInt);
    AddInternalCall("OrvexEngine.Input::GetMouseButton", &Input_GetMouseButton);
    AddInternalCall("OrvexEngine.Input::GetMouseButtonDown", &Input_GetMouseButtonDown);
    AddInternalCall("OrvexEngine.Input::GetMouseButtonUp", &Input_GetMouseButtonUp);
    AddInternalCall("OrvexEngine.Input::get_mousePosition", &Input_get_mousePosition);
    AddInternalCall("OrvexEngine.Input::get_mouseScrollDelta", &Input_get_mouseScrollDelta);
    AddInternalCall("OrvexEngine.Input::GetAxisRaw", &Input_GetAxisRaw);
    AddInternalCall("OrvexEngine.Input::GetButtonDown", &Input_GetButtonDown);
    AddInternalCall("OrvexEngine.Input::set_multiTouchEnabled", &Input_set_multiTouchEnabled);
    AddInternalCall("OrvexEngine.Input::set_imeCompositionMode", &Input_set_imeCompositionMode);
    AddInternalCall("OrvexEngine.Input::get_compositionString", &Input_get_compositionString);
    AddInternalCall("OrvexEngine.Input::INTERNAL_set_compositionCursorPos", &Input_INTERNAL_set_compositionCursorPos);
}
