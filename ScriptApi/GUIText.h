#pragma once
// The least of the immediate-mode GUI's script classes that text input outside GUI passes uses:
// - Event: one native input event record of its own (made by "Init" in the constructor, freed
//   by "Cleanup" in the finalizer); its key fields, and PopEvent, which moves the oldest event of
//   the frame's input event queue into it.
// - GUIContent with its text, TextEditor's focus, selection, copy and paste over GUIUtility's
//   copy buffer (ScriptHelperClasses.h), one engine text, not the system's clipboard.
// The natives are Runtime/IMGUI/GUIScriptCalls.h's.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
struct Texture;
struct TouchScreenKeyboard;

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

struct Event : Managed::ObjectHeader
{
    void* m_Ptr; // the native InputEvent record; an IntPtr to scripts

    Event(const Event&) = delete;
    // Runs Finalize on the collector's finalizer thread.
    ~Event();
    void Finalize();
    // The managed constructor: a record of type Ignore.
    void Construct();
    static Event* New();

    int32_t get_rawType();
    int32_t get_modifiers();
    char16_t get_character();
    int32_t get_keyCode();
    // False on an empty queue (the event keeps its record's values).
    static bool PopEvent(Event* outEvent);

    static void RegisterManagedClass();

private:
    void Init();
    void Cleanup();
};

struct GUIContent : Managed::ObjectHeader
{
    Managed::StringObject* m_Text;
    Ref<Texture> m_Image;
    Managed::StringObject* m_Tooltip;

    // Empty text and tooltip.
    void Construct();
    void Construct(Managed::StringObject* text);
    static GUIContent* New(Managed::StringObject* text);
    Managed::StringObject* get_text() const { return m_Text; }
    void set_text(Managed::StringObject* value) { m_Text = value; }

    static void RegisterManagedClass();
};

struct TextEditor : Managed::ObjectHeader
{
    TouchScreenKeyboard* keyboardOnScreen;
    int32_t pos;
    int32_t selectPos;
    int32_t controlID;
    GUIContent* content;
    bool multiline;
    bool hasHorizontalCursorPos;
    bool isPasswordField;
    bool m_HasFocus;
    bool m_TextHeightPotentiallyChanged;
    int32_t m_iAltCursorPos;

    // A new empty content; no alternative cursor.
    void Construct();
    static TextEditor* New();

    void ClearCursorPos();
    // Multi-line: the cursor to the start; single line: everything selected.
    void OnFocus();
    void SelectAll();
    bool DeleteSelection();
    void ReplaceSelection(Managed::StringObject* replace);
    // Nothing without a selection or for a password field.
    void Copy();
    // False when the copy buffer is empty; a single-line editor gets its line breaks as spaces.
    bool Paste();
    // "\r\n", then "\n", then "\r" each become one space.
    static Managed::StringObject* ReplaceNewlinesWithSpaces(Managed::StringObject* value);

    static void RegisterManagedClass();
};

void RegisterManagedClass(EventModifiers*);
} // namespace OrvexEngine
