#pragma once
// A self-contained video player: plays a movie file or URL into a view, or into a texture whose
// frames an asset reader reads in step with the playback clock (through CMVideoSampling). The
// delegate hears when the player is ready and when the video played to its end. Main thread; the
// asset's key loading hands over to the main queue.

#include "Classes/Orvex/CMVideoSampling.h"
#include "Platform/AVFoundation/Playback.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// The view a player plays into (its layer shows the player).
class VideoPlayerView : public UIKit::View
{
public:
    explicit VideoPlayerView(const UIKit::Rect& frame) : UIKit::View(frame) {}
    ~VideoPlayerView() override { setPlayer(nullptr); }
    AVFoundation::Player* player() const { return m_Player; }
    void setPlayer(AVFoundation::Player* player) { m_Player = player; }

private:
    AVFoundation::Player* m_Player = nullptr;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // File URLs only.
    static bool CanPlayToTexture(const std::string& url);
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    // The current frame's texture (GL name or Metal texture), 0 when none.
    intptr_t curFrameTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(const AVFoundation::MediaTime& time);
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return _playerReady; }
    UIKit::Size videoSize() const { return _videoSize; }
    AVFoundation::MediaTime duration() const { return _duration; }
    float durationSeconds() const;
    void unloadPlayer();
    // Held strongly (owned) as the platform's property is.
    VideoPlayerDelegate* delegate() const { return m_Delegate.get(); }
    void setDelegate(std::unique_ptr<VideoPlayerDelegate> delegate) { m_Delegate = std::move(delegate); }

    // Internal steps (tests drive some directly).
    void prepareAsset(const std::shared_ptr<AVFoundation::URLAsset>& asset, const std::vector<std::string>& keys);
    void prepareReader();
    bool _play(VideoPlayerView* view);
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void reportError(const AVFoundation::MediaError& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    // Context 1: an item's "status"; context 2: the player's "currentItem".
    void observeValue(int context, int status, bool newValueIsNull);
    void playerItemDidReachEnd();
    void audioRouteChanged();

    AVFoundation::PlayerItem* playerItem() const { return _playerItem.get(); }
    AVFoundation::Player* player() const { return _player.get(); }
    AVFoundation::AssetReader* reader() const { return _reader.get(); }
    AVFoundation::AssetReaderTrackOutput* videoOutput() const { return _videoOut.get(); }
    const CMVideoSampling& videoSampling() const { return _videoSampling; }

private:
    std::unique_ptr<VideoPlayerDelegate> m_Delegate;
    std::unique_ptr<AVFoundation::PlayerItem> _playerItem;
    std::unique_ptr<AVFoundation::Player> _player;
    std::unique_ptr<AVFoundation::AssetReader> _reader;
    std::unique_ptr<AVFoundation::AssetReaderTrackOutput> _videoOut;
    CoreVideo::SampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling = {};
    AVFoundation::MediaTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    UIKit::Size _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    int m_ItemStatusToken = 0;
    int m_CurrentItemToken = 0;
};

// The process-wide "the audio route changed since start" flag (tests clear it).
void ResetVideoPlayerAudioRouteFlagForTesting();
