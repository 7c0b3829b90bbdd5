#pragma once
// Outside servers of our own for the tests, over the kit on the loopback network (or UDP): a master
// server keeping one table per game type, a NAT facilitator, a relaying proxy and a connection
// tester. Each takes its port by binding port 0 and does its work when pumped.

#include "Platform/NetworkingKit/LightweightDatabase.h"
#include "Platform/NetworkingKit/Peer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TestServer
{
public:
    virtual ~TestServer() = default;
    // Binds any free port; false when the peer does not start.
    bool Start(std::unique_ptr<NetKit::Peer> peer, uint16_t maxConnections = 16);
    // Handles every packet waiting.
    void Pump();
    NetKit::Peer& GetPeer() const { return *m_Peer; }
    NetKit::SystemAddress GetAddress() const;
    uint16_t GetPort() const { return GetAddress().port; }
    // Raw bytes to a linked peer.
    bool SendBytes(const NetKit::SystemAddress& to, const std::vector<uint8_t>& bytes);
    size_t GetPacketCount(uint8_t identifier) const;

protected:
    virtual void Handle(NetKit::Packet& packet) = 0;
    std::unique_ptr<NetKit::Peer> m_Peer;
    std::map<uint8_t, size_t> m_Counts;
};

// Rows of 13 cells: 0 the owner's address, 1 its GUID, 2 and 3 creation and last-update times,
// 4 to 11 the host's eight cells by name, 12 the owner's GUID as text.
class TestMasterServer : public TestServer
{
public:
    struct Row
    {
        uint32_t id = 0;
        NetKit::SystemAddress owner;
        std::vector<NetKit::CellUpdate> cells; // the host's eight, in column order
        size_t updates = 0;
    };

    static const std::vector<NetKit::Table::Column>& Columns();
    // A table reply for the rows, as the server writes it (tests craft lists with it).
    static std::vector<uint8_t> HostListReply(const std::vector<NetKit::TableRowToWrite>& rows);
    static NetKit::TableRowToWrite MakeRow(uint32_t id, const std::string& name, const std::string& addressCell,
                                           double port, const std::string& comment);

    const std::map<std::string, std::vector<Row>>& GetTables() const { return m_Tables; }
    size_t GetRowUpdates() const { return m_RowUpdates; }
    size_t GetRemovals() const { return m_Removals; }
    size_t GetQueries() const { return m_Queries; }
    const NetKit::DatabaseRequest& GetLastRequest() const { return m_Last; }

protected:
    void Handle(NetKit::Packet& packet) override;

private:
    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextId = 1;
    size_t m_RowUpdates = 0;
    size_t m_Removals = 0;
    size_t m_Queries = 0;
    NetKit::DatabaseRequest m_Last;
};

// Introduces a client to the peer it names by GUID (both must be linked to the facilitator).
class TestFacilitator : public TestServer
{
protected:
    void Handle(NetKit::Packet& packet) override;

private:
    std::map<uint64_t, NetKit::SystemAddress> m_Linked;
};

// Relays between a server (which asks with 136) and its clients (which start with 132).
class TestProxy : public TestServer
{
public:
    uint16_t relayPort = 7000;
    const NetKit::SystemAddress& GetServer() const { return m_Server; }

protected:
    void Handle(NetKit::Packet& packet) override;

private:
    void Inbound(const NetKit::SystemAddress& client, const uint8_t* bytes, size_t length);

    NetKit::SystemAddress m_Server;
};

// Answers NAT type detection with `natType` (or not at all when `silent`), and a port test by
// connecting in (`connectIn`) or with 254.
class TestConnectionTester : public TestServer
{
public:
    uint8_t natType = 0;
    bool silent = false;
    bool connectIn = false;

protected:
    void Handle(NetKit::Packet& packet) override;
};
