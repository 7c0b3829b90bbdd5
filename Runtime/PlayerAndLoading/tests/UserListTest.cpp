/*
 * Checks the two-way links that join a UserList to other lists and to UserListNode objects, and
 * the sending of messages along them. Both sides of a link know their position on the other side,
 * so adding, removing, clearing or destroying has to update the peer too; the tests make such
 * changes and let ExpectConsistent compare the sides. Sending is checked in a child process, where
 * SendAndCheck lets receivers change the sender's list during SendMessage and reports through the
 * exit code.
 */
#include "Runtime/PlayerAndLoading/UserList.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Every link of every list agrees with its other side; every node agrees with its list.
void ExpectConsistent(const std::vector<const UserList*>& lists, const std::vector<const UserListNode*>& nodes)
{
    // For a link between lists, following peerIndex there and back must end at the same entry. A
    // node keeps its position itself, and its entry carries -1. The cast to size_t makes a
    // negative index huge, so the bound check stops it before GetEntry is called.
    for (const UserList* list : lists)
    {
        for (size_t i = 0; i < list->GetEntryCount(); ++i)
        {
            const UserListEntry& entry = list->GetEntry(i);
            if (entry.IsNode())
            {
                EXPECT_EQ(list, entry.PeerNode()->GetTarget()) << "link " << i;
                EXPECT_EQ(int(i), entry.PeerNode()->GetIndex()) << "link " << i;
            }
            else
            {
                const UserList* peer = entry.PeerList();
                ASSERT_LT(size_t(entry.peerIndex), peer->GetEntryCount()) << "link " << i;
                EXPECT_EQ(list, peer->GetEntry(size_t(entry.peerIndex)).PeerList()) << "link " << i;
                EXPECT_EQ(int(i), peer->GetEntry(size_t(entry.peerIndex)).peerIndex) << "link " << i;
            }
        }
    }
    for (const UserListNode* node : nodes)
    {
        if (node->GetTarget() == nullptr)
        {
            EXPECT_EQ(-1, node->GetIndex());
            continue;
        }
        ASSERT_LT(size_t(node->GetIndex()), node->GetTarget()->GetEntryCount());
        const UserListEntry& entry = node->GetTarget()->GetEntry(size_t(node->GetIndex()));
        EXPECT_EQ(node, entry.PeerNode());
        EXPECT_EQ(-1, entry.peerIndex);
    }
}
} // namespace

TEST(UserListTest, APairAddedTwiceIsTwoLinksAndClearingOneSideRemovesBoth)
{
    UserList a(nullptr), b(nullptr), other(nullptr);
    UserList::AddUser(a, other);
    UserList::AddUser(a, b);
    UserList::AddUser(b, other);
    UserList::AddUser(a, b);
    ExpectConsistent({&a, &b, &other}, {});
    EXPECT_EQ(3u, a.GetEntryCount());
    EXPECT_EQ(3u, b.GetEntryCount());

    // At this point a holds [other, b, b], b holds [a, other, a] and other holds [a, b]. Both a-b
    // links must go, leaving only the one between b and other.
    a.Clear();
    EXPECT_EQ(0u, a.GetEntryCount());
    ASSERT_EQ(1u, b.GetEntryCount());
    EXPECT_EQ(&other, b.GetEntry(0).PeerList());
    ASSERT_EQ(1u, other.GetEntryCount());
    EXPECT_EQ(&b, other.GetEntry(0).PeerList());
    ExpectConsistent({&a, &b, &other}, {});
}

TEST(UserListTest, ANodeMovedBetweenListsLeavesTheFirstConsistent)
{
    UserList first(nullptr), second(nullptr), peer(nullptr);
    UserListNode moving(nullptr), stays(nullptr);
    moving.SetTarget(first);
    UserList::AddUser(first, peer);
    stays.SetTarget(first);
    ASSERT_EQ(0, moving.GetIndex());
    ASSERT_EQ(2, stays.GetIndex());

    // The first list is [moving, peer, stays] and becomes [stays, peer]: the last entry fills the
    // gap, so positions are not stable and the order of adding is not kept.
    moving.SetTarget(second);
    // The last link of the first list took the freed position and its node learnt it.
    EXPECT_EQ(&second, moving.GetTarget());
    EXPECT_EQ(0, moving.GetIndex());
    EXPECT_EQ(2u, first.GetEntryCount());
    EXPECT_EQ(0, stays.GetIndex());
    ExpectConsistent({&first, &second, &peer}, {&moving, &stays});

    // A list link moved by a removal tells its peer the new position too.
    UserListNode last(nullptr);
    last.SetTarget(first);
    // [stays, peer, last] becomes [last, peer]: the node at position 2 moves to 0.
    stays.Clear();
    EXPECT_EQ(nullptr, stays.GetTarget());
    EXPECT_EQ(-1, stays.GetIndex());
    ExpectConsistent({&first, &second, &peer}, {&moving, &stays, &last});

    first.Clear();
    EXPECT_EQ(nullptr, last.GetTarget());
    EXPECT_EQ(-1, last.GetIndex());
    EXPECT_EQ(0u, peer.GetEntryCount());
    EXPECT_EQ(&second, moving.GetTarget());
    ExpectConsistent({&first, &second, &peer}, {&moving, &stays, &last});
}

TEST(UserListTest, CapacityDoublesFromOne)
{
    UserList list(nullptr);
    std::vector<std::unique_ptr<UserListNode>> nodes;
    const size_t expected[] = {1, 2, 4, 4, 8};
    for (size_t want : expected)
    {
        // A list entry points at its node, so a node's address must not change; separate
        // allocations hold it fixed while the vector grows.
        nodes.push_back(std::make_unique<UserListNode>(nullptr));
        nodes.back()->SetTarget(list);
        EXPECT_EQ(want, list.GetEntryCapacity()) << nodes.size();
    }
    UserList other(nullptr);
    UserList::AddUser(other, list);
    EXPECT_EQ(1u, other.GetEntryCapacity());
    EXPECT_EQ(8u, list.GetEntryCapacity());
}

TEST(UserListTest, ReserveAndSelfLinksKeepTheInvariants)
{
    UserList list(nullptr), other(nullptr);
    list.Reserve(8);
    UserList::AddUser(list, other);
    // Both sides of this link are in one list, so Clear has to cope with removing entries from the
    // list it is emptying.
    UserList::AddUser(list, list);
    UserList::AddUser(other, list);
    ExpectConsistent({&list, &other}, {});
    list.Clear();
    EXPECT_EQ(0u, list.GetEntryCount());
    EXPECT_EQ(0u, other.GetEntryCount());
}

TEST(UserListTest, DestroyingEitherSideUnlinksIt)
{
    UserList stays(nullptr);
    UserListNode node(nullptr);
    {
        auto gone = std::make_unique<UserList>(nullptr);
        UserList::AddUser(stays, *gone);
        node.SetTarget(*gone);
        gone.reset();
    }
    EXPECT_EQ(0u, stays.GetEntryCount());
    EXPECT_EQ(nullptr, node.GetTarget());
    {
        UserListNode member(nullptr);
        member.SetTarget(stays);
        // member is at position 0 and node at 1. When member is destroyed at the end of the scope,
        // node moves to 0.
        node.SetTarget(stays);
    }
    ASSERT_EQ(1u, stays.GetEntryCount());
    ExpectConsistent({&stays}, {&node});
}

namespace
{
// Message dispatch needs the engine's classes and message table, which are process-wide: the
// sending tests run in a child process of their own.
struct SendFixture
{
    std::vector<Object*> receivers;
    std::vector<std::unique_ptr<UserList>> lists;
    std::unique_ptr<UserListNode> node;
    UserList sender{nullptr};

    explicit SendFixture(int count)
    {
        SceneTest::EnsureSceneClassesRegistered();
        for (int i = 0; i < count; ++i)
        {
            receivers.push_back(ProduceObject(MessageProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            lists.push_back(std::make_unique<UserList>(receivers.back()));
        }
    }
    int IndexOf(int32_t instanceID) const
    {
        for (size_t i = 0; i < receivers.size(); ++i)
            if (receivers[i]->GetInstanceID() == instanceID)
                return int(i);
        // An event from an object outside the fixture gives -1, which matches no expected order.
        return -1;
    }
    std::vector<int> Visited() const
    {
        std::vector<int> visited;
        for (const SceneTest::Event& event : SceneTest::Events())
            if (event.kind == SceneTest::Event::kMessage && event.value == kDidModifyMotion.messageID)
                visited.push_back(IndexOf(event.instanceID));
        return visited;
    }
};

// A failed gtest expectation in the child would not reach the parent by itself; exit code 1 does,
// because the parent expects 0.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

// The probe callback captures nothing and reaches its fixture through this pointer, which is valid
// only until that fixture's scope ends.
SendFixture* s_Fixture = nullptr;

void SendAndCheck()
{
    // Last link first; a node's owner receives as a list's does.
    {
        SendFixture fixture(4);
        for (int i = 0; i < 3; ++i)
            UserList::AddUser(fixture.sender, *fixture.lists[size_t(i)]);
        UserListNode node(fixture.receivers[3]);
        node.SetTarget(fixture.sender);
        SceneTest::Events().clear();
        fixture.sender.SendMessage(kDidModifyMotion);
        Check(fixture.Visited() == std::vector<int>({3, 2, 1, 0}), "every peer, last link first");
    }
    // A receiver that clears the sender's list ends the loop: the links it removed are not visited.
    {
        SendFixture fixture(4);
        for (int i = 0; i < 4; ++i)
            UserList::AddUser(fixture.sender, *fixture.lists[size_t(i)]);
        s_Fixture = &fixture;
        SceneTest::SetProbeCallback([](Component& receiver, int, MessageData& data) {
            Check(data.type == 0 && data.data == 0 && data.extra == 0, "the data is {0, 0, 0}");
            // The list becomes empty while position 2 is being visited, so the loop has to look at
            // the count again before it goes on to position 1.
            if (&receiver == s_Fixture->receivers[2])
                s_Fixture->sender.Clear();
        });
        SceneTest::Events().clear();
        fixture.sender.SendMessage(kDidModifyMotion);
        Check(fixture.Visited() == std::vector<int>({3, 2}), "the clearing receiver is the last one");
        Check(fixture.sender.GetEntryCount() == 0, "the list is empty");
        for (const auto& list : fixture.lists)
            Check(list->GetEntryCount() == 0, "every reverse link went");
    }
    // A receiver that removes a lower link: the position moves down to what is left.
    {
        SendFixture fixture(4);
        std::vector<std::unique_ptr<UserListNode>> nodes;
        for (int i = 0; i < 4; ++i)
        {
            nodes.push_back(std::make_unique<UserListNode>(fixture.receivers[size_t(i)]));
            nodes.back()->SetTarget(fixture.sender);
        }
        static UserListNode* s_First;
        static Object* s_Remover;
        s_First = nodes[0].get();
        s_Remover = fixture.receivers[3];
        SceneTest::SetProbeCallback([](Component& receiver, int, MessageData&) {
            // Receiver 3 is called first. Clearing node 0 turns [0, 1, 2, 3] into [3, 1, 2], and
            // the loop goes on with 2, 1 and then 3 again at position 0. That second call clears a
            // node with no target, which must do nothing.
            if (&receiver == s_Remover)
                s_First->Clear();
        });
        SceneTest::Events().clear();
        fixture.sender.SendMessage(kDidModifyMotion);
        // Node 0 is never reached: when it left, node 3 took its position and so hears a second time.
        Check(fixture.Visited() == std::vector<int>({3, 2, 1, 3}), "removed links are skipped");
    }
    SceneTest::SetProbeCallback(nullptr);
    // The function never returns; exit code 0 is the pass the parent waits for.
    std::exit(0);
}
} // namespace

TEST(UserListTest, SendMessageReachesEveryPeerAndSurvivesReceiversThatUnlink)
{
    // The threadsafe style starts the test binary anew for the child, so the classes and callback
    // set up there do not touch the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SendAndCheck(), ::testing::ExitedWithCode(0), "");
}
