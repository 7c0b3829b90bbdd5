/*
 * Fills the weekly results popup and settles its prize in three stages that must come in order.
 * Filling the contents clears the reward kept by the tournament manager, picks the week to show
 * and asks the child display for a refresh. When that refresh is done, ActionAfterRefresh takes
 * the board and week from the display, finds the local player's place and lets AwardTrophy ask the
 * manager for a prize. The prize is only announced then; the manager pays it when the popup
 * closes.
 */
#include "Game/Progression/PopupWeeklyLeaderboard.h"

#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/WeeklyTournament.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <string>

namespace
{
// A label that is not set is skipped, so the prize logic runs the same without it.
void WeeklyPopupSetText(const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& text, Managed::StringObject* value)
{
    if (text)
        text->set_text(value);
}
} // namespace

cPopupWeeklyLeaderboard::cPopupWeeklyLeaderboard()
    : m_RewardTextWhenNoAward(Managed::StringNew("You didn't win this week. Try again next week.")),
      m_RewardTextNotEnoughFriends(Managed::StringNew("Play against more friends to win prizes.")),
      m_RewardTextWithReward(Managed::StringNew("You've won")), m_LeaderboardName(Managed::StringNew(""))
{
}

// Reports success even when the contents could not be filled, for instance with no social manager
// or no display among the children.
bool cPopupWeeklyLeaderboard::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupWeeklyLeaderboard::UpdateContentsOverride()
{
    // A new results popup decides its prize afresh: last week's must not be paid again.
    if (cWeeklyTournamentManager* manager = cWeeklyTournamentManager::GetInstance())
        manager->ClearCurrentReward();
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr)
        return;
    // The no-prize text goes in first. Later steps only overwrite it, so it stays for a player
    // without a score or without an award.
    WeeklyPopupSetText(m_RewardText, m_RewardTextWhenNoAward);
    m_LeaderboardDisplay = GetComponentInChildren<cLeaderboardDisplay>();
    if (!m_LeaderboardDisplay)
        return;
    m_LeaderboardName = m_LeaderboardDisplay->m_LeaderboardName;
    // The loop zeroes the weeks newer than the one shown: an index of 2 clears weeks 1 and 0, an
    // index of 0 clears nothing. The shown week keeps its score, since the place is worked out
    // from it.
    const int weeksBack = social->GetShowWeeklyResultsIndex(m_LeaderboardName);
    if (cSocialPlayer* me = social->GetMe())
        for (int h = weeksBack - 1; h >= 0; --h)
            me->ForceScoreUpdate(0, m_LeaderboardName, h, -1, -1);
    // The week must be set before the refresh, because ActionAfterRefresh reads it back from the
    // display.
    m_LeaderboardDisplay->SetHistoryIndex(weeksBack);
    m_LeaderboardDisplay->RequestRefresh(true);
}

void cPopupWeeklyLeaderboard::ActionAfterRefresh()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr)
        return;
    cWeeklyTournamentManager* manager = cWeeklyTournamentManager::GetInstance();
    if (m_LeaderboardDisplay && manager != nullptr)
    {
        Managed::Array<eSocialType>* types = m_LeaderboardDisplay->GetSocialTypes();
        Managed::StringObject* board = m_LeaderboardDisplay->m_LeaderboardName;
        const int history = m_LeaderboardDisplay->m_HistoryIndex;
        const int known = social->GetNumberOfSocialPlayersForSocialService(types);
        // Only players with a score above 0 in the shown week count towards the minimum, not all
        // those known.
        int scoring = 0;
        for (int i = 0; i < known; ++i)
        {
            cSocialPlayer* player = social->GetPlayerAtIndexForSocialService(i, types);
            if (player != nullptr && player->GetScore(board, history) > 0)
                ++scoring;
        }
        if (scoring >= manager->GetMinNumberOfPlayersNeededForReward())
        {
            cSocialPlayer* me = social->GetMe();
            // The index is taken as the rank, which needs the social manager to list the players
            // best first, those with a score ahead of the rest. With 8 known and 5 scoring, the
            // local player at index 2 gets place 3 of 5; at index 6 the loop ends without an
            // award.
            for (int i = 0; i < scoring; ++i)
                if (me != nullptr && social->GetPlayerAtIndexForSocialService(i, types) == me)
                {
                    AwardTrophy(i + 1, scoring);
                    break;
                }
        }
        else
            WeeklyPopupSetText(m_RewardText, m_RewardTextNotEnoughFriends);
    }
    // Done whatever the outcome, also with too few players, so the results count as shown. The
    // upload is requested after this change.
    social->ResetWeeklyResultsIndex(m_LeaderboardName);
    if (cQVDatabaseController* database = cQVDatabaseController::GetInstance())
        database->RequestDataUpload();
}

// GiveAward decides the prize and fills in item and amount. When it refuses, the text, mission
// event, achievement and sound are all left out.
void cPopupWeeklyLeaderboard::AwardTrophy(int position, int numPlayers)
{
    cWeeklyTournamentManager* manager = cWeeklyTournamentManager::GetInstance();
    Managed::StringObject* item = nullptr;
    int amount = 0;
    if (manager == nullptr || !manager->GiveAward(position, numPlayers, item, amount))
        return;
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->OnEvent(MISSION_EVENT_WIN_A_MEDAL_WEEKLY_TOURNAMENT, -1, false);
    auto catalogue = KestroKit::StoreInfo::VirtualItems();
    auto found = catalogue->find(Managed::StringToUTF8(item));
    // The catalogue serves only the text: an amount of 1500 and the name Coins read "You've won
    // 1,500 Coins". An item it does not hold leaves the earlier text, and the steps below still
    // run.
    if (found != catalogue->end() && found->second != nullptr)
    {
        const std::string name = found->second->Name != nullptr ? Managed::StringToUTF8(found->second->Name) : std::string();
        WeeklyPopupSetText(m_RewardText, Managed::StringNew((Managed::StringToUTF8(m_RewardTextWithReward) + " " +
                                                             Managed::FormatInt32(amount, "#,##0") + " " + name)
                                                                .c_str()));
    }
    if (cAchievementManager* achievements = cAchievementManager::GetInstance())
        achievements->SetAchievementProgress(ACHIEVEMENT_NUMBER_ONE, 1.0f, true);
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_WEEKLY_TOURNAMENT_WIN, cAudioManager::kNoDelay, true);
}

void cPopupWeeklyLeaderboard::ClosePopupOverride(bool immediate)
{
    // The base closes the popup before the prize is paid. Payment is asked for on every close,
    // which is why UpdateContentsOverride clears the old reward first.
    ClosePopupSlot(immediate);
    if (cWeeklyTournamentManager* manager = cWeeklyTournamentManager::GetInstance())
        manager->ActuallyGiveReward();
}

void cPopupWeeklyLeaderboard::RegisterManagedClass()
{
    using namespace Managed;
    using P = cPopupWeeklyLeaderboard;
    // The three overrides take the base's method names with its virtual flags. The display is not
    // serialized because UpdateContentsOverride finds it again.
    ClassBuilder<P>(kGameAssemblyFileName, "", "cPopupWeeklyLeaderboard", cPopupBase::Class())
        .Field("m_RewardText", &P::m_RewardText)
        .Field("m_RewardTextWhenNoAward", &P::m_RewardTextWhenNoAward)
        .Field("m_RewardTextNotEnoughFriends", &P::m_RewardTextNotEnoughFriends)
        .Field("m_RewardTextWithReward", &P::m_RewardTextWithReward)
        .Field("m_LeaderboardName", &P::m_LeaderboardName)
        .Field("m_LeaderboardDisplay", &P::m_LeaderboardDisplay, kFieldPrivate | kFieldNotSerialized)
        .Method<&P::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&P::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&P::ClosePopupOverride>("ClosePopup", cPopupBase::kPopupVirtual)
        .Method<&P::ActionAfterRefresh>("ActionAfterRefresh")
        .Method<&P::AwardTrophy>("AwardTrophy")
        .Done();
}
