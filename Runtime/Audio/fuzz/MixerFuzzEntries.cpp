/*
 * Turns one fuzz input into a mixer constant, and if that passes validation, runs a short mixer
 * session on it. The first byte picks the reader and supplies a small number for the runtime, and
 * the remaining bytes are the serialized constant. Validation stands between reading and building,
 * because the evaluation indexes its arrays without further tests. The kit system is made only for
 * accepted constants and released on every path after that.
 */
#include "Runtime/Audio/fuzz/MixerFuzzEntries.h"

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEvaluation.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/System.h"

#include <cmath>
#include <vector>

namespace
{
// A pumped kit system that renders nothing, made for the input and released after it, so the
// process keeps no kit state between inputs (the corpus replays inside other tests' program).
FMOD::System* MakeMixerFuzzKitSystem()
{
    // The pumped setting outlives this call, so the caller's value is kept and put back whether or
    // not the set-up succeeds.
    const bool wasPumped = AudioKitControl::IsPumped();
    AudioKitControl::SetPumped(true);
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) == FMOD::RESULT_OK &&
        (system->setOutput(FMOD::OUTPUTTYPE_NOSOUND) != FMOD::RESULT_OK ||
         system->init(32, 0, nullptr) != FMOD::RESULT_OK))
    {
        system->release();
        system = nullptr;
    }
    AudioKitControl::SetPumped(wasPumped);
    return system;
}
} // namespace

int FuzzMixerConstantOneInput(const uint8_t* data, size_t size)
{
    // The selector byte must exist before it is read.
    if (size < 1)
        return 0;
    const bool swapped = (data[0] & 1) != 0;
    const size_t length = size - 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    // The extra byte keeps the vector non-empty, so data() is usable. The reader is still given
    // the real length: a one-byte input has length 0 and a buffer of 1.
    bytes.resize(length + 1); // a block pointer for an empty input too
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    AudioMixerConstant constant;
    if (swapped)
    {
        StreamReadSwappedTransfer reader(kSwapEndianess);
        reader.SetupRead(cacher, 0, length);
        reader.Transfer(constant, "Base");
        reader.EndRead();
    }
    else
    {
        StreamReadTransfer reader(0);
        reader.SetupRead(cacher, 0, length);
        reader.Transfer(constant, "Base");
        reader.EndRead();
    }
    if (!ValidateAudioMixerConstant(constant).empty())
        return 0;
    FMOD::System* system = MakeMixerFuzzKitSystem();
    if (system == nullptr)
        return 0;
    // The upper seven bits give 0 to 127. A selector of 7, for instance, means swapped bytes and
    // the number 3.
    AudioMixerMemory* memory = CreateAudioMixerMemory(constant, system, int(data[0] >> 1), true);
    if (memory == nullptr)
    {
        system->release();
        return 0;
    }
    // Overrides start at -40 and rise by one. None equals -INFINITY, the value that means no
    // override.
    for (size_t x = 0; x < memory->exposedOverrides.size(); ++x)
        memory->exposedOverrides[x] = float(x) - 40.0f;
    // Validation guarantees at least one snapshot, so the last index is never negative.
    SetTargetSnapshot(*memory, int(constant.snapshots.size()) - 1, 0.5f);
    // When the target changes, three steps of 0.25 s over 0.5 s give progress 0.5, 1 and a clamped
    // 1, covering the middle, the end and the state after it.
    for (int step = 0; step < 3; ++step)
        UpdateAudioMixerMemory(constant, *memory, 0.25f, system, 1e-8f);
    UpdateMixerMuteSolo(constant, *memory);
    ApplyEffectBypass(constant, *memory);
    for (size_t g = 0; g < constant.groupGUIDs.size(); ++g)
        GetGroupOutputChannelGroup(constant, *memory, constant.groupGUIDs[g].value);
    AudioKitControl::RenderBlocks(system, 1);
    ReleaseAudioMixerMemory(memory, system);
    system->release();
    return 0;
}
