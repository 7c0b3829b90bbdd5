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

    // The weekly tournament's side, in least form: the tournament week's length, the server's
    // time difference and the login state (set by tests), and the upload requests, counted.
    static constexpr int32_t kTournamentWeekStart = 1333321200; // seconds since 1970
    int32_t m_TournamentLength = 604800;
    int32_t m_ServerTimeDifference = 0;
    bool m_bLoggedIn = false;
    int32_t m_DataUploadRequests = 0;

    // Seconds left in the current tournament week, never below 0.
    int GetTimeLeftThisWeek() const;
    // Schedules an upload of the player's document when logged in.
    void RequestDataUpload();

    static void RegisterManagedClass();
};
