#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitControl.h"
#include "Platform/GIKit/GIKitWriter.h"

#include <gtest/gtest.h>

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
