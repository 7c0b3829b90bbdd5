#pragma once
// Sounds that are not decoded whole at open: a decoder of Ogg bytes, of PCM bytes or of the
// caller's PCM read callback, and the feed that hands a channel its frames. A compressed sample's
// feed decodes on the mixer thread, one decoder per channel; a stream's feed is filled by the
// system's stream thread into a ring that the mixer drains. The loader thread opens non-blocking
// sounds.

#include "Platform/AudioKit/Sound.h"

#include <ogg/os_types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace FMOD
{
namespace Internal
{
// Ogg bytes in memory, read through libvorbisfile's callbacks (no close: the bytes are the caller's).
struct OggMemorySource
{
    const unsigned char* data;
    size_t size;
    size_t at;
};
size_t OggMemoryRead(void* to, size_t size, size_t count, void* source);
int OggMemorySeek(void* source, ogg_int64_t offset, int whence);
long OggMemoryTell(void* source);

class SoundDecoder
{
public:
    virtual ~SoundDecoder() = default;
    // Up to `frames` interleaved frames into out: the count, 0 at the end, -1 when the source is
    // not ready yet (nothing taken).
    virtual long Read(float* out, unsigned int frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
};

SoundDecoder* NewOggDecoder(const unsigned char* data, size_t size);
SoundDecoder* NewPcmDecoder(const unsigned char* data, size_t size, int format, int channels);
// Reads `chunkBytes` at a time from the callback; lengthBytes 0xFFFFFFFF never ends.
SoundDecoder* NewUserDecoder(Sound* sound, SOUND_PCMREADCALLBACK read, SOUND_PCMSETPOSCALLBACK setPosition,
                             int format, int channels, uint64_t lengthBytes, unsigned int chunkBytes);
void DeleteDecoder(SoundDecoder* decoder);
// Ogg Vorbis bytes that open: their channels, rate and length in frames.
bool ProbeOgg(const unsigned char* data, size_t size, int* channels, int* rate, uint64_t* frames);
// Bytes of one sample of a PCM format; 0 for one the kit does not read.
int PcmFormatBytes(int format);
// Converts count samples of a PCM format into floats.
void ConvertPcm(const unsigned char* data, size_t count, int format, float* out);

// Frames of one playback of a fed sound. The mixer side (Pull, Seek when not threaded) runs under
// the system lock; a threaded feed's ring is shared with the stream thread under its own lock.
class SoundFeed
{
public:
    SoundFeed(SoundDecoder* decoder, int channels, bool threaded, bool loop);
    ~SoundFeed();
    SoundFeed(const SoundFeed&) = delete;
    SoundFeed& operator=(const SoundFeed&) = delete;

    // Up to frames into out; *ended once no frame will ever come. wait: a threaded feed waits for
    // the stream thread instead of starving (pumped rendering).
    unsigned int Pull(float* out, unsigned int frames, bool wait, bool* ended);
    // Not threaded: seeks at once. Threaded: the stream thread seeks; 54 while one is under way.
    RESULT Seek(uint64_t frame);
    bool IsThreaded() const { return m_Threaded; }
    void SetLoop(bool loop) { m_Loop.store(loop); }
    int Channels() const { return m_Channels; }

    // Stream thread: decodes into the ring when it has room or a seek waits; true when it worked.
    bool Fill();
    // Makes Pull stop waiting (the system closes).
    void Abandon();

    // The mixer's window of frames: [windowStart, windowStart + windowFrames) of the unrolled
    // playback (loops continue the count).
    KitVector<float, MEMORY_STREAM_DECODE> window;
    uint64_t windowStart = 0;
    unsigned int windowFrames = 0;
    bool ended = false;

private:
    long DecodeLooping(float* out, unsigned int frames);

    SoundDecoder* m_Decoder;
    int m_Channels;
    bool m_Threaded;
    std::atomic<bool> m_Loop;
    bool m_DecoderEnded = false;
    // Threaded only.
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    KitVector<float, MEMORY_STREAM_DECODE> m_Ring;
    KitVector<float, MEMORY_STREAM_DECODE> m_Chunk;
    size_t m_RingHead = 0; // frames
    size_t m_RingCount = 0;
    bool m_AtEnd = false;
    bool m_Starved = false;
    bool m_SeekPending = false;
    bool m_Abandoned = false;
    uint64_t m_SeekFrame = 0;
};

// The stream thread: fills every registered feed, sleeping while none needs work.
class SoundStreamer
{
public:
    SoundStreamer();
    ~SoundStreamer();
    void Add(SoundFeed* feed);
    // The feed is not touched by the thread once this returns.
    void Remove(SoundFeed* feed);
    void Wake();

private:
    void Run();
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    KitVector<SoundFeed*> m_Feeds;
    bool m_WakeRequested = false;
    bool m_Stop = false;
    std::thread m_Thread;
};

// The loader thread: runs opens in order. Pumped, the opens wait for RunQueued instead.
class SoundLoader
{
public:
    using Job = void (*)(void* work);
    explicit SoundLoader(bool threaded);
    ~SoundLoader();
    void Queue(void* work, Job job);
    // Takes a queued open off the queue (true), or waits until a running one has finished.
    bool Cancel(void* work);
    // Pumped: runs every queued open on the calling thread.
    void RunQueued();

private:
    void Run();
    struct Entry
    {
        void* work;
        Job job;
    };
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    KitVector<Entry> m_Queue;
    void* m_Running = nullptr;
    bool m_Stop = false;
    bool m_Threaded;
    std::thread m_Thread;
};
} // namespace Internal
} // namespace FMOD
