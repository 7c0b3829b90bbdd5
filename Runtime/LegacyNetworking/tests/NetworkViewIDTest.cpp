/*
 * Checks the compact bit form and text form of view IDs, the allocator's record of who owns a
 * number, and the manager's renumbering of scene views. The compact form is tested by one round
 * trip run over a table of boundary values, with truncated and 64-bit input handled separately.
 * Only the renumbering test needs the network fixture; the others work on plain values.
 */
#include "Runtime/LegacyNetworking/ViewIDAllocator.h"
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"
#include "Runtime/Mono/NetworkViewID.h"

#include "Platform/NetworkingKit/BitStream.h"

#include <gtest/gtest.h>

struct CompactCase
{
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    NetworkViewID id;
    size_t bits; // 0: refused
};

class CompactViewIDTest : public ::testing::TestWithParam<CompactCase>
{
};

TEST_P(CompactViewIDTest, WritesItsFormAndReadsItBack)
{
    const CompactCase& c = GetParam();
    NetKit::BitStream stream;
    stream.WriteBit(true); // an unaligned start
    const bool written = c.id.WriteCompact(stream);
    EXPECT_EQ(written, c.bits != 0);
    // Subtracts the leading bit. For a refused ID the result must be 0, which also proves that a
    // failed write left nothing in the stream.
    EXPECT_EQ(stream.GetNumberOfBitsUsed() - 1, c.bits);
    if (!written)
        return;
    bool first = false;
    ASSERT_TRUE(stream.ReadBit(first));
    NetworkViewID back;
    ASSERT_TRUE(back.ReadCompact(stream));
    EXPECT_EQ(back, c.id);
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// The values sit on the limits of each form. Allocated 16383 is 2^14 - 1 and still takes 16 bits,
// 16384 takes 32, and 536870912, which is 2^29, is refused. A scene ID must fit in both number and
// prefix: a number of 1024 or a prefix of 16 is enough to need 32 bits, and 16384 or 32768 is
// enough to be refused.
INSTANTIATE_TEST_SUITE_P(Forms, CompactViewIDTest,
                         ::testing::Values(CompactCase{"Scene1000Prefix3", NetworkViewID::Scene(1000, 3), 16},
                                           CompactCase{"Scene1024Prefix3", NetworkViewID::Scene(1024, 3), 32},
                                           CompactCase{"Prefix16Number5", NetworkViewID::Scene(5, 16), 32},
                                           CompactCase{"Scene16384Refused", NetworkViewID::Scene(16384, 0), 0},
                                           CompactCase{"Prefix32768Refused", NetworkViewID::Scene(1, 32768), 0},
                                           CompactCase{"Allocated16383", NetworkViewID::Allocated(16383), 16},
                                           CompactCase{"Allocated16384", NetworkViewID::Allocated(16384), 32},
                                           CompactCase{"Allocated536870911", NetworkViewID::Allocated(536870911), 32},
                                           CompactCase{"Allocated536870912Refused",
                                                       NetworkViewID::Allocated(536870912), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkViewIDTest, TooFewBitsReadNoIDAndLeaveItUnassigned)
{
    NetKit::BitStream stream;
    // One bit short of the smallest form. The ID starts out assigned, so the check below shows
    // that a failed read clears it.
    stream.WriteBits(0x1234, 15);
    NetworkViewID id = NetworkViewID::Scene(4, 4);
    EXPECT_FALSE(id.ReadCompact(stream));
    EXPECT_TRUE(id.IsUnassigned());

    // A 32-bit form cut after 20 bits.
    NetKit::BitStream wide;
    NetworkViewID::Allocated(70000).WriteCompact(wide);
    NetKit::BitStream cut(wide.GetData(), 20, false);
    EXPECT_FALSE(id.ReadCompact(cut));
    EXPECT_TRUE(id.IsUnassigned());

    // The 64-bit form reads as an ID of number and prefix zero.
    NetKit::BitStream sixtyFour;
    sixtyFour.WriteBit(true);
    sixtyFour.WriteBit(true);
    sixtyFour.WriteBit(true);
    // Three leading bits and 61 more make 64. The payload is all ones, so a reader that took the
    // number from it could not produce the expected 0.
    sixtyFour.WriteBits(~uint64_t(0), 61);
    ASSERT_TRUE(id.ReadCompact(sixtyFour));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
    EXPECT_EQ(sixtyFour.GetNumberOfUnreadBits(), 0u);
}

TEST(NetworkViewIDTest, TextForms)
{
    EXPECT_EQ(NetworkViewID::Scene(7, 2).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::Allocated(51).ToString(), "AllocatedID: 51");
}

TEST(ViewIDAllocatorTest, OwnersOnTheServerAndOnAClient)
{
    ViewIDAllocator server;
    server.Reset(50, 100, 0, 0);
    EXPECT_EQ(server.AllocateBatch(1), 0u);
    EXPECT_EQ(server.AllocateBatch(2), 1u);
    // Batches hold 50 numbers: 49 / 50 gives batch 0, handed to player 1, and 50 / 50 gives batch
    // 1, handed to player 2.
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(49)), 1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(50)), 2);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(100)), -1); // batch 2 never handed out
    EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(3, 0)), 0);

    ViewIDAllocator client;
    client.Reset(50, 100, 0, 4);
    // Batch 3 starts at 3 * 50 = 150 and has 50 free numbers. The client is player 4, so 160 is
    // its own, while 10 lies outside its batch and is answered with 0.
    client.FeedAvailableBatch(3);
    EXPECT_EQ(client.GetFreeRanges().at(0), std::make_pair(150u, 50u));
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(160)), 4);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(10)), 0);
}

using SceneViewIDTest = NetworkFixture;

TEST_F(SceneViewIDTest, DuplicatesAndInvalidIDsAreRenumberedInCheckOrder)
{
    NetworkManager& manager = MakeManager(true);
    NetworkView& a = MakeView(manager, "A", 1);
    NetworkView& b = MakeView(manager, "B", 1);
    NetworkView& c = MakeView(manager, "C", 0);
    NetworkView& d = MakeView(manager, "D", 1);
    a.SetViewIDRaw(NetworkViewID::Scene(2, 0));
    b.SetViewIDRaw(NetworkViewID::Scene(2, 0));
    c.SetViewIDRaw(NetworkViewID::Scene(7, 0));
    d.SetViewIDRaw(NetworkViewID::Allocated(3));
    // Drops what the setup logged, so the counts below cover only the checks.
    TakeLog();
    manager.CheckSceneViewID(a);
    manager.CheckSceneViewID(b);
    manager.CheckSceneViewID(c);
    // A is checked first and clashes with B, so A moves to 8, one past C's 7. B's 2 is then unique
    // and stays. D later gets 9, one past A's new number.
    EXPECT_EQ(a.GetViewID(), NetworkViewID::Scene(8, 0));
    EXPECT_EQ(b.GetViewID(), NetworkViewID::Scene(2, 0));
    EXPECT_EQ(c.GetViewID(), NetworkViewID::Scene(7, 0));
    manager.CheckSceneViewID(d); // an allocated ID is no scene ID
    EXPECT_EQ(d.GetViewID(), NetworkViewID::Scene(9, 0));
    const auto log = TakeLog();
    // B's message would have the same text, so a count of one also shows that B was not
    // renumbered.
    EXPECT_EQ(CountLines(log, "Fixing invalid scene view ID SceneID: 2 Level Prefix: 0"), 1u);
    EXPECT_EQ(CountLines(log, "Fixing invalid scene view ID AllocatedID: 3"), 1u);
}
