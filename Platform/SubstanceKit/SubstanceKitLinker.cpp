/*
 * Turns pushed packages into one linked binary holding the selected outputs and the inputs their
 * graphs declare. Graphs are collected in the handle with UIDs made unique, shuffled outputs are
 * then built from the base outputs of those graphs, and linking copies the selected ones out
 * together with any constants. The order of calls matters: a package must be pushed before its
 * inputs or outputs can be named, and a shuffled output must be created before it can be selected.
 * Except for releases, an entry point first asks the test control whether to fail, and then
 * returns before touching its arguments.
 */
#include "Platform/SubstanceKit/Internal/KitFormat.h"
#include "Platform/SubstanceKit/Internal/KitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKit.h"

#include <algorithm>
#include <map>
#include <set>

namespace SubstanceKit
{
struct LinkerContext
{
    UIDCollisionCallback collision = nullptr;
    void* collisionUserData = nullptr;
};

struct LinkerHandle
{
    // Borrowed, not owned: a push reads the collision callback through it, so the context has to
    // outlive the last push on the handle.
    LinkerContext* context = nullptr;
    std::vector<WriterGraph> graphs; // as pushed, UIDs made unique
    std::vector<Internal::LinkedOutput> shuffled;
    std::vector<uint32_t> selection;
    std::map<uint32_t, std::vector<int32_t>> constants;
    std::vector<uint8_t> binary;
    // Inputs, base outputs and shuffled outputs all draw on this one set, so a UID names at most
    // one of them within the handle.
    std::set<uint32_t> usedUIDs;
    uint32_t nextUID = 0x40000000;

    // Steps over values that packages already brought along, and records the result as used, so a
    // later package that carries the same value is the one renamed.
    uint32_t FreshUID()
    {
        while (usedUIDs.count(nextUID) != 0)
            ++nextUID;
        usedUIDs.insert(nextUID);
        return nextUID++;
    }

    // The result and the owner point into graphs, and a later push may move those elements.
    // Callers use them within one call and copy what has to last.
    const WriterOutput* FindBaseOutput(uint32_t uid, const WriterGraph** owner) const
    {
        for (const WriterGraph& graph : graphs)
            for (const WriterOutput& output : graph.outputs)
                if (output.uid == uid)
                {
                    if (owner != nullptr)
                        *owner = &graph;
                    return &output;
                }
        return nullptr;
    }
    const Internal::LinkedOutput* FindShuffled(uint32_t uid) const
    {
        for (const Internal::LinkedOutput& output : shuffled)
            if (output.uid == uid)
                return &output;
        return nullptr;
    }
    bool HasInput(uint32_t uid) const
    {
        for (const WriterGraph& graph : graphs)
            for (const WriterInput& input : graph.inputs)
                if (input.uid == uid)
                    return true;
        return false;
    }
};

unsigned LinkerContextInit(LinkerContext** context, unsigned, unsigned)
{
    if (unsigned r = Internal::EnterCall("LinkerContextInit"); r != kOk)
        return r;
    if (context == nullptr)
        return kErrorInvalidArgument;
    *context = new LinkerContext();
    return kOk;
}

unsigned LinkerContextSetCallback(LinkerContext* context, unsigned kind, GenericCallback callback, void* userData)
{
    if (unsigned r = Internal::EnterCall("LinkerContextSetCallback"); r != kOk)
        return r;
    if (context == nullptr || kind != kLinkerCallbackUIDCollision)
        return kErrorInvalidArgument;
    // The generic pointer is cast back before it is called, so the caller must have passed a
    // function of exactly the UIDCollisionCallback type. Null switches the notice off.
    context->collision = reinterpret_cast<UIDCollisionCallback>(callback);
    context->collisionUserData = userData;
    return kOk;
}

unsigned LinkerContextRelease(LinkerContext* context)
{
    // The answer is ignored on purpose of cleanup: an armed failure is counted down here, but the
    // context is deleted all the same.
    Internal::EnterCall("LinkerContextRelease");
    delete context;
    return kOk;
}

unsigned LinkerHandleInit(LinkerHandle** handle, LinkerContext* context)
{
    if (unsigned r = Internal::EnterCall("LinkerHandleInit"); r != kOk)
        return r;
    if (handle == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    *handle = new LinkerHandle();
    (*handle)->context = context;
    return kOk;
}

unsigned LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* bytes, size_t size)
{
    if (unsigned r = Internal::EnterCall("LinkerHandlePushAssemblyMemory"); r != kOk)
        return r;
    if (handle == nullptr)
        return kErrorInvalidArgument;
    // Parsing goes into a local list, so a package that can't be read leaves the handle as it was.
    std::vector<WriterGraph> graphs;
    if (!Internal::ReadPackage(bytes, size, graphs))
        return kErrorInvalidPackage;
    LinkerContext* context = handle->context;
    // A UID already in the linker is renamed, and the caller told, so both pushes stay apart.
    for (WriterGraph& graph : graphs)
    {
        for (WriterInput& input : graph.inputs)
        {
            if (handle->usedUIDs.insert(input.uid).second)
                continue;
            const uint32_t old = input.uid;
            input.uid = handle->FreshUID();
            // The graph's outputs refer to inputs by UID and must follow the rename. If input 5 is
            // already taken and becomes 0x40000000, an output here with colorInputUID 5 is
            // redirected to 0x40000000, while graphs pushed earlier keep their own input 5.
            for (WriterOutput& output : graph.outputs)
            {
                if (output.colorInputUID == old)
                    output.colorInputUID = input.uid;
                if (output.secondInputUID == old)
                    output.secondInputUID = input.uid;
            }
            // The graph is not in the handle yet at this moment, so the callback should note the
            // new UID and use it after the push; setting a constant on it from inside the callback
            // would answer kErrorUnknownUID.
            if (context->collision != nullptr)
                context->collision(context->collisionUserData, 1, old, input.uid);
        }
        for (WriterOutput& output : graph.outputs)
        {
            if (handle->usedUIDs.insert(output.uid).second)
                continue;
            const uint32_t old = output.uid;
            output.uid = handle->FreshUID();
            if (context->collision != nullptr)
                context->collision(context->collisionUserData, 0, old, output.uid);
        }
        handle->graphs.push_back(std::move(graph));
    }
    return kOk;
}

unsigned LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
    if (unsigned r = Internal::EnterCall("LinkerHandleSetConstantInput"); r != kOk)
        return r;
    if (handle == nullptr || values == nullptr || !handle->HasInput(inputUID))
        return kErrorUnknownUID;
    // Kept by UID and read at link time, so it may be set before or after outputs are created and
    // selected. Setting it again replaces all four values.
    handle->constants[inputUID] = std::vector<int32_t>(values, values + 4);
    return kOk;
}

unsigned LinkerHandleCreateShuffledOutput(LinkerHandle* handle, uint32_t* newOutputUID, unsigned pixelFormat,
                                          unsigned mipmaps, unsigned, const ShuffleDesc* desc)
{
    if (unsigned r = Internal::EnterCall("LinkerHandleCreateShuffledOutput"); r != kOk)
        return r;
    if (handle == nullptr || newOutputUID == nullptr || desc == nullptr)
        return kErrorInvalidArgument;
    if (pixelFormat != kPixelRGBA8)
        return kErrorUnsupportedFormat;
    Internal::LinkedOutput output;
    output.pixelFormat = pixelFormat;
    output.mipmaps = mipmaps;
    output.shuffle = *desc;
    // All four slots must name a base output; a shuffled output can't serve as a source. Each
    // distinct source is stored once, in slot order: slots reading 10, 10, 10 and 20 give the
    // sources 10 and 20.
    for (const ChannelRecord& channel : desc->channels)
    {
        const WriterGraph* graph = nullptr;
        const WriterOutput* source = handle->FindBaseOutput(channel.outputUID, &graph);
        if (source == nullptr || channel.channelIndex > 3)
            return kErrorUnknownUID;
        const bool known = std::any_of(output.sources.begin(), output.sources.end(),
                                       [&](const WriterOutput& s) { return s.uid == source->uid; });
        if (known)
            continue;
        output.sources.push_back(*source);
        // 0 marks a graph without such an input. The two lists below grow in step with sources,
        // because the renderer reads all three with the same index.
        uint32_t sizeInput = 0, timeInput = 0;
        for (const WriterInput& input : graph->inputs)
        {
            if (input.name == "$outputsize")
                sizeInput = input.uid;
            else if (input.name == "$time")
                timeInput = input.uid;
        }
        output.sourceSizeInputs.push_back(sizeInput);
        output.sourceTimeInputs.push_back(timeInput);
    }
    // The UID is taken after the last check, so a refused description uses up no UID and leaves no
    // partial output behind.
    output.uid = handle->FreshUID();
    handle->shuffled.push_back(output);
    *newOutputUID = output.uid;
    return kOk;
}

unsigned LinkerHandleSelectOutputs(LinkerHandle* handle, unsigned mode, uint32_t outputUID)
{
    if (unsigned r = Internal::EnterCall("LinkerHandleSelectOutputs"); r != kOk)
        return r;
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (mode == kSelectClear)
    {
        handle->selection.clear();
        return kOk;
    }
    if (mode != kSelectSelect || handle->FindShuffled(outputUID) == nullptr)
        return kErrorUnknownUID;
    // Selecting an output twice succeeds but keeps one entry. The order of first selection becomes
    // the order of outputs in the binary, and so their index in the renderer.
    if (std::find(handle->selection.begin(), handle->selection.end(), outputUID) == handle->selection.end())
        handle->selection.push_back(outputUID);
    return kOk;
}

unsigned LinkerHandleLink(LinkerHandle* handle, const void** binary, size_t* size)
{
    if (unsigned r = Internal::EnterCall("LinkerHandleLink"); r != kOk)
        return r;
    if (handle == nullptr || binary == nullptr || size == nullptr)
        return kErrorInvalidArgument;
    if (handle->selection.empty())
        return kErrorNothingSelected;
    Internal::LinkedBinary linked;
    std::set<uint32_t> inputsTaken;
    for (uint32_t uid : handle->selection)
    {
        // Can't be null: selecting checks that the output exists, and shuffled outputs are not
        // removed during the handle's life.
        const Internal::LinkedOutput* output = handle->FindShuffled(uid);
        linked.outputs.push_back(*output);
        for (const WriterOutput& source : output->sources)
        {
            const WriterGraph* graph = nullptr;
            handle->FindBaseOutput(source.uid, &graph);
            for (const WriterInput& input : graph->inputs)
            {
                // Outputs can share a graph, so an input is written the first time it is met. All
                // inputs of the graph go in, including ones the selected outputs don't read.
                if (!inputsTaken.insert(input.uid).second)
                    continue;
                Internal::LinkedInput entry;
                entry.input = input;
                if (auto it = handle->constants.find(input.uid); it != handle->constants.end())
                {
                    entry.constant = true;
                    std::copy(it->second.begin(), it->second.end(), entry.constantValue);
                }
                linked.inputs.push_back(entry);
            }
        }
    }
    // The handle keeps the bytes and the caller gets a pointer into them, so the caller must not
    // free it.
    handle->binary = Internal::WriteBinary(linked);
    *binary = handle->binary.data();
    *size = handle->binary.size();
    return kOk;
}

unsigned LinkerHandleRelease(LinkerHandle* handle)
{
    Internal::EnterCall("LinkerHandleRelease");
    delete handle;
    return kOk;
}
} // namespace SubstanceKit
