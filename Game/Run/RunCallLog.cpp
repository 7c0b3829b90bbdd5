#include "Game/Run/RunCallLog.h"

#include <utility>

namespace
{
bool g_RunCallLogEnabled = true;
}

std::vector<std::string>& RunCallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

void RunCallLogAdd(const char* call)
{
    if (g_RunCallLogEnabled)
        RunCallLog().emplace_back(call);
}

void RunCallLogAdd(std::string call)
{
    if (g_RunCallLogEnabled)
        RunCallLog().push_back(std::move(call));
}

void RunCallLogEnable(bool enable)
{
    g_RunCallLogEnabled = enable;
}

bool RunCallLogEnabled()
{
    return g_RunCallLogEnabled;
}
