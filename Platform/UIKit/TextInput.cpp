#include "Platform/UIKit/TextInput.h"

#include "Platform/UIKit/SystemKeyboard.h"

namespace UIKit
{
TextInputView::TextInputView(const Rect& frame) : View(frame)
{
}

TextInputView::~TextInputView()
{
    if (IsFirstResponder())
        ResignFirstResponder();
}

void TextInputView::SetText(const std::string& text)
{
    m_Text = text;
    m_SelectionStart = m_Text.size();
    m_SelectionLength = 0;
}

bool TextInputView::BecomeFirstResponder()
{
    SystemKeyboard& keyboard = SystemKeyboard::Shared();
    if (keyboard.m_FirstResponder == this)
        return true;
    TextInputView* previous = keyboard.m_FirstResponder;
    keyboard.m_FirstResponder = this;
    keyboard.FirstResponderChanged(previous, this);
    return true;
}

bool TextInputView::ResignFirstResponder()
{
    SystemKeyboard& keyboard = SystemKeyboard::Shared();
    if (keyboard.m_FirstResponder != this)
        return false;
    // Cleared before the keyboard posts, so observers already see no editor.
    keyboard.m_FirstResponder = nullptr;
    keyboard.FirstResponderChanged(this, nullptr);
    return true;
}

bool TextInputView::IsFirstResponder() const
{
    return SystemKeyboard::Shared().m_FirstResponder == this;
}

TextInputView* TextInputView::FirstResponder()
{
    return SystemKeyboard::Shared().m_FirstResponder;
}

void TextInputView::SelectAll()
{
    m_SelectionStart = 0;
    m_SelectionLength = m_Text.size();
}

void TextInputView::InsertText(const std::string& text)
{
    if (m_SelectionStart > m_Text.size())
        m_SelectionStart = m_Text.size();
    m_Text.replace(m_SelectionStart, m_SelectionLength, text);
    m_SelectionStart += text.size();
    m_SelectionLength = 0;
}

bool TextFieldDelegate::textFieldShouldReturn(TextField&)
{
    return true;
}

bool TextField::PressReturn()
{
    return m_Delegate != nullptr ? m_Delegate->textFieldShouldReturn(*this) : true;
}
} // namespace UIKit
