#include "Classes/ShellEntryTable.h"

#include "Classes/OrvexAppController.h"
#include "Classes/ShellStandIns.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <string>

namespace
{
// Texts handed out through the table stay valid until the next query of the same kind (the glue
// copies what it caches).
std::string s_BundlePath;
std::string s_DocumentsPath;
std::string s_LibraryPath;
std::string s_CachesPath;
std::string s_VendorIdentifier;
std::string s_LaunchStoryboardName;

const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

int GetDisplayCount()
{
    return DisplayManagerMainDisplay() ? 1 : 0;
}

void* GetDisplayHandle(int index)
{
    DisplayConnection* display = DisplayManagerMainDisplay();
    return index == 0 && display ? display->screen : nullptr;
}

void GetDisplaySize(void* handle, int* width, int* height)
{
    DisplayConnection* display = DisplayManagerMainDisplay();
    const bool known = display && handle == display->screen;
    *width = known ? display->screenWidth : 0;
    *height = known ? display->screenHeight : 0;
}

void GetDisplayRenderBuffers(void*, void** colour, void** depth)
{
    // No rendering surfaces until the display manager builds them.
    *colour = nullptr;
    *depth = nullptr;
}

void SetDisplayRenderingResolution(void*, int, int) {}

int CurrentOrientation()
{
    OrvexAppController* controller = GetAppController();
    return controller ? controller->interfaceOrientation() : 0;
}

const char* MachineIdentifier()
{
    return OrNull(UIKit::Device::Current().MachineIdentifier());
}

const char* SystemName()
{
    return OrNull(UIKit::Device::Current().SystemName());
}

const char* SystemVersion()
{
    return OrNull(UIKit::Device::Current().SystemVersion());
}

const char* VendorIdentifier()
{
    if (!UIKit::Device::Current().IdentifierForVendor(s_VendorIdentifier))
        return nullptr;
    return s_VendorIdentifier.c_str();
}

int ProcessorCount()
{
    return UIKit::Device::Current().ProcessorCount();
}

const char* BundlePath()
{
    s_BundlePath = Foundation::Bundle::Main().Path();
    return OrNull(s_BundlePath);
}

const char* DocumentsPath()
{
    s_DocumentsPath = Foundation::GetUserFolderPath(Foundation::UserFolder::kDocuments);
    return OrNull(s_DocumentsPath);
}

const char* LibraryPath()
{
    s_LibraryPath = Foundation::GetUserFolderPath(Foundation::UserFolder::kLibrary);
    return OrNull(s_LibraryPath);
}

const char* CachesPath()
{
    s_CachesPath = Foundation::GetUserFolderPath(Foundation::UserFolder::kCaches);
    return OrNull(s_CachesPath);
}

const char* LaunchStoryboardName()
{
    if (!Foundation::Bundle::Main().LaunchStoryboardName(s_LaunchStoryboardName))
        return nullptr;
    return s_LaunchStoryboardName.c_str();
}

bool ReadReachability(uint32_t* flags)
{
    // The kit's flag bits are the platform's, as the table's are.
    return Foundation::ReadReachabilityFlags(*flags);
}

void AddObserver(const char* name, ShellListener* listener, uint32_t method)
{
    Foundation::NotificationCenter::Default().AddObserver(
        listener, name, nullptr,
        [listener, method](const Foundation::Notification& notification)
        {
            ShellNotification delivered;
            delivered.name = notification.m_Name;
            delivered.object = notification.m_Object;
            delivered.userInfo = notification.m_UserInfo;
            DeliverShellNotification(listener, method, delivered);
        });
}

void RemoveObserver(ShellListener* listener, const char* name)
{
    if (name)
        Foundation::NotificationCenter::Default().RemoveObserver(listener, name);
    else
        Foundation::NotificationCenter::Default().RemoveObserver(listener);
}

void PostNotification(const char* name, const void* object, const void* userInfo)
{
    Foundation::NotificationCenter::Default().Post(name, object, userInfo);
}

const void* ApplicationDelegate()
{
    UIKit::Application* application = UIKit::Application::Shared();
    return application ? application->Delegate() : nullptr;
}

const void* RootViewController()
{
    OrvexAppController* controller = GetAppController();
    return controller ? controller->rootViewController() : nullptr;
}
} // namespace

ShellEntries MakeShellEntries()
{
    ShellEntries entries;
    entries.notifyGfxInited = ShellCallbackGfxInited;
    entries.notifyPresent = ShellCallbackPresent;
    entries.notifyFramerateChange = ShellCallbackFramerateChange;
    entries.selectedRenderingAPI = OrvexSelectedRenderingAPI;
    entries.getDisplayCount = GetDisplayCount;
    entries.getDisplayHandle = GetDisplayHandle;
    entries.getDisplaySize = GetDisplaySize;
    entries.getDisplayRenderBuffers = GetDisplayRenderBuffers;
    entries.setDisplayRenderingResolution = SetDisplayRenderingResolution;
    entries.currentOrientation = CurrentOrientation;
    entries.machineIdentifier = MachineIdentifier;
    entries.systemName = SystemName;
    entries.systemVersion = SystemVersion;
    entries.vendorIdentifier = VendorIdentifier;
    entries.processorCount = ProcessorCount;
    entries.bundlePath = BundlePath;
    entries.documentsPath = DocumentsPath;
    entries.libraryPath = LibraryPath;
    entries.cachesPath = CachesPath;
    entries.launchStoryboardName = LaunchStoryboardName;
    entries.readReachabilityFlags = ReadReachability;
    entries.addObserver = AddObserver;
    entries.removeObserver = RemoveObserver;
    entries.postNotification = PostNotification;
    entries.applicationDelegate = ApplicationDelegate;
    entries.rootViewController = RootViewController;

    const char* const kitNames[kShellPlatformNotificationCount] = {
        UIKit::kApplicationDidFinishLaunchingNotification,
        UIKit::kApplicationDidBecomeActiveNotification,
        UIKit::kApplicationWillResignActiveNotification,
        UIKit::kApplicationDidEnterBackgroundNotification,
        UIKit::kApplicationWillEnterForegroundNotification,
        UIKit::kApplicationWillTerminateNotification,
        UIKit::kApplicationDidReceiveMemoryWarningNotification,
        UIKit::kApplicationSignificantTimeChangeNotification,
        UIKit::kApplicationWillChangeStatusBarFrameNotification,
        UIKit::kApplicationWillChangeStatusBarOrientationNotification,
    };
    for (int i = 0; i < kShellPlatformNotificationCount; ++i)
        entries.platformNotificationNames[i] = kitNames[i];
    return entries;
}

void InstallShellEntries()
{
    SetShellEntries(MakeShellEntries());
}
