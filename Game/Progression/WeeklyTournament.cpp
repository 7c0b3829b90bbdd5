/*
 * Polls for waiting weekly results, chooses and pays a prize, and keeps a countdown text current.
 * The manager's Update raises m_ShowPopup at most once until Start next removes its preference
 * mark. GiveAward must run before ActuallyGiveReward, because the decision travels between them in
 * m_CurrentRewardKestroID and m_CurrentRewardAmount. The popup opener and the countdown share no
 * state with the manager: each polls its own source every frame and acts only when something is
 * left to do.
 */
#include "Game/Progression/WeeklyTournament.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"

#include <string>

cWeeklyTournamentManager* cWeeklyTournamentManager::m_Instance = nullptr;

namespace
{
bool WeeklyIsNullOrEmpty(const Managed::StringObject* text)
{
    return text == nullptr || text->m_Length == 0;
}
} // namespace

// ---- the prize table

cWeeklyTournamentRewards::cWeeklyTournamentRewards() : m_KestroItemToGive(Managed::StringNew("currency_gems")) {}

// Construction first fills in the default item and numbers, and then every one of them is
// overwritten with the arguments.
cWeeklyTournamentRewards* cWeeklyTournamentRewards::New(int minPlayers, int position, const char* item, int amount, int priority)
{
    auto* prize = static_cast<cWeeklyTournamentRewards*>(Managed::ObjectNewConstructed(Managed::ClassOf<cWeeklyTournamentRewards>()));
    prize->m_MinPlayersNeeded = minPlayers;
    prize->m_MyPositionNeeded = position;
    prize->m_KestroItemToGive = Managed::StringNew(item);
    prize->m_NumItemsToGive = amount;
    prize->m_RewardPriority = priority;
    return prize;
}

// The place needed is a worst place, not an exact one: a value of 3 accepts places 1, 2 and 3.
// Priority must be strictly greater than the current one, so among equal priorities the earlier
// table entry wins.
bool cWeeklyTournamentRewards::ShouldRewardBeGiven(int myPos, int numPlayers, int currentPriority) const
{
    return numPlayers >= m_MinPlayersNeeded && myPos <= m_MyPositionNeeded && currentPriority < m_RewardPriority;
}

// The caller's priority is overwritten too, which raises the bar that the next table entry has to
// beat in GiveAward.
void cWeeklyTournamentRewards::GetRewardDetails(Managed::StringObject*& item, int& amount, int& priority) const
{
    item = m_KestroItemToGive;
    amount = m_NumItemsToGive;
    priority = m_RewardPriority;
}

void cWeeklyTournamentRewards::RegisterManagedClass()
{
    using namespace Managed;
    using R = cWeeklyTournamentRewards;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cWeeklyTournamentRewards", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_MinPlayersNeeded", &R::m_MinPlayersNeeded)
        .Field("m_MyPositionNeeded", &R::m_MyPositionNeeded)
        .Field("m_KestroItemToGive", &R::m_KestroItemToGive)
        .Field("m_NumItemsToGive", &R::m_NumItemsToGive)
        .Field("m_RewardPriority", &R::m_RewardPriority)
        .Method<&R::ShouldRewardBeGiven>("ShouldRewardBeGiven")
        .Done();
}

// ---- the manager

cWeeklyTournamentManager::cWeeklyTournamentManager()
    : m_LeaderboardName(Managed::StringNew("Main")), m_ShowPopup(OrvexEngine::Events::OrvexEvent::New()),
      m_CurrentRewardKestroID(Managed::StringNew("")), m_ShownKey(Managed::StringNew(kShownPreference))
{
}

// The first instance to wake becomes the shared one and survives scene loads. A later copy, such
// as one from a reloaded scene, destroys its own game object, so nothing may touch this object
// after that call.
void cWeeklyTournamentManager::Awake()
{
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cWeeklyTournamentManager::Start()
{
    // Update needs the timer to be strictly above the frequency, so starting at the frequency lets
    // the first positive frame time trigger a check instead of waiting a whole interval.
    m_Timer = m_CheckFrequency;
    m_MinNumberOfPlayersNeeded = 1;
    for (int i = 0; m_WeeklyTournamentRewards != nullptr && i < m_WeeklyTournamentRewards->m_Length; ++i)
    {
        cWeeklyTournamentRewards* prize = (*m_WeeklyTournamentRewards)[i];
        if (prize == nullptr)
            continue;
        // The first entry replaces the starting 1, which a larger requirement could never displace
        // by comparison. Requirements of 5, 3 and 10 give 3.
        if (i == 0 || prize->m_MinPlayersNeeded < m_MinNumberOfPlayersNeeded)
            m_MinNumberOfPlayersNeeded = prize->m_MinPlayersNeeded;
    }
    // Preferences outlive the process, so a mark left by the last session would keep Update from
    // raising the event in this one.
    if (OrvexEngine::PlayerPrefs::HasKey(m_ShownKey))
        OrvexEngine::PlayerPrefs::DeleteKey(m_ShownKey);
}

void cWeeklyTournamentManager::Update()
{
    cGameManager* game = cGameManager::GetInstance();
    // Returns before the timer is advanced, so time spent in a live run does not count towards the
    // next check.
    if (game == nullptr || (game->IsRunnerMode() && game->IsRunnerAlive()))
        return;
    m_Timer += OrvexEngine::Time::get_deltaTime();
    if (!(m_Timer > m_CheckFrequency))
        return;
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    // When a manager is missing, the board has no name or the player is not connected, control
    // falls through to the timer reset, and the next attempt comes a full interval later.
    if (social != nullptr && popups != nullptr && !WeeklyIsNullOrEmpty(m_LeaderboardName) && social->IsConnetedToFacebook())
    {
        // Checked again next frame: the timer is not reset.
        if (popups->AreAnyPopupsActive())
            return;
        // An index of 0 or more counts as results waiting, so 0 is a valid answer and not a
        // failure.
        if (social->GetShowWeeklyResultsIndex(m_LeaderboardName) >= 0 && !OrvexEngine::PlayerPrefs::HasKey(m_ShownKey))
        {
            if (m_ShowPopup != nullptr)
                m_ShowPopup->Invoke();
            // Only the key's presence is tested, so the stored 1 has no meaning of its own here.
            OrvexEngine::PlayerPrefs::SetInt(m_ShownKey, 1);
        }
    }
    m_Timer = 0.0f;
}

// Scans the whole table and keeps the eligible prize with the highest priority. For place 2 of 10
// players, take entries needing 3 players each: place 1 at priority 2, place 3 at priority 1,
// place 10 at priority 0. The first fails on place, the second is taken, and the third is refused
// because 1 is not below 0.
bool cWeeklyTournamentManager::GiveAward(int myPosition, int numPlayers, Managed::StringObject*& itemId, int& amount)
{
    itemId = Managed::StringNew("");
    amount = 0;
    // Starting at -1 lets a prize with the default priority 0 be chosen. A prize with priority -1
    // or lower is never chosen.
    int priority = -1;
    for (int i = 0; m_WeeklyTournamentRewards != nullptr && i < m_WeeklyTournamentRewards->m_Length; ++i)
    {
        cWeeklyTournamentRewards* prize = (*m_WeeklyTournamentRewards)[i];
        if (prize != nullptr && prize->ShouldRewardBeGiven(myPosition, numPlayers, priority))
            prize->GetRewardDetails(itemId, amount, priority);
    }
    // A chosen prize may hold a null item, which becomes an empty string so that neither the
    // caller nor the stored decision holds null.
    if (itemId == nullptr)
        itemId = Managed::StringNew("");
    // Stored even when no prize matched, so an earlier decision cannot be paid after a later one
    // came out empty.
    m_CurrentRewardKestroID = itemId;
    m_CurrentRewardAmount = amount;
    return !WeeklyIsNullOrEmpty(itemId) && amount > 0;
}

void cWeeklyTournamentManager::ActuallyGiveReward()
{
    if (WeeklyIsNullOrEmpty(m_CurrentRewardKestroID) || m_CurrentRewardAmount <= 0)
        return;
    // Copied to locals because ClearCurrentReward replaces both members before the store is
    // called.
    Managed::StringObject* item = m_CurrentRewardKestroID;
    const int amount = m_CurrentRewardAmount;
    // Paid once: a later close without a new decision must not pay it again.
    ClearCurrentReward();
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(item, amount, Managed::StringNew("Weekly Reward Prize"));
}

void cWeeklyTournamentManager::ClearCurrentReward()
{
    m_CurrentRewardKestroID = Managed::StringNew("");
    m_CurrentRewardAmount = 0;
}

void cWeeklyTournamentManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cWeeklyTournamentManager;
    // These flags mark run-time state as private and not serialized, which keeps it apart from the
    // values set in the scene.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The result is discarded. The call is made for its effect, ahead of registering the field
    // that holds an array of these prizes.
    ClassOf<cWeeklyTournamentRewards>();
    ClassBuilder<M>(kGameAssemblyFileName, "", "cWeeklyTournamentManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Field("m_LeaderboardName", &M::m_LeaderboardName)
        .Field("m_CheckFrequency", &M::m_CheckFrequency)
        .Field("m_Timer", &M::m_Timer, state)
        .Field("m_WeeklyTournamentRewards", &M::m_WeeklyTournamentRewards)
        .Field("m_ShowPopup", &M::m_ShowPopup)
        .Field("m_MinNumberOfPlayersNeeded", &M::m_MinNumberOfPlayersNeeded, state)
        .Field("m_CurrentRewardKestroID", &M::m_CurrentRewardKestroID, state)
        .Field("m_CurrentRewardAmount", &M::m_CurrentRewardAmount, state)
        .Field("m_ShownKey", &M::m_ShownKey, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::GetMinNumberOfPlayersNeededForReward>("GetMinNumberOfPlayersNeededForReward")
        .Method<&M::ActuallyGiveReward>("ActuallyGiveReward")
        .Method<&M::ClearCurrentReward>("ClearCurrentReward")
        .Done();
}

// ---- the popup opener

cShowWeeklyTournaments::cShowWeeklyTournaments()
    : m_PopupToShow(Managed::StringNew("")), m_LeaderboardName(Managed::StringNew("Main"))
{
}

// Runs every frame while results wait, so the queue and active checks are what stop the same popup
// from being opened again and again.
void cShowWeeklyTournaments::Update()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr || !social->ShouldShowWeeklyResults(m_LeaderboardName))
        return;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr || popups->IsPopupInQueue(m_PopupToShow) || popups->IsPopupActive(m_PopupToShow))
        return;
    popups->OpenPopup(m_PopupToShow);
}

void cShowWeeklyTournaments::RegisterManagedClass()
{
    using namespace Managed;
    using S = cShowWeeklyTournaments;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cShowWeeklyTournaments", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_PopupToShow", &S::m_PopupToShow)
        .Field("m_LeaderboardName", &S::m_LeaderboardName)
        .Method<&S::Update>("Update", kMethodPrivate)
        .Done();
}

// ---- the countdown

cWeeklyTournamentCountdown::cWeeklyTournamentCountdown()
    : m_TimeFormat(Managed::StringNew("{0:D2}:{1:D2}:{2:D2}:{3:D2}")), m_TimeLeft(Managed::StringNew(""))
{
}

// Splits the seconds into units and fills the format with them. With the default format, 93784
// seconds gives 01:02:03:04. Without days the values are 26, 3 and 4, so a format for that mode
// can refer only to items 0 to 2.
Managed::StringObject* cWeeklyTournamentCountdown::FormatTimeLeft(Managed::StringObject* format, bool showDays, int seconds)
{
    if (format == nullptr)
        return Managed::StringNew("");
    int32_t values[4] = {seconds / 86400, (seconds % 86400) / 3600, (seconds % 3600) / 60, seconds % 60};
    if (!showDays)
    {
        // The order matters: the hours are folded into the first value before their slot is
        // overwritten by the minutes, and the minutes move before the seconds replace them.
        values[0] = values[0] * 24 + values[1];
        values[1] = values[2];
        values[2] = values[3];
    }
    const int count = showDays ? 4 : 3;
    Managed::ObjectHeader* args[4] = {};
    // The composite formatter takes objects, so each integer is boxed. Only the first count
    // entries are filled and passed on.
    for (int i = 0; i < count; ++i)
        args[i] = Managed::Box(Managed::Corlib().m_Int32, &values[i]);
    const std::u16string text = Managed::FormatComposite(format->Chars(), format->m_Length, args, count);
    return Managed::StringNewUTF16(text.data(), static_cast<int>(text.size()));
}

void cWeeklyTournamentCountdown::Update()
{
    if (!m_TimerText)
        return;
    cQVDatabaseController* database = cQVDatabaseController::GetInstance();
    if (database == nullptr)
        return;
    const int seconds = database->GetTimeLeftThisWeek();
    // Formatting allocates boxes and strings, so it is skipped until the whole second changes. The
    // starting -1 differs from any count of 0 or more, which makes the first such reading show.
    if (seconds == m_SecondsLeft)
        return;
    m_SecondsLeft = seconds;
    m_TimeLeft = FormatTimeLeft(m_TimeFormat, m_ShowDays, seconds);
    m_TimerText->set_text(m_TimeLeft);
}

void cWeeklyTournamentCountdown::RegisterManagedClass()
{
    using namespace Managed;
    using C = cWeeklyTournamentCountdown;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cWeeklyTournamentCountdown", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TimeFormat", &C::m_TimeFormat)
        .Field("m_ShowDays", &C::m_ShowDays)
        .Field("m_TimerText", &C::m_TimerText)
        .Field("m_TimeLeft", &C::m_TimeLeft)
        .Field("m_SecondsLeft", &C::m_SecondsLeft, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Done();
}
