#pragma once
// Views, view controllers and windows: what the shell builds at launch, kept as plain records
// (frames, hierarchy, visibility) since nothing is drawn by this layer. Main thread.

#include "Platform/UIKit/Geometry.h"

#include <vector>

namespace UIKit
{
class Screen;
class ViewController;

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();

    const Rect& Frame() const { return m_Frame; }
    void SetFrame(const Rect& frame) { m_Frame = frame; }
    Rect Bounds() const { return MakeRect(0.0f, 0.0f, m_Frame.size.width, m_Frame.size.height); }
    float ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(float scale) { m_ContentScaleFactor = scale; }
    bool Hidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // The hierarchy does not own its views; a view leaves its parent when destroyed.
    void AddSubview(View* view);
    void RemoveFromSuperview();
    View* Superview() const { return m_Superview; }
    const std::vector<View*>& Subviews() const { return m_Subviews; }

private:
    Rect m_Frame;
    float m_ContentScaleFactor = 1.0f;
    bool m_Hidden = false;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
};

class ViewController
{
public:
    virtual ~ViewController() = default;
    // Not owned.
    View* GetView() const { return m_View; }
    void SetView(View* view) { m_View = view; }

private:
    View* m_View = nullptr;
};

class Window : public View
{
public:
    // On the main screen.
    explicit Window(const Rect& frame);
    ~Window() override;

    Screen* GetScreen() const { return m_Screen; }
    void SetScreen(Screen* screen) { m_Screen = screen; }
    // Not owned; the controller's view becomes the window's only content.
    ViewController* RootViewController() const { return m_RootViewController; }
    void SetRootViewController(ViewController* controller);
    // Makes this the shared application's key window and shows it.
    void MakeKeyAndVisible();
    bool IsKeyWindow() const;

private:
    Screen* m_Screen;
    ViewController* m_RootViewController = nullptr;
};
} // namespace UIKit
