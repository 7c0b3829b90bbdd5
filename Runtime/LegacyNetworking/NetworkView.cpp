/*
 * Keeps one observed component in step across the network. To send, SendState sorts the players in
 * scope into those due a first full state and those due an update, PackState writes a header and
 * the values, and SendStateTo picks the route. ReceiveState runs the same serializer in the
 * reading direction, so both ends must agree on the order of values. Delta mode packs against the
 * last sent state and unpacks against the last received one, so an initial state (128) must arrive
 * before updates (127). The view joins the manager's lists on loading and leaves them before
 * destruction.
 */
#include "Runtime/LegacyNetworking/NetworkView.h"

#include "Runtime/LegacyNetworking/Internal/NetworkTransfers.h"
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/ObjectModel/AnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include "Platform/NetworkingKit/Peer.h"

#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(NetworkView)

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kAnimationClassID = 111;
constexpr TransferMetaFlags kMetaFlagNetworkViewID = TransferMetaFlags(16);

// The manager is looked up at each call since it may not exist yet; without one the name is
// dropped.
void RegisterRpcNameWithManager(const char* name)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRpcName(name);
}

const bool s_NetworkViewProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{NetworkView::kClassID, &NetworkView::RegisterClass,
                                                     &NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass});
    return true;
}();

// Group 3 gives 1 << 3 = 8. A group outside 0 to 31 gives 0, which matches no send mask, so the
// server sends such a view's state to nobody.
uint32_t ViewGroupBit(int32_t group)
{
    return group >= 0 && group < 32 ? 1u << uint32_t(group) : 0u;
}

void SetBit(std::vector<bool>& bits, int32_t index, bool value)
{
    if (index < 0)
        return;
    if (size_t(index) >= bits.size())
        bits.resize(size_t(index) + 1, false);
    bits[size_t(index)] = value;
}
} // namespace

NetworkView::NetworkView(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void NetworkView::InitializeClass()
{
    SetRpcRegistrationHook(&RegisterRpcNameWithManager);
}

void NetworkView::CleanupClass()
{
    SetRpcRegistrationHook(nullptr);
}

NetworkView::~NetworkView() = default;

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    // Of the view's own fields only the settings pass through here. The scope list, the
    // initial-state flags, the last states and the owner address are built up at run time.
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kMetaFlagNetworkViewID);
}
ORVEX_IMPLEMENT_TRANSFER(NetworkView)

void NetworkView::PrepareForDestroy()
{
    // Both lists must let go of the view before the base class tears it down. With the pointer
    // cleared, a later RemoveFromManager finds no manager and does nothing.
    if (m_Manager != nullptr)
    {
        m_Manager->RemoveActiveView(*this);
        m_Manager->RemoveFromAllViews(*this);
    }
    m_Manager = nullptr;
    Super::PrepareForDestroy();
}

// Unlike PrepareForDestroy, this drops the pointer without touching the manager's lists.
// AfterLoad, AddToManager and SetViewID look the manager up again when they find it null.
void NetworkView::ForgetManager()
{
    m_Manager = nullptr;
}

void NetworkView::AfterLoad(int mode)
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    Super::AfterLoad(mode);
    if (m_Manager == nullptr)
        return;
    m_Manager->AddToAllViews(*this);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && !IsWorldPlaying())
        m_Manager->CheckSceneViewID(*this);
    if ((mode & 1) != 0 && m_ViewID.IsSceneID())
        m_ViewID.levelPrefix = uint32_t(m_Manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Super::Reset();
    // A view that observes nothing falls back to its own object's Transform, so it has something
    // to send; an existing choice is kept.
    if (GetObserved() == nullptr && GetGameObjectPtr() != nullptr)
        m_Observed = PPtr<Component>(GetGameObjectPtr()->GetTransform().GetInstanceID());
}

void NetworkView::AddToManager()
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    if (m_Manager != nullptr)
        m_Manager->AddActiveView(*this, m_StateSynchronization != kNetworkSyncOff);
}

void NetworkView::RemoveFromManager()
{
    if (m_Manager != nullptr)
        m_Manager->RemoveActiveView(*this);
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    // A view already added is passed to the manager again to hand over the new flag; one not yet
    // added does so later in AddToManager.
    if (IsAddedToManager() && m_Manager != nullptr)
        m_Manager->AddActiveView(*this, mode != kNetworkSyncOff);
}

// The object is resolved from its instance ID at each call, so no pointer is held to something
// that may be destroyed. Callers have to test for null.
Object* NetworkView::GetObserved() const
{
    return PPtrDereferenceOrLoad(m_Observed.GetInstanceID());
}

void NetworkView::SetObserved(Object* observed)
{
    m_Observed = PPtr<Component>(observed != nullptr ? observed->GetInstanceID() : 0);
}

// The owner address follows from the ID. An ID of this machine gets its own address, the server
// asks the allocator which player owns the ID, and a client stores the empty address for other
// IDs. Without a manager only the ID is stored.
void NetworkView::SetViewID(const NetworkViewID& id)
{
    if (m_Manager == nullptr)
        m_Manager = GetNetworkManagerPtr();
    if (m_Manager != nullptr)
    {
        m_Manager->NetworkLogVerbose(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                                     m_ViewID.ToString().c_str(), id.ToString().c_str());
        if (m_Manager->IsMyViewID(id))
            m_OwnerAddress = m_Manager->GetOwnAddress();
        else if (m_Manager->IsServer())
            m_OwnerAddress = m_Manager->GetPlayerAddress(m_Manager->GetViewIDAllocator().FindOwner(id));
        else
            m_OwnerAddress = NetKit::SystemAddress{0, 0};
        GrowScope(m_Manager->GetInitIndexCount());
    }
    m_ViewID = id;
}

// New indices start in scope: a list of 2 grown to 5 gets true at 2, 3 and 4. Existing entries
// keep their value, and a smaller count changes nothing.
void NetworkView::GrowScope(int32_t count)
{
    if (count > 0 && size_t(count) > m_Scope.size())
        m_Scope.resize(size_t(count), true);
}

// An index beyond the list counts as in scope and is recorded as such, which is why the method is
// not const. A negative index is out of scope, so SendState skips such a player.
bool NetworkView::IsInScope(int32_t initIndex)
{
    if (initIndex < 0)
        return false;
    if (size_t(initIndex) >= m_Scope.size())
    {
        m_Scope.resize(size_t(initIndex) + 1, true);
        return true;
    }
    return m_Scope[size_t(initIndex)];
}

void NetworkView::SetScope(int32_t initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    // This has to be read before SetBit, which grows the list and would make the answer false for
    // every index.
    const bool grew = size_t(initIndex) >= m_Scope.size();
    SetBit(m_Scope, initIndex, inScope);
    if (m_Manager != nullptr)
        m_Manager->NetworkLog(this, grew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                              initIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

void NetworkView::SetInitialStateSent(int32_t initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    if (size_t(initIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent[size_t(initIndex)] = sent;
        if (m_Manager != nullptr)
            m_Manager->NetworkLog(this, "Initial state being sent to index %d", initIndex);
    }
    else if (sent)
        SetBit(m_InitialStateSent, initIndex, true);
}

bool NetworkView::GetInitialStateSent(int32_t initIndex) const
{
    return initIndex >= 0 && size_t(initIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(initIndex)];
}

// With the flags gone, SendState treats each player as new and starts with a full state again.
void NetworkView::ClearInitialState()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = NetKit::SystemAddress{0, 0};
}

namespace
{
// The script packs and applies its own state: its OnSerializeNetworkView gets a BitStream that
// lends it the packer for the call (and not after: a kept stream raises), and the message info.
void SerializeScript(MonoBehaviour& script, NetworkStatePacker& packer, const NetworkMessageInfo& info)
{
    GameObject* gameObject = script.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || script.GetInstance() == nullptr ||
        script.GetScriptCache() == nullptr)
        return;
    ScriptingMethodPtr method = script.GetMethod(kSerializeNetView);
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (method == nullptr || common == nullptr || common->bitStream == nullptr)
        return;
    ScriptingFieldPtr packerField = ScriptingClassGetFieldByName(common->bitStream, "m_Ptr");
    ScriptingObjectPtr stream = packerField != nullptr ? ScriptingObjectNew(common->bitStream) : nullptr;
    if (stream == nullptr)
        return;
    // The packer's address is written straight into the memory of the managed object, at the
    // offset of m_Ptr, so that field must be pointer-sized.
    void*& lent = *reinterpret_cast<void**>(reinterpret_cast<char*>(stream) + ScriptingFieldGetOffset(packerField));
    lent = &packer;
    ScriptingInvocation invocation(method, script.GetInstance());
    invocation.m_LogObject = script.GetInstanceID();
    invocation.m_Arguments.AddObject(stream);
    // The message info goes only to a method declared with two parameters, since the argument
    // count has to fit the declaration. The script works from a copy, so changes it makes don't
    // reach the caller's info.
    NetworkMessageInfo copy = info;
    if (ScriptingMethodParamCount(method) == 2)
        invocation.m_Arguments.AddStruct(&copy);
    invocation.InvokeSimple();
    lent = nullptr;
}
} // namespace

// One routine serves both directions, so the order of the calls on the packer is the message
// layout; changing it on one side breaks the other. False means that nothing is observed or the
// type is unsupported. A failed read of a supported type still returns true and shows only in
// packer.Succeeded().
bool NetworkView::SerializeObserved(NetworkStatePacker& packer, const NetworkMessageInfo& info, bool reading)
{
    Object* observed = GetObserved();
    if (observed == nullptr)
        return false;
    if (observed->IsDerivedFromClassID(kRigidbodyClassID))
    {
        IPhysics* physics = GetPhysicsModule();
        RigidbodyState state{};
        auto& body = static_cast<Rigidbody&>(*observed);
        if (physics != nullptr && !reading)
            physics->GetRigidbodyState(body, state);
        NetworkSerializeVector3(packer, state.position, 0.00001f);
        NetworkSerializeQuaternion(packer, state.rotation, 0.0001f);
        NetworkSerializeVector3(packer, state.velocity, 0.00001f);
        NetworkSerializeVector3(packer, state.angularVelocity, 0.00001f);
        // A message cut short must not leave the body half updated, so the state is applied only
        // when all four values were read.
        if (physics != nullptr && reading && packer.Succeeded())
            physics->SetRigidbodyState(body, state);
        return true;
    }
    if (observed->IsDerivedFromClassID(Transform::kClassID))
    {
        auto& transform = static_cast<Transform&>(*observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        NetworkSerializeVector3(packer, position, 0.00001f);
        NetworkSerializeQuaternion(packer, rotation, 0.0001f);
        NetworkSerializeVector3(packer, scale, 0.00001f);
        if (reading && packer.Succeeded())
            transform.SetLocalTRS(position, rotation, scale);
        return true;
    }
    if (observed->IsDerivedFromClassID(kAnimationClassID))
    {
        IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
        if (provider == nullptr)
            return true;
        // The count comes from the local component and isn't part of the message, so sender and
        // receiver must have the same number of states or the reads run out of step. A negative
        // count is taken as none.
        const int32_t count = provider->GetStateCount(*observed);
        std::vector<AnimationStateNetworkRecord> states(size_t(count > 0 ? count : 0));
        if (!reading && !states.empty())
            provider->ReadStates(*observed, states.data(), int32_t(states.size()));
        for (AnimationStateNetworkRecord& state : states)
        {
            NetworkSerializeBool(packer, state.enabled);
            NetworkSerializeFloat(packer, state.weight, 0.01f);
            NetworkSerializeFloat(packer, state.time, 0.01f);
        }
        if (reading && packer.Succeeded() && !states.empty())
            provider->WriteStates(*observed, states.data(), int32_t(states.size()));
        return true;
    }
    if (observed->IsDerivedFromClassID(MonoBehaviour::kClassID))
    {
        SerializeScript(static_cast<MonoBehaviour&>(*observed), packer, info);
        return true;
    }
    if (reading)
        ErrorStringObject("Network View synchronization error. Received packet but the observed class is not "
                          "supported as a synchronization type",
                          GetInstanceID());
    else
        ErrorStringObject(FormatString("Network View synchronization of  %s is not supported. Pack the state "
                                       "manually from a script.",
                                       observed->GetClassName())
                              .c_str(),
                          GetInstanceID());
    return false;
}

// Writes the timestamp, identifier and view ID, then the observed state relative to base; an empty
// base is passed on as null. newState, if given, receives the state as packed, to serve as the
// next base. The result is false also when the packer saw no change, and SendState then sends no
// update.
bool NetworkView::PackState(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                            const std::vector<uint8_t>& base, uint8_t identifier)
{
    if (GetObserved() == nullptr)
        return false;
    stream.Reset();
    stream.Write<uint8_t>(NetKit::kIdTimestamp);
    stream.Write<uint64_t>(NetKit::GetTimeMs());
    stream.Write<uint8_t>(identifier);
    if (!m_ViewID.WriteCompact(stream))
    {
        ErrorStringObject(FormatString("View ID %s has no compact form: its state is not sent",
                                       m_ViewID.ToString().c_str())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    NetworkStatePacker packer;
    NetworkViewMessageInit(packer, stream, newState, base.empty() ? nullptr : base.data(), int32_t(base.size()),
                           false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    const bool serialized = SerializeObserved(packer, info, false);
    if (newState != nullptr) // it was sized ahead to the last state's size
        newState->resize(size_t(packer.writePosition));
    if (!serialized)
        return false;
    return packer.Succeeded() && packer.HasChanged();
}

namespace
{
// The players one state goes to: a game has a few, held inline so a pass over many views does
// not allocate for each.
class StateTargets
{
public:
    void push_back(const PlayerTableEntry* entry)
    {
        // The ninth target moves the list to the heap: the eight inline pointers are copied into
        // m_More first, so the order holds, and from then on m_More is used alone.
        if (m_Count == kInline && m_More.empty())
            m_More.assign(m_Inline, m_Inline + kInline);
        if (m_More.empty())
            m_Inline[m_Count] = entry;
        else
            m_More.push_back(entry);
        ++m_Count;
    }
    bool empty() const { return m_Count == 0; }
    const PlayerTableEntry* const* begin() const { return m_More.empty() ? m_Inline : m_More.data(); }
    // Once the list has moved, m_Count equals m_More.size(), so the same sum is right for both
    // storages.
    const PlayerTableEntry* const* end() const { return begin() + m_Count; }

private:
    static constexpr size_t kInline = 8;
    const PlayerTableEntry* m_Inline[kInline] = {};
    std::vector<const PlayerTableEntry*> m_More;
    size_t m_Count = 0;
};

// The stream a state send packs into: one kept stream, lent to each send in turn, so a pass over
// many views allocates none; a send that starts while another packs (a script's serializer
// sending) gets a stream of its own.
class StateStreamLease
{
public:
    StateStreamLease()
    {
        // The first lease on a thread takes the kept stream; a nested one finds s_Lent set and
        // uses m_Own. The kept stream may still hold the last send's data, so a borrower has to
        // reset it.
        if (!s_Lent)
        {
            s_Lent = true;
            m_Stream = &Kept();
        }
        else
            m_Stream = &m_Own;
    }
    ~StateStreamLease()
    {
        // A nested lease must not clear the mark, since the outer one is still using the kept
        // stream.
        if (m_Stream != &m_Own)
            s_Lent = false;
    }
    StateStreamLease(const StateStreamLease&) = delete;
    StateStreamLease& operator=(const StateStreamLease&) = delete;
    NetKit::BitStream& Stream() { return *m_Stream; }

private:
    static NetKit::BitStream& Kept()
    {
        static thread_local NetKit::BitStream s_Stream;
        return s_Stream;
    }
    static inline thread_local bool s_Lent = false;
    NetKit::BitStream m_Own;
    NetKit::BitStream* m_Stream = nullptr;
};

// A state message to one player: relayed entries through the proxy ([134][address] first), a
// client behind the proxy with [133] first, everyone else directly.
bool SendStateTo(NetworkManager& manager, const PlayerTableEntry& entry, const NetKit::BitStream& stream,
                 NetKit::Reliability reliability)
{
    NetKit::Peer& peer = manager.GetPeer();
    if (manager.IsServer() && entry.relayed)
    {
        NetKit::BitStream relayed;
        relayed.Write<uint8_t>(kMsgProxyRelay);
        NetKit::Peer::WriteAddress(relayed, entry.playerAddress);
        relayed.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
        return peer.Send(relayed, NetKit::kHighPriority, reliability, 0, manager.GetProxyAddress(), false);
    }
    if (manager.IsClient() && manager.GetUseProxy())
    {
        NetKit::BitStream proxied;
        proxied.Write<uint8_t>(kMsgProxiedToServer);
        proxied.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
        return peer.Send(proxied, NetKit::kHighPriority, reliability, 0, entry.playerAddress, false);
    }
    return peer.Send(stream, NetKit::kHighPriority, reliability, 0, entry.playerAddress, false);
}
} // namespace

// With broadcast the server sends to everyone but target, without it to target alone; scope and
// group permission must hold as well. A client has no such choice and sends to each table entry in
// scope.
void NetworkView::SendState(const NetKit::SystemAddress& target, bool broadcast)
{
    if (m_Manager == nullptr)
        return;
    NetworkManager& manager = *m_Manager;
    // Sending never changes the player table, so the entries are read in place.
    StateTargets updates, initials;
    const std::vector<PlayerTableEntry>& players = manager.GetPlayers();
    for (const PlayerTableEntry& entry : players)
    {
        if (!IsInScope(entry.initIndex))
            continue;
        if (manager.IsServer())
        {
            const bool selected = broadcast ? entry.playerAddress != target : entry.playerAddress == target;
            if (!selected || (entry.maySendGroups & ViewGroupBit(m_Group)) == 0)
                continue;
        }
        // A player without the flag gets a full state and is marked at once, so the next call puts
        // it among the updates.
        if (GetInitialStateSent(entry.initIndex))
            updates.push_back(&entry);
        else
        {
            initials.push_back(&entry);
            SetInitialStateSent(entry.initIndex, true);
        }
    }
    if (updates.empty() && initials.empty())
        return;
    const bool delta = m_StateSynchronization == kNetworkSyncReliableDeltaCompressed;
    StateStreamLease lease;
    NetKit::BitStream& stream = lease.Stream();
    stream.Reset();
    if (!updates.empty())
    {
        // The state before the last one lends its buffer: a pass over many views allocates none.
        std::vector<uint8_t> newState = std::move(m_SpareState);
        newState.clear();
        if (delta) // values are written in place; the pack trims it to what it wrote
            newState.resize(m_LastSentState.size());
        if (PackState(stream, delta ? &newState : nullptr, m_LastSentState, 127))
        {
            // Each delta builds on the one before, so none may be lost or overtaken. Without
            // delta, a newer state makes up for a lost one, so unreliable delivery will do.
            const NetKit::Reliability reliability = delta ? NetKit::kReliableOrdered : NetKit::kUnreliableSequenced;
            for (const PlayerTableEntry* entry : updates)
                if (!SendStateTo(manager, *entry, stream, reliability))
                    ErrorStringObject("Failed to send state update", GetInstanceID());
            if (manager.GetDebugLevel() >= 2) // the ID is formatted only for a verbose log
                manager.NetworkLogVerbose(this, "Sending generic state update, broadcast %s, view ID '%s'\n",
                                          broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // Only a packed state becomes the new base. After the swap newState holds the old
            // base's buffer, which then becomes the spare; if PackState returns false, the base
            // stays and the buffer just goes back to the spare.
            m_LastSentState.swap(newState);
        }
        m_SpareState = std::move(newState);
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> newState;
        // The empty base makes this a full state. The result is not used, because a new player
        // needs the state even when nothing changed. With nothing observed PackState writes
        // nothing, and the empty stream is then not sent.
        PackState(stream, delta ? &newState : nullptr, std::vector<uint8_t>(), 128);
        if (stream.GetNumberOfBitsUsed() > 0)
        {
            for (const PlayerTableEntry* entry : initials)
                if (!SendStateTo(manager, *entry, stream, NetKit::kReliableOrdered))
                    ErrorStringObject("Failed to send initial update", GetInstanceID());
            if (manager.GetDebugLevel() >= 2) // the ID is formatted only for a verbose log
                manager.NetworkLogVerbose(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                          broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // In delta mode this state is the base for the next update; otherwise it is empty.
            m_LastSentState = std::move(newState);
        }
    }
}

bool NetworkView::ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    const bool delta = m_StateSynchronization == kNetworkSyncReliableDeltaCompressed;
    // An initial state starts over: the old base is dropped so that the values are read without
    // one, matching the empty base they were packed with.
    if (identifier == 128)
    {
        m_ReceivedInitialState = true;
        m_LastReceivedState.clear();
    }
    else if (delta && !m_ReceivedInitialState)
    {
        // A delta without its base can't be turned back into values, so it is dropped. Outside
        // delta mode an update stands on its own and is accepted without an initial state.
        if (m_Manager != nullptr)
            m_Manager->NetworkError(this,
                                    "Received state update for view ID %s but no initial state has ever been sent. "
                                    "Ignoring message.\n",
                                    m_ViewID.ToString().c_str());
        return true;
    }
    if (GetObserved() == nullptr)
    {
        LogMessage("Receiving state for an object whose network view exists but the observed object no longer exists",
                   0, __FILE__, __LINE__, kLogPlain, GetInstanceID());
        return true;
    }
    std::vector<uint8_t> newState;
    NetworkStatePacker packer;
    NetworkViewMessageInit(packer, stream, delta ? &newState : nullptr,
                           delta && !m_LastReceivedState.empty() ? m_LastReceivedState.data() : nullptr,
                           int32_t(m_LastReceivedState.size()), true);
    SerializeObserved(packer, info, true);
    // The early return comes before the assignment below, so a state that failed to unpack never
    // becomes the base for the next delta.
    if (!packer.Succeeded())
        return false;
    if (m_Manager != nullptr)
        m_Manager->NetworkLogVerbose(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // The next delta builds on this state, so it must match what the sender stored in
    // m_LastSentState.
    m_LastReceivedState = delta ? std::move(newState) : std::vector<uint8_t>();
    return true;
}
