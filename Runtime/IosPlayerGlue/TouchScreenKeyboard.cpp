/*
 * Carries the scripts' keyboard calls to the shell through a native record whose address sits in
 * the managed object. The constructor helper fills the record and shows the keyboard; calls made
 * on an object later look the record up first and do nothing, or give an empty or false answer,
 * without one. Text and state are not kept per object: they come from the shell's single keyboard,
 * so two live objects report the same values.
 */
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"

#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"

#include <cassert>
#include <new>

const char* const kTouchScreenKeyboardPointerField = "m_Ptr";

namespace
{
// The pointer field of the managed object; a class without it is a broken scripting API.
NativeTouchScreenKeyboard* NewNativeKeyboard()
{
    // The memory comes from the engine's allocator, so it has to go back through
    // DeleteNativeKeyboard and not a plain delete. The braces zero the type and the flags.
    void* memory = GlobalOperatorNew(sizeof(NativeTouchScreenKeyboard));
    return new (memory) NativeTouchScreenKeyboard{};
}

void DeleteNativeKeyboard(NativeTouchScreenKeyboard* keyboard)
{
    // The destructor is called by hand to free the placeholder string before the raw memory goes.
    keyboard->~NativeTouchScreenKeyboard();
    GlobalOperatorDelete(keyboard);
}

void Show(const NativeTouchScreenKeyboard& keyboard, const char* text)
{
    KeyboardShow(keyboard.keyboardType, keyboard.autocorrection, keyboard.multiline, keyboard.secure, keyboard.alert,
                 text, keyboard.placeholder.c_str());
}
} // namespace

// Null covers two cases: the object has no pointer slot, or its slot is empty because it was not
// constructed or is already destroyed.
NativeTouchScreenKeyboard* GetNativeTouchScreenKeyboard(ScriptingObjectPtr self)
{
    void** slot = ScriptNativePointerSlot(self, kTouchScreenKeyboardPointerField);
    return slot != nullptr ? static_cast<NativeTouchScreenKeyboard*>(*slot) : nullptr;
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                   TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    void** slot = ScriptNativePointerSlot(self, kTouchScreenKeyboardPointerField);
    if (slot == nullptr || arguments == nullptr)
        return;
    // A second construction must not leak the first record.
    if (*slot != nullptr)
        DeleteNativeKeyboard(static_cast<NativeTouchScreenKeyboard*>(*slot));
    NativeTouchScreenKeyboard* keyboard = NewNativeKeyboard();
    keyboard->keyboardType = static_cast<int32_t>(arguments->keyboardType);
    ScriptingStringToCpp(keyboard->placeholder, placeholder);
    // The managed flags are whole 32-bit words; any non-zero value counts as true.
    keyboard->autocorrection = arguments->autocorrection != 0;
    keyboard->multiline = arguments->multiline != 0;
    keyboard->secure = arguments->secure != 0;
    keyboard->alert = arguments->alert != 0;

    std::string initialText;
    ScriptingStringToCpp(initialText, text);
    // A null script string is passed on as null and not as empty text, so the shell can tell the
    // two apart.
    Show(*keyboard, text != nullptr ? initialText.c_str() : nullptr);
    *slot = keyboard;
}

void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    // The finalizer's thread: only the record goes; the shell's keyboard stays as it is.
    void** slot = ScriptNativePointerSlot(self, kTouchScreenKeyboardPointerField);
    if (slot == nullptr || *slot == nullptr)
        return;
    // Emptying the slot makes a second Destroy a no-op and later calls on the object find no
    // record.
    NativeTouchScreenKeyboard* keyboard = static_cast<NativeTouchScreenKeyboard*>(*slot);
    *slot = nullptr;
    DeleteNativeKeyboard(keyboard);
}

// Without a record the script gets an empty string, not null. The text is passed as a C string, so
// it ends at the first zero character.
ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    if (GetNativeTouchScreenKeyboard(self) == nullptr)
        return ScriptingStringNew("");
    return ScriptingStringNew(KeyboardGetText().c_str());
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    if (GetNativeTouchScreenKeyboard(self) == nullptr)
        return;
    KeyboardSetText(ScriptingStringToCpp(text).c_str());
}

// Takes no object and needs no record: the setting belongs to the one shared keyboard.
void TouchScreenKeyboard_set_hideInput(bool hidden)
{
    KeyboardSetInputHidden(hidden);
}

// Says that the shared keyboard is active, not that this object opened it.
bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    return GetNativeTouchScreenKeyboard(self) != nullptr && KeyboardIsActive();
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, bool active)
{
    NativeTouchScreenKeyboard* keyboard = GetNativeTouchScreenKeyboard(self);
    if (keyboard == nullptr)
        return;
    // Showing again uses the remembered type, flags and placeholder but passes no text. Hiding
    // closes the keyboard whichever object showed it.
    if (active)
        Show(*keyboard, nullptr);
    else
        KeyboardHide();
}

bool TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    return GetNativeTouchScreenKeyboard(self) != nullptr && KeyboardIsDone();
}

bool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    return GetNativeTouchScreenKeyboard(self) != nullptr && KeyboardWasCanceled();
}

// Each name must match the managed class and method, and each function the managed signature;
// set_hideInput is the one without an object argument.
void RegisterTouchScreenKeyboardInternalCalls()
{
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                    &TouchScreenKeyboard_InternalConstructorHelper);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_Destroy);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_get_text);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_set_text);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_set_hideInput);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_get_active);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_set_active);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_get_done);
    AddInternalCall("OrvexEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_get_wasCanceled);
}

// The native records survive this, so a script can show its keyboard again with set_active.
void HideTouchScreenKeyboard()
{
    KeyboardHide();
}
