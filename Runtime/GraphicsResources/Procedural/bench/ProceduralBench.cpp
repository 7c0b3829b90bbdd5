// One 512 x 512 RGBA output through the whole procedural path (an input change queued with a
// rebuild, the computation in the kit, UploadSubstanceTexture) against the kit's own computation
// of the same output plus a Texture2D upload of its bytes. The device itself does nothing.
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitWriter.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
class NullProceduralDevice : public GfxDevice
{
};

// Builds the package for both benchmarks, so they compute the same thing: graph Flat, whose output
// 100 takes its color from input 1.
std::vector<uint8_t> BenchPackage()
{
    using namespace SubstanceKit;
    WriterGraph graph{"Flat", {}, {}};
    WriterInput color;
    color.uid = 1;
    color.type = kInputFloat4;
    color.name = "color";
    graph.inputs.push_back(color);
    WriterInput size;
    size.uid = 5;
    size.type = kInputInt2;
    size.name = "$outputsize";
    // The size is given as powers of two: 9 means 2^9 = 512 pixels a side, which the byte counts
    // and the upload below rely on.
    size.defaultValue[0] = size.defaultValue[1] = 9.0f;
    graph.inputs.push_back(size);
    WriterOutput output;
    output.uid = 100;
    output.colorInputUID = 1;
    graph.outputs.push_back(output);
    return WritePackage({graph});
}

// Can be called repeatedly: classes are registered only if ProceduralMaterial is unknown or has
// another factory.
void EnsureBenchClasses()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(ProceduralMaterial::kClassID) == nullptr ||
        ClassInfoById(ProceduralMaterial::kClassID)->factory != &ProceduralMaterial::CreateInstance)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    SetMainThreadID();
}

// Google Benchmark can call this function several times to settle the number of iterations, so
// each call builds the system and objects anew and takes them down at the end. Only the loop over
// state is timed.
void BM_ProceduralWholePath(benchmark::State& state)
{
    NullProceduralDevice device;
    SetGfxDevice(&device);
    EnsureBenchClasses();
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    auto* archive = static_cast<SubstanceArchive*>(
        ProduceObject(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    archive->Reset();
    archive->SetPackageData(BenchPackage());
    auto* material = static_cast<ProceduralMaterial*>(
        ProduceObject(ProceduralMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->m_PrototypeName = "Flat";
    material->m_SubstancePackage.SetInstanceID(archive->GetInstanceID());
    material->m_LoadingBehavior = 0;
    SubstanceInput color;
    color.name = "color";
    color.type = 3;
    color.internalType = 3;
    // The identifier 1 and the texture UID 100 must equal the uids in BenchPackage, or the color
    // would not reach the output.
    color.internalIdentifier = 1;
    color.alteredTexturesUID.insert(100);
    material->m_Inputs.push_back(color);
    auto* texture = static_cast<ProceduralTexture*>(
        ProduceObject(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // Both 32-bit halves hold output 100, giving 0x6400000064. The cast comes first because
    // shifting a 32-bit value by 32 is undefined.
    texture->m_SubstanceTextureUID = (uint64_t(100) << 32) | 100;
    texture->m_Format = 1;
    texture->AfterLoad(2);
    material->m_Textures.emplace_back();
    material->m_Textures.back().SetInstanceID(texture->GetInstanceID());
    material->AfterLoad(0);
    // Links the material before timing starts. The system's own thread still sleeps, as only
    // Update wakes it, so this direct call does the work.
    system.QueueLink(material);
    system.ProcessNextRequest();
    float red = 0.0f;
    for (auto _ : state)
    {
        SubstanceValue value;
        // Red goes 1, 0, 1, 0, so the input really changes in every iteration.
        red = red > 0.5f ? 0.0f : 1.0f;
        value.scalar[0] = red;
        value.scalar[3] = 1.0f;
        material->QueueInputValue("color", value);
        material->RebuildTextures();
        system.ProcessNextRequest();
        system.Update(0);
        benchmark::ClobberMemory();
    }
    // Update wakes the thread when it finds a result waiting, so a pass may still be running after
    // the loop. The objects are destroyed only once it has cleared wakePending.
    while (system.IsWakePending())
        Thread::Sleep(0.001);
    // One iteration counts 1,048,576 bytes. The product starts from int64_t because a 32-bit int
    // would overflow at 2048 iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 4);
    DestroySingleObject(material);
    DestroySingleObject(texture);
    DestroySingleObject(archive);
    DestroySubstanceSystem();
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_ProceduralWholePath)->Unit(benchmark::kMillisecond);

SubstanceKit::Texture g_BenchOutput;
// The pixels leave the callback through a global with room for one output, so each iteration must
// free the buffer before the next overwrites it.
void GrabBenchOutput(SubstanceKit::Handle* handle, unsigned index, size_t)
{
    SubstanceKit::OutputDesc desc;
    SubstanceKit::HandleGetOutputDesc(handle, index, &desc);
    SubstanceKit::HandleGetOutputs(handle, 2, desc.outputId, 1, &g_BenchOutput);
}

void BM_KitComputePlusTexture2DUpload(benchmark::State& state)
{
    using namespace SubstanceKit;
    NullProceduralDevice device;
    SetGfxDevice(&device);
    const std::vector<uint8_t> package = BenchPackage();
    LinkerContext* linkerContext = nullptr;
    LinkerHandle* linker = nullptr;
    LinkerContextInit(&linkerContext, 0x10001, 0x13);
    LinkerHandleInit(&linker, linkerContext);
    LinkerHandlePushAssemblyMemory(linker, package.data(), package.size());
    ShuffleDesc desc;
    // Channel c takes channel c of output 100, so the order stays RGBA. The linker writes the
    // shuffled output's own ID to uid, which is selected here and pushed in the loop.
    for (uint32_t c = 0; c < 4; ++c)
        desc.channels[c] = {100, c, 0.0f, 1.0f};
    uint32_t uid = 0;
    LinkerHandleCreateShuffledOutput(linker, &uid, kPixelRGBA8, 0, 2, &desc);
    LinkerHandleSelectOutputs(linker, kSelectSelect, uid);
    const void* binary = nullptr;
    size_t size = 0;
    LinkerHandleLink(linker, &binary, &size);
    Context* context = nullptr;
    ContextInit(&context, nullptr, 0x10004, 0);
    ContextSetCallback(context, kCallbackOutputCompleted, reinterpret_cast<GenericCallback>(&GrabBenchOutput));
    Handle* handle = nullptr;
    HandleInit(&handle, context, binary, size, 0);
    const TextureID textureID = device.CreateTextureID();
    float red = 0.0f;
    for (auto _ : state)
    {
        red = red > 0.5f ? 0.0f : 1.0f;
        const float value[4] = {red, 0.0f, 0.0f, 1.0f};
        HandlePushSetInput(handle, 0, 0, kInputFloat4, value, 0);
        HandlePushOutputs(handle, kPushOutputsAreUIDs, &uid, 1, 0);
        HandleStart(handle, 0);
        HandleFlush(handle);
        Texture2D::UploadTextureData(textureID, static_cast<const uint8_t*>(g_BenchOutput.buffer), 512 * 512 * 4, 512,
                                     512, 1, kTexFormatRGBA32, 0, 0, 0, 0);
        // This context has no malloc and free callbacks, unlike the system's, so the buffer goes
        // back with std::free and not with SubstanceSystem::OnFree.
        std::free(g_BenchOutput.buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 4);
    HandleRelease(handle);
    ContextRelease(context);
    LinkerHandleRelease(linker);
    LinkerContextRelease(linkerContext);
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_KitComputePlusTexture2DUpload)->Unit(benchmark::kMillisecond);
} // namespace
