#pragma once
// The analytics settings of the scene and the script front of the native analytics layer: Awake
// starts the layer with the three iOS release settings; each LogEvent form calls its entry point,
// or only logs an error while the layer is not started. Not a singleton. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct AnalyticsInterface : OrvexEngine::MonoBehaviour
{
    // Scene settings; only the three m_IOS_ ones without "Dev" are used.
    Managed::StringObject* m_IOS_Dev_FlurryAppID = nullptr;
    Managed::StringObject* m_IOS_Dev_CountlyServer = nullptr;
    Managed::StringObject* m_IOS_Dev_CountlyAppKey = nullptr;
    Managed::StringObject* m_ANDROID_Dev_FlurryAppID = nullptr;
    Managed::StringObject* m_ANDROID_Dev_CountlyServer = nullptr;
    Managed::StringObject* m_ANDROID_Dev_CountlyAppKey = nullptr;
    Managed::StringObject* m_IOS_FlurryAppID = nullptr;
    Managed::StringObject* m_IOS_CountlyServer = nullptr;
    Managed::StringObject* m_IOS_CountlyAppKey = nullptr;
    Managed::StringObject* m_ANDROID_FlurryAppID = nullptr;
    Managed::StringObject* m_ANDROID_CountlyServer = nullptr;
    Managed::StringObject* m_ANDROID_CountlyAppKey = nullptr;
    bool m_Initialised = false;

    void Awake();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // args: key, value, key, value ...; a null array raises the runtime's null-reference error.
    void LogEvent(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurry(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurryBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurryEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventCountly(Managed::StringObject* eventName, int32_t nCount, double dSum,
                         Managed::Array<Managed::StringObject*>* args);

    static void RegisterManagedClass();
};
