#pragma once
// The splash: from the window's first showing until the engine's first frame, the launch image
// (or the launch screen interface file) covers the screen, kept in the right orientation while the
// device rotates, with an optional activity spinner on top. Main thread.

#include "Classes/UI/OrvexViewControllerBase.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/ImageView.h"

#include <string>

namespace UIKit
{
class Window;
}

// What the launch-image name depends on.
struct LaunchImageFacts
{
    bool tablet = false;
    bool os70OrNewer = false;
    // The main screen's scale and bounds in points.
    float scale = 1.0f;
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
    bool rotatingSplash = false;
    bool portraitOK = false;  // portrait or upside down supported
    bool landscapeOK = false; // either landscape supported
};

// The bundle resource name (type "png") of the launch image for that orientation.
std::string LaunchImageResourceName(const LaunchImageFacts& facts, int orientation);

// The splash state, as create: sets it (flags narrowed as it goes).
struct SplashScreenState
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotatingSplash = false;
    bool useLaunchScreen = false;
    bool landscapeOnlyLaunchScreen = false;
};
const SplashScreenState& GetSplashScreenState();

class SplashScreen : public UIKit::ImageView
{
public:
    explicit SplashScreen(const UIKit::Rect& frame);
    ~SplashScreen() override;

    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    // The shown instance, null when none.
    static SplashScreen* Instance();

    // Shows the launch screen file, or the launch image for that orientation.
    void updateOrientation(int orientation);
    // The shown subview covers the splash.
    void layoutSubviews() override;
    // Releases both subviews.
    void FreeSubviews();

    UIKit::ImageView* imageView() const { return m_ImageView; }
    UIKit::View* xibView() const { return m_XibView; }

private:
    UIKit::ImageView* m_ImageView = nullptr;
    UIKit::View* m_XibView = nullptr;
};

class SplashScreenController : public OrvexViewControllerBase
{
public:
    // Installs the splash's rotation handlers on its class.
    SplashScreenController();

    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    static SplashScreenController* Instance();

    // Reads the supported orientations and the device, makes the splash and shows it on the
    // window as the root controller's view.
    void create(UIKit::Window* window);
    bool shouldAutorotate() override { return true; }
    // From the four (narrowed) orientation flags.
    unsigned supportedInterfaceOrientations() override;
};

class ActivityIndicator : public UIKit::ActivityIndicatorView
{
public:
    explicit ActivityIndicator(int style);

    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;

    // Joins the parent and starts animating.
    void show(UIKit::View* parent);
    // Centred in the parent's bounds (at 0, 0 without a parent).
    void layoutSubviews() override;

private:
    UIKit::View* m_Parent = nullptr;
};

void ShowSplashScreen(UIKit::Window* window);
void HideSplashScreen();
// Nothing when a spinner is shown already or the style is below 0.
void ShowActivityIndicator(UIKit::View* parent, int style);
void HideActivityIndicator();
// The shown spinner, null when none.
ActivityIndicator* GetActivityIndicator();
// Drops the splash, its controller (also a hidden one) and the spinner: the application
// controller's end, tests.
void DestroySplashScreen();
