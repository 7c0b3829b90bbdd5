/*
 * Loads a movie asset, builds a player around it and feeds its picture either to a view or to a
 * texture. Loading is asynchronous: loadVideo starts it, prepareAsset creates the item and player
 * on the main queue, and observeValue declares the player ready once both the item's status and
 * the player's current item have reported. Playing before that is refused. For a texture, a
 * separate asset reader decodes the frames, and curFrameTexture must be polled to move it forward
 * to the player's clock. unloadPlayer returns everything except the delegate to the starting
 * state.
 */
#include "Classes/Orvex/VideoPlayer.h"

#include "Platform/AVFoundation/AudioSession.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <set>

namespace
{
// Shared by all players: a route notification to any of them sets it, and only the testing reset
// clears it.
bool s_AudioRouteWasChanged = false;
// Lets a finished key load find out whether its player still exists before using the pointer.
std::set<const VideoPlayer*> s_LiveVideoPlayers;

AVFoundation::MediaTime ZeroMediaTime()
{
    return AVFoundation::ZeroTime();
}

AVFoundation::MediaTime FromSampleTime(const CoreVideo::SampleTime& time)
{
    return AVFoundation::MakeTime(time.value, time.timescale);
}
} // namespace

VideoPlayer::VideoPlayer()
{
    s_LiveVideoPlayers.insert(this);
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = ZeroMediaTime();
}

VideoPlayer::~VideoPlayer()
{
    s_LiveVideoPlayers.erase(this);
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return AVFoundation::IsFileURL(url);
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVFoundation::URLAsset> asset = AVFoundation::URLAsset::Create(url);
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    const VideoPlayer* self = this;
    // The callback holds the asset by shared pointer but the player only by address, so it hops to
    // the main queue and looks the address up in the live set before the first dereference. A true
    // result from loadVideo means only that loading began; later failures are printed by
    // prepareAsset.
    asset->LoadValuesAsynchronously(keys, [self, asset, keys]() {
        Foundation::DispatchAsyncMain([self, asset, keys]() {
            if (s_LiveVideoPlayers.count(self) != 0)
                const_cast<VideoPlayer*>(self)->prepareAsset(asset, keys);
        });
    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVFoundation::URLAsset>& asset, const std::vector<std::string>& keys)
{
    // One failed key ends the preparation before anything is replaced, so an earlier item and
    // player stay in use.
    for (const std::string& key : keys)
    {
        AVFoundation::MediaError error;
        if (asset->StatusOfValue(key, &error) == AVFoundation::kKeyValueStatusFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    std::unique_ptr<AVFoundation::PlayerItem> previous;
    if (_playerItem)
    {
        // The token belongs to the old item, so the observer is removed before the token is
        // overwritten below.
        _playerItem->RemoveStatusObserver(m_ItemStatusToken);
        center.RemoveObserver(this, AVFoundation::kPlayerItemDidPlayToEndTimeNotification);
        // The player still names it until the new item replaces it.
        previous = std::move(_playerItem);
    }
    _playerItem = std::make_unique<AVFoundation::PlayerItem>(asset);
    m_ItemStatusToken = _playerItem->AddStatusObserver([this](int status) { observeValue(1, status, false); }, true);
    center.AddObserver(this, AVFoundation::kPlayerItemDidPlayToEndTimeNotification, _playerItem.get(),
                       [this](const Foundation::Notification&) { playerItemDidReachEnd(); });

    // The player outlives its items: it is made for the first asset and reused for later ones, so
    // its current-item and audio route observers are added once, until cleanupPlayer removes them.
    if (!_player)
    {
        _player = std::make_unique<AVFoundation::Player>(_playerItem.get());
        m_CurrentItemToken = _player->AddCurrentItemObserver(
            [this](AVFoundation::PlayerItem* item) { observeValue(2, 0, item == nullptr); }, true);
        _player->SetAllowsExternalPlayback(false);
        AVFoundation::AudioSession::Shared().SetActive(true);
        center.AddObserver(this, AVFoundation::kAudioSessionRouteChangeNotification, nullptr,
                           [this](const Foundation::Notification&) { audioRouteChanged(); });
    }
    // A player made just above already holds the new item and is only sent to the start. A reused
    // one is switched over here, before the old item in previous is destroyed at the end of the
    // method.
    if (_player->CurrentItem() != _playerItem.get())
        _player->ReplaceCurrentItem(_playerItem.get());
    else
        _player->SeekToTime(ZeroMediaTime());
}

void VideoPlayer::observeValue(int context, int status, bool newValueIsNull)
{
    // The two reports may come in either order. Each sets its own flag and checks the other's, so
    // the later one sets _playerReady and calls the delegate. Only unloadPlayer clears the flags.
    if (context == 2)
    {
        if (!newValueIsNull)
        {
            _itemReady = true;
            if (_assetReady)
            {
                _playerReady = true;
                if (m_Delegate)
                    m_Delegate->onPlayerReady();
            }
        }
    }
    else if (context == 1)
    {
        if (status == 1)
        {
            const std::shared_ptr<AVFoundation::URLAsset>& asset = _playerItem->Asset();
            // Without a video track, _videoSize keeps its previous value.
            if (asset->HasVideoTrack())
                _videoSize = UIKit::Size{asset->NaturalWidth(), asset->NaturalHeight()};
            _duration = _playerItem->Duration();
            _assetReady = true;
            if (_itemReady)
            {
                _playerReady = true;
                if (m_Delegate)
                    m_Delegate->onPlayerReady();
            }
        }
        else if (status == 2)
        {
            reportError(_playerItem->Error(), "prepareAsset");
        }
    }
}

bool VideoPlayer::_play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    // A view shows the player directly; a null view means texture playback, which needs the reader
    // set up before the clock starts.
    if (view)
        view->setPlayer(_player.get());
    else
        prepareReader();
    _lastFrameTimestamp = _curFrameTimestamp = ZeroMediaTime();
    _player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return _play(view);
}

bool VideoPlayer::playToTexture()
{
    return _play(nullptr);
}

void VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return;
    // An asset reader cannot be started again once it has read, so each texture playback builds a
    // new one.
    cleanupAssetReader();
    const std::shared_ptr<AVFoundation::URLAsset>& asset = _playerItem->Asset();
    if (!AVFoundation::IsFileURL(asset->URL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    AVFoundation::MediaError error;
    _reader = AVFoundation::AssetReader::Create(asset, &error);
    if (!_reader)
    {
        reportError(error, "prepareReader");
        return; // nothing to read from
    }
    _reader->SetTimeRange(ZeroMediaTime(), _duration);
    _videoOut = std::make_unique<AVFoundation::AssetReaderTrackOutput>(asset, CoreVideo::kPixelFormat32BGRA);
    // Lets the output hand out its own buffers instead of copies, which saves a copy per frame;
    // the buffers must then not be written to.
    _videoOut->SetAlwaysCopiesSampleData(false);
    if (!_reader->CanAddOutput(_videoOut.get()))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return;
    }
    // Outputs have to be attached before StartReading; a reader takes none afterwards.
    _reader->AddOutput(_videoOut.get());
    if (_reader->StartReading())
    {
        // Drops the buffer and sampling state of the previous playback before the sampling is set
        // up anew.
        cleanupCVTextureCache();
        CMVideoSampling_Initialize(&_videoSampling);
    }
    else
    {
        reportError(_reader->Error(), "prepareReader");
    }
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    // The default answer is the texture sampled last, returned when no newer frame is due.
    intptr_t result = static_cast<intptr_t>(CMVideoSampling_LastSampledTexture(&_videoSampling));
    const AVFoundation::MediaTime now = _player ? _player->CurrentTime() : ZeroMediaTime();
    // iOS pauses a player when, for example, headphones are unplugged, so after a route change a
    // player found at rate 0 is set going again.
    if (s_AudioRouteWasChanged && _player && _player->Rate() == 0.0f)
        _player->SetRate(1.0f);
    // A clock that has not moved since the last poll reads nothing, so several polls at the same
    // time cost no decoding.
    if (AVFoundation::CompareTimes(now, _curTime) != 0 && _reader->Status() == AVFoundation::kAssetReaderStatusReading)
    {
        _curTime = now;
        // Reads until a frame lies beyond the clock, passing over late ones. With frames every 100
        // ms and the clock at 250, it reads 0, 100, 200 and 300 and keeps 300; a poll at 280 then
        // reads nothing.
        while (_reader->Status() == AVFoundation::kAssetReaderStatusReading &&
               AVFoundation::CompareTimes(_curFrameTimestamp, _curTime) <= 0)
        {
            // One buffer is held at a time, and the previous one is released before the next copy
            // is taken.
            CoreVideo::SampleBufferRelease(_cmSampleBuffer);
            _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
            // No further buffer, as at the end of the track: the sampling state is dropped and the
            // caller gets 0, no texture.
            if (!_cmSampleBuffer)
            {
                cleanupCVTextureCache();
                return 0;
            }
            _curFrameTimestamp = FromSampleTime(CoreVideo::SampleBufferGetPresentationTimeStamp(_cmSampleBuffer));
        }
    }
    // Only the frame the loop stopped on is turned into a texture, and only once, since the
    // timestamps are equal afterwards.
    if (AVFoundation::CompareTimes(_lastFrameTimestamp, _curFrameTimestamp) < 0)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        int w = 0, h = 0;
        result = static_cast<intptr_t>(CMVideoSampling_SampleBuffer(&_videoSampling, _cmSampleBuffer, &w, &h));
        // The size now comes from the decoded frame, replacing the asset's natural size.
        _videoSize = UIKit::Size{static_cast<float>(w), static_cast<float>(h)};
    }
    return result;
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player && _player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->Rate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->Rate() == 0.0f)
        _player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(ZeroMediaTime());
}

void VideoPlayer::seekTo(float seconds)
{
    // Timescale 1: only whole seconds are reached.
    seekToTimestamp(AVFoundation::MakeTimeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(const AVFoundation::MediaTime& time)
{
    if (_player)
        _player->SeekToTime(time);
    // Equal timestamps make curFrameTexture keep its last texture until it reads a buffer stamped
    // later than the target.
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    std::vector<AVFoundation::AudioMixInputParameters> mix;
    const int tracks = _playerItem->Asset()->AudioTrackCount();
    // Each audio track gets one entry with the same volume from time zero, numbered from 1: two
    // tracks give 1 and 2.
    for (int track = 0; track < tracks; ++track)
        mix.push_back(AVFoundation::AudioMixInputParameters{track + 1, volume, ZeroMediaTime()});
    _playerItem->SetAudioMix(std::move(mix));
    return true;
}

float VideoPlayer::durationSeconds() const
{
    // A duration without the valid flag, such as one not yet loaded, counts as 0 instead of being
    // converted.
    return (_duration.flags & AVFoundation::kMediaTimeValid) ? static_cast<float>(AVFoundation::TimeSeconds(_duration))
                                                            : 0.0f;
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (m_Delegate)
        m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged()
{
    s_AudioRouteWasChanged = true;
}

void VideoPlayer::reportError(const AVFoundation::MediaError& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        std::printf("%s\n", error.localizedFailureReason.c_str());
    std::fflush(stdout);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
}

void VideoPlayer::cleanupCVTextureCache()
{
    CoreVideo::SampleBufferRelease(_cmSampleBuffer);
    // Nulled because this runs from several places, and a second call must not release the same
    // buffer again.
    _cmSampleBuffer = nullptr;
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    // Reading is cancelled while the output still exists; the reader goes first, then the output
    // attached to it.
    if (_reader)
        _reader->CancelReading();
    _reader.reset();
    _videoOut.reset();
}

void VideoPlayer::cleanupPlayer()
{
    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    if (_player)
    {
        center.RemoveObserver(this, AVFoundation::kAudioSessionRouteChangeNotification);
        // Observers are removed while the objects that issued their tokens are alive, and the
        // player is destroyed before the item it refers to.
        if (_playerItem)
            _playerItem->RemoveStatusObserver(m_ItemStatusToken);
        _player->RemoveCurrentItemObserver(m_CurrentItemToken);
        _player->Pause();
        _player.reset();
    }
    if (_playerItem)
    {
        center.RemoveObserver(this, AVFoundation::kPlayerItemDidPlayToEndTimeNotification);
        _playerItem.reset();
    }
}

void VideoPlayer::unloadPlayer()
{
    // The held sample buffer goes before the reader it came from, and the player last. The
    // readiness flags fall with them, so play, pause, resume and volume calls do nothing until
    // another video is ready.
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = UIKit::Size{0.0f, 0.0f};
    _curTime = _duration = _curFrameTimestamp = _lastFrameTimestamp = ZeroMediaTime();
    _itemReady = _assetReady = _playerReady = false;
}

void ResetVideoPlayerAudioRouteFlagForTesting()
{
    s_AudioRouteWasChanged = false;
}
