/*
 * Keeps a registry of players (me and my friends) and a separate list of global native players,
 * and runs account changes, merges, sorting, weekly results and score uploads over them. Awake has
 * to run first: it registers the instance and makes the "Me" player most other methods rely on.
 * Registry lookups by id go through an index stamped with the list's state and an account counter;
 * a method that changes the registry notes whether the index was right before the change and
 * patches it afterwards, else the next lookup rebuilds it. Downloads and new scores set flags, and
 * Update acts on them once Facebook and the database client are ready. An upload gathers its
 * values in GetScoresForDBSync, and HasUploadedDataFromDatabase settles the new-score marker
 * afterwards.
 */
#include "Game/Social/SocialPlayerManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Run/GameInit.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SimplerAES.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/RenderingClasses.h"

#ifndef GC_THREADS
#define GC_THREADS
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS
#endif
#include <gc/gc.h>
#include <gc/gc_allocator.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Set by Awake and cleared by OnDestroy when the object destroyed is the one registered, so a
// second manager that destroys itself in Awake leaves this pointer alone.
cSocialPlayerManager* cSocialPlayerManager::s_Instance = nullptr;

// The registry's players by own id. The holders of one id are kept in list order, so the first of
// them is the player the walk over the list would find first. Their buffers are scanned by the
// collector (they hold players); the players themselves stay held by the list.
struct sSocialPlayerIdIndex
{
    using Holders = std::vector<cSocialPlayer*, traceable_allocator<cSocialPlayer*>>;
    // An id that nobody holds has no entry: SocialIndexUnfile erases a vector once it is empty.
    // Two players with the same id, listed at places 1 and 4, give one entry with the player from
    // place 1 in front.
    std::unordered_map<std::u16string, Holders> m_Holders;
    // Every listed player (those without accounts too) -> the ids it is filed under.
    std::unordered_map<const cSocialPlayer*, std::vector<std::u16string>> m_KeysOf;
    // A player listed twice is filed once per place; changes to such a list are not followed in
    // place, the index is made again instead.
    bool m_Duplicates = false;
    // Set by IdIndexStamp when there is a list to index. Without a list it stays false, so the
    // index never counts as fresh and an empty one is made at each lookup.
    bool m_Made = false;
    // The list it was made from, held so that no other list can take its place at that address.
    Managed::GCHandle m_ListHandle = 0;
    // Compared as an address and never read through; m_ListHandle is what keeps the comparison
    // meaningful.
    const void* m_List = nullptr;
    // The list's version at the last stamp. SocialManagerSort raises the version without changing
    // the size, and that alone must make the index stale, because the holders of an id follow list
    // order.
    int32_t m_Version = 0;
    int32_t m_Size = 0;
    // The value of cSocialPlayer::s_AccountChanges at the last stamp. That counter covers players
    // of both lists, so an account stored on a global player makes this index stale too, although
    // the registry is unchanged.
    uint64_t m_AccountChanges = 0;

    sSocialPlayerIdIndex() = default;
    // A copy would own the same list handle, and both destructors would free it.
    sSocialPlayerIdIndex(const sSocialPlayerIdIndex&) = delete;
    sSocialPlayerIdIndex& operator=(const sSocialPlayerIdIndex&) = delete;
    // A handle of 0 means that no list was ever stamped, or that the last stamp found none.
    ~sSocialPlayerIdIndex()
    {
        if (m_ListHandle != 0)
            Managed::GCHandleFree(m_ListHandle);
    }
};

namespace
{
// Copies the text by its length, so a zero character inside the id stays part of the key. Keys
// compare exactly, upper and lower case apart. The id must not be null; the callers test that
// first.
std::u16string SocialIndexKey(const Managed::StringObject* id)
{
    return std::u16string(id->Chars(), static_cast<size_t>(id->m_Length));
}

// The player's own ids, each once, in account order.
std::vector<std::u16string> SocialIndexIdsOf(const cSocialPlayer* player)
{
    std::vector<std::u16string> keys;
    eSocialType services[kSocialTypeCount];
    const int count = player->GetSocialServices(services);
    for (int i = 0; i < count; ++i)
    {
        // GetSocialServices reports services that have an account, so the account pointer needs no
        // test here; its id can still be null and is then not indexed.
        const Managed::StringObject* id = player->m_PlayerData[services[i]]->m_ID;
        if (id == nullptr)
            continue;
        std::u16string key = SocialIndexKey(id);
        // Accounts with ids "7", "7" and "9" give the keys "7" and "9". Were "7" kept twice, the
        // player would be filed twice under it, and one SocialIndexUnfile would leave the other
        // entry behind. The linear search is cheap because a player has at most one account per
        // service.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    }
    return keys;
}

// Takes the player's first entry off the id's holders.
void SocialIndexUnfile(sSocialPlayerIdIndex& index, const std::u16string& key, const cSocialPlayer* player)
{
    const auto holders = index.m_Holders.find(key);
    if (holders == index.m_Holders.end())
        return;
    // Erasing from the middle keeps the remaining holders in their order, so the front is still
    // the first in the list.
    const auto at = std::find(holders->second.begin(), holders->second.end(), player);
    if (at != holders->second.end())
        holders->second.erase(at);
    if (holders->second.empty())
        index.m_Holders.erase(holders);
}
} // namespace

// The pointer parameter has no name and is not read; its type alone selects this overload of
// RegisterManagedClass.
void RegisterManagedClass(eSocialType*)
{
    Managed::ClassBuilder<eSocialType>(kGameAssemblyFileName, "QVSocial", "eSocialType").Done();
}

namespace
{
using SocialManagerPlayers = Managed::List<cSocialPlayer*>;
using SocialManagerModes = Managed::List<cLeaderboardModes*>;
using SocialManagerIds = Managed::List<Managed::StringObject*>;
using SocialManagerWeeks = Managed::List<sPreviousResults*>;
using SocialManagerRows = Managed::List<sPreviousResultScores*>;

// Reads an entry through the runtime's element address and returns it by value, so the result does
// not depend on the list's buffer staying where it is. Callers keep the index between 0 and m_Size
// - 1.
template <typename T>
T SocialManagerAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// The element type picks the managed class of the list, and SocialManagerRemoveAt later reads the
// entry size from that class.
template <typename T>
Managed::List<T>* SocialManagerNewList(int capacity)
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), capacity));
}

// List.RemoveAt: the later entries move down one.
void SocialManagerRemoveAt(Managed::ListObject* list, int index)
{
    // The size of one entry comes from the list's own generic argument, which lets one routine
    // serve lists of any element type. The list has to be a generic with its element type as first
    // argument.
    const int size = list->m_Class->m_GenericArguments[0]->m_ValueSize;
    auto* items = reinterpret_cast<uint8_t*>(list->m_Items->Data());
    // The ranges overlap, hence memmove. With 5 entries and index 1, the 3 entries at places 2 to
    // 4 move to 1 to 3, and place 4 is cleared below. For the last entry nothing is moved.
    std::memmove(items + static_cast<size_t>(index) * size, items + static_cast<size_t>(index + 1) * size,
                 static_cast<size_t>(list->m_Size - index - 1) * size);
    // The vacated place must be cleared: the array would otherwise keep the removed object
    // reachable for the collector.
    std::memset(items + static_cast<size_t>(list->m_Size - 1) * size, 0, static_cast<size_t>(size));
    --list->m_Size;
    // The new version is how the id index, and anyone else who remembers the version, notices the
    // change.
    ++list->m_Version;
}

// List.Remove of a reference: the first equal entry; false when none.
bool SocialManagerRemove(SocialManagerPlayers* list, const cSocialPlayer* player)
{
    for (int i = 0; list != nullptr && i < list->m_Size; ++i)
        if (SocialManagerAt(list, i) == player)
        {
            // Returning right after the first hit matters, since the indexes behind it have
            // shifted. A player listed twice stays listed once.
            SocialManagerRemoveAt(list, i);
            return true;
        }
    return false;
}

// List.Sort with one of the comparers: an unstable in-place sort, as the class library's introsort
// is. Each player's value is read once, not once per comparison; the order is the comparer's.
using SocialManagerKeyed = std::vector<std::pair<int, cSocialPlayer*>>; // value, player

// `sorted`, when given, receives the players in their new order with the values they were sorted by.
template <typename Comparer>
void SocialManagerSort(SocialManagerPlayers* list, const Comparer* comparer, const cSocialPlayer* me,
                       SocialManagerKeyed* sorted = nullptr)
{
    // With no list, `sorted` is left as the caller passed it, not emptied.
    if (list == nullptr)
        return;
    auto** items = reinterpret_cast<cSocialPlayer**>(list->m_Items->Data());
    SocialManagerKeyed local; // the players stay held by the list meanwhile
    // Working straight in the caller's vector lets it reuse the capacity over several sorts, as
    // the weekly processing does.
    SocialManagerKeyed& keyed = sorted != nullptr ? *sorted : local;
    keyed.clear();
    keyed.reserve(static_cast<size_t>(list->m_Size));
    for (int i = 0; i < list->m_Size; ++i)
        keyed.emplace_back(comparer->Value(items[i]), items[i]);
    const eEqualResult resolver = comparer->m_SortEqualResolver;
    const bool descending = comparer->m_SortDescending;
    // std::sort needs a strict order, in which an entry never goes before itself. The pointer test
    // answers that for a player listed twice as well, before the tie rule could be asked to put me
    // ahead of me. With values 30, 50 and 50 (me), descending and ME_FIRST, the result is me, the
    // other 50, then 30.
    std::sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        return x.second != y.second && SocialPlayerOrder(x.first, y.first, x.second, y.second, me, resolver, descending) < 0;
    });
    // The players go back into the same array. This relies on the list having the same size and
    // buffer as when the values were read, so the comparer's Value must not change the list.
    for (int i = 0; i < list->m_Size; ++i)
        items[i] = keyed[static_cast<size_t>(i)].second;
    // The order of the holders in the id index depends on list order, so a sort of the registry
    // has to make the index stale.
    ++list->m_Version;
}

// Compares byte by byte after tolower, so "Main" equals "MAIN". In the default C locale only the
// letters A to Z are folded; accented letters must match exactly. Null equals nothing, not even
// another null.
bool SocialManagerSameTextIgnoringCase(const Managed::StringObject* a, const Managed::StringObject* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    const std::string x = Managed::StringToUTF8(a), y = Managed::StringToUTF8(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// A null entry in a list counts as a player without services instead of being called.
bool SocialManagerHasAnyService(const cSocialPlayer* player, const Managed::Array<eSocialType>* socialTypes)
{
    return player != nullptr && player->IsConnectedToSocialService(socialTypes);
}

// Wraps one service in a managed array so that the single-service queries can share the code of
// the array versions. Each call allocates a new array.
Managed::Array<eSocialType>* SocialManagerOneService(eSocialType socialType)
{
    auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 1));
    (*types)[0] = socialType;
    return types;
}

// A record's value; a missing key raises as the class library's indexer does.
Managed::StringObject* SocialManagerRecordValue(Managed::DictionaryObject* record, const char* key)
{
    // Three outcomes are kept apart: a null record raises NullReferenceException, a missing key
    // raises KeyNotFoundException, and a key stored with null returns null. The cast at the end is
    // unchecked, so the record may hold nothing but strings under the keys asked for.
    Managed::ObjectHeader* value = nullptr;
    if (record == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    if (!Managed::DictionaryTryGetValue(record, key, &value))
        Managed::RaiseFromName("System.Collections.Generic", "KeyNotFoundException",
                               "The given key was not present in the dictionary.");
    return static_cast<Managed::StringObject*>(value);
}

// Boolean.TryParse: "true" or "false" in any case, white space around ignored.
bool SocialManagerParsesTrue(const Managed::StringObject* text)
{
    // Zero characters are trimmed along with white space, as the class library does. " True " is
    // cut to "True", has 4 characters and passes; "1" and "yes" have the wrong length and count as
    // not true.
    std::string value = Managed::StringToUTF8(text);
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0 || c == '\0'; };
    while (!value.empty() && blank(static_cast<unsigned char>(value.back())))
        value.pop_back();
    size_t start = 0;
    while (start < value.size() && blank(static_cast<unsigned char>(value[start])))
        ++start;
    value = value.substr(start);
    if (value.size() != 4)
        return false;
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "true";
}

// Hands out the controller only when its Ref tests true, so callers need no more than a null check
// before using it.
cQVDatabaseController* SocialManagerDatabase()
{
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    return OrvexEngine::Ref<cQVDatabaseController>(database) ? database : nullptr;
}

// A negative week from the controller is treated as week 0, which keeps the week arithmetic of the
// callers from starting below zero. The database must not be null.
int SocialManagerCurrentWeek(const cQVDatabaseController* database)
{
    const int week = database->GetCurrentWeek();
    return week < 0 ? 0 : week;
}

// Whole minutes, rounded down: 119 seconds give 1. Minutes also keep the value small enough for
// the int that PlayerPrefs stores.
int SocialManagerCurrentMinute()
{
    return static_cast<int>(cQVDatabaseController::GetDeviceTimeSeconds() / 60);
}

void SocialManagerSetPref(const char* key, int value)
{
    OrvexEngine::PlayerPrefs::SetInt(Managed::StringNew(key), value);
}
} // namespace

// ---- modes and results records ----

cLeaderboardModes::cLeaderboardModes() : m_LeaderboardName(Managed::StringNew("")) {}

// Stores the values as given. A null name or a negative history length is dealt with later, in
// BuildLeaderboards: the first raises there, the second counts as 0.
cLeaderboardModes* cLeaderboardModes::New(Managed::StringObject* name, bool weeklyTournament, int historyLength)
{
    auto* mode = static_cast<cLeaderboardModes*>(Managed::ObjectNewConstructed(Managed::ClassOf<cLeaderboardModes>()));
    mode->m_LeaderboardName = name;
    mode->m_IsWeeklyTournament = weeklyTournament;
    mode->m_HistoryLength = historyLength;
    return mode;
}

// Takes the score as a number next to the player, so a stored result stays as it was when the
// player's history slots are shifted or overwritten later.
sPreviousResultScores* sPreviousResultScores::New(cSocialPlayer* player, int score)
{
    auto* row = static_cast<sPreviousResultScores*>(Managed::ObjectNewConstructed(Managed::ClassOf<sPreviousResultScores>()));
    row->m_Player = player;
    row->m_Score = score;
    return row;
}

// The row list is made here on request only; GetMyPositionForPreviousWeek therefore tests it for
// null before reading rows.
sPreviousResults* sPreviousResults::New(bool init, int capacity)
{
    auto* week = static_cast<sPreviousResults*>(Managed::ObjectNewConstructed(Managed::ClassOf<sPreviousResults>()));
    if (init)
        week->m_WeekResults = SocialManagerNewList<sPreviousResultScores*>(capacity);
    return week;
}

// ---- life ----

cSocialPlayerManager::cSocialPlayerManager()
    : m_SocialPlayers(SocialManagerNewList<cSocialPlayer*>(8)), m_GlobalSocialPlayers(SocialManagerNewList<cSocialPlayer*>(8)),
      m_LeaderboardModes(SocialManagerNewList<cLeaderboardModes*>(2)), m_WeeklyResults(Managed::DictionaryNew())
{
}

// Defaulted at this place because sSocialPlayerIdIndex is complete here: the unique_ptr that owns
// the index needs the full type to delete it, which also frees the handle on the list.
cSocialPlayerManager::~cSocialPlayerManager() = default;

void cSocialPlayerManager::Awake()
{
    m_EncryptAssociatedIDs = false;
    // Another registered manager whose Ref still tests true wins, and this object goes away before
    // it has made a player or touched the preferences. A registered pointer whose Ref tests false
    // is simply replaced below.
    if (s_Instance != nullptr && OrvexEngine::Ref<cSocialPlayerManager>(s_Instance) && s_Instance != this)
    {
        DestroyImmediate(get_gameObject());
        return;
    }
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(2.0f);
    // Must come before the player is made: the constructor of cSocialPlayer fetches its score
    // tables from the registered manager and raises without one.
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    if (m_SocialPlayers == nullptr)
        m_SocialPlayers = SocialManagerNewList<cSocialPlayer*>(8);
    Managed::StringObject* me = Managed::StringNew("Me");
    // "Me" serves as the id and as both names; with equal first and last names GetFullName returns
    // it once.
    cSocialPlayer* player = cSocialPlayer::New(SOCIAL_SELF, me, me, me, m_DefaultPlayerTexture);
    Managed::ListAdd(m_SocialPlayers, &player);
    // Entry 0 is the new player because the list was empty until now. Sorting can move me to
    // another place afterwards, so the code goes by m_Me and not by the index.
    m_Me = SocialManagerAt(m_SocialPlayers, 0);
    // On the first run the key is missing, and -1 is stored for "no new score". Without this step
    // GetHasReceivedWeeklyHighscore would read its default of 0, take that for a received score
    // and have it uploaded.
    if (!OrvexEngine::PlayerPrefs::HasKey(Managed::StringNew(kNewWeeklyScoreKey)))
        SetHasReceivedNewWeeklyHighscore(m_Me, -1);
    m_SimplerAESEncryption = Quillon::SimplerAES::New();
}

void cSocialPlayerManager::Start()
{
    // The handler is subscribed with this object as its target, the same object OnDestroy
    // unsubscribes by. The lambda captures nothing and gets the manager back through that
    // argument. Without a save-data manager the handler is not added, and uploads get no scores
    // from here.
    cSaveDataManager* saveData = cSaveDataManager::GetInstance();
    if (OrvexEngine::Ref<cSaveDataManager>(saveData))
        cQVDatabaseController::OnDatabaseUploadScore.Add(this, [](Managed::ObjectHeader* target, Managed::DictionaryObject* document) {
            static_cast<cSocialPlayerManager*>(target)->GetScoresForDBSync(document);
        });
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(4.0f);
}

void cSocialPlayerManager::Update()
{
    // ProcessPreviousWeeklyLeaderboards clears the flag when it has finished. If it returns early
    // because a service is busy, the flag stays set and the work is tried again on the next frame.
    if (m_ProcessWeeklyLeaderboards && m_Me != nullptr)
        ProcessPreviousWeeklyLeaderboards(m_Me->GetLastProcessedWeek());
    if (m_DatabaseUploadRequested)
    {
        cQVDatabaseController* database = SocialManagerDatabase();
        // Not being connected drops the request for good, while a busy client keeps it. A request
        // made before connecting is thus not carried out later by itself; a new one is needed.
        if (database == nullptr || !FacebookIsConnected())
            m_DatabaseUploadRequested = false; // nobody to upload for, or nobody to upload to
        else if (!WaitingForServiceRefresh(SOCIAL_FACEBOOK))
        {
            // However many scores were set since the last upload, the single flag makes one upload
            // of them, with the values as they are when the document is filled.
            database->RequestDataUpload();
            m_DatabaseUploadRequested = false;
        }
        // else the client is busy: asked again next frame
    }
}

void cSocialPlayerManager::OnDestroy()
{
    cQVDatabaseController::OnDatabaseUploadScore.Remove(this);
    // A duplicate manager destroyed by its own Awake also comes through here and must not
    // unregister the live one.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// ---- me and the connection state ----

bool cSocialPlayerManager::GetIsConnectedToSocialService(eSocialType socialType) const
{
    // Answers for me, not for the service's client: what counts is that my player has an account
    // there. False until Awake has made me.
    return m_Me != nullptr && m_Me->IsConnectedToSocialService(socialType);
}

bool cSocialPlayerManager::WaitingForServiceRefresh(eSocialType socialType)
{
    // Once logged in to Facebook, waiting means that the database client is busy; without a
    // database there is nothing to wait for. Before that, it means that a login is under way.
    // Logged out and idle is not waiting.
    if (socialType == SOCIAL_FACEBOOK)
    {
        cFacebookManager* facebook = cFacebookManager::GetInstance();
        if (!OrvexEngine::Ref<cFacebookManager>(facebook))
            return false;
        if (facebook->IsLoggedIn())
        {
            cQVDatabaseController* database = SocialManagerDatabase();
            return database != nullptr && database->IsBusy();
        }
        return facebook->m_State == cFacebookManager::STATE_LOGGING_IN;
    }
    // Native counts as refreshing when Game Center is logged in and its leaderboard status has
    // left idle. Services other than these two are never waited for.
    if (socialType == SOCIAL_NATIVE)
    {
        cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
        return OrvexEngine::Ref<cGameCenterManager>(gameCenter) && gameCenter->IsLoggedIn() &&
               gameCenter->m_LeaderboardStatus != STATE_IDLE;
    }
    return false;
}

// ---- adding players ----

void cSocialPlayerManager::AddSocialPlayer(eSocialType socialType, Managed::DictionaryObject* data, bool isMe)
{
    Managed::StringObject* id = nullptr;
    Managed::StringObject* firstName = nullptr;
    Managed::StringObject* lastName = nullptr;
    OrvexEngine::Ref<OrvexEngine::Texture2D> avatar;
    if (socialType == SOCIAL_NATIVE)
    {
        // Every key is read, and the picture decoded, before anything changes.
        id = SocialManagerRecordValue(data, "id");
        Managed::StringObject* username = SocialManagerRecordValue(data, "username");
        Managed::StringObject* picture = SocialManagerRecordValue(data, "avatar");
        // A null or empty picture skips the decoding; the avatar is then still unset and becomes
        // the default texture below.
        if (picture != nullptr && picture->m_Length >= 1)
        {
            Managed::Array<uint8_t>* bytes = Managed::Convert::FromBase64String(picture);
            OrvexEngine::Texture2D* texture = OrvexEngine::Texture2D::New(1, 1);
            // The texture is created as 1x1 merely to have an object; loading replaces its size
            // and contents with those of the picture.
            texture->LoadImage(bytes);
            avatar = texture;
        }
        // A failed decode leaves the 8x8 placeholder: such a picture is no picture.
        if (!avatar || (avatar->get_width() == 8 && avatar->get_height() == 8))
            avatar = m_DefaultPlayerTexture;
        // The service supplies one name, which is stored as both first and last name. GetFullName
        // recognises equal names and shows it once.
        firstName = username;
        lastName = username;
    }
    else if (socialType == SOCIAL_FACEBOOK)
    {
        id = SocialManagerRecordValue(data, "id");
        firstName = SocialManagerRecordValue(data, "first_name");
        lastName = SocialManagerRecordValue(data, "last_name");
        if (!isMe)
        {
            // A Facebook friend is added only if the record says "installed" with a true value; a
            // missing key, an empty text or "false" leaves the registry unchanged. For me the key
            // is not looked at.
            Managed::ObjectHeader* installed = nullptr;
            if (!Managed::DictionaryTryGetValue(data, "installed", &installed) ||
                Managed::IsNullOrEmpty(static_cast<Managed::StringObject*>(installed)) ||
                !SocialManagerParsesTrue(static_cast<Managed::StringObject*>(installed)))
                return;
        }
    }
    else
        return;

    // Additional ids are searched as well, so a person already listed through a native account
    // that names this Facebook id gets the new account on the same player instead of a second
    // entry.
    cSocialPlayer* owner = GetSocialPlayerWithID(id, true);
    // My own record with an id not seen before belongs to the existing me. A known id takes
    // precedence, even if it is held by another player.
    if (owner == nullptr && isMe)
        owner = m_Me;
    // Asked after the lookup, which may just have rebuilt the index, and before the change, which
    // raises the account counter and would make the answer false each time.
    const bool indexed = IdIndexFresh();
    if (owner != nullptr)
    {
        // Has no effect on an account the player already has for this service, since the first one
        // stays.
        owner->AddSocialAccount(socialType, id, firstName, lastName, avatar);
        if (indexed)
            IdIndexRefile(&owner, 1);
        return;
    }
    cSocialPlayer* player = cSocialPlayer::New(socialType, id, firstName, lastName, avatar);
    Managed::ListAdd(m_SocialPlayers, &player);
    if (indexed)
        IdIndexRefile(&player, 1);
}

cSocialPlayer* cSocialPlayerManager::AddNativeGlobalPlayer(Managed::StringObject* id, Managed::StringObject* alias)
{
    if (!GetIsConnectedToSocialService(SOCIAL_NATIVE))
        return nullptr;
    // Searches the global list alone and by own ids alone. A friend who is also in the registry
    // therefore has a second, separate player object here, with its own scores.
    if (cSocialPlayer* known = GetSocialPlayerWithID(id, false, m_GlobalSocialPlayers))
        return known;
    cSocialPlayer* player = cSocialPlayer::New(SOCIAL_NATIVE, id, alias, alias, nullptr);
    Managed::ListAdd(m_GlobalSocialPlayers, &player);
    return player;
}

void cSocialPlayerManager::AddPlayer(cSocialPlayer* player)
{
    // The player is appended without a check of its ids, so avoiding two entries for one person is
    // the caller's task.
    if (m_SocialPlayers == nullptr)
        m_SocialPlayers = SocialManagerNewList<cSocialPlayer*>(8);
    // A player listed a second time is not followed in place (the index is made again).
    const bool indexed = IdIndexFresh() && !m_IdIndex->m_KeysOf.contains(player);
    // When the player was listed before, the list's new size no longer matches the stamp, so the
    // next lookup rebuilds the index and marks the duplicate.
    Managed::ListAdd(m_SocialPlayers, &player);
    if (indexed)
        IdIndexRefile(&player, 1);
}

// ---- lookups ----

cSocialPlayer* cSocialPlayerManager::GetSocialPlayerWithID(Managed::StringObject* id, bool searchAdditionalIDs,
                                                           Managed::List<cSocialPlayer*>* socialPlayers) const
{
    // Passing null for the list means the registry.
    SocialManagerPlayers* list = socialPlayers != nullptr ? socialPlayers : m_SocialPlayers;
    // Only the registry has an index. Other lists are walked, with the same result: the first
    // player in list order that holds the id.
    if (list != nullptr && list == m_SocialPlayers)
    {
        const sSocialPlayerIdIndex& index = IdIndex();
        const auto found = id != nullptr ? index.m_Holders.find(SocialIndexKey(id)) : index.m_Holders.end();
        // The holders are in list order, so the front is the player a walk would have met first.
        if (found != index.m_Holders.end() && !found->second.empty())
            return found->second.front();
    }
    else
        for (int i = 0; list != nullptr && i < list->m_Size; ++i)
            if (SocialManagerAt(list, i)->CheckForID(id))
                return SocialManagerAt(list, i);
    // A separate second pass, so that an own id beats an additional id anywhere in the list. If
    // "42" is an additional id of the player at place 2 and the own id of the one at place 5, the
    // player at place 5 is returned. Additional ids are not indexed, so this pass is always a
    // walk.
    if (searchAdditionalIDs)
        for (int i = 0; list != nullptr && i < list->m_Size; ++i)
            if (SocialManagerAt(list, i)->CheckForAdditionalID(id))
                return SocialManagerAt(list, i);
    return nullptr;
}

cSocialPlayer* cSocialPlayerManager::GetSocialPlayerWithID(Managed::StringObject* id, eSocialType socialType) const
{
    if (m_SocialPlayers == nullptr || id == nullptr)
        return nullptr;
    // One id can have several holders, for example when two services use the same text for
    // different people. They are tried in list order until one has an account of the service asked
    // for.
    const sSocialPlayerIdIndex& index = IdIndex();
    const auto found = index.m_Holders.find(SocialIndexKey(id));
    if (found == index.m_Holders.end())
        return nullptr;
    for (cSocialPlayer* player : found->second)
        if (player->IsConnectedToSocialService(socialType))
            return player;
    return nullptr;
}

// ---- the id index ----

bool cSocialPlayerManager::IdIndexFresh() const
{
    // Every part of the stamp has to match: the same list object, version, size and account count.
    // Ask before a change; afterwards the answer is no for a reason IdIndexRefile could have
    // handled. A yes beforehand is what permits patching the index instead of rebuilding it.
    const sSocialPlayerIdIndex* index = m_IdIndex.get();
    return index != nullptr && index->m_Made && m_SocialPlayers != nullptr && index->m_List == m_SocialPlayers &&
           index->m_Version == m_SocialPlayers->m_Version && index->m_Size == m_SocialPlayers->m_Size &&
           index->m_AccountChanges == cSocialPlayer::s_AccountChanges;
}

void cSocialPlayerManager::IdIndexStamp() const
{
    sSocialPlayerIdIndex& index = *m_IdIndex;
    // The handle is exchanged only when the manager has another list object, which is rare; for
    // the usual change within the same list the old handle still serves.
    if (index.m_List != m_SocialPlayers)
    {
        if (index.m_ListHandle != 0)
            Managed::GCHandleFree(index.m_ListHandle);
        index.m_ListHandle = m_SocialPlayers != nullptr ? Managed::GCHandleNew(m_SocialPlayers) : 0;
    }
    // With no list the stamp is cleared to zeros and m_Made to false, so a list that appears later
    // cannot match it by chance.
    index.m_Made = m_SocialPlayers != nullptr;
    index.m_List = m_SocialPlayers;
    index.m_Version = m_SocialPlayers != nullptr ? m_SocialPlayers->m_Version : 0;
    index.m_Size = m_SocialPlayers != nullptr ? m_SocialPlayers->m_Size : 0;
    index.m_AccountChanges = cSocialPlayer::s_AccountChanges;
}

sSocialPlayerIdIndex& cSocialPlayerManager::IdIndex() const
{
    // Made on the first lookup. The method is const although it may rebuild, because the index is
    // derived from the list and changes no answer. The holder vectors behind the returned
    // reference are valid until the next rebuild or refile.
    if (m_IdIndex == nullptr)
        m_IdIndex = std::make_unique<sSocialPlayerIdIndex>();
    if (IdIndexFresh())
        return *m_IdIndex;
    sSocialPlayerIdIndex& index = *m_IdIndex;
    // A rebuild walks the list from the front and appends, which by itself puts the holders of
    // each id in list order.
    index.m_Holders.clear();
    index.m_KeysOf.clear();
    index.m_Duplicates = false;
    for (int i = 0; m_SocialPlayers != nullptr && i < m_SocialPlayers->m_Size; ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        if (player == nullptr)
            continue;
        // For a player met a second time try_emplace keeps the existing entry and reports false,
        // which marks the index as having duplicates. Its ids are still appended again, one entry
        // per place in the list.
        const auto [keys, first] = index.m_KeysOf.try_emplace(player, SocialIndexIdsOf(player));
        index.m_Duplicates = index.m_Duplicates || !first;
        for (const std::u16string& key : keys->second)
            index.m_Holders[key].push_back(player);
    }
    IdIndexStamp();
    return index;
}

void cSocialPlayerManager::IdIndexRefile(cSocialPlayer* const* players, int count) const
{
    // Patches the index after the accounts of the given players changed or the players were added.
    // The index must have been fresh just before, and these must be the only changes since;
    // otherwise the new stamp at the end would declare wrong entries right.
    sSocialPlayerIdIndex& index = *m_IdIndex;
    if (index.m_Duplicates)
        return; // left stale: made again on the next lookup
    for (int p = 0; p < count; ++p)
    {
        cSocialPlayer* player = players[p];
        // For a player just added this creates an empty record, so all its ids count as new below.
        // The reference stays valid through the loop body, since nothing else is put into m_KeysOf
        // there.
        std::vector<std::u16string>& filed = index.m_KeysOf[player];
        const std::vector<std::u16string> keys = SocialIndexIdsOf(player);
        // Ids the player no longer holds go first. Their accounts are already gone, so the record
        // of what was filed is the one place they can still be read from.
        for (const std::u16string& key : filed)
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                SocialIndexUnfile(index, key, player);
        for (const std::u16string& key : keys)
        {
            // An id filed before keeps its place among the holders; the list order of the players
            // has not changed.
            if (std::find(filed.begin(), filed.end(), key) != filed.end())
                continue;
            sSocialPlayerIdIndex::Holders& holders = index.m_Holders[key];
            if (holders.empty())
            {
                holders.push_back(player);
                continue;
            }
            // Another player holds the same id: the new holder goes in at its place in the list.
            size_t at = 0;
            // Counts the holders listed before this player by walking list and holders side by
            // side, which works because both have the same order. If places 0 and 3 hold the id
            // and the new holder is at place 2, place 0 raises `at` to 1, place 1 does not match,
            // and the walk stops at 2: the player goes in between the two.
            for (int i = 0; i < m_SocialPlayers->m_Size; ++i)
            {
                const cSocialPlayer* listed = SocialManagerAt(m_SocialPlayers, i);
                if (listed == player)
                    break;
                if (at < holders.size() && listed == holders[at])
                    ++at;
            }
            holders.insert(holders.begin() + static_cast<std::ptrdiff_t>(at), player);
        }
        // Replaced last, because both loops above compare against the ids filed before.
        filed = keys;
    }
    // Takes over the new version, size and account count, so the next lookup accepts the patched
    // index.
    IdIndexStamp();
}

// Call this after the player has left the list and only if the index was fresh before that. Taking
// one entry out does not reorder the others, so no holder has to move.
void cSocialPlayerManager::IdIndexForget(cSocialPlayer* player) const
{
    sSocialPlayerIdIndex& index = *m_IdIndex;
    // No new stamp here: the removal has changed the list, so the index is stale and the next
    // lookup makes it again.
    if (index.m_Duplicates)
        return;
    const auto filed = index.m_KeysOf.find(player);
    if (filed != index.m_KeysOf.end())
    {
        for (const std::u16string& key : filed->second)
            SocialIndexUnfile(index, key, player);
        index.m_KeysOf.erase(filed);
    }
    IdIndexStamp();
}

Managed::List<Managed::StringObject*>* cSocialPlayerManager::GetSocialPlayerIds(eSocialType socialType, bool excludeMe) const
{
    SocialManagerIds* ids = SocialManagerNewList<Managed::StringObject*>(8);
    Managed::StringObject* mine = m_Me != nullptr ? m_Me->GetId(socialType) : nullptr;
    for (int i = 0; m_SocialPlayers != nullptr && i < m_SocialPlayers->m_Size; ++i)
    {
        Managed::StringObject* id = SocialManagerAt(m_SocialPlayers, i)->GetId(socialType);
        if (Managed::IsNullOrEmpty(id) || (excludeMe && mine != nullptr && Managed::StringEquals(id, mine)))
            continue;
        // The list is new, but the strings in it are the same objects the accounts hold.
        Managed::ListAdd(ids, &id);
    }
    return ids;
}

// ---- registry queries ----

int cSocialPlayerManager::GetNumberOfSocialPlayers() const
{
    return m_SocialPlayers != nullptr ? m_SocialPlayers->m_Size : 0;
}

cSocialPlayer* cSocialPlayerManager::GetPlayerAtIndex(int index) const
{
    // The range is tested before the entry is read, so a missing list or an index past the end
    // gives null.
    return index >= 0 && index < GetNumberOfSocialPlayers() ? SocialManagerAt(m_SocialPlayers, index) : nullptr;
}

// A player who has several of the given services is counted once.
int cSocialPlayerManager::GetNumberOfSocialPlayersForSocialService(const Managed::Array<eSocialType>* socialTypes) const
{
    int count = 0;
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
        count += SocialManagerHasAnyService(SocialManagerAt(m_SocialPlayers, i), socialTypes) ? 1 : 0;
    return count;
}

int cSocialPlayerManager::GetNumberOfSocialPlayersForSocialService(eSocialType socialType) const
{
    return GetNumberOfSocialPlayersForSocialService(SocialManagerOneService(socialType));
}

cSocialPlayer* cSocialPlayerManager::GetPlayerAtIndexForSocialService(int index, const Managed::Array<eSocialType>* socialTypes) const
{
    // The index counts matching players, of whom there cannot be more than listed players, so a
    // larger one is refused without a walk.
    if (index < 0 || index >= GetNumberOfSocialPlayers())
        return nullptr;
    int seen = 0;
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        if (!SocialManagerHasAnyService(player, socialTypes))
            continue;
        // If the players at places 0, 2 and 3 match, index 1 returns the one at place 2 and index
        // 3 falls through to null. Each call walks from the front, so going through all matches
        // this way costs a walk for each of them.
        if (seen++ == index)
            return player;
    }
    return nullptr;
}

cSocialPlayer* cSocialPlayerManager::GetPlayerAtIndexForSocialService(int index, eSocialType socialType) const
{
    return GetPlayerAtIndexForSocialService(index, SocialManagerOneService(socialType));
}

// The count includes me whether or not the service listed me. With 10 global players and me
// missing, it answers 11 and sets needToAddMeAtEnd; with me among them it answers 10. Not being
// connected gives 0 and false.
int cSocialPlayerManager::GetNumberOfGlobalNativeSocialPlayers(bool& needToAddMeAtEnd) const
{
    needToAddMeAtEnd = false;
    if (!GetIsConnectedToSocialService(SOCIAL_NATIVE))
        return 0;
    const int count = m_GlobalSocialPlayers != nullptr ? m_GlobalSocialPlayers->m_Size : 0;
    // m_Me needs no test: the connection check above has already failed without it.
    Managed::StringObject* mine = m_Me->GetId(SOCIAL_NATIVE);
    for (int i = 0; i < count; ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_GlobalSocialPlayers, i);
        if (player->IsConnectedToSocialService(SOCIAL_NATIVE) && Managed::StringEquals(player->GetId(SOCIAL_NATIVE), mine))
            return count;
    }
    needToAddMeAtEnd = true;
    return count + 1;
}

cSocialPlayer* cSocialPlayerManager::GetPlayerAtIndexForGlobalNativeService(int index) const
{
    const int count = m_GlobalSocialPlayers != nullptr ? m_GlobalSocialPlayers->m_Size : 0;
    if (index >= 0 && index < count)
        return SocialManagerAt(m_GlobalSocialPlayers, index);
    // The place just behind the list stands for me, which matches the extra entry counted by
    // GetNumberOfGlobalNativeSocialPlayers.
    return index == count ? m_Me : nullptr;
}

// ---- removing players ----

void cSocialPlayerManager::RemoveSocialPlayer(eSocialType socialType, Managed::StringObject* id)
{
    // Finds the player by own ids only: an additional id is a reference to an account and must not
    // cause its removal.
    cSocialPlayer* player = GetSocialPlayerWithID(id, false);
    if (player == nullptr)
        return;
    const bool indexed = IdIndexFresh();
    player->RemoveSocialAccount(socialType);
    if (indexed)
        IdIndexRefile(&player, 1);
    // A player stays listed as long as any account is left. Me, made with a SOCIAL_SELF account
    // that RemoveSocialAccount does not remove, is not dropped by a logout from another service.
    if (player->GetNumberOfSocialServices() == 0)
        RemoveSocialPlayer(player);
}

void cSocialPlayerManager::RemoveSocialPlayer(cSocialPlayer* player)
{
    if (player == nullptr)
        return;
    const bool indexed = IdIndexFresh();
    // The order of the two conditions matters: the index forgets the player only if an entry was
    // really taken out of the list.
    if (SocialManagerRemove(m_SocialPlayers, player) && indexed)
        IdIndexForget(player);
}

void cSocialPlayerManager::RemoveAllSocialPlayersWithService(eSocialType socialType)
{
    // SOCIAL_SELF marks me and is not a service one can log out of.
    if (socialType == SOCIAL_SELF)
        return;
    std::vector<Managed::GCHandle> ids; // held across the removals
    // The ids are collected first because each removal can shift the entries behind it, and a walk
    // over the shrinking list would skip players. Handles are used since the buffer of a plain
    // vector is not scanned by the collector.
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        if (player->IsConnectedToSocialService(socialType))
            ids.push_back(Managed::GCHandleNew(player->GetId(socialType)));
    }
    for (Managed::GCHandle handle : ids)
    {
        RemoveSocialPlayer(socialType, static_cast<Managed::StringObject*>(Managed::GCHandleGetTarget(handle)));
        Managed::GCHandleFree(handle);
    }
}

void cSocialPlayerManager::ClearGlobalNativePlayers()
{
    // The list itself is not changed here; the request goes to the Game Center manager, and with
    // an empty list there is no need for it.
    if (m_GlobalSocialPlayers == nullptr || m_GlobalSocialPlayers->m_Size == 0)
        return;
    cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
    if (OrvexEngine::Ref<cGameCenterManager>(gameCenter))
        gameCenter->ClearGlobalLoadedLeaderboards();
}

// ---- merging after a download ----

void cSocialPlayerManager::HasDownloadedDataFromDatabase()
{
    // Weekly processing is requested only if weeks have passed since my last processed one. With
    // both at week 12 nothing happens; the work itself is left to Update.
    cQVDatabaseController* database = SocialManagerDatabase();
    if (database != nullptr && GetIsConnectedToSocialService(SOCIAL_FACEBOOK) &&
        m_Me->GetLastProcessedWeek() < database->GetCurrentWeek())
        m_ProcessWeeklyLeaderboards = true;

    // Players emptied by a merge are collected and removed after the walk, because removing them
    // at once would shift the indexes still to come.
    SocialManagerPlayers* removals = SocialManagerNewList<cSocialPlayer*>(4);
    const int count = GetNumberOfSocialPlayers();
    for (int i = 0; i < count && i < GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        // Claims are read from the Facebook account alone; players without one have no list here
        // and are passed over.
        SocialManagerIds* ids = player->GetAdditionalIDsForService(SOCIAL_FACEBOOK);
        if (ids == nullptr)
            continue;
        for (int k = 0; k < ids->m_Size; ++k)
        {
            Managed::StringObject* id = SocialManagerAt(ids, k);
            // Must mirror the way the ids were written: GetScoresForDBSync passes the same flag on
            // when it stores them.
            if (m_EncryptAssociatedIDs && m_SimplerAESEncryption != nullptr)
                id = m_SimplerAESEncryption->Decrypt(id);
            // A player naming its own id has nothing to merge, so the next claim is tried.
            if (player->CheckForID(id))
                continue;
            // The ids come from the friend's own uploaded document: a claim that would fold a
            // player into me, move me, or fold two Facebook players together is not believed.
            cSocialPlayer* target = GetSocialPlayerWithID(id, false);
            if (target != nullptr && target != player &&
                (player == m_Me || target == m_Me || target->IsConnectedToSocialService(SOCIAL_FACEBOOK)))
            {
                OrvexEngine::Debug::Log(Managed::StringNew("Social: a downloaded account claim was not merged"));
                // Leaves the claims of this player, not the walk: each player acts on at most one
                // id that is not its own per download.
                break;
            }
            bool remove = false;
            MergeSocialPlayer(player, id, remove);
            if (remove)
                Managed::ListAdd(removals, &player);
            break;
        }
    }
    // The walk is over, so entries may shift now. The bound of 10000 caps the number of removals
    // in one go.
    for (int i = 0; i < removals->m_Size && i < 10000; ++i)
        RemoveSocialPlayer(SocialManagerAt(removals, i));
}

// Folds the player into the holder of the given id: accounts, scores and best scores go to the
// target, then the player loses its accounts. bRemove tells the caller to take the emptied player
// off the list; this method does not do so itself.
void cSocialPlayerManager::MergeSocialPlayer(cSocialPlayer* player, Managed::StringObject* additionalId, bool& bRemove)
{
    bRemove = false;
    if (player == nullptr)
        return;
    cSocialPlayer* target = GetSocialPlayerWithID(additionalId, false);
    if (target == nullptr || target == player)
        return;
    // Noted first, because the role of me has to follow the accounts to the target at the end.
    const bool wasMe = player == m_Me;
    const bool indexed = IdIndexFresh();
    // Has to run before the accounts are taken off the player. The target receives those of
    // services it lacks; for a service both have, its own account stays.
    target->AddPlayerDataToPlayer(player);
    for (int m = 0; m < GetNumberOfLeaderboardModes(); ++m)
    {
        Managed::StringObject* name = SocialManagerAt(m_LeaderboardModes, m)->m_LeaderboardName;
        Managed::List<cSocialPlayerScores*>* scores = player->GetScores(name);
        for (int i = 0; scores != nullptr && i < scores->m_Size; ++i)
        {
            cSocialPlayerScores* entry = SocialManagerAt(scores, i);
            // SetScore keeps the better value of each field, so a merge cannot lower the target.
            // Score 80 with rank 5 merged with score 60 and rank 3 gives score 80 and rank 3.
            target->SetScore(entry->m_Score, name, i, entry->m_AdditionalData, entry->m_NativeRank, true, false);
        }
        // Merged on its own as well, since the best score may come from a week that has already
        // left the history.
        if (cSocialPlayerScores* best = player->GetHighscoreSlot(name))
            target->SetHighscore(best->m_Score, name, best->m_AdditionalData, best->m_NativeRank);
    }
    eSocialType services[kSocialTypeCount];
    // The services are copied to a local array first, because removing accounts changes the
    // player's own entries.
    const int serviceCount = player->GetSocialServices(services);
    for (int i = 0; i < serviceCount; ++i)
        player->RemoveSocialAccount(services[i]);
    if (indexed)
    {
        // Both players changed, and they have to be refiled in one call: the stamp set after the
        // first alone would hide the change of the second.
        cSocialPlayer* const changed[] = {target, player};
        IdIndexRefile(changed, 2);
    }
    // False if a SOCIAL_SELF account is left, since RemoveSocialAccount ignores that one.
    bRemove = player->GetNumberOfSocialServices() == 0;
    if (wasMe)
        m_Me = target;
}

// ---- avatars and sharing ----

bool cSocialPlayerManager::HasDefaultTexture() const
{
    return static_cast<bool>(m_DefaultPlayerTexture);
}

void cSocialPlayerManager::RefreshAllAvatars(bool force)
{
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
        SocialManagerAt(m_SocialPlayers, i)->UpdateAvatar(force);
}

void cSocialPlayerManager::RefreshAllAvatarsForSocialService(eSocialType socialType, bool force)
{
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        // The service only selects the players; UpdateAvatar is not told which service was meant.
        if (player->IsConnectedToSocialService(socialType))
            player->UpdateAvatar(force);
    }
}

bool cSocialPlayerManager::ShareStory(Managed::StringObject* storyID, Managed::StringObject* replaceSource,
                                      Managed::StringObject* replaceWith, Managed::StringObject* imageKey)
{
    cFacebookManager* facebook = cFacebookManager::GetInstance();
    const bool haveFacebook = static_cast<bool>(OrvexEngine::Ref<cFacebookManager>(facebook));
    if (GetIsConnectedToSocialService(SOCIAL_FACEBOOK))
    {
        if (!haveFacebook)
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                                 "Object reference not set to an instance of an object"));
        return facebook->ShareStory(storyID, replaceSource, replaceWith, imageKey);
    }
    if (haveFacebook && facebook->m_State != cFacebookManager::STATE_LOGGING_IN)
        facebook->CallFBLogin();
    return false;
}

// ---- leaderboard modes ----

int cSocialPlayerManager::GetNumberOfLeaderboardModes() const
{
    return m_LeaderboardModes != nullptr ? m_LeaderboardModes->m_Size : 0;
}

cLeaderboardModes* cSocialPlayerManager::GetLeaderboardMode(Managed::StringObject* leaderboardName) const
{
    // The first mode whose name matches without regard to case wins, and callers share the
    // returned object, so changing it changes the mode.
    for (int i = 0; i < GetNumberOfLeaderboardModes(); ++i)
    {
        cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, i);
        if (SocialManagerSameTextIgnoringCase(mode->m_LeaderboardName, leaderboardName))
            return mode;
    }
    return nullptr;
}

cLeaderboardModes* cSocialPlayerManager::AddLeaderboardMode(Managed::StringObject* leaderboardName, bool weeklyTournament,
                                                            int historyLength)
{
    if (m_LeaderboardModes == nullptr)
        m_LeaderboardModes = SocialManagerNewList<cLeaderboardModes*>(2);
    // Score tables are filled when a player is made, so players that exist already do not get this
    // leaderboard; modes belong before players. A name added twice makes BuildLeaderboards raise.
    cLeaderboardModes* mode = cLeaderboardModes::New(leaderboardName, weeklyTournament, historyLength);
    Managed::ListAdd(m_LeaderboardModes, &mode);
    return mode;
}

void cSocialPlayerManager::BuildLeaderboards(Managed::DictionaryObject*& playerScores, Managed::DictionaryObject*& highscores)
{
    // Tables passed as null are created and handed back through the references; existing ones are
    // added to.
    if (playerScores == nullptr)
        playerScores = Managed::DictionaryNew();
    if (highscores == nullptr)
        highscores = Managed::DictionaryNew();
    for (int i = 0; i < GetNumberOfLeaderboardModes(); ++i)
    {
        cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, i);
        if (mode->m_LeaderboardName == nullptr)
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "key"));
        // A history length of 3 gives slots 0 to 2, each with score 0 and no rank. Zero or less
        // gives an empty history, and the leaderboard then has a best score only.
        const int length = mode->m_HistoryLength > 0 ? mode->m_HistoryLength : 0;
        auto* history = SocialManagerNewList<cSocialPlayerScores*>(length);
        for (int h = 0; h < length; ++h)
        {
            // Each place needs a slot object of its own, since slots are written in place and a
            // shared one would change all weeks at once.
            cSocialPlayerScores* slot = cSocialPlayerScores::New();
            Managed::ListAdd(history, &slot);
        }
        Managed::ObjectHeader* present = nullptr;
        // A history that exists already is an error, whereas an existing best score below is kept.
        // The test comes before the store, so the old history is not overwritten.
        if (Managed::DictionaryTryGetValue(playerScores, mode->m_LeaderboardName, &present))
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                                 "An item with the same key has already been added."));
        Managed::DictionarySet(playerScores, mode->m_LeaderboardName, history);
        if (!Managed::DictionaryTryGetValue(highscores, mode->m_LeaderboardName, &present))
            Managed::DictionarySet(highscores, mode->m_LeaderboardName, cSocialPlayerScores::New());
    }
}

bool cSocialPlayerManager::ShouldShowWeeklyResults(Managed::StringObject* leaderboardName) const
{
    // Any index from 0 up means that there are weekly results to show. An unknown leaderboard and
    // the reset value -1 both answer false.
    cLeaderboardModes* mode = GetLeaderboardMode(leaderboardName);
    return mode != nullptr && mode->m_ShowWeeklyLeaderboardIndex >= 0;
}

int cSocialPlayerManager::GetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName) const
{
    cLeaderboardModes* mode = GetLeaderboardMode(leaderboardName);
    return mode != nullptr ? mode->m_ShowWeeklyLeaderboardIndex : -1;
}

void cSocialPlayerManager::SetShowWeeklyResultsIndex(Managed::StringObject* leaderboardName, int value)
{
    if (cLeaderboardModes* mode = GetLeaderboardMode(leaderboardName))
        mode->m_ShowWeeklyLeaderboardIndex = value;
}

void cSocialPlayerManager::ResetWeeklyResultsIndex(Managed::StringObject* leaderboardName)
{
    SetShowWeeklyResultsIndex(leaderboardName, -1);
}

// ---- sorting ----

void cSocialPlayerManager::SortListByScore(Managed::StringObject* leaderboardName, int historyIndex, eEqualResult equalResolver)
{
    // Reorders the registry itself, highest score first, so indexes used with GetPlayerAtIndex
    // mean other players afterwards.
    SocialManagerSort(m_SocialPlayers, cSocialPlayer::SortByLeaderboardScore(leaderboardName, historyIndex, equalResolver, true),
                      m_Me);
}

void cSocialPlayerManager::SortListByAllTimeHighScore(Managed::StringObject* leaderboardName, eEqualResult equalResolver)
{
    SocialManagerSort(m_SocialPlayers, cSocialPlayer::SortByAllTimeHighscore(leaderboardName, equalResolver, true), m_Me);
}

void cSocialPlayerManager::SortGlobalListByScore(Managed::StringObject* leaderboardName, int historyIndex,
                                                 eEqualResult equalResolver)
{
    // Works on the global list, so the registry and its id index are not touched by this sort.
    SocialManagerSort(m_GlobalSocialPlayers,
                      cSocialPlayer::SortByLeaderboardScore(leaderboardName, historyIndex, equalResolver, true), m_Me);
}

void cSocialPlayerManager::SortGlobalListByAllTimeHighScore(Managed::StringObject* leaderboardName, eEqualResult equalResolver)
{
    SocialManagerSort(m_GlobalSocialPlayers, cSocialPlayer::SortByAllTimeHighscore(leaderboardName, equalResolver, true), m_Me);
}

// ---- weekly processing ----

void cSocialPlayerManager::ProcessPreviousWeeklyLeaderboards(int processWeeksFrom)
{
    // Direct calls obey the flag too: without a request nothing is processed, whatever week is
    // passed.
    if (!m_ProcessWeeklyLeaderboards)
        return;
    if (!GetIsConnectedToSocialService(SOCIAL_FACEBOOK) || WaitingForServiceRefresh(SOCIAL_FACEBOOK))
        return; // tried again next frame
    cQVDatabaseController* database = SocialManagerDatabase();
    if (database == nullptr)
        return; // no clock to process against: the request stays
    // Results of an earlier run are dropped as a whole. The early returns above come first, so a
    // run that has to wait leaves the old results readable.
    m_WeeklyResults = Managed::DictionaryNew();
    const int currentWeek = SocialManagerCurrentWeek(database);
    SetHasReceivedNewWeeklyHighscore(m_Me, -1);

    // Held in 64 bits so that the subtraction of a large history length below cannot overflow.
    int64_t from = processWeeksFrom;
    SocialManagerKeyed sorted;
    for (int m = 0; m < GetNumberOfLeaderboardModes(); ++m)
    {
        cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, m);
        if (!mode->m_IsWeeklyTournament)
            continue;
        // Weeks too old for the history are skipped. With current week 20, history length 4 and
        // start 10, the start becomes 15 and 5 weeks are processed. A start beyond the current
        // week is pulled back to it, which gives 0 weeks.
        from = std::max<int64_t>(from, static_cast<int64_t>(currentWeek) - mode->m_HistoryLength - 1);
        from = std::min<int64_t>(from, currentWeek);
        const int weeks = static_cast<int>(currentWeek - from);
        if (weeks < 1)
            continue;
        Managed::StringObject* name = mode->m_LeaderboardName;
        bool meFound = false;
        for (int w = 1; w <= weeks; ++w)
        {
            // Done once, before the first week is read: one call moves the history along by all
            // missed weeks. After it slot 1 holds last week, slot 2 the week before, and w can
            // serve directly as history index.
            if (w == 1)
                for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
                {
                    cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
                    if (player->IsConnectedToSocialService(SOCIAL_FACEBOOK))
                        player->MoveAlongWeeklyScores(name, currentWeek);
                }
            Managed::ObjectHeader* value = nullptr;
            // The list for this leaderboard is made with the first week and found again for the
            // later ones.
            if (!Managed::DictionaryTryGetValue(m_WeeklyResults, name, &value))
            {
                value = SocialManagerNewList<sPreviousResults*>(4);
                Managed::DictionarySet(m_WeeklyResults, name, value);
            }
            auto* results = static_cast<SocialManagerWeeks*>(value);
            // SortListByScore (name, w, ME_FIRST), keeping the scores it sorted by; the Facebook
            // players are then walked once in that order (not counted out index by index).
            SocialManagerSort(m_SocialPlayers, cSocialPlayer::SortByLeaderboardScore(name, w, ME_FIRST, true), m_Me, &sorted);
            bool meThisWeek = false;
            for (const auto& [score, player] : sorted)
            {
                if (!player->IsConnectedToSocialService(SOCIAL_FACEBOOK))
                    continue;
                // A score of 0 is also what GetScore answers for a week outside the history, so
                // such weeks and players who did not play get no row.
                if (score <= 0)
                    continue;
                // Entry w - 1 must stand for week w, so weeks without rows are filled in when a
                // later week has some. If only week 3 has scores, three entries are made and the
                // first two stay empty.
                while (results->m_Size < w)
                {
                    // Room for every player's row: the list does not grow row by row.
                    sPreviousResults* week = sPreviousResults::New(true, GetNumberOfSocialPlayers());
                    Managed::ListAdd(results, &week);
                }
                sPreviousResultScores* row = sPreviousResultScores::New(player, score);
                // Rows are added in sorted order, so a row's index is the position in that week.
                Managed::ListAdd(SocialManagerAt(results, w - 1)->m_WeekResults, &row);
                meThisWeek = meThisWeek || player == m_Me;
            }
            // Weeks run from the newest to older ones, so the first hit is my most recent week
            // with a score. The stored w counts from 1, whereas GetPreviousWeekResult counts its
            // index from 0.
            if (meThisWeek && !meFound)
            {
                mode->m_ShowWeeklyLeaderboardIndex = w;
                meFound = true;
            }
        }
    }
    // Has to wait until all modes are done: MoveAlongWeeklyScores measures the missed weeks from
    // this value, and raising it after the first mode would keep the histories of the others from
    // moving.
    for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
    {
        cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
        if (player->IsConnectedToSocialService(SOCIAL_FACEBOOK))
            player->SetLastProcessedWeek(currentWeek);
    }
    m_ProcessWeeklyLeaderboards = false;
    // Leaves the marker at 0 and not at -1, so the next upload reports a new score of 0 for the
    // week that has begun.
    ResetWeeklyHighscoreValues();
}

void cSocialPlayerManager::AlignFriendsScores()
{
    cQVDatabaseController* database = SocialManagerDatabase();
    if (database == nullptr)
        return;
    const int currentWeek = SocialManagerCurrentWeek(database);
    for (int m = 0; m < GetNumberOfLeaderboardModes(); ++m)
    {
        cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, m);
        if (!mode->m_IsWeeklyTournament)
            continue;
        for (int i = 0; i < GetNumberOfSocialPlayers(); ++i)
        {
            cSocialPlayer* player = SocialManagerAt(m_SocialPlayers, i);
            if (player != m_Me && player->IsConnectedToSocialService(SOCIAL_FACEBOOK))
                player->MoveAlongWeeklyScores(mode->m_LeaderboardName, currentWeek);
        }
    }
}

sPreviousResults* cSocialPlayerManager::GetPreviousWeekResult(Managed::StringObject* leaderboardName, int historyIndex) const
{
    // Index 0 is last week, as the rows of week w are stored at w - 1. Null for an unknown
    // leaderboard, for an index outside the list, and before any processing.
    Managed::ObjectHeader* value = nullptr;
    if (m_WeeklyResults == nullptr || leaderboardName == nullptr ||
        !Managed::DictionaryTryGetValue(m_WeeklyResults, leaderboardName, &value))
        return nullptr;
    auto* results = static_cast<SocialManagerWeeks*>(value);
    return historyIndex >= 0 && historyIndex < results->m_Size ? SocialManagerAt(results, historyIndex) : nullptr;
}

bool cSocialPlayerManager::GetMyPositionForPreviousWeek(Managed::StringObject* leaderboardName, int historyIndex,
                                                        int& myPosition) const
{
    // Set before anything can fail, so a false answer comes with -1. Positions count from 0.
    myPosition = -1;
    sPreviousResults* week = GetPreviousWeekResult(leaderboardName, historyIndex);
    if (week == nullptr || week->m_WeekResults == nullptr)
        return false;
    for (int i = 0; i < week->m_WeekResults->m_Size; ++i)
        if (SocialManagerAt(week->m_WeekResults, i)->m_Player == m_Me)
        {
            myPosition = i;
            return true;
        }
    return false;
}

// ---- the new-weekly-high-score marker ----

void cSocialPlayerManager::SetHasReceivedNewWeeklyHighscore(cSocialPlayer* player, int score)
{
    // The marker is about my own score; calls for other players are ignored, which lets callers
    // pass any player.
    if (player == nullptr || player != m_Me)
        return;
    SocialManagerSetPref(kNewWeeklyScoreKey, score);
    // The time is stored only with a real score and a database; clearing with -1, for example,
    // stores 0.
    SocialManagerSetPref(kNewWeeklyScoreTimeKey, score >= 0 && SocialManagerDatabase() != nullptr ? SocialManagerCurrentMinute() : 0);
}

bool cSocialPlayerManager::GetHasReceivedWeeklyHighscore(int& newScore, int& newScoreTime)
{
    newScore = OrvexEngine::PlayerPrefs::GetInt(Managed::StringNew(kNewWeeklyScoreKey), 0);
    // Negative means no new score. A score of 0 does count as received, which
    // ResetWeeklyHighscoreValues relies on.
    if (newScore < 0)
    {
        newScoreTime = 0;
        return false;
    }
    newScoreTime = OrvexEngine::PlayerPrefs::GetInt(Managed::StringNew(kNewWeeklyScoreTimeKey), 0);
    return true;
}

void cSocialPlayerManager::ResetWeeklyHighscoreValues()
{
    // Unlike SetHasReceivedNewWeeklyHighscore this needs no player, and it stores the time even
    // though the score is 0.
    SocialManagerSetPref(kNewWeeklyScoreKey, 0);
    SocialManagerSetPref(kNewWeeklyScoreTimeKey, SocialManagerDatabase() != nullptr ? SocialManagerCurrentMinute() : 0);
}

void cSocialPlayerManager::RequestDatabaseUpload()
{
    // Only notes the wish; Update makes the call when the client is free. Without a database the
    // flag is not set at all.
    if (SocialManagerDatabase() != nullptr)
        m_DatabaseUploadRequested = true;
}

void cSocialPlayerManager::UpdateMyScore(int score, Managed::StringObject* leaderboardName, int historyIndex,
                                         int additionalData)
{
    if (m_Me == nullptr || leaderboardName == nullptr)
        return;
    // The rank is passed as -1, unknown, so a known rank stays. If no field improves, neither Game
    // Center nor the database hears of it: 500 after 700, with no better additional data, ends
    // here.
    if (!m_Me->SetScore(score, leaderboardName, historyIndex, additionalData, -1, true, false))
        return;
    if (m_Me->IsConnectedToSocialService(SOCIAL_NATIVE))
    {
        cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
        if (OrvexEngine::Ref<cGameCenterManager>(gameCenter))
            gameCenter->SubmitScore(leaderboardName, score, additionalData);
    }
    if (m_Me->IsConnectedToSocialService(SOCIAL_FACEBOOK) && SocialManagerDatabase() != nullptr)
        RequestDatabaseUpload();
}

namespace
{
// Adds, never replaces: two handlers writing one key is a fault the document build reports.
void SocialManagerAddEntry(Managed::DictionaryObject* document, Managed::StringObject* key, Managed::ObjectHeader* value)
{
    Managed::ObjectHeader* present = nullptr;
    // The test runs before the store, so the value written first survives the raise.
    if (Managed::DictionaryTryGetValueChecked(document, key, &present))
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                             "An item with the same key has already been added."));
    Managed::DictionarySet(document, key, value);
}

// The document holds object references, so numbers are boxed as Int32. Boxing copies the value,
// which is why the address of the parameter will do.
Managed::ObjectHeader* SocialManagerBoxInt(int32_t value)
{
    return Managed::Box(Managed::Corlib().m_Int32, &value);
}
} // namespace

void cSocialPlayerManager::GetScoresForDBSync(Managed::DictionaryObject* document)
{
    if (m_Me == nullptr)
        return;
    cQVDatabaseController* database = SocialManagerDatabase();
    if (database == nullptr)
        return; // raised by the client only: without it there is no document to fill
    if (document == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    Managed::StringObject* highscoreKey = database->GetHighscoreDataKey();
    const int modes = GetNumberOfLeaderboardModes();
    // The shape depends on the number of modes: with one, the best score itself goes under the
    // key, such as 900; otherwise a table from leaderboard name to best score. No modes at all
    // give an empty table.
    if (modes == 1)
    {
        cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, 0);
        SocialManagerAddEntry(document, highscoreKey, SocialManagerBoxInt(m_Me->GetHighscore(mode->get_Name())));
    }
    else
    {
        Managed::DictionaryObject* highscores = Managed::DictionaryNew();
        for (int i = 0; i < modes; ++i)
        {
            cLeaderboardModes* mode = SocialManagerAt(m_LeaderboardModes, i);
            SocialManagerAddEntry(highscores, mode->get_Name(), SocialManagerBoxInt(m_Me->GetHighscore(mode->get_Name())));
        }
        SocialManagerAddEntry(document, highscoreKey, highscores);
    }
    int newScore = 0;
    int newScoreTime = 0;
    // Reset first, so that an upload without a new score does not leave the number of an earlier
    // one behind.
    m_SentNewWeeklyScore = -1;
    if (GetHasReceivedWeeklyHighscore(newScore, newScoreTime))
    {
        // Remembered so that HasUploadedDataFromDatabase can tell whether the marker still holds
        // the score that was sent.
        m_SentNewWeeklyScore = newScore;
        SocialManagerAddEntry(document, Managed::StringNew("new_score"), SocialManagerBoxInt(newScore));
        SocialManagerAddEntry(document, Managed::StringNew("new_score_time"), SocialManagerBoxInt(newScoreTime));
    }
    SocialManagerAddEntry(document, Managed::StringNew("processed_week"), SocialManagerBoxInt(m_Me->GetLastProcessedWeek()));
    Managed::DictionaryObject* services = Managed::DictionaryNew();
    // Despite the parameter's name, passing false is what keeps the Facebook id in the table; true
    // would leave it out.
    m_Me->GetConnectedServicesIDs(services, m_EncryptAssociatedIDs, false);
    SocialManagerAddEntry(document, Managed::StringNew("social_services"), services);
}

void cSocialPlayerManager::HasUploadedDataFromDatabase()
{
    int newScore = 0;
    int newScoreTime = 0;
    // A score set while the upload was running has not been sent yet, so the marker must survive.
    // If 300 was sent and the marker now says 450, nothing is reset and the next upload takes 450.
    if (GetHasReceivedWeeklyHighscore(newScore, newScoreTime) && newScore != m_SentNewWeeklyScore)
        return;
    ResetReceivedNewWeeklyHighscore(m_Me);
    m_SentNewWeeklyScore = -1;
}

// ---- registration ----

void cLeaderboardModes::RegisterManagedClass()
{
    using namespace Managed;
    using L = cLeaderboardModes;
    // The index of the week to show is registered as not serialized, since the weekly processing
    // computes it; name, weekly flag and history length are registered without that mark.
    ClassBuilder<L>(kGameAssemblyFileName, "QVSocial", "cLeaderboardModes", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_LeaderboardName", &L::m_LeaderboardName)
        .Field("m_IsWeeklyTournament", &L::m_IsWeeklyTournament)
        .Field("m_HistoryLength", &L::m_HistoryLength)
        .Field("m_ShowWeeklyLeaderboardIndex", &L::m_ShowWeeklyLeaderboardIndex, kFieldPrivate | kFieldNotSerialized)
        .Method<&L::get_Name>("get_Name")
        .Method<&L::get_IsWeeklyTournament>("get_IsWeeklyTournament")
        .Method<&L::get_HistoryLength>("get_HistoryLength")
        .Method<&L::get_ShowWeeklyLeaderboardIndex>("get_ShowWeeklyLeaderboardIndex")
        .Method<&L::set_ShowWeeklyLeaderboardIndex>("set_ShowWeeklyLeaderboardIndex")
        .Done();
}

void sPreviousResultScores::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<sPreviousResultScores>(kGameAssemblyFileName, "QVSocial", "sPreviousResultScores")
        .Field("m_Player", &sPreviousResultScores::m_Player)
        .Field("m_Score", &sPreviousResultScores::m_Score)
        .Done();
}

void sPreviousResults::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<sPreviousResults>(kGameAssemblyFileName, "QVSocial", "sPreviousResults")
        .Field("m_WeekResults", &sPreviousResults::m_WeekResults)
        .Done();
}

void cSocialPlayerManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSocialPlayerManager;
    // For state that is rebuilt at run time. Of the instance fields below, only the default
    // texture and the leaderboard modes are registered without it. The static instance appears
    // under the name "m_Instance", unlike the C++ member, and the id index is not listed because
    // it can be made again from the players.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "QVSocial", "cSocialPlayerManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Field("m_SimplerAESEncryption", &M::m_SimplerAESEncryption, state)
        .Field("m_SocialPlayers", &M::m_SocialPlayers, state)
        .Field("m_GlobalSocialPlayers", &M::m_GlobalSocialPlayers, state)
        .Field("m_MyGlobalNativeRank", &M::m_MyGlobalNativeRank, state)
        .Field("m_Me", &M::m_Me, state)
        .Field("m_DefaultPlayerTexture", &M::m_DefaultPlayerTexture)
        .Field("m_LeaderboardModes", &M::m_LeaderboardModes)
        .Field("m_WeeklyResults", &M::m_WeeklyResults, state)
        .Field("m_ProcessWeeklyLeaderboards", &M::m_ProcessWeeklyLeaderboards, state)
        .Field("m_DatabaseUploadRequested", &M::m_DatabaseUploadRequested, state)
        .Field("m_EncryptAssociatedIDs", &M::m_EncryptAssociatedIDs, state)
        .Field("m_SentNewWeeklyScore", &M::m_SentNewWeeklyScore, state)
        .Method<&M::Awake>("Awake")
        .Method<&M::Start>("Start")
        .Method<&M::Update>("Update")
        .Method<&M::OnDestroy>("OnDestroy")
        .Method<&M::GetMe>("GetMe")
        .Method<&M::GetIsConnectedToSocialService>("GetIsConnectedToSocialService")
        .Method<&M::IsConnectedToSocialService>("IsConnectedToSocialService")
        .Method<&M::IsConnetedToFacebook>("IsConnetedToFacebook")
        .Method<&M::FacebookIsConnected>("FacebookIsConnected")
        .Method<&M::WaitingForServiceRefresh>("WaitingForServiceRefresh")
        .Method<&M::IsWaitingForServiceRefresh>("IsWaitingForServiceRefresh")
        .Method<&M::AddSocialPlayer>("AddSocialPlayer")
        .Method<&M::AddNativeGlobalPlayer>("AddNativeGlobalPlayer")
        .Method<&M::GetNumberOfSocialPlayers>("GetNumberOfSocialPlayers")
        .Method<&M::GetPlayerAtIndex>("GetPlayerAtIndex")
        .Method<&M::GetPlayerAtIndexForGlobalNativeService>("GetPlayerAtIndexForGlobalNativeService")
        .Method<&M::GetMyGlobalRank>("GetMyGlobalRank")
        .Method<&M::SetMyGlobalRank>("SetMyGlobalRank")
        .Method<&M::RemoveAllSocialPlayersWithService>("RemoveAllSocialPlayersWithService")
        .Method<&M::ClearGlobalNativePlayers>("ClearGlobalNativePlayers")
        .Method<&M::HasDownloadedDataFromDatabase>("HasDownloadedDataFromDatabase")
        .Method<&M::HasDefaultTexture>("HasDefaultTexture")
        .Method<&M::RefreshAllAvatars>("RefreshAllAvatars")
        .Method<&M::RefreshAllAvatarsForSocialService>("RefreshAllAvatarsForSocialService")
        .Method<&M::ShareStory>("ShareStory")
        .Method<&M::GetNumberOfLeaderboardModes>("GetNumberOfLeaderboardModes")
        .Method<&M::GetLeaderboardMode>("GetLeaderboardMode")
        .Method<&M::ShouldShowWeeklyResults>("ShouldShowWeeklyResults")
        .Method<&M::GetShowWeeklyResultsIndex>("GetShowWeeklyResultsIndex")
        .Method<&M::SetShowWeeklyResultsIndex>("SetShowWeeklyResultsIndex")
        .Method<&M::ResetWeeklyResultsIndex>("ResetWeeklyResultsIndex")
        .Method<&M::SortListByScore>("SortListByScore")
        .Method<&M::SortListByAllTimeHighScore>("SortListByAllTimeHighScore")
        .Method<&M::SortGlobalListByScore>("SortGlobalListByScore")
        .Method<&M::SortGlobalListByAllTimeHighScore>("SortGlobalListByAllTimeHighScore")
        .Method<&M::ShouldProcessWeeklyLeaderboards>("ShouldProcessWeeklyLeaderboards")
        .Method<&M::SetShouldProcessWeeklyLeaderboards>("SetShouldProcessWeeklyLeaderboards")
        .Method<&M::ProcessPreviousWeeklyLeaderboards>("ProcessPreviousWeeklyLeaderboards")
        .Method<&M::AlignFriendsScores>("AlignFriendsScores")
        .Method<&M::GetPreviousWeekResult>("GetPreviousWeekResult")
        .Method<&M::SetHasReceivedNewWeeklyHighscore>("SetHasReceivedNewWeeklyHighscore")
        .Method<&M::ResetReceivedNewWeeklyHighscore>("ResetReceivedNewWeeklyHighscore")
        .Method<&M::ResetWeeklyHighscoreValues>("ResetWeeklyHighscoreValues")
        .Method<&M::RequestDatabaseUpload>("RequestDatabaseUpload")
        .Method<&M::UpdateMyScore>("UpdateMyScore")
        .Method<&M::GetScoresForDBSync>("GetScoresForDBSync")
        .Method<&M::ReceiveScoresFromDBSync>("ReceiveScoresFromDBSync")
        .Method<&M::HasUploadedDataFromDatabase>("HasUploadedDataFromDatabase")
        .Done();
}
