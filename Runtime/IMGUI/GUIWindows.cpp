#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

namespace
{
// The source the windows' misuse is reported under.
constexpr const char* kGUIWindowsSource = "Runtime/IMGUI/GUIWindows";
// The drag-exited event type, which no native code posts.
constexpr int32_t kGUIWindowsDragExited = 15;

struct GUIWindowsSavedColours
{
    explicit GUIWindowsSavedColours(GUIState& state)
        : color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor),
          enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

bool IsModal(const GUIWindowList& list, bool noModal)
{
    return !noModal && list.HasModalWindow();
}

GUIWindow* GUIWindowWithID(const GUIWindowList& list, int32_t id)
{
    return list.modalWindow != nullptr && list.modalWindow->id == id ? list.modalWindow : nullptr;
}

bool GUIWindowContains(const Rectf& r, const float* mouse)
{
    return r.x <= mouse[0] && mouse[0] < r.x + r.width && r.y <= mouse[1] && mouse[1] < r.y + r.height;
}

void GUIWindowReplaceHandle(ScriptingGCHandle& handle, ScriptingObjectPtr object)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

void GUIWindowFreeHandle(ScriptingGCHandle& handle)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = 0;
}

// The native style a scripts' GUIStyle keeps the address of in "m_Ptr"; null without one.
const GUIStyle* GUIWindowNativeStyle(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return nullptr;
    static ScriptingClassPtr s_Class = nullptr;
    static int s_Offset = -1;
    ScriptingClassPtr klass = ScriptingObjectGetClass(style);
    if (klass != s_Class)
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, "m_Ptr");
        s_Offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
        s_Class = klass;
    }
    return s_Offset >= 0 ? *reinterpret_cast<const GUIStyle* const*>(reinterpret_cast<const char*>(style) + s_Offset)
                         : nullptr;
}

ScriptingExceptionPtr CallScriptWindowDelegate(GUIWindow& window)
{
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (common == nullptr || !common->gui_CallWindowDelegate ||
        !ScriptingMethodHasBody(common->gui_CallWindowDelegate.method))
        return nullptr;
    ScriptingInvocation call(common->gui_CallWindowDelegate.method);
    call.m_Arguments.AddObject(window.GetFunction());
    call.m_Arguments.AddInt(window.id);
    call.m_Arguments.AddObject(window.GetSkin());
    call.m_Arguments.AddInt(window.forceRectOnLayout);
    call.m_Arguments.AddFloat(window.rect.width);
    call.m_Arguments.AddFloat(window.rect.height);
    call.m_Arguments.AddObject(window.GetStyle());
    call.m_LogException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception;
}

GUIWindowFunctionCall s_GUIWindowFunctionCall = &CallScriptWindowDelegate;

// The scripts decide whether an exception that left the window function is theirs (leaving the
// GUI early); any other is logged.
void HandleWindowException(ScriptingExceptionPtr exception)
{
    bool handled = false;
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    ScriptingClassPtr guiUtility = common != nullptr && common->guiUtility_BeginGUI
                                       ? ScriptingMethodGetClass(common->guiUtility_BeginGUI.method)
                                       : GetEngineScriptingClass("GUIUtility", true);
    ScriptingMethodPtr endFromException =
        guiUtility != nullptr ? FindMethod(guiUtility, "EndGUIFromException", 2) : nullptr;
    if (endFromException != nullptr)
    {
        ScriptingInvocation end(endFromException);
        end.m_Arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        handled = InvokeBool(end);
    }
    if (!handled)
        LogScriptingException(exception, 0, "");
}

void CallWindowFunction(GUIState& state, GUIWindowList& list, GUIWindow& window)
{
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    list.currentWindow = &window;

    InputEvent& event = state.GetCurrentEvent();
    const bool mouseInside = GUIWindowContains(window.rect, event.mousePosition);
    if (event.type == kInputEventRepaint && mouseInside)
        state.mouseUsed = 1;
    const bool hasFocus = list.focusedWindowID == window.id;
    const int32_t savedFocusShown = state.keyboardFocusShown;
    state.keyboardFocusShown = (hasFocus && savedFocusShown != 0) ? 1 : 0;

    if (event.type == kInputEventRepaint)
        if (const GUIStyle* style = GUIWindowNativeStyle(window.GetStyle()))
            style->Draw(state, window.rect, window.content, mouseInside, false, hasFocus, false);

    GUIClip::Push(state.clipState, event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    ObjectGUIState* savedObjectState = state.objectGUIState;
    state.BeginOnGUI(&window.objectState);
    state.keyboardFocusShown = hasFocus ? 1 : 0;

    if (ScriptingExceptionPtr exception = s_GUIWindowFunctionCall(window))
        HandleWindowException(exception);

    state.EndOnGUI();
    state.objectGUIState = savedObjectState;
    GUIClip::Pop(state.clipState, state.GetCurrentEvent());
    list.currentWindow = nullptr;
    state.keyboardFocusShown = savedFocusShown;
}
} // namespace

// --- GUIWindow -----------------------------------------------------------------------------------

void GUIWindow::ReleaseReferences()
{
    GUIWindowFreeHandle(function);
    GUIWindowFreeHandle(skin);
    GUIWindowFreeHandle(style);
}

ScriptingObjectPtr GUIWindow::GetFunction() const
{
    return function != 0 ? ScriptingGCHandleGetTarget(function) : nullptr;
}

ScriptingObjectPtr GUIWindow::GetSkin() const
{
    return skin != 0 ? ScriptingGCHandleGetTarget(skin) : nullptr;
}

ScriptingObjectPtr GUIWindow::GetStyle() const
{
    return style != 0 ? ScriptingGCHandleGetTarget(style) : nullptr;
}

// --- DoWindow ------------------------------------------------------------------------------------

Rectf DoWindow(GUIState& state, int32_t id, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
               ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout)
{
    if (state.windowList == nullptr)
        state.windowList = new GUIWindowList();
    GUIWindowList& list = *state.windowList;
    if (list.currentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GUIWindow* window = list.modalWindow;
    if (window != nullptr && window->id != id)
    {
        LogMessage("You cannot show two modal windows at once", 0, kGUIWindowsSource, __LINE__, kLogError, 0);
        return rect;
    }
    if (window == nullptr)
    {
        window = new GUIWindow();
        window->id = id;
        list.modalWindow = window;
    }

    if (window->keepRect != 0)
        window->keepRect = 0;
    else
        window->rect = rect;
    window->content.m_Text = title.m_Text;
    window->content.m_Image = title.m_Image;
    GUIWindowReplaceHandle(window->function, function);
    GUIWindowReplaceHandle(window->skin, skin);
    GUIWindowReplaceHandle(window->style, style);
    window->used = 1;
    window->enabled = state.enabled != 0 ? 1 : 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->forceRectOnLayout = forceRectOnLayout ? 1 : 0;
    return window->rect;
}

void SetGUIWindowFunctionCall(GUIWindowFunctionCall call)
{
    s_GUIWindowFunctionCall = call != nullptr ? call : &CallScriptWindowDelegate;
}

// --- GUIWindowList -------------------------------------------------------------------------------

GUIWindowList::~GUIWindowList()
{
    delete modalWindow;
    modalWindow = nullptr;
}

GUIWindow* GUIWindowList::FindWindowUnderMouse(const GUIState& state) const
{
    if (modalWindow == nullptr)
        return nullptr;
    return GUIWindowContains(modalWindow->rect, state.currentEvent->mousePosition) ? modalWindow : nullptr;
}

Rectf GUIWindowList::GetWindowRect(int32_t id) const
{
    const GUIWindow* window = GUIWindowWithID(*this, id);
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUIWindowList::MoveWindow(int32_t id, const Rectf& rect)
{
    if (modalWindow == nullptr || modalWindow->id != id || modalWindow->rect == rect)
        return;
    modalWindow->rect = rect;
    modalWindow->keepRect = 1;
}

void GUIWindowList::ReleaseWindowReferences()
{
    if (modalWindow != nullptr)
        modalWindow->ReleaseReferences();
}

void GUIWindowList::BeginWindows(GUIState& state, bool clipFrame, bool noModal)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    const GUIWindowsSavedColours saved(state);
    InputEvent& event = state.GetCurrentEvent();
    if (clipFrame)
        GUIClip::BeginOnGUI(state.clipState, event);
    const bool modal = IsModal(*list, noModal);
    const bool hot = state.shared->hotControl != 0;
    GUIWindow* target = nullptr;
    switch (event.type)
    {
    case kInputEventMouseDown:
        // A press outside every window takes the window focus away.
        list->focusedWindowID = -1;
        target = modal ? list->modalWindow : list->FindWindowUnderMouse(state);
        if (target != nullptr)
            list->focusedWindowID = target->id;
        break;
    case kInputEventMouseUp:
    case kInputEventMouseMove:
    case kInputEventMouseDrag:
        if (modal)
            target = list->modalWindow;
        else if (!hot)
            target = list->FindWindowUnderMouse(state);
        else
            target = GUIWindowWithID(*list, list->focusedWindowID);
        break;
    case kInputEventScrollWheel:
    case kInputEventDragUpdated:
    case kInputEventDragPerform:
    case kGUIWindowsDragExited:
        target = modal ? list->modalWindow : list->FindWindowUnderMouse(state);
        break;
    case kInputEventRepaint:
        // The clip frame is left to the next GUI call.
        state.shared->hoverAllowed = (!modal && list->FindWindowUnderMouse(state) == nullptr) ? 1 : 0;
        return;
    case kInputEventLayout:
        if (modal)
            list->modalWindow->used = 0;
        break;
    default:
        // Keys and the rest go to the modal window, else to the focused one.
        target = modal ? list->modalWindow : GUIWindowWithID(*list, list->focusedWindowID);
        break;
    }

    if (target != nullptr && target->function != 0)
    {
        CallWindowFunction(state, *list, *target);
        if (modal)
        {
            // Nothing behind the modal window reacts to the mouse; a released or moved mouse
            // still reaches a hot control.
            const int32_t type = event.type;
            const bool noHot = state.shared->hotControl == 0;
            if (type == kInputEventMouseDown || type == kInputEventScrollWheel ||
                (noHot && (type == kInputEventMouseUp || type == kInputEventMouseMove || type == kInputEventMouseDrag)))
                event.type = kInputEventIgnore;
        }
    }

    saved.Restore(state);
    if (clipFrame)
        GUIClip::EndOnGUI(state.clipState, event);
}

void GUIWindowList::EndWindows(GUIState& state, bool noModal)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    const GUIWindowsSavedColours saved(state);
    const InputEvent& event = state.GetCurrentEvent();
    bool modal = IsModal(*list, noModal);
    if (event.type == kInputEventRepaint)
        state.shared->hoverAllowed = modal ? 0 : 1;
    else if (event.type == kInputEventLayout)
    {
        if (modal && list->modalWindow->used == 0)
        {
            // Not named in this Layout pass: the window closes.
            delete list->modalWindow;
            list->modalWindow = nullptr;
            modal = false;
        }
        // The window focus a press gave lasts only for that event's input pass.
        list->focusedWindowID = -1;
        if (modal)
            CallWindowFunction(state, *list, *list->modalWindow);
    }
    saved.Restore(state);
    if (state.GetCurrentEvent().type != kInputEventLayout && !modal)
        list->ReleaseWindowReferences();
}

void GUIWindowList::RepaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    if (state.GetCurrentEvent().type == kInputEventRepaint)
    {
        state.shared->hoverAllowed = 1;
        if (list->modalWindow != nullptr)
            CallWindowFunction(state, *list, *list->modalWindow);
    }
    if (state.GetCurrentEvent().type != kInputEventLayout)
        list->ReleaseWindowReferences();
}
