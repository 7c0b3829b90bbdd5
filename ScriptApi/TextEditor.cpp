/*
 * Edits the text of one field held in a GUIContent: it selects, deletes, inserts, copies and
 * pastes by character index, and scrolls to keep the cursor in view. An edit copies the managed
 * string into a std::u16string, cuts or joins that, and stores a new managed string in the
 * content. `pos` and `selectPos` are the two ends of the selection, in either order, and are equal
 * when nothing is selected. Paste goes through ReplaceSelection, which calls DeleteSelection first
 * and then measures the scroll offset again. ClampPos moves the focus state along with the
 * keyboard control and brings the indices back into the text.
 */
#include "ScriptApi/TextEditor.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/TouchScreenKeyboard.h"

#include <algorithm>
#include <string>

namespace OrvexEngine
{
namespace
{
// The content's text; a missing content or text raises as the scripts' member access would.
const Managed::StringObject& TextEditorText(const GUIContent* content)
{
    if (content == nullptr || content->m_Text == nullptr)
        RaiseNullReferenceException();
    return *content->m_Text;
}

// A copy made with an explicit length, so a zero character inside the text is kept and edits leave
// the managed string as it was.
std::u16string TextEditorU16(const Managed::StringObject& s)
{
    return std::u16string(s.Chars(), static_cast<size_t>(s.m_Length));
}

Managed::StringObject* TextEditorStr(const std::u16string& s)
{
    return Managed::StringNewUTF16(s.data(), static_cast<int>(s.size()));
}

// Being noreturn, it lets callers carry on below a failed bounds test without a return of their
// own.
[[noreturn]] void TextEditorRaiseOutOfRange(const char* message)
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException, message));
}

// The class library's String.Substring(start, length) and String.Substring(start) bounds.
std::u16string TextEditorSubstring(const std::u16string& text, int32_t start, int32_t length)
{
    // The length is compared with what is left after `start`, because the sum `start + length`
    // could overflow. In a text of 5, start 3 allows a length of up to 2, and start 5 with length
    // 0 is valid and gives an empty string.
    if (start < 0 || length < 0 || start > static_cast<int32_t>(text.size()) ||
        length > static_cast<int32_t>(text.size()) - start)
        TextEditorRaiseOutOfRange("Index and length must refer to a location within the string.");
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::u16string TextEditorSubstringFrom(const std::u16string& text, int32_t start)
{
    // A start past the end makes the computed length negative, so it raises through the same test
    // as a negative start.
    return TextEditorSubstring(text, start, static_cast<int32_t>(text.size()) - start);
}

// Builds the result in a second string: for "a\r\nb" and "\r\n" it appends "a" and a blank, moves
// `at` to 3, and the tail adds "b". `from` must not be empty, since an empty pattern is found at
// the same place again and the loop would not end.
void TextEditorReplaceAll(std::u16string& text, const std::u16string& from)
{
    std::u16string out;
    size_t at = 0;
    for (size_t found; (found = text.find(from, at)) != std::u16string::npos; at = found + from.size())
        out.append(text, at, found - at).push_back(u' ');
    out.append(text, at, std::u16string::npos);
    text.swap(out);
}
} // namespace

Managed::ObjectHeader* TextEditor::s_Keyactions = nullptr;

TextEditor::TextEditor()
{
    content = GUIContent::New();
    style = GUIStyle::get_none();
    scrollOffset = Vector2(0.0f, 0.0f);
    // -1 stands for no alternative cursor, as 0 is a valid index.
    m_iAltCursorPos = -1;
}

TextEditor* TextEditor::New()
{
    return static_cast<TextEditor*>(Managed::ObjectNewConstructed(Managed::ClassOf<TextEditor>()));
}

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}

void TextEditor::OnLostFocus()
{
    m_HasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}

void TextEditor::SelectAll()
{
    // The cursor goes to the start and the other end to the text's length. With an empty text both
    // are 0, which counts as no selection.
    pos = 0;
    selectPos = TextEditorText(content).m_Length;
    ClearCursorPos();
}

bool TextEditor::DeleteSelection()
{
    const std::u16string text = TextEditorU16(TextEditorText(content));
    const int32_t length = static_cast<int32_t>(text.size());
    // Only the upper end is cut here, as the text may have become shorter since the indices were
    // set. A negative index beside a different one reaches TextEditorSubstring and raises there.
    if (pos > length)
        pos = length;
    if (selectPos > length)
        selectPos = length;
    if (pos == selectPos)
        return false;
    // Both branches keep what lies outside the selection and collapse it to its lower end. "hello"
    // with pos 1 and selectPos 3 becomes "h" + "lo", and both indices end at 1.
    if (pos < selectPos)
    {
        content->m_Text = TextEditorStr(TextEditorSubstring(text, 0, pos) + TextEditorSubstringFrom(text, selectPos));
        selectPos = pos;
    }
    else
    {
        content->m_Text = TextEditorStr(TextEditorSubstring(text, 0, selectPos) + TextEditorSubstringFrom(text, pos));
        pos = selectPos;
    }
    ClearCursorPos();
    return true;
}

void TextEditor::ReplaceSelection(Managed::StringObject* replace)
{
    // Deleting first makes `pos` the single insertion point. "hello" with 1 to 3 selected and "XY"
    // as the replacement goes through "hlo" to "hXYlo", with both indices at 3, just after the
    // inserted text.
    DeleteSelection();
    if (replace == nullptr)
        RaiseNullReferenceException();
    // Read only now, because DeleteSelection may have put a new string into the content.
    std::u16string text = TextEditorU16(TextEditorText(content));
    // String.Insert's bounds.
    if (pos < 0 || pos > static_cast<int32_t>(text.size()))
        TextEditorRaiseOutOfRange("startIndex");
    const std::u16string inserted = TextEditorU16(*replace);
    text.insert(static_cast<size_t>(pos), inserted);
    content->m_Text = TextEditorStr(text);
    pos = selectPos = pos + static_cast<int32_t>(inserted.size());
    ClearCursorPos();
    UpdateScrollOffset();
    // Set after the offset was updated, so the next UpdateScrollOffsetIfNeeded measures once more.
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::UpdateScrollOffset()
{
    if (style == nullptr)
        RaiseNullReferenceException();
    // Measured in a rectangle at the origin, so the cursor's place is relative to the field and
    // can be compared with the scroll offset.
    graphicalCursorPos = style->GetCursorPixelPosition(Rect(0.0f, 0.0f, position.m_Width, position.m_Height),
                                                       content, pos);
    RectOffset* padding = style->get_padding();
    const Rect r = padding->Remove(position);
    const float paddingLeft = static_cast<float>(padding->get_left());
    const float paddingTop = static_cast<float>(padding->get_top());
    const float paddingBottom = static_cast<float>(padding->get_bottom());
    // The height is asked for at the field's width, so lines that wrap at that width count towards
    // it.
    const Vector2 contentSize(style->CalcSize(content).x, style->CalcHeight(content, position.m_Width));

    if (contentSize.x < position.m_Width)
    {
        scrollOffset.x = 0.0f;
    }
    else
    {
        // Scrolls just far enough to bring the cursor in. With an inner width of 92, offset 0 and
        // the cursor at 150, 151 exceeds 92 and the offset becomes 58. The second test handles a
        // cursor left of the visible part.
        if (graphicalCursorPos.x + 1.0f > scrollOffset.x + r.m_Width)
            scrollOffset.x = graphicalCursorPos.x - r.m_Width;
        if (graphicalCursorPos.x < scrollOffset.x + paddingLeft)
            scrollOffset.x = graphicalCursorPos.x - paddingLeft;
    }

    if (contentSize.y < r.m_Height)
    {
        scrollOffset.y = 0.0f;
    }
    else
    {
        const float lineHeight = style->get_lineHeight();
        // The whole cursor line has to fit, hence the line height. With an inner height of 40, top
        // padding 2, line height 10 and the cursor at 60, 70 exceeds 42 and the offset becomes 60
        // - 40 - 2 + 10 = 28.
        if (graphicalCursorPos.y + lineHeight > scrollOffset.y + r.m_Height + paddingTop)
            scrollOffset.y = graphicalCursorPos.y - r.m_Height - paddingTop + lineHeight;
        if (graphicalCursorPos.y < scrollOffset.y + paddingTop)
            scrollOffset.y = graphicalCursorPos.y - paddingTop;
        // Pulls the view back when the content ends above the field's lower edge, as after a
        // deletion. The result can fall below 0 for content barely taller than the field, which
        // the last test of this method corrects.
        if (scrollOffset.y > 0.0f && contentSize.y - scrollOffset.y < r.m_Height)
            scrollOffset.y = contentSize.y - r.m_Height - paddingTop - paddingBottom;
    }
    if (scrollOffset.y < 0.0f)
        scrollOffset.y = 0.0f;
}

void TextEditor::UpdateScrollOffsetIfNeeded()
{
    if (!m_TextHeightPotentiallyChanged)
        return;
    // The flag is cleared only after the update, so if measuring raises, the next call tries
    // again.
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = false;
}

void TextEditor::SaveBackup()
{
    if (content == nullptr)
        RaiseNullReferenceException();
    // Keeping the reference is enough: the edits here store a new string in the content and leave
    // the old one unchanged.
    oldText = content->m_Text;
    oldPos = pos;
    oldSelectPos = selectPos;
}

void TextEditor::Copy()
{
    if (selectPos == pos || isPasswordField)
        return;
    const std::u16string text = TextEditorU16(TextEditorText(content));
    // The selection may run backwards, so the ends are ordered first. They are not cut to the text
    // here, and an end outside it raises.
    const int32_t from = std::min(pos, selectPos);
    const int32_t to = std::max(pos, selectPos);
    GUIUtility::set_systemCopyBuffer(TextEditorStr(TextEditorSubstring(text, from, to - from)));
}

bool TextEditor::Paste()
{
    Managed::StringObject* pasted = GUIUtility::get_systemCopyBuffer();
    if (pasted == nullptr || pasted->m_Length == 0)
        return false;
    if (!multiline)
        pasted = ReplaceNewlinesWithSpaces(pasted);
    ReplaceSelection(pasted);
    return true;
}

Managed::StringObject* TextEditor::ReplaceNewlinesWithSpaces(Managed::StringObject* value)
{
    if (value == nullptr)
        RaiseNullReferenceException();
    std::u16string text = TextEditorU16(*value);
    // The pair must go first: otherwise "a\r\nb" would get two blanks, one for each character,
    // instead of one.
    TextEditorReplaceAll(text, u"\r\n");
    TextEditorReplaceAll(text, u"\n");
    TextEditorReplaceAll(text, u"\r");
    return TextEditorStr(text);
}

void TextEditor::ClampPos()
{
    const int32_t keyboardControl = GUIUtility::get_keyboardControl();
    // At most one of the two focus changes happens in a call, since they need opposite results of
    // the same ID comparison. They run before the clamping because OnFocus sets the indices
    // itself.
    if (m_HasFocus && controlID != keyboardControl)
        OnLostFocus();
    if (!m_HasFocus && controlID == keyboardControl)
        OnFocus();
    const int32_t length = TextEditorText(content).m_Length;
    pos = std::clamp(pos, 0, length);
    selectPos = std::clamp(selectPos, 0, length);
    // Only the upper end is cut, so that -1, no alternative cursor, survives.
    if (m_iAltCursorPos > length)
        m_iAltCursorPos = length;
}

void TextEditor::RegisterManagedClass()
{
    using namespace Managed;
    using T = TextEditor;
    // The registered names are strings beside the C++ members, so renaming a member here does not
    // rename it for scripts.
    ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "TextEditor", nullptr, kTypeAttrPublic)
        .Field("keyboardOnScreen", &T::keyboardOnScreen)
        .Field("pos", &T::pos)
        .Field("selectPos", &T::selectPos)
        .Field("controlID", &T::controlID)
        .Field("content", &T::content)
        .Field("style", &T::style)
        .Field("position", &T::position)
        .Field("multiline", &T::multiline)
        .Field("hasHorizontalCursorPos", &T::hasHorizontalCursorPos)
        .Field("isPasswordField", &T::isPasswordField)
        .Field("m_HasFocus", &T::m_HasFocus, kFieldPrivate)
        .Field("scrollOffset", &T::scrollOffset)
        .Field("m_TextHeightPotentiallyChanged", &T::m_TextHeightPotentiallyChanged, kFieldPrivate)
        .Field("graphicalCursorPos", &T::graphicalCursorPos)
        .Field("graphicalSelectCursorPos", &T::graphicalSelectCursorPos)
        .Field("m_MouseDragSelectsWholeWords", &T::m_MouseDragSelectsWholeWords, kFieldPrivate)
        .Field("m_DblClickInitPos", &T::m_DblClickInitPos, kFieldPrivate)
        .Field("m_DblClickSnap", &T::m_DblClickSnap, kFieldPrivate)
        .Field("m_bJustSelected", &T::m_bJustSelected, kFieldPrivate)
        .Field("m_iAltCursorPos", &T::m_iAltCursorPos, kFieldPrivate)
        .Field("oldText", &T::oldText)
        .Field("oldPos", &T::oldPos)
        .Field("oldSelectPos", &T::oldSelectPos)
        .StaticField("s_Keyactions", &T::s_Keyactions, kFieldPrivate)
        .Method<&T::ClearCursorPos>("ClearCursorPos", kMethodPrivate)
        .Method<&T::OnFocus>("OnFocus")
        .Method<&T::OnLostFocus>("OnLostFocus")
        .Method<&T::SelectAll>("SelectAll")
        .Method<&T::DeleteSelection>("DeleteSelection")
        .Method<&T::ReplaceSelection>("ReplaceSelection")
        .Method<&T::UpdateScrollOffset>("UpdateScrollOffset")
        .Method<&T::UpdateScrollOffsetIfNeeded>("UpdateScrollOffsetIfNeeded")
        .Method<&T::SaveBackup>("SaveBackup")
        .Method<&T::Copy>("Copy")
        .Method<&T::Paste>("Paste")
        .Method<&T::ReplaceNewlinesWithSpaces>("ReplaceNewlinesWithSpaces", kMethodPrivate | kMethodStatic)
        .Method<&T::ClampPos>("ClampPos")
        .Done();
}

void RegisterManagedClass(TextEditor::DblClickSnapping*)
{
    Managed::ClassBuilder<TextEditor::DblClickSnapping>(kEngineAssemblyFileName, kEngine, "DblClickSnapping", nullptr,
                                                        kSealed)
        .Done();
}
} // namespace OrvexEngine
