/*
 * Runs the platform-independent half of a web request and lets callers wait for one to end.
 * CreateWWWRequest gets the request from the installed factory; as bytes arrive, FeedStream looks
 * for a bundle stream in them, creates one through the WebStreamSeam table and passes it each new
 * stretch of data. From then on IsDone, GetError and IsCached answer from that stream rather than
 * from the transfer. WaitForWWW polls IsDone through the delayed calls, and coroutine waits are
 * built on the same path. The seam's entries may be null, so they are tested before use.
 */
#include "Runtime/PlayerAndLoading/Player/WWW.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
WWWFactory s_Factory = nullptr;

constexpr int kWaitMode = 10;

// One pending wait. It is handed to the delayed call as its user data, and WaitCleanup gives back
// its request reference and frees it.
struct WaitRecord
{
    WWW* request;
    WWWWaitCallback callback;
    Object* object;
    void* userData;
    WWWWaitCleanup cleanup;
};

// Compares addresses only, so it also works after the record has been freed, and several waits on
// one object stay distinct.
bool SameRecord(void* recordUserData, void* match)
{
    return recordUserData == match;
}

void WaitCleanup(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->request != nullptr)
        record->request->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

// A null request counts as done, so its callback runs at the first poll. While a request is still
// running this just returns, and the delayed call stays in place to poll again.
void WaitPoll(Object* target, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->request != nullptr && !record->request->IsDone())
        return;
    record->callback(target, record->userData);
    // The callback may have stopped the wait already (its clean-up then freed the record), so
    // the record is only compared from here on, never read.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(target, &WaitPoll, &SameRecord, userData);
}

// The script request's "m_Ptr", found by name in its class.
WWW* ReadScriptRequest(ScriptingObjectPtr object)
{
    // The lookup by name is repeated only when the object's class differs from the last one seen.
    // An offset of -1 records that the class has no usable field.
    static ScriptingClassPtr s_Class = nullptr;
    static int s_Offset = -1;
    const ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    if (klass != s_Class)
    {
        s_Class = klass;
        s_Offset = -1;
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, "m_Ptr");
        // The offset is used to read a pointer out of the object itself, so the field must belong
        // to the instance and be exactly pointer-sized.
        if (field != nullptr && !(ScriptingFieldGetFlags(field) & Managed::kFieldStatic) &&
            ScriptingClassValueSize(ScriptingClassFromType(ScriptingFieldGetType(field))) == int(sizeof(void*)))
            s_Offset = ScriptingFieldGetOffset(field);
    }
    if (s_Offset < 0)
        return nullptr;
    void* value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + s_Offset, sizeof(value));
    return static_cast<WWW*>(value);
}

// Returns false when the object carries no request, so no wait is started. Otherwise the coroutine
// record travels as the wait's user data, which is what WaitsForRecord compares later.
bool StartCoroutineWait(ScriptingObjectPtr object, Coroutine& record)
{
    WWW* request = ReadScriptRequest(object);
    if (request == nullptr)
        return false;
    WaitForWWW(request, &Coroutine::ContinueCallback, static_cast<Object*>(record.GetBehaviour()), &record,
               &Coroutine::CleanupCallback);
    return true;
}

bool WaitsForRecord(void* waitRecord, void* coroutine)
{
    return static_cast<WaitRecord*>(waitRecord)->userData == coroutine;
}

const CoroutineDownloadWaits kCoroutineWaits{&StartCoroutineWait, &WaitPoll, &WaitsForRecord};
} // namespace

WebStreamSeam& GetWebStreamSeam()
{
    static WebStreamSeam seam;
    return seam;
}

WWW::WWW(bool useCache, const uint32_t cacheVersion[4], uint32_t expectedCRC)
    : m_UseCache(useCache), m_ExpectedCRC(expectedCRC)
{
    // A null version leaves the zeros from the member initialiser.
    if (cacheVersion != nullptr)
        std::copy(cacheVersion, cacheVersion + 4, m_CacheVersion);
}

WWW::~WWW()
{
    if (m_WebStream != nullptr && GetWebStreamSeam().release != nullptr)
        GetWebStreamSeam().release(*m_WebStream);
}

const char* WWW::GetError()
{
    // The stream's error is composed once and kept in m_Error, so the returned pointer stays good
    // until the text is changed. A text given to SetError comes first, because the stream is asked
    // only while m_Error is empty.
    if (m_Error.empty() && m_WebStream != nullptr && GetWebStreamSeam().getError != nullptr)
    {
        if (const char* streamError = GetWebStreamSeam().getError(*m_WebStream))
        {
            const char* url = GetUrl();
            m_Error = std::string(streamError) + " URL: " + (url != nullptr ? url : "");
        }
    }
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetURLString()
{
    return m_URL;
}

void WWW::BlockUntilDone()
{
    if (m_WebStream != nullptr && GetWebStreamSeam().waitForCompletion != nullptr)
        GetWebStreamSeam().waitForCompletion(*m_WebStream);
}

bool WWW::HasCrossDomainPolicy()
{
    return true;
}

bool WWW::IsCached()
{
    // The stream knows whether the disk cache is really in use; before there is one, only the
    // caller's wish can be reported.
    if (m_WebStream != nullptr && GetWebStreamSeam().usesCache != nullptr)
        return GetWebStreamSeam().usesCache(*m_WebStream);
    return m_UseCache;
}

void WWW::SetThreadPriority(int priority)
{
    // Kept even without a stream, because FeedStream applies it to a stream created later.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr && GetWebStreamSeam().setThreadPriority != nullptr)
        GetWebStreamSeam().setThreadPriority(*m_WebStream, priority);
}

void WWW::FeedStream(bool finished)
{
    const WebStreamSeam& seam = GetWebStreamSeam();
    if (!m_StreamExamined)
    {
        // Without these three entries no stream can be made, so the request is settled as a plain
        // download and later calls do not look again.
        if (seam.parseHeader == nullptr || seam.create == nullptr || seam.queueData == nullptr)
        {
            m_StreamExamined = true;
            return;
        }
        LockPartialData();
        const WebStreamSeam::ParseResult result = seam.parseHeader(GetPartialData(), GetPartialSize());
        UnlockPartialData();
        if (result == WebStreamSeam::kNotAWebStream)
        {
            m_StreamExamined = true;
            return;
        }
        // m_StreamExamined stays false, so the next arrival parses again from the first byte with
        // more data at hand.
        if (result == WebStreamSeam::kNeedMoreBytes)
            return;
        // A null URL tells the stream not to use the disk cache; the expected CRC is passed on
        // either way.
        static const uint32_t kNoVersion[4] = {};
        WebStream* stream = m_UseCache ? seam.create(GetUrl(), m_CacheVersion, m_ExpectedCRC)
                                       : seam.create(nullptr, kNoVersion, m_ExpectedCRC);
        m_StreamExamined = true;
        if (stream == nullptr)
            return;
        if (seam.setThreadPriority != nullptr)
            seam.setThreadPriority(*stream, m_ThreadPriority);
        m_WebStream = stream;
    }
    if (m_WebStream == nullptr)
        return;
    LockPartialData();
    const size_t size = GetPartialSize();
    const uint8_t* bytes = GetPartialData();
    // Partial data holds everything received so far, so only the tail is new. With 3000 bytes
    // received and 1000 forwarded, the stream gets 2000 bytes starting at offset 1000. An empty
    // tail is still sent, since it may carry the finished flag.
    if (size >= m_BytesForwarded)
        seam.queueData(*m_WebStream, bytes + m_BytesForwarded, size - m_BytesForwarded, finished);
    m_BytesForwarded = size;
    UnlockPartialData();
}

void WWW::Retain()
{
    __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST);
}

void WWW::Release()
{
    // Whichever thread drops the count to zero runs the destructor, so a caller must not touch the
    // request after its own Release.
    if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST) == 0)
        delete this;
}

int WWW::GetRefCount() const
{
    return __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST);
}

bool WWW::IsDone()
{
    // With a stream, the end of the transfer is not enough: the data must also have been unpacked
    // as far as the stream requires.
    if (m_WebStream != nullptr && GetWebStreamSeam().isDone != nullptr)
        return GetWebStreamSeam().isDone(*m_WebStream);
    return IsDownloadFinished();
}

uint32_t WWW::GetStreamTotalSize()
{
    if (m_WebStream != nullptr && GetWebStreamSeam().totalSize != nullptr)
        return GetWebStreamSeam().totalSize(*m_WebStream);
    return 0;
}

void SetWWWFactory(WWWFactory factory)
{
    s_Factory = factory;
}

WWW* CreateWWWRequest(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                      bool useCache, const uint32_t cacheVersion[4], uint32_t expectedCRC)
{
    if (s_Factory == nullptr || url == nullptr)
        return nullptr;
    WWWHeaders sent = headers;
    // The test is a case-sensitive prefix match, so "http" and "https" both pass while a "file"
    // URL goes out with the caller's headers unchanged.
    if (std::strlen(url) > 3 && std::strncmp(url, "http", 4) == 0)
        sent["X-Orvex-Version"] = "5.0.2f1";
    static const uint32_t kNoVersion[4] = {};
    return s_Factory(url, postData, postLength, sent, useCache, cacheVersion != nullptr ? cacheVersion : kNoVersion,
                     expectedCRC);
}

double EstimateDownloadETAAt(int32_t received, int32_t expected, double startTime, double now)
{
    // The lower bound keeps the rate finite right after the start. For example, 250 of 1000 bytes
    // in 5 s give 50 bytes per second, and the other 750 take 15 s.
    const double elapsed = std::max(now - startTime, 0.1);
    const double rate = double(received) / elapsed;
    // An expected size below the received one, such as an unknown size given as 0, counts as
    // nothing left.
    const double remaining = std::max(double(expected) - double(received), 0.0);
    if (remaining == 0.0)
        return 0.0;
    return remaining / rate;
}

double EstimateDownloadETA(int32_t received, int32_t expected, double startTime)
{
    return EstimateDownloadETAAt(received, expected, startTime, GetTimeSinceStartup());
}

void WaitForWWW(WWW* request, WWWWaitCallback callback, Object* object, void* userData, WWWWaitCleanup cleanup)
{
    assert(callback != nullptr);
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    // The reference is taken before the record exists, so WaitCleanup can release it on both paths
    // below.
    if (request != nullptr)
        request->Retain();
    WaitRecord* record = new WaitRecord{request, callback, object, userData, cleanup};
    // Without a manager nothing would ever poll, so the wait ends at once: the clean-up runs and
    // the callback does not.
    if (calls == nullptr)
    {
        WaitCleanup(record);
        return;
    }
    calls->CallDelayed(&WaitPoll, object, 0.0f, record, -1.0f, &WaitCleanup, kWaitMode);
}

void ReleaseHeldWWW(WWW*& slot)
{
    if (slot == nullptr)
        return;
    slot->Release();
    slot = nullptr;
}

void InstallWWWCoroutineWaits()
{
    SetCoroutineDownloadWaits(&kCoroutineWaits);
}
