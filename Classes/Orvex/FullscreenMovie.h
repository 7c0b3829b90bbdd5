#pragma once
// Full-screen movies over the game: the engine's play and finish functions and the objects behind
// them (MPVideoContext, one playing movie; OrvexVideoViewController, the presented movie view
// controller; CancelMovieView, the overlay that ends the movie on touch). The engine is paused
// from the play request until the movie's view has disappeared. Main thread.

#include "Platform/MediaPlayer/MoviePlayer.h"

#include <memory>
#include <string>

namespace UIKit
{
class ObjectClass;
class ViewController;
class Window;
} // namespace UIKit

class OrvexVideoViewController : public MediaPlayer::MoviePlayerViewController
{
public:
    // Takes the shell's rotation handlers on its class, so the movie rotates as the game does.
    explicit OrvexVideoViewController(const std::string& url);
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;
    // The game's orientation and status-bar rules: those of the application's root controller.
    bool shouldAutorotate() override;
    unsigned supportedInterfaceOrientations() override;
    bool prefersStatusBarHidden() override;
    int preferredStatusBarStyle() override;
    // Base behaviour, then the engine resumes.
    void viewDidDisappear(bool animated) override;
};

class CancelMovieView : public UIKit::View
{
public:
    explicit CancelMovieView(const UIKit::Rect& frame) : UIKit::View(frame) {}
    // Leaves its superview and ends the current movie.
    void touchesEnded(const UIKit::TouchSet* touches, const UIKit::Event* event) override;
};

class MPVideoContext
{
public:
    MPVideoContext() = default;
    ~MPVideoContext();
    MPVideoContext(const MPVideoContext&) = delete;
    MPVideoContext& operator=(const MPVideoContext&) = delete;

    // Pauses the engine, stores the modes and schedules the start for the next run-loop turn.
    void initAndPlay(const std::string& url, const float bgColor[4], int controlStyle, int scalingMode,
                     bool cancelOnTouch);
    void actuallyStartTheMovie(const std::string& url);
    void moviePlayBackDidFinish();
    void audioRouteChanged();
    void finish();

    MediaPlayer::MoviePlayerController* moviePlayer = nullptr; // the controller's
    std::unique_ptr<OrvexVideoViewController> movieController;
    std::unique_ptr<CancelMovieView> overlayView;
    int controlMode = 0;
    int scalingMode = 0;
    float bgColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool cancelOnTouch = false;

private:
    bool m_Finished = false;
    bool m_Destroying = false;
};

// The engine's functions. The path is a URL when it holds "://", else a bundle file: the path from
// the bundle root when it starts with "/", else "Data/Raw/<path>". Control modes 0-3 map to the
// platform's styles (0 full-screen, 1 embedded, 2 none and cancel on touch, 3 none); any other
// mode plays with full-screen controls and no cancel on touch, and a scaling mode outside 0-3 as 1.
void PlayFullscreenMovie(const char* path, float red, float green, float blue, float alpha, int controlMode,
                         int scalingMode);
void FinishFullscreenMovie();
// Hands the pair to the engine's movie interface (the controller class's load). The engine's
// colour word is read as 0xRRGGBBAA.
void RegisterFullscreenMovieFunctions();

// The movie playing now, or null.
MPVideoContext* CurrentMovieContext();
// The URL a play request's path becomes.
std::string FullscreenMovieURL(const char* path);
// Tests: the controller that presents and the window that holds the overlay, in place of the
// application controller's (null: back to those).
void SetFullscreenMovieHostForTesting(UIKit::ViewController* root, UIKit::Window* window);
