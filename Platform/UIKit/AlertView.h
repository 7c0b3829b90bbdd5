#pragma once
// Alert views: a title, a message and buttons (the cancel button first, at index 0, when there is
// one), answered through the delegate's alertView:clickedButtonAtIndex:. Nothing is drawn: a shown
// alert is recorded and stays on screen until a test taps one of its buttons. A shown alert
// belongs to the kit, which deletes it after the delegate's answer. Main thread.

#include <string>
#include <vector>

namespace UIKit
{
class AlertView;

class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) = 0;
};

// What one shown alert looked like.
struct AlertRecord
{
    std::string m_Title;
    std::string m_Message;
    std::vector<std::string> m_Buttons; // in index order
    bool m_HasCancelButton = false;     // the first button is the cancel button
};

class AlertView
{
public:
    // Null texts read as empty; a null cancel title gives no cancel button, null other titles
    // are left out. The delegate may be null (taps then only dismiss).
    AlertView(const char* title, const char* message, AlertViewDelegate* delegate,
              const char* cancelButtonTitle, const std::vector<const char*>& otherButtonTitles);
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    // Puts the alert on screen; the kit takes it over. A second show does nothing.
    void Show();
    bool IsVisible() const { return m_Visible; }
    int NumberOfButtons() const { return int(m_Record.m_Buttons.size()); }
    // 0 with a cancel button, -1 without.
    int CancelButtonIndex() const { return m_Record.m_HasCancelButton ? 0 : -1; }
    const AlertRecord& Record() const { return m_Record; }

    // Tests: the alerts on screen, oldest first.
    static std::vector<AlertView*> VisibleAlerts();
    // Tests: every alert shown so far, in order.
    static std::vector<AlertRecord> ShownAlerts();
    // Tests: taps the button of the latest alert on screen; false when there is none or no such
    // button. The alert leaves the screen, the delegate hears the index, then the alert is deleted.
    static bool TapButtonOfLatestAlert(int buttonIndex);
    // Tests: deletes the alerts on screen without an answer and forgets the record.
    static void ResetForTesting();

private:
    AlertRecord m_Record;
    AlertViewDelegate* m_Delegate;
    bool m_Visible = false;
};
} // namespace UIKit
