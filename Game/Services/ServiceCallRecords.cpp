/*
 * Both functions forward to the platform's one switch, so no state lives here.
 */
#include "Game/Services/ServiceCallRecords.h"

#include "Platform/Foundation/CallRecords.h"

bool AreServiceCallsRecorded()
{
    return Foundation::AreCallRecordsKept();
}

void SetServiceCallsRecorded(bool recorded)
{
    Foundation::SetCallRecordsKept(recorded);
}
