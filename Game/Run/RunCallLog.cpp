/*
 * Keeps one list of call texts, created on first use and shared by all callers, and adds to it
 * only while service calls are recorded.
 */
#include "Game/Run/RunCallLog.h"

#include "Game/Services/ServiceCallRecords.h"

#include <utility>

std::vector<std::string>& RunCallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

void RunCallLogAdd(const char* call)
{
    if (AreServiceCallsRecorded())
        RunCallLog().emplace_back(call);
}

void RunCallLogAdd(std::string call)
{
    if (AreServiceCallsRecorded())
        RunCallLog().push_back(std::move(call));
}

bool RunCallLogEnabled()
{
    return AreServiceCallsRecorded();
}
