/*
 * Runs plug-in effects inside kit units and checks what the kit gets back. A definition is wrapped
 * in a holder, CreateInstance makes a unit from it, and the Process helper calls the read callback
 * directly, so no mixing has to run. The side-chain test also sets the shared tick by hand,
 * because the effect judges by it how old its buffer is. The last test goes through the plug-in
 * registry instead and looks at the holders made from what plug-ins offer.
 */
#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/mixer/AudioPluginDSP.h"
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include <cstring>

namespace
{
// Starts at -1, a value that neither a cleared nor a filled buffer would give.
float s_SideChainSeen = -1.0f;

int FailingProcess(AudioPluginEffectState*, float*, float*, unsigned int, int, int)
{
    return 1;
}

int SideChainProcess(AudioPluginEffectState* state, float*, float*, unsigned int, int, int)
{
    s_SideChainSeen = state->sideChainBuffer[0];
    return 0;
}

AudioEffectDefinition Definition(const char* name, AudioEffectProcessCallback process, uint64_t flags = 0)
{
    AudioEffectDefinition definition{};
    definition.structSize = sizeof definition;
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    // The last byte is left alone and was zeroed above, so even a name that is cut short stays
    // terminated.
    std::strncpy(definition.name, name, sizeof definition.name - 1);
    definition.process = process;
    definition.flags = flags;
    return definition;
}

AudioEffectDefinition s_PluginEffect = Definition("Shared Echo", nullptr);
AudioEffectDefinition* s_PluginEffects[1] = {&s_PluginEffect};

int32_t OfferSharedEcho(AudioEffectDefinition*** slot)
{
    *slot = s_PluginEffects;
    return 1;
}

// Finds the effect's state in the unit's user data and calls its read callback as the kit would,
// with two channels in and out. A length of 4 therefore needs buffers of 8 floats.
FMOD::RESULT Process(FMOD::DSP* dsp, float* in, float* out, unsigned int length)
{
    FMOD::DSP_STATE state{dsp, nullptr};
    void* data = nullptr;
    dsp->getUserData(&data);
    auto* effect = static_cast<AudioPluginEffectState*>(data);
    return effect->description->GetKitDescription().read(&state, in, out, length, 2, 2);
}
} // namespace

class AudioPluginDSPTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
    }
};

TEST_F(AudioPluginDSPTest, AFailingProcessReachesTheKitAsUnsupported)
{
    AudioPluginDSPHolder holder(Definition("Failing", &FailingProcess), true);
    FMOD::DSP* dsp = AudioPluginDSPDesc::CreateInstance(holder, m_Manager->GetFMODSystem(), nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    int parameters = -1;
    dsp->getNumParameters(&parameters);
    EXPECT_EQ(parameters, 0);
    float in[8] = {}, out[8] = {};
    EXPECT_EQ(Process(dsp, in, out, 4), FMOD::RESULT_UNSUPPORTED);
    holder.Release();
    EXPECT_EQ(holder.GetInstanceList(), nullptr);
}

TEST_F(AudioPluginDSPTest, ASideChainTargetBehindByTwoBlocksGetsZeros)
{
    float sideChain[8];
    AudioPluginDSPHolder holder(Definition("Target", &SideChainProcess, kAudioEffectFlagSideChainTarget), true);
    FMOD::DSP* dsp = AudioPluginDSPDesc::CreateInstance(holder, m_Manager->GetFMODSystem(), nullptr, sideChain);
    ASSERT_NE(dsp, nullptr);
    SharedDSPState& shared = GetSharedDSPState();
    float in[8] = {}, out[8] = {};
    shared.dspTick.store(4);
    Process(dsp, in, out, 4); // previous tick 4 from here on
    std::fill(sideChain, sideChain + 8, 1.0f);
    // The last processed tick was 4, so 12 is a gap of two blocks of 4. The buffer's ones are too
    // old, and the effect must see zeros.
    shared.dspTick.store(12); // two blocks of 4 later
    Process(dsp, in, out, 4);
    EXPECT_EQ(s_SideChainSeen, 0.0f);
    std::fill(sideChain, sideChain + 8, 1.0f);
    // From 12 to 16 is a single block, so the ones filled in again are current.
    shared.dspTick.store(16); // the next block: the buffer is used, then cleared
    Process(dsp, in, out, 4);
    EXPECT_EQ(s_SideChainSeen, 1.0f);
    EXPECT_EQ(sideChain[0], 0.0f);
}

TEST_F(AudioPluginDSPTest, OneEffectNameOfferedByTwoPluginsMakesOneHolder)
{
    CreateNativePluginRegistry();
    NativePluginRecord record;
    record.effectDefinitions = &OfferSharedEcho;
    ASSERT_TRUE(RegisterNativePlugin(record));
    // The same record is registered a second time and accepted; the shared effect name is what
    // reduces the two offers to one holder.
    ASSERT_TRUE(RegisterNativePlugin(record));
    int count = 0;
    AudioPluginDSPHolder** holders = RefreshAudioPlugins(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(holders[0]->GetDescription()->GetDefinition().name, "Shared Echo");
    // With the registry gone, the next refresh drops the holder, so the earlier array must not be
    // used after this point.
    DestroyNativePluginRegistry();
    EXPECT_EQ(RefreshAudioPlugins(&count), nullptr); // no plug-in offers it any more
    EXPECT_EQ(count, 0);
    ClearAudioPluginRegistry();
}
