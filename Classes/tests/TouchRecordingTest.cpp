// The recorded runs' reader: what it takes, what it refuses (with the line), and that a written
// recording reads back as it was.

#include "Classes/tests/TouchRecordingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using TouchRecording::Phase;
using TouchRecording::RecordedTouch;

TEST(TouchRecordingTest, ReadsTouchesAndSkipsCommentsAndBlankLines)
{
    // Covers a "\r\n" ending, leading spaces, two touches in neighbouring frames and a long gap
    // between frames. The second "began" is allowed because the "ended" of frame 14 lifted the
    // finger.
    const std::string text = "# a tap, then a swipe\n"
                             "\n"
                             "12 began 105 183\r\n"
                             "  14 ended 105.5 183\n"
                             "20 began 75 133\n"
                             "21 moved 75 433\n"
                             "21000 stationary 75 433\n"
                             "21001 cancelled 75 433\n";
    std::vector<RecordedTouch> touches;
    std::string error;
    ASSERT_TRUE(TouchRecording::Parse(text, touches, error)) << error;
    // Eight lines, less the comment and the blank one. It is an ASSERT because the indexing below
    // needs all six.
    ASSERT_EQ(touches.size(), 6u);
    EXPECT_EQ(touches[0].frame, 12);
    EXPECT_EQ(touches[0].phase, Phase::kBegan);
    // Exact comparison works here: 105, 183 and 105.5 have exact float values.
    EXPECT_EQ(touches[0].x, 105.0f);
    EXPECT_EQ(touches[0].y, 183.0f);
    EXPECT_EQ(touches[1].phase, Phase::kEnded);
    EXPECT_EQ(touches[1].x, 105.5f);
    EXPECT_EQ(touches[3].phase, Phase::kMoved);
    EXPECT_EQ(touches[4].phase, Phase::kStationary);
    EXPECT_EQ(touches[5].phase, Phase::kCancelled);
    EXPECT_EQ(touches[5].frame, 21001);
}

// A recording and the whole message it must be refused with, line number included.
struct RefusedRecording
{
    const char* text;
    const char* error;
};

class TouchRecordingRefusalTest : public ::testing::TestWithParam<RefusedRecording>
{
};

TEST_P(TouchRecordingRefusalTest, RefusesWithTheLineAndKeepsNoTouches)
{
    // Starts with one touch in it, so an empty vector afterwards shows that Parse dropped what the
    // caller passed in as well as what it had read.
    std::vector<RecordedTouch> touches{RecordedTouch{}};
    std::string error;
    EXPECT_FALSE(TouchRecording::Parse(GetParam().text, touches, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(touches.empty());
}

const RefusedRecording kRefusedRecordings[] = {
    {"1 began 2\n", "line 1: not \"<frame> <phase> <x> <y>\": \"1 began 2\""},
    {"1 began 2 3 4\n", "line 1: not \"<frame> <phase> <x> <y>\": \"1 began 2 3 4\""},
    {"x began 2 3\n", "line 1: not \"<frame> <phase> <x> <y>\": \"x began 2 3\""},
    {"-1 began 2 3\n", "line 1: the frame -1 is before the replay"},
    {"1 pressed 2 3\n", "line 1: no touch phase \"pressed\""},
    {"5 began 2 3\n4 ended 2 3\n", "line 2: the frame 4 comes after frame 5"},
    {"5 began 2 3\n5 ended 2 3\n", "line 2: a second touch in frame 5"},
    {"1 moved 2 3\n", "line 1: \"moved\" while the finger is up"},
    {"1 began 2 3\n2 ended 2 3\n3 ended 2 3\n", "line 3: \"ended\" while the finger is up"},
    {"1 began 2 3\n# down\n2 began 2 3\n", "line 3: \"began\" while the finger is down"},
    {"1 began 2 3\n2 moved 4 5\n", "line 3: the recording ends with the finger down"},
};

// Makes a separate test of each row, so one wrong message does not hide the others.
INSTANTIATE_TEST_SUITE_P(Lines, TouchRecordingRefusalTest, ::testing::ValuesIn(kRefusedRecordings));

TEST(TouchRecordingTest, AWrittenRecordingReadsBackAsItWas)
{
    // Write keeps two decimals, so the positions are chosen to survive that exactly; 10.257 would
    // come back as 10.26 and fail the comparison below.
    const std::vector<RecordedTouch> touches = {{3, Phase::kBegan, 10.25f, 20.5f},
                                                {4, Phase::kMoved, 310.25f, 20.5f},
                                                {5, Phase::kEnded, 310.25f, 20.5f}};
    const std::string text = TouchRecording::Write(touches, "# heading\n");
    // The heading is copied as given: it must bring its own '#' and line end, or Parse would
    // refuse it as a touch.
    EXPECT_EQ(text, "# heading\n3 began 10.25 20.50\n4 moved 310.25 20.50\n5 ended 310.25 20.50\n");
    std::vector<RecordedTouch> read;
    std::string error;
    ASSERT_TRUE(TouchRecording::Parse(text, read, error)) << error;
    ASSERT_EQ(read.size(), touches.size());
    for (size_t i = 0; i < touches.size(); ++i)
    {
        EXPECT_EQ(read[i].frame, touches[i].frame) << i;
        EXPECT_EQ(read[i].phase, touches[i].phase) << i;
        EXPECT_EQ(read[i].x, touches[i].x) << i;
        EXPECT_EQ(read[i].y, touches[i].y) << i;
    }
}

TEST(TouchRecordingTest, AMissingFileIsNamed)
{
    std::vector<RecordedTouch> touches;
    std::string error;
    // Load gives up before Parse is reached, so the message names the path and has no line number.
    EXPECT_FALSE(TouchRecording::Load("/nonexistent/run.touches", touches, error));
    EXPECT_EQ(error, "no recording at /nonexistent/run.touches");
}
} // namespace
