// The game keeps its records of service calls (analytics events among them) only where a test
// turns them on; this program's game checks read them, so they are on from the start.

#include "Game/Services/ServiceCallRecords.h"

namespace
{
[[maybe_unused]] const bool s_BuilderTestsRecordServiceCalls = (SetServiceCallsRecorded(true), true);
} // namespace
