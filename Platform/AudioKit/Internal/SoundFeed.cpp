/*
 * Decodes sounds to interleaved floats and delivers them to the mixer. A SoundDecoder reads Ogg
 * Vorbis or PCM from memory, or asks a user callback. SoundFeed wraps one decoder: unthreaded,
 * Pull decodes straight into the caller's buffer; threaded, SoundStreamer's thread calls Fill to
 * decode into a ring that Pull drains. In threaded use the feed's lock guards the ring and its
 * flags, while the decoder is left to the filling thread, so Seek merely posts a request.
 * SoundLoader separately runs queued jobs one after another, on its own thread or in whoever calls
 * RunQueued.
 */
#include "Platform/AudioKit/Internal/SoundFeed.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace FMOD::Internal
{
namespace
{
// About a third of a second at 48000, or eight fill chunks.
constexpr size_t kRingFrames = 16384;
// Fill decodes when a whole chunk fits, so the ring can rest slightly short of full. A Pull that
// waits should ask for well under kRingFrames.
constexpr unsigned int kFillChunkFrames = 2048;

// Takes up to four bytes, lowest first: 34 12 in hex gives 0x1234.
uint32_t ReadLittle(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}


// Reads the encoded data in place, so the caller's memory must outlive the decoder.
class OggDecoder final : public SoundDecoder
{
public:
    OggDecoder(const unsigned char* data, size_t size) : m_Memory{data, size, 0} {}
    ~OggDecoder() override
    {
        // A failed open leaves nothing to clear, so only an opened file is.
        if (m_Open)
            ov_clear(&m_File);
    }
    bool Open()
    {
        // The close callback is null because the memory is not the decoder's to free. The library
        // keeps the address of m_Memory, so this object must not be moved once opened.
        const ov_callbacks callbacks = {&OggMemoryRead, &OggMemorySeek, nullptr, &OggMemoryTell};
        m_Open = ov_open_callbacks(&m_Memory, &m_File, nullptr, 0, callbacks) == 0;
        if (!m_Open)
            return false;
        const vorbis_info* info = ov_info(&m_File, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 16)
            return false;
        m_Channels = info->channels;
        return true;
    }
    // Vorbisfile usually returns fewer frames than asked, hence the loop. Its samples come as one
    // array per channel and are interleaved here. A short count means the sound has ended.
    long Read(float* out, unsigned int frames) override
    {
        unsigned int done = 0;
        while (done < frames)
        {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&m_File, &pcm, int(std::min(frames - done, 4096u)), &section);
            if (got <= 0)
                break; // the end, or damage after the opening pages: the sound ends there
            // A chained stream can change its channel count midway; the caller's buffer is laid
            // out for m_Channels, so decoding ends there.
            const vorbis_info* now = ov_info(&m_File, section);
            if (now == nullptr || now->channels != m_Channels)
                break;
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < m_Channels; ++c)
                    out[size_t(done + unsigned(f)) * size_t(m_Channels) + size_t(c)] = pcm[c][f];
            done += unsigned(got);
        }
        return long(done);
    }
    bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0; }

private:
    OggMemorySource m_Memory;
    OggVorbis_File m_File{};
    bool m_Open = false;
    int m_Channels = 1;
};

// Reads the caller's memory in place. A partial frame at the end is ignored: 10 bytes of 16-bit
// stereo make two frames.
class PcmDecoder final : public SoundDecoder
{
public:
    PcmDecoder(const unsigned char* data, size_t size, int format, int channels)
        : m_Data(data), m_Format(format), m_Channels(channels),
          m_FrameBytes(size_t(PcmFormatBytes(format)) * size_t(channels)),
          m_Frames(m_FrameBytes != 0 ? size / m_FrameBytes : 0)
    {
    }
    long Read(float* out, unsigned int frames) override
    {
        // m_At does not exceed m_Frames, so the subtraction cannot wrap. At the end the count is
        // zero, which callers take as the end.
        const size_t count = std::min<size_t>(frames, m_Frames - m_At);
        ConvertPcm(m_Data + m_At * m_FrameBytes, count * size_t(m_Channels), m_Format, out);
        m_At += count;
        return long(count);
    }
    bool Seek(uint64_t frame) override
    {
        if (frame > m_Frames)
            return false;
        m_At = size_t(frame);
        return true;
    }

private:
    const unsigned char* m_Data;
    int m_Format;
    int m_Channels;
    size_t m_FrameBytes;
    size_t m_Frames;
    size_t m_At = 0;
};

class UserDecoder final : public SoundDecoder
{
public:
    UserDecoder(Sound* sound, SOUND_PCMREADCALLBACK read, SOUND_PCMSETPOSCALLBACK setPosition, int format,
                int channels, uint64_t lengthBytes, unsigned int chunkBytes)
        : m_Sound(sound), m_ReadCallback(read), m_SetPosition(setPosition), m_Format(format),
          m_FrameBytes(unsigned(PcmFormatBytes(format)) * unsigned(channels)), m_Length(lengthBytes)
    {
        const unsigned int chunk = std::max(chunkBytes, m_FrameBytes);
        // Rounds the buffer down to whole frames, with at least one: 1000 bytes of 24-bit stereo,
        // 6 bytes a frame, becomes 996. NewUserDecoder has already ruled out a frame size of zero.
        m_Bytes.resize(chunk - chunk % m_FrameBytes);
    }
    long Read(float* out, unsigned int frames) override
    {
        const bool endless = m_Length == 0xFFFFFFFFu;
        // One call gives at most one buffer of data; DecodeLooping keeps asking until it has
        // enough.
        uint64_t bytes = std::min<uint64_t>(uint64_t(frames) * m_FrameBytes, m_Bytes.size());
        // The inner minimum makes the remainder zero, not a huge wrapped number, after a seek
        // beyond the length.
        if (!endless)
            bytes = std::min(bytes, m_Length - std::min(m_Length, m_At));
        bytes -= bytes % m_FrameBytes;
        if (bytes == 0)
            return 0;
        // What the callback leaves unwritten reads as silence.
        std::fill(m_Bytes.begin(), m_Bytes.begin() + ptrdiff_t(bytes), 0);
        const RESULT result = m_ReadCallback(m_Sound, m_Bytes.data(), unsigned(bytes));
        // -1 means try again later and leaves the position as it was, whereas the 0 for other
        // errors below ends the sound.
        if (result == RESULT_NOT_READY)
            return -1;
        if (result != RESULT_OK)
            return 0;
        ConvertPcm(m_Bytes.data(), size_t(bytes / unsigned(PcmFormatBytes(m_Format))), m_Format, out);
        m_At += bytes;
        return long(bytes / m_FrameBytes);
    }
    bool Seek(uint64_t frame) override
    {
        // The callback is optional. Without one, only the byte count moves and the source goes on
        // from wherever it is.
        if (m_SetPosition != nullptr && m_SetPosition(m_Sound, 0, unsigned(frame), TIMEUNIT_PCM) != RESULT_OK)
            return false;
        m_At = frame * m_FrameBytes;
        return true;
    }

private:
    Sound* m_Sound;
    SOUND_PCMREADCALLBACK m_ReadCallback;
    SOUND_PCMSETPOSCALLBACK m_SetPosition;
    int m_Format;
    unsigned int m_FrameBytes;
    uint64_t m_Length;
    uint64_t m_At = 0;
    KitVector<unsigned char, MEMORY_STREAM_DECODE> m_Bytes;
};
} // namespace

// Follows fread: the result counts whole items, and a shorter count marks the end. The check for
// size zero avoids a division by zero.
size_t OggMemoryRead(void* to, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (memory->size - memory->at) / size);
    std::memcpy(to, memory->data + memory->at, items * size);
    memory->at += items * size;
    return items;
}

int OggMemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(memory->at);
    else if (whence == SEEK_END)
        base = ogg_int64_t(memory->size);
    const ogg_int64_t target = base + offset;
    // The position just past the last byte is allowed, as Vorbisfile seeks to the end to find the
    // length. A refused seek leaves the position unchanged.
    if (target < 0 || target > ogg_int64_t(memory->size))
        return -1;
    memory->at = size_t(target);
    return 0;
}

long OggMemoryTell(void* source)
{
    return long(static_cast<OggMemorySource*>(source)->at);
}

// Zero marks an unsupported format, which the decoder makers use to refuse it.
int PcmFormatBytes(int format)
{
    switch (format)
    {
    case SOUND_FORMAT_PCM8: return 1;
    case SOUND_FORMAT_PCM16: return 2;
    case SOUND_FORMAT_PCM24: return 3;
    case SOUND_FORMAT_PCM32:
    case SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

// The count is in samples, not frames. Integer formats are divided by half their range, so they
// land from -1 up to just below 1: the 16-bit value -16384 gives -0.5.
void ConvertPcm(const unsigned char* data, size_t count, int format, float* out)
{
    const int bytes = PcmFormatBytes(format);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = data + i * size_t(bytes);
        float v = 0.0f;
        switch (format)
        {
        case SOUND_FORMAT_PCM8: v = (float(p[0]) - 128.0f) / 128.0f; break;
        case SOUND_FORMAT_PCM16: v = float(int16_t(ReadLittle(p, 2))) / 32768.0f; break;
        // Shifting up and back down copies the sign bit into the top byte, so FF FF FF becomes -1
        // and not 16777215.
        case SOUND_FORMAT_PCM24: v = float(int32_t(ReadLittle(p, 3) << 8) >> 8) / 8388608.0f; break;
        case SOUND_FORMAT_PCM32: v = float(double(int32_t(ReadLittle(p, 4))) / 2147483648.0); break;
        default:
        {
            // Float data is copied bit for bit and is not limited to the range of -1 to 1.
            const uint32_t word = ReadLittle(p, 4);
            std::memcpy(&v, &word, 4);
            break;
        }
        }
        out[i] = v;
    }
}

// Null covers both a failed allocation and data that does not open as a usable Ogg stream.
SoundDecoder* NewOggDecoder(const unsigned char* data, size_t size)
{
    auto* decoder = KitNew<OggDecoder>(MEMORY_STREAM_DECODE, data, size);
    if (decoder != nullptr && !decoder->Open())
    {
        KitDelete(decoder, MEMORY_STREAM_DECODE);
        return nullptr;
    }
    return decoder;
}

SoundDecoder* NewPcmDecoder(const unsigned char* data, size_t size, int format, int channels)
{
    if (PcmFormatBytes(format) == 0 || channels < 1)
        return nullptr;
    return KitNew<PcmDecoder>(MEMORY_STREAM_DECODE, data, size, format, channels);
}

SoundDecoder* NewUserDecoder(Sound* sound, SOUND_PCMREADCALLBACK read, SOUND_PCMSETPOSCALLBACK setPosition,
                             int format, int channels, uint64_t lengthBytes, unsigned int chunkBytes)
{
    if (read == nullptr || PcmFormatBytes(format) == 0 || channels < 1 || channels > 16)
        return nullptr;
    return KitNew<UserDecoder>(MEMORY_STREAM_DECODE, sound, read, setPosition, format, channels, lengthBytes,
                               chunkBytes);
}

// Opens the data just to inspect it. The outputs are written only on success, so a caller's values
// survive a refusal.
bool ProbeOgg(const unsigned char* data, size_t size, int* channels, int* rate, uint64_t* frames)
{
    OggMemorySource memory{data, size, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks = {&OggMemoryRead, &OggMemorySeek, nullptr, &OggMemoryTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return false;
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // One width throughout: a chained stream of another width would not fit the channels.
    bool ok = info != nullptr && info->channels >= 1 && info->channels <= 16 && info->rate > 0 &&
              info->rate <= 192000 && total >= 0;
    for (int link = 0; ok && link < ov_streams(&file); ++link)
    {
        const vorbis_info* each = ov_info(&file, link);
        ok = each != nullptr && each->channels == info->channels;
    }
    if (ok)
    {
        *channels = info->channels;
        *rate = int(info->rate);
        *frames = uint64_t(total);
    }
    // Comes after the copies above, since info points into what this frees. It also runs when the
    // checks have failed.
    ov_clear(&file);
    return ok;
}

void DeleteDecoder(SoundDecoder* decoder)
{
    KitDelete(decoder, MEMORY_STREAM_DECODE);
}

// Feeds.

SoundFeed::SoundFeed(SoundDecoder* decoder, int channels, bool threaded, bool loop)
    : m_Decoder(decoder), m_Channels(channels), m_Threaded(threaded), m_Loop(loop)
{
    if (m_Threaded)
    {
        m_Ring.resize(kRingFrames * size_t(channels));
        m_Chunk.resize(size_t(kFillChunkFrames) * size_t(channels));
    }
}

// The feed owns its decoder. A threaded feed has to be removed from its SoundStreamer first, as
// the streamer keeps a plain pointer to it.
SoundFeed::~SoundFeed()
{
    DeleteDecoder(m_Decoder);
}

// Decodes on, starting over at the end while the feed loops; 0 once it has ended.
long SoundFeed::DecodeLooping(float* out, unsigned int frames)
{
    if (m_DecoderEnded)
        return 0;
    unsigned int done = 0;
    bool restarted = false;
    while (done < frames)
    {
        const long got = m_Decoder->Read(out + size_t(done) * size_t(m_Channels), frames - done);
        // Frames already decoded are delivered first; -1 is returned only when there are none, and
        // the next call asks the source again.
        if (got < 0)
            return done > 0 ? long(done) : -1;
        // A looping sound of 100 frames asked for 250 gives 100, rewinds, gives 100, rewinds and
        // gives 50.
        if (got > 0)
        {
            done += unsigned(got);
            restarted = false;
            continue;
        }
        // A sound that gives nothing right after a restart is empty: it ends rather than spinning.
        if (!m_Loop.load() || restarted || !m_Decoder->Seek(0))
        {
            // Stays set, so later calls return 0 at once, until a successful seek clears it.
            m_DecoderEnded = true;
            break;
        }
        restarted = true;
    }
    return long(done);
}

// Returns the frames written and leaves the rest of out untouched. The end is reported only by a
// call that delivers nothing, so the last partial block comes through first.
unsigned int SoundFeed::Pull(float* out, unsigned int frames, bool wait, bool* endedOut)
{
    *endedOut = false;
    if (!m_Threaded)
    {
        const long got = DecodeLooping(out, frames);
        if (got == 0 && m_DecoderEnded)
            *endedOut = true;
        return got > 0 ? unsigned(got) : 0u;
    }
    std::unique_lock<std::mutex> lock(m_Lock);
    // Waits out a pending seek, then returns once there is enough, the sound has ended or the
    // source is not ready. Abandon breaks the wait in any case.
    if (wait)
        m_Changed.wait(lock, [&] {
            return m_Abandoned || (!m_SeekPending && (m_RingCount >= frames || m_AtEnd || m_Starved));
        });
    // Gives nothing until the seek is done, without reporting an end, so the caller keeps asking.
    if (m_SeekPending)
        return 0;
    const size_t count = std::min<size_t>(frames, m_RingCount);
    const size_t ringFrames = m_Ring.size() / size_t(m_Channels);
    for (size_t f = 0; f < count; ++f)
    {
        const size_t at = (m_RingHead + f) % ringFrames;
        std::copy_n(m_Ring.data() + at * size_t(m_Channels), m_Channels, out + f * size_t(m_Channels));
    }
    // Nothing here signals the streamer; it finds the freed room through Wake or when its timed
    // wait runs out.
    m_RingHead = (m_RingHead + count) % ringFrames;
    m_RingCount -= count;
    if (count == 0 && m_AtEnd)
        *endedOut = true;
    return unsigned(count);
}

// For a threaded feed, success means the request was accepted. If the decoder then cannot reach
// the frame, the feed shows it as an end. A second request is refused while one is pending.
RESULT SoundFeed::Seek(uint64_t frame)
{
    if (!m_Threaded)
    {
        if (!m_Decoder->Seek(frame))
            return RESULT_INVALID_POSITION;
        m_DecoderEnded = false;
        return RESULT_OK;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_SeekPending)
        return RESULT_NOT_READY;
    m_SeekPending = true;
    m_SeekFrame = frame;
    // Drops the old frames at once, so no sound from before the seek is pulled after it.
    m_RingCount = 0;
    m_AtEnd = false;
    return RESULT_OK;
}

// Returns true when it did something and should be called again, false when the ring is full
// enough, the sound has ended or the source is not ready.
bool SoundFeed::Fill()
{
    uint64_t seekTo = 0;
    bool seek = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        seek = m_SeekPending;
        seekTo = m_SeekFrame;
        if (!seek && (m_AtEnd || m_Ring.size() / size_t(m_Channels) - m_RingCount < kFillChunkFrames))
            return false;
    }
    if (seek)
    {
        // Runs without the lock, as in threaded use only this thread touches the decoder. Pull
        // gives nothing meanwhile, since the request is still marked pending.
        const bool sought = m_Decoder->Seek(seekTo);
        m_DecoderEnded = !sought;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_SeekPending = false;
        m_RingCount = 0;
        m_AtEnd = !sought;
        m_Changed.notify_all();
        return true;
    }
    // Decoded without the lock: the mixer drains what is there meanwhile.
    const long got = DecodeLooping(m_Chunk.data(), kFillChunkFrames);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_SeekPending)
        return true; // a seek came meanwhile: these frames are from before it
    // The room found before decoding is still there: only Fill adds frames, while Pull and Seek
    // take them away.
    if (got > 0)
    {
        const size_t ringFrames = m_Ring.size() / size_t(m_Channels);
        for (size_t f = 0; f < size_t(got); ++f)
        {
            // Worked out under this lock because the head may have moved during decoding. With the
            // head at 16000 and 1000 frames held, the first new frame goes to 616.
            const size_t at = (m_RingHead + m_RingCount + f) % ringFrames;
            std::copy_n(m_Chunk.data() + f * size_t(m_Channels), m_Channels, m_Ring.data() + at * size_t(m_Channels));
        }
        m_RingCount += size_t(got);
        m_Starved = false;
    }
    else if (got == 0)
        m_AtEnd = true;
    else
        m_Starved = true; // a waiting mixer takes what there is
    m_Changed.notify_all();
    // False for a source that is not ready, so the streamer sleeps before asking again and does
    // not spin.
    return got != -1;
}

// Releases a Pull that is waiting; it is not undone, so later waits return at once too.
void SoundFeed::Abandon()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Abandoned = true;
    m_Changed.notify_all();
}

// The stream thread.

SoundStreamer::SoundStreamer() : m_Thread(&SoundStreamer::Run, this) {}

SoundStreamer::~SoundStreamer()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
        m_Wake.notify_all();
    }
    m_Thread.join();
}

void SoundStreamer::Add(SoundFeed* feed)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Feeds.push_back(feed);
    // A flag as well as the signal, so a request made while the thread is busy is not lost before
    // its next wait.
    m_WakeRequested = true;
    m_Wake.notify_all();
}

void SoundStreamer::Remove(SoundFeed* feed)
{
    // Comes first so that a waiting Pull is let go. Once the lock below has been held, the thread
    // no longer uses the feed and it may be deleted.
    feed->Abandon();
    std::lock_guard<std::mutex> lock(m_Lock); // Run holds it while it fills
    m_Feeds.erase(std::remove(m_Feeds.begin(), m_Feeds.end(), feed), m_Feeds.end());
}

void SoundStreamer::Wake()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_WakeRequested = true;
    m_Wake.notify_all();
}

// Gives up the lock only in its wait, so Add, Remove and Wake can be held up until a round finds
// no feed with work.
void SoundStreamer::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Stop)
    {
        bool worked = false;
        // Fill stands on the left of the || so that every feed is served each round; the other way
        // round, one busy feed would make the rest be skipped.
        for (SoundFeed* feed : m_Feeds)
            worked = feed->Fill() || worked;
        if (worked)
            continue;
        // A source that was not ready is asked again soon; otherwise a drained ring wakes us.
        m_Wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return m_Stop || m_WakeRequested; });
        m_WakeRequested = false;
    }
}

// The loader thread.

SoundLoader::SoundLoader(bool threaded) : m_Threaded(threaded)
{
    // Without a thread, jobs stay queued until someone calls RunQueued.
    if (m_Threaded)
        m_Thread = std::thread(&SoundLoader::Run, this);
}

// A thread inside RunQueued empties the queue before it sees m_Stop, so the join can last as long
// as those jobs.
SoundLoader::~SoundLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
        m_Changed.notify_all();
    }
    if (m_Thread.joinable())
        m_Thread.join();
}

// Keeps just the pointer, so work must stay alive until its job has run or Cancel has returned.
void SoundLoader::Queue(void* work, Job job)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(Entry{work, job});
    m_Changed.notify_all();
}

// True if the job was taken out before it started; false if it was not queued, after waiting for
// it to finish if it was running. It removes one entry, the first match. A job must not cancel its
// own work, as it would wait for itself.
bool SoundLoader::Cancel(void* work)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (auto at = m_Queue.begin(); at != m_Queue.end(); ++at)
        if (at->work == work)
        {
            m_Queue.erase(at);
            return true;
        }
    m_Changed.wait(lock, [&] { return m_Running != work; });
    return false;
}

void SoundLoader::RunQueued()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Queue.empty())
    {
        const Entry entry = m_Queue.front();
        m_Queue.erase(m_Queue.begin());
        // Set under the same lock as the removal from the queue, so Cancel sees the work as either
        // queued or running, with no gap between.
        m_Running = entry.work;
        // Jobs run unlocked, so they can queue more work, which this same loop then picks up.
        lock.unlock();
        entry.job(entry.work);
        lock.lock();
        m_Running = nullptr;
        m_Changed.notify_all();
    }
}

void SoundLoader::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Stop)
    {
        if (m_Queue.empty())
        {
            m_Changed.wait(lock, [&] { return m_Stop || !m_Queue.empty(); });
            continue;
        }
        // RunQueued takes the lock itself, and a std::mutex must not be locked twice by one
        // thread.
        lock.unlock();
        RunQueued();
        lock.lock();
    }
}
} // namespace FMOD::Internal
