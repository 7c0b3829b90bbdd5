/*
 * Turns logged exceptions into records, keeps them in a queue and posts them one at a time from a
 * coroutine that starts its own successor. Waiting records live in two places, m_Queue for order
 * and hashCodeToLog for finding repeats, and both must change together. A tick runs from
 * CheckQueue through TryPostLog and a connectivity check to OnInternetConnectivity, which takes a
 * record out of both and hands it to PostLog. The answer returns through CrashLogPostAttempt to
 * OnPostAnswered, which drops the record or puts it back. While m_EndPoint is empty, the same path
 * asks for the configuration instead.
 */
#include "ScriptApi/CrashLog/CrashHandler.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/CrashLog/ConfigService.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashLogSettings.h"
#include "ScriptApi/CrashLog/Json.h"
#include "ScriptApi/CrashLog/Rest.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cctype>
#include <exception>
#include <string>

namespace OrvexEngine::CrashLog
{
namespace
{
constexpr const char* kCrashHandlerNamespace = "OrvexEngine.CrashLog";

Managed::ObjectHeader* CrashHandlerAt(Managed::ListObject* list, int index)
{
    return *static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(list, index));
}

// The index must lie inside the list. Removing index 0 from [A, B, C] gives [B, C, null] with a
// size of 2.
void CrashHandlerRemoveAt(Managed::ListObject* list, int index)
{
    auto** items = reinterpret_cast<Managed::ObjectHeader**>(list->m_Items->Data());
    for (int i = index; i + 1 < list->m_Size; ++i)
        items[i] = items[i + 1];
    // The vacated slot is cleared so the backing array does not keep the removed object reachable.
    items[list->m_Size - 1] = nullptr;
    --list->m_Size;
    // The version changes with the contents, as managed list enumerators use it to notice a
    // modification.
    ++list->m_Version;
}

// Int64.Parse: white space around an optional sign and decimal digits; null raises
// System.ArgumentNullException, anything else that does not read System.FormatException.
int64_t CrashHandlerParseInt64(Managed::StringObject* text)
{
    if (text == nullptr)
        Managed::RaiseFromName("System", "ArgumentNullException", "Value cannot be null.");
    const std::string s = Managed::StringToUTF8(text);
    size_t i = 0, end = s.size();
    while (i < end && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    bool negative = false;
    // At most one sign is consumed, so "+-5" fails at the digit test below and a lone "-" fails as
    // having no digits.
    if (i < end && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i == end)
        Managed::RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
    uint64_t value = 0;
    // The negative range reaches one further than the positive one, so the magnitude is collected
    // unsigned against a limit that depends on the sign.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < end; ++i)
    {
        if (s[i] < '0' || s[i] > '9')
            Managed::RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
        const uint64_t digit = uint64_t(s[i] - '0');
        // Tested before multiplying, so the product cannot wrap. With 922337203685477580 read so
        // far, a final 7 passes for a positive number, while an 8 lowers the bound to
        // 922337203685477579 and raises; after a minus sign the 8 still passes.
        if (value > (limit - digit) / 10)
            Managed::RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int64.");
        value = value * 10 + digit;
    }
    // Negating in unsigned arithmetic lets the smallest Int64 through, whose magnitude has no
    // positive signed counterpart.
    return negative ? int64_t(0 - value) : int64_t(value);
}

// Null stays null, and text without secrets comes back as the same object, so a new string is made
// only when something was replaced.
Managed::StringObject* CrashHandlerRedacted(Managed::StringObject* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string original = Managed::StringToUTF8(text);
    const std::string scrubbed = Util::RedactSecrets(original);
    return scrubbed == original ? text : Managed::StringNew(scrubbed.c_str());
}

// One post's answer, bound as the request's result callback.
struct CrashLogPostAttempt : Managed::ObjectHeader
{
    // The pair ties an answer to the record that was posted; by then the record has left the
    // queue, so the handler could not look it up there.
    CrashHandler* m_Handler;
    CrashLog* m_Log;

    void OnResult(Managed::ObjectHeader* www) { m_Handler->OnPostAnswered(m_Log, static_cast<Util::BaseWWW*>(www)); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using A = CrashLogPostAttempt;
        ClassBuilder<A>(kEngineAssemblyFileName, kCrashHandlerNamespace, "<>c__PostAttempt", nullptr, kSealed)
            .Field("m_Handler", &A::m_Handler, kFieldPrivate)
            .Field("m_Log", &A::m_Log, kFieldPrivate)
            .Method<&A::OnResult>("OnResult")
            .Done();
    }
};
} // namespace

// ---- CrashLog

CrashLog* CrashLog::New(Managed::StringObject* message, Managed::StringObject* stackTrace, Managed::StringObject* logType)
{
    auto* log = static_cast<CrashLog*>(Managed::ObjectNewConstructed(Managed::ClassOf<CrashLog>()));
    log->Message = message;
    log->StackTrace = stackTrace;
    log->LogType = logType;
    // The record stands for its own first occurrence, so the count starts at one and repeats add
    // to it.
    log->Counter = 1;
    log->m_Tries = 0;
    return log;
}

// A null string hashes as 0. With h1 = 1 and h2 = 2, t is 84 and the result 168 + 84 = 252.
// Swapping the two hashes gives 252 as well, so equal hashes never prove equal records and Equals
// has to decide. Unsigned arithmetic keeps the wrapping well defined.
int32_t CrashLog::GetHashCode()
{
    const uint32_t h1 = Message != nullptr ? uint32_t(Managed::ObjectGetHashCode(Message)) : 0u;
    const uint32_t h2 = StackTrace != nullptr ? uint32_t(Managed::ObjectGetHashCode(StackTrace)) : 0u;
    const uint32_t t = h1 * 42u + 42u;
    return int32_t(h2 * t + t);
}

// LogType, Counter and m_Tries take no part, in line with GetHashCode, which reads the same two
// strings. Two null strings count as equal. The exact class comparison suffices because the class
// is registered as sealed.
bool CrashLog::Equals(Managed::ObjectHeader* other)
{
    if (other == nullptr || other->m_Class != Managed::ClassOf<CrashLog>())
        return false;
    auto* log = static_cast<CrashLog*>(other);
    auto same = [](Managed::StringObject* a, Managed::StringObject* b)
    { return a == b || (a != nullptr && b != nullptr && Managed::StringEquals(a, b)); };
    return same(Message, log->Message) && same(StackTrace, log->StackTrace);
}

void CrashLog::RegisterManagedClass()
{
    using namespace Managed;
    using L = CrashLog;
    ClassBuilder<L>(kEngineAssemblyFileName, kCrashHandlerNamespace, "CrashLog", nullptr, kSealed)
        .Field("Message", &L::Message)
        .Field("StackTrace", &L::StackTrace)
        .Field("LogType", &L::LogType)
        .Field("Counter", &L::Counter)
        .Field("m_Tries", &L::m_Tries, kFieldPrivate)
        .Method<&L::GetHashCode>("GetHashCode", kMethodPublic | kMethodVirtual)
        .Method<&L::Equals>("Equals", kMethodPublic | kMethodVirtual)
        .Method<&L::Increment>("Increment")
        .Done();
}

void DeviceInfo::RegisterManagedClass()
{
    using namespace Managed;
    using D = DeviceInfo;
    ClassBuilder<D>(kEngineAssemblyFileName, kCrashHandlerNamespace, "DeviceInfo", nullptr, kSealed)
        .Field("DeviceType", &D::DeviceType)
        .Field("OperatingSystem", &D::OperatingSystem)
        .Field("DeviceModel", &D::DeviceModel)
        .Field("GfxDeviceId", &D::GfxDeviceId)
        .Done();
}

// ---- LimitedQueue

LimitedQueue* LimitedQueue::New()
{
    return New(false, 0);
}

LimitedQueue* LimitedQueue::New(bool strict, uint32_t limit)
{
    auto* queue = static_cast<LimitedQueue*>(Managed::ObjectNewConstructed(Managed::ClassOf<LimitedQueue>()));
    queue->m_Queue = static_cast<Managed::List<Managed::ObjectHeader*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::ObjectHeader*>>(), 0));
    queue->Limit = limit;
    queue->Strict = strict;
    return queue;
}

// The size is compared as unsigned to match Limit. The caller gets no sign that a non-strict queue
// dropped the item.
void LimitedQueue::Enqueue(Managed::ObjectHeader* item)
{
    if (Limited() && uint32_t(m_Queue->m_Size) >= Limit)
    {
        if (Strict)
            Managed::RaiseFromName("System", "Exception", "Limited Queue attempted to exceed limit.");
        return;
    }
    Managed::ListAdd(m_Queue, &item);
}

void LimitedQueue::EnqueueFront(Managed::ObjectHeader* item)
{
    if (Limited() && uint32_t(m_Queue->m_Size) >= Limit)
        return;
    // Adding at the end first lets the list grow and update its size; the items pointer is fetched
    // afterwards because growth may replace the array. Putting X before [A, B] goes through [A, B,
    // X] and [A, A, B] to [X, A, B]. The shift runs from the back so no item is overwritten before
    // it is copied.
    Managed::ListAdd(m_Queue, &item);
    auto** items = reinterpret_cast<Managed::ObjectHeader**>(m_Queue->m_Items->Data());
    for (int i = m_Queue->m_Size - 1; i > 0; --i)
        items[i] = items[i - 1];
    items[0] = item;
}

Managed::ObjectHeader* LimitedQueue::Peek()
{
    if (m_Queue->m_Size == 0)
        Managed::RaiseFromName("System", "InvalidOperationException", "Queue empty.");
    return CrashHandlerAt(m_Queue, 0);
}

// Peek raises on an empty queue, which also keeps CrashHandlerRemoveAt from running on an empty
// list.
Managed::ObjectHeader* LimitedQueue::Dequeue()
{
    Managed::ObjectHeader* first = Peek();
    CrashHandlerRemoveAt(m_Queue, 0);
    return first;
}

// The items are copied oldest first before the list is cleared; an empty queue yields an array of
// length zero.
Managed::Array<Managed::ObjectHeader*>* LimitedQueue::DequeueAll()
{
    auto* all = static_cast<Managed::Array<Managed::ObjectHeader*>*>(
        Managed::ArrayNew(Managed::Corlib().m_Object, m_Queue->m_Size));
    for (int i = 0; i < m_Queue->m_Size; ++i)
        all->Elements()[i] = CrashHandlerAt(m_Queue, i);
    Managed::ListClear(m_Queue);
    return all;
}

void LimitedQueue::RegisterManagedClass()
{
    using namespace Managed;
    using Q = LimitedQueue;
    ClassBuilder<Q>(kEngineAssemblyFileName, kCrashHandlerNamespace, "LimitedQueue`1", nullptr, kSealed)
        .Field("m_Queue", &Q::m_Queue, kFieldPrivate)
        .Field("Limit", &Q::Limit)
        .Field("Strict", &Q::Strict)
        .Method<&Q::IsFull>("get_IsFull")
        .Method<&Q::Count>("get_Count")
        .Method<&Q::Enqueue>("Enqueue")
        .Method<&Q::Peek>("Peek")
        .Method<&Q::Dequeue>("Dequeue")
        .Method<&Q::DequeueAll>("DequeueAll")
        .Done();
}

// ---- CrashHandler

CrashHandler* CrashHandler::New(Util::OrvexCoroutineManager* coroutineManager, Util::ConfigService* configService,
                                DeviceInfo* deviceInfo, Util::Rest* rest, Managed::StringObject* projectId,
                                Managed::StringObject* version, Managed::StringObject* userId)
{
    auto* handler = static_cast<CrashHandler*>(Managed::ObjectNewConstructed(Managed::ClassOf<CrashHandler>()));
    // This queue has no limit, and the handler relies on that: HandleLog adds a record to its
    // bucket after Enqueue without asking whether the queue took it.
    handler->m_Queue = LimitedQueue::New();
    handler->m_CoroutineManager = coroutineManager;
    handler->m_ConfigService = configService;
    handler->m_Rest = rest;
    handler->m_DeviceInfo = deviceInfo;
    handler->m_ProjectId = projectId;
    handler->m_UserId = userId;
    handler->m_Version = version;
    handler->m_EndPoint = Managed::StringNew("");
    // These defaults hold until the configuration answers. They are set before the first request
    // below, so an answer arriving during that call would not be overwritten.
    handler->m_Messages = 0;
    handler->m_MaxMessagesPerBatch = 10;
    handler->m_SecondsPerBatch = 5;
    handler->m_MaxEvents = 100;
    handler->hashCodeToLog = Managed::IntDictionaryNew();
    // Until the endpoint is known the answer of a check is not looked at, so none is made:
    // nothing leaves the device before the configuration named where reports go.
    handler->OnInternetConnectivity(false);
    coroutineManager->StartCoroutine(handler->CheckQueue());
    return handler;
}

// With make false a missing bucket yields null and the dictionary stays as it was. A bucket
// emptied by Forget remains and serves the next record with that hash.
Managed::ListObject* CrashHandler::Bucket(int32_t hash, bool make)
{
    Managed::ObjectHeader* bucket = nullptr;
    if (Managed::IntDictionaryTryGetValue(hashCodeToLog, hash, &bucket) && bucket != nullptr)
        return static_cast<Managed::ListObject*>(bucket);
    if (!make)
        return nullptr;
    Managed::ListObject* list = Managed::ListNew(Managed::ClassOf<Managed::List<CrashLog*>>(), 1);
    Managed::IntDictionarySet(hashCodeToLog, hash, list);
    return list;
}

CrashLog* CrashHandler::FindQueued(CrashLog* log)
{
    Managed::ListObject* bucket = Bucket(log->GetHashCode(), false);
    if (bucket == nullptr)
        return nullptr;
    for (int i = 0; i < bucket->m_Size; ++i)
        if (auto* queued = static_cast<CrashLog*>(CrashHandlerAt(bucket, i)); queued->Equals(log))
            return queued;
    return nullptr;
}

// Matches by identity, not by Equals, so only this very record goes. The hash is computed again to
// find the bucket, so Message and StackTrace must not change while a record is queued.
void CrashHandler::Forget(CrashLog* log)
{
    Managed::ListObject* bucket = Bucket(log->GetHashCode(), false);
    if (bucket == nullptr)
        return;
    for (int i = 0; i < bucket->m_Size; ++i)
        if (CrashHandlerAt(bucket, i) == log)
        {
            CrashHandlerRemoveAt(bucket, i);
            return;
        }
}

void CrashHandler::HandleLog(Managed::StringObject* message, Managed::StringObject* stackTrace,
                             Managed::StringObject* logType)
{
    // The comparison is exact and case-sensitive; other log types and a null type are ignored.
    if (logType == nullptr || Managed::StringToUTF8(logType) != "Exception")
        return;
    if (!LoggingAllowed())
        return;
    // Scrubbed before hashing, so reports differing only in a secret fold together.
    CrashLog* log = CrashLog::New(CrashHandlerRedacted(message), CrashHandlerRedacted(stackTrace), logType);
    if (CrashLog* queued = FindQueued(log))
    {
        // The queued record keeps its place in the queue, and the new one is discarded after
        // lending its strings to the search.
        queued->Increment();
        return;
    }
    // Queue and bucket receive the record together; one missing from the bucket would not be found
    // by later repeats.
    m_Queue->Enqueue(log);
    Managed::ListObject* bucket = Bucket(log->GetHashCode(), true);
    Managed::ListAdd(bucket, &log);
}

CrashLog* CrashHandler::Peek()
{
    return static_cast<CrashLog*>(m_Queue->Peek());
}

// Each run handles one tick and then starts a fresh run, so a changed m_SecondsPerBatch takes
// effect with the next wait that is created.
Managed::Enumerator CrashHandler::CheckQueue()
{
    if (m_CoroutineManager == nullptr)
        co_return;
    co_yield m_CoroutineManager->newWaitForSeconds(m_SecondsPerBatch);
    // A configuration callback's error is the engine's to log; the loop goes on regardless.
    std::exception_ptr failure;
    try
    {
        TryPostLog();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // The successor starts before the error is rethrown, since the rethrow ends this run and would
    // otherwise end the sending for good.
    m_CoroutineManager->StartCoroutine(CheckQueue());
    if (failure)
        std::rethrow_exception(failure);
}

void CrashHandler::TryPostLog()
{
    // An empty queue causes no network traffic, neither a configuration request nor a connectivity
    // check.
    if (m_Queue->Count() == 0)
        return;
    if (Managed::IsNullOrEmpty(m_EndPoint))
    {
        OnInternetConnectivity(false); // asks for the configuration; a check's answer would not matter
        return;
    }
    m_Rest->InternetConnected(static_cast<Util::BoolCallback*>(
        Util::BindCallback(Managed::ClassOf<Util::BoolCallback>(), this, "OnInternetConnectivity")));
}

void CrashHandler::OnInternetConnectivity(bool connected)
{
    // With no endpoint the argument is ignored, which is why callers pass false merely to request
    // the configuration.
    if (Managed::IsNullOrEmpty(m_EndPoint))
    {
        m_ConfigService->UrlFor(Managed::StringNew("perf-events"),
                                static_cast<Util::StringCallback*>(Util::BindCallback(
                                    Managed::ClassOf<Util::StringCallback>(), this, "OnConfig")));
        return;
    }
    // Queue and event limit are looked at again because the answer may come well after TryPostLog
    // asked.
    if (!connected || m_Queue->Count() == 0 || !LoggingAllowed())
        return;
    auto* log = static_cast<CrashLog*>(m_Queue->Dequeue());
    // Forget must accompany Dequeue. If the record stayed in its bucket, a failed post would find
    // the record itself in OnPostAnswered, double its counter and never queue it again. A repeat
    // arriving during the post now becomes a new record.
    Forget(log);
    PostLog(log);
}

void CrashHandler::OnConfig(Managed::StringObject* configResponse)
{
    // A missing or non-string member leaves the client unconfigured; it asks again next tick.
    if (Managed::IsNullOrEmpty(configResponse))
        return;
    const std::string endPoint =
        Managed::StringToUTF8(configResponse) + "/api/projects/" +
        (m_ProjectId != nullptr ? Managed::StringToUTF8(m_ProjectId) : std::string()) + "/crash_log";
    // The check precedes the assignment, so a refused address leaves m_EndPoint empty and later
    // ticks with queued records ask again.
    if (!Util::IsHttpsUrl(endPoint))
    {
        Util::ReportNotHttps();
        return;
    }
    // A non-empty m_EndPoint is what switches the ticks from asking for the configuration to
    // posting.
    m_EndPoint = Managed::StringNew(endPoint.c_str());
    auto bind = [this](const char* method)
    {
        return static_cast<Util::StringCallback*>(
            Util::BindCallback(Managed::ClassOf<Util::StringCallback>(), this, method));
    };
    m_ConfigService->UrlFor(Managed::StringNew("perf-max-batch-size"), bind("SetMaxBatchSize"));
    m_ConfigService->UrlFor(Managed::StringNew("perf-seconds-per-batch"), bind("SetSecondsPerBatch"));
    m_ConfigService->UrlFor(Managed::StringNew("perf-max-events"), bind("SetMaxEvents"));
}

void CrashHandler::SetMaxBatchSize(Managed::StringObject* batchSize)
{
    m_MaxMessagesPerBatch = CrashHandlerParseInt64(batchSize);
}

void CrashHandler::SetSecondsPerBatch(Managed::StringObject* secondsPerBatch)
{
    // Parsing raises before the assignment, so unreadable text leaves the previous interval in
    // force. The other two setters behave alike.
    m_SecondsPerBatch = CrashHandlerParseInt64(secondsPerBatch);
}

void CrashHandler::SetMaxEvents(Managed::StringObject* maxEvents)
{
    m_MaxEvents = CrashHandlerParseInt64(maxEvents);
}

// Expects a record already taken out of queue and buckets, and a known endpoint. The body is built
// from the record's present state, with the counter sent as decimal text.
void CrashHandler::PostLog(CrashLog* log)
{
    Managed::DictionaryObject* fields = Managed::DictionaryNew();
    auto set = [fields](const char* key, Managed::StringObject* value)
    { Managed::DictionarySet(fields, Managed::StringNew(key), value); };
    set("user_id", m_UserId);
    set("message", log->Message);
    set("stack_trace", log->StackTrace);
    set("log_level", log->LogType);
    set("operating_system", m_DeviceInfo->OperatingSystem);
    set("device_model", m_DeviceInfo->DeviceModel);
    set("device_type", m_DeviceInfo->DeviceType);
    set("graphics_device", m_DeviceInfo->GfxDeviceId);
    set("version", m_Version);
    set("counter", Managed::StringNew(std::to_string(log->Counter).c_str()));

    Util::RestParams* params = Util::RestParams::New();
    params->url = m_EndPoint;
    params->body = Json::Serialize(fields);
    params->verb = int32_t(Util::RestVerb::Post);
    auto* attempt = static_cast<CrashLogPostAttempt*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<CrashLogPostAttempt>()));
    attempt->m_Handler = this;
    attempt->m_Log = log;
    params->resultCallback = static_cast<Util::WWWCallback*>(
        Util::BindCallback(Managed::ClassOf<Util::WWWCallback>(), attempt, "OnResult"));
    // Counted before Execute, so OnPostAnswered sees this attempt even if the answer should arrive
    // within that call.
    ++log->m_Tries;
    m_Rest->Execute(params);
    ++m_Messages;
}

// A missing answer counts as a network error. Status 0 without an error text does not, so that
// record is let go. A record failing with 503 returns after tries one and two and is dropped when
// m_Tries reaches 3.
void CrashHandler::OnPostAnswered(CrashLog* log, Util::BaseWWW* www)
{
    const int32_t status = www != nullptr ? www->get_statusCode() : 0;
    const bool networkError =
        status == 0 && (www == nullptr || !Managed::IsNullOrEmpty(static_cast<Util::OrvexWWW*>(www)->get_error()));
    if (!(networkError || status >= 500) || log->m_Tries >= kMaxTries)
        return; // delivered, refused (4xx) or out of tries
    // An equal record queued meanwhile takes this one's count; else it goes back to the front.
    if (CrashLog* queued = FindQueued(log))
    {
        queued->Counter += log->Counter;
        // The higher try count wins, so merging grants no fresh tries: counters 2 and 5 with tries
        // 0 and 1 become a counter of 7 with one try used.
        queued->m_Tries = queued->m_Tries > log->m_Tries ? queued->m_Tries : log->m_Tries;
        return;
    }
    m_Queue->EnqueueFront(log);
    Managed::ListObject* bucket = Bucket(log->GetHashCode(), true);
    Managed::ListAdd(bucket, &log);
}

void CrashHandler::RegisterManagedClass()
{
    using namespace Managed;
    using H = CrashHandler;
    // The callback names given to BindCallback as strings are registered here with the same
    // spelling; rename both together.
    ClassBuilder<H>(kEngineAssemblyFileName, kCrashHandlerNamespace, "CrashHandler", nullptr, kTypeAttrPublic)
        .Field("m_Queue", &H::m_Queue, kFieldPrivate)
        .Field("m_CoroutineManager", &H::m_CoroutineManager, kFieldPrivate)
        .Field("m_ConfigService", &H::m_ConfigService, kFieldPrivate)
        .Field("m_Rest", &H::m_Rest, kFieldPrivate)
        .Field("m_DeviceInfo", &H::m_DeviceInfo, kFieldPrivate)
        .Field("m_ProjectId", &H::m_ProjectId, kFieldPrivate)
        .Field("m_UserId", &H::m_UserId, kFieldPrivate)
        .Field("m_Version", &H::m_Version, kFieldPrivate)
        .Field("m_EndPoint", &H::m_EndPoint, kFieldPrivate)
        .Field("m_Messages", &H::m_Messages, kFieldPrivate)
        .Field("m_MaxMessagesPerBatch", &H::m_MaxMessagesPerBatch, kFieldPrivate)
        .Field("m_SecondsPerBatch", &H::m_SecondsPerBatch, kFieldPrivate)
        .Field("m_MaxEvents", &H::m_MaxEvents, kFieldPrivate)
        .Field("hashCodeToLog", &H::hashCodeToLog, kFieldPrivate)
        .Method<&H::HandleLog>("HandleLog")
        .Method<&H::TryPostLog>("TryPostLog")
        .Method<&H::OnInternetConnectivity>("OnInternetConnectivity", kMethodPublic | kMethodVirtual)
        .Method<&H::OnConfig>("OnConfig")
        .Method<&H::SetMaxBatchSize>("SetMaxBatchSize")
        .Method<&H::SetSecondsPerBatch>("SetSecondsPerBatch")
        .Method<&H::SetMaxEvents>("SetMaxEvents")
        .Method<&H::PostLog>("PostLog")
        .Done();
}
} // namespace OrvexEngine::CrashLog
