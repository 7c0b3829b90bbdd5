/*
 * Reads a clip from arbitrary bytes, finishes loading it, queries it and writes it out again, all
 * within one call. InitializeAnimationClipFuzzing has to run beforehand, since a clip can only be
 * produced once its class is registered. The log callback is shared state: each input that gets
 * past the size check installs the quiet one and leaves null behind.
 */
#include "Runtime/AnimationData/fuzz/AnimationClipFuzzEntries.h"

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <cstdarg>
#include <vector>

namespace
{
int ClipFuzzQuietConsole(int, const char*, va_list)
{
    return 0;
}

void ClipFuzzQuietLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeAnimationClipFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    // Skipped when the classes are known already, as in a program that registered them itself or
    // on a second call.
    if (ClassInfoById(AnimationClip::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetPrintConsoleHook(&ClipFuzzQuietConsole);
}

int FuzzAnimationClipOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to choose a read mode by.
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const bool swapped = (selector & 1u) != 0;
    // Only the two lowest bits count: selector 3 reads swapped bytes as a clone, and 4 reads the
    // same way as 0.
    const UInt32 flags = (selector & 2u) != 0 ? kIsCloningObject : 0u;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const size_t length = bytes.size();
    // The extra byte keeps the vector from being empty when the input is the selector alone, so
    // block points to real storage even for length 0.
    bytes.resize(length + 1);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());

    SetLogCallback(&ClipFuzzQuietLog, true);
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (swapped)
    {
        StreamReadSwappedTransfer reader(flags | kSwapEndianess);
        reader.SetupRead(cacher, 0, length);
        clip->TransferStreamReadSwapped(reader);
        reader.EndRead();
    }
    else
    {
        StreamReadTransfer reader(flags);
        reader.SetupRead(cacher, 0, length);
        clip->TransferStreamRead(reader);
        reader.EndRead();
    }
    // Comes before the queries, which then meet the clip in the state a normal load leaves it in.
    clip->AfterLoad(0);

    // The answers are dropped; the calls matter for the memory they touch.
    clip->GetRange();
    clip->GetMuscleClip();
    clip->GetDuration();
    clip->GetAverageSpeed();
    clip->GetAverageAngularSpeed();
    clip->GetEffectiveSpeed();
    clip->IsLooping();
    clip->IsHumanMotion();
    clip->CollectClips();

    BlockMemoryCacheWriter out(kMemTempAlloc);
    // Takes the clone flag but not the swap flag, so the output is in native byte order even after
    // a swapped read.
    StreamWriteTransfer writer(flags);
    writer.SetupWrite(out);
    clip->TransferStreamWrite(writer);
    writer.CompleteWriting();

    DestroySingleObject(clip);
    SetLogCallback(nullptr, true);
    return 0;
}
