/*
 * Keeps a window's root controller, its content view, and the shared application's key window and
 * status-bar orientation in step. Swapping the root takes the old view out, turns the interface to
 * an orientation the new controller supports, then fits the new view to the window's bounds and
 * adds it. Appearance messages go around these steps when the window is visible; a hidden window
 * leaves the appear messages to MakeKeyAndVisible. Each use of the shared application allows for
 * there being none.
 */
#include "Platform/UIKit/Window.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

namespace UIKit
{
Window::Window(const Rect& frame) : View(frame), m_Screen(Screen::Main())
{
    // A window shows only once it is made key and visible.
    SetHidden(true);
}

Window::~Window()
{
    // The application may still point at this window as key, so that pointer is cleared before the
    // window goes.
    Application* application = Application::Shared();
    if (application != nullptr && application->KeyWindow() == this)
        application->SetKeyWindow(nullptr);
}

void Window::SetRootViewController(ViewController* controller)
{
    if (controller == m_RootViewController)
    {
        // No appearance change; the controller's view (it may have been swapped) is the content.
        if (controller != nullptr && controller->GetView() != nullptr &&
            controller->GetView()->Superview() != this)
        {
            controller->GetView()->SetFrame(Bounds());
            AddSubview(controller->GetView());
        }
        return;
    }
    const bool visible = !Hidden();
    ViewController* old = m_RootViewController;
    if (old != nullptr && visible)
        old->viewWillDisappear(false);
    if (old != nullptr && old->GetView() != nullptr && old->GetView()->Superview() == this)
        old->GetView()->RemoveFromSuperview();
    if (old != nullptr && visible)
        old->viewDidDisappear(false);
    m_RootViewController = controller;
    if (controller == nullptr)
        return;
    // Comes before the view is sized: a turn between portrait and landscape swaps the window's
    // width and height, and the view has to fit the turned window.
    TurnToSupportedOrientation(*controller);
    if (visible)
        controller->viewWillAppear(false);
    if (controller->GetView() != nullptr)
    {
        controller->GetView()->SetFrame(Bounds());
        AddSubview(controller->GetView());
    }
    if (visible)
        controller->viewDidAppear(false);
}

void Window::TurnToSupportedOrientation(ViewController& controller)
{
    Application* application = Application::Shared();
    const int current = application != nullptr ? application->StatusBarOrientation() : 1;
    unsigned mask = controller.supportedInterfaceOrientations();
    if (application != nullptr && application->Delegate() != nullptr)
        mask &= application->Delegate()->supportedInterfaceOrientationsForWindow(*application, this);
    if (mask == 0 || (current >= 1 && current <= 4 && (mask & (1u << current)) != 0))
    {
        // Nothing to turn to (or no need): the controller shows what the window shows.
        if (current >= 1 && current <= 4)
            controller.SetInterfaceOrientation(current);
        return;
    }
    // Bit n of the mask stands for orientation n. A landscape-only mask of 24 (bits 3 and 4) with
    // current 1 skips candidate 1 and takes 3, and a 320 x 480 frame becomes 480 x 320.
    int target = current;
    for (int candidate : {1, 3, 4, 2})
    {
        if ((mask & (1u << candidate)) != 0)
        {
            target = candidate;
            break;
        }
    }
    controller.SetInterfaceOrientation(target);
    auto isLandscape = [](int o) { return o == 3 || o == 4; };
    if (isLandscape(target) != isLandscape(current))
    {
        const Rect frame = Frame();
        SetFrame(MakeRect(frame.origin.x, frame.origin.y, frame.size.height, frame.size.width));
    }
    if (application != nullptr)
        application->SetStatusBarOrientation(target);
}

void Window::MakeKeyAndVisible()
{
    // Read before SetHidden(false) changes it, so a second call on a visible window sends no
    // appearance messages.
    const bool appearing = Hidden() && m_RootViewController != nullptr;
    if (appearing)
        m_RootViewController->viewWillAppear(false);
    SetHidden(false);
    if (Application* application = Application::Shared())
        application->SetKeyWindow(this);
    if (appearing)
        m_RootViewController->viewDidAppear(false);
}

bool Window::IsKeyWindow() const
{
    Application* application = Application::Shared();
    return application != nullptr && application->KeyWindow() == this;
}
} // namespace UIKit
