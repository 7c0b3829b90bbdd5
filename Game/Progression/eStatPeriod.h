#pragma once
// The three periods every statistic is counted in.

enum eStatPeriod : int
{
    STATPERIOD_ALL_TIME = 0,
    STATPERIOD_CURRENT_GAME = 1,
    STATPERIOD_MISSION_STATS = 2,
    STATPERIOD_COUNT = 3,
};
