#pragma once
// OrvexEngine.GUI: the scripts' immediate-mode controls, called from OnGUI once per GUI event: a
// control draws in Repaint and reacts to input in the other events. The current skin, the GUI
// colour and switches, labels, boxes, buttons, texture draws, the touch-screen text field (its
// text comes from the platform's on-screen keyboard, through TouchScreenKeyboard) and modal
// windows. Control IDs, hot and keyboard control, the native label and button, style drawing
// and windows are the native GUI's (Runtime/IMGUI), reached through internal calls; a window's
// function records and lays out in the window's own layout cache.
// Reading or setting the skin, boxes, text fields and modal windows outside a GUI pass raise
// System.ArgumentException "You can only call GUI functions from inside OnGUI."; labels, buttons
// and texture draws do not check. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace Managed
{
struct StackObject;
}

namespace OrvexEngine
{
struct GUIContent;
struct GUISkin;
struct GUIStyle;
struct Material;
struct Texture;
struct TextEditor;

enum class ScaleMode : int32_t
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};
void RegisterManagedClass(ScaleMode*);

// GUI.WindowFunction (id): draws one window's contents. Nested in GUI in the engine assembly.
struct WindowFunction : Managed::DelegateObject
{
    void Invoke(int32_t id);
    static WindowFunction* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    static void RegisterManagedClass();
};

// GUI.ScrollViewState: the record of one scroll view; its constructor sets nothing.
struct ScrollViewState : Managed::ObjectHeader
{
    Rect position;
    Rect visibleRect;
    Rect viewRect;
    Vector2 scrollPosition;
    bool apply;
    bool hasScrollTo;

    static void RegisterManagedClass();
};

struct GUI : Managed::ObjectHeader
{
    // The class's statics in declaration order; the class initialiser (on first use) sets the
    // step size, no hot text field, the control hints (the runtime's string hashes of their
    // texts), an empty scroll-view stack and the current local time.
    static float scrollStepSize;
    static int32_t scrollControlID;
    static int32_t hotTextField;
    static GUISkin* s_Skin;
    static Rect s_ToolTipRect;
    static int32_t boxHash;
    static int32_t repeatButtonHash;
    static int32_t toggleHash;
    static int32_t buttonGridHash;
    static int32_t sliderHash;
    static int32_t beginGroupHash;
    static int32_t scrollviewHash;
    static Managed::StackObject* s_ScrollViewStates;
    static Managed::DateTime nextScrollStepTime;
    static int32_t scrollTroughSide;

    static GUISkin* get_skin();
    // Null or a destroyed skin selects the default skin; the skin then becomes current.
    static void set_skin(GUISkin* value);
    static Color get_color();
    static void set_color(Color value);
    static void set_changed(bool value);
    static void set_enabled(bool value);
    static Ref<Material> get_blendMaterial();
    static Ref<Material> get_blitMaterial();

    // Labels draw in Repaint only and take no control ID; a null style raises
    // System.NullReferenceException.
    static void Label(Rect position, GUIContent* content);
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
    static void Label(Rect position, Managed::StringObject* text, GUIStyle* style);
    static void DoLabel(Rect position, GUIContent* content, void* style);
    // Takes a passive control ID in every event, draws in Repaint.
    static void Box(Rect position, GUIContent* content, GUIStyle* style);
    // True in the event that clicks the button.
    static bool Button(Rect position, GUIContent* content);
    static bool Button(Rect position, GUIContent* content, GUIStyle* style);
    static bool DoButton(Rect position, GUIContent* content, void* style);
    // Stretched, alpha blended, the texture's own aspect.
    static void DrawTexture(Rect position, Ref<Texture> image);
    // In Repaint only: a null image warns "null texture passed to GUI.DrawTexture"; an aspect of
    // 0 is the image's; an unknown scale mode draws nothing.
    static void DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect);

    // The touch-screen text field of control `id`: a tap opens the on-screen keyboard, whose text
    // the field takes in Repaint (cut to `maxLength` when that is not negative); the keyboard's
    // done ends the edit and sets GUI.changed. A `secureText` makes it a password field, shown as
    // `maskChar`s.
    static void DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                            GUIStyle* style, Managed::StringObject* secureText, char16_t maskChar);
    static void HandleTextFieldEventForTouchscreen(Rect position, int32_t id, GUIContent* content, bool multiline,
                                                   int32_t maxLength, GUIStyle* style,
                                                   Managed::StringObject* secureText, char16_t maskChar,
                                                   TextEditor* editor);
    // Masks in Repaint and MouseDown; the password itself in every other event.
    static Managed::StringObject* PasswordFieldGetStrToShow(Managed::StringObject* password, char16_t maskChar);

    // The current skin's window style and the current skin.
    static Rect ModalWindow(int32_t id, Rect clientRect, WindowFunction* func, Managed::StringObject* text);
    static Rect DoModalWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* content,
                              GUIStyle* style, GUISkin* skin);
    // Run by the native window code: the window's layout cache selected, in Layout its root begun
    // (fixed to `width` x `height` when `forceRect` is set) and laid out after the function; the
    // window's skin around its function (the skin is not restored when the function throws).
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* _skin, int32_t forceRect,
                                   float width, float height, GUIStyle* style);

    static void RegisterManagedClass();

private:
    static void EnsureClassInitialised();
};
} // namespace OrvexEngine
