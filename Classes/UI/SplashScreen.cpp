/*
 * Shows the launch picture and an activity indicator while the engine starts, and takes them down
 * again. Showing builds a controller, whose create method turns the bundle's settings and the
 * screen size into one shared state record; the splash view, the rotation handlers and the
 * orientation mask read that record afterwards. The splash holds either the LaunchScreen interface
 * file or a launch image whose name is composed from device facts. Views are deleted on hiding,
 * but the controller is parked first, because a window may still have it as its root. All objects
 * are plain pointers owned by this code.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/OrvexShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/InterfaceFile.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Filled by create and set back to defaults by DestroySplashScreen. Hiding leaves it as it was, so
// the rotation handlers of a parked controller still read valid flags.
SplashScreenState s_State;
// Null whenever no splash is shown; the handlers below test it, because a parked controller can
// still receive rotations after its splash has been deleted.
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_Controller = nullptr;
// A hidden controller may still be a window's root until the game's controller replaces it (the
// window would have kept it alive), so it is freed only at the next show.
SplashScreenController* s_RetiredController = nullptr;
ActivityIndicator* s_Indicator = nullptr;

bool IsTablet()
{
    // Any idiom other than phone counts as a tablet.
    return UIKit::Device::Current().Idiom() != UIKit::UserInterfaceIdiom::kPhone;
}

UIKit::Rect MainScreenBounds()
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    return screen ? screen->Bounds() : UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f);
}

float MainScreenScale()
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    return screen ? screen->Scale() : 1.0f;
}

void FreeRetiredController()
{
    if (!s_RetiredController)
        return;
    // The window would otherwise keep a dangling root pointer after the delete. If the game's
    // controller has already taken over as root, the window is left alone.
    if (UIKit::Application* application = UIKit::Application::Shared())
        if (UIKit::Window* window = application->KeyWindow())
            if (window->RootViewController() == s_RetiredController)
                window->SetRootViewController(nullptr);
    delete s_RetiredController;
    s_RetiredController = nullptr;
}

// Used when there is no coordinator: an all-zero transform counts as no rotation, so the
// orientation stays what it was.
const UIKit::AffineTransform kNoTransform = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// The splash controller's rotation handlers; each ends with the base class's handler.
void CallBaseWillRotate(UIKit::ViewController& self, int to, double duration)
{
    // The lookup starts at the shell's base class, which skips the splash's own handler and still
    // runs the shell's, and through it the platform's.
    if (auto implementation =
            OrvexViewControllerBase::StaticClass().FindMethod(UIKit::Selector::kWillRotateToInterfaceOrientationDuration))
        reinterpret_cast<UIKit::WillRotateImplementation>(implementation)(self, to, duration);
}

void CallBaseDidRotate(UIKit::ViewController& self, int from)
{
    if (auto implementation =
            OrvexViewControllerBase::StaticClass().FindMethod(UIKit::Selector::kDidRotateFromInterfaceOrientation))
        reinterpret_cast<UIKit::DidRotateImplementation>(implementation)(self, from);
}

void CallBaseWillTransition(UIKit::ViewController& self, UIKit::Size size, UIKit::TransitionCoordinator* coordinator)
{
    if (auto implementation = OrvexViewControllerBase::StaticClass().FindMethod(
            UIKit::Selector::kViewWillTransitionToSizeWithTransitionCoordinator))
        reinterpret_cast<UIKit::WillTransitionImplementation>(implementation)(self, size, coordinator);
}

void SplashWillRotate(UIKit::ViewController& self, int toOrientation, double duration)
{
    // A rotating splash has separate portrait and landscape images, so the one for the coming
    // orientation is chosen before the turn. The interface orientation is converted first because
    // image selection works on engine codes.
    if (s_State.rotatingSplash && s_Splash)
        s_Splash->updateOrientation(ConvertToOrvexScreenOrientation(toOrientation));
    CallBaseWillRotate(self, toOrientation, duration);
}

void SplashDidRotate(UIKit::ViewController& self, int fromOrientation)
{
    // A fixed splash keeps its one picture, so after the turn the view is oriented back: to 3 for
    // a launch screen without portrait support, else to 1.
    if (!s_State.rotatingSplash && s_Splash)
        OrientView(&self, s_Splash, s_State.landscapeOnlyLaunchScreen ? 3 : 1);
    CallBaseDidRotate(self, fromOrientation);
}

void SplashWillTransition(UIKit::ViewController& self, UIKit::Size size, UIKit::TransitionCoordinator* coordinator)
{
    // Like the shell's own handler, works out the new orientation from the current one and the
    // target transform.
    const int o = OrientationAfterTransform(ConvertToOrvexScreenOrientation(self.InterfaceOrientation()),
                                            coordinator ? coordinator->TargetTransform() : kNoTransform);
    if (s_State.rotatingSplash && s_Splash)
        s_Splash->updateOrientation(o);
    if (coordinator)
    {
        // The controller is held by bare pointer. Hiding the splash parks the controller instead
        // of deleting it at once, which helps it outlast a transition already under way.
        UIKit::ViewController* controller = &self;
        coordinator->AnimateAlongsideTransition([](const UIKit::TransitionCoordinatorContext&) {},
                                                [controller](const UIKit::TransitionCoordinatorContext&)
                                                {
                                                    // The splash is looked up again when the block runs
                                                    // and is not captured, because it may have been
                                                    // hidden and deleted during the transition.
                                                    if (!s_State.rotatingSplash && s_Splash)
                                                        OrientView(controller, s_Splash, 1);
                                                });
    }
    CallBaseWillTransition(self, size, coordinator);
}
} // namespace

// Composes the file name, without extension, from the facts alone, so it can be checked without a
// device. Phone parts come in the order OS, orientation, size, scale; tablet names have no size
// part and end in "~ipad".
std::string LaunchImageResourceName(const LaunchImageFacts& facts, int o)
{
    const char* orientationPart = "";
    if (facts.rotatingSplash)
    {
        // The wanted orientation is used only if the application supports it. With portrait
        // support alone, orientation 3 still gives "-Portrait"; with neither supported the result
        // is "-Landscape".
        if ((o == 1 || o == 2) && facts.portraitOK)
            orientationPart = "-Portrait";
        else if ((o == 3 || o == 4) && facts.landscapeOK)
            orientationPart = "-Landscape";
        else
            orientationPart = facts.portraitOK ? "-Portrait" : "-Landscape";
    }

    char name[128];
    if (facts.tablet)
    {
        const char* osPart = facts.os70OrNewer ? "-700" : "";
        const char* scalePart = std::min(facts.scale, 2.0f) > 1.0f ? "@2x" : "";
        // An OS 7 tablet at scale 2 in a supported portrait orientation gets
        // "LaunchImage-700-Portrait@2x~ipad".
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", osPart, orientationPart, scalePart);
        return name;
    }

    const float scale = std::min(facts.scale, 3.0f);
    // Scale 1 has no suffix, above 1 up to 2 gives "@2x", and above 2 gives "@3x".
    const char* scalePart = scale > 2.0f ? "@3x" : (scale > 1.0f ? "@2x" : "");
    const char* osPart = facts.os70OrNewer ? "-700" : "";
    const char* sizePart = "";
    const float w = facts.boundsWidth;
    const float h = facts.boundsHeight;
    // Both sides are compared because the bounds may be given in either orientation. Exact
    // comparison works, as whole numbers of this size have exact float values.
    if (h == 568.0f || w == 568.0f)
    {
        sizePart = "-568h";
    }
    else if (h == 667.0f || w == 667.0f)
    {
        // This size uses "-800" whatever the OS flag says, and its scale is held to "@2x" even on
        // a scale 3 screen. A 375 by 667 screen without a rotating splash gives
        // "LaunchImage-800-667h@2x" at scale 2 and at scale 3.
        sizePart = "-667h";
        osPart = "-800";
        if (facts.scale > 2.0f)
            scalePart = "@2x";
    }
    else if (h == 736.0f || w == 736.0f)
    {
        sizePart = "-736h";
        osPart = "-800";
    }
    // A 414 by 736 screen at scale 3, rotating, in a supported landscape orientation gives
    // "LaunchImage-800-Landscape-736h@3x".
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", osPart, orientationPart, sizePart, scalePart);
    return name;
}

const SplashScreenState& GetSplashScreenState()
{
    return s_State;
}

// --- SplashScreen ---

SplashScreen::SplashScreen(const UIKit::Rect& frame) : UIKit::ImageView(nullptr)
{
    SetFrame(frame);
}

SplashScreen::~SplashScreen()
{
    // Harmless after an earlier FreeSubviews, which leaves both pointers null.
    FreeSubviews();
}

UIKit::ObjectClass& SplashScreen::StaticClass()
{
    static UIKit::ObjectClass s_Class("SplashScreen", &UIKit::ImageView::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& SplashScreen::GetClass() const
{
    return StaticClass();
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

// Gives the splash its content for an orientation. Depends on the shared state, so create fills
// that in before the first call.
void SplashScreen::updateOrientation(int orientation)
{
    // The launch screen file is loaded once and serves all orientations, so later calls change
    // nothing. If loading gave no objects, the next call tries again.
    if (s_State.useLaunchScreen)
    {
        if (!m_XibView)
        {
            std::vector<UIKit::View*> objects = UIKit::LoadInterfaceFile(Foundation::Bundle::Main(), "LaunchScreen");
            if (!objects.empty())
            {
                m_XibView = objects.front();
                AddSubview(m_XibView);
                // The first top-level object becomes the splash content and is freed with it; the
                // others have no owner, so they are deleted here.
                for (std::size_t i = 1; i < objects.size(); ++i)
                    delete objects[i];
            }
        }
        return;
    }

    LaunchImageFacts facts;
    facts.tablet = IsTablet();
    facts.os70OrNewer = os70OrNewer;
    facts.scale = MainScreenScale();
    const UIKit::Rect bounds = MainScreenBounds();
    facts.boundsWidth = bounds.size.width;
    facts.boundsHeight = bounds.size.height;
    facts.rotatingSplash = s_State.rotatingSplash;
    facts.portraitOK = s_State.portrait || s_State.portraitUpsideDown;
    facts.landscapeOK = s_State.landscapeRight || s_State.landscapeLeft;
    const std::string name = LaunchImageResourceName(facts, orientation);

    const std::string path = UIKit::Image::PathForResource(Foundation::Bundle::Main(), name.c_str(), "png");
    // A missing file leaves the splash empty.
    UIKit::Image* image = UIKit::Image::ImageWithContentsOfFile(path.c_str());
    // Later rotations swap the picture inside the same image view, so subviews do not pile up.
    if (!m_ImageView)
    {
        m_ImageView = new UIKit::ImageView(image);
        AddSubview(m_ImageView);
    }
    else
    {
        m_ImageView->SetImage(image);
    }
}

void SplashScreen::layoutSubviews()
{
    // The content is stretched to the splash's current bounds, which keeps it full size after a
    // rotation changes them.
    if (m_ImageView)
        m_ImageView->SetFrame(Bounds());
    if (m_XibView)
        m_XibView->SetFrame(Bounds());
    UIKit::ImageView::layoutSubviews();
}

void SplashScreen::FreeSubviews()
{
    delete m_ImageView;
    m_ImageView = nullptr;
    delete m_XibView;
    m_XibView = nullptr;
}

// --- SplashScreenController ---

SplashScreenController::SplashScreenController()
{
    // The base constructor has already put the shell's handlers on the base record. These go on
    // the splash class's own record, so the handlers above can still find the shell's there.
    InstallRotationCallbacks(StaticClass(), &SplashWillRotate, &SplashDidRotate, &SplashWillTransition);
}

UIKit::ObjectClass& SplashScreenController::StaticClass()
{
    static UIKit::ObjectClass s_Class("SplashScreenController", &OrvexViewControllerBase::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& SplashScreenController::GetClass() const
{
    return StaticClass();
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller;
}

// Collects the settings first, then builds the view and attaches it, and chooses the content last,
// since that step reads the finished state. The window may be null: the splash is then built but
// not attached.
void SplashScreenController::create(UIKit::Window* window)
{
    // Starts from defaults so that flags from an earlier splash do not carry over.
    s_State = SplashScreenState();
    for (const std::string& name : Foundation::Bundle::Main().SupportedOrientations())
    {
        if (name == "UIInterfaceOrientationPortrait")
            s_State.portrait = true;
        else if (name == "UIInterfaceOrientationPortraitUpsideDown")
            s_State.portraitUpsideDown = true;
        else if (name == "UIInterfaceOrientationLandscapeRight")
            s_State.landscapeRight = true;
        else if (name == "UIInterfaceOrientationLandscapeLeft")
            s_State.landscapeLeft = true;
    }

    const UIKit::Rect bounds = MainScreenBounds();
    const bool tablet = IsTablet();
    // Tablets and screens 736 points long rotate with the device; other phones keep one
    // orientation.
    s_State.rotatingSplash = tablet || bounds.size.height == 736.0f || bounds.size.width == 736.0f;
    const char* storyboard = PlayerLaunchStoryboardName();
    // The null test has to come before strcmp. A storyboard under another name, a tablet or an
    // older OS falls back to launch images.
    s_State.useLaunchScreen = os80OrNewer && storyboard && std::strcmp(storyboard, "LaunchScreen") == 0 && !tablet;
    s_State.landscapeOnlyLaunchScreen = s_State.useLaunchScreen && !s_State.portrait && !s_State.portraitUpsideDown;

    delete s_Splash;
    s_Splash = new SplashScreen(bounds);
    s_Splash->SetContentScaleFactor(MainScreenScale());

    if (s_State.rotatingSplash)
    {
        s_Splash->SetAutoresizingMask(UIKit::kAutoresizingFlexibleWidth | UIKit::kAutoresizingFlexibleHeight);
        s_Splash->SetAutoresizesSubviews(true);
    }
    else if (s_State.portrait || s_State.portraitUpsideDown)
    {
        // A fixed splash with portrait support gives up landscape, so
        // supportedInterfaceOrientations reports portrait only. A 667-point phone listing portrait
        // and both landscapes ends with the mask 2.
        s_State.landscapeRight = false;
        s_State.landscapeLeft = false;
    }
    // With a launch screen one landscape direction is kept. For a landscape-only application on a
    // fixed-splash phone this leaves the mask 8, which agrees with the orientation 3 used below.
    if (s_State.useLaunchScreen && s_State.landscapeRight)
        s_State.landscapeLeft = false;

    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    if (window)
    {
        window->AddSubview(s_Splash);
        window->SetRootViewController(this);
        // Done after the root controller is set, so the splash ends up above the window's other
        // subviews.
        window->BringSubviewToFront(s_Splash);
    }

    const int o = ConvertToOrvexScreenOrientation(InterfaceOrientation());
    s_Splash->updateOrientation(o);
    // A rotating splash follows the current orientation; a fixed one is turned to 3 or 1 whatever
    // the interface orientation is.
    OrientView(this, s_Splash, s_State.rotatingSplash ? o : (s_State.landscapeOnlyLaunchScreen ? 3 : 1));
}

unsigned SplashScreenController::supportedInterfaceOrientations()
{
    unsigned mask = 0;
    if (s_State.portrait)
        mask |= 1u << 1;
    if (s_State.portraitUpsideDown)
        mask |= 1u << 2;
    if (s_State.landscapeRight)
        mask |= 1u << 3;
    if (s_State.landscapeLeft)
        mask |= 1u << 4;
    return mask;
}

// --- ActivityIndicator ---

ActivityIndicator::ActivityIndicator(int style) : UIKit::ActivityIndicatorView(style) {}

UIKit::ObjectClass& ActivityIndicator::StaticClass()
{
    static UIKit::ObjectClass s_Class("ActivityIndicator", &UIKit::ActivityIndicatorView::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& ActivityIndicator::GetClass() const
{
    return StaticClass();
}

// The parent is kept as a bare pointer for centring, so it has to outlive the indicator or the
// indicator has to be hidden first.
void ActivityIndicator::show(UIKit::View* parent)
{
    m_Parent = parent;
    if (parent)
        parent->AddSubview(this);
    StartAnimating();
}

void ActivityIndicator::layoutSubviews()
{
    // A parent of 320 by 568 puts the centre at 160, 284; without a parent it is at 0, 0.
    const UIKit::Rect bounds = m_Parent ? m_Parent->Bounds() : UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f);
    SetCenter(UIKit::Point{bounds.size.width / 2.0f, bounds.size.height / 2.0f});
    UIKit::ActivityIndicatorView::layoutSubviews();
}

// --- Plain functions ---

void ShowSplashScreen(UIKit::Window* window)
{
    // Clears a controller parked by an earlier hide. Hiding below parks the current one, so the
    // second call is needed before a new controller is made.
    FreeRetiredController();
    if (s_Controller)
        HideSplashScreen();
    FreeRetiredController();
    // Stored before create runs, so Instance() already answers the new controller while it is
    // being set up.
    s_Controller = new SplashScreenController();
    s_Controller->create(window);
}

void HideSplashScreen()
{
    if (s_Splash)
    {
        // The splash leaves its parent before it is deleted, so the parent is not left with a
        // pointer to it.
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    if (s_Controller)
    {
        // The view goes now; the controller stays until no window can refer to it.
        s_Controller->SetView(nullptr);
        // There is one parking place, so an earlier occupant is freed before the pointer is
        // overwritten; otherwise it would leak.
        FreeRetiredController();
        s_RetiredController = s_Controller;
        s_Controller = nullptr;
    }
    // Comes after SetView(nullptr), so the parked controller does not refer to a deleted view.
    delete s_Splash;
    s_Splash = nullptr;
}

void ShowActivityIndicator(UIKit::View* parent, int style)
{
    // A second request is ignored even for another parent or style until the first indicator is
    // hidden. A negative style means no indicator.
    if (s_Indicator || style < 0)
        return;
    s_Indicator = new ActivityIndicator(style);
    s_Indicator->SetContentScaleFactor(MainScreenScale());
    s_Indicator->show(parent);
}

void HideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    delete s_Indicator;
    s_Indicator = nullptr;
}

ActivityIndicator* GetActivityIndicator()
{
    return s_Indicator;
}

void DestroySplashScreen()
{
    // The indicator goes first, so that it does not outlive a splash it may have been placed on.
    // Hiding the splash parks its controller, which is why the freeing call has to follow it.
    HideActivityIndicator();
    HideSplashScreen();
    FreeRetiredController();
    s_State = SplashScreenState();
}
