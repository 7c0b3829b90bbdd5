#pragma once
// A sound the kit opened: its samples, read through the system's file callbacks (or from memory)
// at the information record's offset and length, raw with OPENRAW, or asked of the information's
// read callback with OPENUSER (its set-position callback on seeks and loops). WAV files of PCM
// 8..32 bit or IEEE floats and Ogg Vorbis are understood by their content; other data, or a
// suggested type the kit lacks, answers 25. A sample is decoded whole at open; a compressed sample
// keeps Ogg encoded and each channel decodes it on the mixer thread (WAV is kept as PCM); a stream
// is decoded by the stream thread for one channel at a time. A non-blocking open runs on the
// loader thread (pumped: in the system's next update) and reports the loading state until done.
// Sounds have no sub-sounds.

#include "Platform/AudioKit/AudioKitTypes.h"
#include "Platform/AudioKit/Internal/KitMemory.h"

#include <atomic>

namespace FMOD
{
// Mode bits of createSound.
using MODE = unsigned int;
enum : MODE
{
    MODE_DEFAULT = 0,
    MODE_LOOP_OFF = 0x1,
    MODE_LOOP_NORMAL = 0x2,
    MODE_LOOP_BIDI = 0x4,
    MODE_2D = 0x8,
    MODE_3D = 0x10,
    MODE_HARDWARE = 0x20,
    MODE_SOFTWARE = 0x40,
    MODE_CREATESTREAM = 0x80,
    MODE_CREATESAMPLE = 0x100,
    MODE_CREATECOMPRESSEDSAMPLE = 0x200,
    MODE_OPENUSER = 0x400,
    MODE_OPENMEMORY = 0x800,
    MODE_OPENRAW = 0x1000,
    MODE_OPENONLY = 0x2000,
    MODE_ACCURATETIME = 0x4000,
    MODE_MPEGSEARCH = 0x8000,
    MODE_NONBLOCKING = 0x10000,
    MODE_UNIQUE = 0x20000,
    MODE_IGNORETAGS = 0x2000000,
};

// Suggested sound types the callers name.
enum : int
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_FSB = 8,
    SOUND_TYPE_MPEG = 13,
    SOUND_TYPE_OGGVORBIS = 14,
    SOUND_TYPE_RAW = 16,
    SOUND_TYPE_USER = 19,
    SOUND_TYPE_WAV = 20,
};

enum : int
{
    OPENSTATE_READY = 0,
    OPENSTATE_LOADING = 1,
    OPENSTATE_ERROR = 2,
    OPENSTATE_CONNECTING = 3,
    OPENSTATE_BUFFERING = 4,
    OPENSTATE_SEEKING = 5,
    OPENSTATE_PLAYING = 6,
    OPENSTATE_SETPOSITION = 7,
};

using SOUND_PCMREADCALLBACK = RESULT (*)(Sound* sound, void* data, unsigned int dataLength);
using SOUND_PCMSETPOSCALLBACK = RESULT (*)(Sound* sound, int subsound, unsigned int position, unsigned int unit);
using SOUND_NONBLOCKCALLBACK = RESULT (*)(Sound* sound, RESULT result);

// The extended information of createSound, all zero but what the caller sets; cbsize is its
// own size.
struct CREATESOUNDEXINFO
{
    int cbsize = 0;
    unsigned int length = 0;     // bytes to read (0: to the end of the file)
    unsigned int fileoffset = 0; // where the sound starts in the file
    int numchannels = 0;         // OPENRAW / OPENUSER
    int defaultfrequency = 0;    // OPENRAW / OPENUSER
    int format = 0;              // OPENRAW / OPENUSER, a SOUND_FORMAT_ value
    unsigned int decodebuffersize = 0;
    int initialsubsound = 0;
    int numsubsounds = 0;
    int* inclusionlist = nullptr;
    int inclusionlistnum = 0;
    SOUND_PCMREADCALLBACK pcmreadcallback = nullptr;
    SOUND_PCMSETPOSCALLBACK pcmsetposcallback = nullptr;
    SOUND_NONBLOCKCALLBACK nonblockcallback = nullptr;
    const char* dlsname = nullptr;
    const char* encryptionkey = nullptr;
    int maxpolyphony = 0;
    void* userdata = nullptr;
    int suggestedsoundtype = 0;
    FILE_OPENCALLBACK useropen = nullptr;
    FILE_CLOSECALLBACK userclose = nullptr;
    FILE_READCALLBACK userread = nullptr;
    FILE_SEEKCALLBACK userseek = nullptr;
    void* speakermap = nullptr;
    void* initialsoundgroup = nullptr;
    unsigned int initialseekposition = 0;
    unsigned int initialseekpostype = 0;
    int ignoresetfilesystem = 0;
};

namespace Internal
{
class SoundDecoder;
}

class Sound
{
public:
    // Made and freed by the kit only (System::createSound, release).
    Sound() = default;
    ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Stops the channels playing it, then frees it.
    RESULT release();
    RESULT getOpenState(int* state, unsigned int* percentBuffered, bool* starving);
    RESULT getNumSubSounds(int* count);
    // No sub-sounds: 37.
    RESULT getSubSound(int index, Sound** subSound);
    RESULT getLength(unsigned int* length, unsigned int timeUnit);
    RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    RESULT getFormat(int* type, int* format, int* channels, int* bits);
    RESULT getMode(MODE* mode);
    RESULT setMode(MODE mode);
    RESULT setUserData(void* data);
    RESULT getUserData(void** data);
    RESULT getSystemObject(System** system);

    // For the kit's channels: frames, channels and the samples as floats, frame after frame.
    unsigned int Frames() const { return m_Frames; }
    int Channels() const { return m_Channels; }
    const float* Samples() const { return m_Samples.data(); }
    int Rate() const { return m_Rate; }
    bool IsReady() const { return m_OpenState.load(std::memory_order_acquire) == OPENSTATE_READY; }
    // Whole samples are in Samples(); the others play through a decoder of their own per channel.
    enum Storage
    {
        kStorageWhole = 0,
        kStorageCompressed = 1,
        kStorageStream = 2,
    };
    int GetStorage() const { return m_Storage; }
    // A new decoder of what the sound keeps, from its start; null when it keeps whole samples.
    Internal::SoundDecoder* NewDecoder();

private:
    friend class System;
    friend struct SoundOpening;
    enum Encoding
    {
        kEncodedOgg = 0,
        kEncodedPcm = 1,
        kEncodedUser = 2,
    };
    int m_Storage = kStorageWhole;
    int m_Encoding = kEncodedPcm;
    Internal::KitVector<unsigned char, MEMORY_SAMPLEDATA> m_Encoded;
    SOUND_PCMREADCALLBACK m_UserRead = nullptr;
    SOUND_PCMSETPOSCALLBACK m_UserSetPosition = nullptr;
    uint64_t m_UserLength = 0;
    unsigned int m_UserChunkBytes = 0;
    // A non-blocking open's copy of its arguments, for the loader.
    Internal::KitVector<unsigned char, MEMORY_TEMP> m_PendingName;
    CREATESOUNDEXINFO m_PendingInfo;
    bool m_PendingHasInfo = false;
    System* m_System = nullptr;
    MODE m_Mode = 0;
    int m_Type = SOUND_TYPE_UNKNOWN;
    int m_Format = SOUND_FORMAT_PCM16;
    int m_Bits = 16;
    int m_Channels = 1;
    int m_Rate = 44100;
    unsigned int m_Frames = 0;
    Internal::KitVector<float, MEMORY_SAMPLEDATA> m_Samples;
    std::atomic<int> m_OpenState{OPENSTATE_READY};
    std::atomic<void*> m_UserData{nullptr};
};
} // namespace FMOD
