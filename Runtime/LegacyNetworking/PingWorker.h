#pragma once
// The ping worker: one run measures one ping record with an ICMP echo request through the kit's
// echo socket (1-second receive time-out) and releases the run's reference. The network manager's
// ping thread runs it, one record after the other.

#include <cstddef>
#include <cstdint>

class Ping;

namespace PingWorker
{
constexpr size_t kEchoRequestSize = 64;

// The RFC 1071 Internet checksum of the bytes.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);
// Type 8, code 0, the checksum, identifier and sequence 0, then 55 "X" and one zero byte.
void BuildEchoRequest(uint8_t (&request)[kEchoRequestSize]);
// One measurement; always ends by releasing one reference of the record.
void Run(Ping* record);
// The thread entry: Run on the record given as user data.
void* ThreadEntry(void* record);
} // namespace PingWorker
