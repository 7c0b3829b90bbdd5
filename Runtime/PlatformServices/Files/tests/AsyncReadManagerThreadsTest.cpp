/*
 * Checks the manager that serves file requests on a worker thread, using real files in a fresh
 * temporary folder. A test fills a request, queues it with Request and blocks in WaitForRequest
 * before it looks at the status and the buffer; both belong to the caller and must stay alive
 * until that wait returns. Several tests rest on the manager keeping recently read paths open:
 * Replace puts a new file in place of the old, so the text read tells whether the path was opened
 * again. Logged errors are collected under a lock.
 */
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The worker logs on its own thread.
std::mutex s_LogGuard;
// Guarded by s_LogGuard and emptied for each test in SetUp.
std::vector<std::string> s_Errors;

// Runs on whichever thread logs, hence the lock before the list is touched.
void RecordErrors(const std::string& message, const std::string&, int logType)
{
    std::lock_guard<std::mutex> lock(s_LogGuard);
    if (logType == kLogTypeError)
        s_Errors.push_back(message);
}

// Called by nftw for each entry; a result other than 0 stops the walk.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

// A registry over a fresh temporary folder and a running manager.
class AsyncReadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A local array, because mkdtemp writes the chosen name into it.
        char pattern[] = "/tmp/orvex-asyncread-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        CreateFileSystemRegistry();
        {
            // The inner block releases the lock early: RecordErrors takes the same mutex, and
            // locking it twice on one thread is undefined.
            std::lock_guard<std::mutex> lock(s_LogGuard);
            s_Errors.clear();
        }
        // Installed before the manager starts, so nothing its worker logs is missed.
        SetLogCallback(&RecordErrors, true);
        CreateAsyncReadManager();
        m_Manager = GetAsyncReadManager();
        ASSERT_NE(m_Manager, nullptr);
    }

    void TearDown() override
    {
        // The manager goes first, while the callback, the registry and the folder it was started
        // over still exist.
        DestroyAsyncReadManager();
        EXPECT_EQ(GetAsyncReadManager(), nullptr);
        SetLogCallback(nullptr, false);
        DestroyFileSystemRegistry();
        // FTW_DEPTH visits the content of a folder before the folder itself, which remove() can
        // only delete when empty. FTW_PHYS keeps the walk from following symbolic links out of the
        // folder.
        nftw(m_Root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }

    // Written beside and renamed over the old file: a handle the worker still holds keeps reading
    // the old content, so the content a read returns tells whether the worker reopened the path.
    void Replace(const std::string& name, const std::string& content)
    {
        // In the same folder as the target, so the rename stays within one file system and swaps
        // the file in a single step.
        const std::string temporary = PathOf(name + ".new");
        FILE* stream = std::fopen(temporary.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        std::fwrite(content.data(), 1, content.size(), stream);
        // Closing flushes the content, so the file is complete before it takes the final name.
        std::fclose(stream);
        ASSERT_EQ(std::rename(temporary.c_str(), PathOf(name).c_str()), 0);
    }

    // Reads `size` bytes at `offset` and waits; the status and what arrived.
    std::pair<int, std::string> Read(const std::string& name, uint32_t offset, uint32_t size)
    {
        // The filler shows which bytes the worker left untouched when a read falls short.
        std::string buffer(size, '#');
        AsyncReadRequest request;
        request.path = PathOf(name);
        request.buffer = buffer.data();
        request.offset = offset;
        request.size = size;
        m_Manager->Request(&request);
        // The request and the buffer are locals, so returning before the worker is done with them
        // would leave it writing to dead memory.
        m_Manager->WaitForRequest(&request);
        return {request.status.load(), buffer};
    }

    static std::vector<std::string> Errors()
    {
        // Answers a copy made under the lock, so callers can examine it while the worker goes on
        // logging.
        std::lock_guard<std::mutex> lock(s_LogGuard);
        return s_Errors;
    }

    std::string m_Root;
    AsyncReadManager* m_Manager = nullptr;
};
} // namespace

TEST_F(AsyncReadManagerTest, ReadsRangesAndFailsPastTheEnd)
{
    Replace("data", "0123456789");
    struct Case
    {
        uint32_t offset, size;
        int status;
        const char* bytes;
    };
    // The file has 10 bytes. Reading nothing at offset 10 completes, while 8+4 reaches 12: two
    // bytes arrive, the other two keep the filler, and the request fails.
    const Case cases[] = {
        {0, 10, kAsyncReadCompleted, "0123456789"},
        {3, 4, kAsyncReadCompleted, "3456"},
        {10, 0, kAsyncReadCompleted, ""},
        {8, 4, kAsyncReadFailed, "89##"}, // short: fails without a message
        {20, 2, kAsyncReadFailed, "##"},
        {0x80000000u, 1, kAsyncReadFailed, "#"}, // beyond what a file position holds
    };
    for (const Case& c : cases)
    {
        const std::pair<int, std::string> result = Read("data", c.offset, c.size);
        EXPECT_EQ(result.first, c.status) << c.offset << "+" << c.size;
        EXPECT_EQ(result.second, c.bytes) << c.offset << "+" << c.size;
    }
    // Reads past the end fail silently, unlike a file that cannot be opened.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AsyncReadManagerTest, MissingFileLogsAndIsTriedAgainNextTime)
{
    EXPECT_EQ(Read("missing", 0, 1).first, kAsyncReadFailed);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not open file " + PathOf("missing") + " for read");

    // The failed attempt must not be remembered: once the file exists, the same path has to open.
    Replace("missing", "here");
    EXPECT_EQ(Read("missing", 0, 4), std::make_pair(int(kAsyncReadCompleted), std::string("here")));
}

TEST_F(AsyncReadManagerTest, RequestStatesAndWaiting)
{
    AsyncReadRequest request;
    EXPECT_EQ(request.status.load(), kAsyncReadNotQueued);
    EXPECT_EQ(request.kind, kAsyncReadKindRead);
    EXPECT_FALSE(request.waiting);
    m_Manager->WaitForRequest(&request); // never queued: returns at once

    Replace("data", "abc");
    char buffer[3];
    request.path = PathOf("data");
    request.buffer = buffer;
    // The offset keeps its default, which has to be 0: three bytes from any later start would run
    // past the end of this file and fail.
    request.size = 3;
    m_Manager->Request(&request);
    m_Manager->WaitForRequest(&request);
    EXPECT_EQ(request.status.load(), kAsyncReadCompleted);
    m_Manager->WaitForRequest(&request); // completed: returns at once

    // Queued again after completion; an unknown kind completes as failed.
    request.kind = 7;
    m_Manager->Request(&request);
    m_Manager->WaitForRequest(&request);
    EXPECT_EQ(request.status.load(), kAsyncReadFailed);
    EXPECT_FALSE(request.waiting);
}

TEST_F(AsyncReadManagerTest, SixthPathClosesTheLeastRecentlyUsed)
{
    // Reads six paths while five stay open, so f6 pushes out f1. All are replaced only afterwards,
    // so "old" can come only from a handle that is still open.
    for (int i = 1; i <= 6; ++i)
    {
        Replace("f" + std::to_string(i), "old");
        ASSERT_EQ(Read("f" + std::to_string(i), 0, 3).second, "old");
    }
    for (int i = 1; i <= 6; ++i)
        Replace("f" + std::to_string(i), "new");

    // f2..f6 are still open and read what they held; f1 was closed for f6 and is opened afresh
    // (which closes the now oldest, f3).
    EXPECT_EQ(Read("f2", 0, 3).second, "old");
    // The read of f2 just before made it the most recent one, which is why opening f1 closes f3
    // and not f2.
    EXPECT_EQ(Read("f1", 0, 3).second, "new");
    // Opening f3 again closes f4, by now the oldest, so f5 below is still held and reads the old
    // text.
    EXPECT_EQ(Read("f3", 0, 3).second, "new");
    EXPECT_EQ(Read("f5", 0, 3).second, "old");
}

TEST_F(AsyncReadManagerTest, ClosingFilesMakesTheNextReadReopen)
{
    Replace("a", "old");
    Replace("b", "old");
    // These reads leave both files open on the worker, so the replacements below stay unseen until
    // a close.
    ASSERT_EQ(Read("a", 0, 3).second, "old");
    ASSERT_EQ(Read("b", 0, 3).second, "old");
    Replace("a", "new");
    Replace("b", "new");

    // No wait is needed here: the next read is queued behind the close and so runs after it.
    m_Manager->CloseFile(PathOf("a"));
    m_Manager->CloseFile(PathOf("not-open")); // nothing to close: completes all the same
    EXPECT_EQ(Read("a", 0, 3).second, "new");
    EXPECT_EQ(Read("b", 0, 3).second, "old");

    // This kind needs no path or buffer. It is waited for like a read and ends as completed.
    AsyncReadRequest closeAll;
    closeAll.kind = kAsyncReadKindCloseAll;
    m_Manager->Request(&closeAll);
    m_Manager->WaitForRequest(&closeAll);
    EXPECT_EQ(closeAll.status.load(), kAsyncReadCompleted);
    EXPECT_EQ(Read("b", 0, 3).second, "new");
}

TEST_F(AsyncReadManagerTest, RequestsRunInQueueOrder)
{
    Replace("p", "old");
    // Opens the file before it is replaced, so the first queued read still gets the old content
    // through the held handle.
    ASSERT_EQ(Read("p", 0, 3).second, "old");
    Replace("p", "new");

    // Queued back to back: the close must run before the second read, or it would see "old".
    char first[3], second[3];
    // All three must outlive the waits below, as the worker uses them until each is done.
    AsyncReadRequest before, close, after;
    before.path = close.path = after.path = PathOf("p");
    before.buffer = first;
    after.buffer = second;
    before.size = after.size = 3;
    close.kind = kAsyncReadKindCloseFile;
    m_Manager->Request(&before);
    m_Manager->Request(&close);
    m_Manager->Request(&after);
    // Waits for the last one first; the earlier two have then run already, and waiting for them
    // must still return.
    m_Manager->WaitForRequest(&after);
    m_Manager->WaitForRequest(&close);
    m_Manager->WaitForRequest(&before);
    EXPECT_EQ(std::string(first, 3), "old");
    EXPECT_EQ(std::string(second, 3), "new");
}

TEST_F(AsyncReadManagerTest, CallersOnManyThreadsQueueAndWait)
{
    // Letters repeating every 26 characters, so a read from a wrong offset nearly always shows in
    // the comparison.
    std::string content;
    for (int i = 0; i < 4096; ++i)
        content += char('a' + i % 26);
    // Eight files are more than the manager keeps open, so files are closed and reopened while the
    // threads compete.
    for (int f = 0; f < 8; ++f)
        Replace("shared" + std::to_string(f), content);

    constexpr int kThreads = 4;
    constexpr int kReadsPerThread = 200;
    // One counter for each thread, so they need no lock; read after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Alternately wait at once and let a batch of requests fly before waiting.
                AsyncReadRequest requests[4];
                char buffers[4][64];
                for (int i = 0; i < kReadsPerThread; i += 4)
                {
                    for (int k = 0; k < 4; ++k)
                    {
                        // For t = 1, i = 4, k = 2 this is 131 + 6 * 17 = 233, read from shared7.
                        // The largest offset, 3999, plus 64 bytes ends at 4063, within the 4096 of
                        // the file.
                        const uint32_t offset = uint32_t((t * 131 + (i + k) * 17) % 4000);
                        requests[k].path = PathOf("shared" + std::to_string((i + k + t) % 8));
                        requests[k].buffer = buffers[k];
                        requests[k].offset = offset;
                        requests[k].size = 64;
                        m_Manager->Request(&requests[k]);
                        // Even threads wait after each request, odd ones keep up to four in
                        // flight.
                        if (t % 2 == 0)
                            m_Manager->WaitForRequest(&requests[k]);
                    }
                    for (int k = 0; k < 4; ++k)
                    {
                        // Each request must be finished before the next round fills it and its
                        // buffer again. For even threads this second wait finds it already done.
                        m_Manager->WaitForRequest(&requests[k]);
                        if (requests[k].status.load() != kAsyncReadCompleted ||
                            std::memcmp(buffers[k], content.data() + requests[k].offset, 64) != 0)
                            ++mismatches[size_t(t)];
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}
