// The lightweight database's encoding: a table reply decoded back, cut and inflated tables
// refused, the client's requests as a server reads them; and the NAT plugin's result packets.
#include "Platform/NetworkingKit/LightweightDatabase.h"
#include "Platform/NetworkingKit/LoopbackNetwork.h"
#include "Platform/NetworkingKit/NatPunchthrough.h"
#include "Platform/NetworkingKit/NetKitSockets.h"

#include <gtest/gtest.h>

using namespace NetKit;

namespace
{
// The tests' shared layout of one column per cell type that holds a value; the byte offsets worked
// out in the cutting test depend on the lengths of these three names.
std::vector<Table::Column> Columns()
{
    return {{"Name", kCellString}, {"Port", kCellNumeric}, {"Address", kCellBinary}};
}

// Leaves columnName unset, since a table reply matches cells to columns by position; the request
// test fills the names in itself.
CellUpdate Cell(CellType type, double number, std::string bytes = {})
{
    CellUpdate cell;
    cell.type = type;
    cell.number = number;
    cell.bytes = std::move(bytes);
    return cell;
}

// Gives the encoded reply of `rows` under Columns(), so each row must list its cells in that
// order.
std::vector<uint8_t> Reply(const std::vector<TableRowToWrite>& rows)
{
    BitStream out;
    WriteTableReply(out, Columns(), rows);
    // Without the identifier, as the reader gets it.
    return std::vector<uint8_t>(out.GetData() + 1, out.GetData() + out.GetNumberOfBytesUsed());
}

std::vector<TableRowToWrite> TwoRows()
{
    // The ids 7 and 9 differ from the row positions 0 and 1, so a mix-up of the two shows. The
    // binary cell is given its length 3 because a string built from the bare literal would stop at
    // the leading zero byte.
    return {
        {7, {Cell(kCellString, 0, "Room"), Cell(kCellNumeric, 7000), Cell(kCellBinary, 0, std::string("\0\1\2", 3))}},
        {9, {Cell(kCellEmpty, 0), Cell(kCellNumeric, -1.5), Cell(kCellBinary, 0, "")}},
    };
}

// Receives on all peers in rounds until `done` holds, keeping only what `watched` gets. The limit
// is 1000 rounds with no sleep, which suits the loopback network, where no real socket has to be
// waited for. `done` is tested between whole rounds, so a condition on an exact count fails if one
// round carries the count past it.
template <class Condition> bool Pump(std::vector<Peer*> peers, std::vector<Packet>& into, Peer& watched, Condition done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        for (Peer* peer : peers)
            while (Packet* packet = peer->Receive())
            {
                // Copied before the packet goes back to its peer, so `into` stays usable
                // afterwards.
                if (peer == &watched)
                    into.push_back(*packet);
                peer->DeallocatePacket(packet);
            }
    // Asked once more, so that a condition met in the last round still counts as success.
    return done();
}
} // namespace

TEST(LightweightDatabaseTest, ATableReplyDecodesBackCellByCell)
{
    const std::vector<uint8_t> bytes = Reply(TwoRows());
    Table table;
    ASSERT_TRUE(table.Decode(bytes.data(), bytes.size()));
    ASSERT_EQ(table.GetColumnCount(), 3u);
    ASSERT_EQ(table.GetRowCount(), 2u);
    EXPECT_EQ(table.GetColumn(1).name, "Port");
    EXPECT_EQ(table.GetRowId(0), 7u);
    EXPECT_EQ(table.GetRowId(1), 9u);
    EXPECT_EQ(table.GetBytes(*table.GetCell(0, 0)), "Room");
    EXPECT_EQ(table.GetCell(0, 1)->number, 7000.0);
    // The explicit length keeps the comparison from ending at the zero byte in front.
    EXPECT_EQ(table.GetBytes(*table.GetCell(0, 2)), std::string_view("\0\1\2", 3));
    // An empty cell is accepted under a string column, and keeps its own type instead of turning
    // into an empty string.
    EXPECT_EQ(table.GetCell(1, 0)->type, kCellEmpty);
    EXPECT_EQ(table.GetCell(1, 1)->number, -1.5);
    // A binary value of no bytes still yields a cell, with length 0; a null cell is kept for
    // positions outside the table.
    EXPECT_EQ(table.GetCell(1, 2)->length, 0u);
    // Rows run from 0 to 1 and columns from 0 to 2, so both calls ask for one past the end.
    EXPECT_EQ(table.GetCell(2, 0), nullptr);
    EXPECT_EQ(table.GetCell(0, 3), nullptr);

    // Decoding into the table just used shows that a second reply replaces the first: the two
    // earlier rows are gone.
    const std::vector<uint8_t> empty = Reply({});
    ASSERT_TRUE(table.Decode(empty.data(), empty.size()));
    EXPECT_EQ(table.GetRowCount(), 0u);
}

TEST(LightweightDatabaseTest, CutOrInflatedTablesAreRefusedWhole)
{
    const std::vector<uint8_t> bytes = Reply(TwoRows());
    Table table;
    // Tries each proper prefix, from no bytes up to one byte short. A refusal must also leave the
    // table empty, so the rows and columns read before the cut may not stay behind.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        EXPECT_FALSE(table.Decode(cut.data(), cut.size())) << length;
        EXPECT_EQ(table.GetRowCount(), 0u);
        EXPECT_EQ(table.GetColumnCount(), 0u);
    }
    // A row count far beyond the bytes, a string length beyond them, a cell of the wrong type.
    std::vector<uint8_t> inflated = bytes;
    // A two-byte column count, then per column a two-byte name length, the name and a type byte: 2
    // + 7 + 7 + 10 = 26. The four bytes of the row count start there, and + 3 below is the last of
    // them.
    const size_t rowCountAt = 2 + (2 + 4 + 1) + (2 + 4 + 1) + (2 + 7 + 1);
    inflated[rowCountAt + 3] = 0x7F;
    EXPECT_FALSE(table.Decode(inflated.data(), inflated.size()));
    std::vector<uint8_t> longText = bytes;
    // Offset 2, right behind the column count, is where the length of "Name" begins.
    longText[2] = 0xFF;
    EXPECT_FALSE(table.Decode(longText.data(), longText.size()));
    std::vector<uint8_t> wrongType = bytes;
    // Past the row count and the first row's id, four bytes each, lies the type of the first cell:
    // 26 + 8 = 34. Its column holds strings, so a numeric type contradicts it.
    wrongType[rowCountAt + 4 + 4] = kCellNumeric;
    EXPECT_FALSE(table.Decode(wrongType.data(), wrongType.size()));
    EXPECT_FALSE(table.Decode(nullptr, 0));
}

TEST(LightweightDatabaseTest, TheClientsRequestsReadBackOnTheServer)
{
    LoopbackNetwork network;
    auto server = network.CreatePeer();
    auto client = network.CreatePeer();
    ASSERT_TRUE(server->Startup(4, 0, 0));
    ASSERT_TRUE(client->Startup(1, 0, 0));
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetInternalID().port, nullptr, 0));
    std::vector<Packet> got;
    ASSERT_TRUE(Pump({server.get(), client.get()}, got, *server, [&] { return client->NumberOfConnections() == 1; }));
    // Drops what the server received while connecting, so that the three requests land at indices
    // 0, 1 and 2.
    got.clear();

    LightweightDatabaseClient database;
    database.Attach(*client);
    const uint8_t prefix[3] = {2, 0, 0};
    SystemAddress target = server->GetInternalID();
    const uint32_t rowId = 5;
    std::vector<CellUpdate> cells = {Cell(kCellString, 0, "Room"), Cell(kCellNumeric, 3)};
    // An update names the column of each cell, and the comparison of whole cells further down
    // covers these names too.
    cells[0].columnName = "Game name";
    cells[1].columnName = "Port";
    // The null password must read back as no password at all, and the row id given by pointer as
    // present.
    ASSERT_TRUE(database.UpdateRow(prefix, "Runner", nullptr, 1, &rowId, cells, target));
    ASSERT_TRUE(database.QueryTable(prefix, "Runner", "secret", {}, {}, target));
    ASSERT_TRUE(database.RemoveRow("Runner", nullptr, 5, target));
    ASSERT_TRUE(Pump({server.get(), client.get()}, got, *server, [&] { return got.size() == 3; }));

    DatabaseRequest request;
    ASSERT_TRUE(ReadDatabaseRequest(got[0].data.data(), got[0].data.size(), request));
    EXPECT_EQ(request.identifier, kIdDatabaseUpdateRow);
    EXPECT_EQ(request.prefix[0], 2);
    EXPECT_EQ(request.table, "Runner");
    EXPECT_FALSE(request.hasPassword);
    EXPECT_EQ(request.updateMode, 1);
    EXPECT_TRUE(request.hasRowId);
    EXPECT_EQ(request.rowId, 5u);
    EXPECT_EQ(request.cells, cells);
    // The same request object is read into again, so what the update left in it must not show
    // through.
    ASSERT_TRUE(ReadDatabaseRequest(got[1].data.data(), got[1].data.size(), request));
    EXPECT_EQ(request.identifier, kIdDatabaseQuery);
    EXPECT_EQ(request.password, "secret");
    EXPECT_TRUE(request.columns.empty());
    ASSERT_TRUE(ReadDatabaseRequest(got[2].data.data(), got[2].data.size(), request));
    EXPECT_EQ(request.identifier, kIdDatabaseRemoveRow);
    // The byte behind the identifier is already the length of "Runner", 6 letters; a prefix would
    // have put its first byte, 2, there.
    EXPECT_EQ(got[2].data[1], 6) << "no prefix ahead of the table on 77";
    EXPECT_EQ(request.rowId, 5u);

    // Each request is refused at every shorter length, so no field at its end may be left out.
    for (const Packet& packet : got)
        for (size_t length = 0; length < packet.data.size(); ++length)
            EXPECT_FALSE(ReadDatabaseRequest(packet.data.data(), length, request));
}

TEST(LightweightDatabaseTest, TheNatPluginTurnsAnIntroductionIntoAResult)
{
    LoopbackNetwork network;
    auto facilitator = network.CreatePeer();
    auto client = network.CreatePeer();
    ASSERT_TRUE(facilitator->Startup(4, 0, 0));
    ASSERT_TRUE(client->Startup(1, 0, 0));
    NatPunchthroughClient plugin;
    client->AttachPlugin(&plugin);
    ASSERT_TRUE(client->Connect("127.0.0.1", facilitator->GetInternalID().port, nullptr, 0));
    std::vector<Packet> got;
    // The first packet the client gets comes from connecting; it is waited for and dropped so that
    // only the results are counted below.
    ASSERT_TRUE(Pump({facilitator.get(), client.get()}, got, *client, [&] { return got.size() == 1; }));
    got.clear();
    SystemAddress other;
    other.SetBinaryAddress("127.0.0.1");
    other.port = 4242;
    BitStream notice;
    // The introduction holds the identifier, the other side's 64-bit guid, its address and one
    // byte, which comes back as the second byte of the result.
    notice.Write<uint8_t>(kIdNatConnectTo);
    notice.Write<uint64_t>(99);
    Peer::WriteAddress(notice, other);
    notice.Write<uint8_t>(1);
    SystemAddress clientAddress = client->GetInternalID();
    ASSERT_TRUE(facilitator->Send(notice, kHighPriority, kReliableOrdered, 0, clientAddress, false));
    // Ends after one byte of the guid, so it cannot be read as an introduction.
    const uint8_t shortNotice[] = {kIdNatConnectTo, 1};
    ASSERT_TRUE(facilitator->Send(shortNotice, sizeof(shortNotice), kHighPriority, kReliableOrdered, 0, clientAddress,
                                  false));
    // A marker sent last on the same ordered channel: once it arrives, the short notice ahead of
    // it has been dealt with, and its absence from the results means it was dropped and not merely
    // late.
    const uint8_t after[] = {200};
    ASSERT_TRUE(facilitator->Send(after, sizeof(after), kHighPriority, kReliableOrdered, 0, clientAddress, false));
    ASSERT_TRUE(Pump({facilitator.get(), client.get()}, got, *client, [&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].data, (std::vector<uint8_t>{kIdNatPunchthroughSucceeded, 1}));
    // The result carries the introduced address and guid, not those of the facilitator that sent
    // the notice.
    EXPECT_EQ(got[0].systemAddress, other);
    EXPECT_EQ(got[0].guid.g, 99u);
    EXPECT_EQ(got[1].data[0], 200) << "a short introduction is dropped";
    // The plugin is declared after the client and so destroyed before it; detaching keeps the
    // client from being left with a dangling pointer.
    client->DetachPlugin(&plugin);
}

TEST(LightweightDatabaseTest, NamesResolveAndTextsConvert)
{
    uint32_t address = 0;
    ASSERT_TRUE(ResolveHostName("127.0.0.1", address));
    char text[32];
    // The round trip shows that both functions agree on the byte order of the address.
    ASSERT_TRUE(AddressToText(address, text, sizeof(text)));
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_FALSE(ResolveHostName("", address));
    std::vector<NetworkInterface> interfaces;
    // Only success is checked, since the list itself depends on the machine.
    EXPECT_TRUE(ListNetworkInterfaces(interfaces));
}
