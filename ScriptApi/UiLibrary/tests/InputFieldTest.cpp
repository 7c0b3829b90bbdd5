// The input field: its presets and their four settings, the character rules (one table each),
// the on-screen keyboard road (platform 8: the shell's keyboard, typed into and closed through its
// toolbar) and the in-place road (the program's own platform answer, 13 or 1, and key events
// posted to the frame's input event queue as the platform layer posts them).

#include "ScriptApi/UiLibrary/tests/ControlsTestSupport.h"
#include "ScriptApi/UiLibrary/tests/TextTestFonts.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/SystemKeyboard.h"
#include "Platform/UIKit/Toolbar.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/InputField.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace InputFieldCases
{
using namespace ControlsTest;
using Field = OrvexEngine::UI::InputField;
using UiText = OrvexEngine::UI::Text;
using ContentType = Field::ContentType;
using LineType = Field::LineType;
using InputType = Field::InputType;
using Validation = Field::CharacterValidation;
using KeyboardType = OrvexEngine::TouchScreenKeyboardType;

// A function-local static handed out by reference, so a fixture or test can assign the platform
// before it makes a field. The value outlives a test, which is why SetUp puts it back to 13 each
// time.
int32_t& TestPlatform()
{
    static int32_t platform = 13;
    return platform;
}
// A plain function without captures, because its address is cast to InternalCallFunction and
// exchanged into the platform slot. It reads TestPlatform() on each call, so a new platform takes
// effect without exchanging the slot again.
int32_t TestPlatformAnswer()
{
    return TestPlatform();
}

// The field whose cancelled state OnEnd asks for. MakeField points it at the latest field made;
// TearDown sets it to null before the base fixture goes, so a listener that runs during teardown
// skips the question.
Field*& ProbedField()
{
    static Field* field = nullptr;
    return field;
}

// Records the field's events: "change:<value>" and "end:<value>" (with ":canceled" when the field
// reports a cancelled edit inside the listener); rejects every character as a filter.
struct FieldProbe : Managed::ObjectHeader
{
    void OnChange(Managed::ObjectHeader* value)
    {
        Calls().push_back("change:" + Managed::StringToUTF8(static_cast<Managed::StringObject*>(value)));
    }
    void OnEnd(Managed::ObjectHeader* value)
    {
        std::string call = "end:" + Managed::StringToUTF8(static_cast<Managed::StringObject*>(value));
        // Asked inside the listener and not after the frame, so the suffix shows that the field
        // had already marked the edit as cancelled when it raised the event.
        if (ProbedField() != nullptr && ProbedField()->get_wasCanceled())
            call += ":canceled";
        Calls().push_back(call);
    }
    // The result 0 means that the character is dropped. The parameters are those of a validation
    // filter: the text so far, the position and the character.
    char16_t Reject(Managed::StringObject*, int32_t, char16_t) { return 0; }
    static void RegisterManagedClass()
    {
        // Listener and the filter test look these methods up by the names given here, so a renamed
        // or added method has to be changed in both places.
        Managed::ClassBuilder<FieldProbe>(RecordingScripts::kRecordingImage, "", "InputFieldProbe")
            .Method<&FieldProbe::OnChange>("OnChange")
            .Method<&FieldProbe::OnEnd>("OnEnd")
            .Method<&FieldProbe::Reject>("Reject")
            .Done();
    }
};

std::string Utf8(Managed::StringObject* s)
{
    return Managed::StringToUTF8(s);
}
Managed::StringObject* S(const char* s)
{
    return Managed::StringNew(s);
}

// One key-down event. Either half may be 0: Type posts a character with key code 0, and the
// navigation keys post a code with character 0. The modifiers are bits, such as kShift.
struct Key
{
    uint16_t keyCode;
    uint16_t character;
    int32_t modifiers;
};

// Prepares what the fields need around them: registered natives, a platform answered by the test,
// an empty shell keyboard, a fixed-metric font and a canvas. Much of that is process-wide state,
// so whatever SetUp replaces or resets has to be put back by TearDown.
class InputFieldTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        Managed::ClassOf<FieldProbe>();
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterGUIScriptInternalCalls();
        // The clipboard's editor measures through the GUI's style natives, as in the player.
        RegisterGUIStyleInternalCalls();
        RegisterGUIInternalCalls();
        // Remembered so that TearDown destroys the GUI state only when this fixture made it; one
        // that existed before the test is left standing.
        m_MadeGUIState = GetGUIStatePtr() == nullptr;
        if (m_MadeGUIState)
            CreateGUIState();
        RegisterEventInternalCalls();
        RegisterTouchScreenKeyboardInternalCalls();
        RegisterScreenInternalCalls();
        // The copy buffer is shared by the whole program; emptied so that no test can paste what
        // an earlier one copied.
        GUICopyBuffer().clear();
        // The program answers the platform itself.
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strcmp(slot->GetText(), "OrvexEngine.Application::get_platform()") == 0)
                m_PlatformSlot = slot;
        // The slot is found by its full signature text. Without a match the pointer is still null
        // here, and the exchange below must not be reached.
        ASSERT_NE(nullptr, m_PlatformSlot);
        // Exchange gives back the function that was installed. It is kept for TearDown, since the
        // slot outlives the test and would go on answering the test's platform.
        m_RealPlatform =
            m_PlatformSlot->Exchange(reinterpret_cast<InternalCallFunction>(&TestPlatformAnswer));
        // Tests that need another platform assign it after this SetUp, as KeyboardFieldTest does
        // with 8.
        TestPlatform() = 13;
        // A clean shell keyboard with a main view to show on.
        KeyboardDelegate::DestroyInstanceForTesting();
        Foundation::RunLoop::Main().Reset();
        UIKit::SystemKeyboard::Shared().Reset();
        m_KeyboardView = new UIKit::View(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f));
        // The provider below is a lambda without captures, so it cannot reach the member and reads
        // the view through this static slot.
        KeyboardViewSlot() = m_KeyboardView;
        SetKeyboardMainViewProvider([] { return KeyboardViewSlot(); });
        // The keyboard is a static member of the field class, shared by all fields, so one left
        // over from another test would look open to the first field here.
        Field::m_Keyboard = nullptr;
        m_Font = TextTestFonts::MakeFixedMetricFont();
        m_Canvas = Rect("Canvas", nullptr, Vector2(0, 0), Vector2(640, 960), "Canvas");
        NativeOf(m_Canvas)->QueryComponent<::UI::Canvas>()->m_RenderMode = ::UI::ScreenSpaceOverlay;
    }

    // The order matters: the base fixture goes first, while the font, the keyboard view and the
    // test's platform answer that its objects may use still exist. The platform slot is given back
    // near the end.
    void TearDown() override
    {
        ProbedField() = nullptr;
        Field::m_Keyboard = nullptr;
        ControlsFixture::TearDown();
        DestroySingleObject(m_Font);
        // The delegate and the provider go before the view is deleted, so neither can hand out a
        // view that no longer exists.
        KeyboardDelegate::DestroyInstanceForTesting();
        SetKeyboardMainViewProvider(nullptr);
        delete m_KeyboardView;
        KeyboardViewSlot() = nullptr;
        UIKit::SystemKeyboard::Shared().Reset();
        Foundation::RunLoop::Main().Reset();
        m_PlatformSlot->Exchange(m_RealPlatform);
        if (m_MadeGUIState)
            DestroyGUIState();
    }

    static UIKit::View*& KeyboardViewSlot()
    {
        // Function-local, so the slot needs no definition outside the class.
        static UIKit::View* view = nullptr;
        return view;
    }

    // A field of 200 x 40 with a text child of the same size (fixed font, size 10) on the canvas;
    // its events recorded.
    Field* MakeField(const char* value = "", bool withText = true)
    {
        // The field covers x from 100 to 300 and y from 400 to 440, which is why the presses at y
        // 420 land in it and x 400 lies beyond its right edge.
        UiRect* rect = Rect("Field", m_Canvas, Vector2(100, 400), Vector2(200, 40), "CanvasRenderer");
        Hittable(rect);
        // Added with false and enabled further down, once the label and the value are in place, so
        // that enabling finds a complete field.
        Field* field = Add<Field>(rect, false);
        if (withText)
        {
            UiRect* label = Rect("Label", rect, Vector2(0, 0), Vector2(200, 40), "CanvasRenderer");
            m_Label = Add<UiText>(label);
            m_Label->set_font(TextTestFonts::WrapperOf(m_Font));
            m_Label->set_fontSize(10);
            // Overflow keeps the label from wrapping, so the part of a long value that shows is
            // decided by the field's own window.
            m_Label->set_horizontalOverflow(OrvexEngine::HorizontalWrapMode::Overflow);
            field->m_TextComponent = m_Label;
        }
        // Written straight into the member and before the listeners are added, so the starting
        // value is not recorded as a change.
        field->m_Text = S(value);
        field->set_enabled(true);
        auto* probe = static_cast<FieldProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<FieldProbe>()));
        field->get_onValueChange()->AddListener(Listener(probe, "OnChange"));
        field->get_onEndEdit()->AddListener(Listener(probe, "OnEnd"));
        ProbedField() = field;
        m_Field = field;
        return field;
    }
    static Managed::DelegateObject* Listener(FieldProbe* probe, const char* method)
    {
        // No delegate class is named here, unlike in the filter test, which needs a delegate of
        // the type OnValidateInput.
        return Managed::DelegateNew(nullptr, probe,
                                    OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<FieldProbe>(), method));
    }

    // Selects the field through the event system; the next late update activates it.
    void Focus(Field* field)
    {
        // Selecting alone does not start the edit; the frame that follows is part of focusing, and
        // a test that reads the caret without it would see an inactive field.
        m_System->SetSelectedGameObject(field->get_gameObject());
        Frame(0.02);
    }

    // One frame with these key-down events in the queue, as the platform layer posts them.
    void Keys(std::vector<Key> keys)
    {
        // This function runs its frame by hand and has to advance the clock itself. The same 0.02
        // s is passed to the input step below.
        ControlsTest::ClockNow() += 0.02;
        m_Time->Update();
        m_Input->ClearFrameInput();
        // Emptied before posting, so that the events of the previous call are not handled a second
        // time.
        GetInputEventQueue().Clear();
        // Posted in the order given, all within one frame. Keys that must be handled in separate
        // frames need separate calls.
        for (const Key& key : keys)
        {
            InputEvent event;
            event.type = kInputEventKeyDown;
            event.keyCode = key.keyCode;
            event.character = key.character;
            event.modifiers = key.modifiers;
            GetInputEventQueue().Post(event);
        }
        UpdateTouchPhases();
        m_Input->ProcessInputWithDeltaTime(0.02f);
        // The selected object's per-frame update, as the standalone module sends it (the touch
        // module sends none).
        if (Ref<OrvexEngine::GameObject> selected = m_System->get_currentSelectedGameObject())
            OrvexEngine::EventSystems::ExecuteEvents::Execute<
                OrvexEngine::EventSystems::IUpdateSelectedHandler>(
                selected, OrvexEngine::EventSystems::BaseEventData::New(m_System),
                OrvexEngine::EventSystems::ExecuteEvents::get_updateSelectedHandler());
        // The selected object's update has handled the keys by now. The driver's frame and the
        // forced canvas update then bring label and caret geometry up to date, so a test can read
        // them as soon as this returns.
        m_Ui->World().Driver().RunFrame();
        OrvexEngine::Canvas::ForceUpdateCanvases();
    }
    void Type(const char* text)
    {
        std::vector<Key> keys;
        // Each byte becomes one character, so the text has to be ASCII; a multi-byte UTF-8
        // character would arrive as several. The cast through unsigned char avoids sign extension.
        // The whole text is typed in a single frame.
        for (const char* c = text; *c != 0; ++c)
            keys.push_back({0, uint16_t(static_cast<unsigned char>(*c)), 0});
        Keys(keys);
    }

    // Dereferences the existing instance without a check, so a keyboard must have been opened
    // first. SetUp destroys the instance, which makes Open the usual way to get one.
    static KeyboardDelegate& Shell() { return *KeyboardDelegate::ExistingInstance(); }
    static void Settle()
    {
        // Three turns and not one, so that work which one turn queues for the next gets to run as
        // well.
        for (int i = 0; i < 3; ++i)
            Foundation::RunLoop::Main().RunOnce();
    }

    InternalCallSlotBase* m_PlatformSlot = nullptr;
    InternalCallFunction m_RealPlatform = nullptr;
    bool m_MadeGUIState = false;
    UIKit::View* m_KeyboardView = nullptr;
    ::Font* m_Font = nullptr;
    UiRect* m_Canvas = nullptr;
    // The label of the last field made with a text child. MakeField called with false leaves it as
    // it was, so such tests must not read it.
    UiText* m_Label = nullptr;
    Field* m_Field = nullptr;
};

constexpr uint16_t kBackspace = 8, kReturn = 13, kEscape = 27, kDelete = 127, kRight = 275, kLeft = 276,
                   kHome = 278, kEnd = 279;
// Single bits, so they can be combined in Key::modifiers.
constexpr int32_t kShift = 1, kControl = 2, kCommand = 8;

// --- The model -------------------------------------------------------------------------------

TEST_F(InputFieldTest, ANewFieldHoldsItsInitialValues)
{
    // Made without a text child: these checks need the stored settings only and no display.
    Field* field = MakeField("", false);
    EXPECT_EQ("", Utf8(field->get_text()));
    EXPECT_EQ(u'*', field->get_asteriskChar());
    EXPECT_FLOAT_EQ(1.7f, field->get_caretBlinkRate());
    const OrvexEngine::Color c = field->get_selectionColor();
    EXPECT_FLOAT_EQ(168.0f / 255.0f, c.r);
    EXPECT_FLOAT_EQ(206.0f / 255.0f, c.g);
    EXPECT_FLOAT_EQ(1.0f, c.b);
    EXPECT_FLOAT_EQ(192.0f / 255.0f, c.a);
    EXPECT_EQ(0, field->get_characterLimit());
    EXPECT_EQ(LineType::SingleLine, field->get_lineType());
    EXPECT_EQ(Validation::None, field->get_characterValidation());
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_NE(nullptr, field->m_ProcessingEvent);
}

// One row of the preset table: the calls in set are run on a new field, and then the content type
// and the four settings it governs are compared.
struct PresetCase
{
    const char* name;
    std::function<void(Field*)> set;
    ContentType content;
    LineType line;
    InputType input;
    KeyboardType keyboard;
    Validation validation;
};

// A content type writes the settings it governs. Changing one of them by hand afterwards keeps the
// type while the new value still fits it, and otherwise turns it into Custom with the remaining
// settings untouched.
TEST_F(InputFieldTest, PresetsAndTheirFourSettingsStayConsistent)
{
    const PresetCase cases[] = {
        {"new", [](Field*) {}, ContentType::Standard, LineType::SingleLine, InputType::Standard,
         KeyboardType::Default, Validation::None},
        {"pin", [](Field* f) { f->set_contentType(ContentType::Pin); }, ContentType::Pin,
         LineType::SingleLine, InputType::Password, KeyboardType::NumberPad, Validation::Integer},
        {"email", [](Field* f) { f->set_contentType(ContentType::EmailAddress); }, ContentType::EmailAddress,
         LineType::SingleLine, InputType::Standard, KeyboardType::EmailAddress, Validation::EmailAddress},
        {"multi-line standard", [](Field* f) { f->set_lineType(LineType::MultiLineNewline); },
         ContentType::Standard, LineType::MultiLineNewline, InputType::Standard, KeyboardType::Default,
         Validation::None},
        {"multi-line autocorrected",
         [](Field* f)
         {
             // Autocorrected leaves the line type open, so going multi-line afterwards does not
             // make the field Custom.
             f->set_contentType(ContentType::Autocorrected);
             f->set_lineType(LineType::MultiLineNewline);
         },
         ContentType::Autocorrected, LineType::MultiLineNewline, InputType::AutoCorrect,
         KeyboardType::Default, Validation::None},
        {"multi-line integer",
         [](Field* f)
         {
             // IntegerNumber belongs to a single line. Going multi-line makes the type Custom,
             // while the number pad and the integer rule stay.
             f->set_contentType(ContentType::IntegerNumber);
             f->set_lineType(LineType::MultiLineNewline);
         },
         ContentType::Custom, LineType::MultiLineNewline, InputType::Standard, KeyboardType::NumberPad,
         Validation::Integer},
        {"a preset keeps a multi-line field's line type only where it allows any",
         [](Field* f)
         {
             // The opposite order: Name does not allow a multi-line field, so choosing it
             // afterwards pulls the line type back to SingleLine.
             f->set_lineType(LineType::MultiLineSubmit);
             f->set_contentType(ContentType::Name);
         },
         ContentType::Name, LineType::SingleLine, InputType::Standard, KeyboardType::Default,
         Validation::Name},
        {"input type to its own value",
         [](Field* f)
         {
             // Name has already set the input type to Standard, so this call changes nothing and
             // the preset survives.
             f->set_contentType(ContentType::Name);
             f->set_inputType(InputType::Standard);
         },
         ContentType::Name, LineType::SingleLine, InputType::Standard, KeyboardType::Default,
         Validation::Name},
        {"input type changed by hand",
         [](Field* f)
         {
             // Password differs from the Standard that Name sets, so the type becomes Custom; the
             // Name validation remains.
             f->set_contentType(ContentType::Name);
             f->set_inputType(InputType::Password);
         },
         ContentType::Custom, LineType::SingleLine, InputType::Password, KeyboardType::Default,
         Validation::Name},
        {"custom keeps the settings",
         [](Field* f)
         {
             // Custom has no settings of its own, so Pin's password input, number pad and integer
             // rule all stay in force.
             f->set_contentType(ContentType::Pin);
             f->set_contentType(ContentType::Custom);
         },
         ContentType::Custom, LineType::SingleLine, InputType::Password, KeyboardType::NumberPad,
         Validation::Integer},
    };
    for (const PresetCase& c : cases)
    {
        // A new field for each row, because the outcome depends on the order of the calls and
        // settings left by an earlier row would change it.
        Field* field = MakeField("", false);
        c.set(field);
        EXPECT_EQ(c.content, field->get_contentType()) << c.name;
        EXPECT_EQ(c.line, field->get_lineType()) << c.name;
        EXPECT_EQ(c.input, field->get_inputType()) << c.name;
        EXPECT_EQ(c.keyboard, field->get_keyboardType()) << c.name;
        EXPECT_EQ(c.validation, field->get_characterValidation()) << c.name;
    }
}

TEST_F(InputFieldTest, AValueSetFromCodeIsStoredWholeAndRaisesOneChange)
{
    Field* field = MakeField("", false);
    // The limit does not cut a value set from code: all six characters are stored although the
    // limit is 3.
    field->set_characterLimit(3);
    field->set_text(S("abcdef"));
    // The same value again raises nothing, and null is stored as an empty string, which is a
    // change. Three calls therefore leave two events.
    field->set_text(S("abcdef"));
    field->set_text(nullptr);
    EXPECT_EQ("", Utf8(field->m_Text));
    EXPECT_EQ((std::vector<std::string>{"change:abcdef", "change:"}), Calls());
}

// --- The character rules ---------------------------------------------------------------------

struct RuleCase
{
    // A row asks what becomes of ch when it would be inserted into text at index pos. The result 0
    // rejects it; any other result is the character to insert, which may differ from ch.
    Validation rule;
    const char* text;
    int32_t pos;
    char16_t ch;
    char16_t result;
};

TEST_F(InputFieldTest, EachRuleAcceptsChangesOrRejectsTheCharacter)
{
    // Position counts as much as the character. A minus sign passes at index 0 and fails at index
    // 1 of "12"; a 3 fails at index 0 of "-12", where it would stand before the sign, and passes
    // at index 3. A second decimal point fails. Names change case instead of rejecting: "Jo" takes
    // H as h, but after a space or an apostrophe a capital stays. A second space or apostrophe is
    // dropped, and so are digits.
    const RuleCase cases[] = {
        {Validation::Integer, "", 0, u'-', u'-'},        {Validation::Integer, "12", 1, u'-', 0},
        {Validation::Integer, "-12", 0, u'3', 0},        {Validation::Integer, "-12", 3, u'3', u'3'},
        {Validation::Integer, "12", 2, u'.', 0},         {Validation::Integer, "12", 2, u'a', 0},
        {Validation::Decimal, "1", 1, u'.', u'.'},       {Validation::Decimal, "1.5", 3, u'.', 0},
        {Validation::Decimal, "1.5", 0, u'.', 0},        {Validation::Alphanumeric, "a", 1, u'Z', u'Z'},
        {Validation::Alphanumeric, "a", 1, u'_', 0},     {Validation::Name, "", 0, u'j', u'J'},
        {Validation::Name, "Jo", 2, u'H', u'h'},         {Validation::Name, "John ", 5, u'O', u'O'},
        {Validation::Name, "O'", 2, u'N', u'N'},         {Validation::Name, "John", 4, u' ', u' '},
        {Validation::Name, "John ", 5, u' ', 0},         {Validation::Name, "O'n", 3, u'\'', 0},
        {Validation::Name, "John", 4, u'1', 0},          {Validation::Name, "Jos", 3, u'\u00c9', u'\u00e9'},
        {Validation::Name, "", 0, u'\u00e9', u'\u00c9'}, {Validation::EmailAddress, "a@b", 3, u'@', 0},
        {Validation::EmailAddress, "a", 1, u'@', u'@'},  {Validation::EmailAddress, "a.", 2, u'.', 0},
        {Validation::EmailAddress, "ab", 2, u'.', u'.'}, {Validation::EmailAddress, "a", 1, u'!', u'!'},
        {Validation::EmailAddress, "a", 1, u'~', u'~'},  {Validation::EmailAddress, "a", 1, u' ', 0},
    };
    Field* field = MakeField("", false);
    for (const RuleCase& c : cases)
    {
        // Set on the member and not through the setter, so a row replaces the rule and touches no
        // other setting. This lets one field serve the whole table.
        field->m_CharacterValidation = c.rule;
        EXPECT_EQ(int(c.result), int(field->Validate(S(c.text), c.pos, c.ch)))
            << int(c.rule) << " \"" << c.text << "\" at " << c.pos << " '" << char(c.ch) << "'";
    }
}

TEST_F(InputFieldTest, NamesTypedInLowerCaseAreCapitalisedWordByWord)
{
    Field* field = MakeField("", false);
    field->set_contentType(ContentType::Name);
    std::u16string value;
    // Each character is checked against what was accepted before it, as in typing. The j at index
    // 0 becomes J, the o after the space becomes O, and the n after "O'" becomes N.
    for (char16_t c : std::u16string(u"john o'neil"))
    {
        Managed::StringObject* text = Managed::StringNewUTF16(value.data(), int(value.size()));
        const char16_t accepted = field->Validate(text, int32_t(value.size()), c);
        // A rejected character comes back as 0 and must not be appended, or it would end up in the
        // name as a null character.
        if (accepted != 0)
            value.push_back(accepted);
    }
    EXPECT_EQ("John O'neil", Utf8(Managed::StringNewUTF16(value.data(), int(value.size()))));
}

TEST_F(InputFieldTest, AFilterReplacesTheRulesAndADisabledFieldDoesNotValidate)
{
    Field* field = MakeField("", true);
    field->set_contentType(ContentType::IntegerNumber);
    auto* probe = static_cast<FieldProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<FieldProbe>()));
    // From here on the filter decides alone. The integer rule would accept 1, 2 and 3, so the
    // empty value below can come only from the filter.
    field->set_onValidateInput(static_cast<Field::OnValidateInput*>(
        Managed::DelegateNew(Managed::ClassOf<Field::OnValidateInput>(), probe,
                             OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<FieldProbe>(), "Reject"))));
    field->Append(u'1');
    field->Append(S("23"));
    EXPECT_EQ("", Utf8(field->get_text()));
    // Nothing was inserted, so no change may be raised either.
    EXPECT_TRUE(Calls().empty());

    field->set_enabled(false);
    // Both the filter and the integer rule would turn this letter into 0. It comes back unchanged
    // because a disabled field consults neither.
    EXPECT_EQ(int(u'a'), int(field->Validate(S("1"), 1, u'a')));
}

// --- The on-screen keyboard (platform 8) -------------------------------------------------------

class KeyboardFieldTest : public InputFieldTest
{
protected:
    void SetUp() override
    {
        InputFieldTest::SetUp();
        // Has to follow the base SetUp, which sets 13. No field exists yet, so the first one
        // focused already takes the keyboard road.
        TestPlatform() = 8;
    }
    // The field selected; its late update opens the keyboard, which then shows.
    void Open(Field* field)
    {
        Focus(field);
        Settle();
        // Cleared last, so that the lists compared in the tests hold only what happens after the
        // keyboard is open.
        Calls().clear();
    }
    static const NativeTouchScreenKeyboard* Native()
    {
        // Needs an open keyboard: m_Keyboard is null before the first activation and again after
        // an edit has ended.
        return static_cast<const NativeTouchScreenKeyboard*>(Field::m_Keyboard->m_Ptr);
    }
};

TEST_F(KeyboardFieldTest, ActivationOpensTheKeyboardWithTheFieldsSettings)
{
    Field* field = MakeField("42");
    // The keyboard takes its settings from the field when it opens, so the content type is set
    // first.
    field->set_contentType(ContentType::IntegerNumber);
    Open(field);
    ASSERT_TRUE(field->get_isFocused());
    ASSERT_NE(nullptr, Field::m_Keyboard);
    // The number pad that the IntegerNumber preset selects arrives as 4 in the native keyboard
    // and, below, as the same 4 in the shell's text field.
    EXPECT_EQ(4, Native()->keyboardType);
    EXPECT_FALSE(Native()->secure);
    EXPECT_EQ("42", KeyboardGetText());
    EXPECT_EQ(4, Shell().GetTextField().KeyboardType());

    // The edit is ended before the type changes, so the next activation opens a keyboard with the
    // new settings. ActivateInputField only requests it; the frame after it does the work.
    field->DeactivateInputField();
    field->set_contentType(ContentType::Password);
    field->ActivateInputField();
    Frame(0.02);
    ASSERT_NE(nullptr, Field::m_Keyboard);
    EXPECT_TRUE(Native()->secure);
    EXPECT_FALSE(Native()->autocorrection);
}

TEST_F(KeyboardFieldTest, TypedTextIsValidatedAndTheKeyboardIsSetToMatch)
{
    Field* field = MakeField("");
    field->set_contentType(ContentType::IntegerNumber);
    Open(field);
    // All four characters reach the field in one update. The letter is dropped, the keyboard's
    // text is written back as "124" so both sides agree, the caret goes to the end, and a single
    // change covers the whole batch.
    Shell().GetTextField().Type("12a4");
    Frame(0.02);
    EXPECT_EQ("124", Utf8(field->m_Text));
    EXPECT_EQ("124", KeyboardGetText());
    EXPECT_EQ(3, field->m_CaretPosition);
    EXPECT_EQ((std::vector<std::string>{"change:124"}), Calls());
}

TEST_F(KeyboardFieldTest, TheLimitCutsTheValueAndTheKeyboardsText)
{
    Field* field = MakeField("");
    field->set_characterLimit(3);
    Open(field);
    // Both sides are checked: if only the value were cut, the keyboard would still hold five
    // characters and the two would disagree at the next update.
    Shell().GetTextField().Type("abcde");
    Frame(0.02);
    EXPECT_EQ("abc", Utf8(field->m_Text));
    EXPECT_EQ("abc", KeyboardGetText());
}

TEST_F(KeyboardFieldTest, ALineFeedInAMultiLineSubmitFieldEndsEditingAndDropsTheRest)
{
    Field* field = MakeField("");
    field->set_lineType(LineType::MultiLineSubmit);
    Open(field);
    // A multi-line field is edited in the shell's text view; the single-line tests type into its
    // text field.
    Shell().GetTextView().Type("ab\ncd");
    Frame(0.02);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("ab", Utf8(field->m_Text));
    // Ending the edit this way records the end alone, although the value went from empty to "ab".
    EXPECT_EQ((std::vector<std::string>{"end:ab"}), Calls());
}

TEST_F(KeyboardFieldTest, DoneEndsTheEditAndCancelRestoresTheValue)
{
    Field* field = MakeField("old");
    Open(field);
    // Selected so that typing replaces "old"; without it the text would be added to the existing
    // value.
    Shell().GetTextField().SelectAll();
    Shell().GetTextField().Type("new");
    Frame(0.02);
    Shell().GetToolbar().TapItem(UIKit::BarButtonSystemItem::kDone);
    Frame(0.02);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(nullptr, Field::m_Keyboard);
    EXPECT_EQ((std::vector<std::string>{"change:new", "end:new"}), Calls());

    // Clears the selection so that Open selects the field anew and starts a second edit.
    m_System->SetSelectedGameObject(nullptr);
    Open(field);
    Shell().GetTextField().Type("er");
    Frame(0.02);
    Shell().GetToolbar().TapItem(UIKit::BarButtonSystemItem::kCancel);
    Frame(0.02);
    // Cancel returns to the value at the start of this edit. That is "new", accepted by Done
    // above, and not the "old" the field was made with.
    EXPECT_EQ("new", Utf8(field->m_Text));
    EXPECT_TRUE(field->get_wasCanceled());
    // The restore raises its change before the end of the edit, which reads as cancelled.
    EXPECT_EQ((std::vector<std::string>{"change:newer", "change:new", "end:new:canceled"}), Calls());
}

TEST_F(KeyboardFieldTest, APressWithoutAnOpenKeyboardSelectsTheFieldAndPlacesNoCaret)
{
    Field* field = MakeField("hello");
    Press(150, 420);
    Frame(0.02);
    Release();
    Frame(0.02);
    EXPECT_EQ(field->get_gameObject().Get(), m_System->get_currentSelectedGameObject().Get());
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_NE(nullptr, Field::m_Keyboard);
    // The keyboard edits: no caret object is made while the mobile input shows.
    EXPECT_FALSE(field->m_CachedInputRenderer);
}
// --- Editing in place (platform 13, or 1 for the Command rows) ---------------------------------

class InPlaceFieldTest : public InputFieldTest
{
protected:
    Field* Focused(const char* value)
    {
        Field* field = MakeField(value);
        // The focus frame may raise events of its own; they are cleared, so a test sees only what
        // its keys cause.
        Focus(field);
        Calls().clear();
        return field;
    }
    static std::pair<int32_t, int32_t> Caret(Field* field)
    {
        // The fixed end of the selection comes first and the moving end second. Equal numbers mean
        // a plain caret without a selection.
        return {field->m_CaretPosition, field->m_CaretSelectPosition};
    }
};

TEST_F(InPlaceFieldTest, ActivationSelectsAllAndATypedCharacterReplacesIt)
{
    Field* field = Focused("hello");
    ASSERT_TRUE(field->get_isFocused());
    // With everything selected the fixed end stands after the last character and the moving end at
    // 0.
    EXPECT_EQ(std::make_pair(5, 0), Caret(field));
    EXPECT_EQ(nullptr, Field::m_Keyboard);
    Type("x");
    EXPECT_EQ("x", Utf8(field->m_Text));
    EXPECT_EQ("x", Utf8(m_Label->get_text()));
    // Removing the five selected characters and inserting the x is reported as one change, without
    // an empty value in between.
    EXPECT_EQ((std::vector<std::string>{"change:x"}), Calls());
}

TEST_F(InPlaceFieldTest, AtTheLimitAKeyDeletesTheSelectionInsertsNothingAndRaisesNothing)
{
    Field* field = MakeField("abc");
    field->set_characterLimit(3);
    Focus(field);
    Calls().clear();
    Type("d");
    EXPECT_EQ("", Utf8(field->m_Text));
    EXPECT_TRUE(Calls().empty());
}

// The outer vector of frames is a sequence of frames and each inner vector holds the keys of one
// frame. The caret, select and calls members are compared after the last frame, the calls in their
// order.
struct KeyCase
{
    const char* name;
    std::vector<std::vector<Key>> frames;
    const char* value;
    int32_t caret, select;
    std::vector<std::string> calls;
};

TEST_F(InPlaceFieldTest, KeysMoveTheCaretAndEditTheValue)
{
    using K = Key;
    // Each row starts with all of "abc def" selected, so most press Home or End first to collapse
    // the selection. Control with an arrow moves by words, and 4 is the start of "def" from either
    // side. In the return row the z comes after Return in the same frame and is dropped, because
    // the edit is over. In the escape row x first replaces the whole value, and the restore is
    // then reported as a second change.
    const KeyCase cases[] = {
        {"ctrl right from 0", {{{kHome, 0, 0}}, {{kRight, 0, kControl}}}, "abc def", 4, 4, {}},
        {"ctrl left from 7", {{{kEnd, 0, 0}}, {{kLeft, 0, kControl}}}, "abc def", 4, 4, {}},
        {"shift left selects the character before",
         {{{kEnd, 0, 0}}, {{kLeft, 0, kShift}}},
         "abc def",
         7,
         6,
         {}},
        {"left collapses to the left end",
         {{{kEnd, 0, 0}}, {{kLeft, 0, kShift}}, {{kLeft, 0, 0}}},
         "abc def",
         6,
         6,
         {}},
        {"backspace at 0", {{{kHome, 0, 0}}, {{kBackspace, 0, 0}}}, "abc def", 0, 0, {}},
        {"backspace", {{{kEnd, 0, 0}, {kBackspace, 0, 0}}}, "abc de", 6, 6, {"change:abc de"}},
        {"delete at the end", {{{kEnd, 0, 0}, {kDelete, 0, 0}}}, "abc def", 7, 7, {}},
        {"delete", {{{kHome, 0, 0}, {kDelete, 0, 0}}}, "bc def", 0, 0, {"change:bc def"}},
        {"a tab in a single-line field", {{{kHome, 0, 0}, {9, u'\t', 0}}}, "abc def", 0, 0, {}},
        {"ctrl x without a selection",
         {{{kHome, 0, 0}, {120, u'x', kControl}}},
         "abc def",
         0,
         0,
         {"change:abc def"}},
        {"return ends the edit",
         {{{kEnd, 0, 0}}, {{kReturn, u'\r', 0}, K{'z', u'z', 0}}},
         "abc def",
         0,
         0,
         {"end:abc def"}},
        {"escape restores the value",
         {{{'x', u'x', 0}}, {{kEscape, 0, 0}}},
         "abc def",
         0,
         0,
         {"change:x", "change:abc def", "end:abc def:canceled"}},
    };
    for (const KeyCase& c : cases)
    {
        Field* field = Focused("abc def");
        // A marker that must survive every row. It matters most for control with x, which has
        // nothing selected to cut and must not overwrite the buffer.
        GUICopyBuffer() = "kept";
        for (const auto& frame : c.frames)
            Keys(frame);
        EXPECT_EQ(c.value, Utf8(field->m_Text)) << c.name;
        EXPECT_EQ(std::make_pair(c.caret, c.select), Caret(field)) << c.name;
        EXPECT_EQ(c.calls, Calls()) << c.name;
        EXPECT_EQ("kept", GUICopyBuffer()) << c.name;
        // Ends this row's edit before the next field is focused. The events that raises are
        // cleared right after, so the two lines must stay in this order.
        m_System->SetSelectedGameObject(nullptr);
        Calls().clear();
    }
}

TEST_F(InPlaceFieldTest, ReturnInsertsALineFeedInAMultiLineNewlineField)
{
    Field* field = MakeField("ab");
    field->set_lineType(LineType::MultiLineNewline);
    Focus(field);
    Calls().clear();
    // All three keys fall into one frame, yet each insertion raises its own change. The carriage
    // return is stored as a line feed, and the tab, which a single-line field drops, is kept here.
    Keys({{kEnd, 0, 0}, {kReturn, u'\r', 0}, {9, u'\t', 0}});
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_EQ("ab\n\t", Utf8(field->m_Text));
    EXPECT_EQ((std::vector<std::string>{"change:ab\n", "change:ab\n\t"}), Calls());
}

TEST_F(InPlaceFieldTest, CopyAndPasteGoThroughTheSingleLineCopyBuffer)
{
    Field* field = Focused("abc def");
    // Activation has selected everything, so the copy takes the whole value.
    Keys({{99, u'c', kControl}});
    EXPECT_EQ("abc def", GUICopyBuffer());
    // Collapses the selection to the end; otherwise the paste would replace the value.
    Keys({{kEnd, 0, 0}});
    GUICopyBuffer() = "a\tb\tc";
    Keys({{118, u'v', kControl}});
    // Tabs are removed on the way into a single-line field, so "a\tb\tc" is pasted as "abc". A
    // line feed becomes a space instead, as "a\nb" shows next.
    EXPECT_EQ("abc defabc", Utf8(field->m_Text));
    GUICopyBuffer() = "a\nb";
    Keys({{118, u'v', kControl}});
    EXPECT_EQ("abc defabca b", Utf8(field->m_Text));
    // Home and two shifted steps to the right select "ab", which the cut moves to the buffer and
    // takes from the front of the value.
    Keys({{kHome, 0, 0}, {kRight, 0, kShift}, {kRight, 0, kShift}, {120, u'x', kControl}});
    EXPECT_EQ("ab", GUICopyBuffer());
    EXPECT_EQ("c defabca b", Utf8(field->m_Text));
}

TEST_F(InPlaceFieldTest, OnTheDesktopPlatformCommandIsTheControlKey)
{
    TestPlatform() = 1;
    Field* field = Focused("abc def");
    // Home collapses the selection made by activation, so the pair 7 and 0 below can come only
    // from Command with a.
    Keys({{kHome, 0, 0}, {97, u'a', kCommand}});
    EXPECT_EQ(std::make_pair(7, 0), Caret(field));
    Keys({{kEnd, 0, 0}, {97, u'a', kControl}});
    // On this platform Control is not the shortcut key, so the a is typed as an ordinary character
    // at the end.
    EXPECT_EQ("abc defa", Utf8(field->m_Text));
}

TEST_F(InPlaceFieldTest, ADragPastTheRightEdgeExtendsTheSelectionOneCharacterPerStep)
{
    // 36 characters of 10 units in a 200-unit field.
    Field* field = Focused("abcdefghijklmnopqrstuvwxyz0123456789");
    // Collapses the selection made by activation, so the press below starts from a plain caret.
    Keys({{kHome, 0, 0}});
    Press(112, 420); // nearer the left edge of the second character than its right edge
    Frame(0.02);
    Release();
    Frame(0.02);
    ASSERT_TRUE(field->get_isFocused());
    // The press is 12 units into the field, 2 units into the second character, so the caret takes
    // the boundary at 10 units, index 1.
    EXPECT_EQ(std::make_pair(1, 1), Caret(field));
    Press(112, 420);
    Frame(0.02);
    MoveTo(200, 420);
    Frame(0.02);
    MoveTo(400, 420); // beyond the right edge (300)
    Frame(0.02);
    const int32_t first = field->m_CaretSelectPosition;
    // The window shows 20 characters of 10 units, so the line's end is index 20 and the immediate
    // first step makes it 21.
    EXPECT_EQ(21, first); // the line's end, then the first step at once
    // A step once 0.05 s of real time have passed: one a frame at 0.06 s, one every other frame at
    // 0.03 s.
    std::vector<int32_t> steps;
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.06);
        steps.push_back(field->m_CaretSelectPosition - first);
    }
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.03);
        steps.push_back(field->m_CaretSelectPosition - first);
    }
    // Four frames of 0.06 s each pass the 0.05 s delay and give 1 to 4. At 0.03 s the first frame
    // falls short and stays at 4, the second brings 0.06 s and gives 5, and the last two repeat
    // this for 5 and 6.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 4, 5, 5, 6}), steps);
    EXPECT_EQ(field->m_DrawEnd, field->m_CaretSelectPosition); // the window follows the moving end
    EXPECT_EQ(1, field->m_CaretPosition);
    Release();
    Frame(0.05);
    // Read after the release has been handled; one more full delay must then pass without a step.
    const int32_t released = field->m_CaretSelectPosition;
    Frame(0.05);
    EXPECT_EQ(released, field->m_CaretSelectPosition);
}
// --- The display (fixed font: 10 units a character, 20 a line) --------------------------------

class DisplayFieldTest : public InPlaceFieldTest
{
protected:
    // The label holds only the visible part of the value, masked where the field is a password, so
    // this may differ from m_Text.
    std::string Shown() const { return Utf8(m_Label->get_text()); }
    static const ::UI::CanvasRenderer& CaretRenderer(Field* field)
    {
        // Reads the native renderer behind the managed wrapper. The caret object must exist, so
        // callers check m_CachedInputRenderer first.
        return *static_cast<::UI::CanvasRenderer*>(
            static_cast<Managed::WrapperObject*>(field->m_CachedInputRenderer.Get())->m_CachedPtr);
    }
};

constexpr const char* kLong = "abcdefghijklmnopqrstuvwxyz0123456789"; // 360 units in a 200-unit field

TEST_F(DisplayFieldTest, ASingleLineWindowFollowsTheCaretOnlyWhenItLeaves)
{
    Field* field = Focused(kLong);
    Keys({{kEnd, 0, 0}});
    // The value has 36 characters and 20 fit, so with the caret at the end the window starts at 36
    // - 20 = 16.
    EXPECT_EQ(16, field->m_DrawStart);
    EXPECT_EQ(36, field->m_DrawEnd);
    EXPECT_EQ("qrstuvwxyz0123456789", Shown());
    Keys({{kLeft, 0, 0}, {kLeft, 0, 0}});
    EXPECT_EQ(16, field->m_DrawStart) << "inside the window nothing scrolls";
    // The caret stands at 34 after the two steps above; 19 more take it to 15, one character left
    // of the window's start at 16.
    std::vector<Key> lefts(19, Key{kLeft, 0, 0});
    Keys(lefts);
    EXPECT_EQ(15, field->m_CaretPosition);
    EXPECT_EQ(15, field->m_DrawStart) << "left of the window it starts at the caret";
    EXPECT_EQ("pqrstuvwxyz012345678", Shown());
}

TEST_F(DisplayFieldTest, AnUnfocusedFieldShowsItsStartAndNoCaret)
{
    Field* field = MakeField(kLong);
    // MakeField writes the value without the setter, so the label is filled by an explicit call.
    // The field was never focused, and its window starts at index 0 with 20 characters.
    field->UpdateLabel();
    Frame(0.02);
    EXPECT_EQ("abcdefghijklmnopqrst", Shown());
    // An unfocused field may have no caret object at all; where there is one, it must draw
    // nothing.
    if (field->m_CachedInputRenderer)
        EXPECT_EQ(0u, CaretRenderer(field).GetVertexCount());
}

TEST_F(DisplayFieldTest, APasswordShowsOneMaskACharacter)
{
    Field* field = MakeField("");
    field->set_contentType(ContentType::Password);
    field->set_text(S("abcde"));
    // Read without running a frame: the setter itself refreshes the label. The mask is applied to
    // the label only, and the stored value stays readable.
    EXPECT_EQ("*****", Shown());
    EXPECT_EQ("abcde", Utf8(field->get_text()));
}

TEST_F(DisplayFieldTest, AMultiLineWindowShowsWholeLinesEndingWithTheCaretsLine)
{
    Field* field = MakeField("l1\nl2\nl3\nl4");
    field->set_lineType(LineType::MultiLineNewline);
    Focus(field);
    Keys({{kEnd, 0, 0}});
    EXPECT_EQ(6, field->m_DrawStart);
    EXPECT_EQ("l3\nl4", Shown());
}

TEST_F(DisplayFieldTest, TheCaretObjectSitsBehindTheTextAndOutOfLayout)
{
    Field* field = Focused("abc");
    ASSERT_TRUE(field->m_CachedInputRenderer);
    Ref<OrvexEngine::GameObject> caret = field->caretRectTrans->get_gameObject();
    EXPECT_EQ("Field Input Caret", Utf8(caret->get_name()));
    // Earlier siblings are drawn first, so being child 0 puts the highlight behind the label's
    // text.
    EXPECT_EQ(field->caretRectTrans.Get(), field->get_transform()->GetChild(0).Get())
        << "the first sibling of the label";
    Ref<OrvexEngine::UI::LayoutElement> element = caret->GetComponent<OrvexEngine::UI::LayoutElement>();
    ASSERT_TRUE(element);
    // Without this a layout group on the field would give the caret object a place of its own and
    // move it off the text.
    EXPECT_TRUE(element->get_ignoreLayout());
    // The caret's rectangle copies the label's, so positions taken from the text layout fit it
    // unchanged.
    EXPECT_EQ(m_Label->get_rectTransform()->get_sizeDelta(), field->caretRectTrans->get_sizeDelta());
}

TEST_F(DisplayFieldTest, ACaretWithoutACharacterRecordStandsAtZero)
{
    Field* field = Focused("");
    Managed::List<OrvexEngine::UIVertex>* vbo = field->m_Vbo;
    // OnFillVBO adds to the list it is given, so it is emptied before each call. The four vertices
    // counted below are then one caret quad.
    Managed::ListClear(vbo);
    field->OnFillVBO(vbo);
    ASSERT_EQ(4, vbo->m_Size);
    // The label is 200 units wide around its centre, so its left edge lies at -100.
    EXPECT_NEAR(-100.0f, reinterpret_cast<const OrvexEngine::UIVertex*>(vbo->m_Items->Data())[0].position.x,
                1e-3f)
        << "an empty label's end record stands at its left edge";
    Managed::ListClear(vbo);
    // A shown generator that has laid nothing out yet has no record to read: x is 0.
    m_Label->m_TextCache = OrvexEngine::TextGenerator::New();
    field->OnFillVBO(vbo);
    ASSERT_EQ(4, vbo->m_Size);
    const auto* v = reinterpret_cast<const OrvexEngine::UIVertex*>(vbo->m_Items->Data());
    EXPECT_FLOAT_EQ(0.0f, v[0].position.x);
    // Vertices 0 and 1 are the two bottom corners, one unit apart, which is the caret's width;
    // vertex 2 is a top corner.
    EXPECT_FLOAT_EQ(1.0f, v[1].position.x);
    EXPECT_FLOAT_EQ(20.0f, v[2].position.y);                   // the rect's top
    EXPECT_FLOAT_EQ(10.0f, v[2].position.y - v[1].position.y); // as high as the font size
    // The list belongs to the field, so it is left empty for the field's next use.
    Managed::ListClear(vbo);
}

TEST_F(DisplayFieldTest, TheCaretBlinksInRealTimeAndRateZeroKeepsItOn)
{
    // Scaled time stands still from here on, so a caret that still blinks must be running on real
    // time.
    m_Time->SetTimeScale(0.0f);
    Field* field = Focused("abc");
    Keys({{kEnd, 0, 0}});
    ASSERT_TRUE(field->m_CachedInputRenderer);
    EXPECT_NE(nullptr, field->m_BlickCoroutine);
    // End has removed the selection, so the four vertices are the caret itself and not a
    // highlight.
    EXPECT_EQ(4u, CaretRenderer(field).GetVertexCount());
    OrvexEngine::TextGenerator* label = m_Label->get_cachedTextGenerator();
    // Kept as a pointer, because the check below is for the same string object: a new layout could
    // leave an equal text behind.
    Managed::StringObject* laidOut = label->m_LastString;
    Frames(5, 0.1); // 0.5 s: within 1 / 1.7 s
    EXPECT_TRUE(field->m_CaretVisible);
    // The sixth frame reaches 0.6 s, past 1 / 1.7 = 0.588 s, and the caret goes off. Six more
    // frames pass the same span again and bring it back.
    Frames(1, 0.1);
    EXPECT_FALSE(field->m_CaretVisible);
    EXPECT_EQ(0u, CaretRenderer(field).GetVertexCount());
    Frames(6, 0.1);
    EXPECT_TRUE(field->m_CaretVisible);
    EXPECT_EQ(4u, CaretRenderer(field).GetVertexCount());
    EXPECT_EQ(laidOut, label->m_LastString) << "a flip lays nothing out again";

    field->set_caretBlinkRate(0.0f);
    // Two short frames give the running coroutine the chance to notice the zero rate and finish.
    Frames(2, 0.02);
    EXPECT_EQ(nullptr, field->m_BlickCoroutine);
    // Two seconds, more than three spans at the former rate, so a blink that was still running
    // would have shown.
    Frames(20, 0.1);
    EXPECT_TRUE(field->m_CaretVisible);
}
} // namespace InputFieldCases
