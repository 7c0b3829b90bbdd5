/*
 * Declares the text entry control together with the state that its model, display and input
 * methods share. The model is one string plus two character positions, and the gap between those
 * positions is the selection. Typing and key handling change the model, and the display methods
 * turn it into a label, a visible character range and caret or highlight vertices. A focus flag,
 * separate from the pending-activation flag, tells whether the field is being edited. The bodies
 * here are short getters and forwarders; the other methods are only declared.
 */
#pragma once
// InputField: a selectable that edits one string shown through a UI Text. A content-type preset
// drives the line type, input type, keyboard type and character validation (changing one of those
// by hand makes the preset Custom). Every typed or mirrored character passes the validation (or
// the script's own filter) and the character limit; values set from code are stored whole.
// Where the platform has an on-screen keyboard the shared keyboard edits and the field mirrors
// its text each late update; elsewhere the field edits in place from the GUI event queue's key
// events, with a caret or selection highlight drawn by a caret object behind the text.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"

#include <cstdint>

namespace OrvexEngine
{
// The header uses these types only through pointers and Ref handles, so forward declarations are
// enough. Code that reaches into one of them has to include its full definition.
struct CanvasRenderer;
struct Coroutine;
struct Event;
struct TextGenerator;

namespace UI
{
struct Text;

// Engine objects such as the text, the placeholder and the caret's transform are held as Ref
// handles, while strings, events, lists and arrays are raw pointers to managed objects. This
// struct declares no destructor that would free the latter.
struct InputField : Selectable
{
    // Names shared with the narrower enums below do not share numbers: Alphanumeric is 4 here but
    // 3 in CharacterValidation, Name is 5 against 4, and Password is 6 against 2 in InputType. Map
    // a preset to its settings by name; a numeric cast would turn Alphanumeric into
    // CharacterValidation::Name.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    // Values 1 and 2 both count as multi-line in get_multiLine, so code that must tell submitting
    // from inserting a newline has to look at the line type itself.
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    // The result type of KeyPressed, which lets the key handler report to its caller whether
    // editing goes on or ends with that key.
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    // Both events carry the value (a string).
    struct SubmitEvent : Events::OrvexEvent1<Managed::ObjectHeader*>
    {
        // Creates the managed event object. It also serves as a member initialiser below, so a
        // newly built field already has its own event and listeners need not create one.
        static SubmitEvent* New();
        static void RegisterManagedClass();
    };
    struct OnChangeEvent : Events::OrvexEvent1<Managed::ObjectHeader*>
    {
        static OnChangeEvent* New();
        static void RegisterManagedClass();
    };
    // (text, charIndex, addedChar) -> the character to insert, or 0 to reject it.
    struct OnValidateInput : Managed::DelegateObject
    {
        // One call carries one UTF-16 unit, so a character above U+FFFF cannot arrive whole in a
        // single call. The delegate can also substitute: whatever non-zero character it returns is
        // the one to insert, for example 'A' returned for a typed 'a'.
        char16_t Invoke(Managed::StringObject* text, int32_t charIndex, char16_t addedChar);
        static void RegisterManagedClass();
    };

    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    ContentType m_ContentType = ContentType::Standard;
    InputType m_InputType = InputType::Standard;
    // A single UTF-16 unit, so the mask has to be a character no higher than U+FFFF.
    char16_t m_AsteriskChar = u'*';
    TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;
    LineType m_LineType = LineType::SingleLine;
    bool m_HideMobileInput = false;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    int32_t m_CharacterLimit = 0;
    SubmitEvent* m_EndEdit = SubmitEvent::New();
    OnChangeEvent* m_OnValueChange = OnChangeEvent::New();
    // Null by default, unlike the two events above, so it needs a null test before Invoke. Without
    // a script filter the built-in Validate rules apply.
    OnValidateInput* m_OnValidateInput = nullptr;
    // Channels run from 0 to 1, giving roughly 0.66, 0.81, 1.0 and 0.75 alpha. The float divisors
    // matter, because 168 / 255 in integers would be 0.
    Color m_SelectionColor{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
    // Starts as an empty string and not null, and set_text keeps it that way by storing the empty
    // string for null. Any new code that writes this field directly has to do the same.
    Managed::StringObject* m_Text = EmptyString();
    float m_CaretBlinkRate = 1.7f;
    // The two ends of the selection, as character positions in the text. Equal values mean a plain
    // caret. The ends are not kept in order: 2 and 5 cover the same characters as 5 and 2, so code
    // that cuts or copies a range must sort them first.
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    Ref<RectTransform> caretRectTrans;
    // This and the text generator below start null, while m_Vbo is allocated along with the field.
    // CreateCursorVerts is the step that makes these vertices.
    Managed::Array<UIVertex>* m_CursorVerts = nullptr;
    TextGenerator* m_InputTextCache = nullptr;
    Ref<CanvasRenderer> m_CachedInputRenderer;
    Managed::List<UIVertex>* m_Vbo = NewVertexList();
    // The focus flag that get_isFocused returns. A field with only m_ShouldActivateNextUpdate set
    // still reports itself as unfocused.
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    Coroutine* m_BlickCoroutine = nullptr;
    float m_BlinkStartTime = 0.0f;
    // The range of characters on display, which can be shorter than the text.
    // SetDrawRangeToContainCaretPosition works out a range that holds the caret, so positions in
    // the visible label and positions in the full text can differ by m_DrawStart.
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    Coroutine* m_DragCoroutine = nullptr;
    Managed::StringObject* m_OriginalText = EmptyString();
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    Event* m_ProcessingEvent = NewProcessingEvent();

    // The one on-screen keyboard all fields share; only the focused field drives it.
    static inline TouchScreenKeyboard* m_Keyboard = nullptr;
    // Despite its constant-style name this is a mutable pointer that starts null, so an array has
    // to be assigned before anything reads it. As an inline static it is one object across all
    // translation units.
    static inline Managed::Array<char16_t>* kSeparators = nullptr;
    static constexpr float kHScrollSpeed = 0.05f;
    static constexpr float kVScrollSpeed = 0.1f;
    // Neither '@' nor '.' is in this set, so a lookup here does not find them, and letters and
    // digits are absent too.
    static constexpr const char16_t* kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";

    // --- The model --------------------------------------------------------------------------
    // The keyboard's text while it is open and active on a keyboard platform, else the value.
    Managed::StringObject* get_text();
    // Not validated, not cut to the limit; no string stores the empty string.
    void set_text(Managed::StringObject* value);
    bool get_isFocused() const { return m_AllowInput; }
    bool get_shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value);
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    Ref<Text> get_textComponent() const { return m_TextComponent; }
    void set_textComponent(Ref<Text> value);
    Ref<Graphic> get_placeholder() const { return m_Placeholder; }
    void set_placeholder(Ref<Graphic> value);
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(Color value);
    SubmitEvent* get_onEndEdit() const { return m_EndEdit; }
    void set_onEndEdit(SubmitEvent* value);
    OnChangeEvent* get_onValueChange() const { return m_OnValueChange; }
    void set_onValueChange(OnChangeEvent* value);
    OnValidateInput* get_onValidateInput() const { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput* value);
    int32_t get_characterLimit() const { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    char16_t get_asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    ContentType get_contentType() const { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() const { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() const { return m_InputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() const { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool get_multiLine() const
    {
        return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline;
    }
    bool get_wasCanceled() const { return m_WasCanceled; }
    // Plus the length of the input method's unfinished composition.
    int32_t get_caretPosition();
    void set_caretPosition(int32_t value);
    int32_t get_caretSelectPos();
    void set_caretSelectPos(int32_t value);
    // Compares through the getters and not the raw fields, so composition text that is still
    // unfinished is taken into account.
    bool HasTextSelection() { return get_caretPosition() != get_caretSelectPos(); }
    TextGenerator* get_cachedInputTextGenerator();
    // The process-wide copy buffer, through a fresh text editor each time.
    static Managed::StringObject* get_clipboard();
    static void set_clipboard(Managed::StringObject* value);

    // Works on the caller's variable by reference, so the position passed in is itself changed.
    void ClampPos(int32_t& pos);
    static bool InPlaceEditing();
    void EnforceContentType();
    void SetToCustom();
    // `count` is the number of entries behind `allowed`. The pointer carries no length, so the two
    // must be kept in step when the list changes.
    void SetToCustomIfContentTypeIsNot(const ContentType* allowed, int count);
    // The built-in rules: the character to insert at `pos` of `text`, or 0.
    char16_t Validate(Managed::StringObject* text, int32_t pos, char16_t ch);
    bool IsValidChar(char16_t c);
    void Append(Managed::StringObject* input);
    void Append(char16_t input);
    void Insert(char16_t c);
    void SendOnValueChanged();
    void SendOnSubmit();
    void SendOnValueChangedAndUpdateLabel();

    // --- The display ------------------------------------------------------------------------
    void UpdateLabel();
    // The range travels through the two reference parameters, so the caller's values are
    // overwritten.
    void SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t& drawStart,
                                            int32_t& drawEnd);
    void MarkGeometryAsDirty();
    void Rebuild(CanvasUpdate update);
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(Managed::List<UIVertex>* vbo);
    void GenerateCursor(Managed::List<UIVertex>* vbo, Vector2 roundingOffset);
    void GenerateHightlight(Managed::List<UIVertex>* vbo, Vector2 roundingOffset);
    void CreateCursorVerts();
    void SetCaretVisible();
    void SetCaretActive();
    Managed::Enumerator CaretBlink();
    int32_t DetermineCharacterLine(int32_t charPos, TextGenerator* generator);
    // Static, like GetLineEndPosition: the line bounds come from the generator passed in, not from
    // a field's caret or text.
    static int32_t GetLineStartPosition(TextGenerator* gen, int32_t line);
    static int32_t GetLineEndPosition(TextGenerator* gen, int32_t line);
    float SumLineHeights(int32_t endLine, TextGenerator* generator);
    bool IsSelectionVisible();

    // --- Focus and input --------------------------------------------------------------------
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void ActivateInputField();
    void ActivateInputFieldInternal();
    void DeactivateInputField();
    void OnSelect(EventSystems::BaseEventData* eventData);
    void OnDeselect(EventSystems::BaseEventData* eventData);
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    void OnSubmit(EventSystems::BaseEventData* eventData);
    void DoStateTransition(SelectionState state, bool instant);
    void OnUpdateSelected(EventSystems::BaseEventData* eventData);
    void ProcessEvent(Event* e);
    EditState KeyPressed(Event* evt);
    void SelectAll();
    // Gaining focus this way selects the whole text, so it replaces any earlier caret position.
    void OnFocus() { SelectAll(); }
    void Backspace();
    void ForwardSpace();
    void Delete();
    Managed::StringObject* GetSelectedString();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    // The short forms of MoveUp and MoveDown fix the last flag to true; call the two-argument form
    // to pass false.
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    int32_t FindtNextWordBegin();
    int32_t FindtPrevWordBegin();
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    bool MayDrag(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void OnEndDrag(EventSystems::PointerEventData* eventData);
    Managed::Enumerator MouseDragOutsideRect(EventSystems::PointerEventData* eventData);
    Vector2 ScreenToLocal(Vector2 screen);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator);

    // The qualified name is essential: an unqualified call would find this same method and recurse
    // without end.
    bool IsDestroyed() const { return EventSystems::UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform_element() const { return get_transform(); }

    static void RegisterManagedClass();

private:
    // These supply member initialisers, so they run while the object is still being built; being
    // static, they cannot read its unset members. Defining them elsewhere also lets Event stay an
    // incomplete type here.
    static Managed::StringObject* EmptyString();
    static Managed::List<UIVertex>* NewVertexList();
    static Event* NewProcessingEvent();
};
// The pointer parameter is only a tag that selects the overload. Enums cannot have a static
// RegisterManagedClass member as the structs do, so theirs are free functions in the namespace
// where argument-dependent lookup finds them.
void RegisterManagedClass(InputField::ContentType*);
void RegisterManagedClass(InputField::InputType*);
void RegisterManagedClass(InputField::CharacterValidation*);
void RegisterManagedClass(InputField::LineType*);
void RegisterManagedClass(InputField::EditState*);
} // namespace UI
} // namespace OrvexEngine
