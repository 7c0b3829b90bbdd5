/*
 * Simulates movie playback as a small state machine driven by the media clock. A view controller
 * starts its player once its view appears; the clock observer then compares the elapsed time with
 * the described duration and posts the finish notification when it is reached. A player that
 * failed to open posts the same notification from the run loop instead. File-wide tables track
 * live players and current presentations; they hold plain pointers, so both destructors remove
 * their own entries.
 */
#include "Platform/MediaPlayer/MoviePlayer.h"

#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <map>
#include <set>

namespace MediaPlayer
{
const char* const kMoviePlayerPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MoviePlayerDidExitFullscreenNotification";

namespace
{
// Lets the deferred closure in Play find out whether its player still exists before dereferencing
// it.
std::set<const MoviePlayerController*> s_LivePlayers;
std::map<const UIKit::ViewController*, MoviePlayerViewController*> s_Presented;
bool s_FailNextPlayer = false;
} // namespace

BackgroundView::BackgroundView() : UIKit::View(UIKit::Rect{}) {}

void BackgroundView::SetBackgroundColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        m_Color[i] = rgba[i];
}

MoviePlayerController::MoviePlayerController(std::string contentURL) : m_URL(std::move(contentURL))
{
    s_LivePlayers.insert(this);
    AVFoundation::MovieDescription description;
    const std::string path = AVFoundation::FilePathFromURL(m_URL);
    if (path.empty())
        m_Error = "The movie \"" + m_URL + "\" is not a file: nothing can stream here.";
    else if (!AVFoundation::LoadMovieDescription(path, &description, &m_Error))
        m_Duration = 0.0;
    else if (!description.playable)
        m_Error = "The movie \"" + path + "\" cannot be played.";
    else
        m_Duration = description.seconds;
    // Registered even when the movie failed to open. The lambda captures this, so the destructor
    // must remove the observer by its token.
    m_ClockToken = AVFoundation::AddMediaClockObserver([this](double now) { ClockAdvanced(now); });
}

MoviePlayerController::~MoviePlayerController()
{
    AVFoundation::RemoveMediaClockObserver(m_ClockToken);
    s_LivePlayers.erase(this);
}

void MoviePlayerController::Play()
{
    if (m_State == kPlaybackStatePlaying)
        return;
    // Counted before the error check, so a play that cannot start still counts, while a call
    // during playback does not.
    ++m_PlayCount;
    if (!m_Error.empty())
    {
        // Nothing to play: the end comes at once, on the next turn.
        const MoviePlayerController* self = this;
        Foundation::RunLoop::Main().Perform([self]() {
            if (s_LivePlayers.count(self) != 0)
                const_cast<MoviePlayerController*>(self)->PostPlaybackDidFinish();
        });
        return;
    }
    // After a natural end m_Elapsed equals the duration, so without this rewind the next clock
    // tick would finish the movie again.
    if (m_Finished)
    {
        m_Finished = false;
        m_Elapsed = 0.0;
    }
    m_State = kPlaybackStatePlaying;
    m_StartedAt = AVFoundation::MediaClockNow();
}

void MoviePlayerController::Pause()
{
    if (m_State != kPlaybackStatePlaying)
        return;
    // Must come before the state change: CurrentPlaybackTime adds the running stretch only while
    // playing.
    m_Elapsed = CurrentPlaybackTime();
    m_State = kPlaybackStatePaused;
}

void MoviePlayerController::Stop()
{
    m_State = kPlaybackStateStopped;
    m_Elapsed = 0.0;
}

double MoviePlayerController::CurrentPlaybackTime() const
{
    if (m_State != kPlaybackStatePlaying)
        return m_Elapsed;
    // Paused after 3 seconds, resumed at clock time 10 and asked at 12, this gives 3 + 2 = 5.
    return m_Elapsed + (AVFoundation::MediaClockNow() - m_StartedAt);
}

void MoviePlayerController::ClockAdvanced(double)
{
    if (m_State == kPlaybackStatePlaying && CurrentPlaybackTime() >= m_Duration)
    {
        // The state is settled before the post, so an observer may call Play and start again from
        // zero.
        m_Elapsed = m_Duration;
        m_State = kPlaybackStateStopped;
        m_Finished = true;
        PostPlaybackDidFinish();
    }
}

void MoviePlayerController::PostPlaybackDidFinish()
{
    Foundation::NotificationCenter::Default().Post(kMoviePlayerPlaybackDidFinishNotification, this);
}

void MoviePlayerController::PostDidExitFullscreen()
{
    Foundation::NotificationCenter::Default().Post(kMoviePlayerDidExitFullscreenNotification, this);
}

MoviePlayerViewController::MoviePlayerViewController(const std::string& contentURL) : m_Player(contentURL)
{
    m_HasPlayer = !s_FailNextPlayer;
    s_FailNextPlayer = false;
}

MoviePlayerViewController::~MoviePlayerViewController()
{
    for (auto it = s_Presented.begin(); it != s_Presented.end();)
        it = it->second == this ? s_Presented.erase(it) : std::next(it);
}

void MoviePlayerViewController::viewDidAppear(bool animated)
{
    UIKit::ViewController::viewDidAppear(animated);
    if (m_HasPlayer)
        m_Player.Play();
}

void MoviePlayerViewController::Present(UIKit::ViewController* presenter, MoviePlayerViewController* controller)
{
    if (!presenter || !controller || s_Presented.count(presenter) != 0)
        return;
    // Recorded before the appearance messages, so Presented already answers the controller while
    // they run; Dismiss likewise erases first.
    s_Presented[presenter] = controller;
    controller->viewWillAppear(true);
    controller->viewDidAppear(true);
}

void MoviePlayerViewController::Dismiss(UIKit::ViewController* presenter)
{
    auto it = s_Presented.find(presenter);
    if (it == s_Presented.end())
        return;
    MoviePlayerViewController* controller = it->second;
    s_Presented.erase(it);
    controller->viewWillDisappear(true);
    controller->viewDidDisappear(true);
}

MoviePlayerViewController* MoviePlayerViewController::Presented(const UIKit::ViewController* presenter)
{
    auto it = s_Presented.find(presenter);
    return it == s_Presented.end() ? nullptr : it->second;
}

void MoviePlayerViewController::FailNextPlayer()
{
    s_FailNextPlayer = true;
}
} // namespace MediaPlayer
