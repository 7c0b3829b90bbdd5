#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitControl.h"
#include "Platform/GIKit/GIKitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Enlighten;

// Commands sent to the threaded worker run in order on its thread; a flush waits for all of them.
TEST(GIKitWorkerThreadsTest, ThreadedWorkerRunsCommandsInOrderAndFlushWaits)
{
    GIKitControl::Reset();
    UpdateManagerProperties properties;
    properties.m_Threaded = true;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetWorker()->IsCommandThreadEnabled());
    RadSystemCore core;
    ConstructRadSystemCore(&core);
    const std::vector<uint8_t> fixed = GIKitSystemCoreFixedPart(Geo::GeoGuid{1, 2}, 4, 4, 8);
    std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
    CpuSystem* system = manager->AllocateSystem(&core, nullptr, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));
    for (uint64_t i = 1; i <= 50; ++i)
        manager->Send(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{1, 2}, Geo::GeoGuid{i, i},
                                                                    &BaseSystem::SetEnvironment));
    manager->Update();
    manager->FlushCommands();
    EXPECT_EQ(system->GetEnvironment(), (Geo::GeoGuid{50, 50}));
    manager->RemoveSystem(Geo::GeoGuid{1, 2});
    manager->FlushCommands();
    EXPECT_FALSE(manager->IsSystemPresent(Geo::GeoGuid{1, 2}));
    manager->ShutdownAndDestroy();
}

namespace
{
// Holds the worker inside a command until the test opens it.
struct WorkerGate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

class GateCommand : public Command
{
public:
    explicit GateCommand(WorkerGate* gate) : m_Gate(gate) {}
    void Execute(MultithreadCpuWorker*) override
    {
        std::unique_lock<std::mutex> lock(m_Gate->mutex);
        m_Gate->opened.wait(lock, [this] { return m_Gate->open; });
    }

private:
    WorkerGate* m_Gate;
};
} // namespace

// The engine writes its albedo and emission buffers on its own thread (an animated emission
// colour) right after sending them: the kit works from the bytes as they were at the send.
TEST(GIKitWorkerThreadsTest, AlbedoBuffersAreTakenWhenSentNotWhenRun)
{
    GIKitControl::Reset();
    const size_t blocks = GIKitControl::LiveBlocks();
    UpdateManagerProperties properties;
    properties.m_Threaded = true;
    MultithreadCpuUpdateManager* manager = MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    RadSystemCore core;
    ConstructRadSystemCore(&core);
    // output 4 x 4: albedo 2 x 2, 16 bytes a buffer
    const std::vector<uint8_t> fixed = GIKitSystemCoreFixedPart(Geo::GeoGuid{1, 2}, 4, 4, 8);
    std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
    CpuSystem* system = manager->AllocateSystem(&core, nullptr, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));

    std::vector<uint8_t> albedo(16, 200);
    std::vector<uint8_t> emission(16, 10);
    SystemAlbedoData data;
    data.m_Words[1] = reinterpret_cast<uintptr_t>(albedo.data());
    data.m_Words[2] = reinterpret_cast<uintptr_t>(emission.data());
    data.m_Words[3] = 0x42C20000u;
    const SetParameterCommand<BaseSystem, SystemAlbedoData> sent(Geo::GeoGuid{1, 2}, data, &BaseSystem::SetAlbedoData);

    // the worker is held while the command waits in the queue and the engine writes again
    WorkerGate gate;
    manager->Send(GateCommand(&gate));
    manager->Send(sent);
    std::fill(albedo.begin(), albedo.end(), uint8_t(1));
    std::fill(emission.begin(), emission.end(), uint8_t(2));
    gate.Open();
    manager->FlushCommands();
    ASSERT_NE(system->GetAlbedoInput(), nullptr);
    ASSERT_NE(system->GetEmissionInput(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(system->GetAlbedoInput(), system->GetAlbedoInput() + 16), std::vector<uint8_t>(16, 200));
    EXPECT_EQ(std::vector<uint8_t>(system->GetEmissionInput(), system->GetEmissionInput() + 16),
              std::vector<uint8_t>(16, 10));
    // the system still reports the words the engine sent
    EXPECT_EQ(system->GetAlbedoData().m_Words[1], data.m_Words[1]);
    EXPECT_EQ(system->GetAlbedoData().m_Words[2], data.m_Words[2]);

    // frame after frame: send, then write at once, with the worker running free
    for (int frame = 0; frame < 64; ++frame)
    {
        manager->Send(sent);
        emission[size_t(frame % 16)] = uint8_t(frame);
        manager->Update();
    }
    manager->FlushCommands();
    EXPECT_EQ(system->GetEmissionInput()[15], 47); // frame 63 wrote after the last send

    // sent to a system that went away: the copies go with the record
    manager->RemoveSystem(Geo::GeoGuid{1, 2});
    manager->Send(sent);
    manager->FlushCommands();
    manager->ShutdownAndDestroy();
    EXPECT_EQ(GIKitControl::LiveBlocks(), blocks);
}
