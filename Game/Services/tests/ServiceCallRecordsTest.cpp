// The game's records of its service calls are kept only where a test turns them on: this program's
// tests read them, so they are on here from the start; off (the player's setting) nothing is kept.

#include "Game/Services/ServiceCallRecords.h"
#include "Game/Services/PromptCallLog.h"

#include <gtest/gtest.h>

namespace
{
// Before any test runs: every test of this program may read the records.
const bool s_ServiceCallsRecordedForTests = (SetServiceCallsRecorded(true), true);

TEST(ServiceCallRecordsTest, NothingIsKeptWhileTheRecordsAreOff)
{
    ASSERT_TRUE(s_ServiceCallsRecordedForTests);
    ASSERT_TRUE(AreServiceCallsRecorded());
    PromptCallLog().clear();
    SetServiceCallsRecorded(false);
    RecordPromptCall("RateMe IncrementRuns");
    EXPECT_TRUE(PromptCallLog().empty());
    SetServiceCallsRecorded(true);
    RecordPromptCall("RateMe IncrementRuns");
    EXPECT_EQ(PromptCallLog(), (std::vector<std::string>{"RateMe IncrementRuns"}));
    PromptCallLog().clear();
}
} // namespace
