/*
 * Carries a view controller through interface rotations. AttemptRotationToDeviceOrientation checks
 * whether the key window's root controller may follow the device, and RotateToInterfaceOrientation
 * then sends the messages before the change, applies the new geometry and sends those after it.
 * The messages are looked up in the class record, so a record with its own slots replaces the
 * empty base handlers. Interface orientations are 1 to 4, and a stored 0 means that none has been
 * chosen yet.
 */
#include "Platform/UIKit/ViewController.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <cmath>
#include <cstdlib>

namespace UIKit
{
namespace
{
int s_AttemptRotationCount = 0;

// The kit's own rotation messages do nothing: nothing is drawn, and the kit moves the view itself.
void BaseWillRotate(ViewController&, int, double) {}
void BaseDidRotate(ViewController&, int) {}
// The address of this function is also a marker: RotateToInterfaceOrientation compares the slot it
// finds with it to learn whether a class brought its own handler.
void BaseWillTransition(ViewController&, Size, TransitionCoordinator*) {}

ObjectClass* MakeViewControllerClass()
{
    auto* controllerClass = new ObjectClass("ViewController", nullptr);
    controllerClass->SetOwnMethod(Selector::kWillRotateToInterfaceOrientationDuration,
                                  reinterpret_cast<MethodImplementation>(&BaseWillRotate), "v@:id");
    controllerClass->SetOwnMethod(Selector::kDidRotateFromInterfaceOrientation,
                                  reinterpret_cast<MethodImplementation>(&BaseDidRotate), "v@:i");
    controllerClass->SetOwnMethod(Selector::kViewWillTransitionToSizeWithTransitionCoordinator,
                                  reinterpret_cast<MethodImplementation>(&BaseWillTransition),
                                  "v@:{Size=ff}@");
    return controllerClass;
}

// The screen rotation of each interface orientation, in the coordinator's sense.
float OrientationAngle(int orientation)
{
    const float halfPi = 1.5707964f;
    switch (orientation)
    {
    case 2:
        return 2.0f * halfPi;
    case 3:
        return halfPi;
    case 4:
        return -halfPi;
    default:
        return 0.0f;
    }
}

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

bool SystemVersionAtLeast8()
{
    // atoi stops at the first character that is not a digit, so "7.1" counts as 7. Text that does
    // not start with a number gives 0 and counts as older.
    return std::atoi(Device::Current().SystemVersion().c_str()) >= 8;
}
} // namespace

TransitionCoordinator::TransitionCoordinator(const AffineTransform& targetTransform)
{
    m_Context.m_TargetTransform = targetTransform;
}

TransitionCoordinator::~TransitionCoordinator() = default;

bool TransitionCoordinator::AnimateAlongsideTransition(Block animation, Block completion)
{
    // Empty blocks are dropped here, so the run loops can call each stored block without a test.
    if (animation)
        m_Animations.push_back(std::move(animation));
    if (completion)
        m_Completions.push_back(std::move(completion));
    return true;
}

void TransitionCoordinator::RunAnimations()
{
    // Moved out first: a block may add further blocks.
    std::vector<Block> animations;
    // Blocks added while these run land in the emptied member and wait for the next call, which
    // Complete makes.
    animations.swap(m_Animations);
    for (Block& block : animations)
        block(m_Context);
}

void TransitionCoordinator::Complete()
{
    // Picks up animations added since the last run, so they still come before the completions.
    RunAnimations();
    std::vector<Block> completions;
    completions.swap(m_Completions);
    for (Block& block : completions)
        block(m_Context);
}

AffineTransform TransformBetweenInterfaceOrientations(int from, int to)
{
    if (from < 1 || from > 4 || to < 1 || to > 4 || from == to)
        return AffineTransformIdentity();
    // The difference is folded to the shorter way round. From 4 to 2 it is pi + pi/2 = 3pi/2,
    // which becomes -pi/2. The tolerance of 0.001 leaves half turns alone, where rounding could
    // otherwise flip the sign.
    float angle = OrientationAngle(to) - OrientationAngle(from);
    const float pi = 3.1415927f;
    if (angle > pi + 0.001f)
        angle -= 2.0f * pi;
    else if (angle < -pi - 0.001f)
        angle += 2.0f * pi;
    AffineTransform t = AffineTransformMakeRotation(angle);
    // Exact quarter turns: the rounding of sin and cos would leave 1e-8 where 0 belongs.
    t.a = std::round(t.a);
    t.b = std::round(t.b);
    t.c = std::round(t.c);
    t.d = std::round(t.d);
    return t;
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

ObjectClass& ViewController::StaticClass()
{
    static ObjectClass* s_Class = MakeViewControllerClass();
    return *s_Class;
}

ObjectClass& ViewController::GetClass() const
{
    return StaticClass();
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

unsigned ViewController::supportedInterfaceOrientations()
{
    if (Device::Current().Idiom() == UserInterfaceIdiom::kPad)
        return kOrientationMaskAll;
    // Devices other than the pad leave out upside-down portrait by default.
    return kOrientationMaskAll & ~unsigned(kOrientationMaskPortraitUpsideDown);
}

bool ViewController::shouldAutorotate()
{
    return true;
}

bool ViewController::prefersStatusBarHidden()
{
    return false;
}

int ViewController::preferredStatusBarStyle()
{
    return 0;
}

int ViewController::ChooseInterfaceOrientation()
{
    const unsigned mask = supportedInterfaceOrientations();
    Application* application = Application::Shared();
    const int statusBar = application != nullptr ? application->StatusBarOrientation() : 1;
    // The status bar's orientation is tried first, then the rest in a fixed order of preference.
    // Bit n of the mask stands for orientation n: with a mask of 24 (orientations 3 and 4) and the
    // status bar at 1, both tries of 1 fail and 3 is chosen.
    const int candidates[] = {statusBar, 1, 3, 4, 2};
    for (int candidate : candidates)
        if (candidate >= 1 && candidate <= 4 && (mask & (1u << candidate)) != 0)
            return candidate;
    // Reached when the mask allows none of the four; the result is still within 1 to 4.
    return statusBar >= 1 && statusBar <= 4 ? statusBar : 1;
}

// The first call fixes the answer. Later calls return the stored value until a rotation replaces
// it, even if the supported mask has changed since.
int ViewController::InterfaceOrientation() const
{
    // The choice asks the (non-const) virtual answer; it changes nothing visible but this field.
    if (m_InterfaceOrientation == 0)
        m_InterfaceOrientation = const_cast<ViewController*>(this)->ChooseInterfaceOrientation();
    return m_InterfaceOrientation;
}

// The slot holds an untyped function pointer, so an implementation must have exactly the signature
// it is cast back to here. The two methods below work the same way.
void ViewController::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    if (MethodImplementation implementation =
            GetClass().FindMethod(Selector::kWillRotateToInterfaceOrientationDuration))
        reinterpret_cast<WillRotateImplementation>(implementation)(*this, toOrientation, duration);
}

void ViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    if (MethodImplementation implementation =
            GetClass().FindMethod(Selector::kDidRotateFromInterfaceOrientation))
        reinterpret_cast<DidRotateImplementation>(implementation)(*this, fromOrientation);
}

void ViewController::viewWillTransitionToSize(Size size, TransitionCoordinator* coordinator)
{
    if (MethodImplementation implementation =
            GetClass().FindMethod(Selector::kViewWillTransitionToSizeWithTransitionCoordinator))
        reinterpret_cast<WillTransitionImplementation>(implementation)(*this, size, coordinator);
}

bool ViewController::RotateToInterfaceOrientation(int orientation, double duration)
{
    if (orientation < 1 || orientation > 4 || orientation == InterfaceOrientation())
        return false;
    // The check above has called InterfaceOrientation, so the field is no longer 0 here.
    const int from = m_InterfaceOrientation;
    Window* window = m_View != nullptr ? m_View->GetWindow() : nullptr;
    const bool isRoot = window != nullptr && window->RootViewController() == this;
    Size size = isRoot ? window->Bounds().size : (m_View != nullptr ? m_View->Bounds().size : Size());
    // Width and height swap only between portrait and landscape: 320 by 480 becomes 480 by 320
    // from 1 to 3, while 3 to 4 keeps the size. It is worked out before anything changes, because
    // the size-transition message announces it in advance.
    if (IsLandscape(from) != IsLandscape(orientation))
        size = Size{size.height, size.width};

    auto applyRotation = [&]()
    {
        // Stored before any geometry changes, so layout code that asks this controller already
        // gets the new orientation.
        m_InterfaceOrientation = orientation;
        if (isRoot)
        {
            const Rect frame = window->Frame();
            window->SetFrame(MakeRect(frame.origin.x, frame.origin.y, size.width, size.height));
            // The window is resized first, because the root view takes its frame from the window's
            // new bounds. m_View cannot be null here, since isRoot needs a window found through
            // it.
            m_View->SetFrame(window->Bounds());
        }
        else if (m_View != nullptr)
        {
            const Rect bounds = m_View->Bounds();
            // SetBounds keeps the centre, so a view that is not the window's root changes size
            // around its middle.
            m_View->SetBounds(MakeRect(bounds.origin.x, bounds.origin.y, size.width, size.height));
        }
        if (Application* application = Application::Shared())
            application->SetStatusBarOrientation(orientation);
        if (isRoot)
            window->LayoutIfNeeded();
        else if (m_View != nullptr)
            m_View->LayoutIfNeeded();
    };

    if (SystemVersionAtLeast8())
    {
        // Controllers that never took the size-transition message still get the older pair.
        const bool legacy =
            GetClass().FindMethod(Selector::kViewWillTransitionToSizeWithTransitionCoordinator) ==
            reinterpret_cast<MethodImplementation>(&BaseWillTransition);
        // The coordinator lives on the stack, so handlers may use the pointer only until this
        // rotation ends. They can add blocks to it during the messages.
        TransitionCoordinator coordinator(TransformBetweenInterfaceOrientations(from, orientation));
        viewWillTransitionToSize(size, &coordinator);
        if (legacy)
            willRotateToInterfaceOrientation(orientation, duration);
        applyRotation();
        // Runs after the new geometry is in place, so the blocks see the final sizes. The
        // completions wait until the older did-rotate message has gone out.
        coordinator.RunAnimations();
        if (legacy)
            didRotateFromInterfaceOrientation(from);
        coordinator.Complete();
    }
    else
    {
        willRotateToInterfaceOrientation(orientation, duration);
        applyRotation();
        didRotateFromInterfaceOrientation(from);
    }
    return true;
}

void ViewController::AttemptRotationToDeviceOrientation()
{
    // Counted before any check, so attempts that lead to no rotation count as well.
    ++s_AttemptRotationCount;
    Application* application = Application::Shared();
    Window* window = application != nullptr ? application->KeyWindow() : nullptr;
    ViewController* root = window != nullptr ? window->RootViewController() : nullptr;
    if (root == nullptr)
        return;
    const int orientation = Device::Current().Orientation();
    // A device orientation outside 1 to 4 matches no interface orientation and ends the attempt.
    if (orientation < 1 || orientation > 4 || orientation == root->InterfaceOrientation())
        return;
    unsigned mask = root->supportedInterfaceOrientations();
    // Both the controller and the delegate must allow the orientation. Masks of 30 and 24 combine
    // to 24, which refuses orientation 2 (bit value 4) and accepts 3 (bit value 8).
    if (ApplicationDelegate* delegate = application->Delegate())
        mask &= delegate->supportedInterfaceOrientationsForWindow(*application, window);
    // shouldAutorotate is asked only once the mask has allowed the orientation.
    if ((mask & (1u << orientation)) == 0 || !root->shouldAutorotate())
        return;
    root->RotateToInterfaceOrientation(orientation);
}

int ViewController::AttemptRotationCount()
{
    return s_AttemptRotationCount;
}

void ViewController::ResetAttemptRotationCount()
{
    s_AttemptRotationCount = 0;
}
} // namespace UIKit
