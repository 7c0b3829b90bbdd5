/*
 * Publishes the running game as a row on a master server and fetches the rows of other hosts.
 * Registration goes out over the network manager's peer and waits for the connection if there is
 * none; the accepted packet in HandlePacket then repeats the call with the strings kept in the
 * members. Queries follow the same pattern over a peer owned here, with a pending flag of their
 * own. Both paths share the master server address and m_GameType, so a query for another type also
 * changes the type that later row updates name. NetworkUpdate drives the periodic updates and
 * drains the query peer.
 */
#include "Runtime/LegacyNetworking/MasterServerInterface.h"

#include "Runtime/LegacyNetworking/NetworkDefaultHosts.h"
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include "Platform/NetworkingKit/NetKitSockets.h"
#include "Platform/NetworkingKit/Peer.h"

#include <cstring>

ORVEX_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)

namespace
{
// Measured from the last row sent: after a send at 10.0 seconds, RegisterHost at 11.5 is ignored
// without a message and at 12.0 it runs.
constexpr double kRegistrationGuardSeconds = 2.0;
// An unregistered interface shuts its query peer down once this long has passed since the last
// QueryHostList call.
constexpr double kIdleQuerySeconds = 20.0;
constexpr size_t kAddressSlot = 16;
constexpr size_t kMaxInternalAddresses = 10;

constexpr uint8_t kMsgRowIdentifier = 200;
constexpr uint8_t kMsgRedirect = 201;
constexpr uint8_t kMsgMasterServerText = 202;

// The initializer runs during static initialization and hands over the class registration; the
// variable exists only to make that call happen.
const bool s_MasterServerInterfaceProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MasterServerInterface));
    return true;
}();

// Positions in m_HostCells, which RefreshHostCells must fill in this same order. In a host-list
// reply the same values sit four columns further on: the game name is cell 1 here and column 5
// there, the comment cell 7 and column 11.
enum HostCell
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIpAddress,
    kCellPort,
    kCellComment,
    kHostCellCount,
};

NetKit::CellUpdate Numeric(const char* name, double value)
{
    NetKit::CellUpdate cell;
    cell.columnName = name;
    cell.type = NetKit::kCellNumeric;
    cell.number = value;
    return cell;
}

NetKit::CellUpdate Bytes(const char* name, NetKit::CellType type, std::string bytes)
{
    NetKit::CellUpdate cell;
    cell.columnName = name;
    cell.type = type;
    cell.bytes = std::move(bytes);
    return cell;
}

// Logs through the network manager's levels when there is one.
template <class... Args> void Log(int level, const char* format, Args... args)
{
    // Looked up on each call, so with no manager the message is dropped instead of dereferencing
    // null.
    const NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // A message without arguments is text, not a format.
    if constexpr (sizeof...(Args) == 0)
    {
        if (level >= 2)
            manager->NetworkLogVerbose(nullptr, "%s", format);
        else
            manager->NetworkLog(nullptr, "%s", format);
    }
    else if (level >= 2)
        manager->NetworkLogVerbose(nullptr, format, args...);
    else
        manager->NetworkLog(nullptr, format, args...);
}

// A missing cell and a cell of another type both read as 0.0, so a caller that refuses zero, as
// ReadHostList does for the port, refuses these cases too.
double NumberOf(const NetKit::Table& table, size_t row, size_t column)
{
    const NetKit::Table::Cell* cell = table.GetCell(row, column);
    return cell != nullptr && cell->type == NetKit::kCellNumeric ? cell->number : 0.0;
}

bool HoldsText(const NetKit::Table& table, size_t row, size_t column)
{
    const NetKit::Table::Cell* cell = table.GetCell(row, column);
    return cell != nullptr && cell->type == NetKit::kCellString;
}

// Returns a copy of the bytes, so the text outlives the next decode into the table. A missing or
// non-string cell gives an empty string; callers that must tell that from empty text ask HoldsText
// first.
std::string TextOf(const NetKit::Table& table, size_t row, size_t column)
{
    const NetKit::Table::Cell* cell = table.GetCell(row, column);
    if (cell == nullptr || cell->type != NetKit::kCellString)
        return std::string();
    return std::string(table.GetBytes(*cell));
}

// Converting a double outside the range of int32_t is undefined behaviour, and these numbers come
// from the network, so both ends are clamped first. A fraction is cut toward zero: 3.9 gives 3,
// and 1e12 gives 2147483647.
int32_t ClampToInt(double value)
{
    // Only NaN compares unequal to itself; it would pass both range tests below and reach the
    // cast.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // The minimum is written as a subtraction because 2147483648 does not fit in an int, so the
    // negated literal would have a wider type.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(value);
}
} // namespace

MasterServerInterface::MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    m_QueryPeer = NetKit::CreateUdpPeer();
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    // The idle time-out counts from creation, not from zero, until the first query is made.
    m_LastQueryTime = NetworkRealTime();
}

MasterServerInterface::~MasterServerInterface() = default;

template <class TransferFunction> void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(MasterServerInterface)

void MasterServerInterface::PrepareForDestroy()
{
    // Both clients let go of their peers before the query peer is destroyed; the registration
    // client was attached to the network manager's peer, which this object does not own.
    m_QueryClient.Detach();
    m_RegistrationClient.Detach();
    m_QueryPeer.reset();
    Super::PrepareForDestroy();
}

void MasterServerInterface::SetQueryPeer(std::unique_ptr<NetKit::Peer> peer)
{
    // The client may still be attached to the old peer, which the assignment below destroys.
    m_QueryClient.Detach();
    m_QueryPeer = std::move(peer);
}

// Delivers a message with one integer to all game objects. For kMasterServerEvent the integer is 0
// for an empty game type, 1 for an empty game name, 2 for no running host, 3 for a row identifier
// received and 4 for a host list received.
void MasterServerInterface::Send(const MessageIdentifier& message, int32_t parameter)
{
    MessageData data;
    data.type = kMessageParameterInt;
    data.data = parameter;
    SendMessageToAllGameObjects(message, data);
}

bool MasterServerInterface::ResolveAddress()
{
    return ResolveDefaultEndpoint(m_MasterServerAddress, GetNetworkDefaultHosts().masterServer,
                                  "Cannot resolve master server address, you must be connected to the internet "
                                  "before using it or set the address to something accessible to you.");
}

// ---- registration

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // A registration waiting for its connection also blocks further calls, which is why
    // HandlePacket clears the flag before it calls here again.
    if (m_PendingRegister || NetworkRealTime() - m_LastUpdateTime < kRegistrationGuardSeconds)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        Send(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        Send(kMasterServerEvent, 1);
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // An own port of 0 counts as not running; the port is one of the published cells, and
    // ReadHostList refuses a row whose port is 0.
    if (manager == nullptr || manager->GetOwnPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        Send(kMasterServerEvent, 2);
        return;
    }
    // The strings are kept first: a registration waiting for its connection repeats with them.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // False means a connection is still being made or could not be started. In the first case this
    // method runs again from its top when the accepted packet arrives.
    if (!EnsureRegistrationConnection())
        return;
    // The result is ignored on purpose of an explicit registration: the row is sent even if no
    // cell changed, unlike in SendHostUpdate. The cells must be built before the log line below
    // indexes them.
    RefreshHostCells();
    m_LastUpdateTime = NetworkRealTime();
    SendRowUpdate(false);
    Log(2,
        "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
        "\"%s\"",
        m_HostCells[kCellNat].number != 0.0 ? "" : "non-", m_GameName.c_str(),
        int(m_HostCells[kCellConnectedPlayers].number), int(m_HostCells[kCellPlayerLimit].number),
        m_HostCells[kCellPasswordProtected].number != 0.0 ? "password protected" : "not password protected",
        m_Comment.c_str());
    // Set as soon as the row is sent, without waiting for the identifier that message 200 brings.
    // From here on NetworkUpdate sends the periodic updates.
    m_Registered = true;
}

// True only when a row can be sent at once. A successful Connect merely starts the attempt, so
// that path also answers false and leaves m_PendingRegister set until HandlePacket sees the
// outcome.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    NetKit::Peer& peer = manager->GetPeer();
    m_RegistrationClient.Attach(peer);
    ResolveAddress();
    if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress))
        return true;
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!peer.Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        Send(kFailedToConnectToMasterServer, -5);
        return false;
    }
    Log(1, "Attempting to connect to master server at %s:%d", host.c_str(), int(m_MasterServerAddress.port));
    m_PendingRegister = true;
    return false;
}

std::vector<std::string> MasterServerInterface::InternalAddresses() const
{
    std::vector<std::string> addresses;
    std::vector<NetKit::NetworkInterface> interfaces;
    if (!NetKit::ListNetworkInterfaces(interfaces))
    {
        PrintConsole("Error getting interface addresses\n");
        return addresses;
    }
    for (const NetKit::NetworkInterface& entry : interfaces)
    {
        if (!entry.up || !entry.hasIPv4)
            continue;
        char text[32] = {};
        if (!NetKit::AddressToText(entry.binaryAddress, text, sizeof(text)))
        {
            PrintConsole("%s: inet_ntop failed!\n", entry.name.c_str());
            continue;
        }
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        addresses.emplace_back(text);
        if (addresses.size() == kMaxInternalAddresses)
            break;
    }
    return addresses;
}

// Needs an existing network manager, since it takes a reference; both callers test the pointer
// first. The new values are computed before the comparison, so an unchanged host keeps its old
// cells.
bool MasterServerInterface::RefreshHostCells()
{
    const NetworkManager& manager = GetNetworkManager();
    const std::vector<std::string> addresses = InternalAddresses();
    if (addresses.empty())
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::string slots(addresses.size() * kAddressSlot, '\0');
    for (size_t i = 0; i < addresses.size(); ++i)
        std::memcpy(&slots[i * kAddressSlot], addresses[i].data(), std::min(addresses[i].size(), kAddressSlot));
    // The player running the server is not among the manager's connections, so one is added to
    // both count and limit unless the server is dedicated: 3 connected of 7 allowed is published
    // as 4 of 8.
    const double self = m_DedicatedServer ? 0.0 : 1.0;
    const double nat = manager.GetNatEnabled() ? 1.0 : 0.0;
    const double players = double(manager.GetPlayerCount()) + self;
    const double limit = double(manager.GetConnectionLimit()) + self;
    const double password = manager.HasIncomingPassword() ? 1.0 : 0.0;
    const double port = double(manager.GetOwnPort());

    if (m_HostCells.size() == kHostCellCount)
    {
        const auto& cells = m_HostCells;
        // An empty game name, address list or comment never counts as unchanged, so a host without
        // a comment is rebuilt, and sent again, at every update.
        const bool unchanged = !cells[kCellGameName].bytes.empty() && cells[kCellGameName].bytes == m_GameName &&
                               cells[kCellNat].number == nat && cells[kCellConnectedPlayers].number == players &&
                               cells[kCellPlayerLimit].number == limit &&
                               cells[kCellPasswordProtected].number == password && cells[kCellPort].number == port &&
                               !cells[kCellIpAddress].bytes.empty() && cells[kCellIpAddress].bytes == slots &&
                               !cells[kCellComment].bytes.empty() && cells[kCellComment].bytes == m_Comment;
        if (unchanged)
            return false;
    }
    // The order of these calls must follow HostCell, because the comparison above and the log in
    // RegisterHost read the cells by index.
    m_HostCells.clear();
    m_HostCells.push_back(Numeric("NAT", nat));
    m_HostCells.push_back(Bytes("Game name", NetKit::kCellString, m_GameName));
    m_HostCells.push_back(Numeric("Connected players", players));
    m_HostCells.push_back(Numeric("Player limit", limit));
    m_HostCells.push_back(Numeric("Password protected", password));
    m_HostCells.push_back(Bytes("IP address", NetKit::kCellBinary, std::move(slots)));
    m_HostCells.push_back(Numeric("Port", port));
    m_HostCells.push_back(Bytes("Comment", NetKit::kCellString, m_Comment));
    return true;
}

// With a row identifier the update names the row to change; without one a null pointer is passed
// in its place. m_GameType selects the table, and the cells must have been refreshed by the
// caller.
void MasterServerInterface::SendRowUpdate(bool withRowId)
{
    m_RegistrationClient.UpdateRow(m_Prefix, m_GameType, nullptr, 1, withRowId ? &m_RowId : nullptr, m_HostCells,
                                   m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    if (GetNetworkManagerPtr() == nullptr || !EnsureRegistrationConnection())
        return;
    // Returning here leaves m_LastUpdateTime alone, so once the interval has run out NetworkUpdate
    // asks again each tick and the next change goes out at once.
    if (!RefreshHostCells())
        return;
    m_LastUpdateTime = NetworkRealTime();
    // No identifier has arrived yet, so the row cannot be named.
    if (m_RowId == kNoRowId)
    {
        SendRowUpdate(false);
        Log(1, "Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        Log(1, "Sent host update to master server with identifier %d", int(m_RowId));
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && manager->GetPeer().IsConnected(m_MasterServerAddress))
    {
        m_RegistrationClient.Attach(manager->GetPeer());
        // The removal needs the game type and the row identifier, so it must come before the
        // members are cleared below. Without a connection only the local state is reset.
        m_RegistrationClient.RemoveRow(m_GameType, nullptr, m_RowId, m_MasterServerAddress);
        if (manager->IsServer())
            m_RegistrationClient.Detach();
    }
    m_RowId = kNoRowId;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// ---- host lists

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped before any early return, so even a call that is ignored or refused postpones the
    // idle shutdown.
    m_LastQueryTime = NetworkRealTime();
    if (m_PendingQuery || m_QueryPeer == nullptr)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    // An open connection is reused and the query leaves at once; otherwise the query is sent by
    // the second call, made when the connection is accepted.
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.Attach(*m_QueryPeer);
        m_QueryClient.QueryTable(m_Prefix, m_GameType, nullptr, {}, {}, m_MasterServerAddress);
        return;
    }
    // The peer is inactive at first and again after an idle shutdown or CloseQueryConnection, so
    // it is started on demand, here for a single connection.
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, 0))
    {
        Send(kFailedToConnectToMasterServer, -2);
        return;
    }
    m_QueryClient.Attach(*m_QueryPeer);
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
    {
        if (m_QueryPeer->NumberOfConnections() >= int32_t(m_QueryPeer->GetMaximumNumberOfPeers()))
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            Send(kFailedToConnectToMasterServer, -3);
        }
        return;
    }
    // Pending only once the connect is under way: a failed start must not block every later query.
    m_PendingQuery = true;
}

// The peer is shut down but kept, so a later QueryHostList can start it again. m_PendingQuery is
// not touched; Redirect clears it itself.
void MasterServerInterface::CloseQueryConnection()
{
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(200);
    m_QueryClient.Detach();
}

void MasterServerInterface::ReadHostList(const uint8_t* data, size_t length)
{
    // Cleared before decoding, so a reply that cannot be decoded leaves an empty list and not the
    // previous one.
    m_HostList.clear();
    if (!m_Table.Decode(data, length))
        return;
    for (size_t row = 0; row < m_Table.GetRowCount(); ++row)
    {
        const NetKit::Table::Cell* addressCell = m_Table.GetCell(row, 9);
        // The name and the GUID must be strings, the addresses non-empty binary and the port a
        // number other than 0. A row that fails is skipped and the rest are still read. A missing
        // comment is accepted and becomes empty text.
        if (!HoldsText(m_Table, row, 5) || addressCell == nullptr || addressCell->type != NetKit::kCellBinary ||
            addressCell->length == 0 || NumberOf(m_Table, row, 10) == 0.0 || !HoldsText(m_Table, row, 12))
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = ClampToInt(NumberOf(m_Table, row, 4));
        // The type is taken from the last request because the reply's rows are not asked for it,
        // while the numbers are clamped as they may hold any double.
        host.gameType = m_GameType;
        host.gameName = TextOf(m_Table, row, 5);
        host.connectedPlayers = ClampToInt(NumberOf(m_Table, row, 6));
        host.playerLimit = ClampToInt(NumberOf(m_Table, row, 7));
        host.passwordProtected = NumberOf(m_Table, row, 8) != 0.0;
        host.port = ClampToInt(NumberOf(m_Table, row, 10));
        host.comment = TextOf(m_Table, row, 11);
        host.guid = TextOf(m_Table, row, 12);
        const std::string_view slots = m_Table.GetBytes(*addressCell);
        // A size that is not a whole number of slots, such as 20 bytes, is reported and no address
        // is read, but the host still enters the list with an empty ip.
        if (slots.size() % kAddressSlot != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f",
                                     double(slots.size()))
                            .c_str());
        else
            for (size_t offset = 0; offset < slots.size(); offset += kAddressSlot)
            {
                // A slot's text ends at its 16th byte whether or not it holds a terminator.
                const std::string_view slot = slots.substr(offset, kAddressSlot);
                // Without a terminator find gives npos, and substr then takes the whole slot.
                const size_t end = slot.find('\0');
                const std::string_view text = slot.substr(0, end);
                // An empty slot ends the list; slots after it are not read.
                if (text.empty())
                    break;
                host.ip.emplace_back(text);
            }
        m_HostList.push_back(std::move(host));
    }
}

// ---- packets

void MasterServerInterface::HandlePacket(NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    // The first byte selects the message; the empty packet was refused above, so it exists.
    const uint8_t identifier = packet.data[0];
    const std::string from = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManagerPtr();
    switch (identifier)
    {
    case NetKit::kIdConnectionRequestAccepted:
        Log(1, "Connected to master server at %s", from.c_str());
        if (m_PendingRegister)
        {
            // Cleared first, since RegisterHost returns at once while it is set. The strings are
            // passed as copies so that the parameters do not refer to the members the call
            // assigns.
            m_PendingRegister = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            // QueryHostList likewise does nothing while a query is pending. Now that the peer is
            // connected, it sends the query itself.
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        break;
    case NetKit::kIdConnectionAttemptFailed:
        ErrorString(FormatString("Failed to connect to master server at %s", from.c_str()).c_str());
        Send(kFailedToConnectToMasterServer, 15);
        m_PendingRegister = false;
        m_Registered = false;
        break;
    case NetKit::kIdAlreadyConnected:
        ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                    "abrupt disconnection.");
        Send(kFailedToConnectToMasterServer, 16);
        m_PendingQuery = false;
        break;
    case NetKit::kIdDisconnectionNotification:
        Log(1, "Disconnected from master server");
        Send(kDisconnectedFromMasterServer, 19);
        m_PendingQuery = false;
        break;
    case NetKit::kIdConnectionLost:
        if (manager != nullptr && manager->IsServer())
        {
            Log(1, "Lost connection to master server, reconnecting and resending host info");
            // The flags are reset before SendHostUpdate because that call starts a new connection
            // and sets m_PendingRegister again; resetting them afterwards would lose the waiting
            // registration.
            m_PendingRegister = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            Send(kDisconnectedFromMasterServer, 20);
            m_PendingQuery = false;
        }
        break;
    case NetKit::kIdConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        Send(kFailedToConnectToMasterServer, 22);
        break;
    case NetKit::kIdDatabaseQueryReply:
        Log(1, "Incoming host list query response from master server.");
        // The identifier byte is skipped; the rest is the encoded table. The list is filled before
        // the event goes out, so a handler can read it at once.
        ReadHostList(packet.data.data() + 1, packet.data.size() - 1);
        Send(kMasterServerEvent, 4);
        break;
    case NetKit::kIdDatabaseUnknownTable:
        ErrorString("Unkown game type");
        break;
    case NetKit::kIdDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        break;
    case kMsgRowIdentifier:
    {
        NetKit::BitStream in(packet.data.data(), packet.data.size());
        uint8_t skipped = 0;
        uint32_t rowId = 0;
        if (!in.Read(skipped) || !in.Read(rowId))
        {
            ErrorString(FormatString("Malformed message %d from %s", int(identifier), from.c_str()).c_str());
            break;
        }
        Log(1, "Received identifier %u from master server", rowId);
        Send(kMasterServerEvent, 3);
        // From now on SendHostUpdate names this row in its updates, and UnregisterHost passes it
        // for removal.
        m_RowId = rowId;
        break;
    }
    case kMsgRedirect:
        Redirect(packet);
        break;
    case kMsgMasterServerText:
        ReadMessage(packet);
        break;
    default:
        ErrorString(FormatString("Unknown message from master server (%s) %d", from.c_str(), int(identifier)).c_str());
        break;
    }
}

void MasterServerInterface::ReadMessage(NetKit::Packet& packet)
{
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t length = 0;
    // A length beyond the bytes left, or negative, is refused: nothing is read.
    if (!in.Read(identifier) || !in.Read(length) || length < 0 || size_t(length) > in.GetNumberOfUnreadBits() / 8)
    {
        ErrorString(FormatString("Malformed message %d from %s", int(kMsgMasterServerText),
                                 packet.systemAddress.ToString().c_str())
                        .c_str());
        return;
    }
    if (length == 0)
        return;
    // The string gets its full size before the read writes into it; the check above has made sure
    // that many bytes are left. The text is logged as an argument, so percent signs in it are
    // harmless, and it ends at its first zero byte.
    std::string text(size_t(length), '\0');
    in.ReadBytes(text.data(), text.size());
    LogString(FormatString("Message from master server: %s", text.c_str()).c_str());
}

void MasterServerInterface::Redirect(NetKit::Packet& packet)
{
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    NetKit::SystemAddress master, facilitator;
    // Both addresses must be read before anything changes, so a cut-off message leaves the current
    // master server and facilitator in place.
    if (!in.Read(identifier) || !NetKit::Peer::ReadAddress(in, master) || !NetKit::Peer::ReadAddress(in, facilitator))
    {
        ErrorString(FormatString("Malformed message %d from %s", int(kMsgRedirect),
                                 packet.systemAddress.ToString().c_str())
                        .c_str());
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Copied before the member is overwritten: the manager is told the old address, and a server
    // closes its connection to it below.
    const NetKit::SystemAddress previous = m_MasterServerAddress;
    if (manager != nullptr)
    {
        manager->SetFacilitatorAddress(facilitator);
        manager->SetPreviousMasterServerAddress(previous);
    }
    m_MasterServerAddress = master;
    // The registration belonged to the previous master server, so it no longer counts as pending
    // or done; a server connects again through SendHostUpdate.
    m_PendingRegister = false;
    m_Registered = false;
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer().CloseConnection(previous, true);
        Log(1, "Redirecting master server host updates to %s", master.ToString().c_str());
        Log(1, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    Log(1, "Redirecting master server host list queries to %s", master.ToString().c_str());
    Log(1, "Changing facilitator location to %s", facilitator.ToString().c_str());
    CloseQueryConnection();
    // A query waiting on the closed connection would otherwise make the call below return without
    // doing anything.
    m_PendingQuery = false;
    QueryHostList(std::string(m_GameType));
}

// ---- the tick

void MasterServerInterface::NetworkUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    const double now = NetworkRealTime();
    // An update rate of 0 or less turns periodic updates off, and a name shorter than two
    // characters gets none. While a registration is pending no second connection attempt is
    // started from here.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > double(m_UpdateRate) && m_GameName.size() >= 2 &&
        !m_PendingRegister)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_PendingRegister && now - m_LastQueryTime > kIdleQuerySeconds)
        m_QueryPeer->Shutdown(50);
    // Handling a packet can send messages to game objects, whose code may drop the query peer, so
    // it is tested again before each use. A packet whose peer is gone is deleted directly.
    while (m_QueryPeer != nullptr)
    {
        NetKit::Packet* packet = m_QueryPeer->Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
        if (m_QueryPeer != nullptr)
            m_QueryPeer->DeallocatePacket(packet);
        else
            delete packet;
    }
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    // The peer object survives the shutdown, and the members below return to their initial values,
    // so that a later run starts with no pending request that would block its first registration
    // or query.
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(100);
    m_QueryClient.Detach();
    m_HostList.clear();
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_RowId = kNoRowId;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

// The cast gives null when the manager slot is empty or holds an object of another class, so
// callers must test the result.
MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_cast<MasterServerInterface*>(ManagerPtrByIndex(kManagerIndexMasterServerInterface));
}
