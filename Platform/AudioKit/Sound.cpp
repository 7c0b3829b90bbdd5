/*
 * Opens sounds from files, callbacks or memory and answers questions about them. createSound makes
 * the Sound and runs SoundOpening::Open on the calling thread or, for a non-blocking sound, queues
 * it for the loader with copies of the arguments. Open gathers the bytes, takes them as raw PCM
 * when asked or else tries WAV and then Ogg Vorbis, and leaves either float samples or encoded
 * bytes that NewDecoder can serve. A queued open stores m_OpenState last, so the fields it fills
 * are to be read only once that says ready.
 */
#include "Platform/AudioKit/Sound.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/Internal/SoundFeed.h"
#include "Platform/AudioKit/System.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace FMOD
{
using SoundLock = std::lock_guard<std::recursive_mutex>;

namespace
{
// The bytes to decode: from memory, the system's file callbacks, or the file itself.
bool ReadSoundBytes(const char* name, const CREATESOUNDEXINFO* info, MODE mode, FILE_OPENCALLBACK open,
                    FILE_CLOSECALLBACK close, FILE_READCALLBACK read, FILE_SEEKCALLBACK seek,
                    Internal::KitVector<unsigned char, MEMORY_TEMP>& bytes, RESULT* result)
{
    // Without a record the whole input is read; for files a length of 0 means up to the end.
    const unsigned int offset = info != nullptr ? info->fileoffset : 0;
    const unsigned int length = info != nullptr ? info->length : 0;
    if ((mode & MODE_OPENMEMORY) != 0)
    {
        // A bare address carries no size, so the record has to give the length.
        if (info == nullptr || length == 0)
        {
            *result = RESULT_INVALID_PARAMETER;
            return false;
        }
        // With MODE_OPENMEMORY the name is not text but the address of the bytes.
        bytes.assign(reinterpret_cast<const unsigned char*>(name), reinterpret_cast<const unsigned char*>(name) + length);
        return true;
    }
    if (info != nullptr && info->useropen != nullptr)
    {
        // A sound's own callbacks replace the system's as a set, null ones included, so that a
        // handle opened by one set is never passed to the other.
        open = info->useropen;
        close = info->userclose;
        read = info->userread;
        seek = info->userseek;
    }
    // Reading needs both of these; if either is null, the name goes to the C file functions below.
    if (open != nullptr && read != nullptr)
    {
        unsigned int fileSize = 0;
        void* handle = nullptr;
        void* userData = nullptr;
        RESULT opened = open(name, 0, &fileSize, &handle, &userData);
        if (opened != RESULT_OK)
        {
            *result = opened;
            return false;
        }
        bool ok = true;
        // An offset past the end fails here. The subtraction for wanted would then wrap around,
        // but wanted is used only while ok holds.
        if (offset > fileSize)
            ok = false;
        else if (offset != 0 && (seek == nullptr || seek(handle, offset, userData) != RESULT_OK))
            ok = false;
        // A 1000-byte file with offset 200 and length 900 gives min(900, 800) = 800.
        const unsigned int wanted = length != 0 ? std::min(length, fileSize - offset) : fileSize - offset;
        if (ok)
        {
            bytes.resize(wanted);
            unsigned int done = 0;
            // A read may bring less than asked, so it is repeated until all is there, nothing
            // comes or an error is returned. What came before that is kept, and a short read still
            // counts as success.
            while (done < wanted)
            {
                unsigned int got = 0;
                const RESULT r = read(handle, bytes.data() + done, wanted - done, &got, userData);
                // Counted before the result is looked at, since the last bytes may come together
                // with RESULT_END_OF_FILE.
                done += got;
                if (got == 0 || (r != RESULT_OK && r != RESULT_END_OF_FILE))
                    break;
            }
            bytes.resize(done);
        }
        // Reached after a failed seek too, so an opened handle is closed on either outcome.
        if (close != nullptr)
            close(handle, userData);
        if (!ok)
        {
            *result = RESULT_BAD_FILE;
            return false;
        }
        return true;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
    {
        *result = RESULT_FILE_NOT_FOUND;
        return false;
    }
    bool ok = std::fseek(file, long(offset), SEEK_SET) == 0;
    unsigned char chunk[4096];
    // The file's size is not known here, so the bytes come in blocks until the length is met or
    // nothing is left. With a length of 5000, the second block asks for 5000 - 4096 = 904.
    while (ok && (length == 0 || bytes.size() < length))
    {
        size_t want = sizeof chunk;
        if (length != 0)
            want = std::min<size_t>(want, length - bytes.size());
        const size_t got = std::fread(chunk, 1, want, file);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    if (!ok)
        *result = RESULT_BAD_FILE;
    return ok;
}

uint32_t ReadLE(const unsigned char* p, int bytes)
{
    // Builds the number from its lowest byte up, whatever the host's byte order: 0x10 0x27 gives
    // 0x10 | 0x27 << 8 = 10000. bytes must not exceed 4, the width of the result.
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// Decodes PCM or float frames into floats; false for a format the kit does not read.
bool DecodePCM(const unsigned char* data, size_t size, int format, int channels,
               Internal::KitVector<float, MEMORY_SAMPLEDATA>& out, unsigned int* frames)
{
    const int bytes = Internal::PcmFormatBytes(format);
    if (bytes == 0 || channels < 1 || channels > 16)
        return false;
    const size_t frameBytes = size_t(bytes) * size_t(channels);
    // Whole frames only: 1003 bytes of 16-bit stereo make 1003 / 4 = 250 frames, and the last 3
    // bytes are dropped.
    const size_t count = size / frameBytes;
    // Frames are counted in an unsigned int, so a longer sound is refused rather than cut.
    if (count > std::numeric_limits<unsigned int>::max())
        return false;
    out.resize(count * size_t(channels));
    Internal::ConvertPcm(data, count * size_t(channels), format, out.data());
    *frames = unsigned(count);
    return true;
}

// A RIFF WAVE file of PCM or IEEE floats: 19 when it is one but broken, 25 when it is not one.
RESULT ParseWav(const unsigned char* data, size_t size, int* format, int* bits, int* channels, int* rate,
                size_t* dataAt, size_t* dataLength)
{
    // Bytes 4 to 7 hold the size the file claims for itself. It is not used; the real size bounds
    // each step below.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return RESULT_UNSUPPORTED_FORMAT;
    size_t at = 12;
    bool haveFormat = false;
    int tag = 0;
    // Walks the chunks: a 4-byte id, a 4-byte size, then the body. Chunks other than the format
    // and the data are stepped over.
    while (at + 8 <= size)
    {
        const uint32_t chunkSize = ReadLE(data + at + 4, 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        if (std::memcmp(data + at, "fmt ", 4) == 0)
        {
            // The fields read below lie in the first 16 bytes of the body, so both the claimed
            // size and the bytes at hand must cover them.
            if (chunkSize < 16 || available < 16)
                return RESULT_BAD_FILE;
            tag = int(ReadLE(data + body, 2));
            *channels = int(ReadLE(data + body + 2, 2));
            *rate = int(ReadLE(data + body + 4, 4));
            *bits = int(ReadLE(data + body + 14, 2));
            // Tag 0xFFFE marks the extensible layout, whose real tag sits 24 bytes into a body of
            // at least 40.
            if (tag == 0xFFFE && chunkSize >= 40 && available >= 40)
                tag = int(ReadLE(data + body + 24, 2)); // the sub-format's leading tag
            haveFormat = true;
        }
        else if (std::memcmp(data + at, "data", 4) == 0)
        {
            // The data has no meaning without its format, so the format chunk must have come
            // first. Refusing a rate of 0 also protects the division in getLength.
            if (!haveFormat || *rate <= 0 || *rate > 192000)
                return RESULT_BAD_FILE;
            // Tag 1 is integer PCM and tag 3 is IEEE float.
            if (tag == 1)
                *format = *bits == 8    ? SOUND_FORMAT_PCM8
                          : *bits == 16 ? SOUND_FORMAT_PCM16
                          : *bits == 24 ? SOUND_FORMAT_PCM24
                          : *bits == 32 ? SOUND_FORMAT_PCM32
                                        : SOUND_FORMAT_NONE;
            else if (tag == 3 && *bits == 32)
                *format = SOUND_FORMAT_PCMFLOAT;
            else
                return RESULT_UNSUPPORTED_FORMAT;
            if (*format == SOUND_FORMAT_NONE)
                return RESULT_UNSUPPORTED_FORMAT;
            if (*channels < 1 || *channels > 16)
                return RESULT_BAD_FILE;
            *dataAt = body;
            *dataLength = std::min<size_t>(chunkSize, available);
            // The first data chunk ends the walk. Its length was cut to the bytes at hand, so a
            // file that claims 5000 but has 3000 left gives 3000.
            return RESULT_OK;
        }
        // A size past the end leaves no next chunk to step to. Only the data chunk is spared this,
        // being cut to fit above.
        if (chunkSize > available)
            return RESULT_BAD_FILE;
        // Bodies are padded to an even length that the size does not count: a body at 20 with size
        // 7 puts the next chunk at 20 + 7 + 1 = 28.
        at = body + chunkSize + (chunkSize & 1u);
    }
    // The chunks ran out before any sound data was found.
    return RESULT_BAD_FILE;
}

// Ogg Vorbis from memory, decoded whole into floats.
RESULT DecodeOgg(const unsigned char* data, size_t size, int* channels, int* rate,
                 Internal::KitVector<float, MEMORY_SAMPLEDATA>& out, unsigned int* frames)
{
    // Without this mark the bytes are some other format; past this check each failure is
    // RESULT_BAD_FILE.
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return RESULT_UNSUPPORTED_FORMAT;
    // The library keeps a pointer to this source and reads through it, so it has to live until
    // ov_clear.
    Internal::OggMemorySource memory{data, size, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks = {&Internal::OggMemoryRead, &Internal::OggMemorySeek, nullptr, &Internal::OggMemoryTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return RESULT_BAD_FILE;
    RESULT result = RESULT_OK;
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 16 || info->rate <= 0 || info->rate > 192000)
        result = RESULT_BAD_FILE;
    else
    {
        *channels = info->channels;
        *rate = int(info->rate);
        int section = 0;
        for (;;)
        {
            float** pcm = nullptr;
            // Gives up to 4096 frames, often fewer, in buffers that belong to the library. 0 is
            // the end; a negative value is a gap or damage, and the whole open fails on it.
            const long got = ov_read_float(&file, &pcm, 4096, &section);
            if (got == 0)
                break;
            if (got < 0)
            {
                result = RESULT_BAD_FILE;
                break;
            }
            // Chained streams of another width are not played.
            const vorbis_info* now = ov_info(&file, section);
            if (now == nullptr || now->channels != *channels)
            {
                result = RESULT_BAD_FILE;
                break;
            }
            // Tested before the append, so that the total still fits the 32-bit frame count.
            if (out.size() / size_t(*channels) + size_t(got) > 0xFFFFFFFFu)
            {
                result = RESULT_BAD_FILE;
                break;
            }
            // pcm holds one array per channel, while the sound stores frames interleaved: left L0
            // L1 and right R0 R1 become L0 R0 L1 R1.
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < *channels; ++c)
                    out.push_back(pcm[c][f]);
        }
        *frames = unsigned(out.size() / size_t(*channels));
    }
    // Errors leave the loop by break and not by return, so each path after a good open ends here
    // and frees the decoder's state.
    ov_clear(&file);
    return result;
}
} // namespace

// The work of an open, on the caller's thread or the loader's: fills the sound from its source.
struct SoundOpening
{
    static RESULT Open(Sound* made, const char* name, MODE mode, const CREATESOUNDEXINFO* info);
    static RESULT OpenUser(Sound* made, MODE mode, const CREATESOUNDEXINFO& info);
    // Has the shape of a SoundLoader job: the Sound comes as a plain pointer and the result goes
    // into m_OpenState.
    static void RunPending(void* work);
};

RESULT SoundOpening::OpenUser(Sound* made, MODE mode, const CREATESOUNDEXINFO& info)
{
    const int bytes = Internal::PcmFormatBytes(info.format);
    // These checks also keep zero out of later divisions: frameBytes divides below, and m_Rate
    // divides in getLength.
    if (info.pcmreadcallback == nullptr || info.defaultfrequency <= 0 || info.defaultfrequency > 192000 ||
        info.numchannels < 1 || info.numchannels > 16 || bytes == 0)
        return RESULT_INVALID_PARAMETER;
    made->m_Type = SOUND_TYPE_USER;
    made->m_Format = info.format;
    made->m_Channels = info.numchannels;
    made->m_Rate = info.defaultfrequency;
    made->m_Bits = bytes * 8;
    made->m_Encoding = Sound::kEncodedUser;
    made->m_UserRead = info.pcmreadcallback;
    made->m_UserSetPosition = info.pcmsetposcallback;
    made->m_UserLength = info.length;
    const unsigned int frameBytes = unsigned(bytes) * unsigned(info.numchannels);
    // 0 picks 4096 frames. The cap keeps the product below small: 65536 frames of 16 channels with
    // 4-byte samples are 4194304 bytes.
    const unsigned int chunkFrames = info.decodebuffersize != 0 ? std::min(info.decodebuffersize, 65536u) : 4096u;
    made->m_UserChunkBytes = chunkFrames * frameBytes;
    // An incomplete last frame is not counted.
    made->m_Frames = info.length / frameBytes;
    if ((mode & MODE_CREATESTREAM) != 0)
    {
        // A stream needs only the record at this point; no decoder is made and the callback is not
        // called.
        made->m_Storage = Sound::kStorageStream;
        return RESULT_OK;
    }
    // A sample is asked for whole now; an endless one cannot be.
    if (info.length == 0xFFFFFFFFu)
        return RESULT_INVALID_PARAMETER;
    // NewDecoder works from the fields set above, so they have to be filled first.
    Internal::SoundDecoder* decoder = made->NewDecoder();
    if (decoder == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    made->m_Samples.assign(size_t(made->m_Frames) * size_t(made->m_Channels), 0.0f);
    size_t done = 0;
    // Read may return fewer frames than asked. done counts frames, so the write position is done
    // times the channel count.
    while (done < made->m_Frames)
    {
        // A callback that is not ready or fails leaves the rest silent.
        const long got = decoder->Read(made->m_Samples.data() + done * size_t(made->m_Channels),
                                       unsigned(made->m_Frames - done));
        if (got <= 0)
            break;
        done += size_t(got);
    }
    Internal::DeleteDecoder(decoder);
    made->m_Storage = Sound::kStorageWhole;
    return RESULT_OK;
}

RESULT SoundOpening::Open(Sound* made, const char* name, MODE mode, const CREATESOUNDEXINFO* info)
{
    if ((mode & MODE_OPENUSER) != 0)
    {
        if (info == nullptr)
            return RESULT_INVALID_PARAMETER;
        return OpenUser(made, mode, *info);
    }
    if (name == nullptr)
        return RESULT_INVALID_PARAMETER;
    const System* system = made->m_System;
    const bool stream = (mode & MODE_CREATESTREAM) != 0;
    RESULT result = RESULT_OK;
    Internal::KitVector<unsigned char, MEMORY_TEMP> bytes;
    if (!ReadSoundBytes(name, info, mode, system->m_FileOpen, system->m_FileClose, system->m_FileRead,
                        system->m_FileSeek, bytes, &result))
        return result;
    int format = SOUND_FORMAT_NONE;
    int bits = 0;
    int channels = 0;
    int rate = 0;
    size_t dataAt = 0;
    size_t dataLength = 0;
    // Raw bytes have no header: the layout comes from the record, and the whole input is sound
    // data from position 0.
    if ((mode & MODE_OPENRAW) != 0)
    {
        if (info == nullptr || info->defaultfrequency <= 0 || info->defaultfrequency > 192000)
            return RESULT_INVALID_PARAMETER;
        if (Internal::PcmFormatBytes(info->format) == 0 || info->numchannels < 1 || info->numchannels > 16)
            return RESULT_UNSUPPORTED_FORMAT;
        format = info->format;
        channels = info->numchannels;
        rate = info->defaultfrequency;
        bits = Internal::PcmFormatBytes(format) * 8;
        dataLength = bytes.size();
        made->m_Type = SOUND_TYPE_RAW;
    }
    else
    {
        result = ParseWav(bytes.data(), bytes.size(), &format, &bits, &channels, &rate, &dataAt, &dataLength);
        made->m_Type = SOUND_TYPE_WAV;
    }
    // Raw input and a good WAV go in here. A WAV miss falls through to the Ogg part, which sets
    // m_Type again.
    if (result == RESULT_OK)
    {
        made->m_Format = format;
        made->m_Bits = bits;
        made->m_Channels = channels;
        made->m_Rate = rate;
        // PCM that is not streamed is converted whole, even with MODE_CREATECOMPRESSEDSAMPLE,
        // which makes a difference only for Ogg below.
        if (!stream)
            return DecodePCM(bytes.data() + dataAt, dataLength, format, channels, made->m_Samples, &made->m_Frames)
                       ? RESULT_OK
                       : RESULT_BAD_FILE;
        const size_t frames = dataLength / (size_t(Internal::PcmFormatBytes(format)) * size_t(channels));
        if (frames > std::numeric_limits<unsigned int>::max())
            return RESULT_BAD_FILE;
        // A stream keeps its PCM bytes unconverted and without the header, so a decoder can start
        // at the first frame.
        made->m_Encoded.assign(bytes.begin() + ptrdiff_t(dataAt), bytes.begin() + ptrdiff_t(dataAt + dataLength));
        made->m_Encoding = Sound::kEncodedPcm;
        made->m_Storage = Sound::kStorageStream;
        made->m_Frames = unsigned(frames);
        return RESULT_OK;
    }
    // Only "not a format read here" leads on to Ogg; a broken WAV ends the open with its own
    // error.
    if (result != RESULT_UNSUPPORTED_FORMAT)
        return result;
    made->m_Type = SOUND_TYPE_OGGVORBIS;
    // Ogg is described by what it decodes into, 32-bit floats. PCM keeps its source's format and
    // bits, although m_Samples holds floats for it as well.
    made->m_Format = SOUND_FORMAT_PCMFLOAT;
    made->m_Bits = 32;
    if (!stream && (mode & MODE_CREATECOMPRESSEDSAMPLE) == 0)
    {
        made->m_Samples.clear();
        return DecodeOgg(bytes.data(), bytes.size(), &made->m_Channels, &made->m_Rate, made->m_Samples,
                         &made->m_Frames);
    }
    // Kept encoded: each playback decodes it.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return RESULT_UNSUPPORTED_FORMAT;
    uint64_t frames = 0;
    // The bytes are opened once now to learn channels, rate and length, and so that a broken file
    // fails at open instead of at playback.
    if (!Internal::ProbeOgg(bytes.data(), bytes.size(), &made->m_Channels, &made->m_Rate, &frames) ||
        frames > std::numeric_limits<unsigned int>::max())
        return RESULT_BAD_FILE;
    made->m_Frames = unsigned(frames);
    // bytes ends with this call, while decoders are made from m_Encoded later on.
    made->m_Encoded.assign(bytes.begin(), bytes.end());
    made->m_Encoding = Sound::kEncodedOgg;
    made->m_Storage = stream ? Sound::kStorageStream : Sound::kStorageCompressed;
    return RESULT_OK;
}

void SoundOpening::RunPending(void* work)
{
    auto* made = static_cast<Sound*>(work);
    // Empty stands for a null name, which only MODE_OPENUSER accepts. Names were copied with their
    // end mark, so the bytes serve as a C string.
    const char* name = made->m_PendingName.empty() ? nullptr : reinterpret_cast<const char*>(made->m_PendingName.data());
    const RESULT result = Open(made, name, made->m_Mode, made->m_PendingHasInfo ? &made->m_PendingInfo : nullptr);
    // The copy can be a whole sound in memory, and clear alone would keep its storage.
    made->m_PendingName.clear();
    made->m_PendingName.shrink_to_fit();
    // Must come last: release order makes all that Open wrote visible to a thread that reads the
    // state with acquire order. A failed sound stays listed until it is released.
    made->m_OpenState.store(result == RESULT_OK ? OPENSTATE_READY : OPENSTATE_ERROR, std::memory_order_release);
}

Internal::SoundDecoder* Sound::NewDecoder()
{
    // Each call makes a separate decoder, which its user gives back through DeleteDecoder, as
    // OpenUser does.
    switch (m_Encoding)
    {
    case kEncodedOgg: return Internal::NewOggDecoder(m_Encoded.data(), m_Encoded.size());
    case kEncodedUser:
        return Internal::NewUserDecoder(this, m_UserRead, m_UserSetPosition, m_Format, m_Channels, m_UserLength,
                                        m_UserChunkBytes);
    default: return Internal::NewPcmDecoder(m_Encoded.data(), m_Encoded.size(), m_Format, m_Channels);
    }
}

RESULT System::createStream(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound)
{
    // The flag carries the whole difference: Open and OpenUser test it in the mode and then keep
    // the source instead of its samples.
    return createSound(name, mode | MODE_CREATESTREAM, info, sound);
}

RESULT System::createSound(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound)
{
    SoundLock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createSound", "0x%x %d", mode, info != nullptr ? info->suggestedsoundtype : -1);
    const bool user = (mode & MODE_OPENUSER) != 0;
    // Only a user sound may come without a name, as its data comes from the callback.
    if (sound == nullptr || (name == nullptr && !user))
        return RESULT_INVALID_PARAMETER;
    *sound = nullptr;
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    // Containers, MPEG and tracker types are not in this kit.
    const int suggested = info != nullptr ? info->suggestedsoundtype : 0;
    // The suggestion can only turn a sound away here; Open settles the real type from the mode and
    // the bytes.
    if (!user && suggested != SOUND_TYPE_UNKNOWN && suggested != SOUND_TYPE_WAV &&
        suggested != SOUND_TYPE_OGGVORBIS && suggested != SOUND_TYPE_RAW)
        return RESULT_UNSUPPORTED_FORMAT;
    // Has to come before the non-blocking branch, which copies info->length bytes from name.
    if ((mode & MODE_OPENMEMORY) != 0 && (info == nullptr || info->length == 0))
        return RESULT_INVALID_PARAMETER;

    Sound* made = Internal::KitNew<Sound>(MEMORY_NORMAL);
    if (made == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    // Open reaches the system's file callbacks through m_System, so it is set before any open.
    made->m_System = this;
    made->m_Mode = mode;
    if (info != nullptr)
        made->m_UserData.store(info->userdata);
    if ((mode & MODE_NONBLOCKING) != 0)
    {
        // The loader works on copies: the caller's name, memory and record may go once this returns.
        if ((mode & MODE_OPENMEMORY) != 0)
            made->m_PendingName.assign(reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(name) + info->length);
        else if (name != nullptr)
            made->m_PendingName.assign(reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(name) + std::strlen(name) + 1);
        if (info != nullptr)
        {
            made->m_PendingInfo = *info;
            made->m_PendingHasInfo = true;
        }
        // Set before the job is queued; stored later, it could overwrite the job's own ready or
        // error. FreeSound also goes by it to know that an open may be under way.
        made->m_OpenState.store(OPENSTATE_LOADING);
        // Made with the first non-blocking sound and then shared by later ones.
        if (m_Loader == nullptr)
            m_Loader = Internal::KitNew<Internal::SoundLoader>(MEMORY_NORMAL, !AudioKitControl::IsPumped());
        if (m_Loader == nullptr)
        {
            Internal::KitDelete(made, MEMORY_NORMAL);
            return RESULT_NOT_ENOUGH_MEMORY;
        }
        m_Sounds.push_back(made);
        // The loader may write into the sound from here on, so all its inputs are in place first.
        // RESULT_OK means only that the open is queued; getOpenState shows how it ended.
        m_Loader->Queue(made, &SoundOpening::RunPending);
        *sound = made;
        return RESULT_OK;
    }
    // The blocking open runs under the system lock and returns its result directly. A sound that
    // fails was never listed, so deleting it is enough.
    const RESULT result = SoundOpening::Open(made, name, mode, info);
    if (result != RESULT_OK)
    {
        Internal::KitDelete(made, MEMORY_NORMAL);
        return result;
    }
    m_Sounds.push_back(made);
    *sound = made;
    return RESULT_OK;
}

void System::FreeSound(Sound* sound)
{
    // An open under way finishes first: the loader writes into the sound.
    if (m_Loader != nullptr && sound->m_OpenState.load() == OPENSTATE_LOADING)
        m_Loader->Cancel(sound);
    // A playing channel still refers to the sound, so it is ended before the sound is deleted.
    for (Channel* channel : m_ChannelPool)
        if (channel->m_Playing && channel->m_Sound == sound)
            EndChannel(channel);
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
    Internal::KitDelete(sound, MEMORY_NORMAL);
}

RESULT Sound::release()
{
    // Read while the object still exists; FreeSound deletes it, and the lock guard then unlocks
    // the system's mutex, not a member of the sound.
    System* system = m_System;
    SoundLock lock(system->m_Lock);
    ORVEX_KIT_ENTER("Sound::release");
    system->FreeSound(this);
    return RESULT_OK;
}

RESULT Sound::getOpenState(int* state, unsigned int* percentBuffered, bool* starving)
{
    SoundLock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("Sound::getOpenState");
    // Pairs with the release store in RunPending, so a caller that sees ready also sees the
    // finished fields.
    if (state != nullptr)
        *state = m_OpenState.load(std::memory_order_acquire);
    // No progress in between is given, just 100 or 0.
    if (percentBuffered != nullptr)
        *percentBuffered = IsReady() ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    return RESULT_OK;
}

RESULT Sound::getNumSubSounds(int* count)
{
    // Container files are not read, so no sound has parts, and getSubSound refuses each index.
    ORVEX_KIT_INJECT("Sound::getNumSubSounds");
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    *count = 0;
    return RESULT_OK;
}

RESULT Sound::getSubSound(int, Sound** subSound)
{
    // Cleared although the call fails, so that no old pointer is left in the caller's variable.
    if (subSound != nullptr)
        *subSound = nullptr;
    return RESULT_INVALID_PARAMETER;
}

RESULT Sound::getLength(unsigned int* length, unsigned int timeUnit)
{
    SoundLock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("Sound::getLength");
    if (length == nullptr)
        return RESULT_INVALID_PARAMETER;
    // Until the open has succeeded the loader may still be writing these fields, and m_Rate may
    // not be a usable divisor.
    if (!IsReady())
        return RESULT_NOT_READY;
    switch (timeUnit)
    {
    // Worked out in 64 bits, since 10000000 frames times 1000 would not fit in 32. At a rate of
    // 44100, 66150 frames give 1500 ms; a fraction is dropped.
    case TIMEUNIT_MS: *length = unsigned(uint64_t(m_Frames) * 1000u / uint64_t(m_Rate)); return RESULT_OK;
    case TIMEUNIT_PCM: *length = m_Frames; return RESULT_OK;
    // Counts in the source's sample width, not that of the floats in m_Samples: 100 frames of
    // 16-bit stereo are 100 * 2 * 2 = 400 bytes.
    case TIMEUNIT_PCMBYTES:
        *length = unsigned(uint64_t(m_Frames) * unsigned(m_Channels) * unsigned(m_Bits / 8));
        return RESULT_OK;
    default: return RESULT_INVALID_PARAMETER;
    }
}

RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    ORVEX_KIT_INJECT("Sound::getDefaults");
    // Only the frequency comes from the sound, and it is known once the open is done; the other
    // defaults are constants.
    if (!IsReady())
        return RESULT_NOT_READY;
    if (frequency != nullptr)
        *frequency = float(m_Rate);
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return RESULT_OK;
}

RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    // Open writes these fields, perhaps on the loader thread, so they are read only after it has
    // finished.
    if (!IsReady())
        return RESULT_NOT_READY;
    if (type != nullptr)
        *type = m_Type;
    if (format != nullptr)
        *format = m_Format;
    if (channels != nullptr)
        *channels = m_Channels;
    if (bits != nullptr)
        *bits = m_Bits;
    return RESULT_OK;
}

RESULT Sound::getMode(MODE* mode)
{
    ORVEX_KIT_INJECT("Sound::getMode");
    if (mode == nullptr)
        return RESULT_INVALID_PARAMETER;
    *mode = m_Mode;
    return RESULT_OK;
}

RESULT Sound::setMode(MODE mode)
{
    // Replaces the whole set of flags and does not merge them. A sound that is already open keeps
    // the storage that Open gave it.
    m_Mode = mode;
    return RESULT_OK;
}

RESULT Sound::setUserData(void* data)
{
    ORVEX_KIT_INJECT("Sound::setUserData");
    // An atomic pointer, so it can be set and read on different threads without the system lock.
    m_UserData.store(data);
    return RESULT_OK;
}

RESULT Sound::getUserData(void** data)
{
    if (data == nullptr)
        return RESULT_INVALID_PARAMETER;
    *data = m_UserData.load();
    return RESULT_OK;
}

RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return RESULT_INVALID_PARAMETER;
    *system = m_System;
    return RESULT_OK;
}
} // namespace FMOD
