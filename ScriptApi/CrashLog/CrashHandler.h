#pragma once
// The crash log's capture and sending: exception messages of the log become records, repeats of an
// equal record (message and stack trace; the hash only buckets) fold into its counter, and every
// m_SecondsPerBatch seconds the oldest record is posted as JSON once the configuration named the
// endpoint and the internet answers. Secrets in URLs are scrubbed before a record is made. A post
// that fails with a network error or a 5xx answer goes back to the queue's front for a later
// tick (three tries in all); a 4xx answer drops it. Every attempt counts toward m_MaxEvents.
// Main thread.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct IntDictionaryObject;
}

namespace OrvexEngine::CrashLog
{
namespace Util
{
struct OrvexCoroutineManager;
struct ConfigService;
struct Rest;
struct BaseWWW;
} // namespace Util

struct CrashLog : Managed::ObjectHeader
{
    Managed::StringObject* Message;
    Managed::StringObject* StackTrace;
    Managed::StringObject* LogType;
    int32_t Counter;
    int32_t m_Tries; // posts attempted

    static CrashLog* New(Managed::StringObject* message, Managed::StringObject* stackTrace,
                         Managed::StringObject* logType);
    // (42 * h1 + 42) * (h2 + 1) of the two strings' hashes, wrapping.
    int32_t GetHashCode();
    bool Equals(Managed::ObjectHeader* other);
    void Increment() { ++Counter; }

    static void RegisterManagedClass();
};

struct DeviceInfo : Managed::ObjectHeader
{
    Managed::StringObject* DeviceType;
    Managed::StringObject* OperatingSystem;
    Managed::StringObject* DeviceModel;
    Managed::StringObject* GfxDeviceId;

    static void RegisterManagedClass();
};

// A first-in first-out queue with an optional limit (0: none); a strict queue raises when full,
// another drops the new item.
struct LimitedQueue : Managed::ObjectHeader
{
    Managed::List<Managed::ObjectHeader*>* m_Queue;
    uint32_t Limit;
    bool Strict;

    static LimitedQueue* New();
    static LimitedQueue* New(bool strict, uint32_t limit);
    bool Limited() const { return Limit != 0; }
    bool IsFull() const { return uint32_t(m_Queue->m_Size) == Limit; }
    int32_t Count() const { return m_Queue->m_Size; }
    void Enqueue(Managed::ObjectHeader* item);
    // Puts a record back before the others (a failed post); a full queue keeps its items.
    void EnqueueFront(Managed::ObjectHeader* item);
    Managed::ObjectHeader* Peek();
    Managed::ObjectHeader* Dequeue();
    Managed::Array<Managed::ObjectHeader*>* DequeueAll();

    static void RegisterManagedClass();
};

struct CrashHandler : Managed::ObjectHeader
{
    LimitedQueue* m_Queue;
    Util::OrvexCoroutineManager* m_CoroutineManager;
    Util::ConfigService* m_ConfigService;
    Util::Rest* m_Rest;
    DeviceInfo* m_DeviceInfo;
    Managed::StringObject* m_ProjectId;
    Managed::StringObject* m_UserId;
    Managed::StringObject* m_Version;
    Managed::StringObject* m_EndPoint;
    int32_t m_Messages;
    int64_t m_MaxMessagesPerBatch;
    int64_t m_SecondsPerBatch;
    int64_t m_MaxEvents;
    // Hash to the List of queued records with that hash.
    Managed::IntDictionaryObject* hashCodeToLog;

    static constexpr int32_t kMaxTries = 3;

    static CrashHandler* New(Util::OrvexCoroutineManager* coroutineManager, Util::ConfigService* configService,
                             DeviceInfo* deviceInfo, Util::Rest* rest, Managed::StringObject* projectId,
                             Managed::StringObject* version, Managed::StringObject* userId);
    void HandleLog(Managed::StringObject* message, Managed::StringObject* stackTrace, Managed::StringObject* logType);
    bool LoggingAllowed() const { return int64_t(m_Messages) < m_MaxEvents; }
    int32_t QueueSize() const { return m_Queue->Count(); }
    CrashLog* Peek();
    void TryPostLog();
    void OnInternetConnectivity(bool connected);
    void OnConfig(Managed::StringObject* configResponse);
    void SetMaxBatchSize(Managed::StringObject* batchSize);
    void SetSecondsPerBatch(Managed::StringObject* secondsPerBatch);
    void SetMaxEvents(Managed::StringObject* maxEvents);
    void PostLog(CrashLog* log);
    // A post's answer: a network error or a 5xx puts the record back (while tries remain).
    void OnPostAnswered(CrashLog* log, Util::BaseWWW* www);

    static void RegisterManagedClass();

private:
    Managed::Enumerator CheckQueue();
    Managed::ListObject* Bucket(int32_t hash, bool make);
    CrashLog* FindQueued(CrashLog* log);
    void Forget(CrashLog* log);
};
} // namespace OrvexEngine::CrashLog
