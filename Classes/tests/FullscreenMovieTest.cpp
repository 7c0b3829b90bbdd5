// Full-screen movies over the movie player's stand-in: paths, modes, the engine's pause from the
// request until the movie's view disappears, the ways a movie ends.

#include "Classes/Orvex/FullscreenMovie.h"
#include "Classes/UI/OrvexViewControllerBase.h"
#include "Platform/AVFoundation/AudioSession.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/MediaPlayer/MoviePlayer.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Requests movies through PlayFullscreenMovie and checks three things after each step: what the
// root controller presents, the current movie context and whether the engine is paused. A request
// pauses the engine at once but starts the movie on a later turn of the main run loop, so a test
// turns the loop before it looks for a controller. Ends of a movie are checked without a further
// turn. The bundle, run loop, media clock and movie host are shared by the whole process, so SetUp
// gives each test fresh ones. The last test compares the rotation handlers held by two controller
// classes.
class FullscreenMovieTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array; afterwards
        // it holds the new folder's name.
        char pattern[] = "/tmp/orvex_movie_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Bundle = pattern;
        ASSERT_EQ(mkdir((m_Bundle + "/Data").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_Bundle + "/Data/Raw").c_str(), 0700), 0);
        // Two seconds long: a clock at 1.0 is inside the movie and one at 2.5 is past its end.
        WriteMovie(m_Bundle + "/Data/Raw/movie.mp4", 2.0);
        ASSERT_TRUE(Foundation::Bundle::Main().SetPath(m_Bundle));
        ResetPlayerStandIns();
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetMediaClock();
        m_Window = new UIKit::Window(UIKit::Rect{{0, 0}, {320, 480}});
        SetFullscreenMovieHostForTesting(&m_Root, m_Window);
    }
    void TearDown() override
    {
        // Ends a movie that a test left playing, as the one for control mode 3 does, while the
        // window and the root controller still exist; the turns then run whatever is still queued.
        FinishFullscreenMovie();
        RunLoopTurns();
        // The host is given pointers it does not own, so they are withdrawn before the window is
        // deleted and m_Root is destroyed with the fixture.
        SetFullscreenMovieHostForTesting(nullptr, nullptr);
        delete m_Window;
        Foundation::RunLoop::Main().Reset();
        Foundation::Bundle::Main().Reset();
        ResetPlayerStandIns();
        std::system(("rm -rf '" + m_Bundle + "'").c_str());
    }
    // The movie file holds only a word; its size, length and frame rate stand in a second file
    // with ".settings" added to the whole name, such as movie.mp4.settings. Both streams are
    // temporaries that close at the end of their statement, so the files are complete on return.
    static void WriteMovie(const std::string& path, double seconds)
    {
        std::ofstream(path) << "movie";
        std::ofstream(path + ".settings") << "playable = yes\nwidth = 64\nheight = 32\nseconds = " << seconds
                                          << "\nfps = 30\n";
    }
    // Stops as soon as nothing is pending. The limit of 8 turns keeps work that queues itself
    // again from looping forever.
    static void RunLoopTurns()
    {
        for (int i = 0; i < 8 && Foundation::RunLoop::Main().PendingCount() > 0; ++i)
            Foundation::RunLoop::Main().RunOnce();
    }
    MediaPlayer::MoviePlayerViewController* Presented() const
    {
        return MediaPlayer::MoviePlayerViewController::Presented(&m_Root);
    }

    std::string m_Bundle;
    UIKit::ViewController m_Root;
    // Null until SetUp gets that far: TearDown also runs after a failed ASSERT in SetUp, and
    // deleting null does nothing.
    UIKit::Window* m_Window = nullptr;
};

// A bare name is looked up under Data/Raw, a leading slash counts from the bundle's root, and text
// with "://" comes back unchanged whatever its scheme.
TEST_F(FullscreenMovieTest, PathsBecomeBundleFilesOrStayURLs)
{
    const std::string bundle = Foundation::Bundle::Main().Path();
    EXPECT_EQ(FullscreenMovieURL("movie.mp4"), "file://" + bundle + "/Data/Raw/movie.mp4");
    EXPECT_EQ(FullscreenMovieURL("/intro.mp4"), "file://" + bundle + "/intro.mp4");
    EXPECT_EQ(FullscreenMovieURL("a://b"), "a://b");
    EXPECT_EQ(FullscreenMovieURL("http://host/clip.mp4"), "http://host/clip.mp4");
}

TEST_F(FullscreenMovieTest, MoviePausesTheEngineUntilItsViewDisappears)
{
    const float black[4] = {0, 0, 0, 1};
    // The last two arguments are the control mode, 0, and the scaling mode, 1.
    PlayFullscreenMovie("movie.mp4", black[0], black[1], black[2], black[3], 0, 1);
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_EQ(Presented(), nullptr); // the start comes on the next turn
    RunLoopTurns();
    ASSERT_NE(Presented(), nullptr);
    // This pointer is good only while the movie lasts, so the check after the end asks
    // CurrentMovieContext again.
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->moviePlayer, nullptr);
    EXPECT_EQ(context->moviePlayer->GetControlStyle(), MediaPlayer::kControlStyleFullscreen);
    EXPECT_EQ(context->moviePlayer->GetScalingMode(), 1);
    EXPECT_EQ(context->moviePlayer->GetPlaybackState(), MediaPlayer::kPlaybackStatePlaying);
    EXPECT_EQ(context->overlayView, nullptr);
    AVFoundation::AdvanceMediaClock(1.0);
    EXPECT_TRUE(PlayerIsPaused());
    AVFoundation::AdvanceMediaClock(1.5); // past the movie's 2 seconds
    // No run loop turn comes between the clock's step to 2.5 s and these checks, so the end has to
    // be handled while the clock advances.
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(CurrentMovieContext(), nullptr);
}

TEST_F(FullscreenMovieTest, MissingFileResumesAtOnce)
{
    // The request is accepted and pauses the engine just as for a real file; the missing file
    // shows only on the loop turn, which must undo the pause.
    PlayFullscreenMovie("absent.mp4", 0, 0, 0, 1, 0, 1);
    EXPECT_TRUE(PlayerIsPaused());
    RunLoopTurns();
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(CurrentMovieContext(), nullptr);
}

TEST_F(FullscreenMovieTest, NoPlayerResumesTheEngineAndPresentsNothing)
{
    // Set before the request, since the player is made on the loop turn that follows.
    MediaPlayer::MoviePlayerViewController::FailNextPlayer();
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_FALSE(PlayerIsPaused());
    // Unlike a missing file, a failed player leaves a context behind, with a null controller.
    // FinishFullscreenMovie has to cope with that state.
    ASSERT_NE(CurrentMovieContext(), nullptr);
    EXPECT_EQ(CurrentMovieContext()->movieController, nullptr);
    FinishFullscreenMovie();
}

TEST_F(FullscreenMovieTest, ControlModeTwoEndsOnATouchOfTheOverlay)
{
    PlayFullscreenMovie("movie.mp4", 1, 0, 0, 1, 2, 2);
    RunLoopTurns();
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->moviePlayer->GetControlStyle(), MediaPlayer::kControlStyleNone);
    EXPECT_EQ(context->moviePlayer->GetScalingMode(), 2);
    EXPECT_FLOAT_EQ(context->moviePlayer->GetBackgroundView()->BackgroundColor()[0], 1.0f);
    ASSERT_NE(context->overlayView, nullptr);
    // The overlay hangs in the window itself and spans its full 480 points, so a touch anywhere on
    // the screen reaches it.
    EXPECT_EQ(context->overlayView->Superview(), m_Window);
    EXPECT_FLOAT_EQ(context->overlayView->Frame().size.height, 480.0f);
    // Null touches and event: where the touch lands plays no part. The movie ends inside this
    // call, so the context is not used after it.
    context->overlayView->touchesEnded(nullptr, nullptr);
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_TRUE(m_Window->Subviews().empty());
    EXPECT_FALSE(PlayerIsPaused());
}

TEST_F(FullscreenMovieTest, ControlModeThreeHasNoControlsAndNoOverlay)
{
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 3, 0);
    RunLoopTurns();
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->moviePlayer->GetControlStyle(), MediaPlayer::kControlStyleNone);
    EXPECT_EQ(context->overlayView, nullptr);
    EXPECT_FALSE(context->cancelOnTouch);
}

TEST_F(FullscreenMovieTest, ModesOutsideTheTablePlayWithFullscreenControls)
{
    // Neither 7 nor 9 is a known mode; the result is the same as for control mode 0 with scaling
    // mode 1.
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 7, 9);
    RunLoopTurns();
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->moviePlayer->GetControlStyle(), MediaPlayer::kControlStyleFullscreen);
    EXPECT_EQ(context->moviePlayer->GetScalingMode(), 1);
    EXPECT_EQ(context->overlayView, nullptr);
}

TEST_F(FullscreenMovieTest, SecondPlayFinishesTheFirstBeforeItIsScheduled)
{
    WriteMovie(m_Bundle + "/intro.mp4", 5.0);
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    MediaPlayer::MoviePlayerViewController* first = Presented();
    ASSERT_NE(first, nullptr);
    PlayFullscreenMovie("/intro.mp4", 0, 0, 0, 1, 0, 1);
    EXPECT_EQ(Presented(), nullptr);  // the first is gone
    EXPECT_TRUE(PlayerIsPaused());    // and the engine stays paused for the second
    RunLoopTurns();
    ASSERT_NE(Presented(), nullptr);
    // Only the end of the URL is looked for, because the bundle's folder has a new name on each
    // run.
    EXPECT_NE(CurrentMovieContext()->moviePlayer->ContentURL().find("/intro.mp4"), std::string::npos);
    // A request made before the first started replaces it without presenting it.
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    // No loop turn separates the two requests, so the start queued by the first must not present
    // movie.mp4 when the loop runs.
    PlayFullscreenMovie("/intro.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    ASSERT_NE(Presented(), nullptr);
    EXPECT_NE(CurrentMovieContext()->moviePlayer->ContentURL().find("/intro.mp4"), std::string::npos);
}

TEST_F(FullscreenMovieTest, ExitFromFullScreenAndTheEngineFinishEndTheMovie)
{
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    ASSERT_NE(CurrentMovieContext(), nullptr);
    CurrentMovieContext()->moviePlayer->PostDidExitFullscreen();
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_FALSE(PlayerIsPaused());

    // Has to come before PlayerFinishFullscreenMovie, which reaches the shell's finish through the
    // registered functions.
    RegisterFullscreenMovieFunctions();
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    ASSERT_NE(Presented(), nullptr);
    PlayerFinishFullscreenMovie();
    EXPECT_EQ(Presented(), nullptr);
    FinishFullscreenMovie(); // nothing plays: nothing happens
}

TEST_F(FullscreenMovieTest, RouteChangeResumesAPausedMovie)
{
    PlayFullscreenMovie("movie.mp4", 0, 0, 0, 1, 0, 1);
    RunLoopTurns();
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    // Paused first, so that the playing state below can come only from the route change.
    context->moviePlayer->Pause();
    AVFoundation::AudioSession::Shared().PostRouteChange();
    EXPECT_EQ(context->moviePlayer->GetPlaybackState(), MediaPlayer::kPlaybackStatePlaying);
}
} // namespace

namespace
{
// The movie's controller carries the shell's rotation handlers, the same ones the game's own
// controllers get, so a rotation during a movie reaches the shell.
TEST_F(FullscreenMovieTest, TheMoviesControllerTakesTheShellsRotationHandlers)
{
    using S = UIKit::Selector;
    UIKit::ObjectClass& movie = OrvexVideoViewController::StaticClass();
    // The class record is static and may hold handlers from earlier controllers; without them, the
    // ones found below must have been added by the constructions that follow.
    for (S selector : {S::kWillRotateToInterfaceOrientationDuration, S::kDidRotateFromInterfaceOrientation,
                       S::kViewWillTransitionToSizeWithTransitionCoordinator})
        movie.RemoveOwnMethod(selector);
    OrvexVideoViewController controller("file:///movie.mp4");
    EXPECT_EQ(&controller.GetClass(), &movie);
    // The game's controllers' class holds the same handlers.
    OrvexViewControllerBase game;
    UIKit::ObjectClass& base = OrvexViewControllerBase::StaticClass();
    bool any = false;
    for (S selector : {S::kWillRotateToInterfaceOrientationDuration, S::kDidRotateFromInterfaceOrientation,
                       S::kViewWillTransitionToSizeWithTransitionCoordinator})
    {
        // Two nulls also compare equal, which allows for a selector that the shell does not
        // handle; the check of any after the loop rules out that all three are missing.
        EXPECT_EQ(movie.OwnMethod(selector), base.OwnMethod(selector));
        any = any || movie.OwnMethod(selector) != nullptr;
    }
    EXPECT_TRUE(any);
    for (S selector : {S::kWillRotateToInterfaceOrientationDuration, S::kDidRotateFromInterfaceOrientation,
                       S::kViewWillTransitionToSizeWithTransitionCoordinator})
    {
        movie.RemoveOwnMethod(selector);
        base.RemoveOwnMethod(selector); // the class records outlive the test
    }
}
} // namespace
