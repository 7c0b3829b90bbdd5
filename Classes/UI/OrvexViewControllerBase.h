#pragma once
// The shell's view controllers: a common base that hides the status bar as the Info settings say,
// posts the appearance notifications and carries the rotation handlers installed at run time, the
// auto-rotating controller whose orientations come from the engine, and one controller per fixed
// orientation. Main thread.

#include "Platform/UIKit/ViewController.h"

class OrvexViewControllerBase : public UIKit::ViewController
{
public:
    // Installs the shell's rotation handlers on this class (again on every instance: the same
    // implementations replace themselves).
    OrvexViewControllerBase();

    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;

    bool shouldAutorotate() override { return true; }
    // "UIStatusBarHidden" (YES when absent), read once.
    bool prefersStatusBarHidden() override;
    // 1 for "UIStatusBarStyleBlackOpaque" and "UIStatusBarStyleBlackTranslucent", else 0; read once.
    int preferredStatusBarStyle() override;

    // The platform's message, then "kOrvexViewWillAppear" (and so on) with the root controller.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

// Auto-rotation: the orientations the engine allows (an assertion failure unless the engine asked
// for auto-rotation).
class OrvexDefaultViewController : public OrvexViewControllerBase
{
public:
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    unsigned supportedInterfaceOrientations() override;
};

// One fixed orientation each; made in that interface orientation.
class OrvexPortraitOnlyViewController : public OrvexViewControllerBase
{
public:
    OrvexPortraitOnlyViewController();
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    unsigned supportedInterfaceOrientations() override { return 1u << 1; }
};

class OrvexPortraitUpsideDownOnlyViewController : public OrvexViewControllerBase
{
public:
    OrvexPortraitUpsideDownOnlyViewController();
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    unsigned supportedInterfaceOrientations() override { return 1u << 2; }
};

class OrvexLandscapeLeftOnlyViewController : public OrvexViewControllerBase
{
public:
    OrvexLandscapeLeftOnlyViewController();
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    unsigned supportedInterfaceOrientations() override { return 1u << 4; }
};

class OrvexLandscapeRightOnlyViewController : public OrvexViewControllerBase
{
public:
    OrvexLandscapeRightOnlyViewController();
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    unsigned supportedInterfaceOrientations() override { return 1u << 3; }
};

// From OS 8 on with a will-transition handler: installs only that one; otherwise the will-rotate
// and did-rotate handlers.
void InstallRotationCallbacks(UIKit::ObjectClass& klass, UIKit::WillRotateImplementation willRotate,
                              UIKit::DidRotateImplementation didRotate,
                              UIKit::WillTransitionImplementation willTransition);
// The shell's three handlers on that class.
void InstallDefaultRotationCallbacks(UIKit::ObjectClass& klass);
// Asks the platform to rotate the root controller to the device orientation (the engine calls it
// when the allowed orientations change).
void RequestAttemptRotation();

// Forgets the cached Info answers (tests).
void ResetViewControllerCachesForTesting();
