#pragma once
// Small platform services of the player glue: view-controller notifications for listeners, the
// launch storyboard name, internet reachability, the system font folders, the device generation,
// the backup-exclusion flag for the local file system, and the player's two empty hooks. Main
// thread only (the clock, GetTimeSinceStartup, lives in Runtime/PlatformServices).

#include <cstdint>

class ShellListener;

// Notification names the view controllers post.
extern const char* const kOrvexViewDidDisappear;
extern const char* const kOrvexViewWillDisappear;
extern const char* const kOrvexViewDidAppear;
extern const char* const kOrvexViewWillAppear;
extern const char* const kOrvexInterfaceWillChangeOrientation;
extern const char* const kOrvexInterfaceDidChangeOrientation;

// Subscribes the listener to each of the six view-controller notifications it implements.
void RegisterViewControllerListener(ShellListener* listener);
// Removes it from all six names.
void UnregisterViewControllerListener(ShellListener* listener);

// "UILaunchStoryboardName", read once and copied; null when absent.
const char* GetLaunchStoryboardName();
// 0 not reachable, 1 through the carrier data network, 2 through a local area network.
int GetInternetReachability();
// Reachability from a flag set (the rule on its own).
int InternetReachabilityFromFlags(uint32_t flags);
const char* const* GetSystemFontFolders();
int GetDeviceGeneration();
// With mask bit 0 or 3: sets (value bit 0 or 3) or removes the backup-exclusion attribute and
// answers whether that succeeded; any other mask answers true and does nothing.
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t value);

// Empty on this platform; each answers its argument.
int PlayerPauseResumedHook(int value);
int PlayerFocusLostHook(int value);

// Forgets the cached storyboard name (tests).
void ResetPlayerPlatformServiceCaches();
