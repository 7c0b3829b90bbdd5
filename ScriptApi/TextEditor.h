#pragma once
// OrvexEngine.TextEditor: the editing state of one text field (the text, the cursor and selection
// as character indices, the field's rectangle and style, the scroll offset that keeps the cursor
// in view). GUI.DoTextField keeps one per control ID as a GUI state object and stores the
// on-screen keyboard that edits it; the UI library's input field uses a fresh one as its access to
// GUIUtility's copy buffer (one engine text, not the system's clipboard). Keyboard editing and
// mouse selection are the platform keyboard's on a touch screen: their fields are declared only.
// A missing content or text raises System.NullReferenceException; a negative index set by a
// script raises System.ArgumentOutOfRangeException where the text is cut, as the class library's
// strings do. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct GUIContent;
struct GUIStyle;
struct TouchScreenKeyboard;

struct TextEditor : Managed::ObjectHeader
{
    enum class DblClickSnapping : uint8_t
    {
        WORDS = 0,
        PARAGRAPHS = 1,
    };

    TouchScreenKeyboard* keyboardOnScreen{};
    int32_t pos{};
    int32_t selectPos{};
    int32_t controlID{};
    GUIContent* content{};
    GUIStyle* style{};
    Rect position{};
    bool multiline{};
    bool hasHorizontalCursorPos{};
    bool isPasswordField{};
    bool m_HasFocus{};
    Vector2 scrollOffset{};
    bool m_TextHeightPotentiallyChanged{};
    Vector2 graphicalCursorPos{};
    Vector2 graphicalSelectCursorPos{};
    bool m_MouseDragSelectsWholeWords{};
    int32_t m_DblClickInitPos{};
    DblClickSnapping m_DblClickSnap{};
    bool m_bJustSelected{};
    int32_t m_iAltCursorPos{};
    Managed::StringObject* oldText{};
    int32_t oldPos{};
    int32_t oldSelectPos{};

    // The key map of keyboard editing; stays null.
    static Managed::ObjectHeader* s_Keyactions;

    // A new empty content, GUIStyle.none, no alternative cursor (the managed constructor).
    TextEditor();
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;
    static TextEditor* New();

    void ClearCursorPos();
    // Multi-line: the cursor to the start; single line: everything selected. Then focused.
    void OnFocus();
    // Unfocused, scrolled back to the start.
    void OnLostFocus();
    void SelectAll();
    // The indices are first cut to the text's length; false when nothing is selected.
    bool DeleteSelection();
    // A null `replace` raises System.NullReferenceException.
    void ReplaceSelection(Managed::StringObject* replace);
    // Keeps the cursor inside the field's padded rectangle, measuring through the style.
    void UpdateScrollOffset();
    void UpdateScrollOffsetIfNeeded();
    void SaveBackup();
    // Nothing without a selection or for a password field.
    void Copy();
    // False when the copy buffer is empty; a single-line editor gets its line breaks as spaces.
    bool Paste();
    // "\r\n", then "\n", then "\r" each become one space.
    static Managed::StringObject* ReplaceNewlinesWithSpaces(Managed::StringObject* value);
    // Focus follows the keyboard control; the indices are cut into the text.
    void ClampPos();

    static void RegisterManagedClass();
};

void RegisterManagedClass(TextEditor::DblClickSnapping*);
} // namespace OrvexEngine
