// The video player over the media layer's assets, players and readers, on the media clock, its
// frames sampled through the texture cache on the kit's recording OpenGL ES backend.

#include "Classes/Orvex/VideoPlayer.h"
#include "Classes/OrvexShellState.h"
#include "Platform/AVFoundation/AudioSession.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
struct DelegateCalls
{
    int ready = 0;
    int finished = 0;
};

// The player takes ownership of its delegate, so the counts are kept outside it, behind a pointer
// that must outlive the player.
class RecordingDelegate : public VideoPlayerDelegate
{
public:
    explicit RecordingDelegate(DelegateCalls* calls) : m_Calls(calls) {}
    void onPlayerReady() override { ++m_Calls->ready; }
    void onPlayerDidFinishPlayingVideo() override { ++m_Calls->finished; }

private:
    DelegateCalls* m_Calls;
};

class VideoPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array, and the
        // folder name is copied only after the call.
        char pattern[] = "/tmp/orvex_video_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Movie = m_Folder + "/clip.mp4";
        // One second at 10 frames a second gives frames 0 to 9, each lasting 0.1 seconds; the
        // timing tests count on these numbers.
        WriteMovie(m_Movie, "playable = yes\nwidth = 16\nheight = 8\nseconds = 1\nfps = 10\n");
        ResetShellStateForTesting();
        SetSelectedRenderingAPIForTesting(apiOpenGLES2);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        m_Context = QuartzCore::GLESContext::Create(2);
        QuartzCore::GLESContext::SetCurrent(m_Context);
        // The run loop, the media clock and the route flag are shared by the whole process, so
        // they are reset before the player exists; otherwise an earlier test's pending work or
        // time could leak in.
        Foundation::RunLoop::Main().Reset();
        AVFoundation::ResetMediaClock();
        ResetVideoPlayerAudioRouteFlagForTesting();
        m_Player = std::make_unique<VideoPlayer>();
        m_Player->setDelegate(std::make_unique<RecordingDelegate>(&m_Calls));
    }
    void TearDown() override
    {
        // The player goes first, while its context is still current and alive, so that what it
        // holds for sampling is released before the live counts below are read.
        m_Player.reset();
        Foundation::RunLoop::Main().Reset();
        ResetVideoPlayerAudioRouteFlagForTesting();
        QuartzCore::GLESContext::SetCurrent(nullptr);
        m_Context->Release();
        ResetShellStateForTesting();
        std::system(("rm -rf '" + m_Folder + "'").c_str());
        // These counts cover the whole process, so an object kept by the player fails the test
        // that leaked it.
        EXPECT_EQ(CoreVideo::GetLivePixelBufferCount(), 0);
        EXPECT_EQ(CoreVideo::GetLiveSampleBufferCount(), 0);
        EXPECT_EQ(CoreVideo::GetLiveTextureCacheCount(), 0);
    }
    // The movie's bytes are only a placeholder; its properties come from a second file with
    // ".settings" added to the path. Both streams are temporaries that close at the end of their
    // statement, so the files are complete on return.
    static void WriteMovie(const std::string& path, const std::string& description)
    {
        std::ofstream(path) << "movie";
        std::ofstream(path + ".settings") << description;
    }
    static void Turns()
    {
        // A callback may queue further work, so one turn is not enough. The limit of 16 keeps work
        // that requeues itself from hanging the test.
        for (int i = 0; i < 16 && Foundation::RunLoop::Main().PendingCount() > 0; ++i)
            Foundation::RunLoop::Main().RunOnce();
    }
    // Loads the URL and runs the main queue until the player is ready (or nothing is pending).
    void Load(const std::string& url)
    {
        // A true result means only that loading began: a missing file also passes here and fails
        // later, during preparation. The assertion leaves this helper, not the calling test.
        ASSERT_TRUE(m_Player->loadVideo(url));
        Turns();
    }
    // The blue byte of the texture's first pixel: the frame index.
    int FrameIndexOf(intptr_t) const
    {
        // The argument is ignored; the texture read is the one the player's sampling holds now, so
        // a test must pull a frame first.
        const auto* texture = static_cast<const CoreVideo::CacheTexture*>(m_Player->videoSampling().cvTextureCacheTexture);
        const uint8_t* bytes = CoreVideo::CacheTextureGetRecordedBytes(texture);
        return bytes ? bytes[0] : -1;
    }

    std::string m_Folder;
    std::string m_Movie;
    QuartzCore::GLESContext* m_Context = nullptr;
    // Declared before m_Player, so it is destroyed after the player and the delegate's pointer to
    // it stays valid.
    DelegateCalls m_Calls;
    std::unique_ptr<VideoPlayer> m_Player;
};

TEST_F(VideoPlayerTest, ReadyOnceItemAndAssetAreReady)
{
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file://" + m_Movie));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://host/clip.mp4"));
    EXPECT_FALSE(m_Player->playToTexture()); // not ready
    Load("file://" + m_Movie);
    EXPECT_TRUE(m_Player->readyToPlay());
    EXPECT_EQ(m_Calls.ready, 1);
    EXPECT_FLOAT_EQ(m_Player->videoSize().width, 16.0f);
    EXPECT_FLOAT_EQ(m_Player->durationSeconds(), 1.0f);
    EXPECT_FALSE(m_Player->player()->AllowsExternalPlayback());
    EXPECT_TRUE(AVFoundation::AudioSession::Shared().Active());
}

TEST_F(VideoPlayerTest, TextureFollowsTheClockAndIsReusedWhileItStands)
{
    Load("file://" + m_Movie);
    ASSERT_TRUE(m_Player->playToTexture());
    EXPECT_TRUE(m_Player->isPlaying());
    EXPECT_EQ(m_Player->curFrameTexture(), 0); // before the first frame
    // At 10 frames a second, 0.25 seconds falls inside frame 2, which covers 0.2 to 0.3, hence the
    // lower bound of 2 below.
    AVFoundation::AdvanceMediaClock(0.25);
    const intptr_t texture = m_Player->curFrameTexture();
    EXPECT_NE(texture, 0);
    const int index = FrameIndexOf(texture);
    EXPECT_GE(index, 2);
    // The clock stands: the same texture, nothing read.
    const int64_t read = m_Player->videoOutput()->FramesRead();
    EXPECT_EQ(m_Player->curFrameTexture(), texture);
    // An equal texture handle alone would not show that nothing was decoded again; the unchanged
    // read count does.
    EXPECT_EQ(m_Player->videoOutput()->FramesRead(), read);
    EXPECT_EQ(FrameIndexOf(texture), index);
    // The clock now stands at 0.55 seconds, inside frame 5, so the next pull has to move on.
    AVFoundation::AdvanceMediaClock(0.3);
    m_Player->curFrameTexture();
    EXPECT_GT(FrameIndexOf(0), index);
    EXPECT_FLOAT_EQ(m_Player->videoSize().height, 8.0f);
}

TEST_F(VideoPlayerTest, ReaderRunningOutReleasesTheSamplingAndAnswersZero)
{
    Load("file://" + m_Movie);
    ASSERT_TRUE(m_Player->playToTexture());
    AVFoundation::AdvanceMediaClock(0.5);
    EXPECT_NE(m_Player->curFrameTexture(), 0);
    AVFoundation::AdvanceMediaClock(0.6); // past the end: the clock stops at the item's end
    // The end of playback reaches the delegate through the main queue, so it is run before the
    // finished count is checked.
    Turns();
    EXPECT_EQ(m_Player->curFrameTexture(), 0);
    EXPECT_EQ(m_Player->videoSampling().cvTextureCache, nullptr);
    EXPECT_EQ(m_Calls.finished, 1);
}

TEST_F(VideoPlayerTest, NonFileURLPlaysToAViewButNotToATexture)
{
    Load("http://host/stream.m3u8");
    ASSERT_TRUE(m_Player->readyToPlay());
    VideoPlayerView view(UIKit::Rect{{0, 0}, {10, 10}});
    EXPECT_TRUE(m_Player->playToView(&view));
    EXPECT_EQ(view.player(), m_Player->player());
    testing::internal::CaptureStdout();
    // A remote URL can be ready and play to a view, but the reader accepts file URLs only, so no
    // frame appears below even after the clock moves.
    m_Player->prepareReader();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    AVFoundation::AdvanceMediaClock(0.5);
    EXPECT_EQ(m_Player->curFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, PreparationFailuresAreReported)
{
    testing::internal::CaptureStdout();
    Load("file://" + m_Folder + "/missing.mp4");
    std::string out = testing::internal::GetCapturedStdout();
    // rfind from position 0 compares only the start of the text, so further output after this line
    // is allowed.
    EXPECT_EQ(out.rfind("[prepareAsset]Error: The operation could not be completed\n", 0), 0u) << out;
    EXPECT_FALSE(m_Player->readyToPlay());

    WriteMovie(m_Folder + "/locked.mp4", "playable = no\nwidth = 4\nheight = 4\nseconds = 1\n");
    testing::internal::CaptureStdout();
    Load("file://" + m_Folder + "/locked.mp4");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareAsset]Error: Item cannot be played\n");
    EXPECT_EQ(m_Calls.ready, 0);

    Load("file://" + m_Movie);
    // Armed after the load, so the explicit prepareReader call is the one that meets the failure.
    // It lasts for one call: the second prepareReader gets past this step and fails at reading
    // instead.
    AVFoundation::AssetReader::FailNextCanAddOutput();
    testing::internal::CaptureStdout();
    m_Player->prepareReader();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: canAddOutput returned false\n");
    AVFoundation::AssetReader::FailNextStartReading();
    testing::internal::CaptureStdout();
    m_Player->prepareReader();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[prepareReader]Error: Cannot Decode\nThe media data could not be decoded.\n");
}

TEST_F(VideoPlayerTest, SeekReachesOnlyWholeSeconds)
{
    // The longer movie must be written before the load, so that the seek target of 2.5 seconds
    // lies inside it.
    WriteMovie(m_Movie, "playable = yes\nwidth = 16\nheight = 8\nseconds = 5\nfps = 10\n");
    Load("file://" + m_Movie);
    // The fraction is lost on the way to the player: 2.5 arrives as 2.0.
    m_Player->seekTo(2.5f);
    EXPECT_DOUBLE_EQ(AVFoundation::TimeSeconds(m_Player->player()->CurrentTime()), 2.0);
    m_Player->rewind();
    EXPECT_DOUBLE_EQ(AVFoundation::TimeSeconds(m_Player->player()->CurrentTime()), 0.0);
}

TEST_F(VideoPlayerTest, VolumeNeedsAReadyPlayer)
{
    EXPECT_FALSE(m_Player->setAudioVolume(0.5f));
    Load("file://" + m_Movie);
    EXPECT_TRUE(m_Player->setAudioVolume(0.5f));
    ASSERT_EQ(m_Player->playerItem()->AudioMix().size(), 1u);
    EXPECT_FLOAT_EQ(m_Player->playerItem()->AudioMix()[0].volume, 0.5f);
}

TEST_F(VideoPlayerTest, RouteChangeRestartsAStoppedPlayerAtTheNextFrame)
{
    Load("file://" + m_Movie);
    ASSERT_TRUE(m_Player->playToTexture());
    m_Player->player()->StopBySystem();
    // Pulling a frame does not by itself restart a player the system stopped; it needs a route
    // change first.
    m_Player->curFrameTexture();
    EXPECT_FALSE(m_Player->isPlaying()); // no route change yet
    AVFoundation::AudioSession::Shared().PostRouteChange();
    // The notification only prepares the restart, which happens inside this frame pull.
    m_Player->curFrameTexture();
    EXPECT_TRUE(m_Player->isPlaying());
}

TEST_F(VideoPlayerTest, SecondLoadReusesThePlayerAndUnloadResets)
{
    Load("file://" + m_Movie);
    // Kept for comparing identity only; after unloadPlayer it must not be used.
    AVFoundation::Player* player = m_Player->player();
    const std::string other = m_Folder + "/other.mp4";
    WriteMovie(other, "playable = yes\nwidth = 32\nheight = 4\nseconds = 3\nfps = 10\n");
    Load("file://" + other);
    EXPECT_EQ(m_Player->player(), player);
    EXPECT_EQ(player->CurrentItem(), m_Player->playerItem());
    EXPECT_EQ(player->CurrentItem()->Asset()->URL(), "file://" + other);
    EXPECT_FLOAT_EQ(m_Player->videoSize().width, 32.0f);
    m_Player->unloadPlayer();
    EXPECT_FALSE(m_Player->readyToPlay());
    EXPECT_EQ(m_Player->player(), nullptr);
    EXPECT_FLOAT_EQ(m_Player->videoSize().width, 0.0f);
    // Observers are counted by the player's address, so unloading must remove each one rather than
    // leave it for the destructor.
    EXPECT_EQ(Foundation::NotificationCenter::Default().ObserverCount(m_Player.get()), 0);
}
} // namespace
