#pragma once
// Assets, player items, players, asset readers and track outputs. An asset is a URL; a file URL's
// movie is described by "<file>.settings" (MediaClock.h); its frames are generated (frame n's
// pixel (x, y) holds B = n, G = y, R = x, each mod 256). Key loading, item readiness and
// played-to-end come on the main run loop; players run on the media clock. Main thread.

#include "Platform/CoreVideo/CoreVideo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AVFoundation
{
// A media time: value / timescale; flag 1 valid.
struct MediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
constexpr uint32_t kMediaTimeValid = 1;
MediaTime MakeTime(int64_t value, int32_t timescale);
// Seconds at that timescale, truncated toward zero.
MediaTime MakeTimeWithSeconds(double seconds, int32_t timescale);
inline MediaTime ZeroTime() { return MakeTime(0, 1); }
double TimeSeconds(const MediaTime& time);
// -1, 0, 1 (invalid times compare as zero).
int CompareTimes(const MediaTime& a, const MediaTime& b);

struct MediaError
{
    std::string localizedDescription;
    std::string localizedFailureReason; // empty when none
};

enum KeyValueStatus
{
    kKeyValueStatusUnknown = 0,
    kKeyValueStatusLoading = 1,
    kKeyValueStatusLoaded = 2,
    kKeyValueStatusFailed = 3,
};

class URLAsset : public std::enable_shared_from_this<URLAsset>
{
public:
    static std::shared_ptr<URLAsset> Create(const std::string& url);
    const std::string& URL() const { return m_URL; }
    // Loads "tracks" and "playable"; the completion runs on the next main run-loop turn.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    int StatusOfValue(const std::string& key, MediaError* error) const;
    bool IsPlayable() const;
    bool HasVideoTrack() const { return m_Loaded && m_Width > 0; }
    // The first video track's natural size.
    float NaturalWidth() const { return static_cast<float>(m_Width); }
    float NaturalHeight() const { return static_cast<float>(m_Height); }
    MediaTime Duration() const;
    double FramesPerSecond() const { return m_FPS; }
    int AudioTrackCount() const { return m_Loaded ? 1 : 0; }

private:
    explicit URLAsset(std::string url) : m_URL(std::move(url)) {}
    void Load();

    std::string m_URL;
    bool m_Attempted = false;
    bool m_Loaded = false;
    bool m_Playable = false;
    int m_Width = 0;
    int m_Height = 0;
    double m_Seconds = 0.0;
    double m_FPS = 30.0;
    MediaError m_Error;
};

// Posted through the default notification centre with the item as object.
extern const char* const kPlayerItemDidPlayToEndTimeNotification;

struct AudioMixInputParameters
{
    int trackID = 0;
    float volume = 1.0f;
    MediaTime time;
};

class PlayerItem
{
public:
    explicit PlayerItem(std::shared_ptr<URLAsset> asset);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::shared_ptr<URLAsset>& Asset() const { return m_Asset; }
    // 0 unknown, 1 ready to play, 2 failed; settles on the next main run-loop turn.
    int Status() const { return m_Status; }
    const MediaError& Error() const { return m_Error; }
    MediaTime Duration() const;
    // Observes "status": called at once when initial, then on every change. Answers a token.
    int AddStatusObserver(std::function<void(int status)> observer, bool initial);
    void RemoveStatusObserver(int token);
    int StatusObserverCount() const { return static_cast<int>(m_Observers.size()); }
    void SetAudioMix(std::vector<AudioMixInputParameters> mix) { m_AudioMix = std::move(mix); }
    const std::vector<AudioMixInputParameters>& AudioMix() const { return m_AudioMix; }

private:
    void Settle();

    std::shared_ptr<URLAsset> m_Asset;
    int m_Status = 0;
    MediaError m_Error;
    std::vector<std::pair<int, std::function<void(int)>>> m_Observers;
    int m_NextToken = 1;
    std::vector<AudioMixInputParameters> m_AudioMix;
};

class Player
{
public:
    explicit Player(PlayerItem* item);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    PlayerItem* CurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(PlayerItem* item);
    // Observes "currentItem": called at once when initial, then on every change.
    int AddCurrentItemObserver(std::function<void(PlayerItem*)> observer, bool initial);
    void RemoveCurrentItemObserver(int token);
    int CurrentItemObserverCount() const { return static_cast<int>(m_ItemObservers.size()); }

    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    MediaTime CurrentTime() const;
    void SeekToTime(const MediaTime& time);
    bool AllowsExternalPlayback() const { return m_External; }
    void SetAllowsExternalPlayback(bool allows) { m_External = allows; }
    // As the platform does on an interruption (tests).
    void StopBySystem() { SetRate(0.0f); }

private:
    void ClockAdvanced(double now);
    double Position() const;

    PlayerItem* m_Item = nullptr; // not owned
    float m_Rate = 0.0f;
    double m_Base = 0.0;      // position at m_BaseClock
    double m_BaseClock = 0.0;
    bool m_External = true;
    bool m_EndPosted = false;
    int m_ClockToken = 0;
    std::vector<std::pair<int, std::function<void(PlayerItem*)>>> m_ItemObservers;
    int m_NextToken = 1;
};

class AssetReaderTrackOutput;

enum AssetReaderStatus
{
    kAssetReaderStatusUnknown = 0,
    kAssetReaderStatusReading = 1,
    kAssetReaderStatusCompleted = 2,
    kAssetReaderStatusFailed = 3,
    kAssetReaderStatusCancelled = 4,
};

class AssetReader
{
public:
    // A reader for the asset; null with the error for a non-file or unloaded asset.
    static std::unique_ptr<AssetReader> Create(std::shared_ptr<URLAsset> asset, MediaError* error);
    ~AssetReader();
    void SetTimeRange(const MediaTime& start, const MediaTime& duration);
    bool CanAddOutput(const AssetReaderTrackOutput* output) const;
    void AddOutput(AssetReaderTrackOutput* output);
    bool StartReading();
    void CancelReading();
    int Status() const { return m_Status; }
    const MediaError& Error() const { return m_Error; }
    const std::shared_ptr<URLAsset>& Asset() const { return m_Asset; }
    // Frames in the time range.
    int64_t FrameCount() const;

    // Tests: the next CanAddOutput answers false; the next StartReading fails.
    static void FailNextCanAddOutput();
    static void FailNextStartReading();

private:
    friend class AssetReaderTrackOutput;
    explicit AssetReader(std::shared_ptr<URLAsset> asset) : m_Asset(std::move(asset)) {}
    std::shared_ptr<URLAsset> m_Asset;
    std::vector<AssetReaderTrackOutput*> m_Outputs;
    int m_Status = kAssetReaderStatusUnknown;
    MediaError m_Error;
    double m_Start = 0.0;
    double m_Length = -1.0;
};

class AssetReaderTrackOutput
{
public:
    // The asset's first video track, delivered as 'BGRA' sample buffers.
    AssetReaderTrackOutput(std::shared_ptr<URLAsset> asset, uint32_t pixelFormat);
    void SetAlwaysCopiesSampleData(bool copies) { m_Copies = copies; }
    bool AlwaysCopiesSampleData() const { return m_Copies; }
    // The next frame (one reference to the caller), or null at the end (the reader completes).
    CoreVideo::SampleBuffer* CopyNextSampleBuffer();
    int64_t FramesRead() const { return m_Next; }

private:
    friend class AssetReader;
    std::shared_ptr<URLAsset> m_Asset;
    uint32_t m_PixelFormat;
    bool m_Copies = true;
    AssetReader* m_Reader = nullptr;
    int64_t m_Next = 0;
};
} // namespace AVFoundation
