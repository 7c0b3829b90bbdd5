/*
 * Registers blocks with the default notification centre, posts to them and checks which ran and in
 * what order. A post reaches a block when the name matches and the block was registered for that
 * sender or for none. Observers and senders are told apart by address alone, so the tests use
 * plain local integers for them.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Foundation::Notification;
using Foundation::NotificationCenter;

namespace
{
class NotificationCenterTest : public ::testing::Test
{
protected:
    // The centre outlives each test while the blocks capture its locals by reference, so no
    // registration may stay behind.
    void SetUp() override { centre.RemoveAllObservers(); }
    void TearDown() override { centre.RemoveAllObservers(); }
    NotificationCenter& centre = NotificationCenter::Default();
};
} // namespace

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder)
{
    int observerA = 0, observerB = 0, senderX = 0, senderY = 0;
    std::vector<std::string> trace;
    centre.AddObserver(&observerA, "Event", nullptr, [&](const Notification& n) {
        trace.push_back(std::string("A:") + n.m_Name);
    });
    centre.AddObserver(&observerB, "Event", &senderX, [&](const Notification&) { trace.push_back("B"); });
    centre.AddObserver(&observerB, "Other", nullptr, [&](const Notification&) { trace.push_back("other"); });

    centre.Post("Event", &senderY);
    // B listens to senderX only and "other" to a different name, which leaves one delivery.
    EXPECT_EQ((std::vector<std::string>{"A:Event"}), trace);
    trace.clear();
    const int info = 7;
    // A second registration by the same observer for the same name adds to the first, so the next
    // post runs three blocks.
    centre.AddObserver(&observerA, "Event", nullptr, [&](const Notification& n) {
        EXPECT_EQ(&senderX, n.m_Object);
        EXPECT_EQ(&info, n.m_UserInfo);
        trace.push_back("A2");
    });
    centre.Post("Event", &senderX, &info);
    EXPECT_EQ((std::vector<std::string>{"A:Event", "B", "A2"}), trace);
}

TEST_F(NotificationCenterTest, RemovalByNameAndWhole)
{
    int observer = 0;
    int calls = 0;
    for (const char* name : {"One", "Two", "Three"})
        centre.AddObserver(&observer, name, nullptr, [&](const Notification&) { ++calls; });
    EXPECT_EQ(3, centre.ObserverCount(&observer));
    centre.RemoveObserver(&observer, "Two");
    EXPECT_EQ(0, centre.ObserverCount(&observer, "Two"));
    centre.Post("Two", nullptr);
    centre.Post("One", nullptr);
    // Only "One" was delivered: the post of "Two" came after its removal.
    EXPECT_EQ(1, calls);
    centre.RemoveObserver(&observer);
    centre.RemoveObserver(&observer); // removing again is harmless
    centre.Post("One", nullptr);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, centre.ObserverCount(&observer));
}

TEST_F(NotificationCenterTest, ObserverMayRemoveItselfWhileBeingNotified)
{
    int observer = 0;
    int calls = 0;
    centre.AddObserver(&observer, "Once", nullptr, [&](const Notification&) {
        ++calls;
        // Removes the registration whose block is still running, so the post has to cope with its
        // list changing under it.
        centre.RemoveObserver(&observer);
    });
    centre.Post("Once", nullptr);
    centre.Post("Once", nullptr);
    EXPECT_EQ(1, calls);
}
