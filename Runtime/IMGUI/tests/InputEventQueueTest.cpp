// The GUI's native event record (its owned command text) and the frame's input event queue.

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/InputEventQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
// Checks that an input event owns its command text and that the queue hands events over without
// sharing or losing that text. MakeEvent builds events whose type, x position and text tell them
// apart later; a null command leaves the text null. The queue is one global object, so its fixture
// empties it before and after each test, while the tests of the bare event need no fixture.
InputEvent MakeEvent(int32_t type, float x, const char* command = nullptr)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.SetCommandName(command);
    return event;
}

class InputEventQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { GetInputEventQueue().Clear(); }
    void TearDown() override { GetInputEventQueue().Clear(); }
    InputEventQueue& Queue() { return GetInputEventQueue(); }
};
} // namespace

TEST(InputEventTest, ANewEventIsIgnoredWithEveryFieldZero)
{
    const InputEvent event;
    EXPECT_EQ(kInputEventIgnore, event.type);
    EXPECT_EQ(0.0f, event.mousePosition[0]);
    EXPECT_EQ(0.0f, event.delta[1]);
    EXPECT_EQ(0, event.button);
    EXPECT_EQ(0.0f, event.pressure);
    EXPECT_EQ(0, event.clickCount);
    EXPECT_EQ(0, event.keyCode);
    EXPECT_EQ(nullptr, event.commandName);
    // The scripting layer reads the fields by offset: only the text pointer is wider here.
    EXPECT_EQ(48u, sizeof(InputEvent));
    // The text pointer comes last: 40 bytes of plain fields and an 8-byte pointer make 48. A field
    // added before it would shift this offset.
    EXPECT_EQ(40u, offsetof(InputEvent, commandName));
}

TEST(InputEventTest, ACopyOwnsItsOwnText)
{
    // Destroying either side leaves the other's text intact (ASan reports a shared text).
    auto* original = new InputEvent(MakeEvent(kInputEventKeyDown, 5.0f, "Copy"));
    // Both events live on the heap so that the test can choose which one dies first.
    auto* copy = new InputEvent(*original);
    ASSERT_NE(nullptr, copy->commandName);
    // Compares addresses, not characters: equal text at one shared address would be freed twice.
    EXPECT_NE(original->commandName, copy->commandName);
    delete original;
    EXPECT_STREQ("Copy", copy->commandName);
    EXPECT_EQ(kInputEventKeyDown, copy->type);
    EXPECT_EQ(5.0f, copy->mousePosition[0]);

    // A copy made from a copy must be just as independent of its source.
    const InputEvent third(*copy);
    delete copy;
    EXPECT_STREQ("Copy", third.commandName);
}

TEST(InputEventTest, CopyFromFreesTheOldTextAndTakesTheSources)
{
    InputEvent target = MakeEvent(kInputEventKeyDown, 1.0f, "Old");
    const InputEvent withoutText = MakeEvent(kInputEventMouseDown, 2.0f);
    target.CopyFrom(withoutText); // LeakSanitizer reports "Old" if it is not freed
    EXPECT_EQ(nullptr, target.commandName);
    EXPECT_EQ(kInputEventMouseDown, target.type);

    const InputEvent withText = MakeEvent(kInputEventKeyDown, 3.0f, "Paste");
    target.CopyFrom(withText);
    ASSERT_NE(nullptr, target.commandName);
    // The text must be duplicated here too, not just pointed at.
    EXPECT_NE(withText.commandName, target.commandName);
    EXPECT_STREQ("Paste", target.commandName);

    // Copying an event into itself keeps its text.
    target.CopyFrom(target);
    // Freeing the old text before reading the source would destroy it here, since both are the
    // same event.
    EXPECT_STREQ("Paste", target.commandName);
}

TEST_F(InputEventQueueTest, PostDropsIgnoreAndContextClick)
{
    Queue().Post(MakeEvent(kInputEventIgnore, 1.0f));
    Queue().Post(MakeEvent(kInputEventContextClick, 1.0f));
    EXPECT_EQ(0u, Queue().Size());
    // A used event is still queued; only the two types above are turned away.
    Queue().Post(MakeEvent(kInputEventUsed, 1.0f));
    Queue().Post(MakeEvent(kInputEventMouseMove, 2.0f));
    EXPECT_EQ(2u, Queue().Size());
}

TEST_F(InputEventQueueTest, PopTakesTheFrontAndReplacesTheTargetsText)
{
    Queue().Post(MakeEvent(kInputEventMouseDown, 1.0f, "First"));
    Queue().Post(MakeEvent(kInputEventMouseUp, 2.0f));
    // The target starts with text of its own, which Pop must replace and not leave behind.
    InputEvent out = MakeEvent(kInputEventKeyDown, 9.0f, "Stale");
    ASSERT_TRUE(Queue().Pop(out));
    EXPECT_EQ(kInputEventMouseDown, out.type);
    EXPECT_STREQ("First", out.commandName);
    ASSERT_TRUE(Queue().Pop(out));
    EXPECT_EQ(kInputEventMouseUp, out.type);
    // The second event has no text, so "First" must be gone from the target.
    EXPECT_EQ(nullptr, out.commandName);
    EXPECT_FALSE(Queue().Pop(out));
    EXPECT_EQ(kInputEventMouseUp, out.type); // untouched on an empty queue
}

TEST_F(InputEventQueueTest, EraseAtKeepsTheOthersInOrderAndClearEmpties)
{
    for (int i = 0; i < 5; ++i)
        Queue().Post(MakeEvent(kInputEventMouseDrag, static_cast<float>(i), "Text"));
    // As the GUI dispatch removes used events: last index first.
    Queue().EraseAt(3);
    // Going from high to low keeps the lower indices valid: 0 1 2 3 4 becomes 0 1 2 4, then 0 2 4.
    // Erasing 1 before 3 would leave 0 2 3.
    Queue().EraseAt(1);
    ASSERT_EQ(3u, Queue().Size());
    EXPECT_EQ(0.0f, Queue().At(0).mousePosition[0]);
    EXPECT_EQ(2.0f, Queue().At(1).mousePosition[0]);
    EXPECT_EQ(4.0f, Queue().At(2).mousePosition[0]);
    // The last event moved down two places, and its text has to move with it.
    EXPECT_STREQ("Text", Queue().At(2).commandName);
    Queue().Clear();
    EXPECT_EQ(0u, Queue().Size());
}
