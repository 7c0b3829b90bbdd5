#pragma once
// What a host or a test sets on the audio kit beyond its own calls: the output file, the drivers
// the platform reports, pumped rendering (no mixer thread: the caller renders blocks), device
// changes, injected results and a log of the calls made. Settings apply to systems initialised
// after they are made. Process-wide; Reset puts every one back.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace AudioKitControl
{
// The platform output renders into this WAV file (IEEE float), written beside it as "<file>.part"
// and renamed into place at close; empty: it renders to nothing.
void SetOutputFile(const std::string& path);
const std::string& GetOutputFile();

struct DriverSetup
{
    int count = 1;
    int speakerMode = FMOD::SPEAKERMODE_STEREO;
    unsigned int caps = FMOD::CAPS_NONE;
    int rate = 44100;
};
void SetDrivers(const DriverSetup& drivers);
const DriverSetup& GetDrivers();

// No mixer thread: blocks are rendered by RenderBlocks only.
void SetPumped(bool pumped);
bool IsPumped();
// Renders count blocks of an initialised system; false when it is not initialised.
bool RenderBlocks(FMOD::System* system, int count);
// Pumped output on the host's clock: the mix advances by `seconds` of output (a frame of a fixed
// frame time) in whole blocks, the part of a block left over carried into the next call, so the
// output follows the host's clock and not the machine's speed. False when it is not initialised.
bool AdvanceClock(FMOD::System* system, double seconds);

// The next System::update delivers the device-list-changed callback.
void SignalDeviceListChanged(FMOD::System* system);

// The next `times` calls of the named operation ("System::init", "DSP::addInput", "System_Create")
// answer result without doing anything.
void InjectResult(const char* call, FMOD::RESULT result, int times = 1);
// The injected answer for a call now starting, or 0 (consumes one).
FMOD::RESULT TakeInjectedResult(const char* call);

// Set-up and graph calls as "System::setOutput 2"; off by default.
void SetCallLogEnabled(bool enabled);
bool IsCallLogEnabled();
void LogCall(const char* call, const std::string& arguments);
std::vector<std::string> TakeCallLog();

// Kit memory blocks not yet freed.
size_t LiveBlocks();

void Reset();
} // namespace AudioKitControl
