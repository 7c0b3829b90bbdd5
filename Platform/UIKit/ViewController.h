#pragma once
// View controllers: the view they manage, appearance messages, the orientations they support and
// the rotation messages. The three rotation messages are class slots (ObjectClass.h): the kit's
// view-controller class holds do-nothing implementations, subclasses add or replace theirs at run
// time, and the kit sends them through the slot found for the object's class. Rotations are
// driven by the kit (RotateToInterfaceOrientation, AttemptRotationToDeviceOrientation): from
// system version 8 on with the will-transition message and a transition coordinator, before that
// with will-rotate and did-rotate. Main thread.

#include "Platform/UIKit/Geometry.h"

#include <functional>
#include <vector>

namespace UIKit
{
class ObjectClass;
class View;
class ViewController;

// What animate-alongside blocks get; nothing animates here, so it only tells the target.
struct TransitionCoordinatorContext
{
    AffineTransform m_TargetTransform;
    bool m_Cancelled = false;
};

// Carries a size transition: its target transform (the rotation from the old interface
// orientation to the new one) and the blocks to run alongside and after it.
class TransitionCoordinator
{
public:
    using Block = std::function<void(const TransitionCoordinatorContext&)>;

    explicit TransitionCoordinator(const AffineTransform& targetTransform);
    ~TransitionCoordinator();
    TransitionCoordinator(const TransitionCoordinator&) = delete;
    TransitionCoordinator& operator=(const TransitionCoordinator&) = delete;

    AffineTransform TargetTransform() const { return m_Context.m_TargetTransform; }
    // Keeps both blocks (either may be empty); answers true, as the platform does for a transition
    // that is animated.
    bool AnimateAlongsideTransition(Block animation, Block completion);
    // Runs the animations, then the completions, each once, in the order they were given (the kit
    // does it when the transition ends; tests may do it by hand).
    void RunAnimations();
    void Complete();
    std::size_t PendingCompletionCount() const { return m_Completions.size(); }

private:
    TransitionCoordinatorContext m_Context;
    std::vector<Block> m_Animations;
    std::vector<Block> m_Completions;
};

// The implementation types of the rotation slots (interface orientations 0 to 4).
using WillRotateImplementation = void (*)(ViewController& self, int toOrientation, double duration);
using DidRotateImplementation = void (*)(ViewController& self, int fromOrientation);
using WillTransitionImplementation = void (*)(ViewController& self, Size size,
                                              TransitionCoordinator* coordinator);

// The rotation transform from one interface orientation to another, as a transition coordinator
// answers it (a multiple of 90 degrees; identity for the same or an unknown orientation).
AffineTransform TransformBetweenInterfaceOrientations(int from, int to);

class ViewController
{
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The kit's class record, "ViewController", with the do-nothing rotation implementations.
    static ObjectClass& StaticClass();
    // The class of this object; subclasses with class slots of their own override it.
    virtual ObjectClass& GetClass() const;

    // Not owned.
    View* GetView() const { return m_View; }
    void SetView(View* view) { m_View = view; }

    // Appearance messages (the kit sends them when the controller's view enters or leaves a
    // visible window as its root; the base does nothing).
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

    // Orientation answers. Defaults: all but upside down on a phone, all on a tablet; YES; NO; 0.
    virtual unsigned supportedInterfaceOrientations();
    virtual bool shouldAutorotate();
    virtual bool prefersStatusBarHidden();
    virtual int preferredStatusBarStyle();

    // The interface orientation the controller shows. Until it is set (by a window it becomes the
    // root of, a rotation or a test) it is chosen at the first query: the application's
    // status-bar orientation when supported, else the first supported of portrait, landscape
    // right, landscape left, upside down (the status-bar orientation when none is).
    int InterfaceOrientation() const;
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }
    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    // The rotation messages, sent through the slots of GetClass().
    void willRotateToInterfaceOrientation(int toOrientation, double duration);
    void didRotateFromInterfaceOrientation(int fromOrientation);
    void viewWillTransitionToSize(Size size, TransitionCoordinator* coordinator);

    // Rotates this controller to that interface orientation (1 to 4) as the platform does: the
    // messages above, the interface orientation, the view resized to the rotated size, the
    // application's status-bar orientation, a layout pass, the coordinator's blocks. Answers false
    // (nothing done) for the same orientation or one outside 1 to 4.
    bool RotateToInterfaceOrientation(int orientation, double duration = 0.3);

    // Asks the key window's root controller to rotate to the device orientation when it is 1 to
    // 4, differs, is supported (controller and application delegate) and shouldAutorotate agrees.
    static void AttemptRotationToDeviceOrientation();
    // Calls of AttemptRotationToDeviceOrientation since the last reset (tests).
    static int AttemptRotationCount();
    static void ResetAttemptRotationCount();

private:
    View* m_View = nullptr;
    int ChooseInterfaceOrientation();

    mutable int m_InterfaceOrientation = 0; // 0: not chosen yet
    bool m_WantsFullScreenLayout = false;
};
} // namespace UIKit
