// Made tones: the sine's peak as the source gives it, and a peak outside (0, 1] refused.

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/Internal/ToneMaking.h"
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The largest 16-bit sample of a made WAV tone, as a fraction of full scale; -1 when it failed.
double PeakOfMadeWav(const std::string& make, std::string& why)
{
    JsonValue value;
    std::string error;
    if (!JsonValue::Parse(make, value, error))
    {
        why = error;
        return -1.0;
    }
    AudioClip clip(kMemBaseObject, kCreateObjectDefault);
    std::vector<uint8_t> resource;
    if (!MakeClipTone(clip, value, "tone.resource", resource, why))
        return -1.0;
    int peak = 0;
    for (size_t at = 44; at + 1 < resource.size(); at += 2)
    {
        int16_t sample;
        std::memcpy(&sample, resource.data() + at, 2);
        peak = std::max(peak, std::abs(int(sample)));
    }
    return peak / 32767.0;
}

TEST(ToneMakingTest, TheSinePeaksAtTheGivenAmplitudeAndAnAmplitudeOutsideTheRangeIsRefused)
{
    struct Case
    {
        const char* amplitude; // the member's text, "" for none
        double peak;           // -1: refused
    };
    const Case cases[] = {{"", 0.5}, {", \"amplitude\": 0.15", 0.15}, {", \"amplitude\": 1", 1.0},
                          {", \"amplitude\": 0", -1.0}, {", \"amplitude\": 1.5", -1.0},
                          {", \"amplitude\": -0.2", -1.0}, {", \"amplitude\": \"loud\"", -1.0}};
    for (const Case& c : cases)
    {
        const std::string make =
            std::string(R"({"tone": 441, "seconds": 0.1, "channels": 1, "format": "wav")") + c.amplitude + "}";
        std::string why;
        const double peak = PeakOfMadeWav(make, why);
        if (c.peak < 0.0)
        {
            EXPECT_EQ(peak, -1.0) << make;
            EXPECT_NE(why.find("\"amplitude\""), std::string::npos) << make << ": " << why;
        }
        else
            EXPECT_NEAR(peak, c.peak, 1.0 / 32767.0 + 1e-6) << make << ": " << why;
    }
}
} // namespace
