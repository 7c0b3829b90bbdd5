/*
 * Computes the time and colour-space vectors in two steps, so the arithmetic can run without any
 * engine globals. SetBuiltinTimeShaderParams collects the time, deltas and colour space from the
 * managers, and WriteBuiltinTimeShaderParams turns them into vectors using nothing but its
 * arguments. The values go straight into the active device's parameter block, so a device must
 * exist before the first step does anything.
 */
#include "Runtime/ShadersAndMaterials/BuiltinTimeShaderParams.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159274f;
constexpr float kDielectricSpecGamma = 0.220922261f;
constexpr float kDielectricSpecLinear = 0.0400020517f;

// A zero or tiny delta would make its reciprocal explode; a hitch would make animations jump.
float ClampDeltaTime(float delta)
{
    // Keeps the value in 0.005..0.2 and so its reciprocal in 5..200: a delta of 0 gives 0.005 and
    // 200, a one-second hitch gives 0.2 and 5.
    return delta < 0.005f ? 0.005f : std::min(delta, 0.2f);
}
} // namespace

void SetBuiltinTimeShaderParams(float time)
{
    if (!GfxDeviceExists())
        return;
    BuiltinTimeInputs inputs;
    inputs.time = time;
    if (const TimeManager* timeManager = GetTimeManagerPtr())
    {
        // the time since level load, summed in double precision
        if (time < 0.0f)
            inputs.time = float(timeManager->GetFrameTime() + timeManager->GetLevelLoadOffset());
        // Read even when the caller gave an explicit time, which therefore changes the time
        // vectors but not the delta vector.
        inputs.deltaTime = timeManager->GetDeltaTime();
        inputs.smoothDeltaTime = timeManager->GetSmoothDeltaTime();
    }
    else if (time < 0.0f)
    {
        // There is no clock to ask for "now", so a negative request becomes 0 and doesn't reach
        // the sines as a negative time.
        inputs.time = 0.0f;
    }
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    inputs.colorSpace = settings != nullptr ? settings->m_ActiveColorSpace : -1;
    WriteBuiltinTimeShaderParams(inputs, ActiveGfxDevice().GetBuiltinParamValues());
}

void WriteBuiltinTimeShaderParams(const BuiltinTimeInputs& inputs, BuiltinShaderParamValues& builtins)
{
    const float t = inputs.time;
    const float d = ClampDeltaTime(inputs.deltaTime);
    const float s = ClampDeltaTime(inputs.smoothDeltaTime);
    // For t = 10 this is (0.5, 10, 20, 30).
    builtins.GetVector(kShaderVecTime) = Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t);
    builtins.GetVector(kShaderVecSinTime) =
        Vector4f(std::sin(t * 0.125f), std::sin(t * 0.25f), std::sin(t * 0.5f), std::sin(t));
    builtins.GetVector(kShaderVecCosTime) =
        Vector4f(std::cos(t * 0.125f), std::cos(t * 0.25f), std::cos(t * 0.5f), std::cos(t));
    // Each multiple is wrapped on its own: t = 2 gives about (2, 0.858, 2.858, 1.717). The
    // remainder keeps the sign of t, so a negative input time gives values at or below 0.
    builtins.GetVector(kShaderVecPiTime) = Vector4f(std::fmod(t, kPi), std::fmod(2.0f * t, kPi),
                                                    std::fmod(3.0f * t, kPi), std::fmod(4.0f * t, kPi));
    builtins.GetVector(kShaderVecDeltaTime) = Vector4f(d, 1.0f / d, s, 1.0f / s);

    // Without player settings (colour space -1) the first four take their gamma values and the
    // light gamma constants their linear ones.
    const bool linear = inputs.colorSpace == 1;
    // Only the three colour channels depend on the colour space; the last component is 0.5 in
    // both.
    builtins.GetVector(kShaderVecColorSpaceGrey) =
        linear ? Vector4f(0.214041144f, 0.214041144f, 0.214041144f, 0.5f) : Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    builtins.GetVector(kShaderVecColorSpaceDouble) =
        linear ? Vector4f(4.59479380f, 4.59479380f, 4.59479380f, 2.0f) : Vector4f(2.0f, 2.0f, 2.0f, 2.0f);
    const float dielectric = linear ? kDielectricSpecLinear : kDielectricSpecGamma;
    builtins.GetVector(kShaderVecColorSpaceDielectricSpec) =
        Vector4f(dielectric, dielectric, dielectric, 1.0f - dielectric);
    builtins.GetVector(kShaderVecColorSpaceLuminance) =
        linear ? Vector4f(0.0396819152f, 0.458021790f, 0.00609653955f, 1.0f)
               : Vector4f(0.22f, 0.707f, 0.071f, 0.0f);
    // Tests for 0 itself instead of reusing the linear flag, which is what sends -1 to the second
    // set here and to the gamma set above.
    builtins.GetVector(kShaderVecLightGammaCorrectionConsts) =
        inputs.colorSpace == 0 ? Vector4f(0.579373181f, 0.0217741616f, 97.0058670f, 0.600247920f)
                               : Vector4f(0.785398185f, 0.159154937f, 8.0f, 0.797884524f);
}
