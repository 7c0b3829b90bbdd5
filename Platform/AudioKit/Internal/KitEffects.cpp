/*
 * Supplies the built-in effect units as DSP_DESCRIPTION callbacks. DescribeKitEffect finds a type
 * in a static table and fills in the callbacks and parameter list. At creation, EffectCreate
 * allocates the matching EffectBase subclass, sets its rate and defaults, and keeps it in the
 * state's plugindata, where the other callbacks find it. A parameter write stores the value and
 * runs Changed, which derives coefficients or lengths; a read runs Process on interleaved floats.
 * The rate has to be set before the first Changed. There is no locking here between parameter
 * writes and processing.
 */
#include "Platform/AudioKit/Internal/KitEffects.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Internal/KitMemory.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace FMOD
{
namespace Internal
{
namespace
{
// Sizes the fixed per-channel arrays of the biquad and the chorus taps, so loops that index them
// clamp the channel count to it.
constexpr int kEffectMaxChannels = 8;
constexpr double kEffectPi = 3.14159265358979323846;

// Makes one entry of a kind's parameter list. The entry's position in that list is the index that
// Changed and Process use on values, so reordering the entries changes what the effects read.
DSP_PARAMETERDESC EffectParameter(const char* name, float low, float high, float fallback)
{
    DSP_PARAMETERDESC parameter;
    parameter.min = low;
    parameter.max = high;
    parameter.defaultval = fallback;
    std::strncpy(parameter.name, name, sizeof parameter.name - 1);
    return parameter;
}

// Falls back to 44100 when there is no instance, the system lookup fails or the reported rate is
// not positive, because the effects divide by the result.
int EffectRate(DSP_STATE* state)
{
    System* system = nullptr;
    int rate = 44100;
    if (state->instance != nullptr && state->instance->getSystemObject(&system) == RESULT_OK &&
        system != nullptr)
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate > 0 ? rate : 44100;
}

// Every effect keeps its parameter values and the rate; each kind adds its own state.
struct EffectBase
{
    int rate = 44100;
    // EffectSetParameter and EffectGetParameter check indices against this size of 16; the longest
    // parameter list, the reverb's, fills 14.
    float values[16] = {};
    // Must be virtual: EffectRelease destroys the effect through an EffectBase pointer, and the
    // derived delay buffers have to be freed with it.
    virtual ~EffectBase() = default;
    // Runs once after the defaults are loaded and again after each parameter write, to recompute
    // whatever depends on values or rate.
    virtual void Changed() {}
    virtual void Process(const float* in, float* out, unsigned int frames, int channels) = 0;
};

// Low-pass (true) or high-pass resonant biquad: 0 cutoff, 1 Q.
struct BiquadEffect : EffectBase
{
    // NewEffect sets this after construction and before EffectCreate calls Changed, which picks
    // the coefficient formulas by it.
    bool lowPass = true;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs per channel. They survive from one Process call to the next,
    // so consecutive blocks join without a click.
    double x1[kEffectMaxChannels] = {}, x2[kEffectMaxChannels] = {}, y1[kEffectMaxChannels] = {},
           y2[kEffectMaxChannels] = {};
    void Changed() override
    {
        // Keeps the cutoff below half the sample rate, where sin(w) would fall to zero. At 44100 a
        // cutoff of 22000 becomes 21609.
        const double cutoff = std::min(double(values[0]), rate * 0.49);
        const double q = std::max(double(values[1]), 0.1);
        const double w = 2.0 * kEffectPi * cutoff / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        // All coefficients are divided by a0 here, so Process does not have to divide for each
        // sample.
        const double a0 = 1.0 + alpha;
        if (lowPass)
        {
            // The b terms add up to the same value as 1 + a1 + a2, which gives a constant input a
            // gain of exactly one.
            b0 = (1.0 - c) / 2.0 / a0;
            b1 = (1.0 - c) / a0;
            b2 = b0;
        }
        else
        {
            // Here the b terms add up to zero, so a constant input is removed.
            b0 = (1.0 + c) / 2.0 / a0;
            b1 = -(1.0 + c) / a0;
            b2 = b0;
        }
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        for (unsigned int f = 0; f < frames; ++f)
            for (int ch = 0; ch < std::min(channels, kEffectMaxChannels); ++ch)
            {
                const double x = in[f * unsigned(channels) + unsigned(ch)];
                const double y = b0 * x + b1 * x1[ch] + b2 * x2[ch] - a1 * y1[ch] - a2 * y2[ch];
                // The older value has to be moved before the newer one is overwritten; in the
                // other order both history slots would hold the current sample.
                x2[ch] = x1[ch];
                x1[ch] = x;
                y2[ch] = y1[ch];
                y1[ch] = y;
                out[f * unsigned(channels) + unsigned(ch)] = float(y);
            }
    }
};

// Echo: 0 delay ms, 1 decay fed back, 2 channels (kept), 3 dry, 4 wet.
struct EchoEffect : EffectBase
{
    KitVector<float> line;
    size_t length = 1, at = 0;
    int lineChannels = 0;
    // Rounds to the nearest frame: 500 ms at 44100 gives 22050. The minimum of one frame keeps the
    // read position off the frame about to be written. A new delay just moves the read position,
    // so stored sound stays in the line.
    void Changed() override { length = std::max<size_t>(1, size_t(double(values[0]) * rate / 1000.0 + 0.5)); }
    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        // Room for the longest delay, 5000 ms, plus one frame: 220501 frames at 44100.
        const size_t most = size_t(5000.0 * rate / 1000.0) + 1;
        // The line is sized here because Changed does not know the channel count. The first block
        // allocates it, and a later change of width clears the pending echoes.
        if (lineChannels != channels)
        {
            line.assign(most * size_t(channels), 0.0f);
            lineChannels = channels;
            at = 0;
        }
        for (unsigned int f = 0; f < frames; ++f)
        {
            // Adding most before subtracting keeps the unsigned value from wrapping below zero.
            // With at 10, length 22050 and most 220501 the read frame is 198461.
            const size_t read = (at + most - std::min(length, most - 1)) % most;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float x = in[f * unsigned(channels) + unsigned(ch)];
                const float delayed = line[read * size_t(channels) + size_t(ch)];
                out[f * unsigned(channels) + unsigned(ch)] = values[3] * x + values[4] * delayed;
                // The delayed sample goes back in scaled by the decay, so with a decay of 0.5 the
                // repeats come at 1, 0.5, 0.25 and so on of the input.
                line[at * size_t(channels) + size_t(ch)] = x + delayed * values[1];
            }
            at = (at + 1) % most;
        }
    }
};

// Distortion: 0 level, a soft clip that hardens with the level.
struct DistortionEffect : EffectBase
{
    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        // The cap keeps the divisor below from reaching zero; k then stays at about 1998 or less.
        const float level = std::min(values[0], 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        // Full scale maps to itself whatever k is. At level 0.5, k is 2, so 0.5 becomes 1.5 / 2 =
        // 0.75 and 1.0 stays 1.0. At level 0 the signal passes unchanged.
        for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i)
            out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
    }
};

// Chorus: 0 dry, 1-3 wet taps (LFO phases 0, 120 and 240 degrees), 4 delay ms, 5 rate, 6 depth,
// 7 feedback.
struct ChorusEffect : EffectBase
{
    KitVector<float> line;
    size_t most = 1, at = 0;
    int lineChannels = 0;
    // LFO angle in radians, shared by the three taps and carried across blocks so the sweep does
    // not jump.
    double phase = 0.0;
    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        if (lineChannels != channels)
        {
            // The longest delay of 100 ms at full depth swings to 200 ms, or 8820 frames at 44100;
            // the four extra frames leave space for the clamp and the interpolation.
            most = size_t(0.2 * rate) + 4;
            line.assign(most * size_t(channels), 0.0f);
            lineChannels = channels;
            at = 0;
        }
        const double delay = double(values[4]) * rate / 1000.0;
        for (unsigned int f = 0; f < frames; ++f)
        {
            float taps[3][kEffectMaxChannels] = {};
            for (int t = 0; t < 3; ++t)
            {
                // Each tap swings around the set delay by the depth. At 44100, 40 ms is 1764
                // frames, and a depth of 0.03 moves it between about 1711 and 1817.
                const double offset = delay * (1.0 + values[6] * std::sin(phase + t * 2.0 * kEffectPi / 3.0));
                // At least one frame back, because the frame at the write position is not stored
                // until the taps have been read. The upper limit keeps both interpolated frames
                // within the stored history.
                const double back = std::clamp(offset, 1.0, double(most - 2));
                const double position = double(at) + double(most) - back;
                const size_t i0 = size_t(position) % most, i1 = (i0 + 1) % most;
                // Weight of the newer of the two neighbouring frames. Without interpolation the
                // moving delay would jump in whole frames and be heard as noise.
                const float frac = float(position - std::floor(position));
                for (int ch = 0; ch < std::min(channels, kEffectMaxChannels); ++ch)
                    taps[t][ch] = line[i0 * size_t(channels) + size_t(ch)] * (1.0f - frac) +
                                  line[i1 * size_t(channels) + size_t(ch)] * frac;
            }
            for (int ch = 0; ch < channels; ++ch)
            {
                const float x = in[f * unsigned(channels) + unsigned(ch)];
                // Taps exist for eight channels; any further channel shares the wet signal of the
                // eighth.
                const int c = std::min(ch, kEffectMaxChannels - 1);
                const float wet = values[1] * taps[0][c] + values[2] * taps[1][c] + values[3] * taps[2][c];
                out[f * unsigned(channels) + unsigned(ch)] = values[0] * x + wet;
                // Feedback comes from the first tap alone, and the write must follow the tap reads
                // above.
                line[at * size_t(channels) + size_t(ch)] = x + values[7] * taps[0][c];
            }
            at = (at + 1) % most;
            phase += 2.0 * kEffectPi * values[5] / rate;
            // Keeps the angle small so it does not lose precision over time. One subtraction is
            // enough while the LFO rate is below the sample rate.
            if (phase > 2.0 * kEffectPi)
                phase -= 2.0 * kEffectPi;
        }
    }
};

// Turns hundredths of a decibel into a linear gain: 0 gives 1 and -2000 gives 0.1. The bottom of
// the range is true silence instead of 0.00001.
float Millibels(float level)
{
    return level <= -10000.0f ? 0.0f : std::pow(10.0f, level / 2000.0f);
}

// SFX reverb: 0 DryLevel, 1 Room, 2 RoomHF, 3 DecayTime, 4 DecayHFRatio, 5 ReflectionsLevel,
// 6 ReflectionsDelay, 7 ReverbLevel, 8 ReverbDelay, 9 Diffusion, 10 Density, 11 HFReference,
// 12 RoomLF, 13 LFReference. Early reflections are one tap; the late part four delay lines mixed
// through a Hadamard matrix, each damped above HFReference by DecayHFRatio.
struct ReverbEffect : EffectBase
{
    // Tied to the mixing matrix in Process, which is written out for four lines.
    static constexpr int kLines = 4;
    KitVector<float> lines[kLines];
    size_t lengths[kLines] = {1, 1, 1, 1};
    // One position serves for both reading and writing, so a sample comes out after exactly the
    // line's full length.
    size_t at[kLines] = {};
    float gains[kLines] = {};
    float damp[kLines] = {};
    float lowState[kLines] = {};
    KitVector<float> early;
    size_t earlyAt = 0;
    void Changed() override
    {
        const double scale = 0.5 + 0.5 * double(values[10]) / 100.0; // density stretches the lines
        // Line times in seconds. They differ so that the recirculating echoes do not fall on the
        // same frames; 0.0297 at 44100 and full density gives 1309 frames.
        const double base[kLines] = {0.0297, 0.0371, 0.0411, 0.0437};
        const double decay = std::max(double(values[3]), 0.1);
        const double hfDecay = decay * std::max(double(values[4]), 0.1);
        for (int i = 0; i < kLines; ++i)
        {
            lengths[i] = std::max<size_t>(16, size_t(base[i] * scale * rate));
            // Reallocating only on a new length lets the tail ring on through other parameter
            // changes. The position restarts because the old one could lie beyond a shorter line.
            if (lines[i].size() != lengths[i])
            {
                lines[i].assign(lengths[i], 0.0f);
                at[i] = 0;
            }
            const double seconds = double(lengths[i]) / rate;
            // Gain per trip that brings the tail to a thousandth, 60 dB down, after the decay
            // time. For 1309 frames at 44100 and a decay of 1 s it is about 0.815.
            gains[i] = float(std::pow(10.0, -3.0 * seconds / decay));
            const double hfGain = std::pow(10.0, -3.0 * seconds / hfDecay);
            // A one-pole low-pass whose loss at HFReference matches the shorter high decay.
            const double w = 2.0 * kEffectPi * double(values[11]) / rate;
            // A high decay longer than the normal one would give a ratio above 1; the clamp turns
            // that into no damping, not a boost.
            const double ratio = std::clamp(hfGain / std::max(double(gains[i]), 1e-9), 0.0, 1.0);
            damp[i] = float(std::clamp((1.0 - ratio) * (1.0 - std::cos(w)) * 2.0, 0.0, 0.95));
        }
        // Holds the longest reflection delay, 0.3 s, with two frames to spare. It is emptied on
        // each parameter change, unlike the late lines.
        early.assign(size_t(0.3 * rate) + 2, 0.0f);
        earlyAt = 0;
    }
    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        const float dry = Millibels(values[0]);
        const float room = Millibels(values[1]);
        // Multiplying gains adds their levels, so Room scales the reflections and the tail
        // together. At its default of -10000 both are silent and the dry signal alone remains.
        const float reflections = room * Millibels(values[5]);
        const float late = room * Millibels(values[7]);
        const float diffusion = values[9] / 100.0f;
        const size_t earlyDelay = std::min(size_t(double(values[6]) * rate), early.size() - 1);
        for (unsigned int f = 0; f < frames; ++f)
        {
            float mono = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                mono += in[f * unsigned(channels) + unsigned(ch)];
            mono /= float(std::max(channels, 1));
            // Stored before the read below, so a reflection delay of zero returns the current
            // frame.
            early[earlyAt] = mono;
            const float reflection = early[(earlyAt + early.size() - earlyDelay) % early.size()];
            earlyAt = (earlyAt + 1) % early.size();
            float outs[kLines];
            // All four outputs are taken before any line is written, since the mix needs values
            // from the same frame.
            for (int i = 0; i < kLines; ++i)
                outs[i] = lines[i][at[i]];
            // Hadamard mixing, softened toward identity by a low diffusion.
            const float h[kLines] = {
                outs[0] + outs[1] + outs[2] + outs[3], outs[0] - outs[1] + outs[2] - outs[3],
                outs[0] + outs[1] - outs[2] - outs[3], outs[0] - outs[1] - outs[2] + outs[3]};
            for (int i = 0; i < kLines; ++i)
            {
                // The factor 0.5 makes the matrix energy-preserving, leaving the decay to the
                // gains. At zero diffusion a line feeds back only into itself.
                const float mixed = diffusion * 0.5f * h[i] + (1.0f - diffusion) * outs[i];
                lowState[i] += (1.0f - damp[i]) * (mixed - lowState[i]);
                lines[i][at[i]] = mono + gains[i] * lowState[i];
                at[i] = (at[i] + 1) % lengths[i];
            }
            const float tail = 0.25f * (outs[0] + outs[1] + outs[2] + outs[3]);
            for (int ch = 0; ch < channels; ++ch)
            {
                // Even and odd channels weight the lines differently, which widens the tail. Added
                // to the tail, an even channel gets a quarter of 2 * outs[0] + outs[1] + outs[3].
                const float spread = (ch % 2 == 0) ? outs[0] - outs[2] : outs[1] - outs[3];
                out[f * unsigned(channels) + unsigned(ch)] = dry * in[f * unsigned(channels) + unsigned(ch)] +
                                                             reflections * reflection +
                                                             late * (tail + 0.25f * spread);
            }
        }
    }
};

// A table row. A new type also needs a case in NewEffect and one in DescribeKitEffect.
struct KitEffectKind
{
    int type;
    const char* name;
    std::vector<DSP_PARAMETERDESC> parameters;
};

// Built on the first call and not changed afterwards, so pointers to rows and their parameter
// arrays stay valid for descriptions already handed out.
const std::vector<KitEffectKind>& KitEffectKinds()
{
    static const std::vector<KitEffectKind> kinds = {
        {3,
         "Lowpass",
         {EffectParameter("Cutoff freq", 10, 22000, 5000), EffectParameter("Resonance", 1, 10, 1)}},
        {5,
         "Highpass",
         {EffectParameter("Cutoff freq", 10, 22000, 5000), EffectParameter("Resonance", 1, 10, 1)}},
        {6,
         "Echo",
         {EffectParameter("Delay", 10, 5000, 500), EffectParameter("Decay", 0, 1, 0.5f),
          EffectParameter("Max channels", 0, 16, 0), EffectParameter("Drymix", 0, 1, 1),
          EffectParameter("Wetmix", 0, 1, 1)}},
        {8, "Distortion", {EffectParameter("Level", 0, 1, 0.5f)}},
        {12,
         "Chorus",
         {EffectParameter("Dry mix", 0, 1, 0.5f), EffectParameter("Wet mix tap 1", 0, 1, 0.5f),
          EffectParameter("Wet mix tap 2", 0, 1, 0.5f), EffectParameter("Wet mix tap 3", 0, 1, 0.5f),
          EffectParameter("Delay", 0.1f, 100, 40), EffectParameter("Rate", 0, 20, 0.8f),
          EffectParameter("Depth", 0, 1, 0.03f), EffectParameter("Feedback", 0, 1, 0)}},
        {17,
         "SFX Reverb",
         {EffectParameter("Dry Level", -10000, 0, 0), EffectParameter("Room", -10000, 0, -10000),
          EffectParameter("Room HF", -10000, 0, 0), EffectParameter("Decay Time", 0.1f, 20, 1),
          EffectParameter("Decay HF Ratio", 0.1f, 2, 0.5f),
          EffectParameter("Reflections", -10000, 1000, -10000),
          EffectParameter("Reflect Delay", 0, 0.3f, 0.02f), EffectParameter("Reverb", -10000, 2000, 0),
          EffectParameter("Reverb Delay", 0, 0.1f, 0.04f), EffectParameter("Diffusion", 0, 100, 100),
          EffectParameter("Density", 0, 100, 100), EffectParameter("HF Reference", 20, 20000, 5000),
          EffectParameter("Room LF", -10000, 0, 0), EffectParameter("LF Reference", 20, 1000, 250)}},
    };
    return kinds;
}

const KitEffectKind* FindKitEffect(int type)
{
    for (const KitEffectKind& kind : KitEffectKinds())
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// Null means either an unknown type or a failed allocation. EffectCreate is instantiated just for
// types listed here, so it can report null as lack of memory.
EffectBase* NewEffect(int type)
{
    switch (type)
    {
    case 3:
    case 5:
    {
        auto* biquad = KitNew<BiquadEffect>(MEMORY_PLUGIN);
        if (biquad != nullptr)
            biquad->lowPass = type == 3;
        return biquad;
    }
    case 6:
        return KitNew<EchoEffect>(MEMORY_PLUGIN);
    case 8:
        return KitNew<DistortionEffect>(MEMORY_PLUGIN);
    case 12:
        return KitNew<ChorusEffect>(MEMORY_PLUGIN);
    case 17:
        return KitNew<ReverbEffect>(MEMORY_PLUGIN);
    default:
        return nullptr;
    }
}

// The type is a template argument because the create callback receives nothing but the state; each
// type thus gets its own plain function pointer.
template <int Type> RESULT EffectCreate(DSP_STATE* state)
{
    EffectBase* effect = NewEffect(Type);
    if (effect == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    effect->rate = EffectRate(state);
    const KitEffectKind* kind = FindKitEffect(Type);
    // Writes the defaults directly, so that Changed runs once with the full set and not once per
    // parameter on half-filled values.
    for (size_t i = 0; i < kind->parameters.size(); ++i)
        effect->values[i] = kind->parameters[i].defaultval;
    effect->Changed();
    state->plugindata = effect;
    return RESULT_OK;
}

// Uses the same memory type as NewEffect, as the kit's allocator requires. A state with null
// plugindata is accepted.
RESULT EffectRelease(DSP_STATE* state)
{
    KitDelete(static_cast<EffectBase*>(state->plugindata), MEMORY_PLUGIN);
    state->plugindata = nullptr;
    return RESULT_OK;
}

// The output is written with the input's channel count; the last argument, left unnamed, is not
// consulted.
RESULT EffectRead(DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    static_cast<EffectBase*>(state->plugindata)->Process(in, out, length, inChannels);
    return RESULT_OK;
}

RESULT EffectSetParameter(DSP_STATE* state, int index, float value)
{
    auto* effect = static_cast<EffectBase*>(state->plugindata);
    // Guards the array, not the kind's own parameter count. The value is stored as given, since
    // the ranges are applied by DSP::setParameter.
    if (index < 0 || index >= 16)
        return RESULT_INVALID_PARAMETER;
    effect->values[index] = value;
    effect->Changed();
    return RESULT_OK;
}

RESULT EffectGetParameter(DSP_STATE* state, int index, float* value, char* valueText)
{
    auto* effect = static_cast<EffectBase*>(state->plugindata);
    if (index < 0 || index >= 16)
        return RESULT_INVALID_PARAMETER;
    *value = effect->values[index];
    // The text is optional; when given, its buffer must hold 32 characters.
    if (valueText != nullptr)
        std::snprintf(valueText, 32, "%g", double(*value));
    return RESULT_OK;
}

// Expects a freshly reset description, because fields not assigned here keep what they held.
template <int Type> void FillEffect(DSP_DESCRIPTION& description, const KitEffectKind& kind)
{
    std::strncpy(description.name, kind.name, sizeof description.name - 1);
    description.create = &EffectCreate<Type>;
    description.release = &EffectRelease;
    description.read = &EffectRead;
    description.setparameter = &EffectSetParameter;
    description.getparameter = &EffectGetParameter;
    description.numparameters = int(kind.parameters.size());
    // Points into the static table and owns nothing. The cast only suits the field's type; the
    // entries must not be written through it.
    description.paramdesc = const_cast<DSP_PARAMETERDESC*>(kind.parameters.data());
}
} // namespace

// On an unknown type the description is left untouched.
bool DescribeKitEffect(int type, DSP_DESCRIPTION& description)
{
    const KitEffectKind* kind = FindKitEffect(type);
    if (kind == nullptr)
        return false;
    description = DSP_DESCRIPTION();
    switch (type)
    {
    case 3:
        FillEffect<3>(description, *kind);
        break;
    case 5:
        FillEffect<5>(description, *kind);
        break;
    case 6:
        FillEffect<6>(description, *kind);
        break;
    case 8:
        FillEffect<8>(description, *kind);
        break;
    case 12:
        FillEffect<12>(description, *kind);
        break;
    // Stands for type 17, the one table entry without its own case. A row added to the table
    // without a case here would be created as a reverb.
    default:
        FillEffect<17>(description, *kind);
        break;
    }
    return true;
}
} // namespace Internal
} // namespace FMOD
