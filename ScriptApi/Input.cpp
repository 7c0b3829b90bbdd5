/*
 * Answers script input queries by forwarding them through call slots to the engine's natives, and
 * registers the input types with the managed runtime. Numbers and strings go straight through.
 * Vectors come back by address: the method passes a local variable to the native and returns a
 * managed copy of it. A touch skips that copy, because its memory is used directly as the engine's
 * record, which the layout checks at the top make possible.
 */
#include "ScriptApi/Input.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstddef>

namespace OrvexEngine
{
// The native writes the touch table's record straight into the caller's Touch.
static_assert(sizeof(Touch) == sizeof(ScriptTouch), "Touch is the touch table's script record");
// Equal size alone would not notice members changing places: if m_Position and m_RawPosition were
// swapped in one record, the sizes would still match but scripts would read the wrong point. The
// offsets catch that at compile time.
static_assert(offsetof(Touch, m_Position) == offsetof(ScriptTouch, m_Position));
static_assert(offsetof(Touch, m_RawPosition) == offsetof(ScriptTouch, m_RawPosition));
static_assert(offsetof(Touch, m_PositionDelta) == offsetof(ScriptTouch, m_PositionDelta));
static_assert(offsetof(Touch, m_TimeDelta) == offsetof(ScriptTouch, m_TimeDelta));
static_assert(offsetof(Touch, m_TapCount) == offsetof(ScriptTouch, m_TapCount));
static_assert(offsetof(Touch, m_Phase) == offsetof(ScriptTouch, m_Phase));

namespace
{
using IntQuery = InternalCallSlot<bool(int32_t)>;
// GetKeyDown shares GetKeyDownInt's slot.
IntQuery s_InputGetKeyDownInt{"OrvexEngine.Input::GetKeyDownInt(System.Int32)"};
InternalCallSlot<float(ScriptingStringPtr)> s_InputGetAxisRaw{"OrvexEngine.Input::GetAxisRaw(System.String)"};
InternalCallSlot<bool(ScriptingStringPtr)> s_InputGetButtonDown{"OrvexEngine.Input::GetButtonDown(System.String)"};
IntQuery s_InputGetMouseButton{"OrvexEngine.Input::GetMouseButton(System.Int32)"};
IntQuery s_InputGetMouseButtonDown{"OrvexEngine.Input::GetMouseButtonDown(System.Int32)"};
IntQuery s_InputGetMouseButtonUp{"OrvexEngine.Input::GetMouseButtonUp(System.Int32)"};
// The managed getter takes nothing and returns a vector, while the native takes the address to
// write to, so the slot's C++ type differs from the signature in its text.
InternalCallSlot<void(Vector3f*)> s_InputMousePosition{"OrvexEngine.Input::get_mousePosition()"};
InternalCallSlot<void(Vector2f*)> s_InputMouseScrollDelta{"OrvexEngine.Input::get_mouseScrollDelta()"};
// The returned Touch becomes the first native parameter, an address to fill; the index of the
// managed signature comes second.
InternalCallSlot<void(ScriptTouch*, int32_t)> s_InputGetTouch{"OrvexEngine.Input::GetTouch(System.Int32)"};
InternalCallSlot<int32_t()> s_InputTouchCount{"OrvexEngine.Input::get_touchCount()"};
InternalCallSlot<void(bool)> s_InputSetMultiTouchEnabled{"OrvexEngine.Input::set_multiTouchEnabled(System.Boolean)"};
InternalCallSlot<void(int32_t)> s_InputSetIMECompositionMode{
    "OrvexEngine.Input::set_imeCompositionMode(OrvexEngine.IMECompositionMode)"};
InternalCallSlot<ScriptingStringPtr()> s_InputCompositionString{"OrvexEngine.Input::get_compositionString()"};
// compositionCursorPos shares the slot of its INTERNAL_ setter.
InternalCallSlot<void(Vector2f*)> s_InputSetCompositionCursorPos{
    "OrvexEngine.Input::INTERNAL_set_compositionCursorPos(OrvexEngine.Vector2&)"};
} // namespace

// The key travels as its 32-bit number, so the values of KeyCode are what the native sees.
bool Input::GetKeyDown(KeyCode key) { return s_InputGetKeyDownInt(int32_t(key)); }
bool Input::GetKeyDownInt(int32_t key) { return s_InputGetKeyDownInt(key); }
float Input::GetAxisRaw(Managed::StringObject* axisName) { return s_InputGetAxisRaw(axisName); }
bool Input::GetButtonDown(Managed::StringObject* buttonName) { return s_InputGetButtonDown(buttonName); }
bool Input::GetMouseButton(int32_t button) { return s_InputGetMouseButton(button); }
bool Input::GetMouseButtonDown(int32_t button) { return s_InputGetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int32_t button) { return s_InputGetMouseButtonUp(button); }

Vector3 Input::get_mousePosition()
{
    Vector3f position;
    s_InputMousePosition(&position);
    // The engine's vector and the scripts' vector are separate types, so the members are copied
    // one by one.
    return Vector3(position.x, position.y, position.z);
}

Vector2 Input::get_mouseScrollDelta()
{
    Vector2f scroll;
    s_InputMouseScrollDelta(&scroll);
    return Vector2(scroll.x, scroll.y);
}

Touch Input::GetTouch(int32_t index)
{
    // The braces clear the record first, so a member the native leaves unwritten reads as zero.
    Touch touch{};
    // Relies on the layout assertions above: the native fills touch in place through the other
    // type.
    s_InputGetTouch(reinterpret_cast<ScriptTouch*>(&touch), index);
    return touch;
}

int32_t Input::get_touchCount() { return s_InputTouchCount(); }
void Input::set_multiTouchEnabled(bool value) { s_InputSetMultiTouchEnabled(value); }
void Input::set_imeCompositionMode(IMECompositionMode value) { s_InputSetIMECompositionMode(int32_t(value)); }
Managed::StringObject* Input::get_compositionString() { return s_InputCompositionString(); }
// value is this method's own copy, so handing it on by reference cannot change the caller's
// vector.
void Input::set_compositionCursorPos(Vector2 value) { INTERNAL_set_compositionCursorPos(value); }

void Input::INTERNAL_set_compositionCursorPos(Vector2& value)
{
    // The native gets the address of this local, not of value, so the address is good only during
    // the call and anything written to it does not reach the caller.
    Vector2f position(value.x, value.y);
    s_InputSetCompositionCursorPos(&position);
}

void Input::RegisterManagedClass()
{
    using namespace Managed;
    // s marks the methods scripts may call, p the private ones: GetKeyDownInt and the INTERNAL_
    // setter, which stand behind the public GetKeyDown and set_compositionCursorPos.
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t p = kMethodPrivate | kMethodStatic;
    ClassBuilder<Input>(kEngineAssemblyFileName, kEngine, "Input", nullptr, kSealed)
        .Method<&Input::GetKeyDown>("GetKeyDown", s)
        .Method<&Input::GetKeyDownInt>("GetKeyDownInt", p)
        .Method<&Input::GetAxisRaw>("GetAxisRaw", s)
        .Method<&Input::GetButtonDown>("GetButtonDown", s)
        .Method<&Input::GetMouseButton>("GetMouseButton", s)
        .Method<&Input::GetMouseButtonDown>("GetMouseButtonDown", s)
        .Method<&Input::GetMouseButtonUp>("GetMouseButtonUp", s)
        .Method<&Input::get_mousePosition>("get_mousePosition", s)
        .Method<&Input::get_mouseScrollDelta>("get_mouseScrollDelta", s)
        .Method<&Input::get_mousePresent>("get_mousePresent", s)
        .Method<&Input::get_touchSupported>("get_touchSupported", s)
        .Method<&Input::GetTouch>("GetTouch", s)
        .Method<&Input::get_touchCount>("get_touchCount", s)
        .Method<&Input::set_multiTouchEnabled>("set_multiTouchEnabled", s)
        .Method<&Input::set_imeCompositionMode>("set_imeCompositionMode", s)
        .Method<&Input::get_compositionString>("get_compositionString", s)
        .Method<&Input::set_compositionCursorPos>("set_compositionCursorPos", s)
        .Method<&Input::INTERNAL_set_compositionCursorPos>("INTERNAL_set_compositionCursorPos", p)
        .Done();
}

void Touch::RegisterManagedClass()
{
    using namespace Managed;
    // The fields are registered private, so scripts read a touch through the getters registered
    // below. A field without one here, such as m_TapCount, is in the record but not reachable that
    // way.
    const uint16_t p = kFieldPrivate;
    ClassBuilder<Touch>(kEngineAssemblyFileName, kEngine, "Touch", nullptr, kSealed)
        .Field("m_FingerId", &Touch::m_FingerId, p)
        .Field("m_Position", &Touch::m_Position, p)
        .Field("m_RawPosition", &Touch::m_RawPosition, p)
        .Field("m_PositionDelta", &Touch::m_PositionDelta, p)
        .Field("m_TimeDelta", &Touch::m_TimeDelta, p)
        .Field("m_TapCount", &Touch::m_TapCount, p)
        .Field("m_Phase", &Touch::m_Phase, p)
        .Method<&Touch::get_fingerId>("get_fingerId")
        .Method<&Touch::get_position>("get_position")
        .Method<&Touch::get_phase>("get_phase")
        .Done();
}

// The pointer parameter is unnamed and unread; its type alone picks the overload, so a null
// pointer of the enum's type is enough for the call. The two overloads below work alike.
void RegisterManagedClass(TouchPhase*)
{
    Managed::ClassBuilder<TouchPhase>(kEngineAssemblyFileName, kEngine, "TouchPhase", nullptr, kSealed).Done();
}

void RegisterManagedClass(IMECompositionMode*)
{
    Managed::ClassBuilder<IMECompositionMode>(kEngineAssemblyFileName, kEngine, "IMECompositionMode", nullptr, kSealed)
        .Done();
}

void RegisterManagedClass(KeyCode*)
{
    Managed::ClassBuilder<KeyCode>(kEngineAssemblyFileName, kEngine, "KeyCode", nullptr, kSealed).Done();
}
} // namespace OrvexEngine
