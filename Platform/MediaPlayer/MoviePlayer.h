#pragma once
// Our stand-in for the platform's full-screen movie player: a movie player view controller and
// its player (control style, scaling mode, background view; play, pause, stop). Playback starts
// when the controller's view appears and ends after the movie description's seconds on the media
// clock (AVFoundation/MediaClock.h), posting the playback-did-finish notification; a missing or
// undescribed file ends at once (next run-loop turn) with an error. Tests post the end, the
// exit-full-screen and the route-change notifications themselves. Main thread.

#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

#include <string>

namespace MediaPlayer
{
// Both posted through the default notification centre with the player as object.
extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;

enum ControlStyle
{
    kControlStyleNone = 0,
    kControlStyleEmbedded = 1,
    kControlStyleFullscreen = 2,
};

enum ScalingMode
{
    kScalingModeNone = 0,
    kScalingModeAspectFit = 1,
    kScalingModeAspectFill = 2,
    kScalingModeFill = 3,
};

enum PlaybackState
{
    kPlaybackStateStopped = 0,
    kPlaybackStatePlaying = 1,
    kPlaybackStatePaused = 2,
};

// A view with a background colour (RGBA, 0..1).
class BackgroundView : public UIKit::View
{
public:
    BackgroundView();
    const float* BackgroundColor() const { return m_Color; }
    void SetBackgroundColor(const float rgba[4]);

private:
    float m_Color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class MoviePlayerController
{
public:
    explicit MoviePlayerController(std::string contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& ContentURL() const { return m_URL; }
    BackgroundView* GetBackgroundView() { return &m_Background; }
    int GetControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(int style) { m_ControlStyle = style; }
    int GetScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }

    void Play();
    void Pause();
    void Stop();
    int GetPlaybackState() const { return m_State; }
    double CurrentPlaybackTime() const;
    // The movie's length (0 when it could not be opened) and the open error (empty when none).
    double Duration() const { return m_Duration; }
    const std::string& Error() const { return m_Error; }
    int PlayCount() const { return m_PlayCount; }
    // Posts the finish notification now (tests; also the end of playback).
    void PostPlaybackDidFinish();
    void PostDidExitFullscreen();

private:
    void ClockAdvanced(double now);

    std::string m_URL;
    BackgroundView m_Background;
    int m_ControlStyle = kControlStyleFullscreen;
    int m_ScalingMode = kScalingModeAspectFit;
    int m_State = kPlaybackStateStopped;
    double m_Elapsed = 0.0;   // before the current play
    double m_StartedAt = 0.0; // clock time of the current play
    double m_Duration = 0.0;
    std::string m_Error;
    int m_PlayCount = 0;
    int m_ClockToken = 0;
    bool m_Finished = false;
};

class MoviePlayerViewController : public UIKit::ViewController
{
public:
    explicit MoviePlayerViewController(const std::string& contentURL);
    ~MoviePlayerViewController() override;

    MoviePlayerController* MoviePlayer() { return &m_Player; }
    // Playback starts when the view has appeared.
    void viewDidAppear(bool animated) override;

    // Presentation over another controller (recorded; the appearance messages are sent).
    static void Present(UIKit::ViewController* presenter, MoviePlayerViewController* controller);
    // Dismisses what the presenter presented (nothing when none).
    static void Dismiss(UIKit::ViewController* presenter);
    static MoviePlayerViewController* Presented(const UIKit::ViewController* presenter);

    // Tests: the next controller made answers no player (MoviePlayer null).
    static void FailNextPlayer();
    bool HasPlayer() const { return m_HasPlayer; }

private:
    MoviePlayerController m_Player;
    bool m_HasPlayer = true;
};
} // namespace MediaPlayer
