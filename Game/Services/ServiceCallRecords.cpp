#include "Game/Services/ServiceCallRecords.h"

namespace
{
bool s_ServiceCallsRecorded = false;
} // namespace

bool AreServiceCallsRecorded()
{
    return s_ServiceCallsRecorded;
}

void SetServiceCallsRecorded(bool recorded)
{
    s_ServiceCallsRecorded = recorded;
}
