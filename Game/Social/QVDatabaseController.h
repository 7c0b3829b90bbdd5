#pragma once
// The friends-score database client in its least form so far: the singleton and its two static
// game-data events, which tests raise (the client that builds and reads documents comes later).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

namespace Managed
{
struct DictionaryObject;
}

struct cQVDatabaseController : OrvexEngine::MonoBehaviour
{
    static cQVDatabaseController* s_Instance;
    static cQVDatabaseController* GetInstance() { return s_Instance; }

    // Raised while an upload's document is built, with its (empty) game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseUploadGameData;
    // Raised after a login, with the stored document's game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseDownloadGameData;

    static void RegisterManagedClass();
};
