/*
 * Synthesises a sine tone and appends it to a resource buffer as a complete WAV or Ogg Vorbis
 * file. MakeClipTone checks the JSON, has one of two encoders build the whole file in memory, then
 * pads the buffer, records the range in the clip and copies the bytes in. Both encoders draw their
 * samples from the same function and write the same signal to each channel. The clip and the
 * buffer change only once encoding has succeeded.
 */
#include "PlayerData/Builder/Internal/ToneMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/Audio/AudioClip.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int kToneRate = 44100;

// The phase comes from the absolute frame number and not from a running sum, so samples computed
// chunk by chunk join without a step.
double ToneSampleAt(int frame, double hz, double amplitude)
{
    return amplitude * std::sin(2.0 * std::numbers::pi * hz * frame / kToneRate);
}

// Writes the low bytes of value, lowest first, whatever the host's byte order: 44100 in four bytes
// is 44 AC 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> ToneWavBytes(double hz, double amplitude, int frames, int channels)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Two bytes per sample. The RIFF size leaves out its own first eight bytes, hence 36 of the 44
    // header bytes plus the data: one second of stereo has 176400 data bytes and a RIFF size of
    // 176436.
    const uint32_t dataBytes = uint32_t(frames) * uint32_t(channels) * 2u;
    PutLittleEndian(out, 36u + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk: its length of 16, format 1 (PCM), channels, frames per second, bytes per
    // second, bytes per frame and bits per sample. A reader depends on this order and these
    // widths.
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, uint32_t(channels), 2);
    PutLittleEndian(out, kToneRate, 4);
    PutLittleEndian(out, uint32_t(kToneRate * channels * 2), 4);
    PutLittleEndian(out, uint32_t(channels * 2), 2);
    PutLittleEndian(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(out, dataBytes, 4);
    for (int f = 0; f < frames; ++f)
    {
        // Scaling by 32767 and not 32768 keeps a full-amplitude peak inside int16_t.
        const auto value = int16_t(std::lround(ToneSampleAt(f, hz, amplitude) * 32767.0));
        for (int c = 0; c < channels; ++c)
            PutLittleEndian(out, uint16_t(value), 2);
    }
    return out;
}

void AppendOggPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Returns an empty vector when the encoder does not accept the settings, which the caller turns
// into an error.
std::vector<uint8_t> ToneOggBytes(double hz, double amplitude, int frames, int channels)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, kToneRate, 0.4f) != 0)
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
    ogg_stream_init(&stream, 0x4F525658); // fixed: builds match byte for byte
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing forces out a page that is not yet full. Vorbis requires the audio to begin on a
    // fresh page after the three header packets.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendOggPage(out, page);
    const int chunk = 1024;
    // The loop makes one extra pass after the samples run out: 2500 frames give chunks of 1024,
    // 1024 and 452, then a pass whose count is negative.
    for (int start = 0;; start += chunk)
    {
        const int count = std::min(chunk, frames - start);
        // Writing zero samples tells the encoder that the input has ended, so it can release its
        // last blocks and mark the end of the stream.
        if (count <= 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = float(ToneSampleAt(start + f, hz, amplitude));
            vorbis_analysis_wrote(&dsp, count);
        }
        // The encoder buffers input, so one chunk may yield no block or several; each block is
        // drained into packets and full pages before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendOggPage(out, page);
            }
        }
        if (count <= 0)
            break;
    }
    // Collects what is left in a page that never filled up.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendOggPage(out, page);
    // The block and the encoder state go before the info they were set up from, which is cleared
    // last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace

bool MakeClipTone(AudioClip& clip, const JsonValue& make, const std::string& resourceName,
                  std::vector<uint8_t>& resource, std::string& why)
{
    // Set in advance so that each plain return false below already carries the usage text. The
    // encoder failure replaces it and success clears it.
    why = "an audio clip's \"make\" is {\"tone\": Hz, \"seconds\": s, \"channels\": 1..8, \"format\": \"wav\" or "
          "\"ogg\", optionally \"amplitude\": more than 0, at most 1}";
    // An unknown key fails, so a misspelt optional "amplitude" is reported instead of silently
    // giving the default.
    for (const auto& member : make.Members())
        if (member.first != "tone" && member.first != "seconds" && member.first != "channels" &&
            member.first != "format" && member.first != "amplitude")
            return false;
    const JsonValue* tone = make.Find("tone");
    const JsonValue* seconds = make.Find("seconds");
    const JsonValue* channels = make.Find("channels");
    const JsonValue* format = make.Find("format");
    const JsonValue* amplitudeValue = make.Find("amplitude");
    if (tone == nullptr || !tone->IsNumber() || seconds == nullptr || !seconds->IsNumber() || channels == nullptr ||
        !channels->IsInteger() || format == nullptr || !format->IsString())
        return false;
    if (amplitudeValue != nullptr && !amplitudeValue->IsNumber())
        return false;
    // The sine's peak; several clips sound at once in a mix, so most want less than the default.
    const double amplitude = amplitudeValue != nullptr ? amplitudeValue->AsDouble() : 0.5;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(amplitude > 0.0 && amplitude <= 1.0))
        return false;
    const double hz = tone->AsDouble();
    const double length = seconds->AsDouble();
    const int64_t count = channels->AsInt64();
    const bool ogg = format->AsString() == "ogg";
    // The tone must lie below 22050 Hz, half the sample rate; a higher one would fold back to a
    // lower pitch.
    if (!(hz > 0.0 && hz < kToneRate / 2) || !(length > 0.0 && length <= 60.0) || count < 1 || count > 8 ||
        (!ogg && format->AsString() != "wav"))
        return false;
    const int frames = int(std::lround(length * kToneRate));
    const std::vector<uint8_t> bytes = ogg ? ToneOggBytes(hz, amplitude, frames, int(count))
                                             : ToneWavBytes(hz, amplitude, frames, int(count));
    // A WAV has at least its header, so an empty result can come only from the Ogg path.
    if (bytes.empty())
    {
        why = "the Ogg Vorbis encoder refused the tone";
        return false;
    }
    // Each sound starts on a 16-byte boundary of the resource file.
    resource.resize((resource.size() + 15) & ~size_t(15), 0);
    // The offset is the buffer's size after the padding and before the insert: a buffer of 20
    // bytes is padded to 32 and the sound starts there.
    clip.m_Resource = StreamedResource(resourceName, resource.size(), bytes.size());
    resource.insert(resource.end(), bytes.begin(), bytes.end());
    clip.m_Frequency = kToneRate;
    clip.m_Channels = int(count);
    clip.m_BitsPerSample = 16;
    // Taken from the rounded frame count, so it matches the samples written and not the exact
    // seconds asked for.
    clip.m_Length = float(double(frames) / kToneRate);
    clip.m_CompressionFormat = ogg ? 1 : 0;
    why.clear();
    return true;
}
