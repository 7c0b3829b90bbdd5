#pragma once
// The engine's web request: a reference-counted download or post that a script started. The
// platform request derives from it and runs the transfer; the base keeps the cache parameters,
// composes error texts, spots a downloaded bundle stream in the first bytes (and feeds it from
// then on) and lets a waiting coroutine go on once the request is done. Main thread, except
// Retain and Release, which any thread may call.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStream;

using WWWHeaders = std::map<std::string, std::string>;

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    // Estimated seconds until the download ends; 0 once it has.
    virtual double GetETA() = 0;
    // Hold the received bytes still while they are read.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Stops the transfer unless it is done.
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text, or null without one; a failed web stream's error reads as its text,
    // " URL: " and the URL.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    // The URL as asked for, without credentials.
    virtual const char* GetUrl() = 0;
    virtual std::string GetURLString();
    virtual bool IsTransferDone() = 0;
    // Waits for the web stream, when there is one, to finish.
    virtual void BlockUntilDone();
    virtual bool HasCrossDomainPolicy();
    // 1 for a plain download; 2 marks a cached-bundle request.
    virtual int GetRequestKind() = 0;
    WebStream* GetWebStream() const { return m_WebStream; }
    virtual bool IsCached();
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    virtual bool IsDownloadFinished() = 0;
    // Hands the bytes received since the last call to the web stream (creating it once the first
    // bytes show one); the platform request calls it on every arrival and once when it ends.
    virtual void FeedStream(bool finished);
    virtual uint32_t GetExpectedSize() = 0;

    void Retain();
    // The last release deletes the request.
    void Release();
    int GetRefCount() const;
    // With a web stream, whether the stream is done; else whether the transfer has ended.
    bool IsDone();
    // The complete size a web stream's header announced; 0 without one.
    uint32_t GetStreamTotalSize();
    bool GetUseCache() const { return m_UseCache; }
    // The audio clip streaming from this download, null when none.
    Object* GetAudioOwner() const { return m_AudioOwner; }
    void SetAudioOwner(Object* owner) { m_AudioOwner = owner; }
    int GetThreadPriority() const { return m_ThreadPriority; }

protected:
    WWW(bool useCache, const uint32_t cacheVersion[4], uint32_t expectedCRC);
    void SetURLText(const std::string& url) { m_URL = url; }

private:
    WebStream* m_WebStream = nullptr;
    bool m_StreamExamined = false;
    size_t m_BytesForwarded = 0;
    std::string m_Error;
    bool m_UseCache = false;
    uint32_t m_CacheVersion[4] = {};
    uint32_t m_ExpectedCRC = 0;
    int m_ThreadPriority = 2;
    std::string m_URL;
    Object* m_AudioOwner = nullptr;
    // Full-barrier atomic: a stream worker may hold references.
    int m_RefCount = 1;
};

// The platform's request maker; the glue installs it at start-up. Null: no requests can be made.
using WWWFactory = WWW* (*)(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                            bool useCache, const uint32_t cacheVersion[4], uint32_t expectedCRC);
void SetWWWFactory(WWWFactory factory);

// A new request (reference count 1), or null without a platform request maker. An http or https
// URL gets "X-Orvex-Version" (replacing a caller's value of that name).
WWW* CreateWWWRequest(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                      bool useCache = false, const uint32_t cacheVersion[4] = nullptr, uint32_t expectedCRC = 0);

// Seconds left: the bytes still to come at the average rate since the start (the elapsed time
// counted as at least 0.1 s); 0 when nothing is left.
double EstimateDownloadETA(int32_t received, int32_t expected, double startTime);
// The same with the current time given (tests).
double EstimateDownloadETAAt(int32_t received, int32_t expected, double startTime, double now);

// Calls callback(object, userData) in the first frame in which the request is done (checked once
// a frame through the delayed calls on the object); cleanup(userData) runs when the wait ends or
// is cancelled. The wait holds a reference on the request.
using WWWWaitCallback = void (*)(Object* object, void* userData);
using WWWWaitCleanup = void (*)(void* userData);
void WaitForWWW(WWW* request, WWWWaitCallback callback, Object* object, void* userData, WWWWaitCleanup cleanup);

// Releases the request a player-held slot keeps, and clears the slot.
void ReleaseHeldWWW(WWW*& slot);

// Lets coroutines that yield a script web request wait through WaitForWWW (the script object's
// "m_Ptr" holds the request). Start-up.
void InstallWWWCoroutineWaits();
