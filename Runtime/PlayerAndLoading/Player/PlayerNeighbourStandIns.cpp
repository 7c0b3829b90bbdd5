/*
 * Forwards the player's calls to the shell's hooks or a neighbouring service, and holds the table
 * of operations that other subsystems fill for the player. The wrappers first report their name to
 * an optional log; those that go to the shell then fetch its hooks anew, so a hook installed or
 * cleared between two calls counts from the next one.
 */
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"

#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"

namespace
{
// One table for the process, null in every entry until its owner fills it. Callers get a
// reference, so a write is seen by all of them.
PlayerLoopNeighbours s_Neighbours;
void (*s_CallLog)(const char* name) = nullptr;

// Called before the work, so the log shows the order of calls even where no hook is installed.
void Record(const char* name)
{
    if (s_CallLog != nullptr)
        s_CallLog(name);
}
} // namespace

PlayerLoopNeighbours& GetPlayerLoopNeighbours()
{
    return s_Neighbours;
}

namespace NeighbourStandIn
{
void InputEventQueueClear()
{
    Record("InputEventQueue::Clear");
    GetInputEventQueue().Clear();
}

void NativeMessageQueueDeliver()
{
    Record("NativeMessageQueue::Deliver");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.deliverNativeMessages != nullptr)
        shell.deliverNativeMessages();
}

void DeliverPlatformEvents()
{
    Record("DeliverPlatformEvents");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.deliverPendingScriptNotifications != nullptr)
        shell.deliverPendingScriptNotifications();
}

void GameCenterProcessQueue()
{
    Record("GameCenterProcessQueue");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.gameCenterProcessQueue != nullptr)
        shell.gameCenterProcessQueue();
}

void HardwareStatsReport()
{
    Record("HardwareStatsReport");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.hardwareStatsReport != nullptr)
        shell.hardwareStatsReport();
}

void ReleaseHeldWWW()
{
    Record("ReleaseHeldWWW");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.releaseHeldWWW != nullptr)
        shell.releaseHeldWWW();
}

void PlayerPrefsSync()
{
    Record("PlayerPrefs::Sync");
    // The glue installs the persistent store at start-up; before that this is the null store.
    GetPreferencesStore().Sync();
}

void ShutdownTouchInput()
{
    Record("ShutdownTouchInput");
}

void HideTouchScreenKeyboard()
{
    Record("HideTouchScreenKeyboard");
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.hideTouchScreenKeyboard != nullptr)
        shell.hideTouchScreenKeyboard();
}

void SetStandInCallLog(void (*log)(const char* name))
{
    // Holds one log at a time: a new one replaces the last.
    s_CallLog = log;
}
} // namespace NeighbourStandIn
