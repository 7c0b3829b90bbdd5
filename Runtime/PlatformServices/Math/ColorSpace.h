#pragma once
// The active colour space that textures, materials, lights, render targets and light probes ask
// for. The answer comes from sources that higher layers install at start-up: the player settings
// (their "m_ActiveColorSpace") and the graphics device (whether it reads and writes sRGB).

enum ColorSpace
{
    kUninitializedColorSpace = -1, // no player settings yet
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// The player settings' stored colour space (0 gamma, 1 linear).
using ActiveColorSpaceSource = int (*)();
// True when the device can read and write sRGB textures and targets.
using SRGBSupportSource = bool (*)();

// The player settings install their source when they exist and remove it (null) when they go.
void SetActiveColorSpaceSource(ActiveColorSpaceSource source);
// The graphics device installs its capability check; without one the device counts as capable.
void SetSRGBSupportSource(SRGBSupportSource source);

// True when the installed device check says sRGB read and write work, or none is installed.
bool DeviceSupportsSRGB();

// -1 without player settings; 0 when the device lacks sRGB read and write; else the player
// settings' value. Callers treat only 1 as linear.
int PlayerSettingsValue();
