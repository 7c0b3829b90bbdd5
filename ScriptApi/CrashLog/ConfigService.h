#pragma once
// The configuration service client: downloads "<base>/config/production" (the base is a setting,
// https only) and answers key lookups from it; lookups made before it arrived wait in order, each
// starting a download, and are answered once one succeeds. An answer over kMaxAnswerBytes is
// refused with a warning (the lookups keep waiting). Main thread.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct DictionaryObject;
}

namespace OrvexEngine::CrashLog::Util
{
struct OrvexCoroutineManager;
struct StringCallback;

// One waiting lookup.
struct ConfigRequest : Managed::ObjectHeader
{
    StringCallback* Callback;
    Managed::StringObject* Key;

    static void RegisterManagedClass();
};

struct ConfigService : Managed::ObjectHeader
{
    OrvexCoroutineManager* m_CoroutineManager;
    Managed::DictionaryObject* m_Config; // string to string (null for a member that was not a string)
    Managed::List<ConfigRequest*>* callbacks;

    static constexpr const char* s_Environment = "production";
    static constexpr int32_t kMaxAnswerBytes = 64 * 1024;

    static ConfigService* New(OrvexCoroutineManager* coroutineManager);
    void UrlFor(Managed::StringObject* key, StringCallback* resultCallback);

    static void RegisterManagedClass();

private:
    Managed::Enumerator CheckForConfigResponse();
};
} // namespace OrvexEngine::CrashLog::Util
