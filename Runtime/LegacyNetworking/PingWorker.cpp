/*
 * Measures the round trip of one ICMP echo for a ping record, then drops the run's reference. Run
 * calls Measure, which takes the address from BeginRun, connects an echo socket, sends the packet
 * from BuildEchoRequest and times the wait for a reply. A reply or a failed receive leads to
 * SetDone, provided the socket closes without error; the other exits print a message and leave the
 * record not done.
 */
#include "Runtime/LegacyNetworking/PingWorker.h"

#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include "Platform/NetworkingKit/NetKitSockets.h"
#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace PingWorker
{
namespace
{
constexpr int32_t kReceiveTimeoutMs = 1000;

void ReportWithSystemError(const char* text, int error)
{
    ErrorString(FormatString("%s: %s", text, std::strerror(error)).c_str());
}

// A failed step closes the socket and ends the run without setting done.
void FailStep(NetKit::EchoSocket& socket, const char* text)
{
    // Saved first, since formatting, logging or closing the socket may overwrite errno.
    const int error = errno;
    ReportWithSystemError(text, error);
    socket.Close();
}

void Measure(Ping& record)
{
    const std::string address = record.BeginRun();
    if (address.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return;
    }
    NetKit::SystemAddress target;
    if (!target.SetBinaryAddress(address.c_str()))
    {
        ErrorString(FormatString("Ping: Not a dotted IPv4 address: %s", address.c_str()).c_str());
        return;
    }
    std::unique_ptr<NetKit::EchoSocket> socket = NetKit::CreateEchoSocket();
    if (socket->Open() < 0)
    {
        ReportWithSystemError("Ping: Error creating socket", errno);
        return;
    }
    if (socket->SetReceiveTimeout(kReceiveTimeoutMs) < 0)
        return FailStep(*socket, "Ping: Error setting socket options");
    if (socket->Connect(target.binaryAddress) < 0)
        return FailStep(*socket, "Ping: Error during connect");

    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(request);
    const uint64_t start = NetKit::GetTimeMs();
    if (socket->Send(request, sizeof(request)) != ssize_t(sizeof(request)))
        return FailStep(*socket, "Ping: Error sending ICMP packet");
    uint8_t reply[kEchoRequestSize];
    const ssize_t received = socket->Receive(reply, sizeof(reply));
    // Stays -1 when the receive fails, so a time-out still reaches SetDone and finishes the
    // record.
    int32_t time = -1;
    if (received < 0)
        ErrorString("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        PrintConsole("Ping: Nothing to receive\n");
        socket->Close();
        return;
    }
    else
        time = int32_t(NetKit::GetTimeMs() - start);
    if (socket->Close() < 0)
    {
        ReportWithSystemError("Ping: Error closing socket", errno);
        return;
    }
    record.SetDone(time);
}
} // namespace

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    // 16-bit words in memory order; the sum folds the same whichever the byte order.
    for (; length > 1; bytes += 2, length -= 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes, 2);
        sum += word;
    }
    if (length == 1)
    {
        // An odd last byte is summed as a word whose second byte in memory is zero.
        uint16_t word = 0;
        std::memcpy(&word, bytes, 1);
        sum += word;
    }
    // Carries are added back until the sum fits 16 bits, which can take two passes: 0x1FFFF gives
    // 0xFFFF + 1 = 0x10000, and that gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&request)[kEchoRequestSize])
{
    std::memset(request, 0, sizeof(request));
    request[0] = 8;
    request[1] = 0;
    std::memset(request + 8, 'X', 55);
    // Computed while bytes 2 and 3 are still zero, then copied in the same memory order as the
    // summed words, so no byte swap is needed.
    const uint16_t checksum = InternetChecksum(request, sizeof(request));
    std::memcpy(request + 2, &checksum, 2);
}

void Run(Ping* record)
{
    if (record == nullptr)
        return;
    Measure(*record);
    Ping::Release(record);
}

void* ThreadEntry(void* record)
{
    Run(static_cast<Ping*>(record));
    return nullptr;
}
} // namespace PingWorker
