/*
 * Holds the GUI text object and a cursor-and-selection editor working on managed UTF-16 strings.
 * An edit copies the text into a std::u16string, changes the copy and stores a newly made managed
 * string, so the old string object is never altered in place. pos and selectPos are the two ends
 * of the selection in either order, and equal values mean that nothing is selected. Paste passes
 * through ReplaceSelection, which itself begins with DeleteSelection. Construct has to run first,
 * because the editing methods go straight through content.
 */
#include "ScriptApi/GUIText.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/TouchScreenKeyboard.h"

#include <algorithm>
#include <string>

namespace OrvexEngine
{
namespace
{
// A null string reads as empty text. The length is passed explicitly, so a zero character inside
// the text does not cut it short.
std::u16string GuiTextU16(const Managed::StringObject* s)
{
    return s != nullptr ? std::u16string(s->Chars(), static_cast<size_t>(s->m_Length)) : std::u16string();
}

Managed::StringObject* GuiTextStr(const std::u16string& s)
{
    return Managed::StringNewUTF16(s.data(), static_cast<int>(s.size()));
}

// Puts one space in place of each occurrence of `from`, in a single pass from left to right.
// `from` must not be empty, or the search position would never advance. With "a\r\nb" and "\r\n",
// the match at 1 appends "a" and a space, at becomes 3, and the tail "b" completes "a b".
void ReplaceAll(std::u16string& text, const std::u16string& from)
{
    std::u16string out;
    size_t at = 0;
    for (size_t found; (found = text.find(from, at)) != std::u16string::npos; at = found + from.size())
        out.append(text, at, found - at).push_back(u' ');
    // Adds what follows the last match, or the whole text when there was no match.
    out.append(text, at, std::u16string::npos);
    text.swap(out);
}
} // namespace

// --- GUIContent ------------------------------------------------------------------------------

void GUIContent::Construct()
{
    m_Text = Managed::StringNew("");
    m_Tooltip = Managed::StringNew("");
}

// The shared Construct fills in the tooltip first. A null text then replaces the empty string, so
// m_Text can be null and its readers have to allow for that.
void GUIContent::Construct(Managed::StringObject* text)
{
    Construct();
    m_Text = text;
}

GUIContent* GUIContent::New(Managed::StringObject* text)
{
    auto* content = static_cast<GUIContent*>(Managed::ObjectNew(Managed::ClassOf<GUIContent>()));
    content->Construct(text);
    return content;
}

void GUIContent::RegisterManagedClass()
{
    using namespace Managed;
    using C = GUIContent;
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "GUIContent", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Text", &C::m_Text, kFieldPrivate, {ClassOf<SerializeField>()})
        .Field("m_Image", &C::m_Image, kFieldPrivate, {ClassOf<SerializeField>()})
        .Field("m_Tooltip", &C::m_Tooltip, kFieldPrivate, {ClassOf<SerializeField>()})
        .Method<static_cast<void (C::*)()>(&C::Construct)>(".ctor")
        .Method<static_cast<void (C::*)(Managed::StringObject*)>(&C::Construct)>(".ctor")
        .Method<&C::get_text>("get_text")
        .Method<&C::set_text>("set_text")
        .Done();
}

// --- TextEditor ------------------------------------------------------------------------------

void TextEditor::Construct()
{
    // The content is allocated and constructed in two steps, as in GUIContent::New, so that its
    // text starts as an empty string.
    content = static_cast<GUIContent*>(Managed::ObjectNew(Managed::ClassOf<GUIContent>()));
    content->Construct();
    m_iAltCursorPos = -1;
}

TextEditor* TextEditor::New()
{
    auto* editor = static_cast<TextEditor*>(Managed::ObjectNew(Managed::ClassOf<TextEditor>()));
    editor->Construct();
    return editor;
}

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

// With a single-line field fully selected, the next ReplaceSelection or Paste replaces the whole
// text.
void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}

void TextEditor::SelectAll()
{
    pos = 0;
    // The cursor sits at the start and the other end at the text's length. For empty or null text
    // both are 0, which counts as no selection.
    selectPos = content->m_Text != nullptr ? content->m_Text->m_Length : 0;
    ClearCursorPos();
}

// Returns true only if characters were removed. Scripts can set pos, selectPos and content
// separately, so both ends are first cut to the text's length. With "hello", pos 4 and selectPos
// 9, selectPos becomes 5, one character is erased, and "hell" remains with both ends at 4.
bool TextEditor::DeleteSelection()
{
    std::u16string text = GuiTextU16(content->m_Text);
    const int32_t length = static_cast<int32_t>(text.size());
    pos = std::min(pos, length);
    selectPos = std::min(selectPos, length);
    // Compared after the cut: ends at 7 and 9 in "hello" both become 5, so nothing is selected.
    if (pos == selectPos)
        return false;
    if (pos < selectPos)
    {
        text.erase(static_cast<size_t>(pos), static_cast<size_t>(selectPos - pos));
        selectPos = pos;
    }
    else
    {
        // Mirror case, with the cursor behind the other end. In both branches the two ends finish
        // at the lower index.
        text.erase(static_cast<size_t>(selectPos), static_cast<size_t>(pos - selectPos));
        pos = selectPos;
    }
    content->m_Text = GuiTextStr(text);
    ClearCursorPos();
    return true;
}

// The result of DeleteSelection is ignored, since without a selection the text is simply inserted
// at the cursor. A null replacement inserts nothing. With "hello", ends 1 and 4 and "XY", the text
// becomes "ho", then "hXYo", and the cursor lands at 3.
void TextEditor::ReplaceSelection(Managed::StringObject* replace)
{
    DeleteSelection();
    // Read only now, because DeleteSelection may have stored a new string.
    std::u16string text = GuiTextU16(content->m_Text);
    const std::u16string inserted = GuiTextU16(replace);
    const int32_t at = std::clamp(pos, 0, static_cast<int32_t>(text.size()));
    text.insert(static_cast<size_t>(at), inserted);
    content->m_Text = GuiTextStr(text);
    pos = selectPos = at + static_cast<int32_t>(inserted.size());
    ClearCursorPos();
    // No style lays the text out here, so the scroll offset has nothing to follow.
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::Copy()
{
    if (selectPos == pos || isPasswordField)
        return;
    const std::u16string text = GuiTextU16(content->m_Text);
    const int32_t length = static_cast<int32_t>(text.size());
    // Works on local copies, so copying never moves the cursor or the selection. Taking min and
    // max makes the direction of the selection irrelevant.
    const int32_t from = std::clamp(std::min(pos, selectPos), 0, length);
    const int32_t to = std::clamp(std::max(pos, selectPos), 0, length);
    GUIUtility::set_systemCopyBuffer(
        GuiTextStr(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
}

bool TextEditor::Paste()
{
    Managed::StringObject* pasted = GUIUtility::get_systemCopyBuffer();
    if (pasted == nullptr || pasted->m_Length == 0)
        return false;
    // Converted before the insertion, so the cursor advances by the converted length: "a\r\nb"
    // moves it by 3, not 4.
    if (!multiline)
        pasted = ReplaceNewlinesWithSpaces(pasted);
    ReplaceSelection(pasted);
    return true;
}

Managed::StringObject* TextEditor::ReplaceNewlinesWithSpaces(Managed::StringObject* value)
{
    std::u16string text = GuiTextU16(value);
    // The pair has to go first. If "\n" were replaced earlier, a "\r\n" would end up as two
    // spaces.
    ReplaceAll(text, u"\r\n");
    ReplaceAll(text, u"\n");
    ReplaceAll(text, u"\r");
    return GuiTextStr(text);
}

void TextEditor::RegisterManagedClass()
{
    using namespace Managed;
    using T = TextEditor;
    // ClearCursorPos and ReplaceNewlinesWithSpaces are private to scripts, although the C++ struct
    // leaves them public.
    ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "TextEditor", nullptr, kTypeAttrPublic)
        .Field("keyboardOnScreen", &T::keyboardOnScreen)
        .Field("pos", &T::pos)
        .Field("selectPos", &T::selectPos)
        .Field("controlID", &T::controlID)
        .Field("content", &T::content)
        .Field("multiline", &T::multiline)
        .Field("hasHorizontalCursorPos", &T::hasHorizontalCursorPos)
        .Field("isPasswordField", &T::isPasswordField)
        .Field("m_HasFocus", &T::m_HasFocus, kFieldPrivate)
        .Field("m_TextHeightPotentiallyChanged", &T::m_TextHeightPotentiallyChanged, kFieldPrivate)
        .Field("m_iAltCursorPos", &T::m_iAltCursorPos, kFieldPrivate)
        .Method<&T::Construct>(".ctor")
        .Method<&T::ClearCursorPos>("ClearCursorPos", kMethodPrivate)
        .Method<&T::OnFocus>("OnFocus")
        .Method<&T::SelectAll>("SelectAll")
        .Method<&T::DeleteSelection>("DeleteSelection")
        .Method<&T::ReplaceSelection>("ReplaceSelection")
        .Method<&T::Copy>("Copy")
        .Method<&T::Paste>("Paste")
        .Method<&T::ReplaceNewlinesWithSpaces>("ReplaceNewlinesWithSpaces", kMethodPrivate | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine
