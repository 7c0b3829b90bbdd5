#pragma once
// The friends-score database client in its least form so far: the singleton, its two static
// game-data events and the earlier version's data event, which tests raise, and the upload
// request counted while logged in (the client that builds and reads documents comes later).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct DateTime;
}

struct cQVDatabaseController : OrvexEngine::MonoBehaviour
{
    static cQVDatabaseController* s_Instance;
    static cQVDatabaseController* GetInstance() { return s_Instance; }

    // Raised while an upload's document is built, with its (empty) game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseUploadGameData;
    // Raised after a login, with the stored document's game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseDownloadGameData;
    // Raised after a login with the earlier game version's data the database still holds for the
    // player ("purchase_data", "progress", "fixup").
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseDownloadLegacyData;

    bool m_bLoggedIn = false;       // state tests set
    // The Facebook login's hand-over, in least form: the user id is kept and the calls counted
    // (the token is passed on by the full client, never kept).
    Managed::StringObject* m_LoginUserId = nullptr;
    int32_t m_LoginRequests = 0;
    int32_t m_LogoutRequests = 0;
    void RequestLogin(Managed::StringObject* userId, Managed::StringObject* accessToken);
    void RequestLogout();
    int32_t m_DataUploadRequests = 0; // uploads asked for while logged in
    // When logged in, asks for the player's document to be uploaded.
    void RequestDataUpload();

    // The weekly tournament's side, in least form: the tournament week's length and the server's
    // time difference (set by tests).
    static constexpr int32_t kTournamentWeekStart = 1333321200; // seconds since 1970
    int32_t m_TournamentLength = 604800;
    int32_t m_ServerTimeDifference = 0;

    // Never busy yet: nothing is downloaded or uploaded on this side.
    bool IsBusy() const { return false; }
    // Seconds since 1970 on the device's clock (the class library's UTC clock, which tests fix).
    static int64_t GetDeviceTimeSeconds();
    // The tournament week now: whole weeks since the tournament's start on the server's clock.
    int GetCurrentWeek() const;
    // Seconds left in the current tournament week, never below 0.
    int GetTimeLeftThisWeek() const;
    // The same at another moment (a local or UTC date; a local one is taken at its universal time,
    // so the answer does not move with the time zone).
    int GetTimeLeftFromPoint(Managed::DateTime timeAtPoint) const;

    static void RegisterManagedClass();
};
