#include "Platform/AudioKit/Sound.h"

#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Internal/KitCall.h"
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
    const unsigned int offset = info != nullptr ? info->fileoffset : 0;
    const unsigned int length = info != nullptr ? info->length : 0;
    if ((mode & MODE_OPENMEMORY) != 0)
    {
        if (info == nullptr || length == 0)
        {
            *result = RESULT_INVALID_PARAMETER;
            return false;
        }
        bytes.assign(reinterpret_cast<const unsigned char*>(name), reinterpret_cast<const unsigned char*>(name) + length);
        return true;
    }
    if (info != nullptr && info->useropen != nullptr)
    {
        open = info->useropen;
        close = info->userclose;
        read = info->userread;
        seek = info->userseek;
    }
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
        if (offset > fileSize)
            ok = false;
        else if (offset != 0 && (seek == nullptr || seek(handle, offset, userData) != RESULT_OK))
            ok = false;
        const unsigned int wanted = length != 0 ? std::min(length, fileSize - offset) : fileSize - offset;
        if (ok)
        {
            bytes.resize(wanted);
            unsigned int done = 0;
            while (done < wanted)
            {
                unsigned int got = 0;
                const RESULT r = read(handle, bytes.data() + done, wanted - done, &got, userData);
                done += got;
                if (got == 0 || (r != RESULT_OK && r != RESULT_END_OF_FILE))
                    break;
            }
            bytes.resize(done);
        }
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
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// Decodes PCM or float frames into floats; false for a format the kit does not read.
bool DecodePCM(const unsigned char* data, size_t size, int format, int channels,
               Internal::KitVector<float, MEMORY_SAMPLEDATA>& out, unsigned int* frames)
{
    int bytes = 0;
    switch (format)
    {
    case SOUND_FORMAT_PCM8: bytes = 1; break;
    case SOUND_FORMAT_PCM16: bytes = 2; break;
    case SOUND_FORMAT_PCM24: bytes = 3; break;
    case SOUND_FORMAT_PCM32:
    case SOUND_FORMAT_PCMFLOAT: bytes = 4; break;
    default: return false;
    }
    if (channels < 1 || channels > 16)
        return false;
    const size_t frameBytes = size_t(bytes) * size_t(channels);
    const size_t count = size / frameBytes;
    if (count > std::numeric_limits<unsigned int>::max())
        return false;
    out.resize(count * size_t(channels));
    for (size_t i = 0; i < count * size_t(channels); ++i)
    {
        const unsigned char* p = data + i * size_t(bytes);
        float v = 0.0f;
        switch (format)
        {
        case SOUND_FORMAT_PCM8: v = (float(p[0]) - 128.0f) / 128.0f; break;
        case SOUND_FORMAT_PCM16: v = float(int16_t(ReadLE(p, 2))) / 32768.0f; break;
        case SOUND_FORMAT_PCM24: v = float(int32_t(ReadLE(p, 3) << 8) >> 8) / 8388608.0f; break;
        case SOUND_FORMAT_PCM32: v = float(double(int32_t(ReadLE(p, 4))) / 2147483648.0); break;
        default:
        {
            const uint32_t bits = ReadLE(p, 4);
            std::memcpy(&v, &bits, 4);
            break;
        }
        }
        out[i] = v;
    }
    *frames = unsigned(count);
    return true;
}

// A RIFF WAVE file of PCM or IEEE floats: 19 when it is one but broken, 25 when it is not one.
RESULT DecodeWav(const unsigned char* data, size_t size, Sound* sound, int* format, int* bits, int* channels,
                 int* rate, Internal::KitVector<float, MEMORY_SAMPLEDATA>& out, unsigned int* frames)
{
    (void)sound;
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return RESULT_UNSUPPORTED_FORMAT;
    size_t at = 12;
    bool haveFormat = false;
    int tag = 0;
    while (at + 8 <= size)
    {
        const uint32_t chunkSize = ReadLE(data + at + 4, 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        if (std::memcmp(data + at, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || available < 16)
                return RESULT_BAD_FILE;
            tag = int(ReadLE(data + body, 2));
            *channels = int(ReadLE(data + body + 2, 2));
            *rate = int(ReadLE(data + body + 4, 4));
            *bits = int(ReadLE(data + body + 14, 2));
            if (tag == 0xFFFE && chunkSize >= 40 && available >= 40)
                tag = int(ReadLE(data + body + 24, 2)); // the sub-format's leading tag
            haveFormat = true;
        }
        else if (std::memcmp(data + at, "data", 4) == 0)
        {
            if (!haveFormat || *rate <= 0 || *rate > 192000)
                return RESULT_BAD_FILE;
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
            const size_t length = std::min<size_t>(chunkSize, available);
            return DecodePCM(data + body, length, *format, *channels, out, frames) ? RESULT_OK : RESULT_BAD_FILE;
        }
        if (chunkSize > available)
            return RESULT_BAD_FILE;
        at = body + chunkSize + (chunkSize & 1u);
    }
    return RESULT_BAD_FILE;
}
// Ogg Vorbis from memory, decoded whole into floats.
struct OggMemory
{
    const unsigned char* data;
    size_t size;
    size_t at;
};

size_t OggMemoryRead(void* to, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemory*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (memory->size - memory->at) / size);
    std::memcpy(to, memory->data + memory->at, items * size);
    memory->at += items * size;
    return items;
}

int OggMemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemory*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(memory->at);
    else if (whence == SEEK_END)
        base = ogg_int64_t(memory->size);
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(memory->size))
        return -1;
    memory->at = size_t(target);
    return 0;
}

long OggMemoryTell(void* source)
{
    return long(static_cast<OggMemory*>(source)->at);
}

RESULT DecodeOgg(const unsigned char* data, size_t size, int* channels, int* rate,
                 Internal::KitVector<float, MEMORY_SAMPLEDATA>& out, unsigned int* frames)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return RESULT_UNSUPPORTED_FORMAT;
    OggMemory memory{data, size, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks = {&OggMemoryRead, &OggMemorySeek, nullptr, &OggMemoryTell};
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
            if (out.size() / size_t(*channels) + size_t(got) > 0xFFFFFFFFu)
            {
                result = RESULT_BAD_FILE;
                break;
            }
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < *channels; ++c)
                    out.push_back(pcm[c][f]);
        }
        *frames = unsigned(out.size() / size_t(*channels));
    }
    ov_clear(&file);
    return result;
}
} // namespace

RESULT System::createStream(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound)
{
    return createSound(name, mode | MODE_CREATESTREAM, info, sound);
}

RESULT System::createSound(const char* name, unsigned int mode, CREATESOUNDEXINFO* info, Sound** sound)
{
    SoundLock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createSound", "0x%x %d", mode, info != nullptr ? info->suggestedsoundtype : -1);
    if (sound == nullptr || name == nullptr)
        return RESULT_INVALID_PARAMETER;
    *sound = nullptr;
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    // Containers, MPEG and tracker types are not in this kit.
    const int suggested = info != nullptr ? info->suggestedsoundtype : 0;
    if (suggested != SOUND_TYPE_UNKNOWN && suggested != SOUND_TYPE_WAV && suggested != SOUND_TYPE_OGGVORBIS &&
        suggested != 7 /* raw */)
        return RESULT_UNSUPPORTED_FORMAT;

    Sound* made = Internal::KitNew<Sound>(MEMORY_NORMAL);
    if (made == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    made->m_System = this;
    made->m_Mode = mode;
    if (info != nullptr)
        made->m_UserData = info->userdata;
    RESULT result = RESULT_OK;
    Internal::KitVector<unsigned char, MEMORY_TEMP> bytes;
    if (!ReadSoundBytes(name, info, mode, m_FileOpen, m_FileClose, m_FileRead, m_FileSeek, bytes, &result))
    {
        Internal::KitDelete(made, MEMORY_NORMAL);
        return result;
    }
    if ((mode & MODE_OPENRAW) != 0)
    {
        if (info == nullptr || info->defaultfrequency <= 0 || info->defaultfrequency > 192000)
            result = RESULT_INVALID_PARAMETER;
        else if (!DecodePCM(bytes.data(), bytes.size(), info->format, info->numchannels, made->m_Samples,
                            &made->m_Frames))
            result = RESULT_UNSUPPORTED_FORMAT;
        else
        {
            made->m_Format = info->format;
            made->m_Channels = info->numchannels;
            made->m_Rate = info->defaultfrequency;
            made->m_Bits = info->format == SOUND_FORMAT_PCM8    ? 8
                           : info->format == SOUND_FORMAT_PCM16 ? 16
                           : info->format == SOUND_FORMAT_PCM24 ? 24
                                                                : 32;
            made->m_Type = 7;
        }
    }
    else
    {
        result = DecodeWav(bytes.data(), bytes.size(), made, &made->m_Format, &made->m_Bits, &made->m_Channels,
                           &made->m_Rate, made->m_Samples, &made->m_Frames);
        made->m_Type = SOUND_TYPE_WAV;
        if (result == RESULT_UNSUPPORTED_FORMAT)
        {
            made->m_Samples.clear();
            result = DecodeOgg(bytes.data(), bytes.size(), &made->m_Channels, &made->m_Rate, made->m_Samples,
                               &made->m_Frames);
            made->m_Type = SOUND_TYPE_OGGVORBIS;
            made->m_Format = SOUND_FORMAT_PCMFLOAT;
            made->m_Bits = 32;
        }
    }
    if (result != RESULT_OK)
    {
        Internal::KitDelete(made, MEMORY_NORMAL);
        return result;
    }
    made->m_OpenState = (mode & MODE_NONBLOCKING) != 0 ? OPENSTATE_LOADING : OPENSTATE_READY;
    m_Sounds.push_back(made);
    *sound = made;
    return RESULT_OK;
}

void System::FreeSound(Sound* sound)
{
    for (Channel* channel : m_ChannelPool)
        if (channel->m_Playing && channel->m_Sound == sound)
            EndChannel(channel);
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
    Internal::KitDelete(sound, MEMORY_NORMAL);
}

RESULT Sound::release()
{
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
    if (state != nullptr)
        *state = m_OpenState;
    if (percentBuffered != nullptr)
        *percentBuffered = m_OpenState == OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    return RESULT_OK;
}

RESULT Sound::getNumSubSounds(int* count)
{
    ORVEX_KIT_INJECT("Sound::getNumSubSounds");
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    *count = 0;
    return RESULT_OK;
}

RESULT Sound::getSubSound(int, Sound** subSound)
{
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
    switch (timeUnit)
    {
    case TIMEUNIT_MS: *length = unsigned(uint64_t(m_Frames) * 1000u / uint64_t(m_Rate)); return RESULT_OK;
    case TIMEUNIT_PCM: *length = m_Frames; return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        *length = unsigned(uint64_t(m_Frames) * unsigned(m_Channels) * unsigned(m_Bits / 8));
        return RESULT_OK;
    default: return RESULT_INVALID_PARAMETER;
    }
}

RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    ORVEX_KIT_INJECT("Sound::getDefaults");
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
    m_Mode = mode;
    return RESULT_OK;
}

RESULT Sound::setUserData(void* data)
{
    ORVEX_KIT_INJECT("Sound::setUserData");
    m_UserData = data;
    return RESULT_OK;
}

RESULT Sound::getUserData(void** data)
{
    if (data == nullptr)
        return RESULT_INVALID_PARAMETER;
    *data = m_UserData;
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
