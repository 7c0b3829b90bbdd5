/*
 * Generates sine tones in memory as WAV or Ogg Vorbis bytes and decodes Ogg bytes back to floats.
 * Both encoders draw their samples from ToneAt, so equal arguments give the same signal before
 * rounding or lossy coding. The WAV path writes its header and samples straight into a vector,
 * while the Ogg path passes encoder packets through an Ogg stream and appends each finished page.
 * Decoding runs the other way, with ToneRead serving the vector to libvorbisfile as if it were a
 * file.
 */
#include "Platform/AudioKit/tests/AudioKitToneFiles.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace
{
// Appends the low bytes of value, least significant first, whatever the host's byte order: 44100
// (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutToneLe(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

double ToneAt(int frame, double hz)
{
    return 0.5 * std::sin(2.0 * std::numbers::pi * hz * frame / 44100.0);
}

void AppendPage(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A read position over bytes it does not own; the vector must outlive the decoder that reads it.
struct ToneMemory
{
    const std::vector<unsigned char>* bytes;
    size_t at;
};

size_t ToneRead(void* to, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<ToneMemory*>(source);
    // Only whole items are handed over: with 10 bytes left and a size of 4, two items (8 bytes) go
    // out. At the end this gives 0, which libvorbisfile takes as end of file.
    const size_t items = size == 0 ? 0 : std::min(count, (memory->bytes->size() - memory->at) / size);
    std::memcpy(to, memory->bytes->data() + memory->at, items * size);
    memory->at += items * size;
    return items;
}
} // namespace

std::vector<unsigned char> MakeToneWav(int frames, int channels, double hz)
{
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    const uint32_t dataBytes = uint32_t(frames) * uint32_t(channels) * 2u;
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. So 100 stereo frames give 400 data bytes and a size of 436.
    PutToneLe(out, 36u + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutToneLe(out, 16, 4);
    PutToneLe(out, 1, 2);
    PutToneLe(out, uint32_t(channels), 2);
    PutToneLe(out, 44100, 4);
    PutToneLe(out, uint32_t(44100 * channels * 2), 4);
    PutToneLe(out, uint32_t(channels * 2), 2);
    PutToneLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutToneLe(out, dataBytes, 4);
    for (int f = 0; f < frames; ++f)
    {
        const auto value = int16_t(std::lround(ToneAt(f, hz) * 32767.0));
        for (int c = 0; c < channels; ++c)
            PutToneLe(out, uint16_t(value), 2);
    }
    return out;
}

std::vector<unsigned char> MakeToneOgg(int frames, int channels, double hz)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, 44100, 0.4f) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4F525658); // fixed: equal input gives equal bytes
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing here closes the header pages, since Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);
    const int chunk = 1024;
    for (int start = 0;; start += chunk)
    {
        // For 2500 frames the counts are 1024, 1024, 452 and then -572. A count of zero or less
        // tells the encoder that the input has ended, and the blocks it still held are drained
        // below before the loop stops.
        const int count = std::min(chunk, frames - start);
        if (count <= 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = float(ToneAt(start + f, hz));
            vorbis_analysis_wrote(&dsp, count);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
        if (count <= 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> DecodeOggWithVorbisfile(const std::vector<unsigned char>& bytes, int* channels)
{
    std::vector<float> out;
    ToneMemory memory{&bytes, 0};
    OggVorbis_File file;
    // With no seek callback the data is read as a forward-only stream.
    const ov_callbacks callbacks = {&ToneRead, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return out;
    *channels = ov_info(&file, -1)->channels;
    int section = 0;
    for (;;)
    {
        float** pcm = nullptr;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got <= 0)
            break;
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < *channels; ++c)
                out.push_back(pcm[c][f]);
    }
    ov_clear(&file);
    return out;
}
