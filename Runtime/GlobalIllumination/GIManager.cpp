/*
 * Forwards engine events and the per-frame GI pass to a list of clients kept in priority order.
 * The constructor hooks free functions into the callback lists and the player loop, and these look
 * the manager up again on each call. Events and updates first go through PassesModeTest, which
 * also remembers the last GI mode seen. Update then takes the enabled clients and runs four phases
 * over them, each phase finishing for its clients before the next starts.
 */
#include "Runtime/GlobalIllumination/GIManager.h"

#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <algorithm>

namespace
{
constexpr int32_t kGIModeOff = 2;

// A strict ordering, as std::sort requires: two nulls or two equal priorities compare false both
// ways.
bool ClientGoesFirst(GISceneManagerClient* a, GISceneManagerClient* b)
{
    return a != nullptr && (b == nullptr || a->GetPriority() < b->GetPriority());
}
} // namespace

GIManager::GIManager() : m_Clients(kMemDynamicArray)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The registration tests keep a manager created after an earlier one from being called twice
    // per event.
    if (!callbacks.illuminationHook.IsRegistered(&GIManagerCallbackA))
        callbacks.illuminationHook.Register(&GIManagerCallbackA);
    if (!callbacks.illuminationAndAudioHook.IsRegistered(&GIManagerCallbackB))
        callbacks.illuminationAndAudioHook.Register(&GIManagerCallbackB);
    PlayerLoopHooks.GIPostRenderers = &GIManagerUpdateHook;
}

// The hooks stay registered after destruction, which is why the forwarding functions test
// HasGIManager() before each use.
GIManager::~GIManager() = default;

void GIManager::AddClient(GISceneManagerClient* client)
{
    m_Clients.push_back(client);
    std::sort(m_Clients.begin(), m_Clients.end(), &ClientGoesFirst);
}

void GIManager::RemoveClient(GISceneManagerClient* client)
{
    GISceneManagerClient** found = std::find(m_Clients.begin(), m_Clients.end(), client);
    if (found == m_Clients.end())
        return;
    // Closing the gap by shifting keeps the priority order, so no new sort is needed. The client
    // itself is not destroyed.
    std::move(found + 1, m_Clients.end(), found);
    m_Clients.pop_back();
}

// Skips the mode test on purpose of its callers: clients can drop their state even while GI is
// off.
void GIManager::ResetClients()
{
    for (GISceneManagerClient* client : m_Clients)
        if (client != nullptr)
            client->Reset();
}

bool GIManager::PassesModeTest()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without lightmap settings the last known mode stays in force, so GI that was off remains off
    // until settings say otherwise.
    const int32_t mode = settings != nullptr ? settings->GetGIMode() : m_LastGIMode;
    if (mode != m_LastGIMode)
        m_LastGIMode = mode;
    return mode != kGIModeOff && !m_Clients.empty();
}

void GIManager::GIListenersNotify(const std::string& levelPath)
{
    if (!PassesModeTest())
        return;
    // This walks m_Clients itself, so a client must not add or remove clients from inside the
    // call; the same holds for the two callbacks below.
    for (GISceneManagerClient* client : m_Clients)
        if (client != nullptr)
            client->OnLevelLoaded(levelPath);
}

void GIManager::OnGlobalCallbackA()
{
    if (!PassesModeTest())
        return;
    for (GISceneManagerClient* client : m_Clients)
        if (client != nullptr)
            client->OnGlobalCallbackA();
}

void GIManager::OnGlobalCallbackB()
{
    if (!PassesModeTest())
        return;
    for (GISceneManagerClient* client : m_Clients)
        if (client != nullptr)
            client->OnGlobalCallbackB();
}

// Appends without emptying `out`, so the result reflects this call alone only if the list came in
// empty. Nulls are dropped here, which lets the later phases dereference without a test.
bool GIManager::CollectActiveClients(GIClientList& out) const
{
    for (GISceneManagerClient* client : m_Clients)
        if (client != nullptr && client->IsUpdateEnabled())
            out.push_back(client);
    return !out.empty();
}

// A client needs all bits of the mask. `out` is emptied first, so it must be a different list from
// `from`; the priority order carries over.
void GIManager::CollectClientsWithFlags(const GIClientList& from, GIClientList& out, uint32_t mask)
{
    out.resize_uninitialized(0);
    for (GISceneManagerClient* client : from)
        if ((client->GetUpdateFlags() & mask) == mask)
            out.push_back(client);
}

void GIManager::Update()
{
    if (!PassesModeTest())
        return;
    // On the stack for the usual few clients: a steady frame asks the memory manager for nothing.
    StackDynamicArray<GISceneManagerClient*, 16> activeSlots(kMemTempAlloc);
    StackDynamicArray<GISceneManagerClient*, 16> passSlots(kMemTempAlloc);
    GIClientList& active = *activeSlots;
    GIClientList& pass = *passSlots;
    // The set is fixed for the whole update: a client added during a phase waits for the next
    // frame, and those collected must stay alive until the end.
    if (!CollectActiveClients(active))
        return;
    CollectClientsWithFlags(active, pass, kGIUpdatePre);
    for (GISceneManagerClient* client : pass)
        client->PreUpdate();
    // Flags are read afresh before each phase, so a client that changes its flags in PreUpdate
    // affects which later phases it joins in this same frame.
    CollectClientsWithFlags(active, pass, kGIUpdateLights);
    for (GISceneManagerClient* client : pass)
        GISceneManagerClient::RunLightPass(*client);
    CollectClientsWithFlags(active, pass, kGIUpdateEnvironment);
    for (GISceneManagerClient* client : pass)
        GISceneManagerClient::RunEnvironmentPass(*client);
    CollectClientsWithFlags(active, pass, kGIUpdatePost);
    for (GISceneManagerClient* client : pass)
        client->PostUpdate();
}

void GIManagerCallbackA()
{
    if (HasGIManager())
        GetGIManager()->OnGlobalCallbackA();
}

void GIManagerCallbackB()
{
    if (HasGIManager())
        GetGIManager()->OnGlobalCallbackB();
}

void GIManagerUpdateHook()
{
    if (HasGIManager())
        GetGIManager()->Update();
}
