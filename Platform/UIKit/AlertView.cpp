/*
 * Two process-wide lists stand behind the alerts: pointers to those on screen, and copies of what
 * was shown, which outlast the alerts. Show adds to both, a tap or a reset removes and deletes
 * from the first, and the destructor also takes the alert out of it, so no dead pointer stays
 * listed.
 */
#include "Platform/UIKit/AlertView.h"

#include <algorithm>

namespace UIKit
{
namespace
{
struct AlertViewState
{
    std::vector<AlertView*> m_Visible;
    std::vector<AlertRecord> m_Shown;
};

AlertViewState& Alerts()
{
    static AlertViewState* s_State = new AlertViewState;
    return *s_State;
}
} // namespace

AlertView::AlertView(const char* title, const char* message, AlertViewDelegate* delegate,
                     const char* cancelButtonTitle, const std::vector<const char*>& otherButtonTitles)
    : m_Delegate(delegate)
{
    m_Record.m_Title = title != nullptr ? title : "";
    m_Record.m_Message = message != nullptr ? message : "";
    if (cancelButtonTitle != nullptr)
    {
        m_Record.m_Buttons.push_back(cancelButtonTitle);
        m_Record.m_HasCancelButton = true;
    }
    // A skipped null shifts the later indexes down: cancel "No" with others "Yes", null, "Later"
    // gives No 0, Yes 1, Later 2.
    for (const char* other : otherButtonTitles)
        if (other != nullptr)
            m_Record.m_Buttons.push_back(other);
}

AlertView::~AlertView()
{
    auto& visible = Alerts().m_Visible;
    visible.erase(std::remove(visible.begin(), visible.end(), this), visible.end());
}

void AlertView::Show()
{
    if (m_Visible)
        return;
    m_Visible = true;
    Alerts().m_Visible.push_back(this);
    Alerts().m_Shown.push_back(m_Record);
}

std::vector<AlertView*> AlertView::VisibleAlerts()
{
    return Alerts().m_Visible;
}

std::vector<AlertRecord> AlertView::ShownAlerts()
{
    return Alerts().m_Shown;
}

bool AlertView::TapButtonOfLatestAlert(int buttonIndex)
{
    auto& visible = Alerts().m_Visible;
    if (visible.empty())
        return false;
    AlertView* alert = visible.back();
    if (buttonIndex < 0 || buttonIndex >= alert->NumberOfButtons())
        return false;
    // Taken off before the delegate runs, so an alert shown from within the answer becomes the
    // latest without this one beneath it.
    visible.pop_back();
    alert->m_Visible = false;
    if (alert->m_Delegate != nullptr)
        alert->m_Delegate->alertViewClickedButtonAtIndex(*alert, buttonIndex);
    delete alert;
    return true;
}

void AlertView::ResetForTesting()
{
    // Swapped out first because each destructor erases from the shared list, which would upset a
    // loop walking it.
    std::vector<AlertView*> visible;
    visible.swap(Alerts().m_Visible);
    for (AlertView* alert : visible)
        delete alert;
    Alerts().m_Shown.clear();
}
} // namespace UIKit
