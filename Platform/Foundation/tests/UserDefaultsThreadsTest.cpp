/*
 * Checks the store's own background writing: that pending changes reach the disk without an
 * explicit Synchronize, and that setters on several threads lose nothing while that writer runs.
 * Both tests open a second store on the same file to see what was really written. The fixture
 * supplies a fresh folder for each test and deletes it afterwards.
 */
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Foundation::UserDefaults;

namespace
{
class UserDefaultsThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-defaults-threads-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Path = m_Folder + "/standard.defaults";
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    std::string m_Folder;
    std::string m_Path;
};
} // namespace

TEST_F(UserDefaultsThreadsTest, PendingChangesAreWrittenByTheStoreItself)
{
    UserDefaults defaults(m_Path);
    // A delay of a hundredth of a second keeps the test short.
    defaults.SetAutomaticWriteDelay(0.01);
    defaults.SetInteger(42, "answer");
    // No Synchronize: the store's own writer must get there (bounded wait, not a speed check).
    for (int i = 0; i < 1000 && defaults.HasPendingChanges(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above gives up after 1000 waits of 10 ms, about ten seconds, so a writer that never
    // runs fails here instead of hanging the test.
    ASSERT_FALSE(defaults.HasPendingChanges());
    // A second store on the file sees what the first wrote, as a run after a kill would.
    UserDefaults reader(m_Path);
    ASSERT_TRUE(reader.ObjectForKey("answer").has_value());
    EXPECT_EQ(42, reader.ObjectForKey("answer")->IntValue());
}

TEST_F(UserDefaultsThreadsTest, WritersOnSeveralThreadsLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    {
        UserDefaults defaults(m_Path);
        defaults.SetAutomaticWriteDelay(0.0); // the store's writer races the setters and Synchronize
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&defaults, t]
                {
                    for (int k = 0; k < kKeys; ++k)
                    {
                        // Thread and index are both part of the key, so no two writes share one
                        // and the final count is exact.
                        const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                        defaults.SetInteger(k, key);
                        (void)defaults.ObjectForKey(key);
                        // True for k = 0, 50, 100 and 150, so each thread forces four writes among
                        // its 200 sets.
                        if (k % 50 == 0)
                            defaults.Synchronize();
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(defaults.Synchronize());
    }
    UserDefaults restarted(m_Path);
    // 4 threads x 200 keys = 800 entries.
    EXPECT_EQ(size_t(kThreads * kKeys), restarted.Keys().size());
    EXPECT_EQ(kKeys - 1, restarted.ObjectForKey("t3k" + std::to_string(kKeys - 1))->IntValue());
}
