/*
 * Checks how an AsyncOperation runs, clears or cancels its completion callback, and when its
 * reference count deletes it. The callbacks write to a Trace on the test's stack, which shows both
 * their order and their number. Operations are created with new and ended through Release, so a
 * counter outside the object records the deletion.
 */
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Trace
{
    std::vector<const char*> calls;
    // Starts as a non-null marker that is never dereferenced, so a null seen later must have been
    // stored by Complete.
    Object* object = reinterpret_cast<Object*>(1);
};

void Complete(Object* object, void* user)
{
    Trace* trace = static_cast<Trace*>(user);
    trace->calls.push_back("complete");
    trace->object = object;
}

void Cleanup(void* user)
{
    static_cast<Trace*>(user)->calls.push_back("cleanup");
}

class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(int* deleted) : m_Deleted(deleted) {}
    ~CountedOperation() override { ++*m_Deleted; }

private:
    // Points at the test's own counter, which can still be read after the operation is gone.
    int* m_Deleted;
};
} // namespace

TEST(AsyncOperation, DoneCallsTheCallbackOnceThenItsCleanup)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    Trace trace;
    operation->SetCompletionCallback(&Complete, nullptr, &trace, &Cleanup);
    EXPECT_TRUE(operation->HasCompletionCallback());
    EXPECT_FALSE(operation->IsDone());

    operation->SetDone();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(operation->HasCompletionCallback());
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(trace.calls.size(), 2u);
    EXPECT_STREQ(trace.calls[0], "complete");
    EXPECT_STREQ(trace.calls[1], "cleanup");
    EXPECT_EQ(trace.object, nullptr);

    // The first call used up the callback, so a second one adds nothing to the trace.
    operation->SetDone();
    EXPECT_EQ(trace.calls.size(), 2u);
    operation->Release();
    EXPECT_EQ(deleted, 1);
}

TEST(AsyncOperation, ClearedCallbackIsNeitherCalledNorCleanedUp)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    Trace trace;
    operation->SetCompletionCallback(&Complete, nullptr, &trace, &Cleanup);
    // Clearing drops the cleanup as well, unlike cancelling, which still runs it.
    operation->ClearCompletionCallback();
    operation->SetDone();
    EXPECT_TRUE(trace.calls.empty());
    operation->Release();
    EXPECT_EQ(deleted, 1);
}

TEST(AsyncOperation, LastReleaseDeletes)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    operation->Retain();
    // A new operation starts with one reference, so a single Retain makes two and the second
    // Release deletes.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    operation->Release();
    EXPECT_EQ(deleted, 0);
    operation->Release();
    EXPECT_EQ(deleted, 1);
}

// The callback may drop the last outside reference; the operation stays valid until it returns.
TEST(AsyncOperation, CallbackMayReleaseTheLastOutsideReference)
{
    int deleted = 0;
    struct Holder
    {
        AsyncOperation* operation;
        int* deleted;
        // Three outcomes can be told apart: -1 means the callback never ran, 0 that the operation
        // was alive during it, 1 that it was deleted inside the call.
        int deletedDuringCall = -1;
    };
    CountedOperation* operation = new CountedOperation(&deleted);
    Holder holder{operation, &deleted};
    operation->SetCompletionCallback(
        [](Object*, void* user) {
            Holder* h = static_cast<Holder*>(user);
            // Gives up the test's only reference while SetDone is still running. The count must
            // therefore stay 0 here and become 1 by the time SetDone returns, which is why the
            // test has no Release of its own at the end.
            h->operation->Release();
            h->deletedDuringCall = *h->deleted;
        },
        nullptr, &holder, nullptr);
    operation->SetDone();
    EXPECT_EQ(holder.deletedDuringCall, 0);
    EXPECT_EQ(deleted, 1);
}

// A cancelled operation (pending at quit) releases its waiter's data but never resumes it.
TEST(AsyncOperation, CancelRunsOnlyTheCleanupOnce)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    Trace trace;
    operation->SetCompletionCallback(&Complete, nullptr, &trace, &Cleanup);
    operation->CancelCompletionCallback();
    EXPECT_FALSE(operation->HasCompletionCallback());
    // Neither a second cancel nor a later SetDone finds a callback, so the trace keeps its single
    // entry.
    operation->CancelCompletionCallback();
    operation->SetDone();
    ASSERT_EQ(trace.calls.size(), 1u);
    EXPECT_STREQ(trace.calls[0], "cleanup");
    operation->Release();
    EXPECT_EQ(deleted, 1);
}

// The preload manager finishes an operation through its state, not SetDone.
TEST(AsyncOperation, DoneFollowsTheStateAndPriorityHasBothNames)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    EXPECT_EQ(operation->GetState(), AsyncOperation::kQueued);
    // Finished background work is not yet done; only kDone makes IsDone true.
    operation->SetState(AsyncOperation::kBackgroundFinished);
    EXPECT_FALSE(operation->IsDone());
    operation->SetState(AsyncOperation::kDone);
    EXPECT_TRUE(operation->IsDone());

    // Each value is written through one name and read through the other, which shows that both
    // pairs reach the same priority.
    operation->SetPriority(6);
    EXPECT_EQ(operation->GetPriorityValue(), 6);
    operation->SetPriorityValue(-2);
    EXPECT_EQ(operation->GetPriority(), -2);
    operation->Release();
}
