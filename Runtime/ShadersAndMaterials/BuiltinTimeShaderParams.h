#pragma once
// The engine-maintained shader vectors no material sets: the time vectors ("_Time", "_SinTime",
// "_CosTime", "_PiTime", "orvex_DeltaTime") and the colour-space constants
// ("orvex_ColorSpaceGrey", "orvex_ColorSpaceDouble", "orvex_ColorSpaceLuminance",
// "orvex_LightGammaCorrectionConsts", "orvex_ColorSpaceDielectricSpec"), written into the active
// device's built-in block at graphics start-up and whenever a camera sets up its render state.

// Recomputes all ten vectors for a time in seconds; a negative time means now, the time since the
// current level loaded. The deltas are the time manager's, kept within 0.005..0.2 (without a time
// manager the time and deltas count as 0). The colour space is the player settings' (gamma without them, but
// "orvex_LightGammaCorrectionConsts" then takes its linear value). Nothing without a device.
void SetBuiltinTimeShaderParams(float time);

struct BuiltinShaderParamValues;

// What SetBuiltinTimeShaderParams reads of the time manager and the player settings.
struct BuiltinTimeInputs
{
    float time = 0.0f;        // seconds, used as given
    float deltaTime = 0.0f;   // unclamped
    float smoothDeltaTime = 0.0f;
    int colorSpace = -1;      // 0 gamma, 1 linear, -1 no player settings
};
// The ten vectors for those inputs, written into a built-in block.
void WriteBuiltinTimeShaderParams(const BuiltinTimeInputs& inputs, BuiltinShaderParamValues& builtins);
