/*
 * Plays and reads movies without decoding anything: time comes from the media clock and pixels
 * from a frame generator. An asset has to be loaded first; until then an item made from it settles
 * as failed and no reader can be created. A player stores a base position and the clock reading it
 * belongs to, and works out its position from those whenever asked; clock steps serve only to
 * notice the end. The reader holds the status and time range, while each output counts the frames
 * it has delivered.
 */
#include "Platform/AVFoundation/Playback.h"

#include "Platform/AVFoundation/Capture.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace AVFoundation
{
const char* const kPlayerItemDidPlayToEndTimeNotification = "PlayerItemDidPlayToEndTimeNotification";

namespace
{
// Items that still exist. A queued settle looks its item up here before touching it, since the
// item may be destroyed before the turn comes.
std::set<const PlayerItem*> s_LiveItems;
bool s_FailNextCanAddOutput = false;
bool s_FailNextStartReading = false;
} // namespace

MediaTime MakeTime(int64_t value, int32_t timescale)
{
    MediaTime time;
    time.value = value;
    time.timescale = timescale;
    time.flags = timescale > 0 ? kMediaTimeValid : 0;
    return time;
}

MediaTime MakeTimeWithSeconds(double seconds, int32_t timescale)
{
    // Non-finite seconds must be caught here, as converting them to an integer is undefined. 2.59
    // s at timescale 10 becomes 25, not 26.
    if (timescale <= 0 || !std::isfinite(seconds))
        return MediaTime{};
    return MakeTime(static_cast<int64_t>(seconds * timescale), timescale);
}

double TimeSeconds(const MediaTime& time)
{
    return (time.flags & kMediaTimeValid) && time.timescale > 0 ? static_cast<double>(time.value) / time.timescale : 0.0;
}

// For 1/2 against 300/600 both products are 600, so the result is 0. The products need 128 bits
// because a 64-bit value times a 32-bit timescale can overflow 64.
int CompareTimes(const MediaTime& a, const MediaTime& b)
{
    // Exact for equal timescales; otherwise by cross products.
    const __int128 left = static_cast<__int128>((a.flags & kMediaTimeValid) ? a.value : 0) *
                          ((b.flags & kMediaTimeValid) && b.timescale > 0 ? b.timescale : 1);
    const __int128 right = static_cast<__int128>((b.flags & kMediaTimeValid) ? b.value : 0) *
                           ((a.flags & kMediaTimeValid) && a.timescale > 0 ? a.timescale : 1);
    return left < right ? -1 : left > right ? 1 : 0;
}

// --- URLAsset ---

std::shared_ptr<URLAsset> URLAsset::Create(const std::string& url)
{
    if (url.empty())
        return nullptr;
    return std::shared_ptr<URLAsset>(new URLAsset(url));
}

void URLAsset::Load()
{
    // One attempt only: a failed load stays failed, and later requests just report it.
    if (m_Attempted)
        return;
    m_Attempted = true;
    if (!IsFileURL(m_URL))
    {
        // Streams are not fetched here: a stream plays as a 1-second, 1-frame clip without pixels.
        m_Loaded = true;
        m_Playable = true;
        m_Seconds = 1.0;
        m_FPS = 1.0;
        return;
    }
    MovieDescription description;
    std::string reason;
    if (!LoadMovieDescription(FilePathFromURL(m_URL), &description, &reason))
    {
        m_Error.localizedDescription = "The operation could not be completed";
        m_Error.localizedFailureReason = reason;
        return;
    }
    m_Loaded = true;
    m_Playable = description.playable;
    m_Width = description.width;
    m_Height = description.height;
    m_Seconds = description.seconds;
    m_FPS = description.fps;
}

// The keys are ignored: everything loads together. Capturing shared_from_this keeps the asset
// alive until the turn runs, which needs an owning shared_ptr, as Create gives. The completion
// also runs after a failed load, so the caller has to ask StatusOfValue.
void URLAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // The loading thread's answer, delivered as the next main run-loop turn.
    Foundation::RunLoop::Main().Perform(
        [self = shared_from_this(), completion]()
        {
            self->Load();
            if (completion)
                completion();
        });
}

int URLAsset::StatusOfValue(const std::string&, MediaError* error) const
{
    if (!m_Attempted)
        return kKeyValueStatusUnknown;
    if (!m_Loaded)
    {
        if (error)
            *error = m_Error;
        return kKeyValueStatusFailed;
    }
    return kKeyValueStatusLoaded;
}

bool URLAsset::IsPlayable() const
{
    return m_Loaded && m_Playable;
}

MediaTime URLAsset::Duration() const
{
    if (!m_Loaded)
        return MediaTime{};
    return MakeTime(static_cast<int64_t>(std::llround(m_Seconds * 600.0)), 600);
}

// --- PlayerItem ---

PlayerItem::PlayerItem(std::shared_ptr<URLAsset> asset) : m_Asset(std::move(asset))
{
    s_LiveItems.insert(this);
    const PlayerItem* self = this;
    Foundation::RunLoop::Main().Perform([self]() {
        if (s_LiveItems.count(self) != 0)
            const_cast<PlayerItem*>(self)->Settle();
    });
}

PlayerItem::~PlayerItem()
{
    s_LiveItems.erase(this);
}

void PlayerItem::Settle()
{
    // Status leaves 0 once and does not change again, so an asset that loads after this turn
    // cannot revive the item.
    if (m_Status != 0)
        return;
    if (m_Asset && m_Asset->IsPlayable())
        m_Status = 1;
    else
    {
        m_Status = 2;
        MediaError error;
        if (m_Asset)
            m_Asset->StatusOfValue("playable", &error);
        // StatusOfValue fills the error only for a failed load; a null, unattempted or loaded but
        // unplayable asset leaves it empty and gets the general text.
        m_Error = error.localizedDescription.empty() ? MediaError{"The item cannot be played", ""} : error;
    }
    const auto observers = m_Observers;
    for (const auto& observer : observers)
        observer.second(m_Status);
}

MediaTime PlayerItem::Duration() const
{
    return m_Status == 1 && m_Asset ? m_Asset->Duration() : MediaTime{};
}

int PlayerItem::AddStatusObserver(std::function<void(int)> observer, bool initial)
{
    const int token = m_NextToken++;
    m_Observers.emplace_back(token, observer);
    // Calls the parameter, not the stored copy, so the callback may change m_Observers while it
    // runs.
    if (initial)
        observer(m_Status);
    return token;
}

void PlayerItem::RemoveStatusObserver(int token)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [token](const auto& entry) { return entry.first == token; }),
                      m_Observers.end());
}

// --- Player ---

Player::Player(PlayerItem* item) : m_Item(item)
{
    m_BaseClock = MediaClockNow();
    m_ClockToken = AddMediaClockObserver([this](double now) { ClockAdvanced(now); });
}

Player::~Player()
{
    RemoveMediaClockObserver(m_ClockToken);
}

void Player::ReplaceCurrentItem(PlayerItem* item)
{
    // The rate is left alone, so a running player plays the new item from 0 at once. Observers are
    // told even when the same item is set again.
    m_Item = item;
    m_Base = 0.0;
    m_BaseClock = MediaClockNow();
    m_EndPosted = false;
    const auto observers = m_ItemObservers;
    for (const auto& observer : observers)
        observer.second(m_Item);
}

int Player::AddCurrentItemObserver(std::function<void(PlayerItem*)> observer, bool initial)
{
    const int token = m_NextToken++;
    m_ItemObservers.emplace_back(token, observer);
    if (initial)
        observer(m_Item);
    return token;
}

void Player::RemoveCurrentItemObserver(int token)
{
    m_ItemObservers.erase(std::remove_if(m_ItemObservers.begin(), m_ItemObservers.end(),
                                         [token](const auto& entry) { return entry.first == token; }),
                          m_ItemObservers.end());
}

double Player::Position() const
{
    // With base 2 s taken at clock 10 and rate 1, clock 13.5 gives 5.5 s, cut to 4 for a ready
    // 4-second item. Before the item is ready there is no upper limit.
    double position = m_Base + (MediaClockNow() - m_BaseClock) * m_Rate;
    if (m_Item && m_Item->Status() == 1)
        position = std::min(position, TimeSeconds(m_Item->Duration()));
    return std::max(position, 0.0);
}

void Player::SetRate(float rate)
{
    // The position reached under the old rate must be banked before the base clock and rate
    // change. m_EndPosted stays set, so playing on from the end posts nothing until a seek or a
    // new item.
    m_Base = Position();
    m_BaseClock = MediaClockNow();
    m_Rate = rate;
}

MediaTime Player::CurrentTime() const
{
    return MakeTime(static_cast<int64_t>(std::llround(Position() * 600.0)), 600);
}

void Player::SeekToTime(const MediaTime& time)
{
    // An invalid time counts as 0 and seeks to the start; a time past the end is kept here and cut
    // in Position.
    m_Base = std::max(TimeSeconds(time), 0.0);
    m_BaseClock = MediaClockNow();
    m_EndPosted = false;
}

void Player::ClockAdvanced(double)
{
    if (!m_Item || m_Item->Status() != 1 || m_Rate == 0.0f || m_EndPosted)
        return;
    if (Position() >= TimeSeconds(m_Item->Duration()))
    {
        // The flag and the stop come before the post, so a handler that seeks back and plays again
        // is not overridden when it returns.
        m_EndPosted = true;
        SetRate(0.0f);
        Foundation::NotificationCenter::Default().Post(kPlayerItemDidPlayToEndTimeNotification, m_Item);
    }
}

// --- Readers ---

std::unique_ptr<AssetReader> AssetReader::Create(std::shared_ptr<URLAsset> asset, MediaError* error)
{
    if (!asset || !IsFileURL(asset->URL()) || !asset->IsPlayable())
    {
        if (error)
            *error = MediaError{"Cannot open", "The asset is not a readable file."};
        return nullptr;
    }
    return std::unique_ptr<AssetReader>(new AssetReader(std::move(asset)));
}

AssetReader::~AssetReader()
{
    // Outputs are borrowed, not owned. Clearing their back pointer makes a later
    // CopyNextSampleBuffer answer null instead of using a dead reader.
    for (AssetReaderTrackOutput* output : m_Outputs)
        output->m_Reader = nullptr;
}

void AssetReader::SetTimeRange(const MediaTime& start, const MediaTime& duration)
{
    m_Start = TimeSeconds(start);
    // A negative length stands for no limit: FrameCount then reads to the end of the asset.
    m_Length = (duration.flags & kMediaTimeValid) ? TimeSeconds(duration) : -1.0;
}

bool AssetReader::CanAddOutput(const AssetReaderTrackOutput* output) const
{
    if (s_FailNextCanAddOutput)
    {
        s_FailNextCanAddOutput = false;
        return false;
    }
    return output && m_Status == kAssetReaderStatusUnknown && output->m_Reader == nullptr;
}

void AssetReader::AddOutput(AssetReaderTrackOutput* output)
{
    output->m_Reader = this;
    output->m_Next = 0;
    m_Outputs.push_back(output);
}

bool AssetReader::StartReading()
{
    if (s_FailNextStartReading)
    {
        s_FailNextStartReading = false;
        m_Status = kAssetReaderStatusFailed;
        m_Error = MediaError{"Cannot Decode", "The media data could not be decoded."};
        return false;
    }
    if (m_Status != kAssetReaderStatusUnknown)
        return false;
    m_Status = kAssetReaderStatusReading;
    return true;
}

void AssetReader::CancelReading()
{
    if (m_Status == kAssetReaderStatusReading || m_Status == kAssetReaderStatusUnknown)
        m_Status = kAssetReaderStatusCancelled;
}

int64_t AssetReader::FrameCount() const
{
    const double total = TimeSeconds(m_Asset->Duration());
    const double length = m_Length >= 0.0 ? std::min(m_Length, total - m_Start) : total - m_Start;
    // In a 10 s asset, start 9 and length 5 leave 1 s, 30 frames at 30 fps. The 1e-9 makes up for
    // binary rounding: 0.29 * 100 comes out just below 29 and would lose a frame. A start past the
    // end gives 0.
    return std::max<int64_t>(0, static_cast<int64_t>(std::floor(length * m_Asset->FramesPerSecond() + 1e-9)));
}

void AssetReader::FailNextCanAddOutput()
{
    s_FailNextCanAddOutput = true;
}

void AssetReader::FailNextStartReading()
{
    s_FailNextStartReading = true;
}

AssetReaderTrackOutput::AssetReaderTrackOutput(std::shared_ptr<URLAsset> asset, uint32_t pixelFormat)
    : m_Asset(std::move(asset)), m_PixelFormat(pixelFormat)
{
}

CoreVideo::SampleBuffer* AssetReaderTrackOutput::CopyNextSampleBuffer()
{
    if (!m_Reader || m_Reader->m_Status != kAssetReaderStatusReading || m_PixelFormat != CoreVideo::kPixelFormat32BGRA)
        return nullptr;
    // Completion is noticed on the call after the last frame, not when that frame is delivered.
    if (m_Next >= m_Reader->FrameCount())
    {
        m_Reader->m_Status = kAssetReaderStatusCompleted;
        return nullptr;
    }
    const double fps = m_Asset->FramesPerSecond();
    const int64_t startFrame = static_cast<int64_t>(std::floor(m_Reader->m_Start * fps + 1e-9));
    // Frames are numbered from the start of the asset: a range starting at 2 s at 30 fps begins
    // with frame 60, stamped 1200/600.
    const int64_t index = startFrame + m_Next++;
    CoreVideo::PixelBuffer* frame = CreateGeneratedFrame(static_cast<int>(m_Asset->NaturalWidth()),
                                                         static_cast<int>(m_Asset->NaturalHeight()), index);
    // Timescale 600 carries every common rate closely enough.
    const CoreVideo::SampleTime time{static_cast<int64_t>(std::llround(static_cast<double>(index) * 600.0 / fps)), 600};
    CoreVideo::SampleBuffer* sample = CoreVideo::SampleBufferCreateForImageBuffer(frame, time);
    CoreVideo::PixelBufferRelease(frame);
    return sample;
}
} // namespace AVFoundation
