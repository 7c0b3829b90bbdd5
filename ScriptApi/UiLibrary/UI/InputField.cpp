/*
 * Runs an editable text field: it keeps the value, caret and selection, and shows through a text
 * component the part of the value that fits. Focus is asked for by a flag that LateUpdate acts on.
 * From then on, input comes either from queued key events, edited in place through KeyPressed, or
 * from the on-screen keyboard, whose text LateUpdate polls and filters. Edits replace m_Text,
 * clamp the two caret ends against it, raise the change event and lead to UpdateLabel, which picks
 * the window m_DrawStart to m_DrawEnd. The caret or highlight is a separate mesh, queued by
 * MarkGeometryAsDirty and built in UpdateGeometry. Indices into the value and indices into the
 * drawn text differ by m_DrawStart, so code that crosses between them must add or subtract it.
 */
#include "ScriptApi/UiLibrary/UI/InputField.h"

#include "Platform/ManagedRuntime/CharClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/HideFlags.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UI/Text.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <string>

namespace OrvexEngine
{
namespace UI
{
using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

namespace
{
// Copies the characters out, so the editing methods can splice freely and then store a new managed
// string in m_Text. Null gives an empty string.
std::u16string FieldU16(const Managed::StringObject* s)
{
    return s != nullptr ? std::u16string(s->Chars(), static_cast<size_t>(s->m_Length)) : std::u16string();
}

// The way back from FieldU16: a new managed string of the same UTF-16 units, embedded zeros
// included, since the length is passed.
Managed::StringObject* FieldStr(const std::u16string& s)
{
    return Managed::StringNewUTF16(s.data(), static_cast<int>(s.size()));
}

// Null counts as length 0, which lets callers pass the composition string or an unset value
// without a test of their own.
int32_t Length(const Managed::StringObject* s)
{
    return s != nullptr ? s->m_Length : 0;
}

// Reads the list's backing array in place with no bounds check: the index must first be tested
// against m_Size. The reference points into the array the list holds now, so it must not be kept
// across a call that may refill the list.
template <typename T> T& At(Managed::List<T>* list, int32_t index)
{
    return reinterpret_cast<T*>(list->m_Items->Data())[index];
}

// Plain A-Z and a-z, so accented letters fail here. The Name rule uses the managed character
// classes instead.
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A null string contains nothing, as Length gives 0 and the loop never reads Chars.
bool Contains(const Managed::StringObject* s, char16_t c)
{
    for (int32_t i = 0; i < Length(s); ++i)
        if (s->Chars()[i] == c)
            return true;
    return false;
}

// The platforms with an on-screen keyboard of their own.
bool IsMobilePlatform()
{
    // A test of the platform, apart from InPlaceEditing, which asks whether a keyboard is
    // supported. It decides the hide-input setting and whether UpdateGeometry draws a caret.
    const RuntimePlatform platform = Application::get_platform();
    return platform == RuntimePlatform::IPhonePlayer || platform == RuntimePlatform::Android ||
           platform == RuntimePlatform::BlackBerryPlayer;
}

// Registers a nested enum under the UI namespace with no parent class and no members listed. The
// "InputField/" prefix in the names passed in marks the nesting.
template <typename E> void RegisterEnum(const char* name)
{
    Managed::ClassBuilder<E>(kUiAssemblyFileName, kUiNamespace, name, nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}
} // namespace

// The pointer argument is a tag that picks the overload by type; it is never read. The four
// overloads after this one work the same way.
void RegisterManagedClass(InputField::ContentType*)
{
    RegisterEnum<InputField::ContentType>("InputField/ContentType");
}
void RegisterManagedClass(InputField::InputType*)
{
    RegisterEnum<InputField::InputType>("InputField/InputType");
}
void RegisterManagedClass(InputField::CharacterValidation*)
{
    RegisterEnum<InputField::CharacterValidation>("InputField/CharacterValidation");
}
void RegisterManagedClass(InputField::LineType*)
{
    RegisterEnum<InputField::LineType>("InputField/LineType");
}
void RegisterManagedClass(InputField::EditState*)
{
    RegisterEnum<InputField::EditState>("InputField/EditState");
}

InputField::SubmitEvent* InputField::SubmitEvent::New()
{
    return static_cast<SubmitEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<SubmitEvent>()));
}

void InputField::SubmitEvent::RegisterManagedClass()
{
    using namespace Managed;
    // The parent is the one-argument event class closed over the managed string class, so
    // listeners receive the field's text.
    ClassRecord* record =
        ClassBuilder<SubmitEvent>(kUiAssemblyFileName, kUiNamespace, "InputField/SubmitEvent",
                                  Events::OrvexEvent1<ObjectHeader*>::ClassFor(Corlib().m_String),
                                  kTypeAttrPublic | kTypeAttrSerializable)
            .Done();
    // Needs the finished class record, hence the call after Done.
    Events::RegisterEventClass(record);
}

InputField::OnChangeEvent* InputField::OnChangeEvent::New()
{
    return static_cast<OnChangeEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<OnChangeEvent>()));
}

void InputField::OnChangeEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<OnChangeEvent>(kUiAssemblyFileName, kUiNamespace, "InputField/OnChangeEvent",
                                    Events::OrvexEvent1<ObjectHeader*>::ClassFor(Corlib().m_String),
                                    kTypeAttrPublic | kTypeAttrSerializable)
            .Done();
    Events::RegisterEventClass(record);
}

// Calls the user's validation delegate and returns the character to insert. A zero result makes
// Append, or the keyboard loop in LateUpdate, drop the character.
char16_t InputField::OnValidateInput::Invoke(Managed::StringObject* text, int32_t charIndex,
                                             char16_t addedChar)
{
    // The string goes in as the reference itself and the two values by address, so the parameters
    // must stay alive until the invoke returns, as they do here.
    void* args[3] = {text, &charIndex, &addedChar};
    Managed::ExceptionObject* exception = nullptr;
    // An exception thrown by the delegate comes back through the out parameter and is raised
    // again, so it reaches the caller of the edit before the value is changed by this character.
    Managed::ObjectHeader* result = Managed::DelegateInvoke(this, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
    // A null result is read as zero, which means refused.
    return result != nullptr ? Managed::UnboxAs<char16_t>(result) : u'\0';
}

void InputField::OnValidateInput::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<OnValidateInput>(kUiAssemblyFileName, kUiNamespace, "InputField/OnValidateInput",
                                  Corlib().m_MulticastDelegate, kTypeAttrPublic | kTypeAttrSealed)
        .Method<&OnValidateInput::Invoke>("Invoke", kMethodPublic | kMethodVirtual)
        .Done();
}

Managed::StringObject* InputField::EmptyString()
{
    return Managed::StringNew("");
}

Managed::List<UIVertex>* InputField::NewVertexList()
{
    // Starts with capacity 0; UpdateGeometry fills the vertex list, uploads it and clears it on
    // each pass, so one list serves them all.
    return static_cast<Managed::List<UIVertex>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<UIVertex>>(), 0));
}

// --- The model -------------------------------------------------------------------------------

Managed::StringObject* InputField::get_text()
{
    // While an on-screen keyboard is up, its text is the newest value, and m_Text lags behind
    // until LateUpdate has filtered it. In place, or once the keyboard has gone inactive, m_Text
    // is the value.
    if (m_Keyboard != nullptr && m_Keyboard->get_active() && !InPlaceEditing())
        return m_Keyboard->get_text();
    return m_Text;
}

void InputField::set_text(Managed::StringObject* value)
{
    // Null is stored as an empty string, which the direct reads of m_Text->m_Length below rely on.
    if (value == nullptr)
        value = EmptyString();
    // Compared with what the field shows now, the keyboard's text included. It also ends the
    // recursion when a change listener sets the same text again.
    if (Managed::StringEquals(value, get_text()))
        return;
    m_Text = value;
    if (m_Keyboard != nullptr)
        m_Keyboard->set_text(m_Text);
    // The caret may not stand past the end of the new value. With the caret at 8 and a new value
    // of 5 characters, both ends go to 5 and the selection is gone.
    if (m_CaretPosition > m_Text->m_Length)
        m_CaretPosition = m_CaretSelectPosition = m_Text->m_Length;
    // Listeners run before the label is laid out, so a listener that changes the text again is
    // reflected by the last UpdateLabel.
    SendOnValueChanged();
    UpdateLabel();
}

bool InputField::get_shouldHideMobileInput() const
{
    // Off the mobile platforms the answer is true whatever was stored; the stored flag matters on
    // those platforms alone.
    return IsMobilePlatform() ? m_HideMobileInput : true;
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetPropertyUtility::SetStruct(m_HideMobileInput, value);
}

void InputField::set_caretBlinkRate(float value)
{
    // Restarts blinking when the rate rises from 0, since CaretBlink ends itself at rate 0. A
    // running CaretBlink reads the new rate on its next step, and SetCaretActive does not start a
    // second one.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_textComponent(Ref<Text> value)
{
    SetPropertyUtility::SetClass(m_TextComponent, value);
}

void InputField::set_placeholder(Ref<Graphic> value)
{
    SetPropertyUtility::SetClass(m_Placeholder, value);
}

void InputField::set_selectionColor(Color value)
{
    SetPropertyUtility::SetColor(m_SelectionColor, value);
}

void InputField::set_onEndEdit(SubmitEvent* value)
{
    SetPropertyUtility::SetClass(m_EndEdit, value);
}

void InputField::set_onValueChange(OnChangeEvent* value)
{
    SetPropertyUtility::SetClass(m_OnValueChange, value);
}

void InputField::set_onValidateInput(OnValidateInput* value)
{
    SetPropertyUtility::SetClass(m_OnValidateInput, value);
}

void InputField::set_characterLimit(int32_t value)
{
    SetPropertyUtility::SetStruct(m_CharacterLimit, value);
}

void InputField::set_asteriskChar(char16_t value)
{
    SetPropertyUtility::SetStruct(m_AsteriskChar, value);
}

void InputField::set_contentType(ContentType value)
{
    // A preset overwrites the input type, keyboard, validation and perhaps line type. Setting the
    // same content type again does not reapply it.
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    // These two presets leave the line type free, so changing it does not contradict them. Any
    // other preset implies a single line: changing the line type of a Password field turns its
    // content type to Custom, while its masking stays.
    static const ContentType kAllowed[] = {ContentType::Standard, ContentType::Autocorrected};
    if (SetPropertyUtility::SetStruct(m_LineType, value))
        SetToCustomIfContentTypeIsNot(kAllowed, 2);
}

void InputField::set_inputType(InputType value)
{
    // A setting changed by hand no longer matches the preset, so the content type falls back to
    // Custom. The keyboard type and validation setters do the same.
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        SetToCustom();
}

int32_t InputField::get_caretPosition()
{
    // The composition text of the input method is shown after the stored caret but is not part of
    // m_Text. With the caret stored at 3 and two composed characters, this gives 5, the place at
    // the end of what is being composed.
    return m_CaretPosition + Length(Input::get_compositionString());
}

void InputField::set_caretPosition(int32_t value)
{
    // Stored first and clamped in place afterwards, so callers may pass -1 or length + 1 and let
    // this settle the bounds. The text must already hold its new value, as the clamp measures it.
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

int32_t InputField::get_caretSelectPos()
{
    // The moving end of the selection. Equal to get_caretPosition, it means no selection. The
    // composition length is added to both ends, so it does not create a selection of its own.
    return m_CaretSelectPosition + Length(Input::get_compositionString());
}

void InputField::set_caretSelectPos(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

TextGenerator* InputField::get_cachedInputTextGenerator()
{
    // Made on first use. It lays out the whole value, while the text component's own generator
    // holds just the drawn window. Indices into this one are therefore value indices with no
    // m_DrawStart offset.
    if (m_InputTextCache == nullptr)
        m_InputTextCache = TextGenerator::New();
    return m_InputTextCache;
}

void InputField::ClampPos(int32_t& pos)
{
    // The valid range is 0 to the length inclusive: a caret at the length stands behind the last
    // character.
    if (pos < 0)
        pos = 0;
    else if (pos > Length(get_text()))
        pos = Length(get_text());
}

bool InputField::InPlaceEditing()
{
    // Without an on-screen keyboard the field edits from key events. With one, Append does nothing
    // and LateUpdate takes the keyboard's text instead.
    return !TouchScreenKeyboard::get_isSupported();
}

// Spreads the chosen content type over the individual settings.
void InputField::EnforceContentType()
{
    using K = TouchScreenKeyboardType;
    // Writes the fields directly. The property setters would call SetToCustom and replace the very
    // content type being applied. The line type is forced for the single-line presets and left as
    // it is for the others.
    auto set = [this](InputType input, K keyboard, CharacterValidation validation, bool singleLine)
    {
        if (singleLine)
            m_LineType = LineType::SingleLine;
        m_InputType = input;
        m_KeyboardType = keyboard;
        m_CharacterValidation = validation;
    };
    switch (m_ContentType)
    {
    case ContentType::Standard:
        set(InputType::Standard, K::Default, CharacterValidation::None, false);
        break;
    case ContentType::Autocorrected:
        set(InputType::AutoCorrect, K::Default, CharacterValidation::None, false);
        break;
    // The number presets differ in keyboard and validation: Decimal needs a keyboard that offers a
    // point and a rule that accepts one.
    case ContentType::IntegerNumber:
        set(InputType::Standard, K::NumberPad, CharacterValidation::Integer, true);
        break;
    case ContentType::DecimalNumber:
        set(InputType::Standard, K::NumbersAndPunctuation, CharacterValidation::Decimal, true);
        break;
    case ContentType::Alphanumeric:
        set(InputType::Standard, K::ASCIICapable, CharacterValidation::Alphanumeric, true);
        break;
    case ContentType::Name:
        set(InputType::Standard, K::Default, CharacterValidation::Name, true);
        break;
    case ContentType::EmailAddress:
        set(InputType::Standard, K::EmailAddress, CharacterValidation::EmailAddress, true);
        break;
    case ContentType::Password:
        set(InputType::Password, K::Default, CharacterValidation::None, true);
        break;
    // A Pin is masked like a password but limited to what the Integer rule takes.
    case ContentType::Pin:
        set(InputType::Password, K::NumberPad, CharacterValidation::Integer, true);
        break;
    default:
        break; // Custom (and values out of range) leave the settings as they are
    }
}

void InputField::SetToCustom()
{
    // EnforceContentType does nothing for Custom, so the setting that led here keeps its new
    // value.
    if (m_ContentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

// Keeps the content type when it is Custom already or is in the allowed list; otherwise it becomes
// Custom.
void InputField::SetToCustomIfContentTypeIsNot(const ContentType* allowed, int count)
{
    if (m_ContentType == ContentType::Custom)
        return;
    for (int i = 0; i < count; ++i)
        if (m_ContentType == allowed[i])
            return;
    set_contentType(ContentType::Custom);
}

// Decides on one character about to enter at pos: returns it, returns a changed one (the Name rule
// alters case), or returns 0 to refuse it. The text passed is the value before the insertion.
char16_t InputField::Validate(Managed::StringObject* text, int32_t pos, char16_t ch)
{
    // With no rule, or with the component disabled, every character passes unchanged.
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const int32_t length = Length(text);
    const char16_t* chars = text != nullptr ? text->Chars() : nullptr;
    // Clamps the index into the text, so a caret at the end looks at the last character. It needs
    // a text of at least one character: for an empty one the clamp would give -1, which is why its
    // users test length first.
    auto at = [&](int32_t index) { return chars[std::min(std::max(index, 0), length - 1)]; };
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        // Nothing may go in front of an existing minus sign: with "-5" and the caret at 0, both
        // "7" and a second "-" are refused.
        if (pos == 0 && length > 0 && chars[0] == u'-')
            return 0;
        if (IsDigit(ch))
            return ch;
        // A minus is accepted at the very start and nowhere else.
        if (ch == u'-' && pos == 0)
            return ch;
        // One decimal point in the whole value: "1" accepts a point, "1.5" refuses another
        // wherever the caret is.
        if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && !Contains(text, u'.'))
            return ch;
        return 0;
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
    {
        // When typing at the end, both neighbours clamp to the last character. After "john", c1
        // and c2 are both "n", so a space is accepted; after "john ", c1 is the space, so the next
        // letter starts a word. The defaults make an empty text behave as the start of a word.
        const char16_t c1 = length > 0 ? at(pos) : u' ';
        const char16_t c2 = length > 0 ? at(pos + 1) : u'\n';
        if (Managed::CharIsLetter(ch))
        {
            // A letter at the start of a word is raised: "s" typed after "john " becomes "S".
            if (Managed::CharIsLower(ch) && c1 == u' ')
                return Managed::CharToUpper(ch);
            // Capitals inside a word are lowered, except after an apostrophe, where the typed case
            // stays: after "O'" both "B" and "b" are kept.
            if (Managed::CharIsUpper(ch) && c1 != u' ' && c1 != u'\'')
                return Managed::CharToLower(ch);
            return ch;
        }
        // Refuses a space next to another space or an apostrophe, so words stay parted by single
        // spaces.
        if (ch == u' ')
            return c1 != u' ' && c1 != u'\'' && c2 != u' ' && c2 != u'\'' ? ch : 0;
        // At most one apostrophe in the value, and not straight after a space or at the start of
        // an empty text.
        if (ch == u'\'')
            return c1 != u' ' && c1 != u'\'' && c2 != u'\'' && !Contains(text, u'\'') ? ch : 0;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetter(ch) || IsDigit(ch))
            return ch;
        // A second "@" is refused anywhere in the value.
        if (ch == u'@')
            return Contains(text, u'@') ? 0 : ch;
        // Walks the list up to its terminating zero; a match is accepted at any position.
        for (const char16_t* special = kEmailSpecialCharacters; *special != 0; ++special)
            if (ch == *special)
                return ch;
        if (ch == u'.')
        {
            // Two points may not stand side by side: after "a." the clamped neighbour is the point
            // itself, so another one is refused.
            const char16_t c1 = length > 0 ? at(pos) : u' ';
            const char16_t c2 = length > 0 ? at(pos + 1) : u'\n';
            return c1 != u'.' && c2 != u'.' ? ch : 0;
        }
        return 0;
    }
    default:
        // A validation value outside the known rules refuses all input.
        return 0;
    }
}

// Filters what a key event may type before the validation rules see it.
bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    // Tab and newline need no glyph, so they pass without asking the font. KeyPressed has already
    // dropped tabs for single-line fields.
    if (c == u'\t' || c == u'\n')
        return true;
    // Characters the font cannot show are refused. This reads the text component and its font, so
    // both must be set; ActivateInputField checks this before focus is given.
    return m_TextComponent->get_font()->HasCharacter(c);
}

void InputField::Append(Managed::StringObject* input)
{
    if (!InPlaceEditing())
        return;
    // Takes a copy up front, because each appended character may run listeners. Characters below
    // the space, such as tabs and line breaks, are dropped from pasted text. The rest go through
    // validation one by one, each raising its own change event.
    const std::u16string chars = FieldU16(input);
    for (char16_t c : chars)
        if (c >= u' ')
            Append(c);
}

void InputField::Append(char16_t input)
{
    if (!InPlaceEditing())
        return;
    // A delegate set by the user replaces the built-in rule; the two are not combined. Both see
    // the value and caret as they are before a selection is deleted, since Insert does that later.
    if (m_OnValidateInput != nullptr)
        input = m_OnValidateInput->Invoke(get_text(), get_caretPosition(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(get_text(), get_caretPosition(), input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t c)
{
    // The limit counts the value as it was before the selection gave way: a full field with a
    // selection loses the selection and takes nothing.
    const bool full = m_CharacterLimit > 0 && Length(get_text()) >= m_CharacterLimit;
    // Typing replaces the selection. This must come before the text is read below, as Delete
    // stores a new m_Text and moves the caret to the start of the removed part.
    Delete();
    if (full)
        return;
    std::u16string value = FieldU16(get_text());
    // The caret is limited to the text length again, so the insertion point is valid even if the
    // value became shorter without the caret moving.
    value.insert(static_cast<size_t>(std::min<int32_t>(m_CaretPosition, static_cast<int32_t>(value.size()))),
                 1, c);
    m_Text = FieldStr(value);
    // Computed and set after m_Text is replaced, because the setters clamp against the current
    // text. Inserting at the end of "ab" puts both ends at 3; against the old text they would stop
    // at 2.
    const int32_t next = get_caretPosition() + 1;
    set_caretSelectPos(next);
    set_caretPosition(next);
    // The label is not updated here: OnUpdateSelected does that once after a batch of key events,
    // so pasting a long text does not lay it out for every character.
    SendOnValueChanged();
}

void InputField::SendOnValueChanged()
{
    if (m_OnValueChange != nullptr)
        m_OnValueChange->Invoke(get_text());
}

void InputField::SendOnSubmit()
{
    // Passes m_Text rather than get_text: this is the filtered value, and DeactivateInputField has
    // dropped the keyboard by then.
    if (m_EndEdit != nullptr)
        m_EndEdit->Invoke(m_Text);
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    // Listeners first, so a value they change is the one laid out.
    SendOnValueChanged();
    UpdateLabel();
}

// --- The label -------------------------------------------------------------------------------

void InputField::UpdateLabel()
{
    // Nothing can be measured without a text component and a font, so the draw window and the
    // placeholder stay untouched in that case.
    if (!m_TextComponent || !Ref<Object>(m_TextComponent->get_font()))
        return;
    Managed::StringObject* full = get_text();
    Managed::StringObject* composition = Input::get_compositionString();
    if (Length(composition) > 0)
    {
        // Shown text only; m_Text stays without the composition. With "abcd", the caret at 2 and
        // "xy" being composed, the label lays out "abxycd".
        std::u16string spliced = FieldU16(full);
        spliced.insert(static_cast<size_t>(std::clamp<int32_t>(m_CaretPosition, 0, Length(full))),
                       FieldU16(composition));
        full = FieldStr(spliced);
    }
    // Counts the composition too. The password mask below has one mask character per UTF-16 unit
    // of the value, so caret and line indices mean the same in the masked text.
    const int32_t length = Length(full);
    // The value itself is laid out when nothing is masked or spliced in: no copy of a long value.
    Managed::StringObject* processed =
        m_InputType == InputType::Password
            ? FieldStr(std::u16string(static_cast<size_t>(length), m_AsteriskChar))
            : (full != nullptr ? full : EmptyString());
    // The placeholder shows for an empty value and goes away as soon as a composition begins, even
    // before any character is committed.
    if (m_Placeholder)
        m_Placeholder->set_enabled(length == 0);
    if (!m_AllowInput)
    {
        // Without focus there is no caret to follow, so the window starts again from the whole
        // value.
        m_DrawStart = 0;
        m_DrawEnd = Length(m_Text);
    }
    if (length > 0)
    {
        const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(extents);
        // Makes the generator lay out text beyond the rectangle as well. The scrolling below needs
        // the lines and characters that are not visible.
        settings.generateOutOfBounds = true;
        TextGenerator* generator = get_cachedInputTextGenerator();
        generator->Populate(processed, settings);
        // The window follows the moving end of the selection, so extending a selection scrolls.
        // The old window goes in as well, so the view moves no more than it has to.
        SetDrawRangeToContainCaretPosition(generator, get_caretSelectPos(), m_DrawStart, m_DrawEnd);
        // The window may have been computed for a longer text or left from another state, so it is
        // clamped before it is used to cut the string. The end is also kept at or after the start.
        const int32_t start = std::clamp<int32_t>(m_DrawStart, 0, length);
        const int32_t end = std::clamp<int32_t>(m_DrawEnd, start, length);
        // From here on the text component knows the window alone: its character 0 is the value's
        // character m_DrawStart.
        if (start > 0 || end < length)
            processed = Managed::StringNewUTF16(processed->Chars() + start, end - start);
        // Every label update shows the caret and restarts its blink phase, so it stays visible
        // while the user types.
        SetCaretVisible();
    }
    m_TextComponent->set_text(processed);
    // The caret position depends on the new window, so its mesh is queued for rebuilding too.
    MarkGeometryAsDirty();
}

void InputField::SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t& drawStart,
                                                    int32_t& drawEnd)
{
    // Moves the window drawStart to drawEnd so that it contains the caret. Both are read as the
    // previous window before they are written. The multi-line case fills the height with whole
    // lines; the single-line case fills the width with characters. The generator must have been
    // populated with the full text just before.
    const Vector2 extents = gen->get_rectExtents().get_size();
    Managed::List<UILineInfo>* lines = gen->get_lines();
    Managed::List<UICharInfo>* characters = gen->get_characters();
    const int32_t lineCount = lines->m_Size;
    if (get_multiLine())
    {
        // The height left to fill, reduced by each line that is taken into the window.
        int32_t budget = static_cast<int32_t>(extents.y);
        const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
        if (drawEnd <= caretPos)
        {
            drawEnd = GetLineEndPosition(gen, caretLine);
            for (int32_t i = caretLine; i >= 0 && i < lineCount; --i)
            {
                budget -= At(lines, i).height;
                if (budget < 0)
                    break;
                drawStart = GetLineStartPosition(gen, i);
            }
            return;
        }
        // The caret is above the window: its line becomes the first one. If the caret lies inside,
        // the first line stays where it was.
        if (caretPos < drawStart)
            drawStart = GetLineStartPosition(gen, caretLine);
        int32_t startLine = DetermineCharacterLine(drawStart, gen);
        int32_t endLine = startLine;
        // The window is built again from its first line, as the text may have changed below it.
        drawEnd = GetLineEndPosition(gen, endLine);
        // Skips the height when there is no such line, for instance when the generator has no
        // lines.
        if (endLine >= 0 && endLine < lineCount)
            budget -= At(lines, endLine).height;
        // Adds lines below while they fit. Once the last line is in, remaining height is filled
        // with lines above, so deleting lines at the end pulls earlier ones back into view.
        for (;;)
        {
            if (endLine < lineCount - 1)
            {
                ++endLine;
                if (budget < At(lines, endLine).height)
                    break;
                drawEnd = GetLineEndPosition(gen, endLine);
                budget -= At(lines, endLine).height;
            }
            else if (startLine > 0)
            {
                --startLine;
                if (budget < At(lines, startLine).height)
                    break;
                drawStart = GetLineStartPosition(gen, startLine);
                budget -= At(lines, startLine).height;
            }
            else
                break;
        }
        return;
    }
    // Single line: the same idea with widths.
    float budget = extents.x;
    const int32_t visible = gen->get_characterCountVisible();
    // Positions past the character records count as zero width instead of reading beyond the list.
    auto width = [&](int32_t i) { return i < characters->m_Size ? At(characters, i).charWidth : 0.0f; };
    if (caretPos < drawEnd)
    {
        // The caret is left of the window's end: the start stays, or moves left to the caret, and
        // characters are added until one does not fit. With a width of 100 and characters of 30
        // from index 2, characters 2 to 4 leave 10 and character 5 does not fit, so drawEnd is 5.
        drawStart = std::min(drawStart, caretPos);
        drawEnd = visible;
        for (int32_t i = drawStart; i < visible; ++i)
        {
            budget -= width(i);
            if (budget < 0.0f)
            {
                drawEnd = i;
                break;
            }
        }
    }
    else
    {
        // The caret is at or past the window's end: it becomes the right edge and the window fills
        // leftwards. With the caret at 10, a width of 100 and characters of 30, indices 9, 8 and 7
        // fit and 6 does not, so drawStart is 7. If all fit, it stays 0.
        drawEnd = std::min(caretPos, visible);
        drawStart = 0;
        for (int32_t i = drawEnd - 1; i >= 0; --i)
        {
            budget -= width(i);
            if (budget < 0.0f)
            {
                drawStart = i + 1;
                break;
            }
        }
    }
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, TextGenerator* generator)
{
    if (!get_multiLine())
        return 0;
    Managed::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t i = 0; i < lines->m_Size - 1; ++i)
        if (At(lines, i + 1).startCharIdx > charPos)
            return i;
    // Past the last start it is the last line. A multi-line field with no lines gets -1, which
    // GetLineStartPosition and GetLineEndPosition clamp and SumLineHeights treats as no height.
    return lines->m_Size - 1;
}

int32_t InputField::GetLineStartPosition(TextGenerator* gen, int32_t line)
{
    Managed::List<UILineInfo>* lines = gen->get_lines();
    if (lines->m_Size == 0)
        return 0;
    // A line outside the range gives the nearest line's start.
    line = std::clamp(line, 0, lines->m_Size - 1);
    return At(lines, line).startCharIdx;
}

// The end is exclusive: the index where the next line starts. The last line, or one beyond it,
// ends at the generator's visible character count.
int32_t InputField::GetLineEndPosition(TextGenerator* gen, int32_t line)
{
    line = std::max(line, 0);
    Managed::List<UILineInfo>* lines = gen->get_lines();
    if (line + 1 < lines->m_Size)
        return At(lines, line + 1).startCharIdx;
    return gen->get_characterCountVisible();
}

// Adds the heights of the lines before endLine, so the result is the distance from the top of the
// text to the top of that line, in generator pixels. Callers divide by pixels per unit.
float InputField::SumLineHeights(int32_t endLine, TextGenerator* generator)
{
    Managed::List<UILineInfo>* lines = generator->get_lines();
    float height = 0.0f;
    for (int32_t i = 0; i < endLine && i < lines->m_Size; ++i)
        height += static_cast<float>(At(lines, i).height);
    return height;
}

bool InputField::IsSelectionVisible()
{
    // Both window bounds count as visible, as a caret may stand behind the last drawn character.
    return m_DrawStart <= get_caretPosition() && get_caretPosition() <= m_DrawEnd &&
           m_DrawStart <= get_caretSelectPos() && get_caretSelectPos() <= m_DrawEnd;
}

void InputField::MarkGeometryAsDirty()
{
    // Queues the field for a graphic rebuild instead of building at once, so several changes can
    // share one pass. The cast relies on the class being registered with the ICanvasElement
    // interface below.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The mesh is built at the last stage before rendering; the other stages are ignored.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

// --- Focus and the on-screen keyboard ---------------------------------------------------------

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // A value that was never set is null; the code below and the edit methods read its length
    // directly.
    if (m_Text == nullptr)
        m_Text = EmptyString();
    m_DrawStart = 0;
    m_DrawEnd = m_Text->m_Length;
    if (m_TextComponent)
    {
        // The callbacks are bound by method name, so these strings must match names in
        // RegisterManagedClass. They keep the caret mesh and the drawn window current when the
        // text component's vertices are marked dirty from elsewhere.
        m_TextComponent->RegisterDirtyVerticesCallback(
            Managed::DelegateNew(Events::OrvexActionClass(0), this,
                                 DeclaredMethod(Managed::ClassOf<InputField>(), "MarkGeometryAsDirty")));
        m_TextComponent->RegisterDirtyVerticesCallback(
            Managed::DelegateNew(Events::OrvexActionClass(0), this,
                                 DeclaredMethod(Managed::ClassOf<InputField>(), "UpdateLabel")));
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // Focus ends first, while the callbacks are still registered, so the end-edit event and
    // keyboard shutdown take place before the field is taken apart.
    DeactivateInputField();
    if (m_TextComponent)
    {
        // A new delegate removes the one added in OnEnable because managed delegates compare by
        // target and method. Both callbacks must be removed here, or enabling again would register
        // them twice.
        m_TextComponent->UnregisterDirtyVerticesCallback(
            Managed::DelegateNew(Events::OrvexActionClass(0), this,
                                 DeclaredMethod(Managed::ClassOf<InputField>(), "MarkGeometryAsDirty")));
        m_TextComponent->UnregisterDirtyVerticesCallback(
            Managed::DelegateNew(Events::OrvexActionClass(0), this,
                                 DeclaredMethod(Managed::ClassOf<InputField>(), "UpdateLabel")));
    }
    // Takes back a rebuild that may still be queued, DeactivateInputField's own included. The
    // caret mesh is then emptied by hand, since no rebuild will do it.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    if (m_CachedInputRenderer)
        m_CachedInputRenderer->SetVertices(static_cast<Managed::Array<UIVertex>*>(nullptr), 0);
    Selectable::OnDisable();
}

void InputField::ActivateInputField()
{
    // The field must have a text component with a font and be active and interactable; otherwise
    // the request is dropped without a flag being left.
    if (!m_TextComponent || !Ref<Object>(m_TextComponent->get_font()) || !CallIsActive(this) ||
        !CallIsInteractable(this))
        return;
    // The field still counts as focused but its keyboard has gone inactive: the keyboard is
    // brought back with the current value.
    if (get_isFocused() && m_Keyboard != nullptr && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    // A request only: LateUpdate does the work, so calls from selection and pointer events in the
    // same frame lead to one activation.
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    // Makes this object the selected one if it is not yet. That can call back into OnSelect and
    // raise the activation flag again, which is why LateUpdate clears the flag after this method
    // returns.
    Ref<EventSystem> system = EventSystem::get_current();
    if (system && system->get_currentSelectedGameObject().Get() != get_gameObject().Get())
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        // Autocorrection is asked for with the AutoCorrect input type and never for a password.
        // m_Keyboard is registered as a static field, so the fields share one keyboard.
        m_Keyboard = m_InputType == InputType::Password
                         ? TouchScreenKeyboard::Open(m_Text, m_KeyboardType, false, get_multiLine(), true)
                         : TouchScreenKeyboard::Open(m_Text, m_KeyboardType,
                                                     m_InputType == InputType::AutoCorrect, get_multiLine());
    }
    else
    {
        // The input method is switched on for the time of focus; DeactivateInputField returns it
        // to Auto.
        Input::set_imeCompositionMode(IMECompositionMode::On);
        OnFocus();
    }
    // Must be set before the two calls at the end: SetCaretVisible returns at once without it, and
    // UpdateLabel would reset the window as for a field without focus.
    m_AllowInput = true;
    // The value to go back to if the edit is cancelled.
    m_OriginalText = get_text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    // Makes repeated calls do nothing, so ending by key and then losing the selection raises the
    // end-edit event once.
    if (!m_AllowInput)
        return;
    // Lets DoStateTransition follow the real selection state again.
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (m_TextComponent && CallIsActive(this) && CallIsInteractable(this))
    {
        // A cancelled edit puts back the value from the start of focus. It goes through set_text,
        // so listeners hear of it, and it happens while the keyboard still exists.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            // Dropped before the end-edit event, so get_text gives m_Text to the listeners.
            m_Keyboard = nullptr;
        }
        // The next focus starts without a selection, the caret at the start.
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    // Without focus OnFillVBO adds nothing, so this rebuild removes the caret or highlight. It is
    // queued even when the block above was skipped.
    MarkGeometryAsDirty();
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        // The step after activation is left to the next frame, as a keyboard just opened may not
        // be active yet. If the field already has focus, the request is simply used up.
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    // The rest serves the on-screen keyboard; fields edited in place get their input in
    // OnUpdateSelected.
    if (InPlaceEditing() || !get_isFocused())
        return;
    AssignPositioningIfNeeded();
    // The keyboard was closed from outside. The cancel state is read first because OnDeselect
    // leads to DeactivateInputField, which uses it and then drops the keyboard.
    if (m_Keyboard == nullptr || !m_Keyboard->get_active())
    {
        if (m_Keyboard != nullptr && m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
        return;
    }
    Managed::StringObject* keyboardText = m_Keyboard->get_text();
    if (!Managed::StringEquals(m_Text, keyboardText))
    {
        const std::u16string typed = FieldU16(keyboardText);
        // The keyboard's text is filtered from its beginning. m_Text grows with each accepted
        // character, so every check sees what has been accepted before it, just as when typing at
        // the end.
        m_Text = EmptyString();
        std::u16string value;
        for (char16_t c : typed)
        {
            // Carriage return and code 3 count as a newline, as in KeyPressed.
            if (c == u'\r' || c == 3)
                c = u'\n';
            if (m_OnValidateInput != nullptr)
                c = m_OnValidateInput->Invoke(m_Text, m_Text->m_Length, c);
            else if (m_CharacterValidation != CharacterValidation::None)
                c = Validate(m_Text, m_Text->m_Length, c);
            // In this line mode a newline ends the edit. The keyboard is first given the text so
            // far, without the newline. DeactivateInputField then works from m_Text.
            if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
            {
                m_Keyboard->set_text(m_Text);
                OnDeselect(nullptr);
                return;
            }
            if (c != 0)
            {
                value.push_back(c);
                // Stored anew for each character because the validators take a managed string;
                // value holds the same text for cheap appending.
                m_Text = FieldStr(value);
            }
        }
        // The limit applies after filtering, so refused characters do not use it up: a limit of 4
        // keeps "1234" from "12a345" under the Integer rule.
        if (m_CharacterLimit > 0 && m_Text->m_Length > m_CharacterLimit)
            m_Text = FieldStr(value.substr(0, static_cast<size_t>(m_CharacterLimit)));
        // The keyboard gives no caret position here, so the caret goes to the end with no
        // selection.
        m_CaretSelectPosition = m_CaretPosition = m_Text->m_Length;
        // Sends the filtered text back when it differs from what was typed. The two then agree,
        // and the next frame does not filter the same text again.
        if (!Managed::StringEquals(m_Text, keyboardText))
            m_Keyboard->set_text(m_Text);
        SendOnValueChangedAndUpdateLabel();
    }
    // The user finished or cancelled the keyboard while it still counts as active; the text above
    // is taken over before focus ends.
    if (m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

void InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    // Selecting the object, by navigation or from code, asks for focus too.
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* eventData)
{
    // The edit is closed, with its events, before the base class handles the deselection.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData* eventData)
{
    // Other buttons do not give focus.
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData*)
{
    // A submit for a field that already has focus is ignored, so it does not start a new
    // activation.
    if (!CallIsActive(this) || !CallIsInteractable(this) || get_isFocused())
        return;
    m_ShouldActivateNextUpdate = true;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // After a press the field looks highlighted for as long as it is being edited, whatever state
    // the base class asks for. DeactivateInputField clears the flag.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

void InputField::SelectAll()
{
    // The anchor goes to the end and the moving end to the start, so the window, which follows the
    // moving end, shows the beginning of the text.
    set_caretPosition(Length(get_text()));
    set_caretSelectPos(0);
}

bool InputField::MayDrag(PointerEventData* eventData)
{
    // Dragging needs a left button, a usable field and no open keyboard. As the keyboard is
    // shared, one opened for another field blocks it as well.
    return CallIsActive(this) && CallIsInteractable(this) &&
           eventData->button == PointerEventData::InputButton::Left && m_TextComponent &&
           m_Keyboard == nullptr;
}

void InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    // Read before the base class handles the press. Selecting the object above merely raises the
    // activation flag, so this still tells whether the field was being edited before the click.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // With no keyboard up, a tap just asks for focus; there is no caret to place in the drawn
    // text.
    if (!InPlaceEditing() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    // The first click gives focus, and a click in a field already edited places the caret.
    if (hadFocus)
    {
        const Vector2 local = ScreenToLocal(eventData->position);
        // The position is found in the drawn window, so m_DrawStart turns it into an index of the
        // value. Both ends get the same index, which drops the selection and sets the anchor for a
        // following drag.
        const int32_t index = GetCharacterIndexFromPosition(local) + m_DrawStart;
        set_caretSelectPos(index);
        set_caretPosition(index);
    }
    UpdateLabel();
    eventData->Use();
}
// --- Editing in place ------------------------------------------------------------------------

Managed::StringObject* InputField::get_clipboard()
{
    // The clipboard is reached through a throwaway TextEditor: it pastes into its empty content,
    // and the content's text is the result.
    TextEditor* editor = TextEditor::New();
    editor->Paste();
    return editor->content->get_text();
}

void InputField::set_clipboard(Managed::StringObject* value)
{
    // The way out: the value becomes the content of a temporary editor, which then copies it.
    TextEditor* editor = TextEditor::New();
    editor->content = GUIContent::New(value);
    editor->OnFocus();
    editor->Copy();
}

void InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!get_isFocused())
        return;
    bool consumedEvent = false;
    // Takes all queued events in one go, using the same event object each time, so nothing may
    // keep a reference to it after KeyPressed.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        // Other kinds of event are taken off the queue and ignored, and do not cause a label
        // update.
        if (m_ProcessingEvent->get_rawType() != 4 /* KeyDown */)
            continue;
        consumedEvent = true;
        if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
        {
            // The loop stops here, so events queued behind the finishing key are not typed into
            // this field.
            DeactivateInputField();
            break;
        }
    }
    // One layout for the whole batch. After a finishing key it also resets the window to the
    // start, as the field has lost focus.
    if (consumedEvent)
        UpdateLabel();
    // Marked used while the field has focus, even when no key came, so the update does not count
    // as unhandled.
    eventData->Use();
}

void InputField::ProcessEvent(Event* e)
{
    // Feeds one event from code. The returned state is dropped, so a finishing key does not end
    // the edit here.
    KeyPressed(e);
}

// Handles one key: editing and movement keys act and return, and the rest fall through to the
// character typed. Finish asks the caller to end the edit. Cursor moves and typing leave the label
// to the caller, which updates it after the batch.
InputField::EditState InputField::KeyPressed(Event* evt)
{
    const int32_t modifiers = evt->get_modifiers();
    const RuntimePlatform platform = Application::get_platform();
    const bool isMac = platform == RuntimePlatform::OSXEditor || platform == RuntimePlatform::OSXPlayer ||
                       platform == RuntimePlatform::OSXWebPlayer;
    // Shortcuts use Command on the Mac platforms and Control on the others.
    const bool ctrl = isMac ? (modifiers & int32_t(EventModifiers::Command)) != 0
                            : (modifiers & int32_t(EventModifiers::Control)) != 0;
    const bool shift = (modifiers & int32_t(EventModifiers::Shift)) != 0;
    switch (evt->get_keyCode())
    {
    case 8:
        Backspace();
        return EditState::Continue;
    case 127:
        ForwardSpace();
        return EditState::Continue;
    case 278:
        MoveTextStart(shift);
        return EditState::Continue;
    case 279:
        MoveTextEnd(shift);
        return EditState::Continue;
    // Without the shortcut modifier the letter keys leave the switch and are typed as characters.
    case 97:
        if (ctrl)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case 99:
        if (ctrl)
        {
            // With nothing selected, GetSelectedString gives an empty string, and that is what
            // goes to the clipboard.
            set_clipboard(GetSelectedString());
            return EditState::Continue;
        }
        break;
    case 118:
        if (ctrl)
        {
            Append(get_clipboard());
            return EditState::Continue;
        }
        break;
    case 120:
        if (ctrl)
        {
            set_clipboard(GetSelectedString());
            // Delete raises no event itself, so the cut does it here. The selection must be copied
            // before this line.
            Delete();
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case 276:
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case 275:
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case 273:
        MoveUp(shift, true);
        return EditState::Continue;
    case 274:
        MoveDown(shift, true);
        return EditState::Continue;
    case 13:
    case 271:
        // Ends the edit in single-line and submit mode. In newline mode the key goes on to the
        // character code below and is typed as a line break.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case 27:
        // Tells DeactivateInputField to bring back the text from the start of the edit.
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }
    char16_t c = evt->get_character();
    // A tab is swallowed in single-line fields.
    if (!get_multiLine() && c == u'\t')
        return EditState::Continue;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // A key event without a character may still have changed the composition, which is shown in
    // the label but not stored in the value.
    if (c == 0 && Length(Input::get_compositionString()) > 0)
        UpdateLabel();
    return EditState::Continue;
}

void InputField::Backspace()
{
    if (HasTextSelection())
        Delete();
    else
    {
        const int32_t position = get_caretPosition();
        // At the start there is nothing to remove, and no change event is raised.
        if (position <= 0)
            return;
        std::u16string value = FieldU16(get_text());
        value.erase(static_cast<size_t>(position - 1), 1);
        m_Text = FieldStr(value);
        // Set after the shorter text is stored. Both ends move back by one: in "abc" with the
        // caret at 2, "b" goes and the caret stands at 1.
        set_caretSelectPos(position - 1);
        set_caretPosition(position - 1);
    }
    SendOnValueChangedAndUpdateLabel();
}

void InputField::ForwardSpace()
{
    if (HasTextSelection())
        Delete();
    else
    {
        const int32_t position = get_caretPosition();
        // At the end of the text there is nothing in front of the caret to remove.
        if (position >= Length(get_text()))
            return;
        std::u16string value = FieldU16(get_text());
        // The caret does not move, as the character behind it goes. In "abc" with the caret at 1
        // the value becomes "ac".
        value.erase(static_cast<size_t>(position), 1);
        m_Text = FieldStr(value);
    }
    SendOnValueChangedAndUpdateLabel();
}

// Removes the selected part, if there is one, and leaves both ends at its start. Raises no event
// and updates no label; callers do that as they need, once for the whole edit.
void InputField::Delete()
{
    const int32_t position = get_caretPosition();
    const int32_t select = get_caretSelectPos();
    if (position == select)
        return;
    std::u16string value = FieldU16(get_text());
    // The ends include the composition length and so may pass the end of the stored text; clamping
    // keeps the erase inside it. In "hello" with ends 1 and 4, three characters go from index 1,
    // leaving "ho".
    const int32_t from = std::clamp(std::min(position, select), 0, static_cast<int32_t>(value.size()));
    const int32_t to = std::clamp(std::max(position, select), 0, static_cast<int32_t>(value.size()));
    value.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    m_Text = FieldStr(value);
    // The larger end alone is moved, as the smaller one already stands where the removed part
    // began.
    if (position < select)
        set_caretSelectPos(position);
    else
        set_caretPosition(select);
}

Managed::StringObject* InputField::GetSelectedString()
{
    if (!HasTextSelection())
        return EmptyString();
    const std::u16string value = FieldU16(get_text());
    // Works for a selection made in either direction, with the same clamping as in Delete.
    const int32_t from = std::clamp(std::min(get_caretPosition(), get_caretSelectPos()), 0,
                                    static_cast<int32_t>(value.size()));
    const int32_t to = std::clamp(std::max(get_caretPosition(), get_caretSelectPos()), 0,
                                  static_cast<int32_t>(value.size()));
    return FieldStr(value.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without shift, the first press drops the selection at its left end and moves no further.
    if (HasTextSelection() && !shift)
    {
        const int32_t left = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(left);
        set_caretSelectPos(left);
        return;
    }
    // Moves from the moving end. At 0 this gives -1, which the setters clamp back to 0.
    const int32_t p = ctrl ? FindtPrevWordBegin() : get_caretSelectPos() - 1;
    // With shift the anchor stays, so the move extends or shrinks the selection.
    if (!shift)
        set_caretPosition(p);
    set_caretSelectPos(p);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // The mirror of MoveLeft: the selection collapses to its right end.
    if (HasTextSelection() && !shift)
    {
        const int32_t right = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(right);
        set_caretSelectPos(right);
        return;
    }
    // May be one past the text length; the setters clamp it.
    const int32_t p = ctrl ? FindtNextWordBegin() : get_caretSelectPos() + 1;
    if (!shift)
        set_caretPosition(p);
    set_caretSelectPos(p);
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft, this goes on after collapsing: the line move starts from the selection's
    // smaller end.
    if (HasTextSelection() && !shift)
    {
        const int32_t smaller = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(smaller);
        set_caretSelectPos(smaller);
    }
    // A single line has nothing above, so the key goes to the start of the text.
    const int32_t p = get_multiLine() ? LineUpCharacterPosition(get_caretSelectPos(), goToFirstChar) : 0;
    if (!shift)
        set_caretPosition(p);
    set_caretSelectPos(p);
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    // Collapses to the larger end and then moves down from there; a single-line field goes to the
    // end of the text.
    if (HasTextSelection() && !shift)
    {
        const int32_t larger = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(larger);
        set_caretSelectPos(larger);
    }
    const int32_t p =
        get_multiLine() ? LineDownCharacterPosition(get_caretSelectPos(), goToLastChar) : Length(get_text());
    set_caretSelectPos(p);
    if (!shift)
        set_caretPosition(p);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPos(0);
    else
    {
        set_caretPosition(0);
        // Read back from the caret after clamping, so both ends agree. The label is updated here,
        // as the method may be called outside the key loop.
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = Length(get_text());
    if (shift)
        set_caretSelectPos(end);
    else
    {
        // Same order as in MoveTextStart, with the text length as the target.
        set_caretPosition(end);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

namespace
{
// The word moves stop behind these three characters; tabs and line breaks do not part words.
bool IsSeparator(char16_t c)
{
    return c == u' ' || c == u'.' || c == u',';
}
} // namespace

// Finds the place after the next separator. The search starts one past the caret: in "ab cd" from
// 0 it meets the space at 2 and returns 3. With no separator left it returns the text length.
int32_t InputField::FindtNextWordBegin()
{
    const int32_t length = Length(get_text());
    if (get_caretSelectPos() + 1 >= length)
        return length;
    const char16_t* chars = get_text()->Chars();
    for (int32_t i = get_caretSelectPos() + 1; i < length; ++i)
        if (IsSeparator(chars[i]))
            return i + 1;
    return length;
}

// Searches backwards from two before the caret, to skip the separator it may stand right behind.
// In "ab cd", position 5 finds the space at 2 and returns 3, and position 3 starts at 1 and
// returns 0.
int32_t InputField::FindtPrevWordBegin()
{
    if (get_caretSelectPos() - 2 < 0)
        return 0;
    const char16_t* chars = get_text()->Chars();
    // The start is limited to the last character, since the caret position may include a
    // composition that the text does not hold.
    for (int32_t i = std::min(get_caretSelectPos() - 2, Length(get_text()) - 1); i >= 0; --i)
        if (IsSeparator(chars[i]))
            return i + 1;
    return 0;
}

int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    // The whole-value layout, so the results are value indices and lines outside the drawn window
    // can be reached.
    TextGenerator* gen = get_cachedInputTextGenerator();
    if (originalPos >= gen->get_characterCountVisible())
        return 0;
    Managed::List<UICharInfo>* characters = gen->get_characters();
    if (originalPos >= characters->m_Size)
        return 0;
    // The horizontal place is kept: the target is the first character of the line above that
    // stands at or right of this x.
    const float x = At(characters, originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // Already on the first line: go to the start of the text, or stay put, as the caller asks.
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    // The last index of the line above, returned when that line is too short to reach x. If the
    // current line starts at 6, the caret stops at 5 and does not slip back onto its own line.
    const int32_t end = At(gen->get_lines(), line).startCharIdx - 1;
    for (int32_t i = At(gen->get_lines(), line - 1).startCharIdx; i < end && i < characters->m_Size; ++i)
        if (At(characters, i).cursorPos.x >= x)
            return i;
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    TextGenerator* gen = get_cachedInputTextGenerator();
    // A caret behind the laid-out characters has no line below and goes to the end of the text.
    if (originalPos >= gen->get_characterCountVisible())
        return Length(get_text());
    Managed::List<UICharInfo>* characters = gen->get_characters();
    if (originalPos >= characters->m_Size)
        return Length(get_text());
    const float x = At(characters, originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // On the last line, go to the end of the text or stay, as the caller asks.
    if (line + 1 >= gen->get_lineCount())
        return goToLastChar ? Length(get_text()) : originalPos;
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = At(gen->get_lines(), line + 1).startCharIdx; i < end && i < characters->m_Size; ++i)
        if (At(characters, i).cursorPos.x >= x)
            return i;
    return end;
}

void InputField::OnBeginDrag(PointerEventData* eventData)
{
    // Merely allows the scrolling coroutine to run; OnDrag does the selecting.
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(PointerEventData* eventData)
{
    // Clearing the flag ends MouseDragOutsideRect at its next loop test.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<RectTransform> rect = m_TextComponent->get_rectTransform();
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->position,
                                                             eventData->get_pressEventCamera(), local);
    // The moving end follows the pointer, while the caret position set by the press stays as the
    // anchor.
    set_caretSelectPos(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    // Also the coroutine's loop condition: dragging back inside stops the scrolling.
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        rect, eventData->position, eventData->get_pressEventCamera());
    // One coroutine at a time; it sets the handle to null when it ends, so the next drag outside
    // can start another.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

Managed::Enumerator InputField::MouseDragOutsideRect(PointerEventData* eventData)
{
    // Keeps extending the selection while the pointer rests outside the rectangle, where no
    // further drag events need arrive. The pointer position is read again on each step.
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Ref<RectTransform> rect = m_TextComponent->get_rectTransform();
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->position,
                                                                 eventData->get_pressEventCamera(), local);
        const Rect r = rect->get_rect();
        if (get_multiLine())
        {
            // Local y grows upwards, so above yMax means scrolling towards the start. Shift is
            // passed as true, so the anchor stays and the selection grows by one line, or by one
            // character in a single-line field.
            if (local.y > r.get_yMax())
                MoveUp(true, true);
            else if (local.y < r.get_yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < r.get_xMin())
                MoveLeft(true, false);
            else if (local.x > r.get_xMax())
                MoveRight(true, false);
        }
        // Moves the window to the new end and queues the highlight.
        UpdateLabel();
        // The step waits in real time, as the caret blinks, so a paused game still scrolls.
        const float due = Time::get_unscaledTime() + (get_multiLine() ? kVScrollSpeed : kHScrollSpeed);
        // Yields at least once per step, so the loop cannot hold up a frame whatever the delay is.
        do
            co_yield nullptr;
        while (Time::get_unscaledTime() < due);
    }
    // Lets OnDrag start a new coroutine.
    m_DragCoroutine = nullptr;
}

// --- The caret and the highlight -------------------------------------------------------------

void InputField::UpdateGeometry()
{
    // When the device shows its own input box, that one has the caret, so none is drawn here.
    if (IsMobilePlatform() && !m_HideMobileInput)
        return;
    // The caret object is made once, on the first rebuild with a text component, and used again
    // afterwards.
    if (!m_CachedInputRenderer && m_TextComponent)
    {
        std::string name = Managed::StringToUTF8(get_gameObject()->get_name()) + " Input Caret";
        Ref<GameObject> caret = GameObject::New(Managed::StringNew(name.c_str()));
        // A helper made at run time, which must not be saved with the scene.
        caret->set_hideFlags(HideFlags::DontSave);
        // Made a sibling of the text and put first, so the highlight is drawn behind the
        // characters.
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = caret->AddComponent<RectTransform>();
        m_CachedInputRenderer = caret->AddComponent<CanvasRenderer>();
        m_CachedInputRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), nullptr);
        // Keeps a layout group on the parent from giving the helper a place of its own.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        // Copies the text's placement at once; it needs caretRectTrans, set just above.
        AssignPositioningIfNeeded();
    }
    if (!m_CachedInputRenderer)
        return;
    OnFillVBO(m_Vbo);
    // An empty list stands for no focus or a hidden caret; the renderer is then cleared, or the
    // previous mesh would stay on screen.
    if (m_Vbo->m_Size == 0)
        m_CachedInputRenderer->SetVertices(static_cast<Managed::Array<UIVertex>*>(nullptr), 0);
    else
        m_CachedInputRenderer->SetVertices(m_Vbo);
    // The list is kept for the next pass, which must find it empty, as the generators append.
    Managed::ListClear(m_Vbo);
}

// Keeps the caret's rectangle identical to the text's, because the caret mesh is computed in the
// text's local space.
void InputField::AssignPositioningIfNeeded()
{
    if (!m_TextComponent || !caretRectTrans)
        return;
    Ref<RectTransform> text = m_TextComponent->get_rectTransform();
    Ref<RectTransform> caret = caretRectTrans;
    // Compares first, so an unchanged frame writes nothing to the transform. A difference in one
    // property copies all eight.
    if (caret->get_localPosition() != text->get_localPosition() ||
        caret->get_localRotation() != text->get_localRotation() ||
        caret->get_localScale() != text->get_localScale() ||
        caret->get_anchorMin() != text->get_anchorMin() || caret->get_anchorMax() != text->get_anchorMax() ||
        caret->get_anchoredPosition() != text->get_anchoredPosition() ||
        caret->get_sizeDelta() != text->get_sizeDelta() || caret->get_pivot() != text->get_pivot())
    {
        caret->set_localPosition(text->get_localPosition());
        caret->set_localRotation(text->get_localRotation());
        caret->set_localScale(text->get_localScale());
        caret->set_anchorMin(text->get_anchorMin());
        caret->set_anchorMax(text->get_anchorMax());
        caret->set_anchoredPosition(text->get_anchoredPosition());
        caret->set_sizeDelta(text->get_sizeDelta());
        caret->set_pivot(text->get_pivot());
    }
}

void InputField::OnFillVBO(Managed::List<UIVertex>* vbo)
{
    if (!get_isFocused())
        return;
    // The point of the text rectangle that the alignment refers to, such as its centre for centred
    // text.
    const Rect r = m_TextComponent->get_rectTransform()->get_rect();
    const Vector2 p = Text::GetTextAnchorPivot(m_TextComponent->get_alignment());
    const Vector2 reference(r.get_xMin() + (r.get_xMax() - r.get_xMin()) * p.x,
                            r.get_yMin() + (r.get_yMax() - r.get_yMin()) * p.y);
    // The shift the text gets from pixel snapping, plus the pivot's distance from the rectangle's
    // corner.
    Vector2 o = m_TextComponent->PixelAdjustPoint(reference) - reference +
                Vector2(r.get_width() * p.x, r.get_height() * p.y);
    // Takes off the nearest whole number and keeps a remainder from -0.5 up to 0.5: 12.3 leaves
    // 0.3 and 12.7 leaves -0.3.
    o.x -= std::floor(o.x + 0.5f);
    o.y -= std::floor(o.y + 0.5f);
    // One or the other: while something is selected, no caret is drawn.
    if (HasTextSelection())
        GenerateHightlight(vbo, o);
    else
        GenerateCursor(vbo, o);
}

// Makes the four caret corners once. Colour and texture coordinates are set here, and
// GenerateCursor writes new positions each time.
void InputField::CreateCursorVerts()
{
    m_CursorVerts =
        static_cast<Managed::Array<UIVertex>*>(Managed::ArrayNew(Managed::ClassOf<UIVertex>(), 4));
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex::simpleVert;
        vertex.color = Color32(m_TextComponent->get_color());
        vertex.uv0 = Vector2::get_zero();
        m_CursorVerts->Elements()[i] = vertex;
    }
}

void InputField::GenerateCursor(Managed::List<UIVertex>* vbo, Vector2 roundingOffset)
{
    // The off phase of blinking: nothing is added, so UpdateGeometry clears the mesh.
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    // The text component's own layout, which holds just the drawn window; it gives the caret's
    // place on screen.
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
        return;
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const float width = 1.0f;
    float height = static_cast<float>(m_TextComponent->get_fontSize());
    if (m_TextComponent->get_resizeTextForBestFit())
        height = static_cast<float>(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit;
    // From a value index to one in the drawn text: caret 12 with m_DrawStart 7 is drawn character
    // 5.
    const int32_t i = std::max(0, get_caretPosition() - m_DrawStart);
    // A caret past the last character record (nothing laid out yet, an empty label) stands at 0.
    Managed::List<UICharInfo>* characters = gen->get_characters();
    float x = 0.0f;
    if ((gen->get_characterCountVisible() >= i || i == 0) && i < characters->m_Size)
        x = At(characters, i).cursorPos.x;
    // Generator positions are in pixels, the rectangle in local units.
    x /= pixelsPerUnit;
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    // A caret behind the last character does not leave the text area.
    x = std::min(x, rect.get_xMax());
    // The top edge of the caret's line. With the rectangle's top at 50, two lines of 20 above and
    // one pixel per unit, y is 10, and the caret reaches down from there by height.
    const float y = rect.get_yMax() - SumLineHeights(DetermineCharacterLine(i, gen), gen) / pixelsPerUnit;
    UIVertex* v = m_CursorVerts->Elements();
    v[0].position = Vector3(x, y - height, 0.0f);
    v[1].position = Vector3(x + width, y - height, 0.0f);
    v[2].position = Vector3(x + width, y, 0.0f);
    v[3].position = Vector3(x, y, 0.0f);
    const bool shifted = roundingOffset != Vector2::get_zero();
    for (int32_t k = 0; k < 4; ++k)
    {
        // Shifts a copy, so the stored corners stay free of the rounding offset.
        UIVertex vertex = v[k];
        if (shifted)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        Managed::ListAdd(vbo, &vertex);
    }
    Input::set_compositionCursorPos(Vector2(x, static_cast<float>(Screen::get_height()) - y));
}

// Adds one quad for each drawn line the selection touches. It walks the selected characters and
// emits a quad at each line's last one and at the end of the selection.
void InputField::GenerateHightlight(Managed::List<UIVertex>* vbo, Vector2 roundingOffset)
{
    // Ends left of the window count as 0, so a selection that begins off screen is highlighted
    // from the first drawn character.
    const int32_t a = std::max(0, get_caretPosition() - m_DrawStart);
    const int32_t b = std::max(0, get_caretSelectPos() - m_DrawStart);
    int32_t start = std::min(a, b);
    // Inclusive: ends at 2 and 7 select characters 2 to 6.
    const int32_t end = std::max(a, b) - 1;
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
        return;
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    int32_t line = DetermineCharacterLine(start, gen);
    float height = static_cast<float>(m_TextComponent->get_fontSize());
    if (m_TextComponent->get_resizeTextForBestFit())
        height = static_cast<float>(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit;
    // The first line's height in the whole-value layout replaces the font size when there is such
    // a line. With best fit on, the size that layout settled on replaces it again.
    TextGenerator* input = get_cachedInputTextGenerator();
    if (input->get_lines()->m_Size > 0)
        height = static_cast<float>(At(input->get_lines(), 0).height);
    if (m_TextComponent->get_resizeTextForBestFit())
        height = static_cast<float>(input->get_fontSizeUsedForBestFit());
    int32_t next = GetLineEndPosition(gen, line);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2::get_zero();
    vertex.color = Color32(m_SelectionColor);
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    Managed::List<UICharInfo>* characters = gen->get_characters();
    const int32_t visible = gen->get_characterCountVisible();
    // Stops at the drawn characters, so a selection running past the window is cut at its end.
    for (int32_t c = start; c <= end && c < visible && c < characters->m_Size; ++c)
    {
        // Waits for the last character of the line or of the selection. With lines starting at 0
        // and 5 and characters 2 to 6 selected, quads cover 2 to 4 and then 5 to 6.
        if (c + 1 != next && c != end)
            continue;
        const UICharInfo& first = At(characters, start);
        const UICharInfo& last = At(characters, c);
        const float x0 = first.cursorPos.x / pixelsPerUnit;
        const float y0 = rect.get_yMax() - SumLineHeights(line, gen) / pixelsPerUnit;
        float x1 = (last.cursorPos.x + last.charWidth) / pixelsPerUnit;
        const float y1 = y0 - height / pixelsPerUnit;
        // A right edge outside the rectangle is put at the rectangle's right side.
        if (x1 > rect.get_xMax() || x1 < rect.get_xMin())
            x1 = rect.get_xMax();
        const Vector3 offset(roundingOffset.x, roundingOffset.y, 0.0f);
        const Vector3 corners[4] = {Vector3(x0, y1, 0.0f), Vector3(x1, y1, 0.0f), Vector3(x1, y0, 0.0f),
                                    Vector3(x0, y0, 0.0f)};
        for (const Vector3& corner : corners)
        {
            vertex.position = corner + offset;
            Managed::ListAdd(vbo, &vertex);
        }
        // The next quad begins on the following line, one line height further down.
        start = c + 1;
        ++line;
        next = GetLineEndPosition(gen, line);
    }
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Starts the blink phase again, so the caret stays lit for a full period after each call.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // One coroutine at a time; the handle is set back to null when CaretBlink ends.
        if (m_BlickCoroutine == nullptr)
            m_BlickCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Managed::Enumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    // The caret is shown for at least one frame before the first toggle is considered.
    co_yield nullptr;
    // Ends itself on loss of focus or when blinking is turned off, so no one has to stop it.
    while (get_isFocused() && m_CaretBlinkRate > 0.0f)
    {
        // The time between two toggles, read again each frame: at a rate of 4 the caret changes
        // every 0.25 seconds and a full on-off cycle takes 0.5.
        const float blinkPeriod = 1.0f / m_CaretBlinkRate;
        // Unscaled time, so the caret blinks in a paused game. SetCaretVisible moves the start
        // time forward, which puts off the next toggle while typing goes on.
        if (Time::get_unscaledTime() > m_BlinkStartTime + blinkPeriod)
        {
            m_CaretVisible = !m_CaretVisible;
            m_BlinkStartTime = Time::get_unscaledTime();
            // Rebuilt directly, since a toggle changes nothing but the caret mesh.
            UpdateGeometry();
        }
        co_yield nullptr;
    }
    m_BlickCoroutine = nullptr;
}

// --- Pointer positions -----------------------------------------------------------------------

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    // Without a canvas there is nothing to convert against; the screen point is returned as it is.
    if (!canvas)
        return screen;
    Ref<RectTransform> rect = m_TextComponent->get_rectTransform();
    // In overlay mode screen pixels are the world coordinates of the canvas, so the inverse
    // transform is enough.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        const Vector3 local = rect->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        return Vector2(local.x, local.y);
    }
    Ref<Camera> camera = canvas->get_worldCamera();
    // Without a camera the point cannot be projected, and the local origin is returned.
    if (!camera)
        return Vector2::get_zero();
    // The camera's ray through the point met with the text's plane, in the text's space.
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, camera, local);
    return local;
}

// Finds the line under a local point by going down from the top of the rectangle. Returns -1 above
// the text and the line count below it, so the caller can tell these from real lines.
int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator)
{
    if (!get_multiLine())
        return 0;
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    float y = m_TextComponent->get_rectTransform()->get_rect().get_yMax();
    if (pos.y > y)
        return -1;
    Managed::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t i = 0; i < lines->m_Size; ++i)
    {
        const float h = static_cast<float>(At(lines, i).height) / pixelsPerUnit;
        if (pos.y <= y && pos.y > y - h)
            return i;
        y -= h;
    }
    return lines->m_Size;
}

// Gives the caret place nearest to a local point as an index into the drawn text; callers add
// m_DrawStart.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen->get_lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    // Above the text counts as the start, below it as the end of what is drawn.
    if (line < 0)
        return 0;
    if (line >= gen->get_lineCount())
        return gen->get_characterCountVisible();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    Managed::List<UICharInfo>* characters = gen->get_characters();
    const int32_t startCharIndex = At(gen->get_lines(), line).startCharIdx;
    const int32_t endCharIndex = GetLineEndPosition(gen, line);
    for (int32_t i = startCharIndex;
         i < endCharIndex && i < gen->get_characterCountVisible() && i < characters->m_Size; ++i)
    {
        const UICharInfo& info = At(characters, i);
        const float cx = info.cursorPos.x / pixelsPerUnit;
        const float w = info.charWidth / pixelsPerUnit;
        // Picks the nearer edge: for a character from 10 to 20, a point at 14 puts the caret
        // before it and one at 16 goes on to the next.
        if (pos.x - cx < cx + w - pos.x)
            return i;
    }
    // Right of the last character's middle: the end of the line.
    return endCharIndex;
}

Event* InputField::NewProcessingEvent()
{
    return Event::New();
}

// Describes the class to the managed runtime. The names are looked up as strings, here by OnEnable
// and OnDisable through DeclaredMethod, so renaming an entry means changing those strings too.
void InputField::RegisterManagedClass()
{
    using namespace Managed;
    using F = InputField;
    using EventSystems::kMethodProtected;
    // The attribute put on fields to be saved. Fields listed without it, such as the caret
    // positions and the coroutine handles, are run-time state.
    ClassRecord* stored = ClassOf<SerializeField>();
    // Flags for interface methods and for engine callbacks: both are virtual, the callbacks
    // protected.
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    ClassBuilder<F>(kUiAssemblyFileName, kUiNamespace, "InputField", ClassOf<Selectable>())
        .Interface(ClassOf<EventSystems::IUpdateSelectedHandler>())
        .Interface(ClassOf<EventSystems::IBeginDragHandler>())
        .Interface(ClassOf<EventSystems::IDragHandler>())
        .Interface(ClassOf<EventSystems::IEndDragHandler>())
        .Interface(ClassOf<EventSystems::IPointerClickHandler>())
        .Interface(ClassOf<EventSystems::ISubmitHandler>())
        .Interface(ClassOf<ICanvasElement>())
        .Field("m_TextComponent", &F::m_TextComponent, kFieldFamily, {stored})
        .Field("m_Placeholder", &F::m_Placeholder, kFieldFamily, {stored})
        .Field("m_ContentType", &F::m_ContentType, kFieldPrivate, {stored})
        .Field("m_InputType", &F::m_InputType, kFieldPrivate, {stored})
        .Field("m_AsteriskChar", &F::m_AsteriskChar, kFieldPrivate, {stored})
        .Field("m_KeyboardType", &F::m_KeyboardType, kFieldPrivate, {stored})
        .Field("m_LineType", &F::m_LineType, kFieldPrivate, {stored})
        .Field("m_HideMobileInput", &F::m_HideMobileInput, kFieldPrivate, {stored})
        .Field("m_CharacterValidation", &F::m_CharacterValidation, kFieldPrivate, {stored})
        .Field("m_CharacterLimit", &F::m_CharacterLimit, kFieldPrivate, {stored})
        .Field("m_EndEdit", &F::m_EndEdit, kFieldPrivate, {stored})
        .Field("m_OnValueChange", &F::m_OnValueChange, kFieldPrivate, {stored})
        .Field("m_OnValidateInput", &F::m_OnValidateInput, kFieldPrivate)
        .Field("m_SelectionColor", &F::m_SelectionColor, kFieldPrivate, {stored})
        .Field("m_Text", &F::m_Text, kFieldFamily, {stored})
        .Field("m_CaretBlinkRate", &F::m_CaretBlinkRate, kFieldPrivate, {stored})
        .Field("m_CaretPosition", &F::m_CaretPosition, kFieldFamily)
        .Field("m_CaretSelectPosition", &F::m_CaretSelectPosition, kFieldFamily)
        .Field("caretRectTrans", &F::caretRectTrans, kFieldPrivate)
        .Field("m_CursorVerts", &F::m_CursorVerts, kFieldFamily)
        .Field("m_InputTextCache", &F::m_InputTextCache, kFieldPrivate)
        .Field("m_CachedInputRenderer", &F::m_CachedInputRenderer, kFieldFamily)
        .Field("m_Vbo", &F::m_Vbo, kFieldPrivate)
        .Field("m_AllowInput", &F::m_AllowInput, kFieldPrivate)
        .Field("m_ShouldActivateNextUpdate", &F::m_ShouldActivateNextUpdate, kFieldPrivate)
        .Field("m_UpdateDrag", &F::m_UpdateDrag, kFieldPrivate)
        .Field("m_DragPositionOutOfBounds", &F::m_DragPositionOutOfBounds, kFieldPrivate)
        .Field("m_CaretVisible", &F::m_CaretVisible, kFieldFamily)
        .Field("m_BlickCoroutine", &F::m_BlickCoroutine, kFieldPrivate)
        .Field("m_BlinkStartTime", &F::m_BlinkStartTime, kFieldPrivate)
        .Field("m_DrawStart", &F::m_DrawStart, kFieldFamily)
        .Field("m_DrawEnd", &F::m_DrawEnd, kFieldFamily)
        .Field("m_DragCoroutine", &F::m_DragCoroutine, kFieldPrivate)
        .Field("m_OriginalText", &F::m_OriginalText, kFieldPrivate)
        .Field("m_WasCanceled", &F::m_WasCanceled, kFieldPrivate)
        .Field("m_HasDoneFocusTransition", &F::m_HasDoneFocusTransition, kFieldPrivate)
        .Field("m_ProcessingEvent", &F::m_ProcessingEvent, kFieldPrivate)
        .StaticField("m_Keyboard", &F::m_Keyboard, kFieldFamily)
        .Method<&F::get_text>("get_text")
        .Method<&F::set_text>("set_text")
        .Method<&F::get_isFocused>("get_isFocused")
        .Method<&F::get_shouldHideMobileInput>("get_shouldHideMobileInput")
        .Method<&F::set_shouldHideMobileInput>("set_shouldHideMobileInput")
        .Method<&F::get_caretBlinkRate>("get_caretBlinkRate")
        .Method<&F::set_caretBlinkRate>("set_caretBlinkRate")
        .Method<&F::get_textComponent>("get_textComponent")
        .Method<&F::set_textComponent>("set_textComponent")
        .Method<&F::get_placeholder>("get_placeholder")
        .Method<&F::set_placeholder>("set_placeholder")
        .Method<&F::get_selectionColor>("get_selectionColor")
        .Method<&F::set_selectionColor>("set_selectionColor")
        .Method<&F::get_onEndEdit>("get_onEndEdit")
        .Method<&F::set_onEndEdit>("set_onEndEdit")
        .Method<&F::get_onValueChange>("get_onValueChange")
        .Method<&F::set_onValueChange>("set_onValueChange")
        .Method<&F::get_onValidateInput>("get_onValidateInput")
        .Method<&F::set_onValidateInput>("set_onValidateInput")
        .Method<&F::get_characterLimit>("get_characterLimit")
        .Method<&F::set_characterLimit>("set_characterLimit")
        .Method<&F::get_contentType>("get_contentType")
        .Method<&F::set_contentType>("set_contentType")
        .Method<&F::get_lineType>("get_lineType")
        .Method<&F::set_lineType>("set_lineType")
        .Method<&F::get_inputType>("get_inputType")
        .Method<&F::set_inputType>("set_inputType")
        .Method<&F::get_keyboardType>("get_keyboardType")
        .Method<&F::set_keyboardType>("set_keyboardType")
        .Method<&F::get_characterValidation>("get_characterValidation")
        .Method<&F::set_characterValidation>("set_characterValidation")
        .Method<&F::get_multiLine>("get_multiLine")
        .Method<&F::get_asteriskChar>("get_asteriskChar")
        .Method<&F::set_asteriskChar>("set_asteriskChar")
        .Method<&F::get_wasCanceled>("get_wasCanceled")
        .Method<&F::get_caretPosition>("get_caretPosition", kMethodProtected)
        .Method<&F::set_caretPosition>("set_caretPosition", kMethodProtected)
        .Method<&F::get_caretSelectPos>("get_caretSelectPos", kMethodProtected)
        .Method<&F::set_caretSelectPos>("set_caretSelectPos", kMethodProtected)
        .Method<&F::get_cachedInputTextGenerator>("get_cachedInputTextGenerator", kMethodProtected)
        .Method<&F::ClampPos>("ClampPos", kMethodProtected)
        .Method<&F::InPlaceEditing>("InPlaceEditing", kMethodPrivate)
        .Method<&F::EnforceContentType>("EnforceContentType", kMethodPrivate)
        .Method<&F::SetToCustom>("SetToCustom", kMethodPrivate)
        .Method<&F::Validate>("Validate", kMethodProtected)
        .Method<&F::IsValidChar>("IsValidChar", kMethodPrivate)
        .Method<static_cast<void (F::*)(Managed::StringObject*)>(&F::Append)>("Append", callback)
        .Method<static_cast<void (F::*)(char16_t)>(&F::Append)>("Append", callback)
        .Method<&F::Insert>("Insert", kMethodPrivate)
        .Method<&F::SendOnValueChanged>("SendOnValueChanged", kMethodPrivate)
        .Method<&F::SendOnSubmit>("SendOnSubmit", kMethodProtected)
        .Method<&F::SendOnValueChangedAndUpdateLabel>("SendOnValueChangedAndUpdateLabel", kMethodPrivate)
        .Method<&F::UpdateLabel>("UpdateLabel", kMethodProtected)
        .Method<&F::MarkGeometryAsDirty>("MarkGeometryAsDirty", kMethodPrivate)
        .Method<&F::Rebuild>("Rebuild", member)
        .Method<&F::UpdateGeometry>("UpdateGeometry", kMethodPrivate)
        .Method<&F::AssignPositioningIfNeeded>("AssignPositioningIfNeeded", kMethodPrivate)
        .Method<&F::OnFillVBO>("OnFillVBO", kMethodPrivate)
        .Method<&F::SetCaretVisible>("SetCaretVisible", kMethodPrivate)
        .Method<&F::SetCaretActive>("SetCaretActive", kMethodPrivate)
        .Method<&F::IsSelectionVisible>("IsSelectionVisible", kMethodPrivate)
        .Method<&F::OnEnable>("OnEnable", callback)
        .Method<&F::OnDisable>("OnDisable", callback)
        .Method<&F::LateUpdate>("LateUpdate", callback)
        .Method<&F::DoStateTransition>("DoStateTransition", callback)
        .Method<&F::ActivateInputField>("ActivateInputField")
        .Method<&F::ActivateInputFieldInternal>("ActivateInputFieldInternal", kMethodPrivate)
        .Method<&F::DeactivateInputField>("DeactivateInputField")
        .Method<&F::OnSelect>("OnSelect", member)
        .Method<&F::OnDeselect>("OnDeselect", member)
        .Method<&F::OnPointerDown>("OnPointerDown", member)
        .Method<&F::OnPointerClick>("OnPointerClick", member)
        .Method<&F::OnSubmit>("OnSubmit", member)
        .Method<&F::OnBeginDrag>("OnBeginDrag", member)
        .Method<&F::OnDrag>("OnDrag", member)
        .Method<&F::OnEndDrag>("OnEndDrag", member)
        .Method<&F::OnUpdateSelected>("OnUpdateSelected", member)
        .Method<&F::ProcessEvent>("ProcessEvent")
        .Method<&F::KeyPressed>("KeyPressed", kMethodProtected)
        .Method<&F::get_clipboard>("get_clipboard", kMethodPrivate | kMethodStatic)
        .Method<&F::set_clipboard>("set_clipboard", kMethodPrivate | kMethodStatic)
        .Method<&F::Backspace>("Backspace", kMethodPrivate)
        .Method<&F::ForwardSpace>("ForwardSpace", kMethodPrivate)
        .Method<&F::Delete>("Delete", kMethodPrivate)
        .Method<&F::GetSelectedString>("GetSelectedString", kMethodPrivate)
        .Method<&F::MoveLeft>("MoveLeft", kMethodPrivate)
        .Method<&F::MoveRight>("MoveRight", kMethodPrivate)
        .Method<static_cast<void (F::*)(bool)>(&F::MoveUp)>("MoveUp", kMethodPrivate)
        .Method<static_cast<void (F::*)(bool, bool)>(&F::MoveUp)>("MoveUp", kMethodPrivate)
        .Method<static_cast<void (F::*)(bool)>(&F::MoveDown)>("MoveDown", kMethodPrivate)
        .Method<static_cast<void (F::*)(bool, bool)>(&F::MoveDown)>("MoveDown", kMethodPrivate)
        .Method<&F::MoveTextStart>("MoveTextStart")
        .Method<&F::MoveTextEnd>("MoveTextEnd")
        .Method<&F::FindtNextWordBegin>("FindtNextWordBegin", kMethodPrivate)
        .Method<&F::FindtPrevWordBegin>("FindtPrevWordBegin", kMethodPrivate)
        .Method<&F::LineUpCharacterPosition>("LineUpCharacterPosition", kMethodPrivate)
        .Method<&F::LineDownCharacterPosition>("LineDownCharacterPosition", kMethodPrivate)
        .Method<&F::SelectAll>("SelectAll", kMethodProtected)
        .Method<&F::OnFocus>("OnFocus", kMethodProtected)
        .Method<&F::MayDrag>("MayDrag", kMethodPrivate)
        .Method<&F::ScreenToLocal>("ScreenToLocal")
        .Method<&F::GetCharacterIndexFromPosition>("GetCharacterIndexFromPosition", kMethodProtected)
        .Method<&F::IsDestroyed>("IsDestroyed", member)
        .Method<&F::get_transform_element>("get_transform", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
