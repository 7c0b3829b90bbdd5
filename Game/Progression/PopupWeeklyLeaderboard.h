#pragma once
// The weekly results popup: shows last week's leaderboard through the leaderboard display among
// its children (the local player's later week slots zeroed), works out the player's place among
// the players with a score when the display's refresh has finished, shows and decides the prize,
// counts the results as shown and pays the prize when it closes.

#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

struct cLeaderboardDisplay;

struct cPopupWeeklyLeaderboard : cPopupBase
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_RewardText;
    Managed::StringObject* m_RewardTextWhenNoAward;      // "You didn't win this week. Try again next week."
    Managed::StringObject* m_RewardTextNotEnoughFriends; // "Play against more friends to win prizes."
    Managed::StringObject* m_RewardTextWithReward;       // "You've won"
    Managed::StringObject* m_LeaderboardName;            // "": the display's
    OrvexEngine::Ref<cLeaderboardDisplay> m_LeaderboardDisplay; // found among the children

    cPopupWeeklyLeaderboard();

    // The display's after-refresh event calls it (wired in the scene).
    void ActionAfterRefresh();
    void AwardTrophy(int position, int numPlayers);

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
    void ClosePopupOverride(bool immediate);
};
