/*
 * Stands in for the outside services the networking code talks to, each answering over a real kit
 * peer. Start hands a server its peer; after that, each Pump drains the waiting packets, counts
 * them by first byte and passes them to the subclass's Handle, which replies through the same
 * peer. The master server keeps tables of host rows between requests, the facilitator maps GUIDs
 * to addresses as peers link, and the proxy remembers which server asked for relaying. The
 * connection tester's answers are set by its public fields. Nothing happens between pumps, so a
 * test decides when a reply is produced.
 */
#include "Runtime/LegacyNetworking/tests/NetworkTestServers.h"

#include "Platform/NetworkingKit/BitStream.h"
#include "Platform/NetworkingKit/NatPunchthrough.h"

#include <algorithm>

// Takes over the peer and must come before every other call, since they all use m_Peer without
// checking it.
bool TestServer::Start(std::unique_ptr<NetKit::Peer> peer, uint16_t maxConnections)
{
    m_Peer = std::move(peer);
    return m_Peer->Startup(maxConnections, 0, 0);
}

NetKit::SystemAddress TestServer::GetAddress() const
{
    NetKit::SystemAddress address = m_Peer->GetInternalID();
    // Keeps the port the peer really got but replaces the host part with loopback, giving an
    // address that tests on the same machine can connect to.
    address.SetBinaryAddress("127.0.0.1");
    return address;
}

void TestServer::Pump()
{
    while (NetKit::Packet* packet = m_Peer->Receive())
    {
        // Counted before handling, so packets that Handle ignores show up in GetPacketCount too.
        // Empty packets are not counted but still reach Handle, so each handler checks for them.
        if (!packet->data.empty())
            ++m_Counts[packet->data[0]];
        Handle(*packet);
        // The packet is given back here, so a handler must copy whatever it wants to keep.
        m_Peer->DeallocatePacket(packet);
    }
}

bool TestServer::SendBytes(const NetKit::SystemAddress& to, const std::vector<uint8_t>& bytes)
{
    return m_Peer->Send(bytes.data(), bytes.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
}

size_t TestServer::GetPacketCount(uint8_t identifier) const
{
    // Uses find and not the index operator, which would add an entry and could not be used in a
    // const method.
    auto it = m_Counts.find(identifier);
    return it != m_Counts.end() ? it->second : 0;
}

// ---- master server

const std::vector<NetKit::Table::Column>& TestMasterServer::Columns()
{
    // The order is a contract: MakeRow fills its cells by these positions, and Handle copies a
    // host's eight cells to positions 4 (NAT) to 11 (Comment).
    static const std::vector<NetKit::Table::Column> columns = {
        {"__SystemAddress", NetKit::kCellBinary}, {"__SystemGuid", NetKit::kCellString},
        {"__RowCreationTime", NetKit::kCellNumeric}, {"__RowLastUpdateTime", NetKit::kCellNumeric},
        {"NAT", NetKit::kCellNumeric}, {"Game name", NetKit::kCellString},
        {"Connected players", NetKit::kCellNumeric}, {"Player limit", NetKit::kCellNumeric},
        {"Password protected", NetKit::kCellNumeric}, {"IP address", NetKit::kCellBinary},
        {"Port", NetKit::kCellNumeric}, {"Comment", NetKit::kCellString},
        {"__GUID", NetKit::kCellString},
    };
    return columns;
}

std::vector<uint8_t> TestMasterServer::HostListReply(const std::vector<NetKit::TableRowToWrite>& rows)
{
    NetKit::BitStream out;
    NetKit::WriteTableReply(out, Columns(), rows);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

NetKit::TableRowToWrite TestMasterServer::MakeRow(uint32_t id, const std::string& name,
                                                  const std::string& addressCell, double port,
                                                  const std::string& comment)
{
    const auto numeric = [](double value) {
        NetKit::CellUpdate cell;
        cell.type = NetKit::kCellNumeric;
        cell.number = value;
        return cell;
    };
    const auto bytes = [](NetKit::CellType type, std::string value) {
        NetKit::CellUpdate cell;
        cell.type = type;
        cell.bytes = std::move(value);
        return cell;
    };
    NetKit::TableRowToWrite row;
    row.rowId = id;
    // One cell per column, in the order of Columns(). Those without a parameter get fixed filler,
    // such as 3 connected players and a limit of 9.
    row.cells = {bytes(NetKit::kCellBinary, std::string(6, '\x01')),
                 bytes(NetKit::kCellString, "guid"),
                 numeric(1.0),
                 numeric(2.0),
                 numeric(1.0),
                 bytes(NetKit::kCellString, name),
                 numeric(3.0),
                 numeric(9.0),
                 numeric(1.0),
                 bytes(NetKit::kCellBinary, addressCell),
                 numeric(port),
                 comment.empty() ? NetKit::CellUpdate{} : bytes(NetKit::kCellString, comment),
                 bytes(NetKit::kCellString, "1234")};
    // An absent comment is sent as an empty cell, not as a string of length zero.
    if (comment.empty())
        row.cells[11].type = NetKit::kCellEmpty;
    return row;
}

void TestMasterServer::Handle(NetKit::Packet& packet)
{
    // Lets through just the range of database identifiers; connection notices and the like end
    // here.
    if (packet.data.empty() || packet.data[0] < NetKit::kIdDatabaseQuery || packet.data[0] > NetKit::kIdDatabaseRemoveRow)
        return;
    NetKit::DatabaseRequest request;
    if (!NetKit::ReadDatabaseRequest(packet.data.data(), packet.data.size(), request))
        return;
    m_Last = request;
    // Looked up without creating the table, so that a query can tell an unknown game type from an
    // empty one. The update case indexes the map itself, because it may have to create the table.
    const auto table = m_Tables.find(request.table);
    switch (request.identifier)
    {
    case NetKit::kIdDatabaseUpdateRow:
    {
        ++m_RowUpdates;
        std::vector<Row>& rows = m_Tables[request.table];
        // A request without a row ID, or with one not in this table, matches nothing and gets a
        // new row.
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const Row& r) { return request.hasRowId && r.id == request.rowId; });
        if (row == rows.end())
        {
            // The server picks the ID, counting from 1 across all tables, whatever ID the request
            // carried. The row starts at 0 updates and reaches 1 below, so its creation counts as
            // an update.
            rows.push_back(Row{m_NextId++, packet.systemAddress, {}, 0});
            // push_back may have moved the rows, so the old iterator cannot be used.
            row = rows.end() - 1;
        }
        row->cells = request.cells;
        ++row->updates;
        NetKit::BitStream reply;
        reply.Write<uint8_t>(200);
        // The host learns its row's ID from this reply and can name it in later updates or a
        // removal. It is sent for repeated updates as well.
        reply.Write<uint32_t>(row->id);
        m_Peer->Send(reply, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, packet.systemAddress, false);
        return;
    }
    case NetKit::kIdDatabaseRemoveRow:
        // Counts requests, not rows: an unknown table or ID still adds one. No reply is sent.
        ++m_Removals;
        if (table != m_Tables.end())
            std::erase_if(table->second, [&](const Row& r) { return r.id == request.rowId; });
        return;
    case NetKit::kIdDatabaseQuery:
    {
        ++m_Queries;
        // Applies to game types that no host has registered. A table whose rows were all removed
        // still exists and is answered with an empty list.
        if (table == m_Tables.end())
        {
            SendBytes(packet.systemAddress, {NetKit::kIdDatabaseUnknownTable});
            return;
        }
        std::vector<NetKit::TableRowToWrite> rows;
        for (const Row& row : table->second)
        {
            // MakeRow supplies the server's own cells, 0 to 3 and 12; the host's cells then
            // overwrite the middle.
            NetKit::TableRowToWrite out = MakeRow(row.id, "", "", 0, "");
            // The limit of 8 keeps a longer row from overwriting cell 12. If a host sent fewer
            // cells, the filler stays in the rest.
            for (size_t i = 0; i < row.cells.size() && i < 8; ++i)
                out.cells[4 + i] = row.cells[i];
            if (out.cells[11].type == NetKit::kCellString && out.cells[11].bytes.empty())
                out.cells[11].type = NetKit::kCellEmpty;
            rows.push_back(out);
        }
        SendBytes(packet.systemAddress, HostListReply(rows));
        return;
    }
    default:
        return;
    }
}

// ---- facilitator

void TestFacilitator::Handle(NetKit::Packet& packet)
{
    const uint8_t identifier = packet.data.empty() ? 0 : packet.data[0];
    if (identifier == NetKit::kIdNewIncomingConnection)
    {
        // Recorded when a peer links, so a target must have linked before anyone asks for it. A
        // GUID that links again replaces its old address.
        m_Linked[packet.guid.g] = packet.systemAddress;
        return;
    }
    if (identifier != NetKit::kIdNatOpenRequest)
        return;
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t skipped = 0;
    uint64_t target = 0;
    // The request is the identifier byte and a 64-bit GUID; a shorter one gets no answer.
    if (!in.Read(skipped) || !in.Read(target))
        return;
    const auto found = m_Linked.find(target);
    NetKit::BitStream out;
    if (found == m_Linked.end())
    {
        out.Write<uint8_t>(NetKit::kIdNatTargetNotConnected);
        out.Write<uint64_t>(target);
        m_Peer->Send(out, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, packet.systemAddress, false);
        return;
    }
    const auto introduce = [&](const NetKit::SystemAddress& to, uint64_t otherGuid, const NetKit::SystemAddress& other,
                               bool asked) {
        NetKit::BitStream notice;
        notice.Write<uint8_t>(NetKit::kIdNatConnectTo);
        notice.Write<uint64_t>(otherGuid);
        NetKit::Peer::WriteAddress(notice, other);
        // Tells the receiver its role: 1 for the peer that asked, 0 for the one being asked for.
        notice.Write<uint8_t>(asked ? 1 : 0);
        m_Peer->Send(notice, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
    };
    // Both sides must learn of each other. If A asks for B, A receives B's GUID and address with
    // 1, and B receives A's with 0.
    introduce(packet.systemAddress, target, found->second, true);
    introduce(found->second, packet.guid.g, packet.systemAddress, false);
}

// ---- proxy

void TestProxy::Inbound(const NetKit::SystemAddress& client, const uint8_t* bytes, size_t length)
{
    // Wraps a client's bytes as 135, the client's address, then the bytes, so that the server can
    // tell its clients apart behind one link. A server must have registered with 136 first, as
    // that sets the destination.
    NetKit::BitStream out;
    out.Write<uint8_t>(135);
    NetKit::Peer::WriteAddress(out, client);
    out.WriteBytes(bytes, length);
    m_Peer->Send(out, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_Server, false);
}

void TestProxy::Handle(NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    const uint8_t identifier = packet.data[0];
    const NetKit::SystemAddress& from = packet.systemAddress;
    switch (identifier)
    {
    case NetKit::kIdNewIncomingConnection:
        // Without this case the notice would fall to the default branch and be relayed to the
        // server.
        return;
    case 136:
    {
        // The latest server to ask becomes the destination for all client traffic.
        m_Server = from;
        NetKit::BitStream reply;
        reply.Write<uint8_t>(136);
        reply.Write<int32_t>(1);
        reply.Write<uint16_t>(relayPort);
        m_Peer->Send(reply, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, from, false);
        return;
    }
    case 134:
    {
        NetKit::BitStream in(packet.data.data(), packet.data.size());
        uint8_t skipped = 0;
        NetKit::SystemAddress client;
        // The header is 7 bytes, one of identifier and six of address, and at least one byte must
        // follow for there to be anything to relay.
        if (!in.Read(skipped) || !NetKit::Peer::ReadAddress(in, client) || packet.data.size() <= 7)
            return;
        // The header is removed, so the client receives the server's message as if it had come
        // directly.
        m_Peer->Send(packet.data.data() + 7, packet.data.size() - 7, NetKit::kHighPriority, NetKit::kReliableOrdered,
                     0, client, false);
        return;
    }
    case 132:
    {
        // [131][proxy version][protocol version] on behalf of the client.
        NetKit::BitStream request;
        request.Write<uint8_t>(131);
        request.Write<int32_t>(1);
        request.Write<int32_t>(1);
        Inbound(from, request.GetData(), request.GetNumberOfBytesUsed());
        return;
    }
    case 133:
        // Drops the leading 133 and relays what follows it; an unlisted identifier is relayed
        // whole by the default branch.
        Inbound(from, packet.data.data() + 1, packet.data.size() - 1);
        return;
    default:
        // Other packets from the server itself must not be wrapped and sent back to it as client
        // traffic.
        if (from == m_Server)
            return;
        Inbound(from, packet.data.data(), packet.data.size());
        return;
    }
}

// ---- connection tester

void TestConnectionTester::Handle(NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    const uint8_t identifier = packet.data[0];
    if (identifier == NetKit::kIdNatTypeDetectionRequest)
    {
        // When silent, the request is still counted by Pump but gets no answer, which lets a test
        // exercise the caller's timeout.
        if (!silent)
            SendBytes(packet.systemAddress, {NetKit::kIdNatTypeDetectionResult, natType});
        return;
    }
    if (identifier != 253 || silent)
        return;
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t skipped = 0;
    int32_t port = 0;
    if (!in.Read(skipped) || !in.Read(port))
        return;
    // The port test succeeds when a connection arrives at the port the request named; otherwise
    // 254 is sent over the existing link.
    if (connectIn)
        m_Peer->Connect("127.0.0.1", uint16_t(port), nullptr, 0);
    else
        SendBytes(packet.systemAddress, {254});
}
