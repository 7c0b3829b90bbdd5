/*
 * Implements the immediate-mode controls that scripts call, and registers them with the managed
 * runtime. A control resolves its style or skin, then either hands a native rectangle to an
 * internal call or handles the current event itself. State that outlives a call sits in the
 * class's statics, and the methods that read them run EnsureClassInitialised first, directly or
 * through get_skin. Text fields go through DoTextField, which loads the control's TextEditor, and
 * then HandleTextFieldEventForTouchscreen, which opens the keyboard on MouseDown and copies its
 * text back on Repaint. Windows leave through DoModalWindow with a delegate, and
 * CallWindowDelegate runs such a delegate under the window's skin and layout cache.
 */
#include "ScriptApi/GUI.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/TouchScreenKeyboard.h"

#include <string>

namespace OrvexEngine
{
namespace
{
// The C++ type of each slot has to agree with the managed signature in its text: a by-reference
// Color or Rect is a pointer here, and a System.IntPtr is a void*. Changing one side alone would
// pass arguments in the wrong form.
InternalCallSlot<void(ColorRGBAf*)> s_GUIGetColor{"OrvexEngine.GUI::INTERNAL_get_color(OrvexEngine.Color&)"};
InternalCallSlot<void(ColorRGBAf*)> s_GUISetColor{"OrvexEngine.GUI::INTERNAL_set_color(OrvexEngine.Color&)"};
InternalCallSlot<void(bool)> s_GUISetChanged{"OrvexEngine.GUI::set_changed(System.Boolean)"};
InternalCallSlot<void(bool)> s_GUISetEnabled{"OrvexEngine.GUI::set_enabled(System.Boolean)"};
InternalCallSlot<ScriptingObjectPtr()> s_GUIBlendMaterial{"OrvexEngine.GUI::get_blendMaterial()"};
InternalCallSlot<ScriptingObjectPtr()> s_GUIBlitMaterial{"OrvexEngine.GUI::get_blitMaterial()"};
InternalCallSlot<void(Rectf*, ScriptingObjectPtr, void*)> s_GUIDoLabel{
    "OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)"};
InternalCallSlot<bool(Rectf*, ScriptingObjectPtr, void*)> s_GUIDoButton{
    "OrvexEngine.GUI::INTERNAL_CALL_DoButton(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)"};
InternalCallSlot<Rectf(int32_t, Rectf*, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr)>
    s_GUIDoModalWindow{"OrvexEngine.GUI::INTERNAL_CALL_DoModalWindow(System.Int32,OrvexEngine.Rect&,OrvexEngine.GUI/"
                       "WindowFunction,OrvexEngine.GUIContent,OrvexEngine.GUIStyle,OrvexEngine.GUISkin)"};

// Returned by value, so that a caller can keep it in a local and give the internal call that
// local's address.
Rectf GUINativeRect(const Rect& rect)
{
    return Rectf(rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height);
}

// Turns a null style into a managed exception that scripts can catch, instead of a native null
// access. It relies on the raise not returning, since the next statement dereferences the pointer.
GUIStyle& GUIStyleOrRaise(GUIStyle* style)
{
    if (style == nullptr)
        RaiseNullReferenceException();
    return *style;
}

GUISkin& GUISkinOrRaise(GUISkin* skin)
{
    if (skin == nullptr)
        RaiseNullReferenceException();
    return *skin;
}

// Raises when no event is current, so code that branches on the event type cannot run without one.
Event& GUICurrentEventOrRaise()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        RaiseNullReferenceException();
    return *current;
}

int32_t GUIEventTypeOf(Event& event)
{
    return event.get_type();
}

// Gives a null content and a null text the same exception, so the caller can read the length
// straight away.
Managed::StringObject& GUIContentTextOrRaise(GUIContent* content)
{
    if (content == nullptr || content->m_Text == nullptr)
        RaiseNullReferenceException();
    return *content->m_Text;
}

// The first `length` characters, as String.Substring(0, length).
Managed::StringObject* GUITextPrefix(const Managed::StringObject& text, int32_t length)
{
    // The length counts UTF-16 units. There is no bounds check here: both callers first make sure
    // that the text is longer than the limit and that the limit is not negative.
    return Managed::StringNewUTF16(text.Chars(), length);
}

// Hashes a managed string made from the text, so the hint follows the runtime's string hash and
// not a C++ one.
int32_t GUIHintOf(const char* text)
{
    return Managed::ObjectGetHashCode(Managed::StringNew(text));
}

bool s_GUIClassInitialised = false;
} // namespace

// The values here hold only until EnsureClassInitialised runs. The difference matters for
// hotTextField: it starts as 0, while "no field" is -1, so code reading it must initialise first.
float GUI::scrollStepSize = 0.0f;
int32_t GUI::scrollControlID = 0;
int32_t GUI::hotTextField = 0;
// Stays null until set_skin stores a skin; the overloads that take their style from it raise in
// that state.
GUISkin* GUI::s_Skin = nullptr;
Rect GUI::s_ToolTipRect{};
int32_t GUI::boxHash = 0;
int32_t GUI::repeatButtonHash = 0;
int32_t GUI::toggleHash = 0;
int32_t GUI::buttonGridHash = 0;
int32_t GUI::sliderHash = 0;
int32_t GUI::beginGroupHash = 0;
int32_t GUI::scrollviewHash = 0;
Managed::StackObject* GUI::s_ScrollViewStates = nullptr;
Managed::DateTime GUI::nextScrollStepTime{};
int32_t GUI::scrollTroughSide = 0;

// --- WindowFunction and ScrollViewState --------------------------------------------------------

void WindowFunction::Invoke(int32_t id)
{
    // The runtime takes arguments as an array of pointers to the values. Pointing at the parameter
    // works because the call finishes before this frame ends.
    void* args[1] = {&id};
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, args, &exception);
    // A managed exception comes back through the out parameter and does not unwind by itself.
    // Raising it again here carries a failure in the window function on to the caller; without
    // this it would be lost silently.
    if (exception != nullptr)
        Managed::Raise(exception);
}

WindowFunction* WindowFunction::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<WindowFunction*>(Managed::DelegateNew(Managed::ClassOf<WindowFunction>(), target, method));
}

void WindowFunction::RegisterManagedClass()
{
    using namespace Managed;
    // Built on the runtime's MulticastDelegate, with Invoke as the method that managed code calls
    // on the delegate.
    ClassBuilder<WindowFunction>(kEngineAssemblyFileName, kEngine, "WindowFunction", Corlib().m_MulticastDelegate,
                                 kSealed)
        .Method<&WindowFunction::Invoke>("Invoke", kMethodPublic | kMethodVirtual)
        .Done();
}

void ScrollViewState::RegisterManagedClass()
{
    using namespace Managed;
    using S = ScrollViewState;
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "ScrollViewState", nullptr)
        .Field("position", &S::position)
        .Field("visibleRect", &S::visibleRect)
        .Field("viewRect", &S::viewRect)
        .Field("scrollPosition", &S::scrollPosition)
        .Field("apply", &S::apply)
        .Field("hasScrollTo", &S::hasScrollTo)
        .Done();
}

// The pointer parameter is unnamed and unused. It only selects the overload, because an enum
// cannot carry a static RegisterManagedClass member as the structs do.
void RegisterManagedClass(ScaleMode*)
{
    Managed::ClassBuilder<ScaleMode>(kEngineAssemblyFileName, kEngine, "ScaleMode", nullptr, kSealed).Done();
}

// --- GUI ---------------------------------------------------------------------------------------

void GUI::EnsureClassInitialised()
{
    if (s_GUIClassInitialised)
        return;
    // Set before the work below, so that a call coming back in while the strings and the stack are
    // being created returns at once and does not recurse.
    s_GUIClassInitialised = true;
    scrollStepSize = 10.0f;
    // -1 marks that no text field owns the keyboard; HandleTextFieldEventForTouchscreen tests for
    // it before looking up the previous owner's editor.
    hotTextField = -1;
    boxHash = GUIHintOf("Box");
    repeatButtonHash = GUIHintOf("repeatButton");
    toggleHash = GUIHintOf("Toggle");
    buttonGridHash = GUIHintOf("ButtonGrid");
    sliderHash = GUIHintOf("Slider");
    beginGroupHash = GUIHintOf("BeginGroup");
    scrollviewHash = GUIHintOf("scrollView");
    s_ScrollViewStates = static_cast<Managed::StackObject*>(Managed::ObjectNewConstructed(Managed::StackClass()));
    nextScrollStepTime = Managed::DateTime::Now();
}

// May return null, when no skin has been set or no default skin was found. Callers that need a
// style wrap the result in GUISkinOrRaise.
GUISkin* GUI::get_skin()
{
    EnsureClassInitialised();
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* value)
{
    EnsureClassInitialised();
    GUIUtility::CheckOnGUI();
    // The test goes through Ref and not a plain null comparison, because a destroyed skin still
    // has a non-null pointer and must fall back as well.
    if (!Ref<GUISkin>(value))
        value = GUIUtility::GetDefaultSkin();
    s_Skin = value;
    // Without the built-in skin (data without it) nothing becomes current; the skin reads null.
    if (value != nullptr)
        value->MakeCurrent();
}

// The native side writes the colour through the pointer, so a local in the native layout is filled
// and then converted.
Color GUI::get_color()
{
    ColorRGBAf color{};
    s_GUIGetColor(&color);
    return Color(color.r, color.g, color.b, color.a);
}

void GUI::set_color(Color value)
{
    ColorRGBAf color(value.r, value.g, value.b, value.a);
    s_GUISetColor(&color);
}

void GUI::set_changed(bool value)
{
    s_GUISetChanged(value);
}

void GUI::set_enabled(bool value)
{
    s_GUISetEnabled(value);
}

Ref<Material> GUI::get_blendMaterial()
{
    return static_cast<Material*>(s_GUIBlendMaterial());
}

Ref<Material> GUI::get_blitMaterial()
{
    return static_cast<Material*>(s_GUIBlitMaterial());
}

// Reads s_Skin directly and not through get_skin, which would add the check for being inside a GUI
// pass. A null skin raises here.
void GUI::Label(Rect position, GUIContent* content)
{
    EnsureClassInitialised();
    Label(position, content, GUISkinOrRaise(s_Skin).get_label());
}

// The native call wants the style's native pointer, so the null check has to come before m_Ptr is
// read.
void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    DoLabel(position, content, GUIStyleOrRaise(style).m_Ptr);
}

// The shared scratch content is enough because the label is finished with it before this call
// returns.
void GUI::Label(Rect position, Managed::StringObject* text, GUIStyle* style)
{
    Label(position, GUIContent::Temp(text), style);
}

void GUI::DoLabel(Rect position, GUIContent* content, void* style)
{
    Rectf rect = GUINativeRect(position);
    s_GUIDoLabel(&rect, content, style);
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    EnsureClassInitialised();
    GUIUtility::CheckOnGUI();
    // Taken before the event test, so the box uses up one ID in every event. Taking it in Repaint
    // only would shift the IDs of the controls after it between one event and the next.
    const int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (GUIEventTypeOf(GUICurrentEventOrRaise()) == static_cast<int32_t>(EventType::Repaint))
        GUIStyleOrRaise(style).Draw(position, content, id, false);
}

// Like the matching Label overload, takes its style from s_Skin without the GUI pass check, and
// raises when there is no skin.
bool GUI::Button(Rect position, GUIContent* content)
{
    EnsureClassInitialised();
    return Button(position, content, GUISkinOrRaise(s_Skin).get_button());
}

bool GUI::Button(Rect position, GUIContent* content, GUIStyle* style)
{
    return DoButton(position, content, GUIStyleOrRaise(style).m_Ptr);
}

bool GUI::DoButton(Rect position, GUIContent* content, void* style)
{
    Rectf rect = GUINativeRect(position);
    return s_GUIDoButton(&rect, content, style);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image)
{
    DrawTexture(position, image, ScaleMode::StretchToFill, true, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // Comes before the null check, so a missing texture warns once per repaint and not in every
    // event of the frame.
    if (GUIEventTypeOf(GUICurrentEventOrRaise()) != static_cast<int32_t>(EventType::Repaint))
        return;
    if (!image)
    {
        Debug::LogWarning(Managed::StringNew("null texture passed to GUI.DrawTexture"));
        return;
    }
    // Exactly 0 asks for the image's own aspect. Both sizes are cast before dividing, since
    // integer division would turn a 100 x 200 image into 0 and not 0.5.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(image->get_width()) / static_cast<float>(image->get_height());
    Ref<Material> material = alphaBlend ? get_blendMaterial() : get_blitMaterial();

    InternalDrawTextureArguments arguments{};
    arguments.texture = image.Get();
    arguments.leftBorder = arguments.rightBorder = arguments.topBorder = arguments.bottomBorder = 0;
    // The current GUI colour tints the texture, so a set_color before this call affects the draw.
    arguments.color = Color32(get_color());
    arguments.mat = material.Get();

    // Both aspects are width over height, so the larger one belongs to the relatively wider shape.
    // The scale modes below compare them to decide which axis to shrink.
    const float screenAspect = position.m_Width / position.m_Height;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        arguments.screenRect = position;
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        break;
    case ScaleMode::ScaleToFit:
        // The area is wider than the image: keep the full height, narrow the width and centre it.
        // An area of 200 x 100 with an image aspect of 1 gives s = 0.5, so the image is 100 wide
        // and starts 50 from the left edge.
        if (screenAspect > imageAspect)
        {
            const float s = imageAspect / screenAspect;
            arguments.screenRect = Rect(position.m_XMin + position.m_Width * (1.0f - s) * 0.5f, position.m_YMin,
                                        position.m_Width * s, position.m_Height);
        }
        else
        {
            // The area is narrower than the image or equal to it: keep the full width and centre
            // vertically. An area of 100 x 200 with aspect 1 gives s = 0.5, a height of 100 and an
            // offset of 50. Equal aspects give s = 1 and fill the area.
            const float s = screenAspect / imageAspect;
            arguments.screenRect = Rect(position.m_XMin, position.m_YMin + position.m_Height * (1.0f - s) * 0.5f,
                                        position.m_Width, position.m_Height * s);
        }
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        break;
    case ScaleMode::ScaleAndCrop:
        arguments.screenRect = position;
        // Here the area stays whole and the source is cut, in texture coordinates from 0 to 1. An
        // area of 200 x 100 with aspect 1 gives s = 0.5, so the full width and the middle half of
        // the height, from 0.25 to 0.75, are shown.
        if (screenAspect > imageAspect)
        {
            const float s = imageAspect / screenAspect;
            arguments.sourceRect = Rect(0.0f, (1.0f - s) * 0.5f, 1.0f, s);
        }
        else
        {
            // The opposite case crops the sides: an area of 100 x 200 with aspect 1 gives s = 0.5
            // and a source running from 0.25 to 0.75 across, at full height.
            const float s = screenAspect / imageAspect;
            arguments.sourceRect = Rect(0.5f - s * 0.5f, 0.0f, s, 1.0f);
        }
        break;
    // Returns and does not break, so the draw below never runs with rectangles that were not
    // filled in.
    default:
        return;
    }
    Graphics::DrawTexture(&arguments);
}

// Prepares the control's editor in every event, then lets the touch-screen handler react to the
// current one. The content object is the way back to the caller: both the cut to maxLength and the
// typed text are written into it.
void GUI::DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                      GUIStyle* style, Managed::StringObject* secureText, char16_t maskChar)
{
    EnsureClassInitialised();
    // Cuts before the editor sees the text: "hello" with a limit of 3 becomes "hel". A null
    // content or text raises here only when there is a limit; with a negative one the length is
    // not read at all.
    if (maxLength >= 0 && GUIContentTextOrRaise(content).m_Length > maxLength)
        content->m_Text = GUITextPrefix(*content->m_Text, maxLength);
    GUIUtility::CheckOnGUI();
    // Found by control ID, which is how the keyboard opened in a MouseDown event is still there in
    // a later Repaint.
    auto* editor = GUIStateObjects::GetStateObject<TextEditor>(id);
    if (editor->content == nullptr || content == nullptr)
        RaiseNullReferenceException();
    // The editor has a content object of its own; only the reference to the string is shared, so
    // later assignments to the caller's content do not reach the editor until the next call.
    editor->content->m_Text = content->m_Text;
    editor->SaveBackup();
    editor->position = position;
    editor->style = style;
    editor->multiline = multiline;
    editor->controlID = id;
    editor->ClampPos();
    // Only the focused field needs its scroll offset kept up to date. Layout is left out because a
    // rectangle from automatic layout is not settled during that event.
    if (GUIUtility::get_keyboardControl() == id &&
        GUIEventTypeOf(GUICurrentEventOrRaise()) != static_cast<int32_t>(EventType::Layout))
        editor->UpdateScrollOffsetIfNeeded();
    HandleTextFieldEventForTouchscreen(position, id, content, multiline, maxLength, style, secureText, maskChar,
                                       editor);
}

void GUI::HandleTextFieldEventForTouchscreen(Rect position, int32_t id, GUIContent* content, bool multiline,
                                             int32_t maxLength, GUIStyle* style, Managed::StringObject* secureText,
                                             char16_t maskChar, TextEditor* editor)
{
    EnsureClassInitialised();
    Event& current = GUICurrentEventOrRaise();
    if (editor == nullptr || content == nullptr)
        RaiseNullReferenceException();
    switch (static_cast<EventType>(GUIEventTypeOf(current)))
    {
    case EventType::MouseDown:
        // A press outside the field leaves the event unused, so that other controls can still
        // react to it.
        if (position.Contains(current.get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            // The previous field's editor lets go of its keyboard, otherwise it would go on
            // copying keyboard text into its own content on Repaint. This has to happen before
            // hotTextField is overwritten, as the old ID is needed for the lookup.
            if (hotTextField != -1 && hotTextField != id)
                GUIStateObjects::GetStateObject<TextEditor>(hotTextField)->keyboardOnScreen = nullptr;
            hotTextField = id;
            if (GUIUtility::get_keyboardControl() != id)
                GUIUtility::set_keyboardControl(id);
            // A password field starts the keyboard from secureText and passes true as the last
            // argument; a plain field starts from its content's text and passes false.
            editor->keyboardOnScreen =
                TouchScreenKeyboard::Open(secureText != nullptr ? secureText : content->m_Text,
                                          TouchScreenKeyboardType::Default, true, multiline, secureText != nullptr);
            // Marks the press as consumed, so that controls handled after this one do not react to
            // it too.
            current.Use();
        }
        break;
    case EventType::Repaint:
    {
        if (editor->keyboardOnScreen != nullptr)
        {
            Managed::StringObject* typed = editor->keyboardOnScreen->get_text();
            // The limit is applied again because the keyboard's text can be longer than the field
            // allows. A null text skips the cut and is stored as null.
            if (maxLength >= 0 && typed != nullptr && typed->m_Length > maxLength)
                typed = GUITextPrefix(*typed, maxLength);
            // Copied on each repaint while the keyboard is open, so the field follows the typing
            // before the edit is done.
            content->m_Text = typed;
            if (editor->keyboardOnScreen->get_done())
            {
                // Once the reference is gone, later repaints leave the content alone, so the last
                // copied text stays. The changed flag is raised here only, not for each typed
                // character.
                editor->keyboardOnScreen = nullptr;
                set_changed(true);
            }
        }
        // The mask is swapped in for the draw alone and the real text put back afterwards. With
        // "abc" and '*' the style draws "***", while the caller still gets "abc".
        Managed::StringObject* saved = content->m_Text;
        if (secureText != nullptr)
            content->m_Text = PasswordFieldGetStrToShow(saved, maskChar);
        GUIStyleOrRaise(style).Draw(position, content, id, false);
        content->m_Text = saved;
        break;
    }
    default:
        break;
    }
}

// Depends on the current event, so the same password can come back masked in one call and in clear
// in the next. A null password raises in the two masking events and is passed through in the
// others.
Managed::StringObject* GUI::PasswordFieldGetStrToShow(Managed::StringObject* password, char16_t maskChar)
{
    const int32_t type = GUIEventTypeOf(GUICurrentEventOrRaise());
    if (type != static_cast<int32_t>(EventType::Repaint) && type != static_cast<int32_t>(EventType::MouseDown))
        return password;
    if (password == nullptr)
        RaiseNullReferenceException();
    // One mask character per UTF-16 unit, so "abc" gives three and an empty password gives an
    // empty string.
    const std::u16string masks(static_cast<size_t>(password->m_Length), maskChar);
    return Managed::StringNewUTF16(masks.data(), static_cast<int>(masks.size()));
}

// get_skin brings the GUI pass check with it. The title travels in the shared scratch content, so
// nothing may call GUIContent::Temp between here and the native call.
Rect GUI::ModalWindow(int32_t id, Rect clientRect, WindowFunction* func, Managed::StringObject* text)
{
    GUIContent* content = GUIContent::Temp(text);
    GUIStyle* style = GUISkinOrRaise(get_skin()).get_window();
    return DoModalWindow(id, clientRect, func, content, style, get_skin());
}

Rect GUI::DoModalWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* content, GUIStyle* style,
                        GUISkin* skin)
{
    Rectf rect = GUINativeRect(clientRect);
    // The delegate is passed as a plain managed object. The native side answers with a rectangle,
    // which is turned back into the script type for the caller.
    const Rectf result = s_GUIDoModalWindow(id, &rect, func, content, style, skin);
    return Rect(result.x, result.y, result.width, result.height);
}

void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* _skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    // The window's own layout cache: recorded in Layout against the window style (a forced
    // rectangle fixes its size), laid out against the window's rectangle after the function.
    GUILayoutUtility::SelectIDList(id, true);
    // Remembered so that the window's skin does not leak into the controls after it. If no skin
    // was current this is null, and the restore at the end then selects the default skin.
    GUISkin* saved = get_skin();
    if (GUIEventTypeOf(GUICurrentEventOrRaise()) == static_cast<int32_t>(EventType::Layout))
    {
        // Stays null when the size is not forced, which leaves the window without fixed-size
        // options.
        GUILayoutUtility::OptionArray* options = nullptr;
        if (forceRect != 0)
        {
            // Two slots, one per dimension; the floats are boxed because an option carries its
            // value as a managed object. A forced 300 x 200 window gets a fixed width of 300 and a
            // fixed height of 200.
            options = static_cast<GUILayoutUtility::OptionArray*>(
                Managed::ArrayNew(Managed::ClassOf<GUILayoutOption>(), 2));
            // What GUILayout.Width and GUILayout.Height make.
            (*options)[0] = GUILayoutOption::New(GUILayoutOption::Type::fixedWidth, Managed::Box(Managed::Corlib().m_Single, &width));
            (*options)[1] = GUILayoutOption::New(GUILayoutOption::Type::fixedHeight, Managed::Box(Managed::Corlib().m_Single, &height));
        }
        // Has to come before the function runs, since the controls called inside it record their
        // layout entries into the window begun here.
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    // A null window skin is accepted: set_skin replaces it with the default one.
    set_skin(_skin);
    if (func == nullptr)
        RaiseNullReferenceException();
    func->Invoke(id);
    // The event type is read again and not remembered from above, because the window function can
    // change it, for instance by using the event.
    if (GUIEventTypeOf(GUICurrentEventOrRaise()) == static_cast<int32_t>(EventType::Layout))
        GUILayoutUtility::Layout();
    set_skin(saved);
}

void GUI::RegisterManagedClass()
{
    using namespace Managed;
    // WindowFunction and ScaleMode appear in the signatures registered below, so these classes are
    // looked up before GUI's own is built.
    ClassOf<WindowFunction>();
    ClassOf<ScrollViewState>();
    ClassOf<ScaleMode>();
    // Registering the statics that hold objects, such as s_Skin and s_ScrollViewStates, lets the
    // collector see what they refer to. Overloaded methods need a static_cast, because the plain
    // address of GUI::Label, for example, would be ambiguous.
    ClassBuilder<GUI>(kEngineAssemblyFileName, kEngine, "GUI", nullptr)
        .StaticField("scrollStepSize", &GUI::scrollStepSize, kFieldPrivate)
        .StaticField("scrollControlID", &GUI::scrollControlID, kFieldPrivate)
        .StaticField("hotTextField", &GUI::hotTextField, kFieldPrivate)
        .StaticField("s_Skin", &GUI::s_Skin, kFieldPrivate)
        .StaticField("s_ToolTipRect", &GUI::s_ToolTipRect, kFieldPrivate)
        .StaticField("boxHash", &GUI::boxHash, kFieldPrivate)
        .StaticField("repeatButtonHash", &GUI::repeatButtonHash, kFieldPrivate)
        .StaticField("toggleHash", &GUI::toggleHash, kFieldPrivate)
        .StaticField("buttonGridHash", &GUI::buttonGridHash, kFieldPrivate)
        .StaticField("sliderHash", &GUI::sliderHash, kFieldPrivate)
        .StaticField("beginGroupHash", &GUI::beginGroupHash, kFieldPrivate)
        .StaticField("scrollviewHash", &GUI::scrollviewHash, kFieldPrivate)
        .StaticField("s_ScrollViewStates", &GUI::s_ScrollViewStates, kFieldPrivate)
        .StaticField("scrollTroughSide", &GUI::scrollTroughSide, kFieldPrivate)
        .Method<&GUI::get_skin>("get_skin")
        .Method<&GUI::set_skin>("set_skin")
        .Method<&GUI::get_color>("get_color")
        .Method<&GUI::set_color>("set_color")
        .Method<&GUI::set_changed>("set_changed")
        .Method<&GUI::set_enabled>("set_enabled")
        .Method<&GUI::get_blendMaterial>("get_blendMaterial", kPrivateStaticMethod)
        .Method<&GUI::get_blitMaterial>("get_blitMaterial", kPrivateStaticMethod)
        .Method<static_cast<void (*)(Rect, GUIContent*)>(&GUI::Label)>("Label")
        .Method<static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::Label)>("Label")
        .Method<static_cast<void (*)(Rect, Managed::StringObject*, GUIStyle*)>(&GUI::Label)>("Label")
        .Method<&GUI::DoLabel>("DoLabel", kPrivateStaticMethod)
        .Method<&GUI::Box>("Box")
        .Method<static_cast<bool (*)(Rect, GUIContent*)>(&GUI::Button)>("Button")
        .Method<static_cast<bool (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::Button)>("Button")
        .Method<&GUI::DoButton>("DoButton", kPrivateStaticMethod)
        .Method<static_cast<void (*)(Rect, Ref<Texture>)>(&GUI::DrawTexture)>("DrawTexture")
        .Method<static_cast<void (*)(Rect, Ref<Texture>, ScaleMode, bool, float)>(&GUI::DrawTexture)>("DrawTexture")
        .Method<&GUI::DoTextField>("DoTextField")
        .Method<&GUI::HandleTextFieldEventForTouchscreen>("HandleTextFieldEventForTouchscreen", kPrivateStaticMethod)
        .Method<&GUI::PasswordFieldGetStrToShow>("PasswordFieldGetStrToShow")
        .Method<&GUI::ModalWindow>("ModalWindow")
        .Method<&GUI::DoModalWindow>("DoModalWindow", kPrivateStaticMethod)
        .Method<&GUI::CallWindowDelegate>("CallWindowDelegate", kPrivateStaticMethod)
        .Done();
}
} // namespace OrvexEngine
