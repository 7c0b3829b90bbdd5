#pragma once
// MasterServerInterface (class 155, manager 14): publishes a server on a master server and fetches
// the hosts of a game type. The master server keeps one table of the kit's lightweight database
// per game type, a host being one row. Registration and updates travel over the network manager's
// peer, so that the master server sees the game's own address; host-list queries use a peer of
// this interface. No serialized fields. Ticks right after the network manager. The script-facing
// calls belong to the script API, which this system lacks: the operations below are their C++
// form. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"

#include "Platform/NetworkingKit/LightweightDatabase.h"
#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NetKit
{
class Peer;
} // namespace NetKit

// One published host, as the scripting class of that name receives it.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid; // the host's GUID as text, which the master server adds to each row
};

class MasterServerInterface : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr uint32_t kNoRowId = 0xFFFFFFFFu;

    MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void PrepareForDestroy() override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Tests: a query peer of their own (the loopback backend); the constructor makes a UDP one.
    void SetQueryPeer(std::unique_ptr<NetKit::Peer> peer);
    NetKit::Peer* GetQueryPeer() const { return m_QueryPeer.get(); }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void RequeryHostList() { QueryHostList(m_GameType); }
    void ClearHostList() { m_HostList.clear(); }
    void CloseQueryConnection();
    // The query peer's packets and, through the network manager, those from the master server.
    void HandlePacket(NetKit::Packet& packet);

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    const NetKit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const NetKit::SystemAddress& address) { m_MasterServerAddress = address; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    uint32_t GetRowId() const { return m_RowId; }
    const std::vector<NetKit::CellUpdate>& GetHostCells() const { return m_HostCells; }
    const std::string& GetGameType() const { return m_GameType; }

    // Decodes a host-list reply (the bytes after the identifier) into `hosts`; the fuzzer's entry.
    void ReadHostList(const uint8_t* data, size_t length);

private:
    bool ResolveAddress();
    // Rebuilds the eight host cells when anything changed; true when they were rebuilt.
    bool RefreshHostCells();
    std::vector<std::string> InternalAddresses() const;
    // Connects the manager's peer to the master server when it is not; false when it was not
    // connected (the registration waits for the connection).
    bool EnsureRegistrationConnection();
    void SendRowUpdate(bool withRowId);
    void Redirect(NetKit::Packet& packet);
    void ReadMessage(NetKit::Packet& packet);
    void Send(const struct MessageIdentifier& message, int32_t parameter);

    std::unique_ptr<NetKit::Peer> m_QueryPeer;
    NetKit::LightweightDatabaseClient m_QueryClient;
    NetKit::LightweightDatabaseClient m_RegistrationClient;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    uint32_t m_RowId = kNoRowId;
    bool m_Registered = false;
    double m_LastUpdateTime = 0.0;
    NetKit::SystemAddress m_MasterServerAddress;
    uint8_t m_Prefix[3] = {2, 0, 0};
    int32_t m_UpdateRate = 10;
    std::vector<NetKit::CellUpdate> m_HostCells;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
    NetKit::Table m_Table;
};

MasterServerInterface* GetMasterServerInterfacePtr();
