#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"

#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"

namespace
{
PlayerLoopNeighbours s_Neighbours;
void (*s_CallLog)(const char* name) = nullptr;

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
}

void NativeMessageQueueDeliver()
{
    Record("NativeMessageQueue::Deliver");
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
}

void HardwareStatsReport()
{
    Record("HardwareStatsReport");
}

void ReleaseHeldWWW()
{
    Record("ReleaseHeldWWW");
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
}

void SetStandInCallLog(void (*log)(const char* name))
{
    s_CallLog = log;
}
} // namespace NeighbourStandIn
