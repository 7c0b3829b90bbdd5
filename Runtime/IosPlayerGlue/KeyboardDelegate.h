#pragma once
// The shell's native text input for the engine's touch-screen keyboard: a one-line text field or a
// multi-line text view, shown with the system keyboard and a toolbar with Done and Cancel (and,
// for one-line input, the field itself). One delegate serves the whole process; the engine's
// keyboard objects drive it through the Keyboard* entry points below and poll active, done and
// cancelled each frame. Main thread only.

#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/TextInput.h"

#include <string>

namespace Foundation
{
struct Notification;
}

namespace UIKit
{
class BarButtonItem;
class Toolbar;
class View;
} // namespace UIKit

// The options of one show request.
struct KeyboardShowParam
{
    const char* text;        // initial text; null for none
    const char* placeholder; // never null (empty when there is none)
    int keyboardType;
    int autocorrectionType;
    int keyboardAppearance;
    bool multiline;
    bool secure;
};

class KeyboardDelegate : public UIKit::TextFieldDelegate
{
public:
    // Creates the instance; one that exists already is an assertion failure.
    static void Initialize();
    // The instance, made when there is none.
    static KeyboardDelegate* Instance();
    // The instance or null (no side effect).
    static KeyboardDelegate* ExistingInstance();
    // Around an interface rotation (the view controller): hides the input while the view turns,
    // then shows it again and lays the keyboard out anew.
    static void StartReorientation();
    static void FinishReorientation();

    // Builds the text view, text field, toolbar and items and observes the keyboard
    // notifications. A second delegate while the instance exists is an assertion failure.
    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void show(const KeyboardShowParam& param);
    // Puts the input on the main view and makes it first responder (queued by show).
    void showUI();
    void hide();
    // Lays the toolbar and input out over the keyboard rectangle (main-view points).
    void positionInput(const UIKit::Rect& keyboardRect, float x, float y);
    void updateInputHidden();
    void shouldHideInput(bool hide);
    // The keyboard's area in main-view points (with the toolbar while it shows); zero when hidden.
    UIKit::Rect queryArea() const;
    // The initial text after a cancel, else the input's text.
    std::string getText() const;
    void setText(const std::string& text);
    void setTextWorkaround(UIKit::TextInputView& input, const std::string& text);
    bool isInputViewStillEditing() const;

    // Keyboard notifications (null when called by the delegate itself).
    void keyboardDidShow(const Foundation::Notification* notification);
    void keyboardWillHide(const Foundation::Notification* notification);
    void keyboardDidChangeFrame(const Foundation::Notification* notification);
    void textInputDone();
    void textInputCancel();
    bool textFieldShouldReturn(UIKit::TextField& textField) override;

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }

    // What tests look at.
    UIKit::TextView& GetTextView() const { return *m_TextView; }
    UIKit::TextField& GetTextField() const { return *m_TextField; }
    UIKit::Toolbar& GetToolbar() const { return *m_Toolbar; }
    UIKit::TextInputView* GetInputView() const { return m_InputView; }
    bool InputHidden() const { return m_InputHidden; }
    bool Multiline() const { return m_Multiline; }
    int KeyboardType() const { return m_KeyboardType; }

    // Destroys the instance and clears the hidden-input request (tests).
    static void DestroyInstanceForTesting();

private:
    UIKit::TextView* m_TextView = nullptr;
    UIKit::TextField* m_TextField = nullptr;
    UIKit::TextInputView* m_InputView = nullptr;
    UIKit::Toolbar* m_Toolbar = nullptr;
    UIKit::Rect m_Area;
    UIKit::BarButtonItem* m_ViewToolbarItems[2] = {};
    UIKit::BarButtonItem* m_FieldToolbarItems[3] = {};
    std::string m_InitialText;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
};

// The main view the input goes on. Without a provider (or when it answers null) the touch table's
// main view, else the key window's root view controller's view, else the key window.
void SetKeyboardMainViewProvider(UIKit::View* (*provider)());

// The entry points of the engine's keyboard object. The type must be 0..7 (any other value opens
// type 0); autocorrection true turns it off, alert true asks for the alert appearance.
void KeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void KeyboardHide();
void KeyboardSetText(const char* text);
// UTF-8.
std::string KeyboardGetText();
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
// Recorded and applied when the keyboard next lays out (at once while it is active).
void KeyboardSetInputHidden(bool hidden);
