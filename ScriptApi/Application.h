#pragma once
// OrvexEngine.Application: the application's state, paths, platform, scene loading, quitting,
// links, and the log callback that hands every engine log message to script handlers. Almost every
// member forwards to its native; the handler lists and their dispatch live here.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace OrvexEngine
{
struct AsyncOperation;

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    PS3 = 9,
    XBOX360 = 10,
    Android = 11,
    NaCl = 12,
    LinuxPlayer = 13,
    FlashPlayer = 15,
    WebGLPlayer = 17,
    MetroPlayerX86 = 18,
    WSAPlayerX86 = 18,
    MetroPlayerX64 = 19,
    WSAPlayerX64 = 19,
    MetroPlayerARM = 20,
    WSAPlayerARM = 20,
    WP8Player = 21,
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    PSM = 26,
    XboxOne = 27,
    SamsungTVPlayer = 28,
};

void RegisterManagedClass(LogType*);
void RegisterManagedClass(NetworkReachability*);
void RegisterManagedClass(RuntimePlatform*);

// Application.LogCallback (message, stack trace, type). Combined handlers run in the order added.
struct LogCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
    // A handler calling the static `method` (or `method` on `target`).
    static LogCallback* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
};

struct Application : Managed::ObjectHeader
{
    static void RegisterManagedClass();

    // Handlers of main-thread messages; adding one installs the engine's log hook.
    static void add_logMessageReceived(LogCallback* handler);
    static void remove_logMessageReceived(LogCallback* handler);
    // Handlers of every thread's messages; they must tolerate any thread.
    static void add_logMessageReceivedThreaded(LogCallback* handler);
    static void remove_logMessageReceivedThreaded(LogCallback* handler);
    // Replaces the one handler of this method (main-thread list, or threaded list when asked).
    static void RegisterLogCallback(LogCallback* handler);
    static void RegisterLogCallback(LogCallback* handler, bool threaded);
    // The engine's dispatch of one log message. An error in a handler leaves at once (raised).
    static void CallLogCallback(Managed::StringObject* logString, Managed::StringObject* stackTrace, LogType type,
                                bool invokedOnMainThread);
    static void SetLogCallbackDefined(bool defined, bool threaded);

    static void Quit();
    static AsyncOperation* LoadLevelAsync(Managed::StringObject* levelName);
    // Null when the scene is not in the build.
    static AsyncOperation* LoadLevelAsync(Managed::StringObject* monoLevelName, int32_t index, bool additive,
                                          bool mustCompleteNextFrame);
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static RuntimePlatform get_platform();
    static void CaptureScreenshot(Managed::StringObject* filename, int32_t superSize);
    static Managed::StringObject* get_dataPath();
    static Managed::StringObject* get_persistentDataPath();
    // No page to call into on this player: the invocation text goes to the log.
    static void ExternalCall(Managed::StringObject* functionName, Managed::Array<Managed::ObjectHeader*>* args);
    static void Internal_ExternalCall(Managed::StringObject* script);
    // "f(a, b);" with each argument as ObjectToJSString writes it.
    static Managed::StringObject* BuildInvocationForArguments(Managed::StringObject* functionName,
                                                              Managed::Array<Managed::ObjectHeader*>* args);
    static Managed::StringObject* ObjectToJSString(Managed::ObjectHeader* o);
    static void OpenURL(Managed::StringObject* url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);
    static NetworkReachability get_internetReachability();

    // The handler fields (null when empty), read as the dispatch reads them.
    static LogCallback* MainThreadHandlers();
    static LogCallback* ThreadedHandlers();
    static LogCallback* DeprecatedHandler();
    // Tests: every handler field back to null (the engine's hook stays as it is).
    static void ClearHandlersForTesting();
};
} // namespace OrvexEngine
