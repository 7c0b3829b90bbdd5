#include "Platform/UIKit/SystemKeyboard.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TextInput.h"
#include "Platform/UIKit/View.h"

namespace UIKit
{
const char* const kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
Rect MainScreenBounds()
{
    Screen* screen = Screen::Main();
    return screen != nullptr ? screen->Bounds() : MakeRect(0.0f, 0.0f, 320.0f, 480.0f);
}
} // namespace

SystemKeyboard& SystemKeyboard::Shared()
{
    static SystemKeyboard keyboard;
    return keyboard;
}

Rect SystemKeyboard::Frame() const
{
    if (m_Shown)
        return m_Frame;
    const Rect screen = MainScreenBounds();
    return MakeRect(0.0f, screen.size.height, screen.size.width, m_Height);
}

void SystemKeyboard::Show()
{
    m_ShowPending = false;
    if (m_FirstResponder == nullptr || m_Shown)
        return;
    const Rect begin = Frame();
    const Rect screen = MainScreenBounds();
    m_Frame = MakeRect(0.0f, screen.size.height - m_Height, screen.size.width, m_Height);
    m_Shown = true;
    Post(kKeyboardWillShowNotification, begin, m_Frame);
    Post(kKeyboardDidShowNotification, begin, m_Frame);
    Post(kKeyboardDidChangeFrameNotification, begin, m_Frame);
}

void SystemKeyboard::ChangeFrame(const Rect& endFrame)
{
    const Rect begin = Frame();
    m_Frame = endFrame;
    Post(kKeyboardDidChangeFrameNotification, begin, endFrame);
}

void SystemKeyboard::Hide()
{
    const bool wasPending = m_ShowPending;
    m_ShowPending = false;
    if (!m_Shown && !wasPending)
        return;
    const Rect begin = Frame();
    m_Shown = false;
    const Rect end = Frame();
    Post(kKeyboardWillHideNotification, begin, end);
    Post(kKeyboardDidHideNotification, begin, end);
}

void SystemKeyboard::Reset()
{
    m_FirstResponder = nullptr;
    m_Frame = Rect{};
    m_Height = 216.0f;
    m_StatusBarHeight = 0.0f;
    m_Shown = false;
    m_ShowPending = false;
    m_AutoShow = true;
    ++m_ResponderGeneration;
}

void SystemKeyboard::FirstResponderChanged(TextInputView* previous, TextInputView* current)
{
    (void)previous;
    const unsigned generation = ++m_ResponderGeneration;
    if (current == nullptr)
    {
        Hide();
        return;
    }
    // Moving between inputs keeps a keyboard that is up; a new one animates in later.
    if (m_Shown || !m_AutoShow)
        return;
    m_ShowPending = true;
    Foundation::DispatchAsyncMain(
        [this, generation]
        {
            if (generation == m_ResponderGeneration)
                Show();
        });
}

void SystemKeyboard::Post(const char* name, const Rect& begin, const Rect& end)
{
    const KeyboardNotificationInfo info{begin, end};
    Foundation::NotificationCenter::Default().Post(name, this, &info);
}

Rect ConvertRectFromWindow(const View& view, const Rect& windowRect)
{
    Rect result = windowRect;
    for (const View* v = &view; v != nullptr; v = v->Superview())
    {
        // A window's own frame is the screen's space, which is window coordinates here.
        if (v->Superview() == nullptr)
            break;
        result.origin.x -= v->Frame().origin.x;
        result.origin.y -= v->Frame().origin.y;
    }
    return result;
}
} // namespace UIKit
