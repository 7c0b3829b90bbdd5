/*
 * Builds cores and workspaces by hand, gives them to an update manager and compares what comes
 * back with values worked out in the test. The managers are created unthreaded, so a sent command
 * has run by the time Send returns and its result can be read at once. An object that has been
 * added is left to the manager until removal or shutdown, while one that was not added is freed by
 * the test. The fixture compares the kit's count of live blocks before and after each test, so a
 * leftover block fails a test whose own checks pass.
 */
#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitControl.h"
#include "Platform/GIKit/GIKitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace Enlighten;

namespace
{
// Test bodies must shut their manager down and free their copies themselves: locals are gone by
// the time TearDown counts, and whatever the kit still counts as live is reported there.
class GIKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the count, so the baseline belongs to the state the test really
        // starts from.
        GIKitControl::Reset();
        m_Blocks = GIKitControl::LiveBlocks();
    }
    void TearDown() override
    {
        // Compared before the reset, so that the reset cannot influence the number being checked.
        EXPECT_EQ(GIKitControl::LiveBlocks(), m_Blocks);
        GIKitControl::Reset();
    }

    // Gives a core whose fixed part holds real sizes and an environment resolution of 8. Only the
    // fixed bytes are overwritten; the blocks stay as the constructor left them, so a core made
    // here carries no block data.
    RadSystemCore MakeCore(Geo::GeoGuid guid, int32_t width, int32_t height)
    {
        RadSystemCore core;
        ConstructRadSystemCore(&core);
        std::vector<uint8_t> fixed = GIKitSystemCoreFixedPart(guid, width, height, 8);
        std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
        return core;
    }

    size_t m_Blocks = 0;
};

// Forwards to the standard allocator and counts what passes through. It must outlive its
// installation, since the tests keep it on the stack.
struct CountingAllocator : Geo::IGeoMemoryAllocator
{
    void* Allocate(size_t size, size_t alignment, const char* label) override
    {
        ++allocations;
        return inner.Allocate(size, alignment, label);
    }
    void Free(void* block, const char* label) override
    {
        // Null is passed on but not counted, which lets the number of frees be compared directly
        // with the number of blocks handed out.
        frees += block != nullptr ? 1 : 0;
        inner.Free(block, label);
    }
    Geo::AnsiAllocator inner;
    int allocations = 0;
    int frees = 0;
};

// Runs its four task records one after another in reverse order, which a result that depends on
// order would show.
struct ReverseThreadGroup : IThreadGroup
{
    // Only notes the call and does not delete the object, because the test owns the group as a
    // local and reads its counters after the manager is gone.
    void Destroy() override { destroyed = true; }
    // The comma expression counts the start and then returns 4, the same number GetThreadCount
    // reports and Execute expects as the length of its task array.
    int Start() override { return ++starts, 4; }
    void Stop() override { ++stops; }
    int GetThreadCount() const override { return 4; }
    void Execute(const ThreadGroupTask* tasks) override
    {
        // The inner loop calls a task's worker until it returns false, so task 3 has nothing left
        // to do before task 2 gets its first call.
        for (int i = 3; i >= 0; --i)
            while (RunWorkerFunction(tasks[i].m_Worker, tasks[i].m_Argument))
            {
            }
        ++executes;
    }
    int starts = 0;
    int stops = 0;
    int executes = 0;
    bool destroyed = false;
};
} // namespace

TEST_F(GIKitTest, InstalledAllocatorServesEveryAllocationAndFailureInjectionGivesNull)
{
    CountingAllocator allocator;
    Geo::GeoSetMemoryAllocator(&allocator);
    void* block = Geo::GeoAlignedMalloc(40, 16, "test");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    Geo::GeoAlignedFree(block, "test");
    Geo::GeoAlignedFree(nullptr, "test");
    // With these arguments the next allocation still succeeds and the one after it returns null,
    // as the two calls below show.
    GIKitControl::FailNext(GIKitControl::kAllocation, 1, 1);
    void* first = Geo::GeoAlignedMalloc(8, 4, "first");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(Geo::GeoAlignedMalloc(8, 4, "second"), nullptr);
    Geo::GeoAlignedFree(first, "first");
    // The allocator is a local, so it is taken out before the function ends, and only after the
    // last block it served has gone back to it.
    Geo::GeoSetMemoryAllocator(nullptr);
    // The two are the 40-byte block and "first". The injected failure does not reach the installed
    // allocator, and the null free does not count.
    EXPECT_EQ(allocator.allocations, 2);
    EXPECT_EQ(allocator.frees, 2);
}

TEST_F(GIKitTest, CoreConstructorsInvalidateTheGuidAndFixedFieldsReadBack)
{
    RadProbeSetCore probes;
    ConstructRadProbeSetCore(&probes);
    EXPECT_EQ(GetProbeSetGuid(probes), Geo::GeoGuid::Invalid());
    EXPECT_EQ(probes.m_Blocks[4].m_DataStart, nullptr);

    // Odd sizes show the rounding of the albedo size: half of 9 x 7 is 4 x 3, rounded down in both
    // directions.
    const RadSystemCore core = MakeCore(Geo::GeoGuid{1, 2}, 9, 7);
    EXPECT_EQ(GetSystemGuid(core), (Geo::GeoGuid{1, 2}));
    int32_t width = 0, height = 0;
    GetAlbedoSize(core, width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(GetEnvironmentResolution(core), 8);
    EXPECT_EQ(sizeof(LightFalloffTable), 64u);
}

TEST_F(GIKitTest, UnthreadedWorkerRunsCommandsBeforeTheSendReturns)
{
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->GetWorker()->IsCommandThreadEnabled());
    const RadSystemCore core = MakeCore(Geo::GeoGuid{5, 6}, 2, 2);
    CpuSystem* system = manager->AllocateSystem(&core, nullptr, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));
    // Cleared after the add, so the flag value checked below comes from the environment command
    // alone.
    system->ClearInputFlags();

    manager->Send(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{5, 6}, Geo::GeoGuid{7, 7},
                                                                &BaseSystem::SetEnvironment));
    EXPECT_EQ(system->GetEnvironment(), (Geo::GeoGuid{7, 7}));
    EXPECT_EQ(system->GetInputFlags(), 2u);

    // No flush is needed before the presence check, as the unthreaded manager has carried out the
    // removal on return.
    manager->RemoveSystem(Geo::GeoGuid{5, 6});
    EXPECT_FALSE(manager->IsSystemPresent(Geo::GeoGuid{5, 6}));
    manager->ShutdownAndDestroy();
}

TEST_F(GIKitTest, FailedAddsAndAllocationsAreRefusedAndLogged)
{
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    GIKitControl::SetLogEnabled(true);
    const RadSystemCore core = MakeCore(Geo::GeoGuid{1, 1}, 2, 2);
    // Without further arguments one call fails and the following one works again, which is why the
    // same allocation succeeds two lines later.
    GIKitControl::FailNext(GIKitControl::kAllocateSystem);
    EXPECT_EQ(manager->AllocateSystem(&core, nullptr, nullptr), nullptr);
    CpuSystem* system = manager->AllocateSystem(&core, nullptr, nullptr);
    GIKitControl::FailNext(GIKitControl::kAdd);
    EXPECT_FALSE(manager->AddSystem(system));
    // A refused add leaves the system with the caller. Without this free it would belong to
    // nobody, since shutdown only deals with what the manager took.
    MultithreadCpuUpdateManager::FreeObject(system);
    GIKitControl::FailNext(GIKitControl::kSetWorkerProperties);
    EXPECT_FALSE(manager->SetWorkerProperties(WorkerProperties{}));
    EXPECT_TRUE(manager->SetWorkerProperties(WorkerProperties{}));
    // Refused calls are logged like accepted ones: one entry for the failed add and two for the
    // worker properties, the first of them refused. The two system allocations leave no entry.
    const std::vector<std::string> expected = {"AddSystem", "SetWorkerProperties", "SetWorkerProperties"};
    EXPECT_EQ(GIKitControl::TakeLog(), expected);
    manager->ShutdownAndDestroy();
}

// One system of 2 x 1 texels, the second sample within a point light's range: the solve gives
// environment x albedo for the first texel and more for the second, the same for any thread group.
TEST_F(GIKitTest, SolveLightsTexelsFromEnvironmentAndLights)
{
    // Declared before the manager and read after its shutdown, so the group has to live in this
    // scope rather than with the manager.
    ReverseThreadGroup group;
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    properties.m_ThreadGroup = &group;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    const RadSystemCore core = MakeCore(Geo::GeoGuid{3, 3}, 2, 1);
    InputWorkspace workspace{};
    // Two samples of position and grey level: one at (100, 0, 0), far from the light, and one at
    // (0, 0, 0.5), both with albedo 1.
    std::vector<float> samples = {100.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f};
    workspace.m_Blocks[3].m_DataStart = samples.data();
    // The length is in bytes: 8 floats make 32 bytes, two samples of 16 bytes for the two output
    // texels.
    workspace.m_Blocks[3].m_Length = int32_t(samples.size() * sizeof(float));
    CpuSystem* system = manager->AllocateSystem(&core, &workspace, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));
    // Six faces of one texel with four floats each, 24 in all. The loop sets the three colour
    // channels to 0.5 and leaves the fourth at zero.
    std::vector<float> faces(6 * 4, 0.0f);
    for (size_t i = 0; i < faces.size(); i += 4)
        faces[i] = faces[i + 1] = faces[i + 2] = 0.5f;
    manager->UpdateEnvironment(Geo::GeoGuid{9, 9}, 1, faces.data());
    manager->CommitEnvironment(Geo::GeoGuid{9, 9});
    manager->Send(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{3, 3}, Geo::GeoGuid{9, 9},
                                                                &BaseSystem::SetEnvironment));
    LightFalloffTable table;
    ConstructLightFalloffTable(&table);
    // A flat table takes distance out of the expected value: within range the light adds its whole
    // colour, so the second sample gets 0.5 + 1.0 = 1.5.
    for (float& sample : table.m_Samples)
        sample = 1.0f;
    InputLight light;
    light.m_Type = 1;
    light.m_Range = 2.0f;
    light.m_Colour[0] = light.m_Colour[1] = light.m_Colour[2] = 1.0f;
    light.m_FalloffTable = &table;
    manager->UpdateLight(Geo::GeoGuid{4, 4}, light);
    manager->Update();
    ASSERT_NE(system->GetOutput(), nullptr);
    uint32_t first = 0, second = 0;
    // Read as a little-endian word, the fourth byte of a texel, its multiplier, ends up in the top
    // eight bits.
    std::memcpy(&first, system->GetOutput(), 4);
    std::memcpy(&second, system->GetOutput() + 4, 4);
    EXPECT_LT(first >> 24, second >> 24); // the lit texel's multiplier is larger

    float* copy = nullptr;
    // The command writes the address of a newly allocated buffer through the pointer it is given,
    // so the local must stay alive until the command has run. The buffer is then the caller's to
    // free.
    manager->Send(WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>(
        &MultithreadCpuWorker::CopyInputLighting, CopyInputLightingBufferInfo{Geo::GeoGuid{3, 3}, &copy}));
    manager->FlushCommands();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy[0], 0.5f);
    // Four floats are stored per sample, so index 4 is the first channel of the second one.
    EXPECT_FLOAT_EQ(copy[4], 1.5f);
    Geo::GeoAlignedFree(copy, "copy");
    EXPECT_EQ(group.starts, 1);
    EXPECT_EQ(group.executes, 1);
    manager->ShutdownAndDestroy();
    // Only a lower bound is checked, as the number of stops is left open; one start and one
    // execute for the single update are exact.
    EXPECT_GE(group.stops, 1);
    EXPECT_TRUE(group.destroyed);
}

// Samples with normals take a light by the cosine of its angle to the normal: a directional light
// straight down lights an upward sample whole, at 60 degrees half, from below or sideways not at
// all; turning the light re-solves in the next update.
TEST_F(GIKitTest, SurfaceSamplesTakeLightsByTheirAngleToTheNormal)
{
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    const RadSystemCore core = MakeCore(Geo::GeoGuid{3, 3}, 1, 1);
    InputWorkspace workspace{};
    // The normal's length does not matter.
    std::vector<float> samples = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 3.0f, 0.0f, 0.0f};
    workspace.m_Blocks[3].m_DataStart = samples.data();
    workspace.m_Blocks[3].m_Length = int32_t(samples.size() * sizeof(float));
    // The type decides the stride. The same 32 bytes are one sample of 8 floats with it and would
    // be two samples of 4 floats under the plain layout.
    workspace.m_Blocks[3].m_Type = GIKitFormat::kTypeSurfaceSamples;
    int32_t count = 0;
    ASSERT_NE(GetInputSamples(workspace, count), nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetInputSampleFloats(workspace), GIKitFormat::kSurfaceSampleFloats);
    CpuSystem* system = manager->AllocateSystem(&core, &workspace, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));

    const float s60 = 0.8660254f;
    // The expected share is the cosine between the reversed light direction and the normal, cut
    // off at zero. For the second case, (0, -0.5, 0.866) against a normal along +y gives 0.5; for
    // the last one -1 becomes 0.
    const struct
    {
        float direction[3];
        float lit;
    } cases[] = {
        {{0.0f, -1.0f, 0.0f}, 1.0f},
        {{0.0f, -0.5f, s60}, 0.5f},
        {{1.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 1.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases)
    {
        InputLight sun;
        sun.m_Type = 2;
        sun.m_Direction[0] = c.direction[0];
        sun.m_Direction[1] = c.direction[1];
        sun.m_Direction[2] = c.direction[2];
        sun.m_Colour[0] = sun.m_Colour[1] = sun.m_Colour[2] = 2.0f;
        // The same GUID is used in each round, so the sun is replaced. With a new one per round
        // the earlier suns would add to the result.
        manager->UpdateLight(Geo::GeoGuid{7, 0}, sun);
        manager->Update();
        float* copy = nullptr;
        manager->Send(WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>(
            &MultithreadCpuWorker::CopyInputLighting, CopyInputLightingBufferInfo{Geo::GeoGuid{3, 3}, &copy}));
        ASSERT_NE(copy, nullptr);
        // No environment is set, so the sun is the only source: colour 2 at 60 degrees gives 1.0.
        // The small tolerance covers the rounding of the cosine and of the normal's length.
        EXPECT_NEAR(copy[0], 2.0f * c.lit, 1e-5f) << c.direction[0] << " " << c.direction[1] << " " << c.direction[2];
        Geo::GeoAlignedFree(copy, "copy");
    }
    manager->ShutdownAndDestroy();
}

// Probe output: 12 floats per probe, per channel the constant term, then x, y and z.
TEST_F(GIKitTest, ProbeSetsGetBandZeroAndOneOfTheEnvironmentAndDirectionalLights)
{
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    RadProbeSetCore core;
    ConstructRadProbeSetCore(&core);
    const std::vector<uint8_t> fixed = GIKitProbeSetFixedPart(Geo::GeoGuid{2, 2}, 2, 8);
    std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
    // Room for two probes of 12 floats. The fill of -1 makes it visible whether anything has been
    // written yet.
    std::vector<float> output(24, -1.0f);
    BaseProbeSet* probes = manager->AllocateProbeSet(&core, output.data());
    ASSERT_TRUE(manager->AddProbeSet(probes));
    InputLight sun;
    sun.m_Type = 2;
    sun.m_Direction[1] = -1.0f;
    sun.m_Colour[0] = sun.m_Colour[1] = sun.m_Colour[2] = 1.0f;
    manager->UpdateLight(Geo::GeoGuid{7, 0}, sun);
    manager->Update();
    EXPECT_EQ(output[0], -1.0f); // the solve's result is copied out on request only
    manager->WriteProbeSetOutput(probes);
    for (int probe = 0; probe < 2; ++probe)
        for (int c = 0; c < 3; ++c)
        {
            // The second probe's third channel, for example, starts at 1 x 12 + 2 x 4 = 20 and
            // ends with the buffer.
            const float* sh = output.data() + probe * 12 + c * 4;
            EXPECT_NEAR(sh[0], 0.886226925f, 1e-6f);
            EXPECT_EQ(sh[1], 0.0f);
            // The sun shines towards -y, so the light comes from +y and the y term is positive,
            // while x and z stay exactly zero.
            EXPECT_NEAR(sh[2], 1.023326708f, 1e-6f);
            EXPECT_EQ(sh[3], 0.0f);
        }
    manager->ShutdownAndDestroy();
}

namespace
{
// The counter lives outside the texture because Release deletes the object; the test could not
// read a member of it afterwards.
struct CountingGpuTexture : IGpuTexture
{
    explicit CountingGpuTexture(int* released) : m_Released(released) {}
    void Release() override
    {
        ++*m_Released;
        delete this;
    }
    IGpuTextureUpdater* GetUpdater() override { return nullptr; }
    int* m_Released;
};

// Answers only cube-map requests and gives null for other shapes, so a texture seen on the cube
// map must have come through AllocateCubeMap.
struct CubeMapOnlyAllocator : IGpuTextureAllocator
{
    IGpuTexture* AllocateTexture2D(int32_t, int32_t, int32_t) override { return nullptr; }
    IGpuTexture* AllocateTexture3D(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    IGpuTexture* AllocateCubeMap(int32_t size, int32_t textureId) override
    {
        sizes.push_back(size);
        ids.push_back(textureId);
        return new CountingGpuTexture(&released);
    }
    IGpuTexture* AllocateTextureArray(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    std::vector<int32_t> sizes;
    std::vector<int32_t> ids;
    int released = 0;
};
} // namespace

// A cube map asks the caller's allocator for its texture (face size from the core, a new ID each
// time) and releases it when freed.
TEST_F(GIKitTest, CubeMapsTakeTheirTextureFromTheCallersAllocator)
{
    // Has to outlive the manager and both cube maps, since a released texture still writes to its
    // counter.
    CubeMapOnlyAllocator allocator;
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    properties.m_TextureAllocator = &allocator;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    RadCubeMapCore core;
    ConstructRadCubeMapCore(&core);
    const int32_t resolution = 16;
    std::memcpy(core.m_Fixed + GIKitFormat::kCubeMapResolutionOffset, &resolution, 4);
    BaseCubeMap* first = manager->AllocateCubeMap(&core, nullptr);
    BaseCubeMap* second = manager->AllocateCubeMap(&core, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetGpuTexture(), nullptr);
    EXPECT_EQ(allocator.sizes, (std::vector<int32_t>{16, 16}));
    ASSERT_EQ(allocator.ids.size(), 2u);
    EXPECT_NE(allocator.ids[0], allocator.ids[1]);
    // This cube map was not added to the manager, so the test frees it, and its texture goes with
    // it at once. The second one is added and gives up its texture at shutdown.
    MultithreadCpuUpdateManager::FreeObject(first);
    EXPECT_EQ(allocator.released, 1);
    ASSERT_TRUE(manager->AddCubeMap(second));
    manager->ShutdownAndDestroy();
    EXPECT_EQ(allocator.released, 2);
}

// The solve reflects the environment off the albedo the engine sends (half the output's size,
// one albedo texel under two by two output texels) and adds its emission at the sent scale;
// clearing the albedo goes back to the workspace's grey.
TEST_F(GIKitTest, SolveReflectsOffTheSentAlbedoAndAddsItsEmission)
{
    UpdateManagerProperties properties;
    properties.m_Threaded = false;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    // An output of 4 x 2 has an albedo of 2 x 1, so the albedo and emission buffers below hold two
    // texels of 4 bytes.
    const RadSystemCore core = MakeCore(Geo::GeoGuid{5, 5}, 4, 2);
    CpuSystem* system = manager->AllocateSystem(&core, nullptr, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));
    std::vector<float> faces(6 * 4, 0.0f);
    for (size_t i = 0; i < faces.size(); i += 4)
        faces[i] = faces[i + 1] = faces[i + 2] = 0.5f;
    manager->UpdateEnvironment(Geo::GeoGuid{9, 9}, 1, faces.data());
    manager->CommitEnvironment(Geo::GeoGuid{9, 9});
    manager->Send(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{5, 5}, Geo::GeoGuid{9, 9},
                                                                &BaseSystem::SetEnvironment));
    // Albedo texel 0 red, texel 1 white; texel 1 also glows blue.
    std::vector<uint8_t> albedo = {255, 0, 0, 255, 255, 255, 255, 255};
    std::vector<uint8_t> emission = {0, 0, 0, 0, 0, 0, 5, 255};
    const float kScale = 97.0f;
    uint32_t scaleBits = 0;
    // The scale travels as the bit pattern of a float inside an integer word; assigning 97.0f
    // directly would store the integer 97 instead.
    std::memcpy(&scaleBits, &kScale, sizeof(scaleBits));
    EXPECT_EQ(scaleBits, 0x42C20000u);
    SystemAlbedoData data;
    // Words 1 and 2 carry the addresses of the albedo and emission buffers and word 3 the emission
    // scale.
    data.m_Words[1] = reinterpret_cast<uintptr_t>(albedo.data());
    data.m_Words[2] = reinterpret_cast<uintptr_t>(emission.data());
    data.m_Words[3] = scaleBits;
    manager->Send(SetParameterCommand<BaseSystem, SystemAlbedoData>(Geo::GeoGuid{5, 5}, data, &BaseSystem::SetAlbedoData));
    // The kit keeps its own copy: the engine may write its buffers again at once.
    std::fill(albedo.begin(), albedo.end(), uint8_t(0));
    manager->Update();
    ASSERT_NE(system->GetOutput(), nullptr);
    // Undoes the output's encoding: colour byte times multiplier byte, both over 255, times a
    // range of 5. It fetches the output anew on each call, so it also serves after the second
    // update.
    const auto decode = [&](int texel) {
        const uint8_t* rgbm = system->GetOutput() + size_t(texel) * 4;
        std::array<float, 3> out{};
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] = 5.0f * float(rgbm[3]) / 255.0f * float(rgbm[c]) / 255.0f;
        return out;
    };
    struct Case
    {
        int texel;
        float r, g, b;
    };
    // Blue byte 5 is 5 / 255 = 0.0196; times 97 that is about 1.90, and with the reflected 0.5
    // about 2.40, which fits the output's range of 5.
    const float glow = 0.5f + 5.0f / 255.0f * 97.0f;
    // In a row of four texels, 0 and 5 are opposite corners of the left two by two square and 2
    // and 7 of the right one, so a mix-up of rows or columns would show.
    for (const Case& expected : {Case{0, 0.5f, 0.0f, 0.0f}, Case{5, 0.5f, 0.0f, 0.0f}, Case{2, 0.5f, 0.5f, glow},
                                 Case{7, 0.5f, 0.5f, glow}})
    {
        const std::array<float, 3> got = decode(expected.texel);
        // One step of a colour byte can be as large as 5 / 255 = 0.0196, so the tolerance has to
        // be wider than that.
        EXPECT_NEAR(got[0], expected.r, 0.03f) << "texel " << expected.texel;
        EXPECT_NEAR(got[1], expected.g, 0.03f) << "texel " << expected.texel;
        EXPECT_NEAR(got[2], expected.b, 0.03f) << "texel " << expected.texel;
    }

    // Null buffers clear the copies: the plain environment again, equal in every channel.
    manager->Send(SetParameterCommand<BaseSystem, SystemAlbedoData>(Geo::GeoGuid{5, 5}, SystemAlbedoData{},
                                                                    &BaseSystem::SetAlbedoData));
    manager->Update();
    EXPECT_EQ(system->GetAlbedoInput(), nullptr);
    const std::array<float, 3> plain = decode(0);
    EXPECT_NEAR(plain[0], 0.5f, 0.03f);
    EXPECT_EQ(plain[0], plain[2]);
    manager->ShutdownAndDestroy();
}
