#pragma once
// The native side of the scripts' TouchScreenKeyboard: each managed keyboard owns one
// NativeTouchScreenKeyboard that remembers how the keyboard was asked for and forwards every
// request to the shell's one keyboard (KeyboardDelegate.h), so the last request wins. The nine
// internal calls are registered by RegisterTouchScreenKeyboardInternalCalls.
//
// The managed object keeps the native record's address in its pointer field
// (kTouchScreenKeyboardPointerField, an IntPtr). Main thread, except Destroy: the managed
// finalizer calls it on the collector's thread, so it frees only the record and touches no
// shell state.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>
#include <string>

struct NativeTouchScreenKeyboard
{
    int32_t keyboardType; // the scripts' type, as given
    std::string placeholder; // UTF-8
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
};

// The managed parameter record of the constructor helper (five 32-bit words, in this order).
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

extern const char* const kTouchScreenKeyboardPointerField; // "m_Ptr"

// The native record of a managed keyboard (null when none).
NativeTouchScreenKeyboard* GetNativeTouchScreenKeyboard(ScriptingObjectPtr self);

// Internal-call bodies; strings may be null.
void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                   TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder);
// Any thread.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self);
ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self);
void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text);
void TouchScreenKeyboard_set_hideInput(bool hidden);
bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self);
void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, bool active);
bool TouchScreenKeyboard_get_done(ScriptingObjectPtr self);
bool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self);

// Registers the nine "OrvexEngine.TouchScreenKeyboard::" internal calls.
void RegisterTouchScreenKeyboardInternalCalls();

// Closes the on-screen keyboard (a newly loaded level, the quit).
void HideTouchScreenKeyboard();
