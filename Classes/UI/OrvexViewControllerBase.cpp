/*
 * Connects the platform's rotation, appearance and status bar calls to the engine. The rotation
 * handlers are plain functions put into a class record at run time: constructing a base controller
 * installs them, and a rotation then passes through the handler to the app controller and on to
 * the platform class's own handler. On OS 8 and later one size-transition handler does the work of
 * the older will/did pair. Interface orientations and engine orientation codes are separate
 * numberings, converted where one meets the other. Status bar answers are cached for the process,
 * and the concrete controllers differ in the orientations they allow.
 */
#include "Classes/UI/OrvexViewControllerBase.h"

#include "Classes/Orvex/ObjCRuntime.h"
#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <string>

namespace
{
const char* const kViewControllerBaseSource = "Classes/UI/OrvexViewControllerBase";

// Process-wide Info answers: -1 until read.
int s_StatusBarHidden = -1;
int s_StatusBarStyle = -1;

// The platform view controller's own handlers, which every shell handler ends with.
const UIKit::ObjectClass& PlatformClass()
{
    // The lookup starts at the platform class and not at the controller's own class, where it
    // would find the shell's handler again and recurse without end.
    return UIKit::ViewController::StaticClass();
}

void CallPlatformWillRotate(UIKit::ViewController& self, int to, double duration)
{
    // The null test lets the chain end quietly when no implementation is found. The cast must name
    // the signature the method was stored with, because calling through another function type is
    // undefined.
    if (auto implementation = PlatformClass().FindMethod(UIKit::Selector::kWillRotateToInterfaceOrientationDuration))
        reinterpret_cast<UIKit::WillRotateImplementation>(implementation)(self, to, duration);
}

void CallPlatformDidRotate(UIKit::ViewController& self, int from)
{
    if (auto implementation = PlatformClass().FindMethod(UIKit::Selector::kDidRotateFromInterfaceOrientation))
        reinterpret_cast<UIKit::DidRotateImplementation>(implementation)(self, from);
}

void CallPlatformWillTransition(UIKit::ViewController& self, UIKit::Size size, UIKit::TransitionCoordinator* coordinator)
{
    if (auto implementation =
            PlatformClass().FindMethod(UIKit::Selector::kViewWillTransitionToSizeWithTransitionCoordinator))
        reinterpret_cast<UIKit::WillTransitionImplementation>(implementation)(self, size, coordinator);
}

// Lays the view out at once; a controller without a view is skipped. For an OrvexView this is the
// moment a changed bounds size marks the surface for a rebuild.
void LayoutControllerView(UIKit::ViewController& self)
{
    if (UIKit::View* view = self.GetView())
        view->layoutSubviews();
}

void WillRotateToInterfaceOrientation(UIKit::ViewController& self, int toOrientation, double duration)
{
    // View animations go off for the rotation unless the engine wants the OS autorotation. The
    // did-rotate handler is the other half of this switch.
    UIKit::View::SetAnimationsEnabled(PlayerGetUseOSAutorotation());
    if (OrvexAppController* delegate = GetAppController())
        delegate->interfaceWillChangeOrientationTo(toOrientation);
    PostViewNotification(kOrvexInterfaceWillChangeOrientation);
    CallPlatformWillRotate(self, toOrientation, duration);
}

void DidRotateFromInterfaceOrientation(UIKit::ViewController& self, int fromOrientation)
{
    // Layout comes before the app controller is told, so a main view with new bounds is already
    // marked when the rotation is reported as finished.
    LayoutControllerView(self);
    if (OrvexAppController* delegate = GetAppController())
        delegate->interfaceDidChangeOrientationFrom(fromOrientation);
    PostViewNotification(kOrvexInterfaceDidChangeOrientation);
    // Passes true and not the engine's setting: this ends the switch made before the rotation, and
    // without it animations would stay off for a player that does not use the OS autorotation.
    UIKit::View::SetAnimationsEnabled(true);
    CallPlatformDidRotate(self, fromOrientation);
}

void ViewWillTransitionToSize(UIKit::ViewController& self, UIKit::Size size, UIKit::TransitionCoordinator* coordinator)
{
    // Read before the transition takes effect, so this is the orientation being left, as an engine
    // code.
    const int from = ConvertToOrvexScreenOrientation(self.InterfaceOrientation());
    // Without a coordinator the transform is all zero, which is no rotation.
    const UIKit::AffineTransform target =
        coordinator ? coordinator->TargetTransform() : UIKit::AffineTransform{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The callback delivers a size and no orientation, so the new one is derived by applying the
    // target transform to the old one.
    const int to = OrientationAfterTransform(from, target);

    UIKit::View::SetAnimationsEnabled(PlayerGetUseOSAutorotation());
    // The app controller takes interface orientations, so the engine code is converted back.
    if (OrvexAppController* delegate = GetAppController())
        delegate->interfaceWillChangeOrientationTo(ConvertToIosScreenOrientation(to));
    if (coordinator)
    {
        // The completion block may run after this function has returned. It therefore holds the
        // old orientation by value and the controller by bare pointer, which means the controller
        // must stay alive until the transition has finished.
        UIKit::ViewController* controller = &self;
        coordinator->AnimateAlongsideTransition(
            [](const UIKit::TransitionCoordinatorContext&) {},
            [controller, from](const UIKit::TransitionCoordinatorContext&)
            {
                // Same order as in the did-rotate handler: layout, then the app controller, then
                // animations back on.
                LayoutControllerView(*controller);
                if (OrvexAppController* delegate = GetAppController())
                    delegate->interfaceDidChangeOrientationFrom(ConvertToIosScreenOrientation(from));
                UIKit::View::SetAnimationsEnabled(true);
            });
    }
    CallPlatformWillTransition(self, size, coordinator);
}

// Erases the handler's type so that one kind of slot can hold the three signatures. Whoever
// fetches the method has to cast it back to the original type before calling it.
template <typename Implementation>
UIKit::MethodImplementation AsMethod(Implementation implementation)
{
    return reinterpret_cast<UIKit::MethodImplementation>(implementation);
}
} // namespace

void InstallRotationCallbacks(UIKit::ObjectClass& klass, UIKit::WillRotateImplementation willRotate,
                              UIKit::DidRotateImplementation didRotate,
                              UIKit::WillTransitionImplementation willTransition)
{
    // A rotation should reach the shell by one route; with both installed, the app controller
    // could hear of the same rotation twice. Passing a null willTransition selects the older pair
    // on newer systems too.
    if (os80OrNewer && willTransition)
    {
        ObjCSetKnownInstanceMethod(klass, UIKit::Selector::kViewWillTransitionToSizeWithTransitionCoordinator,
                                   AsMethod(willTransition));
        return;
    }
    ObjCSetKnownInstanceMethod(klass, UIKit::Selector::kWillRotateToInterfaceOrientationDuration, AsMethod(willRotate));
    ObjCSetKnownInstanceMethod(klass, UIKit::Selector::kDidRotateFromInterfaceOrientation, AsMethod(didRotate));
}

void InstallDefaultRotationCallbacks(UIKit::ObjectClass& klass)
{
    InstallRotationCallbacks(klass, &WillRotateToInterfaceOrientation, &DidRotateFromInterfaceOrientation,
                             &ViewWillTransitionToSize);
}

void RequestAttemptRotation()
{
    UIKit::ViewController::AttemptRotationToDeviceOrientation();
}

void ResetViewControllerCachesForTesting()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}

// --- OrvexViewControllerBase ---

OrvexViewControllerBase::OrvexViewControllerBase()
{
    // StaticClass names the base's own record even while a derived controller is being built, so
    // handlers that a subclass installs on its own record are left alone.
    InstallDefaultRotationCallbacks(StaticClass());
}

UIKit::ObjectClass& OrvexViewControllerBase::StaticClass()
{
    // Asking for the parent's record here builds the parent first, so the class chain is complete
    // whichever class is used first.
    static UIKit::ObjectClass s_Class("OrvexViewControllerBase", &UIKit::ViewController::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& OrvexViewControllerBase::GetClass() const
{
    return StaticClass();
}

bool OrvexViewControllerBase::prefersStatusBarHidden()
{
    // 0 and 1 are both real answers, so a negative value marks the setting as not yet read.
    if (s_StatusBarHidden < 0)
        s_StatusBarHidden = Foundation::Bundle::Main().StatusBarHidden() ? 1 : 0;
    return s_StatusBarHidden != 0;
}

int OrvexViewControllerBase::preferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        const std::string style = Foundation::Bundle::Main().StatusBarStyle();
        // A style outside these two names gives 0; "UIStatusBarStyleDefault" is one example.
        s_StatusBarStyle =
            (style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent") ? 1 : 0;
    }
    return s_StatusBarStyle;
}

void OrvexViewControllerBase::viewWillAppear(bool animated)
{
    UIKit::ViewController::viewWillAppear(animated);
    PostViewNotification(kOrvexViewWillAppear);
}

void OrvexViewControllerBase::viewDidAppear(bool animated)
{
    UIKit::ViewController::viewDidAppear(animated);
    PostViewNotification(kOrvexViewDidAppear);
}

void OrvexViewControllerBase::viewWillDisappear(bool animated)
{
    UIKit::ViewController::viewWillDisappear(animated);
    PostViewNotification(kOrvexViewWillDisappear);
}

void OrvexViewControllerBase::viewDidDisappear(bool animated)
{
    UIKit::ViewController::viewDidDisappear(animated);
    PostViewNotification(kOrvexViewDidDisappear);
}

// --- The auto-rotating controller ---

UIKit::ObjectClass& OrvexDefaultViewController::StaticClass()
{
    static UIKit::ObjectClass s_Class("OrvexDefaultViewController", &OrvexViewControllerBase::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& OrvexDefaultViewController::GetClass() const
{
    return StaticClass();
}

unsigned OrvexDefaultViewController::supportedInterfaceOrientations()
{
    // With a fixed orientation the matching fixed controller is the one to use; this one asks the
    // engine for its set and has no orientation of its own.
    if (!PlayerIsAutorotationRequested())
        Foundation::RaiseAssertionFailure("-[OrvexDefaultViewController supportedInterfaceOrientations]",
                                          kViewControllerBaseSource, 96,
                                          "OrvexDefaultViewController should be used only if orvex is set to autorotate");
    unsigned mask = 0;
    // Bit n stands for interface orientation n, so bit 0 stays clear. With orientations 1 and 3
    // enabled the mask is 2 + 8 = 10; with none enabled it is 0.
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (PlayerIsOrientationEnabled(orientation))
            mask |= 1u << orientation;
    return mask;
}

// --- The fixed controllers ---

#define ORVEX_FIXED_VIEW_CONTROLLER(ClassName, orientation)                                                      \
    ClassName::ClassName()                                                                                     \
    {                                                                                                          \
        SetInterfaceOrientation(orientation);                                                                  \
    }                                                                                                          \
    UIKit::ObjectClass& ClassName::StaticClass()                                                               \
    {                                                                                                          \
        static UIKit::ObjectClass s_Class(#ClassName, &OrvexViewControllerBase::StaticClass());                \
        return s_Class;                                                                                        \
    }                                                                                                          \
    UIKit::ObjectClass& ClassName::GetClass() const                                                            \
    {                                                                                                          \
        return StaticClass();                                                                                  \
    }

// Each number has to match the bit in that class's supportedInterfaceOrientations: landscape right
// starts in 3 and allows 1 << 3, landscape left starts in 4 and allows 1 << 4. A mismatch would
// start a controller in an orientation it does not support.
ORVEX_FIXED_VIEW_CONTROLLER(OrvexPortraitOnlyViewController, 1)
ORVEX_FIXED_VIEW_CONTROLLER(OrvexPortraitUpsideDownOnlyViewController, 2)
ORVEX_FIXED_VIEW_CONTROLLER(OrvexLandscapeRightOnlyViewController, 3)
ORVEX_FIXED_VIEW_CONTROLLER(OrvexLandscapeLeftOnlyViewController, 4)

#undef ORVEX_FIXED_VIEW_CONTROLLER
