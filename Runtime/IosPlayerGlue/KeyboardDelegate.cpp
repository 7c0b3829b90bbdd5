/*
 * Runs the on-screen keyboard for the scripts through a single delegate that owns a text view for
 * multi-line input, a text field for one line and a toolbar. show() fills the input that fits and
 * queues showUI() on the main queue; the platform's keyboard notifications then lead to
 * positionInput(), which places the views, and hide() takes them down. Scripts poll the active,
 * done and canceled flags through the free functions at the end. The hidden-input request is kept
 * in file globals, so it can be made before the delegate exists.
 */
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/SystemKeyboard.h"
#include "Platform/UIKit/Toolbar.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"

#include <algorithm>
#include <cmath>

namespace
{
using UIKit::Rect;

const char* const kKeyboardSourceFile = "Classes/UI/Keyboard";

KeyboardDelegate* g_Keyboard = nullptr;
// The scripts' hidden-input request, applied when the keyboard next lays out.
bool g_RequestedInputHidden = false;
// Set by KeyboardSetInputHidden and cleared by updateInputHidden once the request has been
// applied.
bool g_InputHiddenPending = false;
UIKit::View* (*g_MainViewProvider)() = nullptr;

// Tries the installed provider, the touch table's view, the key window's root view and last the
// window itself; null when there is no key window either.
UIKit::View* MainView()
{
    if (g_MainViewProvider != nullptr)
    {
        if (UIKit::View* view = g_MainViewProvider())
            return view;
    }
    // The shell hands its main view to the touch table at launch.
    if (UIKit::View* view = GetTouchMainView())
        return view;
    UIKit::Application* application = UIKit::Application::Shared();
    UIKit::Window* window = application != nullptr ? application->KeyWindow() : nullptr;
    if (window == nullptr)
        return nullptr;
    UIKit::ViewController* controller = window->RootViewController();
    if (controller != nullptr && controller->GetView() != nullptr)
        return controller->GetView();
    return window;
}

// The keyboard's end frame in main-view points; false without user info.
bool KeyboardEndFrameInMainView(const Foundation::Notification* notification, Rect& out)
{
    if (notification == nullptr || notification->m_UserInfo == nullptr)
        return false;
    // The cast relies on the sender: keyboard notifications carry a KeyboardNotificationInfo, so
    // this must not be used for other kinds.
    const auto* info = static_cast<const UIKit::KeyboardNotificationInfo*>(notification->m_UserInfo);
    UIKit::View* mainView = MainView();
    // Without a main view the frame stays in window coordinates.
    out = mainView != nullptr ? UIKit::ConvertRectFromWindow(*mainView, info->m_FrameEnd) : info->m_FrameEnd;
    return true;
}

// A keyboard at y 264 with height 216 and a 48-point toolbar at y 216 give one rectangle from 216
// to 480, with height 264.
Rect RectUnion(const Rect& a, const Rect& b)
{
    const float left = std::min(a.origin.x, b.origin.x);
    const float top = std::min(a.origin.y, b.origin.y);
    const float right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return UIKit::MakeRect(left, top, right - left, bottom - top);
}

// The keyboard types whose input may be hidden: default, ASCII-capable, numbers and punctuation,
// URL, e-mail. The pads keep their input, or nothing would show what was typed.
bool TypeAllowsHiddenInput(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 7;
}
} // namespace

void KeyboardDelegate::Initialize()
{
    // Explicit initialization is allowed once. Instance() calls it just when there is no delegate
    // yet, so it does not run into this.
    if (g_Keyboard != nullptr)
        Foundation::RaiseAssertionFailure("+[KeyboardDelegate Initialize]", kKeyboardSourceFile, __LINE__,
                                          "[KeyboardDelegate Initialize] called after creating keyboard");
    // The global is assigned after the constructor returns, so the constructor's own check still
    // sees null for the first instance.
    g_Keyboard = new KeyboardDelegate;
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (g_Keyboard == nullptr)
        Initialize();
    return g_Keyboard;
}

// Unlike Instance(), this never creates the delegate, so asking for the keyboard's state builds no
// views.
KeyboardDelegate* KeyboardDelegate::ExistingInstance()
{
    return g_Keyboard;
}

void KeyboardDelegate::DestroyInstanceForTesting()
{
    delete g_Keyboard;
    g_Keyboard = nullptr;
    // The hidden-input request is reset along with the delegate; the main-view provider stays
    // installed.
    g_RequestedInputHidden = false;
    g_InputHiddenPending = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (g_Keyboard != nullptr)
        Foundation::RaiseAssertionFailure("-[KeyboardDelegate init]", kKeyboardSourceFile, __LINE__,
                                          "You can have only one instance of KeyboardDelegate");

    m_TextView = new UIKit::TextView(UIKit::MakeRect(0.0f, 480.0f, 480.0f, 30.0f));
    m_TextView->SetFontSize(18.0f);
    m_TextView->SetHidden(true);

    // The origin and height of this frame last; positionInput recomputes the width with each
    // layout.
    m_TextField = new UIKit::TextField(UIKit::MakeRect(0.0f, 0.0f, 120.0f, 30.0f));
    m_TextField->SetBorderStyle(UIKit::kTextBorderStyleRoundedRect);
    m_TextField->SetFontSize(20.0f);
    m_TextField->SetClearButtonMode(UIKit::kTextFieldViewModeWhileEditing);
    m_TextField->SetDelegate(this);

    m_Toolbar = new UIKit::Toolbar(UIKit::MakeRect(0.0f, 160.0f, 320.0f, 64.0f));
    m_Toolbar->SetHidden(true);
    // The toolbar's buttons are the keyboard's, not the game's.
    PlayerRegisterShellObject(m_Toolbar, 0);

    auto* done = new UIKit::BarButtonItem(UIKit::BarButtonSystemItem::kDone, [this] { textInputDone(); });
    auto* cancel = new UIKit::BarButtonItem(UIKit::BarButtonSystemItem::kCancel, [this] { textInputCancel(); });
    auto* field = new UIKit::BarButtonItem(m_TextField);
    // The done and cancel items are shared by both arrays, so the view array owns nothing of its
    // own.
    m_ViewToolbarItems[0] = done;
    m_ViewToolbarItems[1] = cancel;
    m_FieldToolbarItems[0] = field;
    m_FieldToolbarItems[1] = done;
    m_FieldToolbarItems[2] = cancel;

    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    // The handlers capture this, which is why the destructor has to remove the observer.
    center.AddObserver(this, UIKit::kKeyboardDidShowNotification, nullptr,
                       [this](const Foundation::Notification& n) { keyboardDidShow(&n); });
    center.AddObserver(this, UIKit::kKeyboardWillHideNotification, nullptr,
                       [this](const Foundation::Notification& n) { keyboardWillHide(&n); });
    center.AddObserver(this, UIKit::kKeyboardDidChangeFrameNotification, nullptr,
                       [this](const Foundation::Notification& n) { keyboardDidChangeFrame(&n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers first: resigning below posts keyboard notifications.
    Foundation::NotificationCenter::Default().RemoveObserver(this);
    if (m_InputView != nullptr && m_InputView->IsFirstResponder())
        m_InputView->ResignFirstResponder();
    // The toolbar lets go of its items before they are deleted, and it is unregistered while its
    // pointer is still valid.
    m_Toolbar->SetItems({});
    PlayerUnregisterShellObject(m_Toolbar);
    delete m_Toolbar;
    delete m_TextField;
    delete m_TextView;
    // The field array holds every item once.
    for (UIKit::BarButtonItem* item : m_FieldToolbarItems)
        delete item;
}

void KeyboardDelegate::show(const KeyboardShowParam& param)
{
    // This has to come before m_Multiline changes: hide() uses the old value to decide whether the
    // text view must leave the main view.
    if (m_Active)
        hide();

    // Kept for the whole session, because getText() returns it after a cancel.
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;

    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        m_TextView->SetKeyboardType(param.keyboardType);
        m_TextView->SetAutocorrectionType(param.autocorrectionType);
        m_TextView->SetSecureTextEntry(param.secure);
        m_TextView->SetKeyboardAppearance(param.keyboardAppearance);
    }
    else
    {
        m_TextField->SetPlaceholder(param.placeholder != nullptr ? param.placeholder : "");
        m_TextField->SetText(m_InitialText);
        m_TextField->SetKeyboardType(param.keyboardType);
        m_TextField->SetAutocorrectionType(param.autocorrectionType);
        m_TextField->SetSecureTextEntry(param.secure);
        m_TextField->SetKeyboardAppearance(param.keyboardAppearance);
    }

    if (m_Multiline)
    {
        m_InputView = m_TextView;
        // The text view is placed on its own above the toolbar, so here the toolbar holds just the
        // two buttons. The text field in the other branch sits inside the toolbar as its first
        // item.
        m_Toolbar->SetItems({m_ViewToolbarItems[0], m_ViewToolbarItems[1]});
    }
    else
    {
        m_InputView = m_TextField;
        m_Toolbar->SetItems({m_FieldToolbarItems[0], m_FieldToolbarItems[1], m_FieldToolbarItems[2]});
    }

    // The answer depends on m_KeyboardType, so the type must be stored first.
    shouldHideInput(g_RequestedInputHidden);
    // The toolbar stays hidden until a notification tells where the keyboard is and positionInput
    // can place it.
    m_Toolbar->SetHidden(true);

    // Cleared after the hide() above, which sets m_Done; a leftover true would make the queued
    // showUI() return without showing anything.
    m_Done = false;
    m_Canceled = false;
    // Active from the request on, so scripts that poll see the keyboard as active before its views
    // appear.
    m_Active = true;

    // Only the process's delegate is reachable later; the check keeps a queued block from
    // reaching a delegate that was destroyed meanwhile.
    KeyboardDelegate* self = this;
    Foundation::DispatchAsyncMain(
        [self]
        {
            if (self == g_Keyboard)
                self->showUI();
        });
}

void KeyboardDelegate::showUI()
{
    // A hide between the request and now wins: the input stays down.
    if (m_Done)
        return;
    if (UIKit::View* mainView = MainView())
    {
        // Attached before the input asks for focus, because a view can become first responder only
        // inside a window. The text field needs no call of its own, since it comes with the
        // toolbar.
        mainView->AddSubview(m_Toolbar);
        if (m_Multiline)
            mainView->AddSubview(m_TextView);
    }
    if (m_InputView != nullptr)
        m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    // The handler ignores its argument, so null will do. The input may still have focus at this
    // point and m_Active may stay true; the notifications that follow from resigning work it out
    // again.
    keyboardWillHide(nullptr);
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_Multiline)
        m_TextView->RemoveFromSuperview();
    m_Toolbar->RemoveFromSuperview();
    // Tells polling scripts that the input ended, and stops a showUI() that is still queued.
    m_Done = true;
}

void KeyboardDelegate::keyboardDidShow(const Foundation::Notification* notification)
{
    Rect keyboard;
    // Before the first show() there is no input of ours to place, so a keyboard raised by another
    // text input is ignored.
    if (m_InputView == nullptr || !KeyboardEndFrameInMainView(notification, keyboard))
        return;
    positionInput(keyboard, keyboard.origin.x, keyboard.origin.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const Foundation::Notification* notification)
{
    // Set before the frame is read, so a notification without user info still marks the keyboard
    // as active.
    m_Active = true;
    Rect keyboard;
    if (!KeyboardEndFrameInMainView(notification, keyboard))
        return;
    UIKit::View* mainView = MainView();
    const float viewHeight = mainView != nullptr ? mainView->Bounds().size.height : 0.0f;
    // In a view 480 high a keyboard at y 480 is out of sight, one at 264 is showing. Without a
    // main view the height is 0, and a keyboard at y 0 or below it counts as gone.
    if (viewHeight <= keyboard.origin.y)
    {
        // The keyboard went below the view.
        m_Active = isInputViewStillEditing();
        m_Toolbar->SetHidden(true);
        m_TextView->SetHidden(true);
    }
    else
    {
        positionInput(keyboard, keyboard.origin.x, keyboard.origin.y);
    }
}

void KeyboardDelegate::keyboardWillHide(const Foundation::Notification*)
{
    // The empty area makes queryArea() report no keyboard once the toolbar is hidden as well.
    m_Area = Rect{};
    if (m_InputView != nullptr)
    {
        m_Toolbar->SetHidden(true);
        m_TextView->SetHidden(true);
        // Follows the real focus instead of assuming false, as the input can still be first
        // responder.
        m_Active = isInputViewStillEditing();
    }
}

void KeyboardDelegate::positionInput(const Rect& keyboardRect, float x, float y)
{
    const float width = keyboardRect.size.width;
    if (m_Multiline)
    {
        // With the keyboard at y 264, the toolbar starts at 216 and the text view above it at 116,
        // or at 141 on screens above 300 dpi, where it is 75 high.
        const float textHeight = QueryScreenDPI() <= 300.0f ? 100.0f : 75.0f;
        m_Toolbar->SetFrame(UIKit::MakeRect(0.0f, y - 48.0f, width, 48.0f));
        m_TextView->SetFrame(UIKit::MakeRect(0.0f, y - 48.0f - textHeight, width, textHeight));
    }
    else
    {
        const float statusBar = std::trunc(UIKit::SystemKeyboard::Shared().StatusBarHeight());
        // A status bar of 20 points lifts the toolbar from 216 to 196.
        m_Toolbar->SetFrame(UIKit::MakeRect(0.0f, y - 48.0f - statusBar, width, 48.0f));
        const Rect field = m_TextField->Frame();
        // On a keyboard 320 wide the field gets 166 points; the other 154 remain for the rest of
        // the toolbar.
        m_TextField->SetFrame(UIKit::MakeRect(field.origin.x, field.origin.y, width - 154.0f, field.size.height));
    }
    // The keyboard alone, without the toolbar; queryArea() adds that when it is visible.
    m_Area = UIKit::MakeRect(x, y, width, keyboardRect.size.height);
    // Comes last, because it also unhides the toolbar and the input that show() or an earlier hide
    // left hidden, and they should have their new frames by then.
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (g_InputHiddenPending)
    {
        // The flag is cleared after use, so later layouts keep the result until a new request or
        // show() changes it.
        shouldHideInput(g_RequestedInputHidden);
        g_InputHiddenPending = false;
    }
    // Hiding the input takes the toolbar's Done button away too; the return key then ends the
    // input through textFieldShouldReturn.
    m_TextField->SetReturnKeyType(m_InputHidden ? UIKit::kReturnKeyDone : UIKit::kReturnKeyDefault);
    m_Toolbar->SetHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::shouldHideInput(bool hide)
{
    // A request to hide is dropped for the types that must keep their input: with type 4 the
    // result is false even when hide is true.
    m_InputHidden = hide && TypeAllowsHiddenInput(m_KeyboardType);
}

Rect KeyboardDelegate::queryArea() const
{
    // A hidden toolbar covers nothing, so it must not enlarge the reported area.
    if (m_Toolbar->Hidden())
        return m_Area;
    return RectUnion(m_Area, m_Toolbar->Frame());
}

std::string KeyboardDelegate::getText() const
{
    // After a cancel the edits are still in the view, but the caller gets the text the session
    // began with.
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->Text() : m_TextField->Text();
}

void KeyboardDelegate::setText(const std::string& text)
{
    UIKit::TextInputView& input = m_Multiline ? static_cast<UIKit::TextInputView&>(*m_TextView) : *m_TextField;
    // Systems 7.x keep a stale text unless the document is replaced through the input itself.
    if (SystemVersionAtLeast("7.0") && !SystemVersionAtLeast("8.0"))
        setTextWorkaround(input, text);
    // Also runs after the workaround, so the input ends with the requested text on every system.
    input.SetText(text);
}

void KeyboardDelegate::setTextWorkaround(UIKit::TextInputView& input, const std::string& text)
{
    // With everything selected, the inserted text replaces the old content instead of being added
    // to it.
    input.SelectAll();
    input.InsertText(text);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return m_InputView != nullptr && m_InputView->IsFirstResponder();
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Set before hide() raises m_Done, so whoever sees the input as done can already tell that it
    // was canceled.
    m_Canceled = true;
    hide();
}

bool KeyboardDelegate::textFieldShouldReturn(UIKit::TextField&)
{
    hide();
    return true;
}

void KeyboardDelegate::StartReorientation()
{
    // No animations run here, so the platform's animation transaction has nothing to group.
    KeyboardDelegate* keyboard = g_Keyboard;
    // Without an active keyboard a rotation changes nothing, and it never creates the delegate.
    if (keyboard == nullptr || !keyboard->m_Active)
        return;
    if (keyboard->m_Multiline)
        keyboard->m_TextView->SetHidden(true);
    keyboard->m_Toolbar->SetHidden(true);
}

void KeyboardDelegate::FinishReorientation()
{
    KeyboardDelegate* keyboard = g_Keyboard;
    if (keyboard == nullptr || !keyboard->m_Active)
        return;
    if (keyboard->m_Multiline)
        keyboard->m_TextView->SetHidden(false);
    keyboard->m_Toolbar->SetHidden(false);
    // Re-taking first responder lays the keyboard out for the new orientation.
    if (keyboard->m_InputView != nullptr)
    {
        keyboard->m_InputView->ResignFirstResponder();
        keyboard->m_InputView->BecomeFirstResponder();
    }
}

// Null removes the provider, and MainView() goes back to its other sources.
void SetKeyboardMainViewProvider(UIKit::View* (*provider)())
{
    g_MainViewProvider = provider;
}

void KeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    // Types 0..7 are the platform's keyboard types of the same value; a script may pass anything.
    const int type = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder != nullptr ? placeholder : "";
    param.keyboardType = type;
    // Index 1 of the autocorrection table is the platform's "no", not its "yes" (2).
    param.autocorrectionType = autocorrection ? UIKit::kTextAutocorrectionTypeNo : UIKit::kTextAutocorrectionTypeDefault;
    param.keyboardAppearance = alert ? UIKit::kKeyboardAppearanceAlert : UIKit::kKeyboardAppearanceDefault;
    param.multiline = multiline;
    param.secure = secure;
    // Creates the delegate on first use. A null text is passed through, as show() turns it into an
    // empty one.
    KeyboardDelegate::Instance()->show(param);
}

void KeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->hide();
}

void KeyboardSetText(const char* text)
{
    // Creates the delegate if there is none, so a text can be set before the keyboard is shown;
    // show() then replaces it with its own. Null clears the text.
    KeyboardDelegate::Instance()->setText(text != nullptr ? text : "");
}

std::string KeyboardGetText()
{
    return KeyboardDelegate::Instance()->getText();
}

bool KeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard != nullptr && keyboard->active();
}

bool KeyboardIsDone()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    // Without a delegate the answer is false: a keyboard that was never shown does not count as
    // done.
    return keyboard != nullptr && keyboard->done();
}

bool KeyboardWasCanceled()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard != nullptr && keyboard->canceled();
}

void KeyboardSetInputHidden(bool hidden)
{
    // Both globals are set before the update below, which reads them. If no keyboard is active,
    // the request waits for the next show() or layout.
    g_RequestedInputHidden = hidden;
    g_InputHiddenPending = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}
