#pragma once
// The least of the immediate-mode GUI's script classes that text input outside GUI passes uses
// (beside Event.h's Event, included for it):
// - GUIContent with its text, TextEditor's focus, selection, copy and paste over GUIUtility's
//   copy buffer (ScriptHelperClasses.h), one engine text, not the system's clipboard.
// The copy buffer's natives are Runtime/IMGUI/GUIScriptCalls.h's.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
struct Texture;
struct TouchScreenKeyboard;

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

} // namespace OrvexEngine
