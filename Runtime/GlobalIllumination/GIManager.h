#pragma once
// The GI manager: a sorted list of GI scene clients to which it forwards the engine's events (two
// global callback lists, level loads, the clean-up of all objects) and one pass per frame right
// after the renderers are updated. With the lightmap settings' GI mode 2 only Reset reaches
// clients. Main thread only, no lock.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <string>

class GISceneManagerClient;

using GIClientList = dynamic_array<GISceneManagerClient*>;

class GIManager
{
public:
    // Registers the callbacks (lists 13 and 14) and the player loop's GI hook.
    GIManager();
    ~GIManager();
    GIManager(const GIManager&) = delete;
    GIManager& operator=(const GIManager&) = delete;

    // Appends, then sorts by priority ascending; null entries sort last (not stable).
    void AddClient(GISceneManagerClient* client);
    // The first equal entry; no effect when absent.
    void RemoveClient(GISceneManagerClient* client);
    void ResetClients();
    void GIListenersNotify(const std::string& levelPath);
    void OnGlobalCallbackA();
    void OnGlobalCallbackB();
    void Update();

    bool CollectActiveClients(GIClientList& out) const;
    static void CollectClientsWithFlags(const GIClientList& from, GIClientList& out, uint32_t mask);

    const GIClientList& GetClients() const { return m_Clients; }
    int32_t GetLastGIMode() const { return m_LastGIMode; }

private:
    // Reads the GI mode; false when clients must not be called.
    bool PassesModeTest();

    GIClientList m_Clients;
    int32_t m_LastGIMode = 0;
};

// The forwarding functions registered by the constructor; nothing without a manager.
void GIManagerCallbackA();
void GIManagerCallbackB();
void GIManagerUpdateHook();
