/*
 * Exchanges the player's scores and game data with a web service, one exchange at a time, and
 * derives the tournament clock from the server's time. Callers only set m_State; Update sees a
 * wanted state and starts the matching coroutine, which moves to its _REQUESTED state, yields on a
 * web request, checks the answer and leaves through EndExchange or RequestLogout. A login that
 * succeeds applies its answer and asks for the friends download, and an upload asked for meanwhile
 * waits in m_UploadPending. Answers are checked for their value types before they are applied.
 * Other classes supply and receive the data through the four static events.
 */
#include "Game/Social/QVDatabaseController.h"

#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SimplerAES.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/WWW.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// Set by the first controller's Awake, which also keeps that controller's game object across scene
// loads.
cQVDatabaseController* cQVDatabaseController::s_Instance = nullptr;
// Raised while the upload document is built, with the whole document; OnDatabaseUploadGameData
// follows with only the nested game data dictionary.
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseUploadScore;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseUploadGameData;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadGameData;
cStaticEvent<Managed::DictionaryObject*> cQVDatabaseController::OnDatabaseDownloadLegacyData;

namespace
{
// Reads null as empty text, so callers can test both cases with a single empty().
std::string QvdbText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Returns null both for a missing key and for a key that holds null; where the difference matters,
// QvdbHas tells them apart.
Managed::ObjectHeader* QvdbGet(Managed::DictionaryObject* dictionary, Managed::StringObject* key)
{
    Managed::ObjectHeader* value = nullptr;
    if (dictionary == nullptr || key == nullptr || !Managed::DictionaryTryGetValue(dictionary, key, &value))
        return nullptr;
    return value;
}

// A key whose value is null still counts as present. The login check relies on this: a null
// "db_cookie" is there but is no string, so the answer is refused.
bool QvdbHas(Managed::DictionaryObject* dictionary, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    return dictionary != nullptr && Managed::DictionaryTryGetValue(dictionary, key, &value);
}

bool QvdbHas(Managed::DictionaryObject* dictionary, Managed::StringObject* key)
{
    Managed::ObjectHeader* value = nullptr;
    return dictionary != nullptr && key != nullptr && Managed::DictionaryTryGetValue(dictionary, key, &value);
}

Managed::ObjectHeader* QvdbGet(Managed::DictionaryObject* dictionary, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    if (dictionary == nullptr || !Managed::DictionaryTryGetValue(dictionary, key, &value))
        return nullptr;
    return value;
}

bool QvdbIsString(Managed::ObjectHeader* value)
{
    return value != nullptr && value->m_Class == Managed::Corlib().m_String;
}

// Gives null for null and for a value of another class, so lookups can be nested without a test at
// each level: a missing key at any depth ends as null.
Managed::DictionaryObject* QvdbAsObject(Managed::ObjectHeader* value)
{
    return value != nullptr && value->m_Class == Managed::ClassOf<Managed::DictionaryObject>() ? static_cast<Managed::DictionaryObject*>(value)
                                                                             : nullptr;
}

// Accepts only the list class that the JSON parser itself produces; a list of another element type
// gives null.
Managed::ListObject* QvdbAsList(Managed::ObjectHeader* value)
{
    return value != nullptr && value->m_Class == Facebook::MiniJSON::Json::ObjectListClass()
               ? static_cast<Managed::ListObject*>(value)
               : nullptr;
}

// Makes no range check of its own; the callers keep index between 0 and m_Size - 1.
Managed::ObjectHeader* QvdbAt(Managed::ListObject* list, int index)
{
    return *static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(list, index));
}

// Rounds to the nearest whole number, halves to the even one.
int64_t QvdbRoundEven(int64_t ticks, int64_t per)
{
    // Division truncates toward zero, so a negative remainder is first turned into a floor and a
    // positive rest. For -25 by 10, whole goes from -2 to -3 and rest from -5 to 5; that is a tie
    // with an odd whole, so the result is -2. For 25 by 10 the tie has an even whole and stays 2.
    int64_t whole = ticks / per;
    int64_t rest = ticks % per;
    if (rest < 0)
    {
        rest += per;
        --whole;
    }
    if (rest * 2 > per || (rest * 2 == per && whole % 2 != 0))
        ++whole;
    return whole;
}

// Turns a UTC time into Unix seconds by rounding, not cutting, so half a second or more can move
// it to the next second.
int64_t QvdbSecondsAt(const Managed::DateTime& utc)
{
    return QvdbRoundEven(utc.Ticks() - Managed::DateTime::kUnixEpochTicks, Managed::DateTime::kTicksPerSecond);
}

int64_t QvdbDeviceSeconds()
{
    return QvdbSecondsAt(Managed::DateTime::UtcNow());
}

// Seconds until the running period of the given length ends. With t = 1500000 and a length of
// 604800 the remainder is 290400 and 314400 is left. Exactly on a boundary the full length is
// returned, not 0; a length of zero or less gives 0.
int32_t QvdbTimeLeft(int64_t t, int32_t length)
{
    if (length <= 0)
        return 0;
    const int64_t left = int64_t(length) - t % length;
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

// Saturates instead of wrapping, so a time beyond the 32-bit range stays at the limit and doesn't
// turn negative.
int32_t QvdbClampInt(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The host part of an endpoint without scheme ("host/path" -> "host").
std::string QvdbHost(const std::string& endpoint)
{
    // Without a slash, find gives npos and the whole text is the host. "/v2/login.php" starts with
    // the slash and gives an empty host, which the exchanges take as no service configured.
    return endpoint.substr(0, endpoint.find('/'));
}

// Bounds the answer's size before its text is parsed. An answer without bytes passes here and is
// left to the parsing step.
bool QvdbAnswerFits(OrvexEngine::WWW* request)
{
    Managed::Array<uint8_t>* bytes = request->get_bytes();
    return bytes == nullptr || static_cast<size_t>(bytes->m_Length) <= cQVDatabaseController::kMaxAnswerBytes;
}

// A missing or unfinished request counts as failed. The done test comes first, so the error text
// is read only from a finished request; null or empty error text means success.
bool QvdbRequestFailed(OrvexEngine::WWW* request)
{
    if (request == nullptr || !request->get_isDone())
        return true;
    Managed::StringObject* error = request->get_error();
    return error != nullptr && !QvdbText(error).empty();
}
} // namespace

// Every text field starts as a real string object. The hosts given here are replaced in Awake when
// the bundle's settings name others.
cQVDatabaseController::cQVDatabaseController()
    : m_DatabaseLoginServer(Managed::StringNew("/v2/login.php")), m_DatabaseDataServer(Managed::StringNew("")),
      m_DatabaseSchemaName(Managed::StringNew("runner_scores")),
      m_GetFriendsDataCall(Managed::StringNew("/_all_docs?include_docs=true")), m_PutDocName(Managed::StringNew("putdoc")),
      m_SaveVersionKey(Managed::StringNew("ver")), m_GameDataKey(Managed::StringNew("gamedata")),
      m_ScoresKey(Managed::StringNew("scores")), m_HighscoresKey(Managed::StringNew("highscores")),
      m_UserId(Managed::StringNew("")), m_accessToken(Managed::StringNew("")), m_FacebookAppId(Managed::StringNew("")),
      m_SessionCookie(Managed::StringNew(""))
{
}

// Keeps a single controller. A later one destroys its own game object and returns before it
// touches s_Instance, so the first controller and its login stay in use.
void cQVDatabaseController::Awake()
{
    if (s_Instance != nullptr && OrvexEngine::Ref<cQVDatabaseController>(s_Instance) && s_Instance != this)
    {
        OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(get_gameObject()));
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    // The bundle's settings name the hosts where a build sets them.
    Foundation::SettingsFile file;
    const std::string path = Foundation::Bundle::Main().Path() + "/" + Quillon::SimplerAES::kSettingsFile;
    // Without a settings file, or with an entry missing or empty, the hosts already in the fields
    // stay.
    if (file.Load(path.c_str()))
    {
        const std::string login = file.GetString("database.login_server");
        const std::string data = file.GetString("database.data_server");
        if (!login.empty())
            m_DatabaseLoginServer = Managed::StringNew(login.c_str());
        if (!data.empty())
            m_DatabaseDataServer = Managed::StringNew(data.c_str());
    }
}

// Starts an exchange for a wanted state. The coroutine's first statement moves m_State on to the
// matching _REQUESTED value, which falls into default here, so later frames don't start the same
// exchange again.
void cQVDatabaseController::Update()
{
    switch (m_State)
    {
    case STATE_NONE:
        // m_Timer grows only while logged in and idle, so time spent in an exchange doesn't count
        // toward the next refresh.
        if (m_IsLoggedIn)
            m_Timer += OrvexEngine::Time::get_deltaTime();
        break;
    case STATE_LOGIN_REQUEST:
        m_Timer = 0.0f;
        StartCoroutine(DoLoginRequest());
        break;
    case STATE_GET_FRIENDS_DATA:
        StartCoroutine(DoGetFriendsData());
        break;
    case STATE_UPLOAD_MY_DATA:
        // The upload waits until m_DelayTimer reaches m_DelayForUpload. RequestDataUpload sets the
        // timer back to 0, so requests that come close together end in one upload after the last
        // of them.
        if (m_DelayTimer >= m_DelayForUpload)
        {
            StartCoroutine(DoUploadMyData());
            m_DelayTimer = 0.0f;
        }
        else
            m_DelayTimer += OrvexEngine::Time::get_deltaTime();
        break;
    default:
        break;
    }
}

// True means that a login is queued or already there, not that the server accepted it; the request
// itself starts in a later Update. Without a Facebook login nothing is changed and false is
// returned.
bool cQVDatabaseController::RequestLogin(Managed::StringObject* userId, Managed::StringObject* accessToken)
{
    if (!Facebook::FB::get_IsLoggedIn())
        return false;
    if (m_IsLoggedIn)
        return true;
    // Null arguments become empty strings, so the stored fields never hold null from here.
    m_UserId = userId != nullptr ? userId : Managed::StringNew("");
    m_accessToken = accessToken != nullptr ? accessToken : Managed::StringNew("");
    Managed::StringObject* appId = Facebook::FB::get_AppId();
    m_FacebookAppId = appId != nullptr ? appId : Managed::StringNew("");
    m_State = STATE_LOGIN_REQUEST;
    ++m_LoginRequests;
    return true;
}

// Also the way out of a login whose answer can't be used. A waiting upload is dropped, so it can't
// run under the next login. m_ServerTimeDiff is kept, so the clock methods go on with the last
// known offset.
void cQVDatabaseController::RequestLogout()
{
    m_IsLoggedIn = false;
    m_SessionCookie = Managed::StringNew("");
    m_ServerTime = 0;
    m_State = STATE_NONE;
    m_UploadPending = false;
}

void cQVDatabaseController::RequestDataUpload()
{
    if (!m_IsLoggedIn)
        return;
    ++m_DataUploadRequests;
    // Only idle, or an upload still waiting for its delay, may be replaced directly. In the second
    // case the delay simply starts again.
    if (m_State != STATE_NONE && m_State != STATE_UPLOAD_MY_DATA)
    {
        // Replacing the state would lose what runs (or is wanted) now: the upload follows it.
        m_UploadPending = true;
        return;
    }
    m_State = STATE_UPLOAD_MY_DATA;
    m_DelayTimer = 0.0f;
}

// Ends an exchange and is where a waiting upload gets its turn. If RequestDataUpload came during a
// friends download, the state goes to STATE_UPLOAD_MY_DATA here instead of staying idle, with a
// fresh delay. Setting m_State directly at the end of an exchange would leave that upload waiting.
void cQVDatabaseController::EndExchange(int32_t state)
{
    m_State = state;
    if (state == STATE_NONE && m_UploadPending && m_IsLoggedIn)
    {
        m_UploadPending = false;
        m_State = STATE_UPLOAD_MY_DATA;
        m_DelayTimer = 0.0f;
    }
}

// Asks for a friends download if enough idle time has passed. It only sets the state; Update
// starts the exchange.
void cQVDatabaseController::RefreshDataRequest(bool force)
{
    if (!m_IsLoggedIn)
        return;
    // Adding a whole interval gets past the limit whatever the timer held: with an interval of 300
    // and a timer at 12 it reads 312. If another exchange is running, the sum stays in m_Timer and
    // the next call from idle succeeds.
    if (force)
        m_Timer += static_cast<float>(m_TimeBetweenRefreshes);
    // Only from idle (or the login's own end): a running exchange is never replaced.
    const bool free = m_State == STATE_NONE || m_State == STATE_GET_FRIENDS_DATA || m_State == STATE_LOGIN_REQUESTED;
    if (free && m_Timer >= static_cast<float>(m_TimeBetweenRefreshes))
    {
        m_Timer = 0.0f;
        m_State = STATE_GET_FRIENDS_DATA;
    }
}

// ---- the clock ----

int32_t cQVDatabaseController::GetDeviceTimeSeconds()
{
    // Unix seconds from the device's clock, without the server offset. From 2038 on the value
    // stays at 2147483647.
    return QvdbClampInt(QvdbDeviceSeconds());
}

// m_ServerTimeDiff is server time minus device time, so adding it to the device's seconds gives
// server time; subtracting kTournamentWeekStart makes the start of week 0 the zero point. The sum
// stays in 64 bits, and callers clamp only their end result.
int64_t cQVDatabaseController::TournamentSeconds() const
{
    return QvdbDeviceSeconds() + m_ServerTimeDiff - kTournamentWeekStart;
}

// Counted from kTournamentWeekStart, not from the Unix epoch, so it can't be compared with
// GetDeviceTimeSeconds.
int32_t cQVDatabaseController::GetCurrentServerTime() const
{
    return QvdbClampInt(TournamentSeconds());
}

// Number of whole periods since the start, counted from 0: with a length of 604800, second 1500000
// lies in week 2. A length of zero or less gives 0 instead of a division by zero.
int32_t cQVDatabaseController::GetCurrentWeek() const
{
    return m_TournamentLength > 0 ? QvdbClampInt(TournamentSeconds() / m_TournamentLength) : 0;
}

// Works as GetCurrentWeek does with the daily length: with 86400, second 1500000 lies in day 17.
int32_t cQVDatabaseController::GetCurrentDay() const
{
    return m_DailyTournamentLength > 0 ? QvdbClampInt(TournamentSeconds() / m_DailyTournamentLength) : 0;
}

// Day 0 is the day that begins at kTournamentWeekStart, whatever weekday that is; day 17 gives 3.
int32_t cQVDatabaseController::GetCurrentDayOfWeek() const
{
    return GetCurrentDay() % 7;
}

// Takes Unix seconds of the device's clock and moves them by the same offset as the current time,
// so the result can be compared with GetCurrentDay. The timestamp is widened first, so the sum
// can't overflow 32 bits.
int32_t cQVDatabaseController::GetDayForTimestamp(int32_t nTimestamp) const
{
    if (m_DailyTournamentLength <= 0)
        return 0;
    return QvdbClampInt((int64_t(nTimestamp) + m_ServerTimeDiff - kTournamentWeekStart) / m_DailyTournamentLength);
}

int32_t cQVDatabaseController::GetTimeLeftThisWeek() const
{
    return QvdbTimeLeft(TournamentSeconds(), m_TournamentLength);
}

// With a daily length of 86400, second 1500000 is 31200 seconds into its day, which leaves 55200.
int32_t cQVDatabaseController::GetTimeLeftThisDay() const
{
    return QvdbTimeLeft(TournamentSeconds(), m_DailyTournamentLength);
}

// The time is converted to UTC first and then gets the server offset, so it is measured against
// the same week boundaries as GetTimeLeftThisWeek.
int32_t cQVDatabaseController::GetTimeLeftFromPoint(Managed::DateTime timeAtPoint) const
{
    const int64_t t = QvdbSecondsAt(timeAtPoint.ToUniversalTime()) + m_ServerTimeDiff - kTournamentWeekStart;
    return QvdbTimeLeft(t, m_TournamentLength);
}

// Uses the device's clock alone; m_ServerTimeDiff isn't added here, so the value can differ from
// GetCurrentServerTime by that offset.
int32_t cQVDatabaseController::GetTimeSinceTounamentStart() const
{
    return QvdbClampInt(QvdbDeviceSeconds() - kTournamentWeekStart);
}

// Adds a random number so that a cache sees a new address each time. The friends address already
// has a query ("?include_docs=true") and gets "&n_c=", while the upload address has none and gets
// "?n_c=".
Managed::StringObject* cQVDatabaseController::BuildUrl(Managed::StringObject* existingURL)
{
    const int32_t n = OrvexEngine::Random::Range(10000000, 999999999);
    std::string url = QvdbText(existingURL);
    url += url.find('?') != std::string::npos ? "&n_c=" : "?n_c=";
    url += std::to_string(n);
    return Managed::StringNew(url.c_str());
}

// ---- outside values ----

std::string cQVDatabaseController::EncodeQueryValue(const std::string& text)
{
    // Works on the bytes of the UTF-8 text, so a character of several bytes becomes several
    // escapes: "a b" gives "a%20b" and "é" gives "%C3%A9". The loop variable must be unsigned, as
    // a negative char would index outside kHex.
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
            c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Converts a parsed JSON value to a 32-bit number, refusing what doesn't fit instead of cutting
// it. *out is written only on success, so a caller can put a default there first, as
// ApplyFriendRow does with its week.
bool cQVDatabaseController::TakeAsInt(Managed::ObjectHeader* value, int32_t* out)
{
    if (value == nullptr)
        return false;
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    if (value->m_Class == corlib.m_Int64)
    {
        const int64_t v = Managed::UnboxAs<int64_t>(value);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    if (value->m_Class == corlib.m_Double)
    {
        // NaN and infinity are refused before rounding. 2.5 gives 2 and 3.5 gives 4; the range is
        // tested on the rounded value, before the cast.
        const double v = Managed::UnboxAs<double>(value);
        if (!std::isfinite(v))
            return false;
        const double r = std::nearbyint(v); // the default rounding mode: halves to even
        if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
            return false;
        *out = static_cast<int32_t>(r);
        return true;
    }
    if (value->m_Class == corlib.m_String)
    {
        // Takes an optional sign followed by digits only: "-12" and "+7" pass, while "", "-", " 5"
        // and "12a" are refused.
        const std::string text = QvdbText(static_cast<Managed::StringObject*>(value));
        if (text.empty())
            return false;
        size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (i == text.size())
            return false;
        int64_t v = 0;
        for (; i < text.size(); ++i)
        {
            if (text[i] < '0' || text[i] > '9')
                return false;
            v = v * 10 + (text[i] - '0');
            // The limit is one above the largest int32 because the sign isn't applied yet:
            // "-2147483648" must get through here, while "2147483648" is refused by the range test
            // below. Stopping at this point also keeps v far from overflowing, however many digits
            // follow.
            if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
                return false;
        }
        if (text[0] == '-')
            v = -v;
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

// ---- login ----

std::string cQVDatabaseController::BuildLoginUrlText() const
{
    // The login server's text holds host and path without a scheme. The three values are escaped
    // so that a character such as "&" in one of them can't start another parameter.
    return "https://" + QvdbText(m_DatabaseLoginServer) + "?access_token=" + EncodeQueryValue(QvdbText(m_accessToken)) +
           "&fid=" + EncodeQueryValue(QvdbText(m_UserId)) + "&app_id=" + EncodeQueryValue(QvdbText(m_FacebookAppId));
}

namespace
{
// The login answer's values of the types they must have, all of them, before anything is applied.
bool QvdbLoginAnswerIsWhole(Managed::DictionaryObject* answer, Managed::StringObject* scoresKey, Managed::StringObject* gameDataKey)
{
    // Receives the converted numbers, which aren't used here; only success counts. Keys that are
    // absent are fine, but a key that is present has to hold a usable value, null included among
    // the refusals.
    int32_t n = 0;
    if (QvdbHas(answer, "db_cookie") && !QvdbIsString(QvdbGet(answer, "db_cookie")))
        return false;
    if (QvdbHas(answer, "server_time") && !cQVDatabaseController::TakeAsInt(QvdbGet(answer, "server_time"), &n))
        return false;
    if (QvdbHas(answer, scoresKey))
    {
        Managed::ListObject* scores = QvdbAsList(QvdbGet(answer, scoresKey));
        if (scores == nullptr)
            return false;
        // A single unusable score refuses the whole answer, so scores are never applied in part.
        for (int i = 0; i < scores->m_Size; ++i)
            if (!cQVDatabaseController::TakeAsInt(QvdbAt(scores, i), &n))
                return false;
    }
    if (QvdbHas(answer, "converted") && !cQVDatabaseController::TakeAsInt(QvdbGet(answer, "converted"), &n))
        return false;
    if (QvdbHas(answer, "game_data") && QvdbAsObject(QvdbGet(answer, "game_data")) == nullptr)
        return false;
    if (QvdbHas(answer, "processed_week") && !cQVDatabaseController::TakeAsInt(QvdbGet(answer, "processed_week"), &n))
        return false;
    // This is the dictionary under m_GameDataKey, by default "gamedata", and not the "game_data"
    // tested above, which HandOverLegacyData reads. If it is of another type it passes, and
    // ApplyLoginAnswer then ignores it.
    Managed::DictionaryObject* gameData = QvdbAsObject(QvdbGet(answer, gameDataKey));
    if (gameData != nullptr && QvdbHas(gameData, "rewards") && !cQVDatabaseController::TakeAsInt(QvdbGet(gameData, "rewards"), &n))
        return false;
    return true;
}
} // namespace

// Runs one login from request to applied answer. Failed, oversized or unusable answers end idle
// and not logged in; a good one leads straight on to the friends download.
Managed::Enumerator cQVDatabaseController::DoLoginRequest()
{
    m_State = STATE_LOGIN_REQUESTED;
    if (QvdbHost(QvdbText(m_DatabaseLoginServer)).empty())
    {
        EndExchange(STATE_NONE); // no service configured: never logs in
        co_return;
    }
    Managed::StringObject* url = Managed::StringNew(BuildLoginUrlText().c_str());
    if (m_AddRandomSeedToAvoidCache)
        url = BuildUrl(url);
    OrvexEngine::WWW* request = OrvexEngine::WWW::New(url);
    co_yield request;
    if (QvdbRequestFailed(request) || !QvdbAnswerFits(request))
    {
        EndExchange(STATE_NONE);
        co_return;
    }
    Managed::DictionaryObject* answer = QvdbAsObject(Facebook::MiniJSON::Json::Deserialize(request->get_text()));
    // Text that doesn't parse to a JSON object also drops the data of an earlier login, unlike a
    // failed request, which leaves m_MyData alone.
    if (answer == nullptr)
    {
        m_MyData = nullptr;
        RequestLogout();
        co_return;
    }
    if (!QvdbLoginAnswerIsWhole(answer, m_ScoresKey, m_GameDataKey))
    {
        // values of other types: nothing applied, logged out, idle
        RequestLogout();
        co_return;
    }
    if (!ApplyLoginAnswer(answer))
        co_return;
    // Has to follow ApplyLoginAnswer, since RefreshDataRequest does nothing until m_IsLoggedIn is
    // set. The forced request moves the state to STATE_GET_FRIENDS_DATA.
    RefreshDataRequest(true);
    // Ends the login here only if nothing has moved the state on, so a friends download just asked
    // for isn't overwritten.
    if (m_State == STATE_LOGIN_REQUESTED)
        EndExchange(STATE_NONE);
}

// Takes over an answer that QvdbLoginAnswerIsWhole has accepted; the casts below depend on that
// check.
bool cQVDatabaseController::ApplyLoginAnswer(Managed::DictionaryObject* answer)
{
    m_MyData = answer;
    // Set before the events are raised, so a handler's RequestDataUpload isn't turned away. The
    // state is still STATE_LOGIN_REQUESTED then, so that upload waits in m_UploadPending until the
    // friends download has ended.
    m_IsLoggedIn = true;
    if (QvdbHas(answer, "db_cookie"))
        m_SessionCookie = static_cast<Managed::StringObject*>(QvdbGet(answer, "db_cookie"));
    int32_t n = 0;
    if (QvdbHas(answer, "server_time") && TakeAsInt(QvdbGet(answer, "server_time"), &n))
    {
        // With a server time of 1700000100 and a device time of 1700000040 the difference is 60,
        // which TournamentSeconds adds to each later reading of the device's clock.
        const int64_t d = QvdbDeviceSeconds();
        m_ServerTime = n;
        m_ServerTimeDiff = QvdbClampInt(int64_t(n) - d);
    }
    if (Managed::ListObject* scores = QvdbAsList(QvdbGet(answer, m_ScoresKey)))
    {
        cSocialPlayerManager* social = cSocialPlayerManager::s_Instance;
        cSocialPlayer* me = social != nullptr ? social->GetMe() : nullptr;
        if (me != nullptr)
        {
            Managed::StringObject* main = Managed::StringNew("Main");
            // The position in the list goes to SetScore as its third argument, so the order of the
            // server's list carries meaning and must be kept.
            for (int i = 0; i < scores->m_Size; ++i)
                if (TakeAsInt(QvdbAt(scores, i), &n))
                    me->SetScore(n, main, i, -1, -1, true, false);
        }
    }
    cFacebookManager* facebook = cFacebookManager::GetInstance();
    // The key's presence alone decides; its value isn't read.
    if (facebook != nullptr)
        facebook->SetFirstTimeLogin(QvdbHas(answer, "first_time_login"));
    HandOverLegacyData(answer);
    if (Managed::DictionaryObject* gameData = QvdbAsObject(QvdbGet(answer, m_GameDataKey)))
    {
        // The reward count must be set before ProcessLoginRewards runs at the end, and the
        // handlers of the game data event run between the two.
        if (facebook != nullptr && QvdbHas(gameData, "rewards") && TakeAsInt(QvdbGet(gameData, "rewards"), &n))
            facebook->SetRewardCount(n);
        OnDatabaseDownloadGameData.Raise(gameData);
    }
    if (facebook != nullptr)
        facebook->ProcessLoginRewards();
    return true;
}

// Passes data from an earlier storage format to the handlers of OnDatabaseDownloadLegacyData. It
// stops for good once both markers are stored and the local count is above 3, and it also skips an
// answer whose own "converted" is above 3.
void cQVDatabaseController::HandOverLegacyData(Managed::DictionaryObject* answer)
{
    using OrvexEngine::PlayerPrefs;
    Managed::StringObject* convertedKey = Managed::StringNew("data_hasconverted");
    Managed::StringObject* downloadKey = Managed::StringNew("download_legacy_data");
    Managed::StringObject* fixKey = Managed::StringNew("fix_legacy_data");
    const int32_t count = PlayerPrefs::GetInt(convertedKey, 0);
    if (PlayerPrefs::HasKey(downloadKey) && PlayerPrefs::HasKey(fixKey) && count > 3)
        return;
    int32_t converted = 0;
    if (QvdbHas(answer, "converted") && TakeAsInt(QvdbGet(answer, "converted"), &converted) && converted > 3)
        return;
    // Counts a missing part, up to twice per login. If neither "purchase_data" nor "game_data" is
    // sent, the count goes from 0 to 2 at the first login and to 4 at the second, and the third
    // returns at the top.
    auto countOneMore = [&] {
        PlayerPrefs::SetInt(convertedKey, PlayerPrefs::HasKey(convertedKey) ? PlayerPrefs::GetInt(convertedKey, 0) + 1 : 1);
    };
    Managed::DictionaryObject* legacy = Managed::DictionaryNew();
    bool hasData = false;
    if (QvdbHas(answer, "purchase_data"))
    {
        Managed::DictionarySet(legacy, Managed::StringNew("purchase_data"), QvdbAsObject(QvdbGet(answer, "purchase_data")));
        hasData = true;
    }
    else
        countOneMore();
    if (QvdbHas(answer, "game_data"))
    {
        Managed::DictionaryObject* game = QvdbAsObject(QvdbGet(answer, "game_data"));
        // A null dictionary reads as having no "progress", so no separate test is needed.
        if (QvdbHas(game, "progress"))
        {
            Managed::DictionarySet(legacy, Managed::StringNew("progress"), QvdbAsObject(QvdbGet(game, "progress")));
            hasData = true;
        }
    }
    else
        countOneMore();
    if (hasData)
    {
        // The marker is already there when an earlier login got this far, so "fixup" tells the
        // handlers that this isn't the first hand-over on this device.
        if (PlayerPrefs::HasKey(downloadKey))
        {
            const int32_t one = 1;
            Managed::DictionarySet(legacy, Managed::StringNew("fixup"), Managed::Box(Managed::Corlib().m_Int32, &one));
        }
        OnDatabaseDownloadLegacyData.Raise(legacy);
    }
    // The markers are stored last because the test above reads one of them; set earlier, even the
    // first hand-over would carry "fixup".
    PlayerPrefs::SetInt(downloadKey, 1);
    PlayerPrefs::SetInt(fixKey, 1);
}

// ---- the friends download ----

int32_t cQVDatabaseController::ProcessedWeek() const
{
    // Taken from the last login answer. Without a usable value the current week is returned, so
    // DoGetFriendsData then sees the two weeks as equal.
    int32_t week = 0;
    if (QvdbHas(m_MyData, "processed_week") && TakeAsInt(QvdbGet(m_MyData, "processed_week"), &week))
        return week;
    return GetCurrentWeek();
}

// Builds the list of wanted ids as JSON. The ids 12 and 34 with stale set give
// {"keys":["12","34"], "stale":"update_after"}; a null list gives an empty "keys".
std::string cQVDatabaseController::BuildFriendsBody(Managed::List<Managed::StringObject*>* ids, bool stale)
{
    std::string body = "{\"keys\":[";
    const int count = ids != nullptr ? ids->m_Size : 0;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            body += ",";
        // one JSON string per id (ordinary ids come out unchanged)
        body += Facebook::MiniJSON::Json::SerializeUTF8(QvdbAt(ids, i));
    }
    body += "]";
    body += stale ? ", \"stale\":\"update_after\"}" : "}";
    return body;
}

// Downloads the documents of the known Facebook players in one request. On failure it goes idle
// without telling the player manager, and the players keep the data they have.
Managed::Enumerator cQVDatabaseController::DoGetFriendsData()
{
    m_State = STATE_GET_FRIENDS_DATA_REQUESTED;
    cSocialPlayerManager* social = cSocialPlayerManager::s_Instance;
    if (social == nullptr || QvdbHost(QvdbText(m_DatabaseDataServer)).empty())
    {
        EndExchange(STATE_NONE);
        co_return;
    }
    Managed::List<Managed::StringObject*>* ids = social->GetSocialPlayerIds(SOCIAL_FACEBOOK, false);
    // Nobody to ask for counts as a finished download: the manager is told, although no request is
    // sent.
    if (ids == nullptr || ids->m_Size == 0)
    {
        social->HasDownloadedDataFromDatabase();
        EndExchange(STATE_NONE);
        co_return;
    }
    std::string address = "https://" + QvdbText(m_DatabaseDataServer) + "/" + QvdbText(m_DatabaseSchemaName) + QvdbText(m_GetFriendsDataCall);
    Managed::StringObject* url = Managed::StringNew(address.c_str());
    if (m_AddRandomSeedToAvoidCache)
        url = BuildUrl(url);
    // Older results are accepted only while the processed week is still the current one; after a
    // change of week the request leaves "stale" out.
    const bool stale = m_UseStaleUpdates && GetCurrentWeek() == ProcessedWeek();
    const std::string body = BuildFriendsBody(ids, stale);
    Managed::DictionaryObject* headers = Managed::DictionaryNew();
    Managed::DictionarySet(headers, Managed::StringNew("Content-Type"), Managed::StringNew("application/json"));
    // The length is that of the UTF-8 bytes, the same number that is copied into the request's
    // byte array below.
    Managed::DictionarySet(headers, Managed::StringNew("Content-Length"), Managed::StringNew(std::to_string(body.size()).c_str()));
    Managed::DictionarySet(headers, Managed::StringNew("Cookie"), m_SessionCookie);
    auto* bytes = static_cast<Managed::Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, static_cast<int>(body.size())));
    std::copy(body.begin(), body.end(), bytes->Elements());
    OrvexEngine::WWW* request = OrvexEngine::WWW::New(url, bytes, headers);
    co_yield request;
    if (QvdbRequestFailed(request) || !QvdbAnswerFits(request))
    {
        EndExchange(STATE_NONE);
        co_return;
    }
    // The answer is applied while the state is still STATE_GET_FRIENDS_DATA_REQUESTED, so an
    // upload requested from within it is kept as pending and EndExchange then starts its delay.
    ApplyFriendsAnswer(request->get_text());
    EndExchange(STATE_NONE);
}

// Works in two passes, checking every row before it applies the first, so a bad row at the end
// can't leave some players updated and others not.
bool cQVDatabaseController::ApplyFriendsAnswer(Managed::StringObject* text)
{
    Managed::ObjectHeader* answer = Facebook::MiniJSON::Json::Deserialize(text);
    if (!CheckFriendsAnswer(answer))
        return false; // a row of other types: nothing applied, the manager not told
    Managed::ListObject* rows = QvdbAsList(QvdbGet(QvdbAsObject(answer), "rows"));
    if (rows != nullptr)
    {
        // The rows come first and AlignFriendsScores runs once after them, when all the new scores
        // are in place.
        for (int i = 0; i < rows->m_Size; ++i)
            ApplyFriendRow(QvdbAsObject(QvdbAt(rows, i)));
        if (cSocialPlayerManager::s_Instance != nullptr)
            cSocialPlayerManager::s_Instance->AlignFriendsScores();
    }
    if (cSocialPlayerManager::s_Instance != nullptr)
        cSocialPlayerManager::s_Instance->HasDownloadedDataFromDatabase();
    return true;
}

// Tests the values that ApplyFriendRow will cast or convert and changes nothing itself. False
// refuses the whole answer.
bool cQVDatabaseController::CheckFriendsAnswer(Managed::ObjectHeader* answer) const
{
    Managed::ListObject* rows = QvdbAsList(QvdbGet(QvdbAsObject(answer), "rows"));
    if (rows == nullptr)
        return true; // unusable but harmless: nothing applied, the manager told
    // With a single leaderboard mode the highscores entry isn't tested here: ApplyFriendRow
    // expects one number then and skips anything else, so the rest of the answer is still used.
    const bool oneMode = cSocialPlayerManager::s_Instance != nullptr && cSocialPlayerManager::s_Instance->GetNumberOfLeaderboardModes() == 1;
    int32_t n = 0;
    for (int i = 0; i < rows->m_Size; ++i)
    {
        Managed::DictionaryObject* row = QvdbAsObject(QvdbAt(rows, i));
        if (row == nullptr)
            return false;
        if (QvdbHas(row, "id") && !QvdbIsString(QvdbGet(row, "id")))
            return false;
        Managed::DictionaryObject* doc = QvdbAsObject(QvdbGet(row, "doc"));
        if (doc == nullptr)
            continue; // skipped when applied
        if (QvdbHas(doc, "social_services"))
        {
            Managed::DictionaryObject* services = QvdbAsObject(QvdbGet(doc, "social_services"));
            if (services == nullptr)
                return false;
            for (int e = 0; e < services->m_Count; ++e)
                if (!QvdbIsString((*services->m_Values)[e]))
                    return false;
        }
        if (QvdbHas(doc, m_HighscoresKey) && !oneMode)
        {
            Managed::DictionaryObject* scores = QvdbAsObject(QvdbGet(doc, m_HighscoresKey));
            if (scores == nullptr)
                return false;
            for (int e = 0; e < scores->m_Count; ++e)
                if (!TakeAsInt((*scores->m_Values)[e], &n))
                    return false;
        }
        if (QvdbHas(doc, "processed_week") && !TakeAsInt(QvdbGet(doc, "processed_week"), &n))
            return false;
        if (QvdbHas(doc, m_ScoresKey))
        {
            Managed::ListObject* scores = QvdbAsList(QvdbGet(doc, m_ScoresKey));
            if (scores == nullptr)
                return false;
            for (int e = 0; e < scores->m_Size; ++e)
                if (!TakeAsInt(QvdbAt(scores, e), &n))
                    return false;
        }
    }
    return true;
}

// Applies one checked row to a player the manager already knows. A row without an id, a document
// or a matching player is skipped.
void cQVDatabaseController::ApplyFriendRow(Managed::DictionaryObject* row)
{
    cSocialPlayerManager* social = cSocialPlayerManager::s_Instance;
    if (social == nullptr || row == nullptr)
        return;
    // The cast holds because CheckFriendsAnswer has refused rows whose "id" isn't a string; a
    // missing id gives null and is caught by the next test.
    auto* playerId = static_cast<Managed::StringObject*>(QvdbGet(row, "id"));
    if (QvdbText(playerId).empty())
        return;
    Managed::DictionaryObject* doc = QvdbAsObject(QvdbGet(row, "doc"));
    if (doc == nullptr)
        return;
    cSocialPlayer* player = social->GetSocialPlayerWithID(playerId, false);
    if (player == nullptr)
        return;
    int32_t n = 0;
    // With m_SaveDataVersion at 3, a document with version "2" or with none removes its player,
    // while "3" passes. The local player is kept in either case. Versions are uploaded as strings,
    // which TakeAsInt reads. At 0 or below the check is off.
    if (m_SaveDataVersion > 0)
    {
        const bool passes = QvdbHas(doc, m_SaveVersionKey) && TakeAsInt(QvdbGet(doc, m_SaveVersionKey), &n) && n >= m_SaveDataVersion;
        if (!passes && player != social->GetMe())
        {
            social->RemoveSocialPlayer(SOCIAL_FACEBOOK, playerId);
            return;
        }
    }
    if (Managed::DictionaryObject* services = QvdbAsObject(QvdbGet(doc, "social_services")))
    {
        for (int e = 0; e < services->m_Count; ++e)
        {
            auto* id = static_cast<Managed::StringObject*>((*services->m_Values)[e]);
            // Entries with an empty service name or an empty id are left out; the others add their
            // id to the same player.
            if (QvdbText((*services->m_Keys)[e]).empty() || QvdbText(id).empty())
                continue;
            player->AddAdditionalSocialID(id);
        }
    }
    if (QvdbHas(doc, m_HighscoresKey))
    {
        Managed::ObjectHeader* value = QvdbGet(doc, m_HighscoresKey);
        // The entry has two shapes: one number for the "Main" leaderboard with a single mode,
        // otherwise a dictionary from leaderboard name to score.
        if (social->GetNumberOfLeaderboardModes() == 1)
        {
            if (TakeAsInt(value, &n))
                player->SetHighscore(n, Managed::StringNew("Main"), -1, -1);
        }
        else if (Managed::DictionaryObject* scores = QvdbAsObject(value))
        {
            for (int e = 0; e < scores->m_Count; ++e)
                if (TakeAsInt((*scores->m_Values)[e], &n))
                    player->SetHighscore(n, (*scores->m_Keys)[e], -1, -1);
        }
    }
    // Without scores the method ends here, so the player's last processed week also stays as it
    // was.
    if (!QvdbHas(doc, m_ScoresKey))
        return;
    // The current week is the default; TakeAsInt replaces it only if the document holds a usable
    // number.
    int32_t week = GetCurrentWeek();
    if (QvdbHas(doc, "processed_week"))
        TakeAsInt(QvdbGet(doc, "processed_week"), &week);
    player->SetLastProcessedWeek(week);
    if (Managed::ListObject* scores = QvdbAsList(QvdbGet(doc, m_ScoresKey)))
    {
        Managed::StringObject* main = Managed::StringNew("Main");
        // As at login, the position in the list is passed on as the third argument.
        for (int i = 0; i < scores->m_Size; ++i)
            if (TakeAsInt(QvdbAt(scores, i), &n))
                player->SetScoreFromExternalSource(n, main, i, -1, -1, true, false);
    }
}

// ---- the upload ----

namespace
{
// Dictionary values are objects, so a plain number has to be boxed before it can be stored.
Managed::ObjectHeader* QvdbBoxInt(int32_t value)
{
    return Managed::Box(Managed::Corlib().m_Int32, &value);
}
} // namespace

// Builds the upload document: the controller's own entries first, then what the handlers of the
// two upload events add. A handler that adds a key already there raises a managed exception, which
// DoUploadMyData catches.
Managed::StringObject* cQVDatabaseController::BuildJsonForSync()
{
    Managed::DictionaryObject* document = Managed::DictionaryNew();
    Managed::DictionarySet(document, Managed::StringNew("timestamp"), QvdbBoxInt(GetDeviceTimeSeconds()));
    Managed::DictionarySet(document, m_SaveVersionKey, Managed::StringNew(std::to_string(m_SaveDataVersion).c_str()));
    Managed::DictionaryObject* gameData = Managed::DictionaryNew();
    // The dictionary is stored while still empty; the document holds a reference to it, so what
    // handlers add to gameData later shows up in the serialized text.
    Managed::DictionarySet(document, m_GameDataKey, gameData);
    Managed::StringObject* convertedKey = Managed::StringNew("data_hasconverted");
    if (OrvexEngine::PlayerPrefs::HasKey(convertedKey))
        Managed::DictionarySet(document, Managed::StringNew("converted"),
                               Managed::StringNew(std::to_string(OrvexEngine::PlayerPrefs::GetInt(convertedKey, 0)).c_str()));
    OnDatabaseUploadScore.Raise(document);
    OnDatabaseUploadGameData.Raise(gameData);
    if (document->m_Count == 0)
        return Managed::StringNew("");
    return Facebook::MiniJSON::Json::Serialize(document);
}

// Posts the player's document and, on success, corrects the clock from the answer. When it fails,
// the player manager isn't told, so it doesn't take its data as sent.
Managed::Enumerator cQVDatabaseController::DoUploadMyData()
{
    m_State = STATE_UPLOAD_MY_DATA_REQUESTED;
    Managed::StringObject* json = nullptr;
    // The exception has to be caught here: if it left the coroutine, m_State would stay at
    // STATE_UPLOAD_MY_DATA_REQUESTED and later requests would only ever be marked as pending.
    try
    {
        json = BuildJsonForSync();
    }
    catch (const Managed::ManagedException&)
    {
        // a handler refused the document (two handlers adding one key): nothing is posted
        OrvexEngine::Debug::LogError(Managed::StringNew("The upload document could not be built"));
        EndExchange(STATE_NONE);
        co_return;
    }
    const std::string text = QvdbText(json);
    // Without a document, a user id or a host there is nowhere to post to, so the exchange ends
    // before any request is made.
    if (text.empty() || QvdbText(m_UserId).empty() || QvdbHost(QvdbText(m_DatabaseDataServer)).empty())
    {
        EndExchange(STATE_NONE);
        co_return;
    }
    // The user id is the last part of the path and is escaped, so a "/" in it becomes "%2F" and
    // doesn't add a path level.
    const std::string address = "https://" + QvdbText(m_DatabaseDataServer) + "/" + QvdbText(m_DatabaseSchemaName) +
                                "/_design/main/_update/" + QvdbText(m_PutDocName) + "/" + EncodeQueryValue(QvdbText(m_UserId));
    Managed::StringObject* url = Managed::StringNew(address.c_str());
    if (m_AddRandomSeedToAvoidCache)
        url = BuildUrl(url);
    Managed::DictionaryObject* headers = Managed::DictionaryNew();
    Managed::DictionarySet(headers, Managed::StringNew("Content-Type"), Managed::StringNew("application/json"));
    Managed::DictionarySet(headers, Managed::StringNew("Content-Length"), Managed::StringNew(std::to_string(text.size()).c_str()));
    Managed::DictionarySet(headers, Managed::StringNew("Cookie"), m_SessionCookie);
    auto* bytes = static_cast<Managed::Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, static_cast<int>(text.size())));
    std::copy(text.begin(), text.end(), bytes->Elements());
    OrvexEngine::WWW* request = OrvexEngine::WWW::New(url, bytes, headers);
    co_yield request;
    if (QvdbRequestFailed(request))
    {
        // A request that is missing or hasn't finished may have no error text, in which case the
        // log says "not done".
        Managed::StringObject* error = request != nullptr ? request->get_error() : nullptr;
        const std::string why = QvdbText(error).empty() ? std::string("not done") : QvdbText(error);
        OrvexEngine::Debug::LogError(Managed::StringNew(("Error in request: " + why).c_str()));
        EndExchange(STATE_NONE);
        co_return;
    }
    if (QvdbAnswerFits(request))
    {
        const std::string answer = QvdbText(request->get_text());
        int32_t timestamp = 0;
        if (!answer.empty())
        {
            Managed::DictionaryObject* object = QvdbAsObject(Facebook::MiniJSON::Json::DeserializeUTF8(answer));
            // Only the clock offset is renewed; an empty answer or one without a usable
            // "timestamp" keeps the old offset, and the upload still counts as stored.
            if (object != nullptr && QvdbHas(object, "timestamp") && TakeAsInt(QvdbGet(object, "timestamp"), &timestamp))
                m_ServerTimeDiff = QvdbClampInt(int64_t(timestamp) - GetDeviceTimeSeconds());
        }
        // Ending first puts the state at idle or at a waiting upload, so a new upload that the
        // manager requests in the call below can be taken up directly.
        EndExchange(STATE_NONE);
        // the document is stored: what it carried once (the new weekly score) is not sent again
        if (cSocialPlayerManager::s_Instance != nullptr)
            cSocialPlayerManager::s_Instance->HasUploadedDataFromDatabase();
        co_return;
    }
    // Reached when the answer is larger than allowed: the exchange ends, but the manager isn't
    // told that its data was stored.
    EndExchange(STATE_NONE);
}

namespace QVSocial
{
// Goes through the player manager, not straight to RequestDataUpload, and does nothing unless both
// the controller and the manager exist.
void cDatabaseUpload::TriggerDatabaseUpload()
{
    if (cQVDatabaseController::GetInstance() != nullptr && cSocialPlayerManager::s_Instance != nullptr)
        cSocialPlayerManager::s_Instance->RequestDatabaseUpload();
}

void cDatabaseUpload::RegisterManagedClass()
{
    Managed::ClassBuilder<cDatabaseUpload>(kGameAssemblyFileName, "QVSocial", "cDatabaseUpload",
                                           Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cDatabaseUpload::TriggerDatabaseUpload>("TriggerDatabaseUpload")
        .Done();
}
} // namespace QVSocial

// Makes the fields and methods known to the managed runtime under the names given as strings,
// which can differ from the C++ ones: s_Instance is registered as "m_Instance".
void cQVDatabaseController::RegisterManagedClass()
{
    using Q = cQVDatabaseController;
    // Run-time values such as the session, the timers and the state use these flags, which keep
    // them out of serialization; the configurable fields use the public ones.
    const uint16_t state = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    const uint16_t serialized = Managed::kFieldPublic;
    Managed::ClassBuilder<Q>(kGameAssemblyFileName, "", "cQVDatabaseController", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &Q::s_Instance, Managed::kFieldPrivate)
        .Field("m_State", &Q::m_State, state)
        .Field("m_IsLoggedIn", &Q::m_IsLoggedIn, state)
        .Field("m_DatabaseLoginServer", &Q::m_DatabaseLoginServer, serialized)
        .Field("m_DatabaseDataServer", &Q::m_DatabaseDataServer, serialized)
        .Field("m_DatabaseSchemaName", &Q::m_DatabaseSchemaName, serialized)
        .Field("m_GetFriendsDataCall", &Q::m_GetFriendsDataCall, serialized)
        .Field("m_PutDocName", &Q::m_PutDocName, serialized)
        .Field("m_UseStaleUpdates", &Q::m_UseStaleUpdates, serialized)
        .Field("m_AddRandomSeedToAvoidCache", &Q::m_AddRandomSeedToAvoidCache, serialized)
        .Field("m_SaveDataVersion", &Q::m_SaveDataVersion, serialized)
        .Field("m_SaveVersionKey", &Q::m_SaveVersionKey, serialized)
        .Field("m_GameDataKey", &Q::m_GameDataKey, serialized)
        .Field("m_ScoresKey", &Q::m_ScoresKey, serialized)
        .Field("m_HighscoresKey", &Q::m_HighscoresKey, serialized)
        .Field("m_TournamentLength", &Q::m_TournamentLength, serialized)
        .Field("m_DailyTournamentLength", &Q::m_DailyTournamentLength, serialized)
        .Field("m_UserId", &Q::m_UserId, state)
        .Field("m_accessToken", &Q::m_accessToken, state)
        .Field("m_FacebookAppId", &Q::m_FacebookAppId, state)
        .Field("m_SessionCookie", &Q::m_SessionCookie, state)
        .Field("m_ServerTime", &Q::m_ServerTime, state)
        .Field("m_ServerTimeDiff", &Q::m_ServerTimeDiff, state)
        .Field("m_TimeBetweenRefreshes", &Q::m_TimeBetweenRefreshes, serialized)
        .Field("m_Timer", &Q::m_Timer, state)
        .Field("m_MyData", &Q::m_MyData, state)
        .Field("m_DelayForUpload", &Q::m_DelayForUpload, serialized)
        .Field("m_DelayTimer", &Q::m_DelayTimer, state)
        .Field("m_UploadPending", &Q::m_UploadPending, state)
        .Field("m_DataUploadRequests", &Q::m_DataUploadRequests, state)
        .Method<&Q::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&Q::Update>("Update", Managed::kMethodPrivate)
        .Method<&Q::RequestLogin>("RequestLogin")
        .Method<&Q::RequestLogout>("RequestLogout")
        .Method<&Q::RequestDataUpload>("RequestDataUpload")
        .Method<&Q::RefreshDataRequest>("RefreshDataRequest")
        .Method<&Q::IsBusy>("IsBusy")
        .Method<&Q::GetDeviceTimeSeconds>("GetDeviceTimeSeconds")
        .Method<&Q::GetCurrentServerTime>("GetCurrentServerTime")
        .Method<&Q::GetCurrentWeek>("GetCurrentWeek")
        .Method<&Q::GetCurrentDay>("GetCurrentDay")
        .Method<&Q::GetCurrentDayOfWeek>("GetCurrentDayOfWeek")
        .Method<&Q::GetDayForTimestamp>("GetDayForTimestamp")
        .Method<&Q::GetTimeLeftThisWeek>("GetTimeLeftThisWeek")
        .Method<&Q::GetTimeLeftThisDay>("GetTimeLeftThisDay")
        .Method<&Q::GetTimeLeftFromPoint>("GetTimeLeftFromPoint")
        .Method<&Q::GetTimeSinceTounamentStart>("GetTimeSinceTounamentStart")
        .Method<&Q::BuildUrl>("BuildUrl")
        .Method<&Q::BuildJsonForSync>("BuildJsonForSync")
        .Done();
}
