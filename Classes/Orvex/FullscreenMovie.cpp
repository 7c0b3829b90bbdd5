#include "Classes/Orvex/FullscreenMovie.h"

#include "Classes/OrvexAppController.h"
#include "Classes/UI/OrvexViewControllerBase.h"
#include "Platform/AVFoundation/AudioSession.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
std::unique_ptr<MPVideoContext> s_Current;
// Finished contexts live on until the next run-loop turn: finish runs inside their own methods.
std::vector<std::unique_ptr<MPVideoContext>> s_Retired;
UIKit::ViewController* s_TestRoot = nullptr;
UIKit::Window* s_TestWindow = nullptr;

UIKit::ViewController* MovieRootViewController()
{
    if (s_TestRoot)
        return s_TestRoot;
    OrvexAppController* controller = GetAppController();
    return controller ? controller->rootViewController() : nullptr;
}

UIKit::Window* MovieMainWindow()
{
    if (s_TestWindow)
        return s_TestWindow;
    OrvexAppController* controller = GetAppController();
    return controller ? controller->window() : nullptr;
}

void RetireCurrentMovie()
{
    if (!s_Current)
        return;
    s_Retired.push_back(std::move(s_Current));
    Foundation::RunLoop::Main().Perform([]() { s_Retired.clear(); });
}

void PlayMovieFromEngine(const char* path, unsigned color, int controlMode, int scalingMode)
{
    PlayFullscreenMovie(path, static_cast<float>((color >> 24) & 0xFF) / 255.0f,
                        static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                        controlMode, scalingMode);
}
} // namespace

// --- OrvexVideoViewController ---

OrvexVideoViewController::OrvexVideoViewController(const std::string& url) : MediaPlayer::MoviePlayerViewController(url)
{
    InstallDefaultRotationCallbacks(StaticClass());
}

UIKit::ObjectClass& OrvexVideoViewController::StaticClass()
{
    static UIKit::ObjectClass s_Class("OrvexVideoViewController", &UIKit::ViewController::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& OrvexVideoViewController::GetClass() const
{
    return StaticClass();
}

bool OrvexVideoViewController::shouldAutorotate()
{
    UIKit::ViewController* root = MovieRootViewController();
    return root && root != this ? root->shouldAutorotate() : MoviePlayerViewController::shouldAutorotate();
}

unsigned OrvexVideoViewController::supportedInterfaceOrientations()
{
    UIKit::ViewController* root = MovieRootViewController();
    return root && root != this ? root->supportedInterfaceOrientations()
                                : MoviePlayerViewController::supportedInterfaceOrientations();
}

bool OrvexVideoViewController::prefersStatusBarHidden()
{
    UIKit::ViewController* root = MovieRootViewController();
    return root && root != this ? root->prefersStatusBarHidden() : MoviePlayerViewController::prefersStatusBarHidden();
}

int OrvexVideoViewController::preferredStatusBarStyle()
{
    UIKit::ViewController* root = MovieRootViewController();
    return root && root != this ? root->preferredStatusBarStyle() : MoviePlayerViewController::preferredStatusBarStyle();
}

void OrvexVideoViewController::viewDidDisappear(bool animated)
{
    MoviePlayerViewController::viewDidDisappear(animated);
    PlayerSetPause(false);
}

// --- CancelMovieView ---

void CancelMovieView::touchesEnded(const UIKit::TouchSet*, const UIKit::Event*)
{
    RemoveFromSuperview();
    if (MPVideoContext* context = CurrentMovieContext())
        context->finish();
}

// --- MPVideoContext ---

MPVideoContext::~MPVideoContext()
{
    m_Destroying = true;
    finish();
}

void MPVideoContext::initAndPlay(const std::string& url, const float color[4], int style, int scaling, bool cancel)
{
    PlayerSetPause(true);
    moviePlayer = nullptr;
    movieController.reset();
    overlayView.reset();
    controlMode = style;
    scalingMode = scaling;
    for (int i = 0; i < 4; ++i)
        bgColor[i] = color[i];
    cancelOnTouch = cancel;
    Foundation::RunLoop::Main().PerformAfterDelay(
        [this, url]()
        {
            // A context finished before its start (a newer request) starts nothing.
            if ((s_Current.get() == this) && !m_Finished)
                actuallyStartTheMovie(url);
        },
        0.0);
}

void MPVideoContext::actuallyStartTheMovie(const std::string& url)
{
    movieController = std::make_unique<OrvexVideoViewController>(url);
    moviePlayer = movieController->HasPlayer() ? movieController->MoviePlayer() : nullptr;
    if (!moviePlayer)
    {
        movieController.reset();
        // Nothing will disappear to resume the engine: resume now.
        PlayerSetPause(false);
        return;
    }
    moviePlayer->GetBackgroundView()->SetBackgroundColor(bgColor);
    moviePlayer->SetControlStyle(controlMode);
    moviePlayer->SetScalingMode(scalingMode);

    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    center.AddObserver(this, MediaPlayer::kMoviePlayerPlaybackDidFinishNotification, moviePlayer,
                       [this](const Foundation::Notification&) { moviePlayBackDidFinish(); });
    center.AddObserver(this, MediaPlayer::kMoviePlayerDidExitFullscreenNotification, moviePlayer,
                       [this](const Foundation::Notification&) { moviePlayBackDidFinish(); });
    center.AddObserver(this, AVFoundation::kAudioSessionRouteChangeNotification, nullptr,
                       [this](const Foundation::Notification&) { audioRouteChanged(); });

    UIKit::ViewController* root = MovieRootViewController();
    if (!root)
    {
        // No controller to present from: the movie ends before it began.
        finish();
        PlayerSetPause(false);
        return;
    }
    MediaPlayer::MoviePlayerViewController::Present(root, movieController.get());

    if (cancelOnTouch && !m_Finished)
    {
        UIKit::Window* window = MovieMainWindow();
        overlayView = std::make_unique<CancelMovieView>(window ? window->Frame() : UIKit::Rect{});
        if (window)
            window->AddSubview(overlayView.get());
    }
}

void MPVideoContext::moviePlayBackDidFinish()
{
    finish();
}

void MPVideoContext::audioRouteChanged()
{
    if (moviePlayer)
        moviePlayer->Play();
}

void MPVideoContext::finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (moviePlayer)
        Foundation::NotificationCenter::Default().RemoveObserver(this);
    if (overlayView)
    {
        overlayView->RemoveFromSuperview();
        overlayView.reset();
    }
    if (movieController)
    {
        if (UIKit::ViewController* root = MovieRootViewController())
            MediaPlayer::MoviePlayerViewController::Dismiss(root);
    }
    if (moviePlayer)
    {
        moviePlayer->Pause();
        moviePlayer->Stop();
        moviePlayer = nullptr;
    }
    // The controller goes with the context (it owns the player the notifications named).
    if (s_Current.get() == this && !m_Destroying)
        RetireCurrentMovie();
}

// --- The engine's functions ---

std::string FullscreenMovieURL(const char* path)
{
    const std::string text = path ? path : "";
    if (text.find("://") != std::string::npos)
        return text;
    const std::string bundle = Foundation::Bundle::Main().Path();
    if (!text.empty() && text[0] == '/')
        return AVFoundation::FileURLWithPath(bundle + text);
    char relative[1024];
    std::snprintf(relative, sizeof(relative), "Data/Raw/%s", text.c_str());
    return AVFoundation::FileURLWithPath(bundle + "/" + relative);
}

void PlayFullscreenMovie(const char* path, float red, float green, float blue, float alpha, int controlMode,
                         int scalingMode)
{
    const std::string url = FullscreenMovieURL(path);
    if (s_Current)
        s_Current->finish();
    // Engine modes to the platform's control styles.
    int style = MediaPlayer::kControlStyleFullscreen;
    switch (controlMode)
    {
    case 1: style = MediaPlayer::kControlStyleEmbedded; break;
    case 2:
    case 3: style = MediaPlayer::kControlStyleNone; break;
    default: break;
    }
    const int scaling = scalingMode >= 0 && scalingMode <= 3 ? scalingMode : MediaPlayer::kScalingModeAspectFit;
    const float color[4] = {red, green, blue, alpha};
    s_Current = std::make_unique<MPVideoContext>();
    s_Current->initAndPlay(url, color, style, scaling, controlMode == 2);
}

void FinishFullscreenMovie()
{
    if (s_Current)
        s_Current->finish();
}

void RegisterFullscreenMovieFunctions()
{
    FullscreenMovieInterface movieInterface;
    movieInterface.playMovie = &PlayMovieFromEngine;
    movieInterface.stopMovie = &FinishFullscreenMovie;
    PlayerRegisterFullscreenMovieInterface(movieInterface);
}

MPVideoContext* CurrentMovieContext()
{
    return s_Current.get();
}

void SetFullscreenMovieHostForTesting(UIKit::ViewController* root, UIKit::Window* window)
{
    s_TestRoot = root;
    s_TestWindow = window;
}
