/*
 * Checks the built-in shader vectors derived from time, frame deltas and colour space. Most tests
 * fill a BuiltinTimeInputs, have WrittenFor write it into a newly initialised block, and compare
 * the vectors with ExpectVector, so they need no device. The last test goes through the global
 * entry point instead, which writes into the active device's own block. That test swaps the
 * process-wide device pointer and has to put it back for the tests that follow.
 */
#include "Runtime/ShadersAndMaterials/BuiltinTimeShaderParams.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    // These checks do not stop the test, so one run reports every component that is off, and the
    // label says which vector it belongs to. The comparison allows for float rounding.
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}

BuiltinShaderParamValues WrittenFor(const BuiltinTimeInputs& inputs)
{
    // The block is initialised before the write, so values the writer leaves alone are defined
    // when the block is copied out to the caller.
    auto block = std::make_unique<BuiltinShaderParamValues>();
    InitBuiltinParamValues(*block);
    WriteBuiltinTimeShaderParams(inputs, *block);
    return *block;
}
} // namespace

TEST(BuiltinTimeShaderParamsTest, DeltasAreClampedBeforeTheirReciprocals)
{
    struct Case
    {
        float delta;
        float smooth;
        // Holds the clamped delta, its reciprocal, the clamped smooth delta and its reciprocal.
        Vector4f expected;
    };
    // Both deltas are limited to 0.005 to 0.2 before the division. A delta of 1.0 becomes 0.2 and
    // gives 5, while 0 and -1 become 0.005 and give 200, so a zero delta never leads to a division
    // by zero.
    const Case cases[] = {
        {0.0f, 0.0f, Vector4f(0.005f, 200.0f, 0.005f, 200.0f)}, // a first frame
        {1.0f, 0.1f, Vector4f(0.2f, 5.0f, 0.1f, 10.0f)},        // a hitch of one second
        {0.05f, 0.3f, Vector4f(0.05f, 20.0f, 0.2f, 5.0f)},
        {-1.0f, 0.001f, Vector4f(0.005f, 200.0f, 0.005f, 200.0f)},
    };
    for (const Case& c : cases)
    {
        BuiltinTimeInputs inputs;
        inputs.deltaTime = c.delta;
        inputs.smoothDeltaTime = c.smooth;
        ExpectVector(WrittenFor(inputs).GetVector(kShaderVecDeltaTime), c.expected, "orvex_DeltaTime");
    }
}

TEST(BuiltinTimeShaderParamsTest, TimeVectorsScaleTheTime)
{
    BuiltinTimeInputs inputs;
    inputs.time = 100.0f;
    const BuiltinShaderParamValues block = WrittenFor(inputs);
    // The components are the time divided by 20, the time itself, and two and three times the
    // time.
    ExpectVector(block.GetVector(kShaderVecTime), Vector4f(5.0f, 100.0f, 200.0f, 300.0f), "_Time");
    const float pi = 3.14159274f;
    // One to four times the time, each reduced modulo pi, so the values stay below pi however long
    // the time runs.
    ExpectVector(block.GetVector(kShaderVecPiTime),
                 Vector4f(std::fmod(100.0f, pi), std::fmod(200.0f, pi), std::fmod(300.0f, pi), std::fmod(400.0f, pi)),
                 "_PiTime");
    // The sine and cosine vectors take an eighth, a quarter, a half and the whole of the time; 100
    // gives 12.5, 25, 50 and 100.
    ExpectVector(block.GetVector(kShaderVecSinTime),
                 Vector4f(std::sin(12.5f), std::sin(25.0f), std::sin(50.0f), std::sin(100.0f)), "_SinTime");
    ExpectVector(block.GetVector(kShaderVecCosTime),
                 Vector4f(std::cos(12.5f), std::cos(25.0f), std::cos(50.0f), std::cos(100.0f)), "_CosTime");
}

TEST(BuiltinTimeShaderParamsTest, ColorSpaceConstantsFollowThePlayerSetting)
{
    const Vector4f gammaGrey(0.5f, 0.5f, 0.5f, 0.5f);
    // Only the three colour components are converted to linear; the fourth stays 0.5.
    const Vector4f linearGrey(0.214041144f, 0.214041144f, 0.214041144f, 0.5f);
    const Vector4f gammaLight(0.579373181f, 0.0217741616f, 97.0058670f, 0.600247920f);
    const Vector4f linearLight(0.785398185f, 0.159154937f, 8.0f, 0.797884524f);
    struct Case
    {
        int colorSpace;
        Vector4f grey;
        Vector4f doubled;
        Vector4f luminance;
        float dielectric;
        Vector4f lightGamma;
    };
    const Case cases[] = {
        {0, gammaGrey, Vector4f(2, 2, 2, 2), Vector4f(0.22f, 0.707f, 0.071f, 0.0f), 0.220922261f, gammaLight},
        {1, linearGrey, Vector4f(4.59479380f, 4.59479380f, 4.59479380f, 2.0f),
         Vector4f(0.0396819152f, 0.458021790f, 0.00609653955f, 1.0f), 0.0400020517f, linearLight},
        // no player settings: gamma values, but the light constants take their linear ones
        {-1, gammaGrey, Vector4f(2, 2, 2, 2), Vector4f(0.22f, 0.707f, 0.071f, 0.0f), 0.220922261f, linearLight},
    };
    for (const Case& c : cases)
    {
        // Adds the colour space to each failure message, since all three cases go through the same
        // checks.
        SCOPED_TRACE(c.colorSpace);
        BuiltinTimeInputs inputs;
        inputs.colorSpace = c.colorSpace;
        const BuiltinShaderParamValues block = WrittenFor(inputs);
        ExpectVector(block.GetVector(kShaderVecColorSpaceGrey), c.grey, "grey");
        ExpectVector(block.GetVector(kShaderVecColorSpaceDouble), c.doubled, "double");
        ExpectVector(block.GetVector(kShaderVecColorSpaceLuminance), c.luminance, "luminance");
        // The fourth component is one minus the shared reflectance, so 0.220922261 leaves
        // 0.779077739.
        ExpectVector(block.GetVector(kShaderVecColorSpaceDielectricSpec),
                     Vector4f(c.dielectric, c.dielectric, c.dielectric, 1.0f - c.dielectric), "dielectric");
        ExpectVector(block.GetVector(kShaderVecLightGammaCorrectionConsts), c.lightGamma, "light gamma");
    }
}

TEST(BuiltinTimeShaderParamsTest, WritesTheActiveDevicesBlock)
{
    // GetGfxDevice is asked only when a device exists; null is remembered otherwise and restored
    // at the end.
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    // nothing to write into, nothing happens
    SetGfxDevice(nullptr);
    SetBuiltinTimeShaderParams(100.0f);

    auto device = std::make_unique<RecordingGfxDevice>();
    SetGfxDevice(device.get());
    SetBuiltinTimeShaderParams(100.0f);
    ExpectVector(device->GetBuiltinParamValues().GetVector(kShaderVecTime), Vector4f(5.0f, 100.0f, 200.0f, 300.0f),
                 "_Time");
    // "now" without a time manager is 0, with the first frame's deltas
    SetBuiltinTimeShaderParams(-1.0f);
    // The earlier write left 5, 100, 200 and 300 here, so zeros prove that the second call
    // replaced the vector.
    ExpectVector(device->GetBuiltinParamValues().GetVector(kShaderVecTime), Vector4f(0, 0, 0, 0), "_Time");
    ExpectVector(device->GetBuiltinParamValues().GetVector(kShaderVecDeltaTime), Vector4f(0.005f, 200, 0.005f, 200),
                 "orvex_DeltaTime");
    // Restored before the local device is destroyed at the end of the scope, so the global pointer
    // never refers to a dead device.
    SetGfxDevice(previous);
}
