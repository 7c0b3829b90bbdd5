#pragma once
// Kit tests render pumped blocks into a WAV file and read the floats back.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct WavContents
{
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<float> samples;
};
// Reads a WAV file of IEEE floats; false when it is missing or not one.
bool ReadFloatWav(const std::string& path, WavContents& out);

// A pumped system set up and initialised with the given speaker mode, rendering into a WAV file
// in a folder of its own; closes and releases it at the end.
class PumpedKitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Renders blocks, closes the system (the WAV file is complete then) and reads the file.
    WavContents RenderAndRead(int blocks);
    FMOD::DSP* SineUnit(float frequency, float amplitude);

    FMOD::System* m_System = nullptr;
    std::string m_Folder;
    std::string m_File;
    int m_SpeakerMode = FMOD::SPEAKERMODE_STEREO;
};
