#include "Platform/UIKit/Window.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>

namespace UIKit
{
View::View(const Rect& frame) : m_Frame(frame) {}

View::~View()
{
    RemoveFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
}

void View::AddSubview(View* view)
{
    if (view == nullptr || view == this)
        return;
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

Window::Window(const Rect& frame) : View(frame), m_Screen(Screen::Main())
{
    // A window shows only once it is made key and visible.
    SetHidden(true);
}

Window::~Window()
{
    Application* application = Application::Shared();
    if (application != nullptr && application->KeyWindow() == this)
        application->SetKeyWindow(nullptr);
}

void Window::SetRootViewController(ViewController* controller)
{
    if (m_RootViewController != nullptr && m_RootViewController->GetView() != nullptr &&
        m_RootViewController->GetView()->Superview() == this)
        m_RootViewController->GetView()->RemoveFromSuperview();
    m_RootViewController = controller;
    if (controller != nullptr && controller->GetView() != nullptr)
    {
        controller->GetView()->SetFrame(Bounds());
        AddSubview(controller->GetView());
    }
}

void Window::MakeKeyAndVisible()
{
    SetHidden(false);
    if (Application* application = Application::Shared())
        application->SetKeyWindow(this);
}

bool Window::IsKeyWindow() const
{
    Application* application = Application::Shared();
    return application != nullptr && application->KeyWindow() == this;
}
} // namespace UIKit
