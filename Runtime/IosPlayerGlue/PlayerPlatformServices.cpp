/*
 * Answers small platform questions for the engine through the shell's entry table and query
 * functions, and ties listeners to the view controllers' notifications. One table pairs
 * notification names with listener methods; subscribing and unsubscribing both walk it, which
 * keeps the two in step. A null shell entry is tolerated: nothing is subscribed, no storyboard is
 * reported, the network counts as not reachable. The storyboard name is the one answer kept
 * between calls, until the reset function clears it.
 */
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"

#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <string>

const char* const kOrvexViewDidDisappear = "kOrvexViewDidDisappear";
const char* const kOrvexViewWillDisappear = "kOrvexViewWillDisappear";
const char* const kOrvexViewDidAppear = "kOrvexViewDidAppear";
const char* const kOrvexViewWillAppear = "kOrvexViewWillAppear";
const char* const kOrvexInterfaceWillChangeOrientation = "kOrvexInterfaceWillChangeOrientation";
const char* const kOrvexInterfaceDidChangeOrientation = "kOrvexInterfaceDidChangeOrientation";

namespace
{
struct ViewNotification
{
    // Address of the name constant rather than its text, hence the extra dereference where the
    // table is walked.
    const char* const* name;
    ShellListenerMethod method;
};

const ViewNotification kViewNotifications[] = {
    {&kOrvexViewDidDisappear, kListenerViewDidDisappear},
    {&kOrvexViewWillDisappear, kListenerViewWillDisappear},
    {&kOrvexViewDidAppear, kListenerViewDidAppear},
    {&kOrvexViewWillAppear, kListenerViewWillAppear},
    {&kOrvexInterfaceWillChangeOrientation, kListenerInterfaceWillChangeOrientation},
    {&kOrvexInterfaceDidChangeOrientation, kListenerInterfaceDidChangeOrientation},
};

bool g_StoryboardRead = false;
bool g_StoryboardPresent = false;
std::string g_Storyboard;
} // namespace

void RegisterViewControllerListener(ShellListener* listener)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.addObserver == nullptr)
        return;
    for (const ViewNotification& entry : kViewNotifications)
        if (ListenerRespondsTo(listener, entry.method))
            shell.addObserver(*entry.name, listener, entry.method);
}

void UnregisterViewControllerListener(ShellListener* listener)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.removeObserver == nullptr)
        return;
    for (const ViewNotification& entry : kViewNotifications)
        shell.removeObserver(listener, *entry.name);
}

const char* GetLaunchStoryboardName()
{
    // Read once; an absent key is not looked up again.
    if (!g_StoryboardRead)
    {
        // Set before the lookup, so a null shell entry is remembered as "absent" too: the entries
        // must be in place before the first call.
        g_StoryboardRead = true;
        const ShellEntries& shell = GetShellEntries();
        if (const char* name = shell.launchStoryboardName != nullptr ? shell.launchStoryboardName() : nullptr)
        {
            g_Storyboard = name;
            g_StoryboardPresent = true;
        }
    }
    // The pointer leads into g_Storyboard and is good until ResetPlayerPlatformServiceCaches
    // clears it.
    return g_StoryboardPresent ? g_Storyboard.c_str() : nullptr;
}

int InternetReachabilityFromFlags(uint32_t flags)
{
    if ((flags & kShellReachabilityReachable) == 0)
        return 0;
    // A link that still has to be brought up counts as no network, except on the carrier:
    // reachable + connection required gives 0, the same with the WWAN flag gives 1.
    if ((flags & kShellReachabilityConnectionRequired) != 0 && (flags & kShellReachabilityIsWWAN) == 0)
        return 0;
    if ((flags & kShellReachabilityIsWWAN) != 0)
        return 1;
    return 2;
}

int GetInternetReachability()
{
    const ShellEntries& shell = GetShellEntries();
    uint32_t flags = 0;
    if (shell.readReachabilityFlags == nullptr || !shell.readReachabilityFlags(&flags))
        return 0;
    return InternetReachabilityFromFlags(flags);
}

const char* const* GetSystemFontFolders()
{
    return QuerySystemFontFolders();
}

int GetDeviceGeneration()
{
    return QueryDeviceGeneration();
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t value)
{
    // 9 is bits 0 and 3, and either stands for the same attribute: mask 1 with value 8 sets it,
    // mask 8 with value 0 removes it.
    if ((mask & 9u) == 0)
        return true;
    return SetFileNoBackupFlag(path, (value & 9u) != 0);
}

int PlayerPauseResumedHook(int value)
{
    return value;
}

int PlayerFocusLostHook(int value)
{
    return value;
}

void ResetPlayerPlatformServiceCaches()
{
    g_StoryboardRead = false;
    g_StoryboardPresent = false;
    g_Storyboard.clear();
}
