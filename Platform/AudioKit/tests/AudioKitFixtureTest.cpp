/*
 * Gives each test a pumped system that writes its output to a WAV file in a folder of its own, and
 * reads that file back as floats. SetUp clears the kit's global state and names the output file
 * before the system is created; TearDown undoes this in reverse and checks that no kit blocks stay
 * live. In between, a test builds its sounds or sine units and calls RenderAndRead, which closes
 * the system so that the file is complete before it is parsed.
 */
#include "Platform/AudioKit/tests/AudioKitTestSupport.h"
// The fixture's bodies; named as a test source so that only the GoogleTest program compiles it.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace
{
// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 10 27 00
// 00 in hex gives 10000.
uint32_t Le32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint16_t Le16(const unsigned char* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

// Allocated by SineUnit and deleted by SineRelease. The frame count carries over from block to
// block, so the wave has no jump in phase at their edges.
struct SineState
{
    float frequency;
    float amplitude;
    int rate;
    uint64_t frame = 0;
};

FMOD::RESULT SineRead(FMOD::DSP_STATE* state, float*, float* out, unsigned int length, int, int outChannels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    auto* sine = static_cast<SineState*>(data);
    for (unsigned int i = 0; i < length; ++i, ++sine->frame)
    {
        const double t = double(sine->frame) / sine->rate;
        const float value = sine->amplitude * float(std::sin(2.0 * std::numbers::pi * sine->frequency * t));
        for (int c = 0; c < outChannels; ++c)
            out[i * unsigned(outChannels) + unsigned(c)] = value;
    }
    return FMOD::RESULT_OK;
}

FMOD::RESULT SineRelease(FMOD::DSP_STATE* state)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    delete static_cast<SineState*>(data);
    return FMOD::RESULT_OK;
}
} // namespace

// Succeeds only if a format chunk comes before the data chunk, and stops at the data. The format
// and bit depth are stored but not checked: the samples are copied as 32-bit floats whatever these
// say.
bool ReadFloatWav(const std::string& path, WavContents& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size leaves out its own 8-byte header, so a file whose header was not completed is
    // rejected here.
    if (Le32(bytes.data() + 4) != bytes.size() - 8)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size())
    {
        const uint32_t size = Le32(bytes.data() + at + 4);
        const unsigned char* chunk = bytes.data() + at + 8;
        if (at + 8 + size > bytes.size())
            return false;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            out.format = Le16(chunk);
            out.channels = Le16(chunk + 2);
            out.rate = int(Le32(chunk + 4));
            out.bits = Le16(chunk + 14);
            haveFormat = true;
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            out.samples.resize(size / 4);
            std::memcpy(out.samples.data(), chunk, out.samples.size() * 4);
            return haveFormat;
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

void PumpedKitTest::SetUp()
{
    AudioKitControl::Reset();
    AudioKitControl::SetPumped(true);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterised tests contain slashes, which would otherwise turn into nested
    // folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_Folder = (std::filesystem::temp_directory_path() / ("orvex_audio_kit_" + name)).string();
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
    m_File = m_Folder + "/out.wav";
    AudioKitControl::SetOutputFile(m_File);
    ASSERT_EQ(FMOD::System_Create(&m_System), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->setSpeakerMode(m_SpeakerMode), FMOD::RESULT_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD::RESULT_OK);
}

void PumpedKitTest::TearDown()
{
    // Null if creating the system failed, as TearDown still runs after a failed assertion in
    // SetUp.
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    AudioKitControl::Reset();
    // Counted after the release and the reset, when nothing should be held any more.
    EXPECT_EQ(AudioKitControl::LiveBlocks(), 0u);
    std::filesystem::remove_all(m_Folder);
}

// Ends the system's output, so it is the last rendering step of a test; what was rendered earlier
// is in the file too.
WavContents PumpedKitTest::RenderAndRead(int blocks)
{
    EXPECT_TRUE(AudioKitControl::RenderBlocks(m_System, blocks));
    EXPECT_EQ(m_System->close(), FMOD::RESULT_OK);
    WavContents wav;
    EXPECT_TRUE(ReadFloatWav(m_File, wav));
    return wav;
}

FMOD::DSP* PumpedKitTest::SineUnit(float frequency, float amplitude)
{
    FMOD::DSP_DESCRIPTION description;
    std::strcpy(description.name, "sine");
    description.read = &SineRead;
    description.release = &SineRelease;
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The unit's release callback frees this state. It takes the system's own rate, so the pitch
    // is right whatever the output format.
    description.userdata = new SineState{frequency, amplitude, rate};
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(m_System->createDSP(&description, &dsp), FMOD::RESULT_OK);
    return dsp;
}
