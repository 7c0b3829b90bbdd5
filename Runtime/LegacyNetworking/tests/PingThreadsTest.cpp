// The ping worker on the network manager's thread, against a fake echo socket (this machine
// refuses ICMP datagram sockets): the request's bytes, the queue's order, the record outliving its
// script owner, a time-out, and addresses that never finish. One real-socket test skips where the
// system refuses the socket.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/LegacyNetworking/PingWorker.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/NetworkingKit/NetKitSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// Selects what the fake's Receive does once it is no longer held.
enum class EchoMode
{
    kAnswer,
    kTimeout,
    kNothing,
};

// State shared by the test's thread and the ping worker; the mutex guards all of it, including the
// log, since lines can arrive from the worker.
struct FakeEcho
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> connected;
    std::vector<uint8_t> request;
    // Blocks Receive only. Connect and Send still go through, so a test can see that a ping has
    // started while its answer is held back.
    bool hold = false;
    EchoMode mode = EchoMode::kAnswer;
    std::vector<std::string> log;
};
// The socket factory and the log callback are plain functions without a context argument, so they
// reach the running fixture's state through this pointer.
FakeEcho* s_Fake = nullptr;

class FakeSocket : public NetKit::EchoSocket
{
public:
    int Open() override { return 0; }
    int SetReceiveTimeout(int32_t) override { return 0; }
    int Connect(uint32_t address) override
    {
        std::lock_guard<std::mutex> lock(s_Fake->mutex);
        s_Fake->connected.push_back(address);
        s_Fake->changed.notify_all();
        return 0;
    }
    ssize_t Send(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(s_Fake->mutex);
        s_Fake->request.assign(bytes, bytes + length);
        return ssize_t(length);
    }
    ssize_t Receive(uint8_t* bytes, size_t capacity) override
    {
        std::unique_lock<std::mutex> lock(s_Fake->mutex);
        // Waiting releases the mutex, so the test can still call Connected or Hold. The mode is
        // read after the wait, so the value in force at release counts.
        s_Fake->changed.wait(lock, [] { return !s_Fake->hold; });
        switch (s_Fake->mode)
        {
        case EchoMode::kTimeout:
            // Mimics a real socket whose receive time-out has expired: -1 with errno set to
            // EAGAIN.
            errno = EAGAIN;
            return -1;
        case EchoMode::kNothing:
            return 0;
        case EchoMode::kAnswer:
            break;
        }
        // Sends the request back unchanged, cut to the caller's buffer, so its first byte is still
        // 8 and not the 0 of a real echo reply.
        const size_t length = std::min(capacity, s_Fake->request.size());
        std::memcpy(bytes, s_Fake->request.data(), length);
        return ssize_t(length);
    }
    int Close() override { return 0; }
};

std::unique_ptr<NetKit::EchoSocket> MakeFakeSocket()
{
    return std::make_unique<FakeSocket>();
}

// Takes the same non-recursive mutex as the fake, so nothing may log while holding it.
void CaptureThreaded(const std::string& message, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(s_Fake->mutex);
    s_Fake->log.push_back(message);
}

// Waits for a condition; false only when the fuse blows (a hang).
template <class Condition> bool WaitFor(Condition condition)
{
    // Unlike PumpUntil, this ticks no manager, which lets a test decide exactly when the next
    // frame happens.
    const auto fuse = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > fuse)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Gives the address in network byte order; text that does not parse leaves 0.
uint32_t Address(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}
} // namespace

class PingThreadsTest : public NetworkFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it installs its own log callback, which is replaced below;
        // log lines therefore end up in m_Fake.log and not in TakeLog. s_Fake is set before the
        // callback and the factory, whose functions dereference it, and both are in place before
        // the manager exists.
        NetworkFixture::SetUp();
        s_Fake = &m_Fake;
        SetLogCallback(&CaptureThreaded, true);
        NetKit::SetEchoSocketFactoryForTests(&MakeFakeSocket);
        m_Manager = &MakeManager(true);
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave the worker blocked in Receive, so it
        // is let go before the managers are torn down. s_Fake is cleared last because the worker
        // and the log callback may use it until then.
        Hold(false);
        NetworkFixture::TearDown();
        s_Fake = nullptr;
    }
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_Fake.mutex);
        m_Fake.hold = hold;
        m_Fake.changed.notify_all();
    }
    size_t Connected()
    {
        std::lock_guard<std::mutex> lock(m_Fake.mutex);
        return m_Fake.connected.size();
    }
    size_t Logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_Fake.mutex);
        return CountLines(m_Fake.log, text);
    }
    bool Idle() const { return !m_Manager->IsPingThreadRunning(); }

    FakeEcho m_Fake;
    NetworkManager* m_Manager = nullptr;
};

TEST_F(PingThreadsTest, TheEchoRequestIsSixtyFourBytesWithAChecksumThatVerifies)
{
    uint8_t request[PingWorker::kEchoRequestSize];
    PingWorker::BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(request[i], 0) << "identifier and sequence";
    for (int i = 8; i < 63; ++i)
        EXPECT_EQ(request[i], 'X');
    EXPECT_EQ(request[63], 0);
    // Bytes 2 and 3, the checksum itself, are not compared above; summing the whole request covers
    // them.
    EXPECT_EQ(PingWorker::InternetChecksum(request, sizeof(request)), 0) << "a correct checksum sums to zero";
    // The RFC 1071 example: 00 01 f2 03 f4 f5 f6 f7 sums to ddf2, complemented 220d.
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const uint16_t sum = PingWorker::InternetChecksum(example, sizeof(example));
    // Compared byte by byte because the result is in network order: on a little-endian host the
    // integer itself reads 0x0d22.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&sum);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x0d);
}

TEST_F(PingThreadsTest, TwoPingsRunInOrderTheSecondStartingInTheFrameAfterTheFirstFinished)
{
    Hold(true);
    Ping* first = Ping::Construct("10.0.0.1");
    Ping* second = Ping::Construct("10.0.0.2");
    QueuePing(first);
    QueuePing(second);
    // No frame has been pumped yet: queuing on an idle manager starts the first ping directly.
    ASSERT_TRUE(WaitFor([&] { return Connected() == 1; }));
    PumpAll();
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u) << "the thread is busy: the second waits";
    Hold(false);
    // Both conditions are needed, because the record being done does not by itself say that the
    // thread has stopped, and a busy thread would keep the second ping waiting in the next frame.
    ASSERT_TRUE(WaitFor([&] { return first->IsDone() && Idle(); }));
    EXPECT_GE(first->GetTime(), 0);
    EXPECT_EQ(Connected(), 1u) << "nothing starts the second before the next frame";
    EXPECT_FALSE(second->IsDone());
    PumpAll();
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 0u);
    ASSERT_TRUE(WaitFor([&] { return second->IsDone() && Idle(); }));
    {
        std::lock_guard<std::mutex> lock(m_Fake.mutex);
        EXPECT_EQ(m_Fake.connected, (std::vector<uint32_t>{Address("10.0.0.1"), Address("10.0.0.2")}));
        // Each Send replaces the stored bytes, so this is the second ping's request.
        ASSERT_EQ(m_Fake.request.size(), 64u);
        EXPECT_EQ(m_Fake.request[0], 8);
    }
    // Only the test's own reference is left; the worker has given up its own.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    Ping::Release(first);
    Ping::Release(second);
}

TEST_F(PingThreadsTest, DestroyingAPingWhileTheWorkerRunsKeepsTheRecordUntilItFinishes)
{
    Hold(true);
    Ping* ping = Ping::Construct("10.0.0.3");
    QueuePing(ping);
    // A connection shows that the worker is already using the record, and the hold keeps it from
    // finishing before the release below.
    ASSERT_TRUE(WaitFor([&] { return Connected() == 1; }));
    // The script's reference goes; the worker's keeps the record (AddressSanitizer would see it).
    Ping::Release(ping);
    Hold(false);
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
}

TEST_F(PingThreadsTest, ATimeOutIsDoneWithMinusOneAndFailedStepsNeverFinish)
{
    struct Case
    {
        const char* address;
        EchoMode mode;
        bool done;
        const char* text;
    };
    // The two bad addresses run with kAnswer, so it is the address and not the socket that keeps
    // them from finishing. The log is kept across the cases, and since each text differs, each is
    // expected exactly once.
    const Case cases[] = {
        {"10.0.0.4", EchoMode::kTimeout, true, "Ping: Error receiving ICMP packet response. Possibly a timeout."},
        {"", EchoMode::kAnswer, false, "No IP present in PingTime structure."},
        {"localhost", EchoMode::kAnswer, false, "Ping: Not a dotted IPv4 address: localhost"},
        {"10.0.0.5", EchoMode::kNothing, false, ""},
    };
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> lock(m_Fake.mutex);
            m_Fake.mode = c.mode;
        }
        Ping* ping = Ping::Construct(c.address);
        QueuePing(ping);
        // IsDone cannot be the condition, as three of the cases never set it. A count of 1 shows
        // that the worker has dropped the record, and an idle thread lets the next case start at
        // once.
        ASSERT_TRUE(WaitFor([&] { return ping->GetReferenceCount() == 1 && Idle(); })) << c.address;
        EXPECT_EQ(ping->IsDone(), c.done) << c.address;
        // The time is -1 in every case, so only IsDone tells a time-out from a ping that never
        // finished.
        EXPECT_EQ(ping->GetTime(), -1) << c.address;
        if (*c.text != '\0')
        {
            EXPECT_EQ(Logged(c.text), 1u) << c.text;
        }
        Ping::Release(ping);
    }
}

TEST_F(PingThreadsTest, TheSystemSocketPingsLoopbackWhereTheSystemAllowsIt)
{
    auto socket = NetKit::CreateSystemEchoSocket();
    // A trial open decides whether the test can run: a permission error skips it, any other error
    // fails it. errno is saved first because later calls may overwrite it.
    if (socket->Open() < 0)
    {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            GTEST_SKIP() << "ICMP datagram sockets are refused here (net.ipv4.ping_group_range): "
                         << std::strerror(error);
        FAIL() << std::strerror(error);
    }
    socket->Close();
    // Drops the fake factory installed in SetUp, so this ping goes through a system socket.
    NetKit::SetEchoSocketFactoryForTests(nullptr);
    Ping* ping = Ping::Construct("127.0.0.1");
    QueuePing(ping);
    ASSERT_TRUE(WaitFor([&] { return ping->GetReferenceCount() == 1 && Idle(); }));
    EXPECT_TRUE(ping->IsDone());
    Ping::Release(ping);
}
