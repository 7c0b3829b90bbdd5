// OrvexEngine.Application: the player's application services, and the script log bridge.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Platform/UIKit/Application.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/CoroutineClasses.h"

#include <string>

namespace
{
// The iPhone player's platform identifier; the web players are 3 and 5.
constexpr int32_t kIPhonePlayerPlatform = 8;

// While this is set, CallScriptLogCallback hands messages to it and returns before touching the
// script manager, so no managed handler runs.
ScriptLogTarget g_LogTargetForTesting = nullptr;

// Delivers one message to the managed CallLogCallback. The calling thread must already be attached
// to the runtime; ScriptLogBridge sees to that before either of its calls.
void CallScriptLogCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    if (g_LogTargetForTesting != nullptr)
    {
        // The target gets the same four values, in the same order, that the managed method would
        // get, including the thread flag.
        g_LogTargetForTesting(message, stackTrace, logType, CurrentThreadIsMainThread());
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    // With no manager or no root domain there is nothing to invoke, so the message is dropped
    // quietly. Logging that failure here could come back through this same bridge.
    if (manager == nullptr || ScriptingGetRootDomain() == nullptr)
        return;
    const ScriptingMethodEntry& method = manager->GetCommonClasses().application_CallLogCallback;
    if (!method)
        return;
    // Arguments are positional: they must be added in the order of the managed parameters, which
    // are logString, stackTrace, type and invokedOnMainThread.
    ScriptingInvocation invocation(method.method);
    invocation.m_Arguments.AddString(message.c_str());
    invocation.m_Arguments.AddString(stackTrace.c_str());
    // The number is passed on without mapping, so 2 reaches the script as LogType::Warning and 4
    // as LogType::Exception.
    invocation.m_Arguments.AddInt(logType);
    // Evaluated on the thread that logged the message. It has to be taken here, because the
    // managed side relies on this flag to know which thread it was called on.
    invocation.m_Arguments.AddBoolean(CurrentThreadIsMainThread());
    invocation.InvokeSimple();
}
} // namespace

// The target stays in place until the next call; passing null brings back delivery to the managed
// method.
void SetScriptLogTargetForTesting(ScriptLogTarget target)
{
    g_LogTargetForTesting = target;
}

// Application_SetLogCallbackDefined installs this as the engine's log hook, also for threaded
// logging, so it may run on a thread the runtime has not seen before. Such a thread is attached
// just for the one message.
void ScriptLogBridge(const std::string& message, const std::string& stackTrace, int logType)
{
    // Only attached threads may run managed code. An attached thread calls directly: a scope would
    // detach it (its owner's attachment) at its end.
    if (ScriptingThreadCurrent() != nullptr)
    {
        CallScriptLogCallback(message, stackTrace, logType);
        return;
    }
    // The delivery at the end of the function must stay within the lifetime of this object, since
    // the thread counts as attached only until it is destroyed.
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    // The runtime's thread table is full: the message does not reach the script.
    if (ScriptingThreadCurrent() == nullptr)
        return;
    CallScriptLogCallback(message, stackTrace, logType);
}

void Application_Quit()
{
    // Quitting is only requested here: a flag is set and control returns to the script. Without an
    // input manager the call does nothing.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

// Returns the managed wrapper of the queued load, or null. The operation arrives with a reference
// that this function owns and must give up once the wrapper exists.
ScriptingObjectPtr Application_LoadLevelAsync(ScriptingStringPtr levelName, int32_t index, bool additive,
                                              bool mustCompleteNextFrame)
{
    // Resolves, logs a level that is not in the build, and queues the unused-asset collection
    // behind a single (non-additive) load.
    LoadLevelOperation* operation =
        LoadLevelAsync(ScriptingStringToCpp(levelName), index, additive, mustCompleteNextFrame);
    // No operation was created, so there is nothing to wrap and no reference to release; the
    // script sees null.
    if (operation == nullptr)
        return nullptr;
    // Wrapping has to come before the release. In the opposite order the last reference could go
    // while the wrapper is still being made.
    ScriptingObjectPtr wrapper = OrvexEngine::AsyncOperation::Wrap(operation);
    // The wrapper holds its own reference now.
    operation->Release();
    return wrapper;
}

bool Application_get_isPlaying()
{
    return IsWorldPlaying();
}

bool Application_get_isEditor()
{
    return false;
}

bool Application_get_isWebPlayer()
{
    // Worked out from the platform constant: 8 is neither 3 nor 5, so the result is false.
    return kIPhonePlayerPlatform == 3 || kIPhonePlayerPlatform == 5;
}

int32_t Application_get_platform()
{
    return kIPhonePlayerPlatform;
}

void Application_CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize)
{
    QueueScreenshot(ScriptingStringToCpp(fileName), superSize);
}

ScriptingStringPtr Application_get_dataPath()
{
    return ScriptingStringFromStdString(GetDataPath());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ScriptingStringFromStdString(GetPersistentDataPath());
}

// An invocation text such as "f(a, b);" ends up in the log as "External Call: f(a, b);". Nothing
// is returned to the script.
void Application_Internal_ExternalCall(ScriptingStringPtr script)
{
    // No host page on this player: the call is only reported.
    const std::string text = "External Call: " + ScriptingStringToCpp(script);
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogPlain, 0);
}

void Application_OpenURL(ScriptingStringPtr url)
{
    // Without a shared application object the request is ignored. The converted string is a
    // temporary that lives until this statement ends, so its character pointer is valid only
    // during the OpenURL call.
    if (UIKit::Application* application = UIKit::Application::Shared())
        application->OpenURL(ScriptingStringToCpp(url).c_str());
}

int32_t Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_set_targetFrameRate(int32_t rate)
{
    SetTargetFrameRate(rate);
}

void Application_SetLogCallbackDefined(bool defined, bool threaded)
{
    // A false `defined` passes null for the hook that `threaded` selects. For example, (false,
    // true) becomes SetLogCallback(nullptr, true).
    SetLogCallback(defined ? &ScriptLogBridge : nullptr, threaded);
}

int32_t Application_get_internetReachability()
{
    return GetInternetReachability();
}

// Binds each managed method name to its native function. The names carry no parameter list, so
// LoadLevelAsync stands for the overload whose four parameters match the native one, not for the
// overload taking just a level name.
void RegisterApplicationInternalCalls()
{
    AddInternalCall("OrvexEngine.Application::Quit", &Application_Quit);
    AddInternalCall("OrvexEngine.Application::LoadLevelAsync", &Application_LoadLevelAsync);
    AddInternalCall("OrvexEngine.Application::get_isPlaying", &Application_get_isPlaying);
    AddInternalCall("OrvexEngine.Application::get_isEditor", &Application_get_isEditor);
    AddInternalCall("OrvexEngine.Application::get_isWebPlayer", &Application_get_isWebPlayer);
    AddInternalCall("OrvexEngine.Application::get_platform", &Application_get_platform);
    AddInternalCall("OrvexEngine.Application::CaptureScreenshot", &Application_CaptureScreenshot);
    AddInternalCall("OrvexEngine.Application::get_dataPath", &Application_get_dataPath);
    AddInternalCall("OrvexEngine.Application::get_persistentDataPath", &Application_get_persistentDataPath);
    AddInternalCall("OrvexEngine.Application::Internal_ExternalCall", &Application_Internal_ExternalCall);
    AddInternalCall("OrvexEngine.Application::OpenURL", &Application_OpenURL);
    AddInternalCall("OrvexEngine.Application::get_targetFrameRate", &Application_get_targetFrameRate);
    AddInternalCall("OrvexEngine.Application::set_targetFrameRate", &Application_set_targetFrameRate);
    AddInternalCall("OrvexEngine.Application::SetLogCallbackDefined", &Application_SetLogCallbackDefined);
    AddInternalCall("OrvexEngine.Application::get_internetReachability", &Application_get_internetReachability);
}
