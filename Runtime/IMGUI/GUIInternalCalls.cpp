/*
 * Connects the script GUI classes to the native GUI: RegisterGUIInternalCalls gives the script
 * runtime the address of each function here under its script name, and each function turns script
 * arguments into native ones and forwards to the controls, windows, styles or GUI manager. Natives
 * that draw, or measure against the state, fetch the state first, then check the style address,
 * then convert the content, so a missing state is the first error a script sees. The material,
 * default skin, default font, line height and minimum/maximum width natives do without the state.
 * Results go back by value or through the script's out addresses.
 */
#include "Runtime/IMGUI/GUIInternalCalls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentConversion.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Font.h"

#include <cstdint>

namespace
{
// Turns a missing state into a script exception. Callers use the reference at once, so this relies
// on the raise call not returning.
GUIState& GUICallsState()
{
    GUIState* state = GetGUIStatePtr();
    if (state == nullptr)
        RaiseNullReferenceExceptionFormat("The GUI state does not exist");
    return *state;
}

// The scripts always pass their style's record; a null address would crash the engine.
const GUIStyle& GUICallsStyle(void* style)
{
    if (style == nullptr)
        RaiseNullReferenceException();
    return *static_cast<const GUIStyle*>(style);
}

// The rectangle is the address of the script's ref argument and is read directly. Fetching the
// state and the style into locals first fixes the order of the checks; as arguments of one call
// they would be evaluated in no fixed order.
void GUI_INTERNAL_CALL_DoLabel(Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GUICallsState();
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    DoLabel(state, *rect, GUIContentConversion::TempFromManaged(content), nativeStyle);
}

// The result goes back to the script as DoButton gives it; the checks run in the same order as for
// a label.
bool GUI_INTERNAL_CALL_DoButton(Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIState& state = GUICallsState();
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    return DoButton(state, *rect, GUIContentConversion::TempFromManaged(content), nativeStyle);
}

ScriptingObjectPtr GUI_get_blendMaterial()
{
    return ScriptingWrapperFor(GetGUIBlendMaterial());
}

ScriptingObjectPtr GUI_get_blitMaterial()
{
    return ScriptingWrapperFor(GetGUIBlitMaterial());
}

// Style and skin arrive here as script objects, not as a native style address, so they go on to
// DoWindow without GUICallsStyle. The last argument is fixed at true for this native.
Rectf GUI_INTERNAL_CALL_DoModalWindow(int32_t id, Rectf* clientRect, ScriptingObjectPtr function,
                                      ScriptingObjectPtr content, ScriptingObjectPtr style, ScriptingObjectPtr skin)
{
    GUIState& state = GUICallsState();
    return DoWindow(state, id, *clientRect, function, GUIContent::TempFromManaged(content), style, skin, true);
}

// Without a window list the answer is an empty rectangle at the origin, while a missing GUI state
// still raises.
Rectf GUILayoutUtility_Internal_GetWindowRect(int32_t id)
{
    const GUIState& state = GUICallsState();
    return state.windowList != nullptr ? state.windowList->GetWindowRect(id) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// A move without a window list is dropped silently.
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t id, Rectf* rect)
{
    GUIState& state = GUICallsState();
    if (state.windowList != nullptr)
        state.windowList->MoveWindow(id, *rect);
}

// The skin's own wrapper, never a new one: null while the skin object has none.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    // The script's integer argument is not read, so every value gets the same skin.
    Object* skin = GetDefaultSkin();
    return skin != nullptr ? skin->GetManagedWrapper() : nullptr;
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return GUICallsStyle(style).GetLineHeight();
}

// The control ID comes from the script and is passed on; no new one is taken from the state here,
// so drawing does not shift the IDs of later controls.
void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, Rectf* rect, ScriptingObjectPtr content, int32_t controlID,
                                           bool on)
{
    GUIState& state = GUICallsState();
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    nativeStyle.DrawWithControlID(state, *rect, GUIContent::TempFromManaged(content), controlID, on);
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    // A wrapper whose font is gone counts as none: the built-in font.
    const int32_t id = ScriptingObjectInstanceID(font);
    // Both an ID of 0 and an ID that no longer resolves to a font end as null, which makes
    // SetDefaultFont choose the built-in font.
    SetDefaultFont(id != 0 ? DereferenceAs<Font>(id) : nullptr);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, Rectf* rect, ScriptingObjectPtr content,
                                                           int32_t cursorIndex, Vector2f* out)
{
    GUIState& state = GUICallsState();
    // The out value is written last, so a raised exception leaves the script's variable as it was.
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    *out = nativeStyle.GetCursorPixelPosition(state, *rect, GUIContent::TempFromManaged(content), cursorIndex);
}

void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* out)
{
    GUIState& state = GUICallsState();
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    *out = nativeStyle.CalcSize(state, GUIContent::TempFromManaged(content));
}

float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    GUIState& state = GUICallsState();
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    return nativeStyle.CalcHeight(state, GUIContent::TempFromManaged(content), width);
}

// Needs only the style and the content, so it works while no GUI state exists. Both widths are
// written by the style through the references.
void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    const GUIStyle& nativeStyle = GUICallsStyle(style);
    nativeStyle.CalcMinMaxWidth(GUIContent::TempFromManaged(content), *minWidth, *maxWidth);
}
} // namespace

// The names are plain strings, and the compiler cannot compare a function's parameters with the
// script declaration. A changed name, parameter order or parameter type must therefore be changed
// on both sides together.
void RegisterGUIInternalCalls()
{
    AddInternalCall("OrvexEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_INTERNAL_CALL_DoLabel);
    AddInternalCall("OrvexEngine.GUI::INTERNAL_CALL_DoButton", &GUI_INTERNAL_CALL_DoButton);
    AddInternalCall("OrvexEngine.GUI::get_blendMaterial", &GUI_get_blendMaterial);
    AddInternalCall("OrvexEngine.GUI::get_blitMaterial", &GUI_get_blitMaterial);
    AddInternalCall("OrvexEngine.GUI::INTERNAL_CALL_DoModalWindow", &GUI_INTERNAL_CALL_DoModalWindow);
    AddInternalCall("OrvexEngine.GUILayoutUtility::Internal_GetWindowRect", &GUILayoutUtility_Internal_GetWindowRect);
    AddInternalCall("OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                    &GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow);
    AddInternalCall("OrvexEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_Internal_GetDefaultSkin);
    AddInternalCall("OrvexEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_Internal_GetLineHeight);
    AddInternalCall("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &GUIStyle_INTERNAL_CALL_Internal_Draw2);
    AddInternalCall("OrvexEngine.GUIStyle::SetDefaultFont", &GUIStyle_SetDefaultFont);
    AddInternalCall("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                    &GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition);
    AddInternalCall("OrvexEngine.GUIStyle::Internal_CalcSize", &GUIStyle_Internal_CalcSize);
    AddInternalCall("OrvexEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_Internal_CalcHeight);
    AddInternalCall("OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_Internal_CalcMinMaxWidth);
}
