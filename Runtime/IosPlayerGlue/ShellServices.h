#pragma once
// Shell services: the application's folders, the backup-exclusion attribute, device facts
// (model, generation, screen density, processor count, vendor identifier, system name and
// version), notification posting, lifecycle listeners and the render plugin delegates. Values
// that do not change during a run are read from the shell-entry table on first use and cached for
// the life of the process (main thread; no locks).

#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <string>
#include <utility>
#include <vector>

// Device generations, the scripting API's numbering.
enum DeviceGeneration : int
{
    kDeviceGenerationUnknown = 0,
    iPhone3G = 2,
    iPhone3GS = 3,
    iPodTouch1Gen = 4,
    iPodTouch2Gen = 5,
    iPodTouch3Gen = 6,
    iPad1Gen = 7,
    iPhone4 = 8,
    iPodTouch4Gen = 9,
    iPad2Gen = 10,
    iPhone4S = 11,
    iPad3Gen = 12,
    iPhone5 = 13,
    iPodTouch5Gen = 14,
    iPadMini1Gen = 15,
    iPad4Gen = 16,
    iPhone5C = 17,
    iPhone5S = 18,
    iPadAir1 = 19,
    iPad5Gen = 19,
    iPadMini2Gen = 20,
    iPhone6 = 21,
    iPhone6Plus = 22,
    iPadMini3Gen = 23,
    iPadAir2 = 24,
    iPhoneUnknown = 10001,
    iPadUnknown = 10002,
    iPodTouchUnknown = 10003,
};

// --- Paths (cached UTF-8; null when the platform gives none) ---
const char* QueryBundlePath();
const char* QueryDocumentsPath();
const char* QueryLibraryPath();
const char* QueryCachesPath();
// The system font folders, ended by null.
const char* const* QuerySystemFontFolders();
// The engine's folders as engine strings (empty when unknown).
std::string GetDocumentsDirectory();
std::string GetCachesDirectory();

// Sets (flag) or removes the exclude-from-backup attribute "user.com.apple.MobileBackup" (one
// byte 1); Linux takes only namespaced attribute names. True when the system call succeeded.
bool SetFileNoBackupFlag(const char* path, bool flag);
extern const char* const kNoBackupAttributeName;

// --- Device facts ---
const char* QueryVendorIdentifier();
const char* QueryDeviceUniqueIdentifier();
const char* QuerySystemName();
const char* QuerySystemVersion();
const char* QueryMachineIdentifier();
int QueryProcessorCount();
// Computed once from the machine identifier; a 0 is recomputed on the next call.
int QueryDeviceGeneration();
// The screen density; -1.0 (looked up again next time) for an unknown generation.
float QueryScreenDPI();
// (1 video, 2 audio) -> 0 not determined, 1 authorized, 2 denied; no capture device on this
// platform asks, so video and audio answer 1 and other kinds 2.
int QueryMediaAuthorizationStatus(int mediaKind);

// The generation table and the density table on their own (for any machine identifier).
int DeviceGenerationFromMachineIdentifier(const char* machine);
// The density of a generation; -1.0 for generations without one.
float ScreenDPIForGeneration(int generation);

// Forgets every cache (tests switch the shell-entry table between cases).
void ResetShellServiceCaches();

// --- Notifications and listeners ---
// Posts with the application delegate as object.
void PostAppNotification(const char* name, const void* userInfo);
// Posts with the root view controller as object and no user info.
void PostViewNotification(const char* name);
// The six lifecycle notifications, for each method the object implements.
void RegisterAppLifecycleListener(ShellListener* listener);
// The lifecycle, then the shell's forwarded events and the platform's application notifications.
void RegisterAppDelegateListener(ShellListener* listener);

// Notification names posted by the shell.
extern const char* const kOrvexDidReceiveLocalNotification;
extern const char* const kOrvexDidReceiveRemoteNotification;
extern const char* const kOrvexDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOrvexDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kOrvexOnOpenURL;

// --- Render plugin delegates ---
// Follows the main display: MainDisplayInited stores the surface record and registers the
// delegate for the lifecycle. Subclasses add to RespondsTo.
class RenderPluginDelegate : public ShellListener
{
public:
    uint32_t RespondsTo() const override;
    void MainDisplayInited(void* surface) override;
    void* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    void* m_MainDisplaySurface = nullptr;
};

// Forwards every display and lifecycle message to the delegates of its array that implement it,
// in array order (not owned).
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    uint32_t RespondsTo() const override;
    void MainDisplayInited(void* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(void* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const ShellNotification& notification) override;
    void WillResignActive(const ShellNotification& notification) override;
    void DidEnterBackground(const ShellNotification& notification) override;
    void WillEnterForeground(const ShellNotification& notification) override;
    void WillTerminate(const ShellNotification& notification) override;

    std::vector<ShellListener*>& delegateArray() { return m_DelegateArray; }
    void setDelegateArray(std::vector<ShellListener*> delegates) { m_DelegateArray = std::move(delegates); }

private:
    std::vector<ShellListener*> m_DelegateArray;
};
