// The view handling of the application controller: the user interface built at launch, the game
// shown at the first start, rotations followed, and the engine's orientation requests carried out
// at the start of each repaint.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellStandIns.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvexView.h"
#include "Classes/UI/OrvexViewControllerBase.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/QuartzCore/Transaction.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

namespace
{
const char* const kViewHandlingSource = "Classes/UI/OrvexAppController+ViewHandling";

// Pixels per point of the main screen: the native scale where the screen answers it, otherwise the
// ordinary scale, and 1 when there is no screen.
float MainScreenNativeScale()
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    if (!screen)
        return 1.0f;
    return screen->RespondsToNativeScale() ? screen->NativeScale() : screen->Scale();
}
} // namespace

OrvexView* OrvexAppController::createOrvexView()
{
    return OrvexView::initFromMainScreen();
}

UIKit::ViewController* OrvexAppController::createAutorotatingOrvexViewController()
{
    return new OrvexDefaultViewController();
}

// Makes a new controller on each call and keeps none; createRootViewControllerForOrientation
// stores the result so that each orientation gets a single one.
UIKit::ViewController* OrvexAppController::createOrvexViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
    case 1: return new OrvexPortraitOnlyViewController();
    case 2: return new OrvexPortraitUpsideDownOnlyViewController();
    case 3: return new OrvexLandscapeRightOnlyViewController();
    case 4: return new OrvexLandscapeLeftOnlyViewController();
    default: break;
    }
    Foundation::RaiseAssertionFailure("-[OrvexAppController(ViewHandling) createOrvexViewControllerForOrientation:]",
                                      kViewHandlingSource, 49, "bad UIInterfaceOrientation provided");
}

UIKit::ViewController* OrvexAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation == 0)
        Foundation::RaiseAssertionFailure(
            "-[OrvexAppController(ViewHandling) createRootViewControllerForOrientation:]", kViewHandlingSource, 55,
            "Bad UIInterfaceOrientation provided");
    // Only 1..4 have a slot; others meet the check of the creation.
    if (orientation < 1 || orientation > 4)
        return createOrvexViewControllerForOrientation(orientation);
    // A reference into the table, so the assignment below fills the slot itself. Later requests
    // for the same orientation answer the same controller, which the pointer comparisons with
    // m_RootController rely on.
    UIKit::ViewController*& slot = m_ViewControllerForOrientation[orientation];
    if (!slot)
        slot = createOrvexViewControllerForOrientation(orientation);
    return slot;
}

UIKit::ViewController* OrvexAppController::createRootViewController()
{
    UIKit::ViewController* controller = nullptr;
    if (PlayerIsAutorotationRequested())
    {
        // Slot 0 belongs to the autorotating controller; 1 to 4 hold the fixed ones. Being the
        // root controller from slot 0 is how the other methods tell that autorotation is in force.
        UIKit::ViewController*& slot = m_ViewControllerForOrientation[0];
        if (!slot)
            slot = createAutorotatingOrvexViewController();
        controller = slot;
    }
    else
    {
        controller = createRootViewControllerForOrientation(ConvertToIosScreenOrientation(PlayerGetRequestedOrientation()));
    }
    // 0 means that no orientation is known yet. The first controller made supplies it; later
    // calls, such as the switch back to autorotation, leave the current value alone, as
    // handleStartupOrientation would raise its assertion.
    if (m_CurOrientation == 0)
        handleStartupOrientation(controller->InterfaceOrientation());
    return controller;
}

void OrvexAppController::handleStartupOrientation(int orientation)
{
    if (m_CurOrientation != 0)
        Foundation::RaiseAssertionFailure("-[OrvexAppController(ViewHandling) handleStartupOrientation:]",
                                          kViewHandlingSource, 25,
                                          "handleStartupOrientation should be called only before orientation is known");
    m_CurOrientation = orientation;
    if (m_OrvexView)
    {
        // A previous orientation of 0 makes the view take the new one directly instead of turning
        // from an old one. didRotate then rebuilds the surface if a layout has asked for it.
        m_OrvexView->willRotateToOrientation(orientation, 0);
        m_OrvexView->didRotate();
    }
}

void OrvexAppController::willStartWithViewController(UIKit::ViewController*)
{
    // m_OrvexView and m_RootController must both be set by now: the view becomes the root view and
    // is given to the member controller, not to the argument.
    m_OrvexView->SetContentScaleFactor(MainScreenNativeScale());
    m_OrvexView->SetAutoresizingMask(UIKit::kAutoresizingFlexibleWidth | UIKit::kAutoresizingFlexibleHeight);
    m_RootView = m_OrvexView;
    m_RootController->SetView(m_RootView);
    m_RootController->SetWantsFullScreenLayout(true);
}

void OrvexAppController::willTransitionToViewController(UIKit::ViewController* toController,
                                                        UIKit::ViewController* fromController)
{
    // The old controller lets go of the view before the new one takes it, so that two controllers
    // never hold the same view. When both are the same controller, the view is taken away and
    // given back.
    if (fromController)
        fromController->SetView(nullptr);
    toController->SetView(m_RootView);
}

void OrvexAppController::transitionToViewController(UIKit::ViewController* controller)
{
    // Runs while m_RootController still names the old controller, which has to give up the view;
    // only then is the member replaced.
    willTransitionToViewController(controller, m_RootController);
    m_RootController = controller;
    m_Window->SetRootViewController(controller);
    // Laid out at once rather than at the next pass: if the bounds have changed, the view marks
    // its surface for a rebuild, and the didRotate that follows in orientInterface acts on that
    // mark.
    m_RootView->layoutSubviews();
}

void OrvexAppController::interfaceWillChangeOrientationTo(int orientation)
{
    // Kept before the member is overwritten, since the view needs both ends of the rotation to
    // turn its content orientation.
    const int previous = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_OrvexView)
        m_OrvexView->willRotateToOrientation(orientation, previous);
}

void OrvexAppController::interfaceDidChangeOrientationFrom(int)
{
    if (m_OrvexView)
        m_OrvexView->didRotate();
}

void OrvexAppController::createUI()
{
    const char* const method = "-[OrvexAppController(ViewHandling) createUI]";
    if (!m_OrvexView)
        Foundation::RaiseAssertionFailure(method, kViewHandlingSource, 111, "_orvexView should be inited at this point");
    if (!m_Window)
        Foundation::RaiseAssertionFailure(method, kViewHandlingSource, 112, "_window should be inited at this point");

    // Must be stored before willStartWithViewController, which works on the member. It may also
    // set the startup orientation through handleStartupOrientation.
    m_RootController = createRootViewController();
    willStartWithViewController(m_RootController);

    if (!m_RootView)
        Foundation::RaiseAssertionFailure(method, kViewHandlingSource, 118, "_rootView  should be inited at this point");
    if (!m_RootController)
        Foundation::RaiseAssertionFailure(method, kViewHandlingSource, 119,
                                          "_rootController should be inited at this point");

    m_Window->MakeKeyAndVisible();
    // Animations stay off while the splash screen is up; showGameUI turns them on again at its
    // end.
    UIKit::View::SetAnimationsEnabled(false);
    ShowSplashScreen(m_Window);
    ShowActivityIndicator(SplashScreen::Instance(), Foundation::Bundle::Main().LoadingActivityIndicatorStyle());
}

void OrvexAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // Done before engineReady is raised below: with that flag already up, the rebuild would also
    // repaint a frame of its own.
    m_OrvexView->recreateGLESSurface();

    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    engineReady = true;

    // The first frame is drawn but not shown.
    skipPresent = true;
    // A paused player draws nothing here. skipPresent is lowered again either way, so that later
    // frames can be shown.
    if (!PlayerIsPaused())
        RepaintFrame();
    skipPresent = false;

    repaint();
    UIKit::View::SetAnimationsEnabled(true);
    // No crash-report SDK here to tell that the view has loaded.
}

void OrvexAppController::orientInterface(int orientation)
{
    // Nothing to do only if the orientation is the same and a fixed controller is already the
    // root. With orientation 3 under the autorotating controller, a request for 3 still goes on,
    // to swap in the controller that allows 3 alone.
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0])
        return;
    // Before engineReady is set the engine is not told; the view and controller still turn.
    if (engineReady)
        PlayerOrientationChanged();
    // Start and finish enclose the whole change. The early return above comes before the start, so
    // the two calls stay paired.
    KeyboardStartReorientation();
    // Groups the layer changes made by the steps below, so that they take effect together at the
    // commit.
    QuartzCore::Transaction::Begin();

    const int previous = m_CurOrientation;
    interfaceWillChangeOrientationTo(orientation);
    // The order of these three steps matters: the view first takes its new content orientation,
    // the swap then lays it out and marks a changed size, and the last step rebuilds the marked
    // surface. Going from 1 to 3 on a screen that turns its bounds, the rebuild would find no mark
    // if it came before the swap.
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(previous);
    if (UIKit::Application* application = UIKit::Application::Shared())
        application->SetStatusBarOrientation(orientation);

    QuartzCore::Transaction::Commit();
    KeyboardFinishReorientation();
}

void OrvexAppController::orientOrvex(int orientation)
{
    // A request above 4 becomes portrait. 0 passes through unchanged and has no controller: it
    // raises the assertion in createRootViewControllerForOrientation when the change goes ahead.
    orientInterface(ConvertToIosScreenOrientation(orientation));
}

void OrvexAppController::checkOrientationRequest()
{
    if (PlayerIsAutorotationRequested())
    {
        // The null test matters: with no root controller and slot 0 still empty, two null pointers
        // would compare equal and look like autorotation already in force.
        if (m_RootController && m_RootController == m_ViewControllerForOrientation[0])
            return;
        transitionToViewController(createRootViewController());
        // Asked for after the swap, when the autorotating controller is the root. Later repaints
        // return above, so this happens once per switch to autorotation.
        RequestAttemptRotation();
        return;
    }
    // Cheap to repeat on each repaint: orientInterface returns at once while the requested fixed
    // orientation is already in place.
    orientOrvex(PlayerGetRequestedOrientation());
}
