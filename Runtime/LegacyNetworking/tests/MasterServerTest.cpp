// The master-server interface against our test master server on the loopback network:
// registration and its guards, periodic updates, unregistering, host lists and their malformed
// rows, the idle query connection, redirects and the master server's own messages.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Runtime/ObjectModel/ManagerContext.h"

#include "Platform/NetworkingKit/NetKitSockets.h"
#include "Platform/NetworkingKit/Peer.h"

#include <arpa/inet.h>

namespace
{
bool OneInterface(std::vector<NetKit::NetworkInterface>& interfaces)
{
    NetKit::NetworkInterface loopback{"lo", true, true, 0};
    loopback.binaryAddress = htonl(0x7F000001u);
    NetKit::NetworkInterface down{"eth1", false, true, htonl(0x0A000009u)};
    NetKit::NetworkInterface ethernet{"eth0", true, true, htonl(0x0A000005u)};
    interfaces = {loopback, down, ethernet};
    return true;
}

NetKit::Packet PacketOf(std::vector<uint8_t> bytes)
{
    NetKit::Packet packet;
    packet.systemAddress.SetBinaryAddress("127.0.0.1");
    packet.systemAddress.port = 23466;
    packet.data = std::move(bytes);
    return packet;
}

// Builds an address cell: each text is padded with zeros to 16 bytes and the slots are joined. Two
// addresses give 32 bytes, and an empty text gives a slot of 16 zeros. Rows that need another
// length pass a raw string instead.
std::string Slots(std::initializer_list<const char*> addresses)
{
    std::string slots;
    for (const char* address : addresses)
    {
        std::string slot(address);
        slot.resize(16, '\0');
        slots += slot;
    }
    return slots;
}
} // namespace

// Fixture with a test master server and an interface pointed at it. Time stands still unless a
// test advances it, so the limits of 2, 10 and 20 seconds can be checked without waiting.
class MasterServerTest : public NetworkFixture
{
protected:
    // The adapter list is replaced before the interface is made, and the master server has to
    // exist before its address can be read.
    void SetUp() override
    {
        NetworkFixture::SetUp();
        UseNetworkTestClock(100000);
        NetKit::SetInterfaceListerForTests(&OneInterface);
        master = &MakeServer<TestMasterServer>();
        msi = &MakeMasterServerInterface();
        msi->SetMasterServerAddress(master->GetAddress());
    }

    // A running server with a listener for the messages; the manager of slot 13.
    NetworkManager& StartServer()
    {
        NetworkManager& server = MakeManager(true);
        // A limit of 8 connections shows up in the registered row as a player limit of 9 with 1
        // connected, so the row counts the server as a player.
        EXPECT_TRUE(server.StartServer(0, 8));
        server.SetDebugLevel(2);
        MakeView(server, "Listener", 0);
        return server;
    }

    // Moves the clock and nothing else; what has fallen due happens at the next pump.
    void Advance(uint64_t ms) { NetworkTestClockMs() += ms; }

    // Neither pointer owns its object: the fixture's Make functions return references to objects
    // that the fixture holds.
    TestMasterServer* master = nullptr;
    MasterServerInterface* msi = nullptr;
};

// Each case breaks one precondition of RegisterHost and expects one event, one log line and no
// registration left behind.
TEST_F(MasterServerTest, RegistrationGuardsSendTheirEvents)
{
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        int event;
        const char* text;
    };
    const Case cases[] = {
        {"", "Room", true, 0, "Empty game type given during host registration, aborting"},
        {"Runner", "", true, 1, "Empty game name given during host registration, aborting"},
        {"Runner", "Room", false, 2, "It's not possible to register a host until it is running."},
    };
    // An event needs a view to arrive at, so this one is made once and serves all three cases.
    MakeView(MakeManager(true), "Listener", 0);
    for (const Case& c : cases)
    {
        // A new manager for each case keeps the third one not running, although the first two were
        // started.
        NetworkManager& manager = MakeManager(true);
        if (c.running)
        {
            ASSERT_TRUE(manager.StartServer(0, 4));
        }
        // Starting the server may leave messages and lines of its own; clearing them makes the
        // counts below belong to RegisterHost.
        TakeMessages();
        TakeLog();
        msi->RegisterHost(c.type, c.name, "comment");
        EXPECT_EQ(CountEvents(TakeMessages(), "OnMasterServerEvent", c.event), 1u) << c.text;
        EXPECT_EQ(CountLines(TakeLog(), c.text), 1u);
        EXPECT_FALSE(msi->IsRegistrationPending());
        EXPECT_FALSE(msi->IsRegistered());
    }
    // A registration queued in spite of the event would only reach the master server when pumped.
    PumpAll();
    EXPECT_EQ(master->GetRowUpdates(), 0u);
}

// Follows one registration through its life: connect, send, receive the identifier, stay quiet
// while nothing changes, and unregister.
TEST_F(MasterServerTest, AServerConnectsFirstRegistersOnAcceptanceAndGetsItsRowIdentifier)
{
    NetworkManager& server = StartServer();
    TakeMessages();
    msi->RegisterHost("Runner", "Room", "fun");
    EXPECT_TRUE(msi->IsRegistrationPending()) << "not yet connected: it connects first";
    EXPECT_EQ(master->GetRowUpdates(), 0u);
    EXPECT_EQ(CountLines(TakeLog(), "Attempting to connect to master server at 127.0.0.1:"), 1u);

    // The identifier comes in the master server's answer, so having one proves the whole round
    // trip and not just the sending.
    ASSERT_TRUE(PumpUntil([&] { return msi->GetRowId() != MasterServerInterface::kNoRowId; }));
    EXPECT_FALSE(msi->IsRegistrationPending());
    EXPECT_TRUE(msi->IsRegistered());
    EXPECT_EQ(master->GetRowUpdates(), 1u);
    EXPECT_EQ(CountEvents(TakeMessages(), "OnMasterServerEvent", 3), 1u);
    const auto log = TakeLog();
    EXPECT_EQ(CountLines(log, "Received identifier 1 from master server"), 1u);
    EXPECT_EQ(CountLines(log, "Sent host registration to master server, registering a non-NAT assisted game as\n "
                              "\"Room\", 1, 9, not password protected, \"fun\""),
              1u);

    const NetKit::DatabaseRequest& request = master->GetLastRequest();
    EXPECT_EQ(request.prefix[0], 2);
    EXPECT_EQ(request.prefix[1], 0);
    EXPECT_EQ(request.prefix[2], 0);
    EXPECT_EQ(request.table, "Runner");
    EXPECT_EQ(request.updateMode, 1);
    // The first registration has no row to refer to. Later updates carry the identifier received
    // here.
    EXPECT_FALSE(request.hasRowId);
    ASSERT_EQ(request.cells.size(), 8u);
    const char* const names[] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                                 "IP address", "Port", "Comment"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(request.cells[i].columnName, names[i]);
    // The cells are checked by position as well as by name, so the order of the columns is part of
    // what is sent.
    EXPECT_EQ(request.cells[1].bytes, "Room");
    EXPECT_EQ(request.cells[2].number, 1.0);
    EXPECT_EQ(request.cells[3].number, 9.0);
    EXPECT_EQ(request.cells[5].bytes, Slots({"10.0.0.5"})) << "loopback and down interfaces are left out";
    EXPECT_EQ(request.cells[6].number, double(server.GetOwnPort()));
    EXPECT_EQ(request.cells[7].bytes, "fun");

    // A second registration within 2 seconds does nothing.
    Advance(1000);
    // Only the comment differs from the first call, and 1 second has passed, so it is the time
    // limit that holds this call back.
    msi->RegisterHost("Runner", "Room", "other");
    // Pumping twice gives a packet that should not have been sent the chance to arrive and be
    // counted.
    PumpAll();
    PumpAll();
    EXPECT_EQ(master->GetRowUpdates(), 1u);

    // Nothing changed: the periodic refresh sends nothing.
    Advance(11000);
    // The clock is now 12 seconds past the registration, beyond the 10-second refresh, so it is
    // the unchanged content and not the timer that keeps the count at 1.
    PumpAll();
    PumpAll();
    EXPECT_EQ(master->GetRowUpdates(), 1u);

    // Unregistering removes the row.
    msi->UnregisterHost();
    ASSERT_TRUE(PumpUntil([&] { return master->GetRemovals() == 1; }));
    // The table itself remains and only its row is gone; at() would throw if the table were
    // missing.
    EXPECT_TRUE(master->GetTables().at("Runner").empty());
    EXPECT_FALSE(msi->IsRegistered());
    EXPECT_EQ(msi->GetRowId(), MasterServerInterface::kNoRowId);
}

// Two special cases of the periodic refresh: an empty comment makes it send although nothing
// changed, and a name of one character stops it even with an empty comment.
TEST_F(MasterServerTest, AnEmptyCommentSendsEveryRefreshAndAOneCharacterNameIsNeverRefreshed)
{
    StartServer();
    msi->RegisterHost("Runner", "Room", "");
    ASSERT_TRUE(PumpUntil([&] { return msi->GetRowId() != MasterServerInterface::kNoRowId; }));
    ASSERT_EQ(master->GetRowUpdates(), 1u);
    Advance(5000);
    PumpAll();
    EXPECT_EQ(master->GetRowUpdates(), 1u) << "not yet 10 seconds";
    // 5 and 6 seconds make 11, just over the refresh period.
    Advance(6000);
    ASSERT_TRUE(PumpUntil([&] { return master->GetRowUpdates() == 2; }));
    // The identifier makes this an update of the existing row instead of a second row.
    EXPECT_TRUE(master->GetLastRequest().hasRowId);
    EXPECT_EQ(master->GetLastRequest().rowId, msi->GetRowId());
    EXPECT_EQ(CountLines(TakeLog(), "Sent host update to master server with identifier 1"), 1u);
    Advance(11000);
    ASSERT_TRUE(PumpUntil([&] { return master->GetRowUpdates() == 3; }));

    msi->UnregisterHost();
    // Clears the 2-second limit on repeated registrations.
    Advance(3000);
    msi->RegisterHost("Runner", "R", "");
    ASSERT_TRUE(PumpUntil([&] { return master->GetRowUpdates() == 4; }));
    // Three steps of 11 seconds cover three refresh periods. With the longer name each of them
    // would have sent an update, as seen above.
    for (int i = 0; i < 3; ++i)
    {
        Advance(11000);
        PumpAll();
        PumpAll();
    }
    EXPECT_EQ(master->GetRowUpdates(), 4u);
}

TEST_F(MasterServerTest, AQueryFillsTheHostListAndIdleSecondsCloseTheQueryPeer)
{
    NetworkManager& server = StartServer();
    msi->RegisterHost("Runner", "Room", "fun");
    ASSERT_TRUE(PumpUntil([&] { return msi->GetRowId() != MasterServerInterface::kNoRowId; }));
    TakeMessages();

    // A second peer queries with an interface of its own.
    std::unique_ptr<MasterServerInterface> other = std::move(m_MasterServer);
    // The registered interface was moved out of the fixture first, because the fixture holds one
    // at a time and making the second would otherwise replace it.
    MasterServerInterface& querying = MakeMasterServerInterface();
    querying.SetMasterServerAddress(master->GetAddress());
    querying.QueryHostList("Runner");
    EXPECT_TRUE(querying.IsQueryPending());
    // The condition takes the messages on each try, so messages seen in an earlier try are not
    // counted again.
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(TakeMessages(), "OnMasterServerEvent", 4) == 1; }));
    ASSERT_EQ(querying.GetHostList().size(), 1u);
    // Refers into the host list, so it is used only before the next query changes that list.
    const HostData& host = querying.GetHostList()[0];
    EXPECT_EQ(host.gameType, "Runner");
    EXPECT_EQ(host.gameName, "Room");
    EXPECT_EQ(host.useNat, 0);
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 9);
    EXPECT_EQ(host.ip, std::vector<std::string>{"10.0.0.5"});
    EXPECT_EQ(host.port, int32_t(server.GetOwnPort()));
    EXPECT_FALSE(host.passwordProtected);
    EXPECT_EQ(host.comment, "fun");
    EXPECT_EQ(host.guid, "1234");
    EXPECT_EQ(master->GetQueries(), 1u);

    // 20 idle seconds without a registration close the query peer; the next query reconnects.
    Advance(21000);
    PumpAll();
    // 21 seconds is past the idle limit of 20. The closed peer is not an error state: the query
    // that follows opens it again.
    EXPECT_FALSE(querying.GetQueryPeer()->IsActive());
    querying.QueryHostList("Runner");
    ASSERT_TRUE(PumpUntil([&] { return master->GetQueries() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(TakeMessages(), "OnMasterServerEvent", 4) == 1; }));

    // An unknown game type.
    querying.QueryHostList("Nothing");
    // Waiting for the query to reach the master server does not take the log, so the line checked
    // next cannot be lost here.
    ASSERT_TRUE(PumpUntil([&] { return master->GetQueries() == 3; }));
    ASSERT_TRUE(PumpUntil([&] { return CountLines(TakeLog(), "Unkown game type") == 1; }));

    // The querying interface is shut down before the assignment below destroys it; the reference
    // to it must not be used after that.
    querying.PrepareForDestroy();
    m_MasterServer = std::move(other);
    // The manager slot has to name the restored interface again, since the one used for querying
    // no longer exists.
    SetManagerPtrByIndex(kManagerIndexMasterServerInterface, m_MasterServer.get());
}

// The query stops before any connection is made, so nothing may be left pending for a later pump.
TEST_F(MasterServerTest, AnEmptyTypeAbortsTheQuery)
{
    msi->QueryHostList("");
    EXPECT_EQ(CountLines(TakeLog(), "Empty game type given in QueryHostList(), aborting query."), 1u);
    EXPECT_FALSE(msi->IsQueryPending());
}

// Feeds eight rows in a single reply. Four lack something required and are dropped, and four are
// kept, some with odd address cells.
TEST_F(MasterServerTest, MalformedRowsAreSkippedAndAddressCellsReadInSlots)
{
    MakeView(MakeManager(true), "Listener", 0);
    // Only its side effects matter here; messages and log are cleared so that the counts below
    // come from the reply alone.
    msi->QueryHostList("Runner");
    TakeMessages();
    TakeLog();
    using Row = NetKit::TableRowToWrite;
    std::vector<Row> rows;
    Row good = TestMasterServer::MakeRow(1, "Good", Slots({"10.0.0.1", "10.0.0.2"}), 7000, "c");
    // Cell 12 is read back as the guid and cell 5 as the game name. Marking either as empty makes
    // the row malformed.
    good.cells[12].bytes = "9182736450";
    rows.push_back(good);
    Row noName = TestMasterServer::MakeRow(2, "x", Slots({"1.1.1.1"}), 7000, "c");
    noName.cells[5].type = NetKit::kCellEmpty;
    rows.push_back(noName);
    rows.push_back(TestMasterServer::MakeRow(3, "NoAddress", "", 7000, "c"));
    rows.push_back(TestMasterServer::MakeRow(4, "NoPort", Slots({"1.1.1.1"}), 0, "c"));
    Row noGuid = TestMasterServer::MakeRow(5, "NoGuid", Slots({"1.1.1.1"}), 7000, "c");
    noGuid.cells[12].type = NetKit::kCellEmpty;
    rows.push_back(noGuid);
    // 20 bytes is not a whole number of 16-byte slots. The row is kept but gets no addresses, and
    // a log line of its own reports the size.
    rows.push_back(TestMasterServer::MakeRow(6, "Twenty", std::string(20, '1'), 7000, ""));
    rows.push_back(TestMasterServer::MakeRow(7, "SecondEmpty", Slots({"10.0.0.3", ""}), 7000, "c"));
    // 32 characters fill both slots and leave no room for a terminating zero, so the reader has to
    // stop by length.
    rows.push_back(TestMasterServer::MakeRow(8, "Full", "123456789012345678901234567890ab", 7000, "c"));

    NetKit::Packet packet = PacketOf(TestMasterServer::HostListReply(rows));
    msi->HandlePacket(packet);
    const auto log = TakeLog();
    // Rows 2 to 5: no name, no address, port 0 and no guid. The 20-byte cell is reported
    // separately and does not count here.
    EXPECT_EQ(CountLines(log, "Received malformed data in the host list from the master server\n"), 4u);
    EXPECT_EQ(CountLines(log, "Malformed data inside IP information packet. Size was 20.000000"), 1u);
    // One event is sent per reply, however many of its rows were skipped.
    EXPECT_EQ(CountEvents(TakeMessages(), "OnMasterServerEvent", 4), 1u);
    const auto& hosts = msi->GetHostList();
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_EQ(hosts[0].gameName, "Good");
    EXPECT_EQ(hosts[0].ip, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(hosts[0].guid, "9182736450");
    EXPECT_EQ(hosts[1].gameName, "Twenty");
    EXPECT_TRUE(hosts[1].ip.empty());
    EXPECT_EQ(hosts[1].comment, "");
    EXPECT_EQ(hosts[2].ip, std::vector<std::string>{"10.0.0.3"});
    // A slot's text stops at its 16th byte.
    EXPECT_EQ(hosts[3].ip, (std::vector<std::string>{"1234567890123456", "78901234567890ab"}));

    // An empty table, and one that does not decode, still send 4 and leave no hosts.
    for (std::vector<uint8_t> bytes : {TestMasterServer::HostListReply({}), std::vector<uint8_t>{78, 5}})
    {
        NetKit::Packet reply = PacketOf(bytes);
        // The previous list has to go even when the reply cannot be decoded, or old hosts would
        // look like the answer.
        msi->HandlePacket(reply);
        EXPECT_TRUE(msi->GetHostList().empty());
        EXPECT_EQ(CountEvents(TakeMessages(), "OnMasterServerEvent", 4), 1u);
    }
}

// Hands each message to the interface directly and checks the line it logs, including messages
// whose length field disagrees with their size.
TEST_F(MasterServerTest, TheMasterServersOwnMessages)
{
    MakeView(MakeManager(true), "Listener", 0);
    TakeMessages();
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // For 202 the length claims 5 with five characters present, then 6 with five, then the largest
    // 32-bit value with one. The next entry ends inside the length field itself, and 200 carries
    // one of the four identifier bytes.
    const Case cases[] = {
        {{202, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}, "Message from master server: hello"},
        {{202, 6, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}, "Malformed message 202 from 127.0.0.1:23466"},
        {{202, 0xFF, 0xFF, 0xFF, 0xFF, 'h'}, "Malformed message 202 from 127.0.0.1:23466"},
        {{202, 1}, "Malformed message 202 from 127.0.0.1:23466"},
        {{200, 9}, "Malformed message 200 from 127.0.0.1:23466"},
        {{99}, "Unknown message from master server (127.0.0.1:23466) 99"},
        {{79}, "Unkown game type"},
        {{80}, "Incorrect master server password"},
        {{22}, "Temporarily banned from the master server"},
    };
    for (const Case& c : cases)
    {
        NetKit::Packet packet = PacketOf(c.bytes);
        msi->HandlePacket(packet);
        EXPECT_EQ(CountLines(TakeLog(), c.text), 1u) << c.text;
    }
    // The same type with all four bytes: 7, low byte first, becomes the row identifier.
    NetKit::Packet identifier = PacketOf({200, 7, 0, 0, 0});
    msi->HandlePacket(identifier);
    EXPECT_EQ(msi->GetRowId(), 7u);
    EXPECT_EQ(CountEvents(TakeMessages(), "OnMasterServerEvent", 3), 1u);
}

TEST_F(MasterServerTest, ARedirectMovesQueriesAndHostUpdatesToTheNewMasterServer)
{
    TestMasterServer& second = MakeServer<TestMasterServer>();
    NetworkManager& server = StartServer();
    msi->RegisterHost("Runner", "Room", "fun");
    ASSERT_TRUE(PumpUntil([&] { return msi->GetRowId() != MasterServerInterface::kNoRowId; }));
    msi->QueryHostList("Runner");
    ASSERT_TRUE(PumpUntil([&] { return master->GetQueries() == 1; }));

    // No facilitator runs at this address; the test only checks that the server stores it.
    NetKit::SystemAddress facilitator;
    facilitator.SetBinaryAddress("127.0.0.1");
    facilitator.port = 50123;
    NetKit::BitStream redirect;
    redirect.Write<uint8_t>(201);
    NetKit::Peer::WriteAddress(redirect, second.GetAddress());
    NetKit::Peer::WriteAddress(redirect, facilitator);
    // The layout is the type, the new master server and then the facilitator, in that order.
    const std::vector<uint8_t> bytes(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed());

    // To the server, over the manager's peer.
    Advance(3000);
    // The server's peer is reached over loopback, so the IP part is replaced and only the port is
    // kept.
    NetKit::SystemAddress serverAddress = server.GetOwnAddress();
    serverAddress.SetBinaryAddress("127.0.0.1");
    ASSERT_TRUE(master->SendBytes(serverAddress, bytes));
    // RegisterHost is not called again: the redirect alone makes the server register with the
    // second master server.
    ASSERT_TRUE(PumpUntil([&] { return second.GetRowUpdates() == 1; }));
    EXPECT_EQ(msi->GetMasterServerAddress(), second.GetAddress());
    EXPECT_EQ(server.GetFacilitatorAddress(), facilitator);
    // The old address is still known after the switch.
    EXPECT_EQ(server.GetPreviousMasterServerAddress(), master->GetAddress());
    const auto log = TakeLog();
    EXPECT_EQ(CountLines(log, "Redirecting master server host updates to " + second.GetAddress().ToString()), 1u);
    EXPECT_EQ(CountLines(log, "Changing facilitator location to 127.0.0.1:50123"), 1u);
    // The previous master server's disconnect notice is ignored.
    EXPECT_EQ(CountLines(log, "A client has disconnected from this server"), 0u);
}

// The same message for a peer that only queries. It goes to the query peer, and the pending
// interest in the host list moves to the new master server.
TEST_F(MasterServerTest, ARedirectToAQueryingPeerQueriesTheNewMasterServer)
{
    TestMasterServer& second = MakeServer<TestMasterServer>();
    NetworkManager& manager = MakeManager(true);
    manager.SetDebugLevel(1);
    MakeView(manager, "Listener", 0);
    msi->QueryHostList("Runner");
    ASSERT_TRUE(PumpUntil([&] { return master->GetQueries() == 1; }));
    NetKit::BitStream redirect;
    redirect.Write<uint8_t>(201);
    NetKit::Peer::WriteAddress(redirect, second.GetAddress());
    // The facilitator field has to be present for the message to be complete; its value is not
    // checked here.
    NetKit::Peer::WriteAddress(redirect, second.GetAddress());
    ASSERT_TRUE(master->SendBytes(msi->GetQueryPeer()->GetInternalID(),
                                  std::vector<uint8_t>(redirect.GetData(),
                                                       redirect.GetData() + redirect.GetNumberOfBytesUsed())));
    // The second query comes from the redirect, as QueryHostList was called only once.
    ASSERT_TRUE(PumpUntil([&] { return second.GetQueries() == 1; }));
    EXPECT_EQ(CountLines(TakeLog(), "Redirecting master server host list queries to " + second.GetAddress().ToString()),
              1u);
}
