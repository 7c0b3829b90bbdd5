// The ping runner a network manager installs: it goes with the last manager that installed it, so
// a ping queued afterwards waits for the next runner, and a runner installed since stays.
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/ObjectModel/ManagerContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace
{
std::vector<Ping*> s_Taken;

void TakingRunner(Ping* record)
{
    s_Taken.push_back(record);
}

class PingRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousManager = ManagerPtrByIndex(kManagerIndexNetworkManager);
        // No manager in the slot: the manager's runner drops what it is given, no runner keeps it.
        SetManagerPtrByIndex(kManagerIndexNetworkManager, nullptr);
        SetPingRunner(nullptr);
        ShutdownPingQueue();
    }
    void TearDown() override
    {
        for (auto& manager : m_Managers)
            Destroy(manager);
        SetPingRunner(nullptr);
        ShutdownPingQueue();
        for (Ping* record : s_Taken)
            Ping::Release(record);
        s_Taken.clear();
        SetManagerPtrByIndex(kManagerIndexNetworkManager, m_PreviousManager);
    }

    std::unique_ptr<NetworkManager>& Make()
    {
        m_Managers.push_back(std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault));
        return m_Managers.back();
    }
    // As a destroyed manager goes: its destroy preparation, then the destructor.
    static void Destroy(std::unique_ptr<NetworkManager>& manager)
    {
        if (manager == nullptr)
            return;
        manager->PrepareForDestroy();
        manager.reset();
    }
    // Queues a new ping and answers whether it waits for a runner.
    static bool QueuedPingWaits()
    {
        const size_t before = WaitingPingCount();
        Ping* record = Ping::Construct("127.0.0.1");
        QueuePing(record);
        Ping::Release(record);
        return WaitingPingCount() == before + 1;
    }

    // A deque: references to earlier managers stay good as more are made.
    std::deque<std::unique_ptr<NetworkManager>> m_Managers;
    Object* m_PreviousManager = nullptr;
};
} // namespace

TEST_F(PingRunnerTest, TheRunnerGoesWithTheLastManager)
{
    std::unique_ptr<NetworkManager>& server = Make();
    std::unique_ptr<NetworkManager>& client = Make();
    EXPECT_FALSE(QueuedPingWaits()) << "the managers' runner takes it";

    Destroy(server);
    EXPECT_FALSE(QueuedPingWaits()) << "the client still runs pings";

    Destroy(client);
    EXPECT_TRUE(QueuedPingWaits()) << "a stale runner took the ping";
    EXPECT_TRUE(s_Taken.empty());

    // A later manager runs pings again, the waiting one first.
    Make();
    EXPECT_EQ(WaitingPingCount(), 0u);
    EXPECT_FALSE(QueuedPingWaits());
}

TEST_F(PingRunnerTest, ARunnerInstalledSinceStaysWhenTheManagerGoes)
{
    std::unique_ptr<NetworkManager>& manager = Make();
    SetPingRunner(&TakingRunner);
    Destroy(manager);

    Ping* record = Ping::Construct("127.0.0.1");
    QueuePing(record);
    Ping::Release(record);
    ASSERT_EQ(s_Taken.size(), 1u) << "the manager removed a runner it did not install";
    EXPECT_EQ(s_Taken[0], record);
    EXPECT_EQ(WaitingPingCount(), 0u);
}

TEST_F(PingRunnerTest, ADestroyPreparationAndTheDestructorReleaseOnce)
{
    std::unique_ptr<NetworkManager>& first = Make();
    std::unique_ptr<NetworkManager>& second = Make();
    // Twice through the same manager's preparation: the other manager's hold stays.
    first->PrepareForDestroy();
    first->PrepareForDestroy();
    first.reset();
    EXPECT_FALSE(QueuedPingWaits());
    Destroy(second);
    EXPECT_TRUE(QueuedPingWaits());
}
