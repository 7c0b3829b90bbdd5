#pragma once
// The leaderboard display's two enumerations, which the avatar rows and the run's score chase
// share (managed as nested types of cLeaderboardDisplay).

#include <cstdint>

enum class eLeaderboardScrollType : int32_t
{
    SCROLL_VERTICAL = 0,
    SCROLL_HORIZONTAL = 1,
};
void RegisterManagedClass(eLeaderboardScrollType*);

enum eLeaderboardDisplayType : int32_t
{
    ALL_TIME_HIGHSCORES = 0, // best-ever scores
    WEEKLY_SCORES = 1,       // the scores of one history index
};
void RegisterManagedClass(eLeaderboardDisplayType*);
