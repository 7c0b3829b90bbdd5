/*
 * Runs one input through an AnimatorController's whole life: read from bytes, finish as after a
 * load, walk the constant, look things up, write it out and destroy it.
 * InitializeAnimatorControllerFuzzing must run first, because the controller is produced by class
 * ID and needs its class registered. Each input then makes and destroys its own controller, with
 * the log callback replaced for the duration. No result is checked; a fault shows only as a crash
 * or a report from the tools around the run.
 */
#include "Runtime/AnimatorStateMachines/fuzz/AnimatorControllerFuzzEntries.h"

#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
// Drops the message without touching the argument list.
int ControllerFuzzQuietConsole(int, const char*, va_list)
{
    return 0;
}

void ControllerFuzzQuietLog(const std::string&, const std::string&, int) {}

// Touches what the evaluation indexes by, as it indexes it.
uint64_t WalkConstant(const mecanim::ControllerConstant& constant, size_t clipCount)
{
    // The sum has no meaning of its own. It makes the result depend on the reads, and the caller
    // stores it in a volatile so that the compiler can't discard them.
    uint64_t sum = 0;
    for (const auto& layer : constant.m_LayerArray)
    {
        // This index marks a layer without a state machine, so it has to be skipped before it is
        // used as an index.
        if (layer->m_StateMachineIndex == 0xFFFFFFFFu)
            continue;
        const mecanim::StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
        sum += machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID;
        for (const auto& state : machine.m_StateConstantArray)
        {
            // The layer's motion set picks the entry in both per-state arrays, so two layers over
            // one machine can play different trees. A negative tree index means the state has no
            // tree for that set.
            const int32_t tree = state->m_BlendTreeConstantIndexArray.Get()[layer->m_StateMachineMotionSetIndex];
            // Leaf q refers to clip m_IndexOffset + q, for example 3 + 2 = 5. The index is only
            // compared with the clip count, so one past the end adds 1000 and reads no clip.
            const mecanim::LeafInfoConstant& leaves = state->m_LeafInfoArray.Get()[layer->m_StateMachineMotionSetIndex];
            for (uint32_t q = 0; q < leaves.m_IDArray.size(); ++q)
                sum += leaves.m_IndexOffset + q < clipCount ? 1 : 1000;
            if (tree >= 0)
                for (const auto& node : state->m_BlendTreeConstantArray[uint32_t(tree)]->m_NodeArray)
                    for (uint32_t child : node->m_ChildIndices)
                        sum += state->m_BlendTreeConstantArray[uint32_t(tree)]->m_NodeArray[child]->m_ClipID;
            for (const auto& transition : state->m_TransitionConstantArray)
            {
                // A destination is decoded into a kind and an index, and the kind decides which
                // array the index belongs to. Kinds other than state and selector add nothing.
                const mecanim::Destination destination = mecanim::DecodeDestination(transition->m_DestinationState);
                if (destination.kind == mecanim::DestinationKind::kState)
                    sum += machine.m_StateConstantArray[destination.index]->m_FullPathID;
                else if (destination.kind == mecanim::DestinationKind::kSelector)
                    sum += machine.m_SelectorStateConstantArray[destination.index]->m_FullPathID;
            }
        }
    }
    if (const mecanim::ValueArrayConstant* values = constant.m_Values.Get())
        for (const mecanim::ValueConstant& value : values->m_ValueArray)
            if (value.m_Type == mecanim::kFloatType)
            {
                // The value's bits: a read of any stored float, which a conversion could not take.
                uint32_t bits = 0;
                std::memcpy(&bits, &constant.m_DefaultValues->m_FloatValues[value.m_Index], sizeof bits);
                sum += bits;
            }
    return sum;
}
} // namespace

void InitializeAnimatorControllerFuzzing(bool quietConsole)
{
    // Comes before the class lookup, which decides whether registration is still to be done.
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(AnimatorController::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetPrintConsoleHook(&ControllerFuzzQuietConsole);
}

int FuzzAnimatorControllerOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to read, and `data + 1` below would pass the end.
    if (size < 1)
        return 0;
    // Only the lowest bit counts: 0x03 selects the swapped read just as 0x01 does.
    const bool swapped = (data[0] & 1u) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const size_t length = bytes.size();
    // The extra byte keeps the buffer non-empty when the input is the selector alone: size 1 gives
    // length 0 but a one-byte block. The readers are still set up with `length`, so the padding is
    // not part of the object.
    bytes.resize(length + 1);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());

    SetLogCallback(&ControllerFuzzQuietLog, true);
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (swapped)
    {
        StreamReadSwappedTransfer reader(kSwapEndianess);
        reader.SetupRead(cacher, 0, length);
        controller->TransferStreamReadSwapped(reader);
        reader.EndRead();
    }
    else
    {
        StreamReadTransfer reader(0);
        reader.SetupRead(cacher, 0, length);
        controller->TransferStreamRead(reader);
        reader.EndRead();
    }
    controller->AfterLoad(0);
    volatile uint64_t sink = 0;
    // A controller may come out of the load without a constant. The walk is then skipped, but the
    // lookups and the write below still run on it.
    if (const mecanim::ControllerConstant* constant = controller->GetControllerConstant())
        sink = WalkConstant(*constant, controller->GetAnimationClips().size());
    (void)sink;
    controller->GetStringForID(0);
    controller->GetStateMachineBehaviourVectorDescription()->Find(mecanim::StateKey{0, 0});

    BlockMemoryCacheWriter out(kMemTempAlloc);
    StreamWriteTransfer writer(0);
    writer.SetupWrite(out);
    controller->TransferStreamWrite(writer);
    writer.CompleteWriting();

    DestroySingleObject(controller);
    SetLogCallback(nullptr, true);
    return 0;
}
