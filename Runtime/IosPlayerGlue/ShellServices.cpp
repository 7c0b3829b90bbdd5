#include "Runtime/IosPlayerGlue/ShellServices.h"

#include "Runtime/IosPlayerGlue/ShellEntries.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/xattr.h>

const char* const kNoBackupAttributeName = "user.com.apple.MobileBackup";

const char* const kOrvexDidReceiveLocalNotification = "kOrvexDidReceiveLocalNotification";
const char* const kOrvexDidReceiveRemoteNotification = "kOrvexDidReceiveRemoteNotification";
const char* const kOrvexDidRegisterForRemoteNotificationsWithDeviceToken =
    "kOrvexDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOrvexDidFailToRegisterForRemoteNotificationsWithError =
    "kOrvexDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOrvexOnOpenURL = "kOrvexOnOpenURL";

namespace
{
// A private copy of a platform answer, made once; "none" stays none and is asked again.
struct CachedText
{
    std::string text;
    bool filled = false;

    const char* Get(const char* (*query)())
    {
        if (!filled && query != nullptr)
        {
            if (const char* answer = query())
            {
                text = answer;
                filled = true;
            }
        }
        return filled ? text.c_str() : nullptr;
    }
};

CachedText g_BundlePath, g_DocumentsPath, g_LibraryPath, g_CachesPath;
CachedText g_VendorIdentifier, g_SystemName, g_SystemVersion, g_MachineIdentifier;
// The second cache on top of the vendor identifier.
CachedText g_DeviceUniqueIdentifier;
int g_ProcessorCount = -1;
int g_DeviceGeneration = 0;
float g_ScreenDPI = -1.0f;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The decimal number after the prefix; a non-number reads as 0.
int NumberAfter(const char* text, const char* prefix)
{
    return std::atoi(text + std::strlen(prefix));
}

const char* VendorIdentifierForUniqueId()
{
    return QueryVendorIdentifier();
}

void RegisterFor(ShellListener* listener, const char* name, ShellListenerMethod method)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.addObserver != nullptr && ListenerRespondsTo(listener, method))
        shell.addObserver(name, listener, method);
}

void RegisterFor(ShellListener* listener, ShellPlatformNotification which, ShellListenerMethod method)
{
    RegisterFor(listener, GetShellPlatformNotificationName(which), method);
}
} // namespace

const char* QueryBundlePath()
{
    return g_BundlePath.Get(GetShellEntries().bundlePath);
}

const char* QueryDocumentsPath()
{
    return g_DocumentsPath.Get(GetShellEntries().documentsPath);
}

const char* QueryLibraryPath()
{
    return g_LibraryPath.Get(GetShellEntries().libraryPath);
}

const char* QueryCachesPath()
{
    return g_CachesPath.Get(GetShellEntries().cachesPath);
}

const char* const* QuerySystemFontFolders()
{
    static const char* const kFolders[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                           "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra", nullptr};
    return kFolders;
}

std::string GetDocumentsDirectory()
{
    const char* path = QueryDocumentsPath();
    return path != nullptr ? std::string(path) : std::string();
}

std::string GetCachesDirectory()
{
    const char* path = QueryCachesPath();
    return path != nullptr ? std::string(path) : std::string();
}

bool SetFileNoBackupFlag(const char* path, bool flag)
{
    if (path == nullptr)
        return false;
    if (flag)
    {
        const unsigned char value = 1;
        return setxattr(path, kNoBackupAttributeName, &value, 1, 0) == 0;
    }
    return removexattr(path, kNoBackupAttributeName) == 0;
}

const char* QueryVendorIdentifier()
{
    return g_VendorIdentifier.Get(GetShellEntries().vendorIdentifier);
}

const char* QueryDeviceUniqueIdentifier()
{
    return g_DeviceUniqueIdentifier.Get(&VendorIdentifierForUniqueId);
}

const char* QuerySystemName()
{
    return g_SystemName.Get(GetShellEntries().systemName);
}

const char* QuerySystemVersion()
{
    return g_SystemVersion.Get(GetShellEntries().systemVersion);
}

const char* QueryMachineIdentifier()
{
    return g_MachineIdentifier.Get(GetShellEntries().machineIdentifier);
}

int QueryProcessorCount()
{
    if (g_ProcessorCount > 0)
        return g_ProcessorCount;
    const ShellEntries& shell = GetShellEntries();
    const int count = shell.processorCount != nullptr ? shell.processorCount() : -1;
    if (count > 0)
        g_ProcessorCount = count;
    return count;
}

int DeviceGenerationFromMachineIdentifier(const char* m)
{
    if (m == nullptr)
        return kDeviceGenerationUnknown;
    // The first rule that matches wins.
    if (std::strcmp(m, "iPhone2,1") == 0)
        return iPhone3GS;
    if (StartsWith(m, "iPhone3,"))
        return iPhone4;
    if (StartsWith(m, "iPhone4,"))
        return iPhone4S;
    if (StartsWith(m, "iPhone5,"))
        return NumberAfter(m, "iPhone5,") < 3 ? iPhone5 : iPhone5C;
    if (StartsWith(m, "iPhone6,"))
        return iPhone5S;
    if (StartsWith(m, "iPhone7,2"))
        return iPhone6;
    if (StartsWith(m, "iPhone7,1"))
        return iPhone6Plus;
    if (std::strcmp(m, "iPod4,1") == 0)
        return iPodTouch4Gen;
    if (StartsWith(m, "iPod5,"))
        return iPodTouch5Gen;
    if (StartsWith(m, "iPad2,"))
        return NumberAfter(m, "iPad2,") < 5 ? iPad2Gen : iPadMini1Gen;
    if (StartsWith(m, "iPad3,"))
        return NumberAfter(m, "iPad3,") < 4 ? iPad3Gen : iPad4Gen;
    if (StartsWith(m, "iPad4,"))
    {
        const int n = NumberAfter(m, "iPad4,");
        return n < 4 ? iPadAir1 : (n <= 6 ? iPadMini2Gen : iPadMini3Gen);
    }
    if (StartsWith(m, "iPad5,") && NumberAfter(m, "iPad5,") >= 3)
        return iPadAir2;
    if (StartsWith(m, "iPhone"))
        return iPhoneUnknown;
    if (StartsWith(m, "iPad"))
        return iPadUnknown;
    if (StartsWith(m, "iPod"))
        return iPodTouchUnknown;
    return kDeviceGenerationUnknown;
}

float ScreenDPIForGeneration(int generation)
{
    switch (generation)
    {
    case iPhone3GS:
    case iPadMini1Gen:
        return 163.0f;
    case iPad2Gen:
        return 132.0f;
    case iPad3Gen:
    case iPad4Gen:
    case iPadAir1:
    case iPadAir2:
    case iPadUnknown:
        return 264.0f;
    case iPhone6Plus:
        return 401.0f;
    case iPhone4:
    case iPodTouch4Gen:
    case iPhone4S:
    case iPhone5:
    case iPodTouch5Gen:
    case iPhone5C:
    case iPhone5S:
    case iPadMini2Gen:
    case iPhone6:
    case iPadMini3Gen:
    case iPhoneUnknown:
    case iPodTouchUnknown:
        return 326.0f;
    default:
        return -1.0f;
    }
}

int QueryDeviceGeneration()
{
    if (g_DeviceGeneration == 0)
        g_DeviceGeneration = DeviceGenerationFromMachineIdentifier(QueryMachineIdentifier());
    return g_DeviceGeneration;
}

float QueryScreenDPI()
{
    if (g_ScreenDPI >= 0.0f)
        return g_ScreenDPI;
    const float dpi = ScreenDPIForGeneration(QueryDeviceGeneration());
    if (dpi >= 0.0f)
        g_ScreenDPI = dpi;
    return g_ScreenDPI;
}

int QueryMediaAuthorizationStatus(int mediaKind)
{
    if (mediaKind != 1 && mediaKind != 2)
        return 2;
    // The platform has no authorization query: the older systems' answer.
    return 1;
}

void ResetShellServiceCaches()
{
    for (CachedText* cache : {&g_BundlePath, &g_DocumentsPath, &g_LibraryPath, &g_CachesPath, &g_VendorIdentifier,
                              &g_SystemName, &g_SystemVersion, &g_MachineIdentifier, &g_DeviceUniqueIdentifier})
        *cache = CachedText();
    g_ProcessorCount = -1;
    g_DeviceGeneration = 0;
    g_ScreenDPI = -1.0f;
}

void PostAppNotification(const char* name, const void* userInfo)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.postNotification == nullptr)
        return;
    const void* delegate = shell.applicationDelegate != nullptr ? shell.applicationDelegate() : nullptr;
    shell.postNotification(name, delegate, userInfo);
}

void PostViewNotification(const char* name)
{
    const ShellEntries& shell = GetShellEntries();
    if (shell.postNotification == nullptr)
        return;
    const void* root = shell.rootViewController != nullptr ? shell.rootViewController() : nullptr;
    shell.postNotification(name, root, nullptr);
}

void RegisterAppLifecycleListener(ShellListener* listener)
{
    RegisterFor(listener, kShellDidFinishLaunchingNotification, kListenerDidFinishLaunching);
    RegisterFor(listener, kShellDidBecomeActiveNotification, kListenerDidBecomeActive);
    RegisterFor(listener, kShellWillResignActiveNotification, kListenerWillResignActive);
    RegisterFor(listener, kShellDidEnterBackgroundNotification, kListenerDidEnterBackground);
    RegisterFor(listener, kShellWillEnterForegroundNotification, kListenerWillEnterForeground);
    RegisterFor(listener, kShellWillTerminateNotification, kListenerWillTerminate);
}

void RegisterAppDelegateListener(ShellListener* listener)
{
    RegisterAppLifecycleListener(listener);
    RegisterFor(listener, kOrvexDidRegisterForRemoteNotificationsWithDeviceToken,
                kListenerDidRegisterForRemoteNotificationsWithDeviceToken);
    RegisterFor(listener, kOrvexDidFailToRegisterForRemoteNotificationsWithError,
                kListenerDidFailToRegisterForRemoteNotificationsWithError);
    RegisterFor(listener, kOrvexDidReceiveRemoteNotification, kListenerDidReceiveRemoteNotification);
    RegisterFor(listener, kOrvexDidReceiveLocalNotification, kListenerDidReceiveLocalNotification);
    RegisterFor(listener, kOrvexOnOpenURL, kListenerOnOpenURL);
    RegisterFor(listener, kShellDidReceiveMemoryWarningNotification, kListenerApplicationDidReceiveMemoryWarning);
    RegisterFor(listener, kShellSignificantTimeChangeNotification, kListenerApplicationSignificantTimeChange);
    RegisterFor(listener, kShellWillChangeStatusBarFrameNotification, kListenerApplicationWillChangeStatusBarFrame);
    RegisterFor(listener, kShellWillChangeStatusBarOrientationNotification,
                kListenerApplicationWillChangeStatusBarOrientation);
}

uint32_t RenderPluginDelegate::RespondsTo() const
{
    return kListenerMainDisplayInited;
}

void RenderPluginDelegate::MainDisplayInited(void* surface)
{
    m_MainDisplaySurface = surface;
    RegisterAppLifecycleListener(this);
}

uint32_t RenderPluginArrayDelegate::RespondsTo() const
{
    return kListenerMainDisplayInited | kListenerOnBeforeMainDisplaySurfaceRecreate |
           kListenerOnAfterMainDisplaySurfaceRecreate | kListenerOnFrameResolved | kListenerDidBecomeActive |
           kListenerWillResignActive | kListenerDidEnterBackground | kListenerWillEnterForeground |
           kListenerWillTerminate;
}

void RenderPluginArrayDelegate::MainDisplayInited(void* surface)
{
    RenderPluginDelegate::MainDisplayInited(surface);
    for (ShellListener* element : m_DelegateArray)
        SendMainDisplayInited(element, surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(void* params)
{
    for (ShellListener* element : m_DelegateArray)
        SendOnBeforeMainDisplaySurfaceRecreate(element, params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    for (ShellListener* element : m_DelegateArray)
        SendOnAfterMainDisplaySurfaceRecreate(element);
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    for (ShellListener* element : m_DelegateArray)
        SendOnFrameResolved(element);
}

void RenderPluginArrayDelegate::DidBecomeActive(const ShellNotification& n)
{
    for (ShellListener* element : m_DelegateArray)
        DeliverShellNotification(element, kListenerDidBecomeActive, n);
}

void RenderPluginArrayDelegate::WillResignActive(const ShellNotification& n)
{
    for (ShellListener* element : m_DelegateArray)
        DeliverShellNotification(element, kListenerWillResignActive, n);
}

void RenderPluginArrayDelegate::DidEnterBackground(const ShellNotification& n)
{
    for (ShellListener* element : m_DelegateArray)
        DeliverShellNotification(element, kListenerDidEnterBackground, n);
}

void RenderPluginArrayDelegate::WillEnterForeground(const ShellNotification& n)
{
    for (ShellListener* element : m_DelegateArray)
        DeliverShellNotification(element, kListenerWillEnterForeground, n);
}

void RenderPluginArrayDelegate::WillTerminate(const ShellNotification& n)
{
    for (ShellListener* element : m_DelegateArray)
        DeliverShellNotification(element, kListenerWillTerminate, n);
}
