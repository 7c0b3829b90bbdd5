/*
 * Runs one endpoint's connections as a small state machine driven by transport callbacks. Receive
 * pumps the transport, which reports connects, disconnects and frames back to this object; these
 * change the link table and queue packets, and Receive then hands out the oldest one. A link
 * carries data only after a handshake: the connecting side sends its GUID and password, the
 * listening side answers with a welcome or a refusal. Connection changes reach the caller as
 * one-byte packets in the same queue as data, after the plugins have seen them. Remote calls are
 * ordinary data packets that the caller passes to HandleRpcPacket itself.
 */
#include "Platform/NetworkingKit/Peer.h"

#include "Platform/NetworkingKit/Internal/Transport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <random>

namespace NetKit
{
namespace
{
// These values go out as the first byte of a frame, so both ends must agree on them; renumbering
// one breaks peers built with the old values.
enum Frame : uint8_t
{
    kFrameHello = 1,
    kFrameWelcome = 2,
    kFrameRefuse = 3,
    kFrameData = 4,
};

// Leads a relayed packet where a plain one has kIdRpc, so HandleRpcPacket rejects the packet while
// the relay prefix is still in front.
constexpr uint8_t kRelayIdentifier = 134;

PeerGuid MakeGuid()
{
    // Seeded once per process, so peers created one after another take successive draws from the
    // same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    PeerGuid guid;
    // Zero and all ones are never handed out. The loop draws only while the GUID holds one of
    // them, so it relies on a default PeerGuid starting at such a value.
    while (guid.g == 0 || guid.g == ~uint64_t(0))
        guid.g = generator();
    return guid;
}

// Least significant byte first on any host: 0x0102 is appended as 02 01 followed by six zero
// bytes.
void AppendU64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Inverse of AppendU64. The caller must have checked that eight bytes are there.
uint64_t ReadU64(const uint8_t* bytes)
{
    uint64_t value = 0;
    // Widening before the shift matters: a byte promoted to int could not be shifted by up to 56
    // bits.
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}
} // namespace

Peer::Peer(std::unique_ptr<Transport> transport) : m_Transport(std::move(transport)), m_Guid(MakeGuid()) {}

Peer::~Peer()
{
    if (m_Active)
        Shutdown(0);
    // Shutdown has already emptied the queue of an active peer; this frees packets put into an
    // inactive one through PushIncoming.
    for (Packet* packet : m_Incoming)
        delete packet;
    // Plugins are told but not deleted, as the peer does not own them.
    for (PluginInterface* plugin : m_Plugins)
        plugin->OnDetach(*this);
}

bool Peer::Startup(uint16_t maxConnections, int32_t, uint16_t port)
{
    if (m_Active)
        return false;
    if (!m_Transport->Start(port, maxConnections))
        return false;
    // State changes only after the transport has started, so a failed start leaves the peer
    // inactive and Startup can be tried again.
    m_MaxConnections = maxConnections;
    m_Active = true;
    return true;
}

// Begins an attempt and parks the password under the target address until OnTransportConnected
// picks it up for the hello frame.
bool Peer::Connect(const char* host, uint16_t port, const char* password, int32_t passwordLength,
                   int32_t attempts, int32_t attemptIntervalMs)
{
    if (!m_Active || host == nullptr)
        return false;
    SystemAddress target;
    // SetBinaryAddress parses dotted IPv4 text only and resolves no names, so this one name is
    // translated by hand.
    if (std::strcmp(host, "localhost") == 0)
        host = "127.0.0.1";
    if (!target.SetBinaryAddress(host))
        return false;
    target.port = port;
    // Any existing link counts here, even one still in its handshake; the caller gets an event and
    // true instead of a second attempt.
    if (FindLink(target) != nullptr)
    {
        QueueEvent(target, PeerGuid{}, kIdAlreadyConnected);
        return true;
    }
    // One attempt per address at a time, since the address is the only key that ties a password to
    // its connection.
    for (const auto& pending : m_PendingPasswords)
        if (pending.first == target)
            return false;
    std::string secret;
    // Copied by length, so a password may contain zero bytes.
    if (password != nullptr && passwordLength > 0)
        secret.assign(password, size_t(passwordLength));
    if (!m_Transport->Connect(target, attempts, attemptIntervalMs))
        return false;
    m_PendingPasswords.emplace_back(target, std::move(secret));
    return true;
}

void Peer::CloseConnection(const SystemAddress& target, bool notify)
{
    auto it = std::find_if(m_Links.begin(), m_Links.end(), [&](const Link& link) { return link.address == target; });
    if (it == m_Links.end())
        return;
    // The link goes before the transport is told, so a disconnect reported for it later finds
    // nothing and queues no event.
    m_Links.erase(it);
    m_Transport->Close(target, notify);
}

void Peer::Shutdown(uint32_t blockMs)
{
    if (!m_Active)
        return;
    // Dropping links and pending connects first keeps disconnects reported while the transport
    // stops from queueing events. Packets not yet received are discarded below, while plugins,
    // registered calls and the incoming password stay for the next Startup.
    m_Links.clear();
    m_PendingPasswords.clear();
    m_Transport->Stop(blockMs);
    m_Active = false;
    for (Packet* packet : m_Incoming)
        delete packet;
    m_Incoming.clear();
}

bool Peer::IsActive() const
{
    return m_Active;
}

int32_t Peer::NumberOfConnections() const
{
    // Links still in their handshake are left out, so they take up no place in the limit checked
    // for a new hello.
    return int32_t(std::count_if(m_Links.begin(), m_Links.end(), [](const Link& link) { return link.established; }));
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    const Link* link = FindLink(address);
    return link != nullptr && link->established;
}

void Peer::SetIncomingPassword(const char* password, int32_t length)
{
    m_IncomingPassword.clear();
    if (password != nullptr && length > 0)
        m_IncomingPassword.assign(password, size_t(length));
}

// The length is capacity on entry and full size on return. With an 8-byte password and *length 5,
// five bytes are copied and *length becomes 8, so the caller can tell it was cut. A null buffer
// just asks for the size, and no terminator is written.
void Peer::GetIncomingPassword(char* password, int32_t* length) const
{
    if (length == nullptr)
        return;
    const int32_t size = int32_t(m_IncomingPassword.size());
    if (password != nullptr)
        std::memcpy(password, m_IncomingPassword.data(), size_t(std::min(*length, size)));
    *length = size;
}

SystemAddress Peer::GetInternalID() const
{
    return m_Active ? m_Transport->LocalAddress() : kUnassignedSystemAddress;
}

bool Peer::Send(const BitStream& stream, Priority priority, Reliability reliability, int8_t channel,
                const SystemAddress& target, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, target, broadcast);
}

// Priority and channel have no effect here; only the reliability reaches the transport.
bool Peer::Send(const uint8_t* bytes, size_t length, Priority, Reliability reliability, int8_t,
                const SystemAddress& target, bool broadcast)
{
    if (!m_Active || length == 0)
        return false;
    if (!broadcast)
    {
        const Link* link = FindLink(target);
        return link != nullptr && link->established && SendFrame(target, kFrameData, bytes, length, reliability);
    }
    bool any = false;
    for (const Link& link : m_Links)
        if (link.established && link.address != target)
            any = SendFrame(link.address, kFrameData, bytes, length, reliability) || any;
    // With at most one established link there may be nobody left to reach once the target is
    // excluded, and that counts as success.
    return any || NumberOfConnections() <= 1;
}

// A single pump may queue several packets but each call returns one, so callers loop until null.
// The caller owns the result and gives it back through DeallocatePacket.
Packet* Peer::Receive()
{
    Pump();
    if (m_Incoming.empty())
        return nullptr;
    Packet* packet = m_Incoming.front();
    m_Incoming.pop_front();
    return packet;
}

void Peer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

void Peer::PushIncoming(const Packet& packet)
{
    // Goes straight into the queue, so plugins do not see it, unlike packets that pass through
    // Queue.
    m_Incoming.push_back(new Packet(packet));
}

void Peer::RegisterRpc(const char* name, RpcHandler handler, void* context)
{
    // Registering a name again replaces its handler. The context is kept as a bare pointer and
    // must stay valid while the entry exists.
    m_Rpcs[name] = RpcEntry{handler, context};
}

void Peer::UnregisterRpc(const char* name)
{
    m_Rpcs.erase(name);
}

bool Peer::WriteRpcPacket(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp)
{
    // The length has to fit the single byte written below. The check comes before any write, so a
    // refused name leaves the stream as it was.
    const size_t nameLength = std::strlen(name);
    if (nameLength == 0 || nameLength > 255)
        return false;
    out.Write<uint8_t>(kIdRpc);
    out.Write<uint8_t>(timestamp != nullptr ? 1 : 0);
    // The stamp field is present even when unused, which keeps the header size fixed apart from
    // the name: a call "Join" without parameters takes 1 + 1 + 8 + 1 + 4 + 4 = 19 bytes.
    out.Write<uint64_t>(timestamp != nullptr ? *timestamp : 0);
    out.Write<uint8_t>(uint8_t(nameLength));
    out.WriteBytes(name, nameLength);
    const uint32_t bits = parameters != nullptr ? uint32_t(parameters->GetNumberOfBitsUsed()) : 0u;
    out.Write<uint32_t>(bits);
    // Parameters travel as whole bytes while the count before them is in bits: 11 bits are sent as
    // 2 bytes, and the receiver ignores the last 5 bits.
    if (parameters != nullptr)
        out.WriteBytes(parameters->GetData(), parameters->GetNumberOfBytesUsed());
    return true;
}

bool Peer::Rpc(const char* name, const BitStream* parameters, Priority priority, Reliability reliability,
               int8_t channel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp)
{
    BitStream out;
    if (!WriteRpcPacket(out, name, parameters, timestamp))
        return false;
    return Send(out, priority, reliability, channel, target, broadcast);
}

bool Peer::RpcRelayed(const char* name, const BitStream* parameters, Priority priority, Reliability reliability,
                      int8_t channel, const SystemAddress& proxy, const SystemAddress& relayTo,
                      const uint64_t* timestamp)
{
    BitStream out;
    out.Write<uint8_t>(kRelayIdentifier);
    WriteAddress(out, relayTo);
    if (!WriteRpcPacket(out, name, parameters, timestamp))
        return false;
    return Send(out, priority, reliability, channel, proxy, false);
}

const char* Peer::HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender)
{
    // A view over the caller's bytes, not a copy; its length is given in bits.
    BitStream in(data, size_t(length) * 8, false);
    uint8_t identifier = 0, stamped = 0, nameLength = 0;
    uint64_t stamp = 0;
    if (!in.Read(identifier) || identifier != kIdRpc || !in.Read(stamped) || !in.Read(stamp) || !in.Read(nameLength) ||
        nameLength == 0)
        return "Malformed RPC packet";
    // Holds the longest name a one-byte length allows, 255, plus the terminator.
    char name[256];
    if (!in.ReadBytes(name, nameLength))
        return "Malformed RPC packet";
    name[nameLength] = '\0';
    uint32_t bits = 0;
    // The count comes from the sender, so it is held against what is really left; otherwise a
    // handler could read past the packet.
    if (!in.Read(bits) || size_t(bits) > in.GetNumberOfUnreadBits())
        return "Malformed RPC packet";
    auto it = m_Rpcs.find(name);
    if (it == m_Rpcs.end())
        return "RPC function is not registered";
    RpcParameters parameters;
    // Everything read so far is whole bytes, so the division is exact. The pointer leads into the
    // caller's packet, and a handler must copy what it wants to keep.
    parameters.input = data + in.GetReadOffset() / 8;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = stamped != 0 ? stamp : 0;
    parameters.functionName = it->first.c_str();
    parameters.recipient = this;
    parameters.context = it->second.context;
    it->second.handler(&parameters);
    return nullptr;
}

void Peer::AttachPlugin(PluginInterface* plugin)
{
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    // The order of attaching is the order in which Queue offers packets.
    m_Plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

void Peer::DetachPlugin(PluginInterface* plugin)
{
    auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (it == m_Plugins.end())
        return;
    m_Plugins.erase(it);
    plugin->OnDetach(*this);
}

void Peer::WriteAddress(BitStream& stream, const SystemAddress& address)
{
    stream.Write<uint32_t>(~address.binaryAddress);
    stream.Write<uint16_t>(address.port);
}

bool Peer::ReadAddress(BitStream& stream, SystemAddress& address)
{
    uint32_t word = 0;
    uint16_t port = 0;
    // Both fields are read before either is stored, so a short stream leaves the address
    // unchanged.
    if (!stream.Read(word) || !stream.Read(port))
        return false;
    address.binaryAddress = ~word;
    address.port = port;
    return true;
}

void Peer::Pump()
{
    if (m_Active)
        m_Transport->Pump(*this);
}

// Takes each packet past the plugins in turn; the first to return true ends its life here, and
// later plugins never see it. Plugins get it by non-const reference, so one may alter it for those
// after it.
void Peer::Queue(const SystemAddress& from, const PeerGuid& guid, std::vector<uint8_t> bytes)
{
    auto* packet = new Packet{from, guid, std::move(bytes)};
    for (PluginInterface* plugin : m_Plugins)
        if (plugin->OnReceive(*this, *packet))
        {
            delete packet;
            return;
        }
    m_Incoming.push_back(packet);
}

void Peer::QueueEvent(const SystemAddress& from, const PeerGuid& guid, uint8_t identifier)
{
    Queue(from, guid, std::vector<uint8_t>{identifier});
}

// The pointer leads into m_Links and is void once a link is added or removed.
Peer::Link* Peer::FindLink(const SystemAddress& address)
{
    for (Link& link : m_Links)
        if (link.address == address)
            return &link;
    return nullptr;
}

const Peer::Link* Peer::FindLink(const SystemAddress& address) const
{
    for (const Link& link : m_Links)
        if (link.address == address)
            return &link;
    return nullptr;
}

bool Peer::SendFrame(const SystemAddress& target, uint8_t frame, const uint8_t* bytes, size_t length,
                     Reliability reliability)
{
    // One buffer kept for every frame: a transport copies or sends the bytes before it returns.
    std::vector<uint8_t>& out = m_FrameBuffer;
    // The payload must not itself lie in this buffer, because it is emptied before the payload is
    // copied in.
    out.clear();
    out.reserve(length + 1);
    out.push_back(frame);
    out.insert(out.end(), bytes, bytes + length);
    return m_Transport->SendFrame(target, out.data(), out.size(), reliability);
}

void Peer::OnTransportConnected(const SystemAddress& address)
{
    if (FindLink(address) != nullptr)
        return;
    auto pending = std::find_if(m_PendingPasswords.begin(), m_PendingPasswords.end(),
                                [&](const auto& entry) { return entry.first == address; });
    Link link;
    link.address = address;
    // A pending password marks a connection this side asked for. Without one the link is incoming
    // and waits, not established, for the other side's hello.
    if (pending != m_PendingPasswords.end())
    {
        link.outgoing = true;
        std::vector<uint8_t> hello;
        AppendU64(hello, m_Guid.g);
        hello.insert(hello.end(), pending->second.begin(), pending->second.end());
        m_PendingPasswords.erase(pending);
        // The link is stored before the hello leaves, because OnTransportFrame drops frames from
        // addresses without a link and would lose the answer.
        m_Links.push_back(link);
        SendFrame(address, kFrameHello, hello.data(), hello.size(), kReliableOrdered);
        return;
    }
    m_Links.push_back(link);
}

void Peer::OnTransportDisconnected(const SystemAddress& address, bool notified)
{
    auto pending = std::find_if(m_PendingPasswords.begin(), m_PendingPasswords.end(),
                                [&](const auto& entry) { return entry.first == address; });
    if (pending != m_PendingPasswords.end())
    {
        m_PendingPasswords.erase(pending);
        QueueEvent(address, PeerGuid{}, kIdConnectionAttemptFailed);
        return;
    }
    auto it = std::find_if(m_Links.begin(), m_Links.end(), [&](const Link& link) { return link.address == address; });
    if (it == m_Links.end())
        return;
    // Copied because erasing destroys the original, and erased first so that a plugin seeing the
    // event already finds the address disconnected.
    const Link link = *it;
    m_Links.erase(it);
    if (link.established)
        QueueEvent(address, link.guid, notified ? kIdDisconnectionNotification : kIdConnectionLost);
    else if (link.outgoing)
        QueueEvent(address, PeerGuid{}, kIdConnectionAttemptFailed);
}

// Accepts a frame only in the state that expects it: data on established links, hello on incoming
// ones, welcome and refuse on outgoing ones still waiting. Anything else is dropped silently.
void Peer::OnTransportFrame(const SystemAddress& address, const uint8_t* bytes, size_t length)
{
    Link* link = FindLink(address);
    if (link == nullptr || length == 0)
        return;
    const uint8_t frame = bytes[0];
    ++bytes;
    --length;
    if (frame == kFrameData)
    {
        if (link->established && length > 0)
            Queue(address, link->guid, std::vector<uint8_t>(bytes, bytes + length));
        return;
    }
    if (frame == kFrameHello && !link->outgoing && !link->established && length >= 8)
    {
        // Whatever follows the 8-byte GUID is the password, possibly nothing: an 11-byte payload
        // carries a 3-byte password.
        const std::string offered(reinterpret_cast<const char*>(bytes + 8), length - 8);
        uint8_t refusal = 0;
        if (offered != m_IncomingPassword)
            refusal = kIdInvalidPassword;
        else if (NumberOfConnections() >= int32_t(m_MaxConnections))
            refusal = kIdNoFreeIncomingConnections;
        if (refusal != 0)
        {
            // The reason must go out before the close, which removes the link.
            SendFrame(address, kFrameRefuse, &refusal, 1, kReliableOrdered);
            CloseConnection(address, true);
            return;
        }
        link->guid.g = ReadU64(bytes);
        link->established = true;
        std::vector<uint8_t> welcome;
        AppendU64(welcome, m_Guid.g);
        SendFrame(address, kFrameWelcome, welcome.data(), welcome.size(), kReliableOrdered);
        QueueEvent(address, link->guid, kIdNewIncomingConnection);
        return;
    }
    if (frame == kFrameWelcome && link->outgoing && !link->established && length >= 8)
    {
        link->guid.g = ReadU64(bytes);
        link->established = true;
        QueueEvent(address, link->guid, kIdConnectionRequestAccepted);
        return;
    }
    if (frame == kFrameRefuse && link->outgoing && !link->established && length >= 1)
    {
        // Any reason other than a full peer is reported as a wrong password, so a remote byte
        // cannot put an arbitrary identifier into the queue.
        const uint8_t reason = bytes[0] == kIdNoFreeIncomingConnections ? kIdNoFreeIncomingConnections
                                                                       : kIdInvalidPassword;
        // Removing the link first means a later disconnect report adds no second failure event.
        CloseConnection(address, false);
        QueueEvent(address, PeerGuid{}, reason);
    }
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    if (!withPort)
        return text;
    // The address size already includes the terminator, and the 8 extra bytes cover the longest
    // suffix, ":65535".
    char withPortText[INET_ADDRSTRLEN + 8];
    std::snprintf(withPortText, sizeof(withPortText), "%s:%u", text, unsigned(port));
    return withPortText;
}

// Keeps the word in network byte order as inet_pton gives it. Bad or null text leaves the address
// untouched, and the port is never changed here.
bool SystemAddress::SetBinaryAddress(const char* text)
{
    in_addr address{};
    if (text == nullptr || inet_pton(AF_INET, text, &address) != 1)
        return false;
    binaryAddress = address.s_addr;
    return true;
}

std::string PeerGuid::ToString() const
{
    return std::to_string(g);
}
} // namespace NetKit
