#pragma once
// The system's on-screen keyboard as a fake that tests drive. It comes up for the text input that
// becomes first responder (on the main queue, as the platform animates it in) and goes down when
// that input resigns. Each change posts the platform's keyboard notifications on the default
// centre, with a KeyboardNotificationInfo as user info (frames in window coordinates). Main thread.

#include "Platform/UIKit/Geometry.h"

namespace UIKit
{
class TextInputView;
class View;

extern const char* const kKeyboardWillShowNotification;      // "UIKeyboardWillShowNotification"
extern const char* const kKeyboardDidShowNotification;       // "UIKeyboardDidShowNotification"
extern const char* const kKeyboardWillHideNotification;      // "UIKeyboardWillHideNotification"
extern const char* const kKeyboardDidHideNotification;       // "UIKeyboardDidHideNotification"
extern const char* const kKeyboardDidChangeFrameNotification; // "UIKeyboardDidChangeFrameNotification"

// The user info of the keyboard notifications: the begin and end frames (the end frame is the
// platform's UIKeyboardFrameEndUserInfoKey).
struct KeyboardNotificationInfo
{
    Rect m_FrameBegin;
    Rect m_FrameEnd;
};

class SystemKeyboard
{
public:
    static SystemKeyboard& Shared();

    bool IsShown() const { return m_Shown; }
    // The frame in window coordinates while shown; below the main screen when not.
    Rect Frame() const;
    // The keyboard's height in points (216 at start).
    float Height() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }
    // Whether a new first responder brings the keyboard up by itself (on at start); tests that
    // want to post the notifications themselves turn it off.
    bool AutoShow() const { return m_AutoShow; }
    void SetAutoShow(bool autoShow) { m_AutoShow = autoShow; }

    // Brings the keyboard up at the bottom of the main screen: did-show, then did-change-frame.
    // Does nothing without a first responder or while shown.
    void Show();
    // Moves the keyboard to endFrame (window coordinates): did-change-frame.
    void ChangeFrame(const Rect& endFrame);
    // Takes the keyboard down: will-hide, then did-hide (also while it is still coming up). Does
    // nothing while it is down.
    void Hide();

    // The status bar's height in points (0 at start: the player hides it).
    float StatusBarHeight() const { return m_StatusBarHeight; }
    void SetStatusBarHeight(float height) { m_StatusBarHeight = height; }

    // Back to the start state (tests); the first responder resigns without notifications.
    void Reset();

private:
    friend class TextInputView;
    SystemKeyboard() = default;
    void FirstResponderChanged(TextInputView* previous, TextInputView* current);
    void Post(const char* name, const Rect& begin, const Rect& end);

    TextInputView* m_FirstResponder = nullptr;
    Rect m_Frame;
    float m_Height = 216.0f;
    float m_StatusBarHeight = 0.0f;
    bool m_Shown = false;
    bool m_ShowPending = false;
    bool m_AutoShow = true;
    // Counts responder changes, so a queued show for an input that already resigned does nothing.
    unsigned m_ResponderGeneration = 0;
};

// A rectangle in window coordinates in view's coordinates (frame origins up the hierarchy; the
// views' transforms are not applied).
Rect ConvertRectFromWindow(const View& view, const Rect& windowRect);
} // namespace UIKit
