/*
 * Holds one player's accounts at the social services together with the scores per leaderboard, and
 * orders players by those scores. Each service has at most one data object in m_PlayerData, while
 * m_PlayerDataOrder remembers the order of connecting. The manager's BuildLeaderboards fills two
 * dictionaries when a player is made: a list of history slots and a single best slot for a board.
 * Score setters look up an existing slot and refuse a board or index that has none; apart from
 * ForceScoreUpdate and the weekly shift they only improve values. The manager singleton must exist
 * before a player is created or given scores.
 */
#include "Game/Social/SocialPlayer.h"

#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SimplerAES.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/RenderingClasses.h"

#include <string>

// The pointer is never read; its type alone selects this overload for the enum.
void RegisterManagedClass(eEqualResult*)
{
    Managed::ClassBuilder<eEqualResult>(kGameAssemblyFileName, "QVSocial", "cSocialPlayerManager/eEqualResult", nullptr,
                                        Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

namespace
{
using SocialIdList = Managed::List<Managed::StringObject*>;
using SocialScoreList = Managed::List<cSocialPlayerScores*>;

// Callers check the index against m_Size themselves before they come here.
template <typename T>
T SocialPlayerListAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// Null matches nothing, not even another null, so a missing id never makes two accounts look the
// same.
bool SocialPlayerSameId(const Managed::StringObject* a, const Managed::StringObject* b)
{
    return a != nullptr && b != nullptr && Managed::StringEquals(a, b);
}

// The text getters return this in place of null, so their callers can use the result without a
// check.
Managed::StringObject* SocialPlayerEmpty()
{
    return Managed::StringNew("");
}

// Guards each index into m_PlayerData that comes from a caller.
bool SocialPlayerValidService(eSocialType socialType)
{
    return socialType >= 0 && socialType < kSocialTypeCount;
}

// The manager every score operation and the constructor need; a missing one is the null
// reference the scripts would hit.
cSocialPlayerManager* SocialPlayerManagerOrRaise()
{
    cSocialPlayerManager* manager = cSocialPlayerManager::GetInstance();
    if (manager == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return manager;
}

// The three fields of a slot improved per field: the higher score, the higher additional data
// (any value over -1), the lower known rank.
bool SocialPlayerImproveSlot(cSocialPlayerScores* slot, int score, int additionalData, int nativeRank, bool write)
{
    // Each field is judged on its own, so one call may raise the score and leave the rank alone.
    // With write false nothing is stored and the result tells only whether something would
    // improve.
    bool changed = false;
    if (slot->m_Score < score)
    {
        changed = true;
        if (write)
            slot->m_Score = score;
    }
    // -1 stands for no data, so any other value replaces it, while -1 offered to a slot that holds
    // 7 changes nothing.
    if (slot->m_AdditionalData < additionalData || (slot->m_AdditionalData == -1 && additionalData != -1))
    {
        changed = true;
        if (write)
            slot->m_AdditionalData = additionalData;
    }
    // A lower rank is better and -1 means unknown: a slot at -1 takes 40, then takes 12, then
    // ignores both 30 and -1.
    if (nativeRank != -1 && (nativeRank < slot->m_NativeRank || slot->m_NativeRank == -1))
    {
        changed = true;
        if (write)
            slot->m_NativeRank = nativeRank;
    }
    return changed;
}

} // namespace

// Compares two values for a sort and falls back on who "me" is when they are equal. Both Compare
// methods end here, after they have ruled out null players and the same player on both sides.
int SocialPlayerOrder(int xValue, int yValue, const cSocialPlayer* x, const cSocialPlayer* y, const cSocialPlayer* me,
                      eEqualResult resolver, bool descending)
{
    // Descending swaps the values and not the result: x with 100 against y with 250 becomes a =
    // 250, b = 100 and returns 1, which puts x after y.
    const int a = descending ? yValue : xValue, b = descending ? xValue : yValue;
    // Compared and not subtracted, since the difference of two large ints of opposite sign would
    // overflow.
    if (a != b)
        return a < b ? -1 : 1;
    // The tie rule does not depend on the direction: with ME_FIRST the local player leads equal
    // scores in ascending and descending lists alike.
    switch (resolver)
    {
    case ME_FIRST:
        return x == me ? -1 : y == me ? 1 : 0;
    case ME_LAST:
        return x == me ? 1 : y == me ? -1 : 0;
    default:
        // Other resolvers report a tie, which leaves the order of the two to the sorting routine.
        return 0;
    }
}

namespace
{
// These texts are the dictionary keys that GetConnectedServicesIDs exports, so changing one
// changes the exported data.
const char* SocialServiceMemberName(eSocialType socialType)
{
    switch (socialType)
    {
    case SOCIAL_SELF:
        return "SOCIAL_SELF";
    case SOCIAL_FACEBOOK:
        return "SOCIAL_FACEBOOK";
    case SOCIAL_NATIVE:
        return "SOCIAL_NATIVE";
    default:
        return "SOCIAL_INVALID";
    }
}
} // namespace

// ---- cSocialPlayerData ----

cSocialPlayerData* cSocialPlayerData::New(Managed::StringObject* id, Managed::StringObject* firstname,
                                          Managed::StringObject* lastname, OrvexEngine::Ref<OrvexEngine::Texture2D> avatar,
                                          bool underage)
{
    // Null texts are replaced by empty ones here, so that the id and names of a new account are
    // never null.
    auto* data = static_cast<cSocialPlayerData*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialPlayerData>()));
    data->m_ID = id != nullptr ? id : SocialPlayerEmpty();
    data->m_FirstName = firstname != nullptr ? firstname : SocialPlayerEmpty();
    data->m_LastName = lastname != nullptr ? lastname : SocialPlayerEmpty();
    data->m_Avatar = avatar;
    data->m_Underage = underage;
    // Called only for its side effect: the list of additional ids exists from the start.
    data->get_AdditionalIDs();
    return data;
}

// An account with one name in both fields shows it once: "Sky" and "Sky" give "Sky", "Sky" and
// "Fox" give "Sky Fox".
Managed::StringObject* cSocialPlayerData::get_FullName() const
{
    // Compared by culture: an alias typed with a composed accent equals the same alias decomposed.
    if (Managed::StringCompareCulture(m_FirstName, m_LastName) == 0)
        return m_FirstName;
    return Managed::StringNew((Managed::StringToUTF8(m_FirstName) + " " + Managed::StringToUTF8(m_LastName)).c_str());
}

Managed::List<Managed::StringObject*>* cSocialPlayerData::get_AdditionalIDs()
{
    // Made on demand, so the methods below never meet a null list, even on an object that did not
    // come from New.
    if (m_AdditionalIDs == nullptr)
        m_AdditionalIDs = static_cast<SocialIdList*>(Managed::ListNew(Managed::ClassOf<SocialIdList>(), 2));
    return m_AdditionalIDs;
}

void cSocialPlayerData::AddAdditionalId(Managed::StringObject* id)
{
    // The account's own id, a null and an id already listed are all dropped, so the list holds
    // distinct ids and adding one twice does no harm.
    if (SocialPlayerSameId(id, m_ID) || id == nullptr || ContainsAdditionalId(id))
        return;
    Managed::ListAdd(get_AdditionalIDs(), &id);
}

// An index outside the list gives an empty text and does not raise.
Managed::StringObject* cSocialPlayerData::GetAdditionalId(int index)
{
    SocialIdList* ids = get_AdditionalIDs();
    return index >= 0 && index < ids->m_Size ? SocialPlayerListAt(ids, index) : SocialPlayerEmpty();
}

int cSocialPlayerData::GetNumberOfAdditioalIds()
{
    return get_AdditionalIDs()->m_Size;
}

// Looks only through the additional ids; the account's own m_ID is not among them.
bool cSocialPlayerData::ContainsAdditionalId(Managed::StringObject* id)
{
    SocialIdList* ids = get_AdditionalIDs();
    for (int i = 0; i < ids->m_Size; ++i)
        if (SocialPlayerSameId(SocialPlayerListAt(ids, i), id))
            return true;
    return false;
}

// ---- cSocialPlayerScores ----

cSocialPlayerScores* cSocialPlayerScores::New()
{
    return static_cast<cSocialPlayerScores*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialPlayerScores>()));
}

// ---- cSocialPlayer: accounts ----

cSocialPlayer* cSocialPlayer::New(eSocialType socialType, Managed::StringObject* id, Managed::StringObject* firstName,
                                  Managed::StringObject* lastName, OrvexEngine::Ref<OrvexEngine::Texture2D> avatar)
{
    auto* player = static_cast<cSocialPlayer*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSocialPlayer>()));
    // Both dictionaries have to exist before BuildLeaderboards is given them below.
    player->m_PlayerScores = Managed::DictionaryNew();
    player->m_PlayerHighscores = Managed::DictionaryNew();
    // A service out of range is ignored by AddSocialAccount, which leaves a player without an
    // account but still with leaderboards.
    player->AddSocialAccount(socialType, id, firstName, lastName, avatar);
    // Raises when there is no manager, so no player is returned without its score slots.
    SocialPlayerManagerOrRaise()->BuildLeaderboards(player->m_PlayerScores, player->m_PlayerHighscores);
    return player;
}

// The service must have no account yet, which both callers check. That keeps one order entry per
// service, so the appended entries cannot run past the order array.
void cSocialPlayer::StoreAccount(eSocialType socialType, cSocialPlayerData* data)
{
    // The counter is static and so covers the changes of all players; RemoveSocialAccount raises
    // it too.
    ++s_AccountChanges;
    m_PlayerData[socialType] = data;
    // A gap left by a removed account is used before the list grows. With self, Facebook and
    // native connected, removing Facebook leaves entry 1 free, and the next account stored takes
    // entry 1.
    if (m_PlayerDataFreeEntry >= 0)
    {
        m_PlayerDataOrder[m_PlayerDataFreeEntry] = socialType;
        m_PlayerDataFreeEntry = -1;
        // Two removals can leave two gaps while only one is remembered, so the rest is searched
        // again; the last gap found is used next.
        for (int i = 0; i < m_PlayerDataEntries; ++i)
            if (m_PlayerDataOrder[i] < 0)
                m_PlayerDataFreeEntry = i;
    }
    else
        m_PlayerDataOrder[m_PlayerDataEntries++] = socialType;
}

void cSocialPlayer::AddSocialAccount(eSocialType socialType, Managed::StringObject* id, Managed::StringObject* firstName,
                                     Managed::StringObject* lastName, OrvexEngine::Ref<OrvexEngine::Texture2D> avatar)
{
    // An existing account is never overwritten; to replace one, call RemoveSocialAccount first.
    if (!SocialPlayerValidService(socialType) || m_PlayerData[socialType] != nullptr)
        return;
    StoreAccount(socialType, cSocialPlayerData::New(id, firstName, lastName, avatar, false));
    // The new account learns the ids of the others and they learn its id, so this has to follow
    // StoreAccount.
    ResolveAdditionalIDs();
}

void cSocialPlayer::RemoveSocialAccount(eSocialType socialType)
{
    // The self account cannot be removed.
    if (socialType == SOCIAL_SELF || !SocialPlayerValidService(socialType) || m_PlayerData[socialType] == nullptr)
        return;
    ++s_AccountChanges;
    m_PlayerData[socialType] = nullptr;
    // The entry is marked and not closed up, so m_PlayerDataEntries keeps counting it and readers
    // have to skip negative entries. The removed id stays in the additional ids of the other
    // accounts.
    for (int i = 0; i < m_PlayerDataEntries; ++i)
        if (m_PlayerDataOrder[i] == socialType)
        {
            m_PlayerDataOrder[i] = -1;
            m_PlayerDataFreeEntry = i;
        }
}

// Takes over the accounts this player lacks, in the order the other player connected them.
void cSocialPlayer::AddPlayerDataToPlayer(const cSocialPlayer* other)
{
    if (other == nullptr)
        return;
    eSocialType services[kSocialTypeCount];
    const int count = other->GetSocialServices(services);
    for (int i = 0; i < count; ++i)
    {
        const eSocialType service = services[i];
        // The player's own account wins over the other player's account at the same service.
        if (m_PlayerData[service] != nullptr)
            continue;
        // Both players share the data object from here on, so a new picture or additional id on it
        // shows up in both.
        StoreAccount(service, other->m_PlayerData[service]); // the same object; ids not recomputed
    }
}

bool cSocialPlayer::IsConnectedToSocialService(eSocialType socialType) const
{
    return SocialPlayerValidService(socialType) && m_PlayerData[socialType] != nullptr;
}

bool cSocialPlayer::IsConnectedToSocialService(const Managed::Array<eSocialType>* socialTypes) const
{
    // True when at least one listed service is connected; a null or empty array gives false.
    if (socialTypes == nullptr)
        return false;
    // The cast only reaches the array's index operator; nothing is written through it.
    for (int i = 0; i < socialTypes->m_Length; ++i)
        if (IsConnectedToSocialService(const_cast<Managed::Array<eSocialType>&>(*socialTypes)[i]))
            return true;
    return false;
}

int cSocialPlayer::GetNumberOfSocialServices() const
{
    int count = 0;
    // Counts the accounts themselves, since m_PlayerDataEntries also includes the gaps left by
    // removals.
    for (cSocialPlayerData* data : m_PlayerData)
        count += data != nullptr ? 1 : 0;
    return count;
}

cSocialPlayerData* cSocialPlayer::GetPlayerData(eSocialType socialType) const
{
    return SocialPlayerValidService(socialType) ? m_PlayerData[socialType] : nullptr;
}

// Fills in the connected services in order of connecting and returns how many there are. The array
// parameter has room for every service, and each service returned has a data object, which is why
// callers read it without a null check.
int cSocialPlayer::GetSocialServices(eSocialType (&services)[kSocialTypeCount]) const
{
    int count = 0;
    for (int i = 0; i < m_PlayerDataEntries; ++i)
        if (m_PlayerDataOrder[i] >= 0)
            services[count++] = static_cast<eSocialType>(m_PlayerDataOrder[i]);
    return count;
}

// Like the three name getters below, gives an empty text for a service that is out of range or not
// connected.
Managed::StringObject* cSocialPlayer::GetId(eSocialType socialType) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    return data != nullptr ? data->m_ID : SocialPlayerEmpty();
}

Managed::StringObject* cSocialPlayer::GetFirstName(eSocialType socialType) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    return data != nullptr ? data->m_FirstName : SocialPlayerEmpty();
}

Managed::StringObject* cSocialPlayer::GetLastName(eSocialType socialType) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    return data != nullptr ? data->m_LastName : SocialPlayerEmpty();
}

Managed::StringObject* cSocialPlayer::GetFullName(eSocialType socialType) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    return data != nullptr ? data->get_FullName() : SocialPlayerEmpty();
}

// Unlike the text getters this returns null when the service is not connected. Otherwise it is the
// account's own list, so changes to it change the account.
Managed::List<Managed::StringObject*>* cSocialPlayer::GetAdditionalIDsForService(eSocialType socialType)
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    return data != nullptr ? data->get_AdditionalIDs() : nullptr;
}

void cSocialPlayer::GetAllPlayerData(cSocialPlayerData* const (*&accounts)[kSocialTypeCount],
                                     Managed::DictionaryObject*& scores,
                                     Managed::DictionaryObject*& highscores) const
{
    // Hands out the player's own array and dictionaries and not copies; the array pointer is valid
    // only as long as the player is.
    accounts = &m_PlayerData;
    scores = m_PlayerScores;
    highscores = m_PlayerHighscores;
}

// The first match in order of connecting wins. A null id finds nothing, because SocialPlayerSameId
// never matches null.
cSocialPlayerData* cSocialPlayer::GetPlayerDataForID(Managed::StringObject* id) const
{
    eSocialType services[kSocialTypeCount];
    const int count = GetSocialServices(services);
    for (int i = 0; i < count; ++i)
        if (SocialPlayerSameId(m_PlayerData[services[i]]->m_ID, id))
            return m_PlayerData[services[i]];
    return nullptr;
}

bool cSocialPlayer::CheckForID(Managed::StringObject* id) const
{
    return GetPlayerDataForID(id) != nullptr;
}

// Covers the additional ids only; the accounts' main ids are the business of CheckForID.
bool cSocialPlayer::CheckForAdditionalID(Managed::StringObject* id) const
{
    for (cSocialPlayerData* data : m_PlayerData)
        if (data != nullptr && data->ContainsAdditionalId(id))
            return true;
    return false;
}

void cSocialPlayer::AddAdditionalSocialID(Managed::StringObject* socialId)
{
    // The account that owns the id is passed over, and AddAdditionalId drops repeats, so the same
    // id may be offered any number of times.
    for (cSocialPlayerData* data : m_PlayerData)
        if (data != nullptr && !SocialPlayerSameId(data->m_ID, socialId))
            data->AddAdditionalId(socialId);
}

// Spreads each account's id to all the others: with Facebook id "a" and native id "b", the
// Facebook account gains "b" and the native one gains "a". Running it again adds nothing.
void cSocialPlayer::ResolveAdditionalIDs()
{
    eSocialType services[kSocialTypeCount];
    const int count = GetSocialServices(services);
    Managed::StringObject* ids[kSocialTypeCount] = {};
    for (int i = 0; i < count; ++i)
        ids[i] = m_PlayerData[services[i]]->m_ID;
    for (int i = 0; i < count; ++i)
        AddAdditionalSocialID(ids[i]);
}

// ---- cSocialPlayer: pictures ----

bool cSocialPlayer::HasAvatar(eSocialType socialType) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    // Tells about the account's own picture only; GetAvatar may still succeed with the default
    // one.
    return data != nullptr && static_cast<bool>(data->m_Avatar);
}

bool cSocialPlayer::GetAvatar(eSocialType socialType, OrvexEngine::Ref<OrvexEngine::Texture2D>& avatar) const
{
    cSocialPlayerData* data = GetPlayerData(socialType);
    // Without an account there is no default picture either. Whenever this method returns false,
    // avatar keeps the value the caller gave it.
    if (data == nullptr)
        return false;
    if (data->m_Avatar)
    {
        avatar = data->m_Avatar;
        return true;
    }
    // The manager is needed only for the default picture, so an account with its own picture works
    // without one.
    cSocialPlayerManager* manager = SocialPlayerManagerOrRaise();
    if (!manager->m_DefaultPlayerTexture)
        return false;
    avatar = manager->m_DefaultPlayerTexture;
    return true;
}

void cSocialPlayer::UpdateAvatar(bool force)
{
    cSocialPlayerData* facebook = GetPlayerData(SOCIAL_FACEBOOK);
    // Only the Facebook picture can be fetched; one that is already there is kept unless force is
    // set.
    if (facebook == nullptr || (facebook->m_Avatar && !force))
        return;
    cFacebookManager* manager = cFacebookManager::GetInstance();
    // The manager gets the data object itself and not the player, so the request concerns this one
    // account.
    if (OrvexEngine::Ref<cFacebookManager>(manager))
        manager->GetAvatar(facebook);
}

// ---- cSocialPlayer: scores ----

Managed::List<cSocialPlayerScores*>* cSocialPlayer::GetScores(Managed::StringObject* leaderboardName) const
{
    Managed::ObjectHeader* value = nullptr;
    // Null means an unknown board, a null name or a player without dictionaries. Otherwise it is
    // the live list, whose slots can be changed through the result.
    if (m_PlayerScores == nullptr || leaderboardName == nullptr ||
        !Managed::DictionaryTryGetValue(m_PlayerScores, leaderboardName, &value))
        return nullptr;
    return static_cast<SocialScoreList*>(value);
}

// The best slot is kept apart from the history list, so shifting the weeks does not touch it.
cSocialPlayerScores* cSocialPlayer::GetHighscoreSlot(Managed::StringObject* leaderboardName) const
{
    Managed::ObjectHeader* value = nullptr;
    if (m_PlayerHighscores == nullptr || leaderboardName == nullptr ||
        !Managed::DictionaryTryGetValue(m_PlayerHighscores, leaderboardName, &value))
        return nullptr;
    return static_cast<cSocialPlayerScores*>(value);
}

namespace
{
// The one bounds check for history access: the getters and setters below treat a null result as
// "no such slot".
cSocialPlayerScores* SocialPlayerSlot(const cSocialPlayer* player, Managed::StringObject* leaderboardName, int historyIndex)
{
    SocialScoreList* scores = player->GetScores(leaderboardName);
    if (scores == nullptr || historyIndex < 0 || historyIndex >= scores->m_Size)
        return nullptr;
    return SocialPlayerListAt(scores, historyIndex);
}
} // namespace

int cSocialPlayer::GetScore(Managed::StringObject* leaderboardName, int historyIndex) const
{
    cSocialPlayerScores* slot = SocialPlayerSlot(this, leaderboardName, historyIndex);
    // A missing slot reads as 0, the same as a score of 0; use GetScores to tell the two apart.
    return slot != nullptr ? slot->m_Score : 0;
}

int cSocialPlayer::GetRank(Managed::StringObject* leaderboardName, int historyIndex) const
{
    cSocialPlayerScores* slot = SocialPlayerSlot(this, leaderboardName, historyIndex);
    // A missing slot gives 0, while an existing slot whose rank is unknown gives -1.
    return slot != nullptr ? slot->m_NativeRank : 0;
}

int cSocialPlayer::GetHighscore(Managed::StringObject* leaderboardName) const
{
    cSocialPlayerScores* best = GetHighscoreSlot(leaderboardName);
    return best != nullptr ? best->m_Score : 0;
}

bool cSocialPlayer::SetScore(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData,
                             int nativeRank, bool updateHighscore, bool ignoreIfWeeklyLeaderboard)
{
    // Slots are never created here: a board or history index that was not set up makes the call
    // return false.
    cSocialPlayerScores* slot = SocialPlayerSlot(this, leaderboardName, historyIndex);
    if (slot == nullptr)
        return false;
    cSocialPlayerManager* manager = SocialPlayerManagerOrRaise();
    cLeaderboardModes* mode = manager->GetLeaderboardMode(leaderboardName);
    // A board that has slots but no mode in the manager raises, because the weekly rule below
    // cannot be decided without it.
    if (mode == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    // The caller can ask for a weekly board's slot to be left alone.
    const bool holdBack = mode->m_IsWeeklyTournament && ignoreIfWeeklyLeaderboard;
    // Held back, the slot is compared but not written, and the call still reports a change. On a
    // weekly board at 500, a score of 800 with ignoreIfWeeklyLeaderboard leaves 500 in the slot,
    // returns true and, with updateHighscore, still offers 800 to the best slot.
    const bool changed = SocialPlayerImproveSlot(slot, score, additionalData, nativeRank, !holdBack);
    if (changed && updateHighscore)
        SetHighscore(score, leaderboardName, additionalData, nativeRank);
    // Only the first slot, the current week, is announced to the manager; improving an older week
    // is stored quietly.
    if (mode->m_IsWeeklyTournament && !ignoreIfWeeklyLeaderboard && changed && historyIndex == 0)
    {
        manager->SetHasReceivedNewWeeklyHighscore(this, score);
        return true;
    }
    return changed;
}

bool cSocialPlayer::SetScoreFromExternalSource(int score, Managed::StringObject* leaderboardName, int historyIndex,
                                               int additionalData, int nativeRank, bool updateHighscore,
                                               bool ignoreIfWeeklyLeaderboard)
{
    // The local player takes the full path, so the weekly hold-back and the announcement apply to
    // that player alone.
    if (SocialPlayerManagerOrRaise()->m_Me == this)
        return SetScore(score, leaderboardName, historyIndex, additionalData, nativeRank, updateHighscore,
                        ignoreIfWeeklyLeaderboard);
    cSocialPlayerScores* slot = SocialPlayerSlot(this, leaderboardName, historyIndex);
    if (slot == nullptr)
        return false;
    // For other players the slot is written whatever kind of board it is, and
    // ignoreIfWeeklyLeaderboard plays no part.
    if (SocialPlayerImproveSlot(slot, score, additionalData, nativeRank, true) && updateHighscore)
        SetHighscore(score, leaderboardName, additionalData, nativeRank);
    // True says that the slot exists, not that it improved; for the local player the result of
    // SetScore means a change.
    return true;
}

// Reaches the board's best slot directly and leaves the history slots alone. False means either no
// such board or nothing better.
bool cSocialPlayer::SetHighscore(int score, Managed::StringObject* leaderboardName, int additionalData, int nativeRank)
{
    cSocialPlayerScores* best = GetHighscoreSlot(leaderboardName);
    if (best == nullptr)
        return false;
    bool stored = false;
    if (best->m_Score < score)
    {
        best->m_Score = score;
        stored = true;
    }
    // Score and additional data rise separately, so the best slot may combine two calls: 800 with
    // 3, then 600 with 5, leaves 800 with 5.
    if (best->m_AdditionalData < additionalData)
    {
        best->m_AdditionalData = additionalData;
        stored = true;
    }
    if (nativeRank != -1 && nativeRank < best->m_NativeRank)
    {
        best->m_NativeRank = nativeRank;
        stored = true;
    }
    return stored;
}

void cSocialPlayer::ForceScoreUpdate(int score, Managed::StringObject* leaderboardName, int historyIndex, int additionalData,
                                     int nativeRank)
{
    // Overwrites without comparing, so this can also lower a score or reset a rank to -1. The best
    // slot is not updated, and a missing slot is ignored.
    if (cSocialPlayerScores* slot = SocialPlayerSlot(this, leaderboardName, historyIndex))
    {
        slot->m_Score = score;
        slot->m_AdditionalData = additionalData;
        slot->m_NativeRank = nativeRank;
    }
}

// Moves the history on by the weeks passed since m_LastProcessedWeek, which is read here but not
// advanced. The caller has to set it afterwards, or the next call shifts the same weeks again.
void cSocialPlayer::MoveAlongWeeklyScores(Managed::StringObject* leaderboardName, int currentWeek)
{
    SocialScoreList* scores = GetScores(leaderboardName);
    if (scores == nullptr || scores->m_Size == 0)
        return;
    // More shifts than slots leave every slot empty: stop there rather than walk years of weeks.
    const int64_t weeks = static_cast<int64_t>(currentWeek) - m_LastProcessedWeek;
    // With three slots 50, 40, 30, last week 10 and current week 12 there are 2 shifts: first 0,
    // 50, 40, then 0, 0, 50. A current week equal to or before the last one shifts nothing. The
    // 64-bit difference above cannot overflow.
    const int shifts = weeks <= 0 ? 0 : weeks > scores->m_Size ? scores->m_Size : static_cast<int>(weeks);
    for (int week = 0; week < shifts; ++week)
    {
        // Runs from the oldest slot down; going upwards would copy slot 0 into all the others.
        for (int j = scores->m_Size - 1; j >= 1; --j)
        {
            cSocialPlayerScores* to = SocialPlayerListAt(scores, j);
            const cSocialPlayerScores* from = SocialPlayerListAt(scores, j - 1);
            // The values are copied and the objects stay where they are, so a slot someone holds
            // keeps its place in the history and changes its content.
            to->m_Score = from->m_Score;
            to->m_AdditionalData = from->m_AdditionalData;
            to->m_NativeRank = from->m_NativeRank;
        }
        cSocialPlayerScores* first = SocialPlayerListAt(scores, 0);
        // The new week starts with no score and with additional data and rank unknown, which lets
        // the first value offered to SetScore replace them.
        first->m_Score = 0;
        first->m_AdditionalData = -1;
        first->m_NativeRank = -1;
    }
}

// ---- cSocialPlayer: export and ordering ----

void cSocialPlayer::GetConnectedServicesIDs(Managed::DictionaryObject*& dict, bool useEncryption, bool includeFacebookID)
{
    // Needed even without encryption, so a missing manager raises before the dictionary is
    // touched.
    cSocialPlayerManager* manager = SocialPlayerManagerOrRaise();
    if (dict == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    eSocialType services[kSocialTypeCount];
    const int count = GetSocialServices(services);
    for (int i = 0; i < count; ++i)
    {
        const eSocialType service = services[i];
        if (service == SOCIAL_SELF || service == SOCIAL_INVALID || (includeFacebookID && service == SOCIAL_FACEBOOK))
            continue;
        Managed::StringObject* key = Managed::StringNew(SocialServiceMemberName(service));
        Managed::ObjectHeader* present = nullptr;
        // A key already in the dictionary raises and is not overwritten, so pass one without these
        // keys. Entries added earlier in the loop remain.
        if (Managed::DictionaryTryGetValue(dict, key, &present))
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                                 "An item with the same key has already been added."));
        Managed::StringObject* id = m_PlayerData[service]->m_ID;
        if (useEncryption)
        {
            if (manager->m_SimplerAESEncryption == nullptr)
                Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                                     "Object reference not set to an instance of an object"));
            // Raises when the cipher's settings are missing or malformed, so an id is never
            // exported in plain form in place of an encrypted one.
            id = manager->m_SimplerAESEncryption->Encrypt(id);
        }
        Managed::DictionarySet(dict, key, id);
    }
}

// The helper keeps the board, week, tie rule and direction, so one object can serve a whole sort.
SortByLeaderboardScoreHelper* cSocialPlayer::SortByLeaderboardScore(Managed::StringObject* leaderboardName, int historyIndex,
                                                                    eEqualResult equalResolver, bool descending)
{
    return SortByLeaderboardScoreHelper::New(leaderboardName, historyIndex, equalResolver, descending);
}

SortByAllTimeHighscoreHelper* cSocialPlayer::SortByAllTimeHighscore(Managed::StringObject* leaderboardName,
                                                                    eEqualResult equalResolver, bool descending)
{
    return SortByAllTimeHighscoreHelper::New(leaderboardName, equalResolver, descending);
}

SortByLeaderboardScoreHelper* SortByLeaderboardScoreHelper::New(Managed::StringObject* leaderboardName, int historyIndex,
                                                                eEqualResult equalResolver, bool descending)
{
    auto* helper = static_cast<SortByLeaderboardScoreHelper*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<SortByLeaderboardScoreHelper>()));
    helper->m_SortLeaderboardName = leaderboardName;
    helper->m_SortHistoryIndex = historyIndex;
    helper->m_SortEqualResolver = equalResolver;
    helper->m_SortDescending = descending;
    return helper;
}

int SortByLeaderboardScoreHelper::Compare(cSocialPlayer* x, cSocialPlayer* y) const
{
    // Tested before the null check, so two nulls compare as equal and only a single null raises.
    if (x == y)
        return 0;
    if (x == nullptr || y == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    // The local player is read from the manager on each comparison, so the manager must stay
    // available throughout the sort.
    return SocialPlayerOrder(Value(x), Value(y), x, y, SocialPlayerManagerOrRaise()->m_Me, m_SortEqualResolver,
                             m_SortDescending);
}

// The same as the helper above but without a history index, since a board has a single best slot.
SortByAllTimeHighscoreHelper* SortByAllTimeHighscoreHelper::New(Managed::StringObject* leaderboardName,
                                                                eEqualResult equalResolver, bool descending)
{
    auto* helper = static_cast<SortByAllTimeHighscoreHelper*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<SortByAllTimeHighscoreHelper>()));
    helper->m_SortLeaderboardName = leaderboardName;
    helper->m_SortEqualResolver = equalResolver;
    helper->m_SortDescending = descending;
    return helper;
}

// Follows the same null, tie and direction rules as the leaderboard comparison, so both orderings
// treat the local player alike.
int SortByAllTimeHighscoreHelper::Compare(cSocialPlayer* x, cSocialPlayer* y) const
{
    if (x == y)
        return 0;
    if (x == nullptr || y == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return SocialPlayerOrder(Value(x), Value(y), x, y, SocialPlayerManagerOrRaise()->m_Me, m_SortEqualResolver,
                             m_SortDescending);
}

// ---- registration ----

void cSocialPlayerData::RegisterManagedClass()
{
    using namespace Managed;
    using D = cSocialPlayerData;
    // The strings are the names used for lookup and have to match their users exactly, including
    // the spelling "GetNumberOfAdditioalIds".
    ClassBuilder<D>(kGameAssemblyFileName, "QVSocial", "cSocialPlayerData")
        .Field("m_ID", &D::m_ID, kFieldPrivate)
        .Field("m_AdditionalIDs", &D::m_AdditionalIDs, kFieldPrivate)
        .Field("m_FirstName", &D::m_FirstName, kFieldPrivate)
        .Field("m_LastName", &D::m_LastName, kFieldPrivate)
        .Field("m_Avatar", &D::m_Avatar, kFieldPrivate)
        .Field("m_Underage", &D::m_Underage, kFieldPrivate)
        .Method<&D::get_ID>("get_ID")
        .Method<&D::get_FirstName>("get_FirstName")
        .Method<&D::get_LastName>("get_LastName")
        .Method<&D::get_FullName>("get_FullName")
        .Method<&D::get_Underage>("get_Underage")
        .Method<&D::set_Underage>("set_Underage")
        .Method<&D::get_AdditionalIDs>("get_AdditionalIDs")
        .Method<&D::AddAdditionalId>("AddAdditionalId")
        .Method<&D::GetAdditionalId>("GetAdditionalId")
        .Method<&D::GetNumberOfAdditioalIds>("GetNumberOfAdditioalIds")
        .Method<&D::ContainsAdditionalId>("ContainsAdditionalId")
        .Done();
}

void cSocialPlayerScores::RegisterManagedClass()
{
    using namespace Managed;
    using S = cSocialPlayerScores;
    // Only the fields are registered; changes to a slot go through cSocialPlayer's methods.
    ClassBuilder<S>(kGameAssemblyFileName, "QVSocial", "cSocialPlayerScores")
        .Field("m_Score", &S::m_Score, kFieldPrivate)
        .Field("m_AdditionalData", &S::m_AdditionalData, kFieldPrivate)
        .Field("m_NativeRank", &S::m_NativeRank, kFieldPrivate)
        .Done();
}

void cSocialPlayer::RegisterManagedClass()
{
    using namespace Managed;
    using P = cSocialPlayer;
    // The account array and its order are not registered, so managed code reaches accounts only
    // through the methods. The cast picks the overload of IsConnectedToSocialService that takes
    // one service; the array form is left out.
    ClassBuilder<P>(kGameAssemblyFileName, "QVSocial", "cSocialPlayer")
        .Field("m_PlayerScores", &P::m_PlayerScores, kFieldPrivate)
        .Field("m_PlayerHighscores", &P::m_PlayerHighscores, kFieldPrivate)
        .Field("m_LastProcessedWeek", &P::m_LastProcessedWeek, kFieldPrivate)
        .Method<static_cast<bool (P::*)(eSocialType) const>(&P::IsConnectedToSocialService)>("IsConnectedToSocialService")
        .Method<&P::GetNumberOfSocialServices>("GetNumberOfSocialServices")
        .Method<&P::GetId>("GetId")
        .Method<&P::GetFirstName>("GetFirstName")
        .Method<&P::GetLastName>("GetLastName")
        .Method<&P::GetFullName>("GetFullName")
        .Method<&P::RemoveSocialAccount>("RemoveSocialAccount")
        .Method<&P::CheckForID>("CheckForID")
        .Method<&P::CheckForAdditionalID>("CheckForAdditionalID")
        .Method<&P::AddAdditionalSocialID>("AddAdditionalSocialID")
        .Method<&P::ResolveAdditionalIDs>("ResolveAdditionalIDs")
        .Method<&P::HasAvatar>("HasAvatar")
        .Method<&P::UpdateAvatar>("UpdateAvatar")
        .Method<&P::GetScore>("GetScore")
        .Method<&P::GetRank>("GetRank")
        .Method<&P::GetHighscore>("GetHighscore")
        .Method<&P::SetScore>("SetScore")
        .Method<&P::SetScoreFromExternalSource>("SetScoreFromExternalSource")
        .Method<&P::SetHighscore>("SetHighscore")
        .Method<&P::ForceScoreUpdate>("ForceScoreUpdate")
        .Method<&P::GetLastProcessedWeek>("GetLastProcessedWeek")
        .Method<&P::SetLastProcessedWeek>("SetLastProcessedWeek")
        .Method<&P::MoveAlongWeeklyScores>("MoveAlongWeeklyScores")
        .Done();
}

void SortByLeaderboardScoreHelper::RegisterManagedClass()
{
    using namespace Managed;
    using H = SortByLeaderboardScoreHelper;
    // Compare is the only method registered; New is reached from C++, for instance through
    // SortByLeaderboardScore.
    ClassBuilder<H>(kGameAssemblyFileName, "QVSocial", "SortByLeaderboardScoreHelper")
        .Field("m_SortLeaderboardName", &H::m_SortLeaderboardName, kFieldPrivate)
        .Field("m_SortHistoryIndex", &H::m_SortHistoryIndex, kFieldPrivate)
        .Field("m_SortEqualResolver", &H::m_SortEqualResolver, kFieldPrivate)
        .Field("m_SortDescending", &H::m_SortDescending, kFieldPrivate)
        .Method<&H::Compare>("Compare")
        .Done();
}

void SortByAllTimeHighscoreHelper::RegisterManagedClass()
{
    using namespace Managed;
    using H = SortByAllTimeHighscoreHelper;
    ClassBuilder<H>(kGameAssemblyFileName, "QVSocial", "SortByAllTimeHighscoreHelper")
        .Field("m_SortLeaderboardName", &H::m_SortLeaderboardName, kFieldPrivate)
        .Field("m_SortEqualResolver", &H::m_SortEqualResolver, kFieldPrivate)
        .Field("m_SortDescending", &H::m_SortDescending, kFieldPrivate)
        .Method<&H::Compare>("Compare")
        .Done();
}
