// A compute shader read on a loading thread leaves its names to AfterLoad on the main thread, which
// owns the property-name registry, while the main thread goes on interning names of its own.
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/ShadersAndMaterials/ComputeShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Registers the classes when a lookup by class ID finds none, so the helper works whether the test
// runs alone or after others in the same process. The caller owns the object and must end it with
// DestroySingleObject.
ComputeShader* NewShader()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(ComputeShader::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    auto* shader = static_cast<ComputeShader*>(
        ProduceObject(ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    return shader;
}

TEST(ComputeShaderLoadThreadsTest, NamesReadOffTheMainThreadAreInternedByAfterLoad)
{
    RecordingDeviceScope scope(kGfxRendererGLES30);
    ComputeShader* source = NewShader();
    ComputeShaderVariant variant;
    variant.targetRenderer = kGfxRendererGLES30;
    // Each kernel carries its own name and one buffer name, so the read meets 128 distinct names
    // and has a chance to overlap the interning loop on the main thread.
    for (int i = 0; i < 64; ++i)
    {
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name.Init(("LoadedKernel" + std::to_string(i)).c_str());
        ComputeShaderResource& buffer = kernel.cbs.emplace_back();
        buffer.name.Init(("LoadedBuffer" + std::to_string(i)).c_str());
    }
    source->GetVariants() = {variant};
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer(0);
    writer.SetupWrite(blocks);
    source->TransferStreamWrite(writer);
    writer.CompleteWriting();
    std::vector<uint8_t> bytes(blocks.FileLength());
    // The writer keeps fixed-size blocks, so byte at sits in block at / kBlockSize at position at
    // % kBlockSize. The copy joins them into one contiguous array, which the loader can present as
    // a single block.
    for (size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = blocks.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize][at % BlockMemoryCacheWriter::kBlockSize];
    DestroySingleObject(source);

    ComputeShader* target = NewShader();
    std::atomic<bool> done{false};
    std::thread loader([&] {
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size());
        StreamReadTransfer reader(0);
        reader.SetupRead(cacher, 0, bytes.size());
        target->TransferStreamRead(reader);
        reader.EndRead();
        // The release store pairs with the acquire load in the main thread's loop, which ends once
        // the read is complete.
        done.store(true, std::memory_order_release);
    });
    // The main thread keeps interning while the loader reads.
    for (int i = 0; !done.load(std::memory_order_acquire); ++i)
        FastPropertyName(("MainThreadName" + std::to_string(i % 512)).c_str());
    // After the join no other thread touches target or bytes, so the checks below need no lock.
    loader.join();

    ASSERT_EQ(target->GetVariants().size(), 1u);
    // The read has stored the kernel but its name has no registry index yet; AfterLoad supplies
    // that, and the lookups by GetName below depend on it.
    EXPECT_FALSE(target->GetVariants()[0].kernels[5].name.IsValid()) << "not interned off the main thread";
    target->AfterLoad(0);
    const std::vector<ComputeShaderKernel>& kernels = target->GetVariants()[0].kernels;
    ASSERT_EQ(kernels.size(), 64u);
    EXPECT_STREQ(kernels[5].name.GetName(), "LoadedKernel5");
    // The last kernel's buffer shows that AfterLoad reaches names nested inside the kernels and
    // runs to the end of the list.
    EXPECT_STREQ(kernels[63].cbs[0].name.GetName(), "LoadedBuffer63");
    DestroySingleObject(target);
}
} // namespace
