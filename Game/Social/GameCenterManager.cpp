/*
 * Signs the player in to Game Center, collects the friends and fetches leaderboard scores, handing
 * the players and scores on to cSocialPlayerManager. Requests leave through one shared
 * cGameCenterWrapper, and answers come back as text messages to the on... methods, which parse
 * them, update the lists and raise static events. Leaderboard definitions move from the definition
 * list into a queue. Update sends one queued request at a time while m_LeaderboardStatus is idle,
 * and an answer takes the definition out of the queue and into the loaded list. Awake has to run
 * first because it sets the instance and the wrapper; a successful sign-in then starts the friends
 * request and fills the queue.
 */
#include "Game/Social/GameCenterManager.h"

#include "Game/GameClasses.h"
#include "Game/Services/QuilApp.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

cGameCenterManager* cGameCenterManager::s_Instance = nullptr;
// Static like the instance, so a replacement manager shares it. Awake builds it, and IsLoggedIn
// builds it on demand when it is still null.
cGameCenterWrapper* cGameCenterManager::m_Wrapper = nullptr;
// The events carry no arguments, so a handler has to read the new state from the manager or the
// social players. Being static, they keep their handlers when a manager object is destroyed.
cStaticEvent<> cGameCenterManager::OnAuthenticatedSuccess;
cStaticEvent<> cGameCenterManager::OnAuthenticatedFailed;
cStaticEvent<> cGameCenterManager::OnFirstEverAuthenticatedSuccess;
cStaticEvent<> cGameCenterManager::OnGCViewDismissed;
cStaticEvent<> cGameCenterManager::OnGetFriendsSuccess;
cStaticEvent<> cGameCenterManager::OnGetFriendsError;
cStaticEvent<> cGameCenterManager::OnGetPlayerDataSuccess;
cStaticEvent<> cGameCenterManager::OnGetPlayerDataFailed;
cStaticEvent<> cGameCenterManager::OnGetScoreSuccess;
cStaticEvent<> cGameCenterManager::OnGetScoreFailed;
cStaticEvent<> cGameCenterManager::OnSubmitScoreSuccess;
cStaticEvent<> cGameCenterManager::OnSubmitScoreFailed;
cStaticEvent<> cGameCenterManager::OnAchievementProgressChanged;
cStaticEvent<> cGameCenterManager::OnAchievementsResetSuccess;
cStaticEvent<> cGameCenterManager::OnAchievementsResetFailed;

namespace
{
std::string GcText(const Managed::StringObject* text)
{
    // Null becomes an empty string, so a message without text goes through the same parsing as an
    // empty one.
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// String.Split with one separator: empty fields kept, a trailing separator gives an empty last field.
std::vector<std::string> GcSplit(const std::string& text, char separator)
{
    // There is always at least one field: an empty text gives one empty field, which is why
    // callers can read fields[0] once the count is checked. For example "a,,b" gives "a", "" and
    // "b".
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
        {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A 32-bit decimal integer: an optional "-", then digits only, inside the range.
bool GcParseInt32(const std::string& text, int32_t& out)
{
    // Writes to out only on success. Leading zeros pass, while an empty text, a lone "-", a "+" or
    // any space is refused.
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // Eleven digits at most keep the sum below 100,000,000,000, so the int64_t cannot overflow
    // before the range test at the end.
    if (i >= text.size() || text.size() - i > 11)
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    // The sign is applied in 64 bits because "-2147483648" first reads as 2147483648, which an
    // int32_t cannot hold.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Writes a warning and returns; the caller must still leave by itself. A refused message raises no
// event.
void GcRefuse(const char* method, const std::string& why)
{
    const std::string line = std::string("cGameCenterManager.") + method + ": " + why;
    OrvexEngine::Debug::LogWarning(Managed::StringNew(line.c_str()));
}

template <typename T>
Managed::List<T>* GcNewList(int capacity)
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), capacity));
}

// Copies the entry out through a cast, so T has to be the real element type of the list.
template <typename T>
T GcAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// A null list counts as empty, so the loops over it simply do not run.
int GcSize(const Managed::ListObject* list)
{
    return list != nullptr ? list->m_Size : 0;
}

// Compares object identity, not names: two definitions that share a linked name are still
// different entries.
int GcIndexOf(Managed::List<cGameCenterLeaderboard*>* list, const cGameCenterLeaderboard* leaderboard)
{
    for (int i = 0; i < GcSize(list); ++i)
        if (GcAt(list, i) == leaderboard)
            return i;
    return -1;
}

// List.RemoveAt: the later entries move down one.
void GcRemoveAt(Managed::ListObject* list, int index)
{
    // The stride comes from the list's element class, so one function serves lists of any element
    // type. The index must lie between 0 and m_Size - 1; callers pass a found index or a loop
    // index.
    const int size = list->m_Class->m_GenericArguments[0]->m_ValueSize;
    auto* items = reinterpret_cast<uint8_t*>(list->m_Items->Data());
    // The ranges overlap, hence memmove. Removing index 1 of 4 entries moves two entries, from
    // slots 2 and 3 to slots 1 and 2.
    std::memmove(items + static_cast<size_t>(index) * size, items + static_cast<size_t>(index + 1) * size,
                 static_cast<size_t>(list->m_Size - index - 1) * size);
    // Slot 3 in that example still holds a copy of the moved entry; zeroing it leaves no stale
    // reference beyond the new end of the list.
    std::memset(items + static_cast<size_t>(list->m_Size - 1) * size, 0, static_cast<size_t>(size));
    --list->m_Size;
    // The version changes with each removal, which is how a .NET List lets a running enumeration
    // notice that the list was modified.
    ++list->m_Version;
}

// Either name finds the definition, the Game Center one or the linked social one. A null on either
// side matches nothing.
bool GcMatches(const cGameCenterLeaderboard* leaderboard, const Managed::StringObject* name)
{
    return leaderboard != nullptr && name != nullptr &&
           (Managed::StringEquals(leaderboard->m_Name, name) || Managed::StringEquals(leaderboard->m_LinkToLeaderboardName, name));
}

Managed::DictionaryObject* GcPlayerRecord(const std::vector<std::string>& fields)
{
    Managed::DictionaryObject* data = Managed::DictionaryNew();
    // The key order is the field order of the message record. The loop reads four fields without
    // checking, so the caller must have verified the count.
    const char* const keys[] = {"id", "username", "underage", "avatar"};
    for (int i = 0; i < 4; ++i)
        Managed::DictionarySet(data, Managed::StringNew(keys[i]), Managed::StringNew(fields[i].c_str()));
    return data;
}

// Can give null, so each caller tests the result before using it.
cSocialPlayerManager* GcSocialManager()
{
    // its OnDestroy clears the instance
    return cSocialPlayerManager::GetInstance();
}
} // namespace

void RegisterManagedClass(eLeaderboardStatus*)
{
    Managed::ClassBuilder<eLeaderboardStatus>(kGameAssemblyFileName, "QVSocial", "eLeaderboardStatus").Done();
}

void RegisterManagedClass(eLeaderboardTimeScope*)
{
    Managed::ClassBuilder<eLeaderboardTimeScope>(kGameAssemblyFileName, "QVSocial", "eLeaderboardTimeScope").Done();
}

void RegisterManagedClass(eLeaderboardPlayerScope*)
{
    Managed::ClassBuilder<eLeaderboardPlayerScope>(kGameAssemblyFileName, "QVSocial", "eLeaderboardPlayerScope").Done();
}

// ---- the definitions ----

cGameCenterLeaderboard::cGameCenterLeaderboard()
    : m_Name(Managed::StringNew("")), m_LinkToLeaderboardName(Managed::StringNew(""))
{
}

// Starts a new refresh window. The count matters as well as the time, since zero means the
// definition has never been answered.
void cGameCenterLeaderboard::LeaderboardHasRefreshed()
{
    m_LastRefreshedTimestamp = Managed::DateTime::UtcNow();
    ++m_TimesRefreshed;
}

bool cGameCenterLeaderboard::CanLeaderboardBeRefreshed()
{
    // A definition that was never refreshed has no meaningful timestamp, so the window is skipped
    // for it.
    if (m_TimesRefreshed == 0)
        return true;
    // Strictly greater: with a window of 60 seconds, exactly 60 elapsed seconds are still refused.
    return (Managed::DateTime::UtcNow() - m_LastRefreshedTimestamp).TotalSeconds() > double(m_TimeBetweenRefreshes);
}

void cGameCenterLeaderboard::ForceAllowRefresh()
{
    // Moves the last refresh back by one full window, so the strict comparison passes as soon as
    // the clock has moved on. The refresh count and m_RetryWait stay as they are.
    m_LastRefreshedTimestamp = Managed::DateTime::UtcNow().AddSeconds(-double(m_TimeBetweenRefreshes));
}

void cGameCenterLeaderboard::RegisterManagedClass()
{
    using namespace Managed;
    using L = cGameCenterLeaderboard;
    // The last-refresh time and the retry wait are marked as not serialized because they describe
    // the running session, unlike the names, scopes and window length that configure a definition.
    ClassBuilder<L>(kGameAssemblyFileName, "QVSocial", "cGameCenterLeaderboard", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Name", &L::m_Name)
        .Field("m_LinkToLeaderboardName", &L::m_LinkToLeaderboardName)
        .Field("m_PlayerScope", &L::m_PlayerScope)
        .Field("m_TimeScope", &L::m_TimeScope)
        .Field("m_TimeBetweenRefreshes", &L::m_TimeBetweenRefreshes)
        .Field("m_TimesRefreshed", &L::m_TimesRefreshed)
        .Field("m_LastRefreshedTimestamp", &L::m_LastRefreshedTimestamp, kFieldNotSerialized)
        .Field("m_RetryWait", &L::m_RetryWait, kFieldPrivate | kFieldNotSerialized)
        .Method<&L::LeaderboardHasRefreshed>("LeaderboardHasRefreshed")
        .Method<&L::CanLeaderboardBeRefreshed>("CanLeaderboardBeRefreshed")
        .Method<&L::ForceAllowRefresh>("ForceAllowRefresh")
        .Done();
}

// ---- start-up and sign-in ----

cGameCenterManager::cGameCenterManager()
    : m_GCLeaderboardDefinitions(GcNewList<cGameCenterLeaderboard*>(4)),
      m_LeaderboardQueue(GcNewList<cGameCenterLeaderboard*>(4)),
      m_LeaderboardsLoaded(GcNewList<cGameCenterLeaderboard*>(4)), m_Players(GcNewList<Managed::StringObject*>(8))
{
}

void cGameCenterManager::Awake()
{
    // A second manager gives way to the first. It returns before touching the statics, so the
    // wrapper bound to the first manager is not replaced. What is passed to Destroy is this
    // component, not its game object.
    if (s_Instance != nullptr && OrvexEngine::Ref<cGameCenterManager>(s_Instance) && s_Instance != this)
    {
        OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(this));
        return;
    }
    s_Instance = this;
    m_Wrapper = cGameCenterWrapper::New(this);
    DontDestroyOnLoad(get_gameObject());
}

void cGameCenterManager::Start()
{
    // Seeds the first-time flag with 0 when it is absent, and leaves a stored 1 alone.
    // onAuthenticationSuccess reads it to decide whether this is the first sign-in.
    Managed::StringObject* key = Managed::StringNew(kGCFirstTimeKey);
    if (!OrvexEngine::PlayerPrefs::HasKey(key))
        OrvexEngine::PlayerPrefs::SetInt(key, 0);
    // Invoke finds the method by its text name, so the string must stay equal to the name given in
    // RegisterManagedClass.
    Invoke(Managed::StringNew("Authenticate"), m_TimeTillAuthenticate);
}

void cGameCenterManager::OnApplicationPause(bool)
{
    // both the pause and the resume ask again while signed out
    if (!IsLoggedIn() && m_AuthenticateOnReturningFromBackground)
        Invoke(Managed::StringNew("Authenticate"), m_TimeTillAuthenticate);
}

// Only sends the request. The outcome arrives later through onAuthenticationSuccess or
// onAuthenticationFailed.
void cGameCenterManager::Authenticate()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->Authenticate();
}

// Creates the wrapper when there is none, so besides answering the question it guarantees that
// m_Wrapper is set for code that runs after it.
bool cGameCenterManager::IsLoggedIn()
{
    if (m_Wrapper == nullptr)
        m_Wrapper = cGameCenterWrapper::New(this);
    return m_Wrapper->IsAuthenticated(false);
}

// Keeps m_Players free of duplicates, so a repeated sign-in or friends message does not grow the
// list. ResetToDefault uses this list to know which players to remove.
void cGameCenterManager::AddPlayerId(Managed::StringObject* id)
{
    for (int i = 0; i < GcSize(m_Players); ++i)
        if (Managed::StringEquals(GcAt(m_Players, i), id))
            return;
    Managed::ListAdd(m_Players, &id);
}

bool cGameCenterManager::AddPlayerFromRecord(const char* method, Managed::StringObject* text, bool isMe)
{
    // The record is "id,username,underage,avatar". The count must be exactly four, so a name
    // containing a comma yields five fields and the whole record is refused.
    const std::vector<std::string> fields = GcSplit(GcText(text), ',');
    if (fields.size() != 4)
    {
        GcRefuse(method, "refused a player record of " + std::to_string(fields.size()) + " fields");
        return false;
    }
    // a sign-in that names no player (a service with no account set up) registers nobody
    if (fields[0].empty())
        return false;
    // Only the local player's identifier is stored here; friends' identifiers were already stored
    // by onGetFriendsSuccess, before their details were requested.
    if (isMe)
        AddPlayerId(Managed::StringNew(fields[0].c_str()));
    if (cSocialPlayerManager* social = GcSocialManager())
        social->AddSocialPlayer(SOCIAL_NATIVE, GcPlayerRecord(fields), isMe);
    // True means the record was accepted, even when there was no social manager to receive it.
    return true;
}

void cGameCenterManager::onAuthenticationSuccess(Managed::StringObject* text)
{
    // A refused or nameless record stops everything here: no event, no friends request and no
    // queued scores.
    if (!AddPlayerFromRecord("onAuthenticationSuccess", text, true))
        return;
    Managed::StringObject* key = Managed::StringNew(kGCFirstTimeKey);
    if (OrvexEngine::PlayerPrefs::GetInt(key, 0) == 0)
    {
        // The flag is stored before the event is raised, so a handler that reads it already sees
        // the first sign-in as done. On a first sign-in both events are raised, this one before
        // the general one.
        OrvexEngine::PlayerPrefs::SetInt(key, 1);
        OnFirstEverAuthenticatedSuccess.Raise();
    }
    OnAuthenticatedSuccess.Raise();
    if (m_Wrapper != nullptr)
        m_Wrapper->GetGameCenterFriends();
    // This only fills the queue; Update sends the requests one by one over the following frames.
    GetAllLeaderboardScores();
}

void cGameCenterManager::onGetFriendsSuccess(Managed::StringObject* text)
{
    const std::string all = GcText(text);
    // An empty list leaves without an event and without asking for details. Going on would add one
    // empty identifier, because GcSplit returns one empty field for an empty text.
    if (all.empty())
        return;
    // "a|b|c" becomes three identifiers. They enter m_Players at once, before any details about
    // these friends are known.
    const std::vector<std::string> ids = GcSplit(all, '|');
    for (const std::string& id : ids)
        AddPlayerId(Managed::StringNew(id.c_str()));
    OnGetFriendsSuccess.Raise();
    // the same identifiers, joined again in the same order
    if (m_Wrapper != nullptr)
        m_Wrapper->GetGameCenterMultiplePlayerDetails(Managed::StringNew(all.c_str()));
}

void cGameCenterManager::onGetPlayerDataSuccess(Managed::StringObject* text)
{
    // Handles one player per message. The event is raised only for an accepted record.
    if (AddPlayerFromRecord("onGetPlayerDataSuccess", text, false))
        OnGetPlayerDataSuccess.Raise();
}

// ---- per frame ----

void cGameCenterManager::OnDestroy()
{
    // A duplicate removed by Awake also ends up here, and it must not clear the reference to the
    // manager that stays.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void cGameCenterManager::Update()
{
    const float dt = OrvexEngine::Time::get_deltaTime();
    // The waits run down every frame, also while another request is under way, so a failed
    // definition's pause does not depend on the rest of the queue.
    for (int i = 0; i < GcSize(m_LeaderboardQueue); ++i)
        if (GcAt(m_LeaderboardQueue, i)->m_RetryWait > 0.0f)
            GcAt(m_LeaderboardQueue, i)->m_RetryWait -= dt;

    // The idle test keeps a single request in flight. That matters because a score page does not
    // say its scope: onGetScoresSuccess takes it from the status.
    if (GcSize(m_LeaderboardQueue) > 0 && m_LeaderboardStatus == STATE_IDLE)
    {
        // the first queued definition that is not waiting after a failure
        cGameCenterLeaderboard* next = nullptr;
        // With A waiting 5 seconds and B at 0, B is chosen, so a failed board does not block those
        // behind it. The chosen one stays queued until MarkLeaderboardAsLoaded removes it.
        for (int i = 0; i < GcSize(m_LeaderboardQueue) && next == nullptr; ++i)
            if (GcAt(m_LeaderboardQueue, i)->m_RetryWait <= 0.0f)
                next = GcAt(m_LeaderboardQueue, i);
        QuilApp* app = QuilApp::GetInstance();
        const bool online = app != nullptr && app->IsOnline();
        // When signed out or offline nothing is sent and nothing is lost: the queue is kept and
        // tried again next frame.
        if (next != nullptr && IsLoggedIn() && online)
            GetLeaderboardScores(next);
    }

    m_AuthCheckTimer += dt;
    if (m_AuthCheckTimer >= m_AuthCheckRefresh)
    {
        m_AuthCheckTimer = 0.0f;
        // Notices a sign-out that happened outside the game. Asking for players or loaded boards
        // first means the reset runs once: it empties both lists, so later checks find nothing to
        // do.
        if (!IsLoggedIn() && (GcSize(m_Players) > 0 || GcSize(m_LeaderboardsLoaded) > 0))
            ResetToDefault();
    }

    if (m_LeaderboardStatus != STATE_IDLE)
    {
        // Frees the queue when no usable answer comes. The definition is still queued and gets no
        // retry wait here, so it can be requested again on the next frame.
        m_TimeOutTimer += dt;
        if (m_TimeOutTimer > m_TimeOutPeriod)
        {
            m_LeaderboardStatus = STATE_IDLE;
            m_TimeOutTimer = 0.0f;
        }
    }
}

void cGameCenterManager::SetLeaderboardStatus(eLeaderboardStatus status)
{
    // Setting the same status again does not restart the time-out; only a real change does.
    if (status == m_LeaderboardStatus)
        return;
    m_LeaderboardStatus = status;
    m_TimeOutTimer = 0.0f;
}

void cGameCenterManager::GetLeaderboardScores(cGameCenterLeaderboard* leaderboard)
{
    if (leaderboard == nullptr || m_Wrapper == nullptr)
        return;
    const bool global = leaderboard->m_PlayerScope == COLLECTION_GLOBAL;
    // The status and the requested definition are set before the wrapper is called, so an answer
    // finds them in place however early it arrives. onGetScoresFailed needs m_RequestedLeaderboard
    // to know which board to hold back.
    SetLeaderboardStatus(global ? STATE_REQUESTING_GLOBAL : STATE_REQUESTING);
    m_RequestedLeaderboard = leaderboard;
    m_Wrapper->GetGameCenterScores(leaderboard, 1, global ? 10 : 20);
}

void cGameCenterManager::ResetToDefault()
{
    // The players have to be removed before m_Players is cleared, because that list holds their
    // identifiers. Without a social manager the lists are still cleared.
    if (cSocialPlayerManager* social = GcSocialManager())
        for (int i = 0; i < GcSize(m_Players); ++i)
            social->RemoveSocialPlayer(SOCIAL_NATIVE, GcAt(m_Players, i));
    Managed::ListClear(m_Players);
    Managed::ListClear(m_LeaderboardsLoaded);
    // The definitions themselves stay, together with their refresh times, so boards queued after a
    // new sign-in still obey their refresh window.
    Managed::ListClear(m_LeaderboardQueue);
    SetLeaderboardStatus(STATE_IDLE);
    OrvexEngine::Resources::UnloadUnusedAssets();
}

// ---- queue and definitions ----

void cGameCenterManager::AddLeaderboard(Managed::StringObject* gc_leaderboardName, Managed::StringObject* social_leaderboardName,
                                        eLeaderboardPlayerScope playerScope, eLeaderboardTimeScope timeScope)
{
    // The Game Center name alone is the key: a second definition with the same name is ignored
    // even if its scope differs. Linked names are not checked, so a global and a friends board may
    // share one.
    for (int i = 0; i < GcSize(m_GCLeaderboardDefinitions); ++i)
        if (Managed::StringEquals(GcAt(m_GCLeaderboardDefinitions, i)->m_Name, gc_leaderboardName))
            return;
    auto* leaderboard =
        static_cast<cGameCenterLeaderboard*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameCenterLeaderboard>()));
    // Null names become empty strings, so a definition added here never holds a null name for
    // later comparisons.
    leaderboard->m_Name = gc_leaderboardName != nullptr ? gc_leaderboardName : Managed::StringNew("");
    leaderboard->m_LinkToLeaderboardName = social_leaderboardName != nullptr ? social_leaderboardName : Managed::StringNew("");
    leaderboard->m_PlayerScope = playerScope;
    leaderboard->m_TimeScope = timeScope;
    Managed::ListAdd(m_GCLeaderboardDefinitions, &leaderboard);
}

void cGameCenterManager::ResolveLeaderboardNames(Managed::StringObject* name, Managed::StringObject** gc_leaderboardName,
                                                 Managed::StringObject** social_leaderboardName)
{
    *gc_leaderboardName = Managed::StringNew("");
    *social_leaderboardName = Managed::StringNew("");
    // An unknown name leaves both results as empty strings rather than null. Any scope will do,
    // since the filter is off.
    if (cGameCenterLeaderboard* leaderboard = GetLeaderboardWithName(name, false, COLLECTION_FRIENDS_ONLY))
    {
        *gc_leaderboardName = leaderboard->m_Name;
        *social_leaderboardName = leaderboard->m_LinkToLeaderboardName;
    }
}

// Returns the first match in definition order, or null. With useScopeFilter false the scopeFilter
// value is ignored and callers pass a filler. The filter is what separates two definitions that
// share a linked name.
cGameCenterLeaderboard* cGameCenterManager::GetLeaderboardWithName(Managed::StringObject* name, bool useScopeFilter,
                                                                   eLeaderboardPlayerScope scopeFilter)
{
    for (int i = 0; i < GcSize(m_GCLeaderboardDefinitions); ++i)
    {
        cGameCenterLeaderboard* leaderboard = GcAt(m_GCLeaderboardDefinitions, i);
        if (GcMatches(leaderboard, name) && (!useScopeFilter || leaderboard->m_PlayerScope == scopeFilter))
            return leaderboard;
    }
    return nullptr;
}

void cGameCenterManager::AddLeaderboardToQueue(cGameCenterLeaderboard* leaderboard)
{
    // Refuses silently in three cases: no definition, already queued, or still inside the refresh
    // window. Accepting null lets GetLeaderboardScoreWithName pass its lookup result straight in.
    if (leaderboard == nullptr || GcIndexOf(m_LeaderboardQueue, leaderboard) >= 0 || !leaderboard->CanLeaderboardBeRefreshed())
        return;
    Managed::ListAdd(m_LeaderboardQueue, &leaderboard);
}

void cGameCenterManager::GetAllLeaderboardScores()
{
    for (int i = 0; i < GcSize(m_GCLeaderboardDefinitions); ++i)
        AddLeaderboardToQueue(GcAt(m_GCLeaderboardDefinitions, i));
}

void cGameCenterManager::GetLeaderboardScoreWithName(Managed::StringObject* name)
{
    AddLeaderboardToQueue(GetLeaderboardWithName(name, false, COLLECTION_FRIENDS_ONLY));
}

// Ends a request for a definition, after a score page and also after a failure that names a
// friends board. An unknown name changes nothing, so the queue entry stays.
void cGameCenterManager::MarkLeaderboardAsLoaded(Managed::StringObject* name, eLeaderboardPlayerScope playerScope)
{
    cGameCenterLeaderboard* leaderboard = GetLeaderboardWithName(name, true, playerScope);
    if (leaderboard == nullptr)
        return;
    // The refresh window starts here, when the answer arrives, and not when the request was sent.
    leaderboard->LeaderboardHasRefreshed();
    if (GcIndexOf(m_LeaderboardsLoaded, leaderboard) < 0)
        Managed::ListAdd(m_LeaderboardsLoaded, &leaderboard);
    // One entry is removed per answer, so a board queued twice by ClearLoadedLeaderboard is
    // requested twice.
    const int queued = GcIndexOf(m_LeaderboardQueue, leaderboard);
    if (queued >= 0)
        GcRemoveAt(m_LeaderboardQueue, queued);
}

// Forgets which boards are loaded, but requests nothing and leaves the queue and the refresh times
// alone.
void cGameCenterManager::ClearAllLoadedLeaderboards()
{
    Managed::ListClear(m_LeaderboardsLoaded);
}

void cGameCenterManager::ClearGlobalLoadedLeaderboards()
{
    // Runs backwards because a removal shifts later entries down. Going forwards over two global
    // boards in a row, removing index 0 would move the second into slot 0 and the loop would skip
    // it.
    for (int i = GcSize(m_LeaderboardsLoaded) - 1; i >= 0; --i)
        if (GcAt(m_LeaderboardsLoaded, i)->m_PlayerScope == COLLECTION_GLOBAL)
            GcRemoveAt(m_LeaderboardsLoaded, i);
}

void cGameCenterManager::ClearLoadedLeaderboard(Managed::StringObject* name, bool reload)
{
    cGameCenterLeaderboard* leaderboard = GetLeaderboardWithName(name, false, COLLECTION_FRIENDS_ONLY);
    if (leaderboard == nullptr)
        return;
    // The board need not be loaded: the removal is skipped then, but a requested reload still
    // happens.
    const int loaded = GcIndexOf(m_LeaderboardsLoaded, leaderboard);
    if (loaded >= 0)
        GcRemoveAt(m_LeaderboardsLoaded, loaded);
    // straight in: neither the duplicate nor the refresh window is checked
    if (reload)
        Managed::ListAdd(m_LeaderboardQueue, &leaderboard);
}

// ---- score pages ----

void cGameCenterManager::onGetScoresSuccess(Managed::StringObject* text)
{
    // A page is four header fields, the board identifier and three integers, followed by five
    // fields per score: player identifier, name, value, rank and context. "b,1,2,3,p,n,100,1,0"
    // has 9 fields and so holds one score.
    std::vector<std::string> fields = GcSplit(GcText(text), ',');
    // the plugin ends the header with "," even when no score follows
    if (fields.size() == 5 && fields[4].empty())
        fields.resize(4);
    // The minimum is tested first because the subtraction is unsigned and would wrap below four
    // fields.
    if (fields.size() < 4 || (fields.size() - 4) % 5 != 0)
    {
        GcRefuse("onGetScoresSuccess", "refused a score page of " + std::to_string(fields.size()) + " fields");
        return;
    }
    // All three header numbers must parse, although only the last is used further down, as the
    // player's own global rank.
    int32_t header[3];
    for (int i = 0; i < 3; ++i)
        if (!GcParseInt32(fields[1 + i], header[i]))
        {
            GcRefuse("onGetScoresSuccess", "refused a score page whose header number is not an integer");
            return;
        }
    struct sEntry
    {
        int32_t m_Value, m_Rank, m_Context;
    };
    const size_t entryCount = (fields.size() - 4) / 5;
    // Every number is parsed before any player is changed, so a page with one bad entry is refused
    // as a whole. A refusal leaves the status untouched; the time-out in Update then frees the
    // queue.
    std::vector<sEntry> entries(entryCount);
    for (size_t e = 0; e < entryCount; ++e)
    {
        // The second entry (e = 1) starts at field 9: identifier 9, name 10, value 11, rank 12,
        // context 13.
        const size_t at = 4 + e * 5;
        if (!GcParseInt32(fields[at + 2], entries[e].m_Value) || !GcParseInt32(fields[at + 3], entries[e].m_Rank) ||
            !GcParseInt32(fields[at + 4], entries[e].m_Context))
        {
            GcRefuse("onGetScoresSuccess", "refused a score page whose entry " + std::to_string(e + 1) +
                                               " holds a number that is not a 32-bit integer");
            return;
        }
    }
    // Must be read before the status goes back to idle below, as it is the only record of which
    // scope was requested.
    const bool global = m_LeaderboardStatus == STATE_REQUESTING_GLOBAL;
    const eLeaderboardPlayerScope scope = global ? COLLECTION_GLOBAL : COLLECTION_FRIENDS_ONLY;
    Managed::StringObject* boardId = Managed::StringNew(fields[0].c_str());
    cGameCenterLeaderboard* leaderboard = GetLeaderboardWithName(boardId, true, scope);
    if (leaderboard == nullptr)
    {
        GcRefuse("onGetScoresSuccess", "refused a score page of a leaderboard without a definition");
        return;
    }
    Managed::StringObject* linked = leaderboard->m_LinkToLeaderboardName;
    cSocialPlayerManager* social = GcSocialManager();
    // Without a social manager the scores are dropped, but the board is still marked as loaded and
    // its window starts.
    for (size_t e = 0; e < entryCount && social != nullptr; ++e)
    {
        const size_t at = 4 + e * 5;
        Managed::StringObject* id = Managed::StringNew(fields[at].c_str());
        // A global page hands over the name along with the identifier. A friends page only looks
        // the player up, and the name field goes unused.
        cSocialPlayer* player = global ? social->AddNativeGlobalPlayer(id, Managed::StringNew(fields[at + 1].c_str()))
                                       : social->GetSocialPlayerWithID(id, SOCIAL_NATIVE);
        // One unknown player skips that score, not the rest of the page.
        if (player == nullptr)
            continue;
        player->SetScoreFromExternalSource(entries[e].m_Value, linked, 0, entries[e].m_Context, entries[e].m_Rank, true, !global);
    }
    if (global && social != nullptr)
        social->m_MyGlobalNativeRank = header[2];
    MarkLeaderboardAsLoaded(boardId, scope);
    // The event comes last, so a handler sees the board as loaded and the manager as idle, and may
    // queue further boards.
    SetLeaderboardStatus(STATE_IDLE);
    OnGetScoreSuccess.Raise();
}

void cGameCenterManager::onGetScoresFailed(Managed::StringObject* text)
{
    // Going idle at once lets Update send the next queued board without waiting for the time-out.
    SetLeaderboardStatus(STATE_IDLE);
    // A text that names a friends definition counts as an answer: the board leaves the queue and
    // its refresh window starts. Any other text matches nothing, and the retry wait below applies
    // instead.
    if (text != nullptr)
        MarkLeaderboardAsLoaded(text, COLLECTION_FRIENDS_ONLY);
    // A definition the failure leaves queued is not asked for again before the time-out period
    // (an error would otherwise be asked again every frame); the queue goes on meanwhile.
    if (m_RequestedLeaderboard != nullptr && GcIndexOf(m_LeaderboardQueue, m_RequestedLeaderboard) >= 0)
        m_RequestedLeaderboard->m_RetryWait = m_TimeOutPeriod;
    OnGetScoreFailed.Raise();
}

// ---- the other messages ----

void cGameCenterManager::onAuthenticationFailed(Managed::StringObject*)
{
    // No new attempt is scheduled here; the next one comes from OnApplicationPause or from a
    // direct call to Authenticate.
    OnAuthenticatedFailed.Raise();
}
void cGameCenterManager::onGCViewDismissed(Managed::StringObject*)
{
    OnGCViewDismissed.Raise();
}
void cGameCenterManager::onGetFriendsError(Managed::StringObject*)
{
    // The identifiers already in m_Players are kept.
    OnGetFriendsError.Raise();
}
void cGameCenterManager::onGetPlayerDataFailed(Managed::StringObject*)
{
    OnGetPlayerDataFailed.Raise();
}
void cGameCenterManager::onSubmitScoreSuccess(Managed::StringObject*)
{
    OnSubmitScoreSuccess.Raise();
}
void cGameCenterManager::onSubmitScoreFailed(Managed::StringObject*)
{
    OnSubmitScoreFailed.Raise();
}
void cGameCenterManager::onAchievementProgressChanged(Managed::StringObject*)
{
    OnAchievementProgressChanged.Raise();
}
void cGameCenterManager::onAchievementsReset(Managed::StringObject*)
{
    OnAchievementsResetSuccess.Raise();
}
void cGameCenterManager::onAchievementsResetFailed(Managed::StringObject*)
{
    OnAchievementsResetFailed.Raise();
}
void cGameCenterManager::onCreateChallengeSuccess(Managed::StringObject*) {}
void cGameCenterManager::onCreateChallengeFailed(Managed::StringObject*)
{
    // A failed challenge raises no event; the player is taken to the Game Center game screen
    // through the wrapper instead.
    LaunchGameCenter_Game();
}

// ---- forwarding (nothing before the wrapper exists) ----

void cGameCenterManager::SubmitScore(Managed::StringObject* name, int score, int additionalData)
{
    // A score sent while there is no wrapper is dropped, not stored for later.
    if (m_Wrapper != nullptr)
        m_Wrapper->SubmitGameCenterScore(name, score, additionalData);
}

void cGameCenterManager::SubmitAchievement(Managed::StringObject* achievementId, double percentageComplete, bool showGCNotification)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->SubmitAchievement(achievementId, percentageComplete, showGCNotification);
}

void cGameCenterManager::SubmitAchievements(Managed::DictionaryObject* achievementProgress, bool showGCNotification)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->SubmitAchievements(achievementProgress, showGCNotification);
}

void cGameCenterManager::ResetAchievements()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->ResetAchievements();
}

namespace
{
// Copies the references into a managed array for the wrapper, so later changes to the list do not
// reach it. A null list gives an empty array.
Managed::Array<Managed::StringObject*>* GcToArray(Managed::List<Managed::StringObject*>* ids)
{
    const int count = GcSize(ids);
    auto* array = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, count));
    for (int i = 0; i < count; ++i)
        (*array)[i] = GcAt(ids, i);
    return array;
}
} // namespace

void cGameCenterManager::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                                    Managed::StringObject* playerId)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateLeaderboardChallenge(leaderboardId, message, playerId);
}
// The three overloads differ in whom they address: one player, a list of players, or nobody named.
void cGameCenterManager::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message,
                                                    IdList* playerIds)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateLeaderboardChallenge(leaderboardId, message, GcToArray(playerIds));
}
void cGameCenterManager::CreateLeaderboardChallenge(Managed::StringObject* leaderboardId, Managed::StringObject* message)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateLeaderboardChallenge(leaderboardId, message);
}
void cGameCenterManager::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                                    Managed::StringObject* playerId)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateAchievementChallenge(achievementId, message, playerId);
}
void cGameCenterManager::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message,
                                                    IdList* playerIds)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateAchievementChallenge(achievementId, message, GcToArray(playerIds));
}
void cGameCenterManager::CreateAchievementChallenge(Managed::StringObject* achievementId, Managed::StringObject* message)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->CreateAchievementChallenge(achievementId, message);
}
void cGameCenterManager::ShowLeaderboard(Managed::StringObject* leaderboard)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->ShowLeaderboard(leaderboard);
}
void cGameCenterManager::ShowAchievements()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->ShowAchievements();
}
void cGameCenterManager::LaunchGameCenter_Account()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->LaunchGameCenter_Account();
}
void cGameCenterManager::LaunchGameCenter_Game()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->LaunchGameCenter_Game();
}

// Clears the static state, which would otherwise carry handlers and a stale instance into the next
// test. An event added to the class has to be added to this list too. Lists inside a manager
// object are not touched.
void cGameCenterManager::ResetForTesting()
{
    s_Instance = nullptr;
    m_Wrapper = nullptr;
    for (cStaticEvent<>* event :
         {&OnAuthenticatedSuccess, &OnAuthenticatedFailed, &OnFirstEverAuthenticatedSuccess, &OnGCViewDismissed,
          &OnGetFriendsSuccess, &OnGetFriendsError, &OnGetPlayerDataSuccess, &OnGetPlayerDataFailed, &OnGetScoreSuccess,
          &OnGetScoreFailed, &OnSubmitScoreSuccess, &OnSubmitScoreFailed, &OnAchievementProgressChanged,
          &OnAchievementsResetSuccess, &OnAchievementsResetFailed})
        event->Clear();
}

// The three aliases pick one overload each: the address of an overloaded method is ambiguous until
// it is cast to an exact signature.
void cGameCenterManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cGameCenterManager;
    using OneId = void (M::*)(StringObject*, StringObject*, StringObject*);
    using Ids = void (M::*)(StringObject*, StringObject*, IdList*);
    using Picker = void (M::*)(StringObject*, StringObject*);
    // The text names are what callers by name depend on, such as Invoke with "Authenticate", so
    // renaming a C++ method must not change its string. They can differ from the C++ names:
    // s_Instance is registered as "m_Instance".
    ClassBuilder<M>(kGameAssemblyFileName, "QVSocial", "cGameCenterManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TimeTillAuthenticate", &M::m_TimeTillAuthenticate)
        .Field("m_ShowDefaultAchievementBanners", &M::m_ShowDefaultAchievementBanners)
        .Field("m_AuthenticateOnReturningFromBackground", &M::m_AuthenticateOnReturningFromBackground)
        .Field("m_TimeOutPeriod", &M::m_TimeOutPeriod)
        .Field("m_TimeOutTimer", &M::m_TimeOutTimer, kFieldPrivate)
        .Field("m_GCLeaderboardDefinitions", &M::m_GCLeaderboardDefinitions)
        .Field("m_LeaderboardQueue", &M::m_LeaderboardQueue, kFieldPrivate)
        .Field("m_LeaderboardsLoaded", &M::m_LeaderboardsLoaded, kFieldPrivate)
        .Field("m_Players", &M::m_Players, kFieldPrivate)
        .Field("m_LeaderboardStatus", &M::m_LeaderboardStatus, kFieldPrivate)
        .Field("m_AuthCheckRefresh", &M::m_AuthCheckRefresh, kFieldPrivate)
        .Field("m_AuthCheckTimer", &M::m_AuthCheckTimer, kFieldPrivate)
        .Field("m_RequestedLeaderboard", &M::m_RequestedLeaderboard, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .StaticField("m_Wrapper", &M::m_Wrapper, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::Authenticate>("Authenticate")
        .Method<&M::IsLoggedIn>("IsLoggedIn")
        .Method<&M::IsBusy>("IsBusy")
        .Method<&M::AddLeaderboard>("AddLeaderboard")
        .Method<&M::ResolveLeaderboardNames>("ResolveLeaderboardNames")
        .Method<&M::GetLeaderboardWithName>("GetLeaderboardWithName")
        .Method<&M::GetAllLeaderboardScores>("GetAllLeaderboardScores")
        .Method<&M::GetLeaderboardScoreWithName>("GetLeaderboardScoreWithName")
        .Method<&M::ClearAllLoadedLeaderboards>("ClearAllLoadedLeaderboards")
        .Method<&M::ClearGlobalLoadedLeaderboards>("ClearGlobalLoadedLeaderboards")
        .Method<&M::ClearLoadedLeaderboard>("ClearLoadedLeaderboard")
        .Method<&M::SubmitScore>("SubmitScore")
        .Method<&M::SubmitAchievement>("SubmitAchievement")
        .Method<&M::SubmitAchievements>("SubmitAchievements")
        .Method<&M::ResetAchievements>("ResetAchievements")
        .Method<static_cast<OneId>(&M::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<Ids>(&M::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<Picker>(&M::CreateLeaderboardChallenge)>("CreateLeaderboardChallenge")
        .Method<static_cast<OneId>(&M::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<static_cast<Ids>(&M::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<static_cast<Picker>(&M::CreateAchievementChallenge)>("CreateAchievementChallenge")
        .Method<&M::ShowLeaderboard>("ShowLeaderboard")
        .Method<&M::ShowAchievements>("ShowAchievements")
        .Method<&M::LaunchGameCenter_Account>("LaunchGameCenter_Account")
        .Method<&M::LaunchGameCenter_Game>("LaunchGameCenter_Game")
        .Method<&M::OpenGameCenterScreen>("OpenGameCenterScreen")
        .Method<&M::onAuthenticationSuccess>("onAuthenticationSuccess", kMethodPrivate)
        .Method<&M::onAuthenticationFailed>("onAuthenticationFailed", kMethodPrivate)
        .Method<&M::onGCViewDismissed>("onGCViewDismissed", kMethodPrivate)
        .Method<&M::onGetFriendsSuccess>("onGetFriendsSuccess", kMethodPrivate)
        .Method<&M::onGetFriendsError>("onGetFriendsError", kMethodPrivate)
        .Method<&M::onGetPlayerDataSuccess>("onGetPlayerDataSuccess", kMethodPrivate)
        .Method<&M::onGetPlayerDataFailed>("onGetPlayerDataFailed", kMethodPrivate)
        .Method<&M::onGetScoresSuccess>("onGetScoresSuccess", kMethodPrivate)
        .Method<&M::onGetScoresFailed>("onGetScoresFailed", kMethodPrivate)
        .Method<&M::onSubmitScoreSuccess>("onSubmitScoreSuccess", kMethodPrivate)
        .Method<&M::onSubmitScoreFailed>("onSubmitScoreFailed", kMethodPrivate)
        .Method<&M::onAchievementProgressChanged>("onAchievementProgressChanged", kMethodPrivate)
        .Method<&M::onAchievementsReset>("onAchievementsReset", kMethodPrivate)
        .Method<&M::onAchievementsResetFailed>("onAchievementsResetFailed", kMethodPrivate)
        .Method<&M::onCreateChallengeSuccess>("onCreateChallengeSuccess", kMethodPrivate)
        .Method<&M::onCreateChallengeFailed>("onCreateChallengeFailed", kMethodPrivate)
        .Done();
}
