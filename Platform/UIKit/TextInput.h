#pragma once
// Text inputs: the one-line text field and the multi-line text view, with the traits the system
// keyboard reads (keyboard type, autocorrection, appearance, secure entry, return key). At most one
// text input in the process is the first responder; becoming it brings the system keyboard up and
// resigning takes it down (SystemKeyboard.h). Nothing is drawn. Main thread.

#include "Platform/UIKit/View.h"

#include <string>

namespace UIKit
{
class TextField;

// Keyboard types 0..7, in the platform's numbering.
enum KeyboardType : int
{
    kKeyboardTypeDefault = 0,
    kKeyboardTypeASCIICapable = 1,
    kKeyboardTypeNumbersAndPunctuation = 2,
    kKeyboardTypeURL = 3,
    kKeyboardTypeNumberPad = 4,
    kKeyboardTypePhonePad = 5,
    kKeyboardTypeNamePhonePad = 6,
    kKeyboardTypeEmailAddress = 7,
};

enum TextAutocorrectionType : int
{
    kTextAutocorrectionTypeDefault = 0,
    kTextAutocorrectionTypeNo = 1,
    kTextAutocorrectionTypeYes = 2,
};

enum KeyboardAppearance : int
{
    kKeyboardAppearanceDefault = 0,
    kKeyboardAppearanceAlert = 1,
};

enum ReturnKeyType : int
{
    kReturnKeyDefault = 0,
    kReturnKeyDone = 9,
};

enum TextBorderStyle : int
{
    kTextBorderStyleNone = 0,
    kTextBorderStyleRoundedRect = 3,
};

enum TextFieldViewMode : int
{
    kTextFieldViewModeNever = 0,
    kTextFieldViewModeWhileEditing = 1,
};

class TextInputView : public View
{
public:
    explicit TextInputView(const Rect& frame);
    // A first responder that goes away resigns first (the keyboard goes down).
    ~TextInputView() override;

    const std::string& Text() const { return m_Text; }
    // Replaces the text; the selection collapses to the end.
    void SetText(const std::string& text);

    int KeyboardType() const { return m_KeyboardType; }
    void SetKeyboardType(int type) { m_KeyboardType = type; }
    int AutocorrectionType() const { return m_AutocorrectionType; }
    void SetAutocorrectionType(int type) { m_AutocorrectionType = type; }
    int KeyboardAppearance() const { return m_KeyboardAppearance; }
    void SetKeyboardAppearance(int appearance) { m_KeyboardAppearance = appearance; }
    bool SecureTextEntry() const { return m_SecureTextEntry; }
    void SetSecureTextEntry(bool secure) { m_SecureTextEntry = secure; }
    int ReturnKeyType() const { return m_ReturnKeyType; }
    void SetReturnKeyType(int type) { m_ReturnKeyType = type; }
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float points) { m_FontSize = points; }

    // The responder chain, reduced to the one text input that edits now.
    bool BecomeFirstResponder();
    // False when this input is not the first responder.
    bool ResignFirstResponder();
    bool IsFirstResponder() const;
    // The current first responder (null when none).
    static TextInputView* FirstResponder();

    // The document range and the replacement of the selection (bytes of the UTF-8 text).
    void SelectAll();
    // Replaces the selection with text (inserts at the end when nothing is selected).
    void InsertText(const std::string& text);
    size_t SelectionStart() const { return m_SelectionStart; }
    size_t SelectionLength() const { return m_SelectionLength; }

    // The system keyboard typing into this input (tests): as InsertText.
    void Type(const std::string& text) { InsertText(text); }

private:
    std::string m_Text;
    size_t m_SelectionStart = 0;
    size_t m_SelectionLength = 0;
    int m_KeyboardType = kKeyboardTypeDefault;
    int m_AutocorrectionType = kTextAutocorrectionTypeDefault;
    int m_KeyboardAppearance = kKeyboardAppearanceDefault;
    int m_ReturnKeyType = kReturnKeyDefault;
    bool m_SecureTextEntry = false;
    float m_FontSize = 17.0f;
};

// What a text field asks of its delegate; the method keeps the platform message's name.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    // The return key was pressed; true lets the field process it.
    virtual bool textFieldShouldReturn(TextField& textField);
};

class TextField : public TextInputView
{
public:
    explicit TextField(const Rect& frame) : TextInputView(frame) {}

    const std::string& Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
    int BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int style) { m_BorderStyle = style; }
    int ClearButtonMode() const { return m_ClearButtonMode; }
    void SetClearButtonMode(int mode) { m_ClearButtonMode = mode; }
    // Not owned.
    TextFieldDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(TextFieldDelegate* delegate) { m_Delegate = delegate; }

    // The keyboard's return key (tests): asks the delegate; answers its answer (true without one).
    bool PressReturn();

private:
    std::string m_Placeholder;
    int m_BorderStyle = kTextBorderStyleNone;
    int m_ClearButtonMode = kTextFieldViewModeNever;
    TextFieldDelegate* m_Delegate = nullptr;
};

class TextView : public TextInputView
{
public:
    explicit TextView(const Rect& frame) : TextInputView(frame) {}
};
} // namespace UIKit
