/*
 * Takes the mixer's float blocks and either discards them or writes them to a WAV file. CreateSink
 * chooses by whether a path is given. The WAV sink works on a ".part" file beside the target: it
 * writes a header with zero frames, appends blocks while counting frames, and on Close rewrites
 * the header with the real sizes and renames the file into place.
 */
#include "Platform/AudioKit/Internal/Sink.h"

#include "Platform/AudioKit/Internal/KitMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class NullSink final : public FMOD::Internal::Sink
{
public:
    void Write(const float*, unsigned int) override {}
    FMOD::RESULT Close() override { return FMOD::RESULT_OK; }
};

// Stores byte by byte, so the header is little-endian whatever the host's order: 18 becomes 12 00
// 00 00 in hex.
void PutLE32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutLE16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// RIFF header, an 18-byte "fmt " chunk (format 3, IEEE float), "fact" and the "data" header.
constexpr size_t kWavHeaderSize = 12 + 8 + 18 + 8 + 4 + 8;

class WavSink final : public FMOD::Internal::Sink
{
public:
    WavSink(FILE* file, const char* path, int rate, int channels) : m_File(file), m_Rate(rate), m_Channels(channels)
    {
        const size_t length = std::strlen(path);
        // Copies the terminating zero too, so that m_Path.data() can be used as a C string.
        m_Path.assign(path, path + length + 1);
        // Reserves the header's space, so the samples start at their final offset; Close fills in
        // the sizes.
        WriteHeader();
    }
    // An unclosed sink is finished as Close would do it, with the result dropped.
    ~WavSink() override
    {
        if (m_File != nullptr)
            Close();
    }

    void Write(const float* samples, unsigned int frames) override
    {
        // One failed write stops all later ones, and Close then removes the file instead of
        // publishing it with a gap.
        if (m_File == nullptr || m_Failed)
            return;
        const size_t count = size_t(frames) * size_t(m_Channels);
        // The file is little-endian floats, as the machine's are.
        if (std::fwrite(samples, sizeof(float), count, m_File) != count)
            m_Failed = true;
        else
            m_Frames += frames;
    }

    FMOD::RESULT Close() override
    {
        if (m_File == nullptr)
            return FMOD::RESULT_OK;
        bool ok = !m_Failed && std::fseek(m_File, 0, SEEK_SET) == 0 && WriteHeader();
        // fclose stands first so that it runs even after a failure; it can also report data that
        // could not be flushed.
        ok = std::fclose(m_File) == 0 && ok;
        // Marks the sink as closed, so a second Close or the destructor does nothing more.
        m_File = nullptr;
        std::string temporary = TemporaryPath(m_Path.data());
        // A failed file never replaces what was there before.
        if (!ok || std::rename(temporary.c_str(), m_Path.data()) != 0)
        {
            std::remove(temporary.c_str());
            return FMOD::RESULT_OUTPUT_FAILED;
        }
        return FMOD::RESULT_OK;
    }

    static std::string TemporaryPath(const char* path) { return std::string(path) + ".part"; }

private:
    bool WriteHeader()
    {
        const uint64_t bytes = m_Frames * uint64_t(m_Channels) * 4u;
        // WAV sizes have 32 bits, so the data size is capped to keep the RIFF size from
        // overflowing. 48000 stereo frames give 384000 data bytes and a RIFF size of 384050.
        const uint32_t dataBytes = bytes > 0xFFFFFFFFu - kWavHeaderSize ? uint32_t(0xFFFFFFFFu - kWavHeaderSize)
                                                                         : uint32_t(bytes);
        unsigned char header[kWavHeaderSize] = {};
        std::memcpy(header, "RIFF", 4);
        PutLE32(header + 4, uint32_t(kWavHeaderSize - 8 + dataBytes));
        std::memcpy(header + 8, "WAVE", 4);
        std::memcpy(header + 12, "fmt ", 4);
        PutLE32(header + 16, 18);
        PutLE16(header + 20, 3);
        PutLE16(header + 22, uint16_t(m_Channels));
        PutLE32(header + 24, uint32_t(m_Rate));
        PutLE32(header + 28, uint32_t(m_Rate) * uint32_t(m_Channels) * 4u);
        PutLE16(header + 32, uint16_t(m_Channels * 4));
        PutLE16(header + 34, 32);
        PutLE16(header + 36, 0);
        std::memcpy(header + 38, "fact", 4);
        PutLE32(header + 42, 4);
        PutLE32(header + 46, uint32_t(m_Frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : m_Frames));
        std::memcpy(header + 50, "data", 4);
        PutLE32(header + 54, dataBytes);
        return std::fwrite(header, 1, sizeof header, m_File) == sizeof header;
    }

    FILE* m_File;
    FMOD::Internal::KitVector<char> m_Path;
    int m_Rate;
    int m_Channels;
    uint64_t m_Frames = 0;
    bool m_Failed = false;
};
} // namespace

namespace FMOD::Internal
{
Sink* CreateSink(const char* wavPath, int rate, int channels, RESULT* result)
{
    *result = RESULT_OK;
    if (wavPath == nullptr || *wavPath == '\0')
        return KitNew<NullSink>(MEMORY_NORMAL);
    const std::string temporary = WavSink::TemporaryPath(wavPath);
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        *result = RESULT_OUTPUT_FAILED;
        return nullptr;
    }
    Sink* sink = KitNew<WavSink>(MEMORY_NORMAL, file, wavPath, rate, channels);
    if (sink == nullptr)
    {
        // No sink took over the file, so it is closed and removed here.
        std::fclose(file);
        std::remove(temporary.c_str());
        *result = RESULT_NOT_ENOUGH_MEMORY;
    }
    return sink;
}

void DestroySink(Sink* sink)
{
    KitDelete(sink, MEMORY_NORMAL);
}
} // namespace FMOD::Internal
