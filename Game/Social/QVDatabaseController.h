#pragma once
// The friends-score database client: logs the player in with the Facebook login, keeps the
// session cookie and the server's clock offset, downloads the friends' documents into their
// social players and owns the tournament clock. One exchange runs at a time, driven by m_State
// from Update; an upload asked for while an exchange runs waits for it to end. The token, the
// cookie and the login address live in memory only and are never logged.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>

namespace Managed
{
struct DictionaryObject;
struct DateTime;
}

struct cQVDatabaseController : OrvexEngine::MonoBehaviour
{
    enum eState : int32_t
    {
        STATE_NONE = 0,
        STATE_LOGIN_REQUEST = 1,
        STATE_LOGIN_REQUESTED = 2,
        STATE_GET_FRIENDS_DATA = 3,
        STATE_GET_FRIENDS_DATA_REQUESTED = 4,
        STATE_UPLOAD_MY_DATA = 5,
        STATE_UPLOAD_MY_DATA_REQUESTED = 6,
    };

    static cQVDatabaseController* s_Instance;
    static cQVDatabaseController* GetInstance() { return s_Instance; }

    // Raised while an upload's document is built, with the whole document.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseUploadScore;
    // Raised while an upload's document is built, with its (empty) game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseUploadGameData;
    // Raised after a login, with the stored document's game-data dictionary.
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseDownloadGameData;
    // Raised after a login with the earlier game version's data the database still holds for the
    // player ("purchase_data", "progress", "fixup").
    static cStaticEvent<Managed::DictionaryObject*> OnDatabaseDownloadLegacyData;

    // Start of tournament week 0 (2012-04-01 23:00:00 UTC), seconds since 1970.
    static constexpr int32_t kTournamentWeekStart = 1333321200;
    // Answers longer than this are refused.
    static constexpr size_t kMaxAnswerBytes = 4u << 20;

    int32_t m_State = STATE_NONE;
    bool m_IsLoggedIn = false;
    Managed::StringObject* m_DatabaseLoginServer = nullptr; // host + "/v2/login.php", no scheme
    Managed::StringObject* m_DatabaseDataServer = nullptr;  // host, no scheme
    Managed::StringObject* m_DatabaseSchemaName = nullptr;
    Managed::StringObject* m_GetFriendsDataCall = nullptr;
    Managed::StringObject* m_PutDocName = nullptr;
    bool m_UseStaleUpdates = true;
    bool m_AddRandomSeedToAvoidCache = true;
    int32_t m_SaveDataVersion = 0;
    Managed::StringObject* m_SaveVersionKey = nullptr;
    Managed::StringObject* m_GameDataKey = nullptr;
    Managed::StringObject* m_ScoresKey = nullptr;
    Managed::StringObject* m_HighscoresKey = nullptr;
    int32_t m_TournamentLength = 604800;
    int32_t m_DailyTournamentLength = 86400;
    Managed::StringObject* m_UserId = nullptr;
    Managed::StringObject* m_accessToken = nullptr;
    Managed::StringObject* m_FacebookAppId = nullptr;
    Managed::StringObject* m_SessionCookie = nullptr;
    int32_t m_ServerTime = 0;
    int32_t m_ServerTimeDiff = 0;
    int32_t m_TimeBetweenRefreshes = 300;
    float m_Timer = 0.0f;
    Managed::DictionaryObject* m_MyData = nullptr;
    float m_DelayForUpload = 1.0f;
    float m_DelayTimer = 0.0f;
    // An upload asked for while an exchange ran: it starts (with its delay) once that ends.
    bool m_UploadPending = false;

    // Counted for the callers' tests: logins accepted and uploads asked for while logged in.
    int32_t m_LoginRequests = 0;
    int32_t m_DataUploadRequests = 0;

    cQVDatabaseController();
    void Awake();
    void Update();

    bool RequestLogin(Managed::StringObject* userId, Managed::StringObject* accessToken);
    void RequestLogout();
    void RequestDataUpload();
    void RefreshDataRequest(bool force);
    bool IsBusy() const { return m_State != STATE_NONE; }
    Managed::StringObject* GetGameDataKey() const { return m_GameDataKey; }
    Managed::StringObject* GetScoreDataKey() const { return m_ScoresKey; }
    Managed::StringObject* GetHighscoreDataKey() const { return m_HighscoresKey; }
    void ProcessMyData(Managed::DictionaryObject*) {}

    // The tournament clock (seconds; the device's UTC clock plus the server's offset).
    static int32_t GetDeviceTimeSeconds();
    int32_t GetCurrentServerTime() const;
    int32_t GetCurrentWeek() const;
    int32_t GetCurrentDay() const;
    int32_t GetCurrentDayOfWeek() const;
    int32_t GetDayForTimestamp(int32_t nTimestamp) const;
    int32_t GetTimeLeftThisWeek() const;
    int32_t GetTimeLeftThisDay() const;
    // The same at another moment (a local or UTC date; a local one is taken at its universal time,
    // so the answer does not move with the time zone).
    int32_t GetTimeLeftFromPoint(Managed::DateTime timeAtPoint) const;
    int32_t GetTimeSinceTounamentStart() const;

    // existingURL + "?n_c=" (or "&n_c=") + a random number of 8 or 9 digits.
    static Managed::StringObject* BuildUrl(Managed::StringObject* existingURL);

    Managed::Enumerator DoLoginRequest();
    Managed::Enumerator DoGetFriendsData();
    Managed::Enumerator DoUploadMyData();
    // A bulk answer of the friends' documents: checked whole, then applied to the social players
    // and the manager told. False (nothing applied) when a row holds a value of a wrong type.
    bool ApplyFriendsAnswer(Managed::StringObject* text);
    // The upload document's JSON (empty when it holds no key); its handlers fill it.
    Managed::StringObject* BuildJsonForSync();

    // The request texts, for the tests: the login URL before the cache buster, the bulk body.
    std::string BuildLoginUrlText() const;
    static std::string BuildFriendsBody(Managed::List<Managed::StringObject*>* ids, bool stale);
    // Percent-encodes all but letters, digits and "-._~".
    static std::string EncodeQueryValue(const std::string& text);
    // A number (32 bits, fractions to the even whole number) or a text holding a whole number.
    static bool TakeAsInt(Managed::ObjectHeader* value, int32_t* out);

    static void RegisterManagedClass();

private:
    // Ends an exchange in `state`; a pending upload follows an idle end.
    void EndExchange(int32_t state);
    bool ApplyLoginAnswer(Managed::DictionaryObject* answer);
    void HandOverLegacyData(Managed::DictionaryObject* answer);
    bool CheckFriendsAnswer(Managed::ObjectHeader* answer) const;
    void ApplyFriendRow(Managed::DictionaryObject* row);
    int32_t ProcessedWeek() const;
    int64_t TournamentSeconds() const;
};

namespace QVSocial
{
// A button's handler: asks the social player manager for an upload when the client exists.
struct cDatabaseUpload : OrvexEngine::MonoBehaviour
{
    void TriggerDatabaseUpload();
    static void RegisterManagedClass();
};
} // namespace QVSocial
