#pragma once
// The crash log's REST layer: a request's parameters, the wrapper of a finished engine request
// with its status code and log text, the factory that makes requests, and Rest, which runs the
// requests and the internet check in the client's coroutines. Callbacks are delegates. Text forms
// never show the values of Authorization, Cookie or Set-Cookie headers. Main thread.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
}

namespace OrvexEngine
{
struct WWW;
}

namespace OrvexEngine::CrashLog::Util
{
struct OrvexCoroutineManager;

// Callbacks taking a bool, a string and a finished request.
struct BoolCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
struct StringCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
struct WWWCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
// A delegate of class D on `target`'s method `name` (declared by `target`'s class).
Managed::DelegateObject* BindCallback(Managed::ClassRecord* delegateClass, Managed::ObjectHeader* target,
                                      const char* name);
// Calls every handler of `callback` (null: none); a handler's exception is raised on.
void InvokeCallback(Managed::DelegateObject* callback, bool value);
void InvokeCallback(Managed::DelegateObject* callback, Managed::ObjectHeader* value);

enum class RestVerb : int32_t
{
    Get = 0,
    Post = 1,
};

struct RestParams : Managed::ObjectHeader
{
    Managed::StringObject* url;
    Managed::StringObject* acceptType;
    Managed::StringObject* body;
    Managed::DictionaryObject* customHeaders; // string to string
    WWWCallback* resultCallback;
    int32_t verb; // a RestVerb

    // Empty url, "*/*", no body, no custom headers, a callback that does nothing, Get.
    static RestParams* New();
    Managed::StringObject* GetBodySafe();
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

// The finished request as the client sees it (the abstract half, status and text form).
struct BaseWWW : Managed::ObjectHeader
{
    WWW* m_WWW;

    Managed::StringObject* GetHeader(Managed::StringObject* key);
    // The code of the "STATUS" header ("HTTP/1.1 204 No Content" gives 204), 0 without one.
    int32_t get_statusCode();
    // The code in a "STATUS" header's text: the second of at most three space-separated parts, read
    // as a decimal number; 0 for null, fewer parts or a part that does not read.
    static int32_t StatusCodeOf(Managed::StringObject* status);
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct OrvexWWW : BaseWWW
{
    static OrvexWWW* New(WWW* www);
    Managed::Array<uint8_t>* get_bytes();
    Managed::StringObject* get_error();
    Managed::DictionaryObject* get_responseHeaders();
    WWW* get_WWW() { return m_WWW; }
    void Dispose();

    static void RegisterManagedClass();
};

struct WWWFactory : Managed::ObjectHeader
{
    static WWWFactory* New();
    OrvexWWW* newWWW(Managed::StringObject* url, Managed::Array<uint8_t>* body, Managed::DictionaryObject* headers);

    static void RegisterManagedClass();
};

struct Rest : Managed::ObjectHeader
{
    OrvexCoroutineManager* m_CoroutineManager;
    WWWFactory* m_wwwFactory;
    BoolCallback* InternetConnectivityCallback;

    static Rest* New(OrvexCoroutineManager* coroutineManager, WWWFactory* factory);
    // Adds `callback` to the pending ones and starts one check; the first check to finish answers
    // them all. Connected only when the ping got an echo; a failed ping, or none within 10 seconds,
    // answers false.
    void InternetConnected(BoolCallback* callback);
    void Execute(RestParams* restParams);
    static void LogError(RestParams* restParams, BaseWWW* www, Managed::StringObject* reason);

    static constexpr float kConnectionTimeout = 10.0f;

    static void RegisterManagedClass();

private:
    Managed::Enumerator CheckConnection();
    Managed::Enumerator Do(RestParams* restParams, Managed::Array<uint8_t>* postData, Managed::DictionaryObject* headers);
};
} // namespace OrvexEngine::CrashLog::Util
