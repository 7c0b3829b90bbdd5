/*
 * Loads the variants of a compute shader and turns the one for the running renderer into device
 * programs, bind-point tables and constant buffers. Transfer reads the stored data, possibly off
 * the main thread; AfterLoad then interns the names, drops what an earlier load made and builds
 * the new resources. Names must be interned before the build because kernels are matched to
 * constant buffers by name. Device objects and plain memory are released separately, device
 * objects first, since the table that lists the programs is part of that memory.
 */
#include "Runtime/ShadersAndMaterials/ComputeShader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

ORVEX_IMPLEMENT_OBJECT_CLASS(ComputeShader)

namespace
{
// The initialiser is there for its side effect: it registers the class during static
// initialisation, and the flag itself carries no information.
const bool s_ComputeShaderProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ComputeShader));
    return true;
}();

// Names read off the main thread wait here until AfterLoad interns them: the name registry
// belongs to the main thread.
using PendingNames = std::vector<std::pair<FastPropertyName*, std::string>>;
// Null means names may be interned at once. Each thread has its own pointer, so loads running in
// parallel don't mix their lists. The entries point at names inside m_Variants, whose elements
// must therefore not move before AfterLoad has run.
thread_local PendingNames* t_PendingNames = nullptr;

// A FastPropertyName as stored: its "name" "string".
struct StoredPropertyName
{
    FastPropertyName& id;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::string text;
        // An invalid id is written as empty text, because there is no name to ask it for.
        if (!transfer.IsReading() && id.IsValid())
            text = id.GetName();
        transfer.Transfer(text, "name");
        if (!transfer.IsReading())
            return;
        // Only the address and the text are kept here; the id isn't initialised until AfterLoad,
        // so it must not be compared before then.
        if (t_PendingNames != nullptr)
            t_PendingNames->emplace_back(&id, std::move(text));
        else
            id.Init(text.c_str());
    }
};

// Wraps the id by reference, so reading fills the caller's own field and no copy back is needed.
template <class TransferFunction> void TransferPropertyName(TransferFunction& transfer, FastPropertyName& id, const char* field)
{
    StoredPropertyName stored{id};
    transfer.Transfer(stored, field);
}

constexpr TransferMetaFlags kCodeFlags = TransferMetaFlags(1);
} // namespace

template <class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template <class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code", kCodeFlags);
    // The code before this can be of any length, so the stream is brought back to its alignment
    // before the next element.
    transfer.Align();
}

template <class TransferFunction> void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Align();
}

ComputeShader::ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// Frees memory only. Programs and constant buffers on the device must already have been released
// through PrepareForDestroy.
ComputeShader::~ComputeShader()
{
    FreeBindings();
}

void ComputeShader::PrepareForDestroy()
{
    // Done before the base class tears down its part, while the object is still complete.
    ReleaseGpuResources();
    Super::PrepareForDestroy();
}

void ComputeShader::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Has to come before CreateGpuResources, which compares these ids to find each kernel's
    // constant buffers.
    for (auto& [id, text] : m_PendingNames)
        id->Init(text.c_str());
    m_PendingNames.clear();
    // Gives the list's memory back as well, since it isn't needed again unless the object is
    // reloaded.
    m_PendingNames.shrink_to_fit();
    // Must precede FreeBindings, which drops the kernel count and table this reads. In the other
    // order the old programs would never be destroyed.
    ReleaseGpuResources();
    FreeBindings();
    CreateGpuResources();
}

// Matches on the renderer alone; the level only labels an entry that has to be added. An added
// variant is empty, so building from it gives no kernels and no constant buffers. A later call may
// add an entry and move the others, so the reference shouldn't be held across calls.
ComputeShaderVariant& ComputeShader::FindVariant(int32_t renderer, int32_t level)
{
    // The placeholder is replaced by the device's renderer before the search, so that value needs
    // an existing device and is never stored in a variant.
    if (renderer == kRunningRenderer)
        renderer = GetGfxDevice().GetRenderer();
    for (ComputeShaderVariant& variant : m_Variants)
    {
        if (variant.targetRenderer == renderer)
            return variant;
    }
    ComputeShaderVariant& added = m_Variants.emplace_back();
    added.targetRenderer = renderer;
    added.targetLevel = level;
    return added;
}

// Bounds every loop that fills the fixed binding arrays: with 20 textures it warns and returns 16,
// with 16 or fewer it returns the count silently.
int ComputeShader::UsedEntries(size_t stored, const char* what) const
{
    if (stored <= size_t(kComputeMaxBindings))
        return int(stored);
    char text[256];
    std::snprintf(text, sizeof(text), "ComputeShader '%s': more than 16 %s; the rest are ignored", GetName(), what);
    WarningStringObject(text, GetInstanceID());
    return kComputeMaxBindings;
}

void ComputeShader::CreateGpuResources()
{
    // Without a device (tools reading player data) there is no renderer to pick a variant for.
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    const ComputeShaderVariant& variant = FindVariant(kRunningRenderer, 0);
    const int bufferCount = UsedEntries(variant.constantBuffers.size(), "constant buffers");

    m_KernelCount = int32_t(variant.kernels.size());
    if (m_KernelCount > 0)
    {
        m_KernelBindings = static_cast<ComputeKernelBindings*>(MallocWithLabel(
            sizeof(ComputeKernelBindings) * size_t(m_KernelCount), alignof(ComputeKernelBindings), kMemShader,
            kAllocateOptionNone, __FILE__, __LINE__));
        // The block is raw memory with no constructors run, so this gives every field a defined
        // value, including array entries past the used ones.
        std::memset(static_cast<void*>(m_KernelBindings), 0, sizeof(ComputeKernelBindings) * size_t(m_KernelCount));
    }
    for (int32_t k = 0; k < m_KernelCount; ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[size_t(k)];
        ComputeKernelBindings& bindings = m_KernelBindings[k];
        bindings.program = device.CreateComputeProgram(kernel.code.data(), uint32_t(kernel.code.size()));

        // Zero could be a real bind point, so -1 marks the constant buffers this kernel doesn't
        // use.
        std::fill(std::begin(bindings.cbBindPoints), std::end(bindings.cbBindPoints), -1);
        for (const ComputeShaderResource& entry : kernel.cbs)
        {
            for (int i = 0; i < bufferCount; ++i)
            {
                // The table is indexed by the variant's buffer order, not the kernel's. With
                // variant buffers A and B and a kernel that lists only B at bind point 3, entry 0
                // stays -1 and entry 1 becomes 3. A name that matches none of the used buffers is
                // dropped.
                if (variant.constantBuffers[size_t(i)].name == entry.name)
                {
                    bindings.cbBindPoints[i] = entry.bindPoint;
                    break;
                }
            }
        }
        const int textures = UsedEntries(kernel.textures.size(), "textures");
        for (int j = 0; j < textures; ++j)
            bindings.textureBindPoints[j] = kernel.textures[size_t(j)].bindPoint;
        const int samplers = UsedEntries(kernel.builtinSamplers.size(), "builtin samplers");
        for (int j = 0; j < samplers; ++j)
        {
            const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[size_t(j)];
            // Packs two values into one word, bind point in the low half and sampler in the high
            // half: bind point 2 with sampler 5 gives 0x00050002. The mask keeps a negative bind
            // point from overwriting the sampler.
            bindings.samplerWords[j] = (uint32_t(sampler.bindPoint) & 0xffffu) | (uint32_t(sampler.sampler) << 16);
        }
        const int inBuffers = UsedEntries(kernel.inBuffers.size(), "input buffers");
        for (int j = 0; j < inBuffers; ++j)
            bindings.inBufferBindPoints[j] = kernel.inBuffers[size_t(j)].bindPoint;
        const int outBuffers = UsedEntries(kernel.outBuffers.size(), "output buffers");
        for (int j = 0; j < outBuffers; ++j)
            bindings.outBufferBindPoints[j] = kernel.outBuffers[size_t(j)].bindPoint;
    }

    // Packed back to back, no padding. Sizes come from the file: a negative one or a total past
    // what a 32-bit size holds makes no buffers at all rather than a wrapped allocation.
    int64_t total = 0;
    bool sizesValid = true;
    for (int i = 0; i < bufferCount; ++i)
    {
        const int32_t size = variant.constantBuffers[size_t(i)].byteSize;
        if (size < 0)
            sizesValid = false;
        // Summed in 64 bits, which at most 16 sizes of 32 bits can't overflow, so the limit check
        // below sees the true total. A negative size adds nothing here but has already marked the
        // set invalid.
        total += std::max(size, 0);
    }
    if (total > std::numeric_limits<int32_t>::max())
        sizesValid = false;
    // Zeroed before the check so that invalid sizes leave no buffers and no data; the kernels made
    // above are kept.
    m_ConstantBufferCount = 0;
    m_ConstantBufferDataSize = 0;
    if (sizesValid)
    {
        m_ConstantBufferCount = bufferCount;
        for (int i = 0; i < bufferCount; ++i)
        {
            const int32_t size = variant.constantBuffers[size_t(i)].byteSize;
            m_ConstantBufferSizes[i] = uint32_t(size);
            // Each buffer starts where the previous one ended: sizes 64, 16 and 32 get offsets 0,
            // 64 and 80, and the total becomes 112.
            m_ConstantBufferOffsets[i] = m_ConstantBufferDataSize;
            m_ConstantBufferDataSize += size;
        }
    }
    else
    {
        char text[256];
        std::snprintf(text, sizeof(text), "ComputeShader '%s' has invalid constant buffer sizes; no constant buffers are made",
                      GetName());
        ErrorStringObject(text, GetInstanceID());
    }
    // Always a block, also of zero bytes, as callers may address it at offset 0.
    m_ConstantBufferData = static_cast<uint8_t*>(MallocWithLabel(size_t(std::max(m_ConstantBufferDataSize, 1)), 16,
                                                                 kMemShader, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(m_ConstantBufferData, 0, size_t(std::max(m_ConstantBufferDataSize, 1)));
    // Also called with a count of 0, when there are no constant buffers or their sizes were
    // rejected.
    device.CreateComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferSizes, m_ConstantBufferHandles);
}

// Without a device it returns at once and leaves the counts and handles as they are.
void ComputeShader::ReleaseGpuResources()
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    for (int32_t k = 0; k < m_KernelCount; ++k)
        device.DestroyComputeProgram(m_KernelBindings[k].program);
    device.DestroyComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferHandles);
    // Not every device clears what it destroyed; a second release must not free them again.
    for (ConstantBufferHandle& handle : m_ConstantBufferHandles)
        handle = ConstantBufferHandle();
    m_ConstantBufferCount = 0;
}

// Pointers and counts are reset along with the memory, so it can run again, as it does when the
// destructor follows a load.
void ComputeShader::FreeBindings()
{
    if (m_KernelBindings != nullptr)
        FreeWithLabel(m_KernelBindings, kMemShader);
    m_KernelBindings = nullptr;
    if (m_ConstantBufferData != nullptr)
        FreeWithLabel(m_ConstantBufferData, kMemShader);
    m_ConstantBufferData = nullptr;
    m_KernelCount = 0;
    m_ConstantBufferDataSize = 0;
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The variants are skipped when object references are being remapped; that pass sees just the
    // base class's data. The branch is chosen at compile time, so the code below isn't
    // instantiated for that transfer type.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        // Only reading creates names, so writing never defers, whichever thread it runs on.
        const bool offMainThread = transfer.IsReading() && !pthread_equal(pthread_self(), GetMainThreadID());
        PendingNames* previous = t_PendingNames;
        if (offMainThread)
        {
            // Drops entries left by an earlier read that AfterLoad hasn't processed, since their
            // addresses may no longer be valid once the variants are read again.
            m_PendingNames.clear();
            t_PendingNames = &m_PendingNames;
        }
        transfer.Transfer(m_Variants, "variants");
        // Puts back the earlier pointer instead of null, so a read nested inside another on the
        // same thread doesn't cut off the outer one's list.
        t_PendingNames = previous;
    }
}

ORVEX_IMPLEMENT_TRANSFER(ComputeShader)
