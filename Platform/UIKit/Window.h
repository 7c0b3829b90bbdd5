#pragma once
// Windows: the views at the root of what the shell shows, with a root view controller whose view
// becomes their content. Kept as records (frames, hierarchy, visibility) since nothing is drawn by
// this layer. Includes the view and view-controller headers, which most users of windows need.
// Main thread.

#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

namespace UIKit
{
class Screen;

class Window : public View
{
public:
    // On the main screen.
    explicit Window(const Rect& frame);
    ~Window() override;

    Screen* GetScreen() const { return m_Screen; }
    void SetScreen(Screen* screen) { m_Screen = screen; }
    // Not owned; the controller's view becomes the window's content with the window's bounds.
    // The interface turns to what the new root supports, as the platform does, without rotation
    // messages: when its orientations (and the application delegate's for this window) leave out
    // the status-bar orientation, the first it supports of portrait, landscape right, landscape
    // left, upside down becomes its interface orientation and the status-bar orientation, and the
    // window's size turns when landscape-ness changes; otherwise it shows the status-bar
    // orientation. When the window is visible the old controller gets the disappear messages and
    // the new one the appear messages (not animated).
    ViewController* RootViewController() const { return m_RootViewController; }
    void SetRootViewController(ViewController* controller);
    // Makes this the shared application's key window and shows it (the root controller's
    // appear messages the first time).
    void MakeKeyAndVisible();
    bool IsKeyWindow() const;
    Window* GetWindow() override { return this; }

private:
    void TurnToSupportedOrientation(ViewController& controller);

    Screen* m_Screen;
    ViewController* m_RootViewController = nullptr;
};
} // namespace UIKit
