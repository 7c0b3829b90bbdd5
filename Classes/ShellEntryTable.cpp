/*
 * Builds the table of functions through which the engine's glue reaches the shell, and installs it
 * with SetShellEntries. Most entries are thin adapters that ask the kit's device, bundle,
 * application or notification centre at the moment of the call, so they also answer before the
 * application or the controller exists, with null, zero or false. Text answers are pointers into
 * strings kept here, which the next query of the same kind overwrites. The documents folder can be
 * redirected, and the setters for that share one override string with the DocumentsPath entry.
 */
#include "Classes/ShellEntryTable.h"

#include "Classes/OrvexAppController.h"
#include "Classes/ShellStandIns.h"
#include "Classes/Orvex/CameraCapture.h"
#include "Classes/UI/OrvexViewControllerBase.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Texts handed out through the table stay valid until the next query of the same kind (the glue
// copies what it caches).
std::string s_BundlePath;
std::string s_DocumentsPath;
// While not empty, this replaces the user's documents folder in DocumentsPath. It is kept apart
// from s_DocumentsPath, which holds the last answer and becomes empty when the folder cannot be
// made.
std::string s_DocumentsOverride;
std::string s_LibraryPath;
std::string s_CachesPath;
std::string s_VendorIdentifier;
std::string s_LaunchStoryboardName;

// The result points into the text itself, so the string passed in has to outlive the caller's use
// of it. Empty text becomes null, which gives the glue a single form of "no answer".
const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// The index-th screen of the platform's list that has a display connection.
void* GetDisplayHandle(int index)
{
    // Counts only the screens that pass IsDisplayAvailable, because && skips the increment for the
    // others. With screens A (connected), B (not connected) and C (connected), index 1 gives C: A
    // raises found to 1, B leaves it, C matches. A negative index or one past the last connected
    // screen gives null.
    int found = 0;
    for (UIKit::Screen* screen : UIKit::Screen::Screens())
        if (IsDisplayAvailable(screen) && found++ == index)
            return screen;
    return nullptr;
}

// The screen size of the display's connection, without activating it: the start-up resolution
// is asked for before the main display has a surface.
void GetDisplayScreenSize(void* display, int* width, int* height)
{
    // Exists is asked first so that Instance is not called while there is no manager. No manager
    // or no connection gives 0 by 0, and fractions of a size are cut off, not rounded.
    const DisplayConnection* connection =
        DisplayManager::Exists() ? DisplayManager::Instance()->display(static_cast<UIKit::Screen*>(display)) : nullptr;
    *width = connection ? static_cast<int>(connection->screenSize().width) : 0;
    *height = connection ? static_cast<int>(connection->screenSize().height) : 0;
}

void GetDisplayRenderBufferPointers(void* display, void** colour, void** depth)
{
    // Typed locals are needed because a void** cannot stand in for a RenderSurfaceBase**. They
    // start as null, so a buffer the call does not fill is reported as null.
    RenderSurfaceBase* c = nullptr;
    RenderSurfaceBase* d = nullptr;
    // A null output pointer means the caller does not want that buffer, and the null is passed on
    // in place of the local's address.
    GetDisplayRenderBuffers(display, colour ? &c : nullptr, depth ? &d : nullptr);
    if (colour)
        *colour = c;
    if (depth)
        *depth = d;
}

int CurrentOrientation()
{
    // Before the controller exists the answer is 0, the platform's value for an unknown
    // orientation.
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
    // The device's own yes or no decides here, not emptiness as in OrNull: after a yes the text is
    // handed out even if it is empty.
    if (!UIKit::Device::Current().IdentifierForVendor(s_VendorIdentifier))
        return nullptr;
    return s_VendorIdentifier.c_str();
}

int ProcessorCount()
{
    return UIKit::Device::Current().ProcessorCount();
}

std::string s_ProcessorName;

const char* ProcessorName()
{
    if (!UIKit::Device::Current().ProcessorName(s_ProcessorName))
        return nullptr;
    return s_ProcessorName.c_str();
}

bool PhysicalMemoryBytes(uint64_t* bytes)
{
    return UIKit::Device::Current().PhysicalMemory(*bytes);
}

// The order of the counts is part of the contract: free, active, inactive, wired. They are pages,
// not bytes, so 1000 free pages of 16384 bytes mean 16384000 bytes. On false the outputs are left
// untouched.
bool HostPageStatistics(uint64_t pageCounts[4], uint64_t* pageSize)
{
    UIKit::HostMemoryStatistics statistics;
    if (!UIKit::Device::Current().HostStatistics(statistics))
        return false;
    pageCounts[0] = statistics.m_FreePages;
    pageCounts[1] = statistics.m_ActivePages;
    pageCounts[2] = statistics.m_InactivePages;
    pageCounts[3] = statistics.m_WiredPages;
    *pageSize = statistics.m_PageSize;
    return true;
}

// The idle timer is the shared application's; without one (before the main loop) it runs.
bool IdleTimerDisabled()
{
    UIKit::Application* application = UIKit::Application::Shared();
    return application ? application->IdleTimerDisabled() : false;
}

void SetIdleTimerDisabled(bool disabled)
{
    // Without a shared application the request is dropped and not remembered; a caller that asks
    // too early has to ask again.
    if (UIKit::Application* application = UIKit::Application::Shared())
        application->SetIdleTimerDisabled(disabled);
}

const char* BundlePath()
{
    s_BundlePath = Foundation::Bundle::Main().Path();
    return OrNull(s_BundlePath);
}

// The folder with its parents; a folder that cannot be made answers false, with errno set.
bool MakeFolders(const std::string& folder)
{
    // The search starts at 1 to skip a leading slash, since there is no folder name before it. For
    // "/a/b/c" the loop makes "/a" and "/a/b", and the last part is made after it. Parents that
    // already exist are accepted through EEXIST.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    {
        const std::string parent = folder.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // EEXIST from mkdir only says that the name is taken, perhaps by a plain file, so the type is
    // checked as well. stat follows links, so a link to a folder passes.
    if (stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
    {
        // stat succeeded and set no error, so errno is filled in by hand for SetShellOutputFolder
        // to turn into its reason.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// Whether a file can be made in the folder (a read-only mount or a folder without the write right
// says no, though the folder exists); errno tells why not.
bool FolderTakesFiles(const std::string& folder)
{
    const std::string probe = folder + "/.orvex-write-check-" + std::to_string(getpid());
    // O_EXCL makes open fail on a name that already exists, so the unlink below can only remove
    // the file made here. The process id keeps two players probing the same folder from colliding.
    const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0)
        return false;
    close(descriptor);
    unlink(probe.c_str());
    return true;
}

const char* DocumentsPath()
{
    if (!s_DocumentsOverride.empty())
    {
        // The override is made again on each query, so a folder deleted meanwhile comes back. If
        // that fails the answer is null; it does not fall back to the user's own documents folder.
        s_DocumentsPath = MakeFolders(s_DocumentsOverride) ? s_DocumentsOverride : std::string();
        return OrNull(s_DocumentsPath);
    }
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
    // The callback captures the bare listener pointer and the method number. The listener
    // therefore has to be removed through RemoveObserver before it is destroyed, or a later post
    // would reach a dead object.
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
    // A null name ends all of the listener's registrations, a given name only those for that
    // notification.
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

// Only stores the path: the folder is made, and a failure noticed, at the next DocumentsPath
// query. An empty path brings back the user's documents folder.
void SetShellDocumentsFolder(const std::string& folder)
{
    s_DocumentsOverride = folder;
}

bool SetShellOutputFolder(const std::string& folder, std::string& reason)
{
    // Both checks come before any setting changes, so a refused folder leaves the earlier paths in
    // force, though parent folders made on the way remain. errno has to be read straight after,
    // before another call can overwrite it.
    if (!MakeFolders(folder) || !FolderTakesFiles(folder))
    {
        reason = std::strerror(errno);
        return false;
    }
    // The override serves DocumentsPath, while the two kit calls hand the same folder to
    // Foundation, which LibraryPath and CachesPath ask.
    s_DocumentsOverride = folder;
    Foundation::SetUserDocumentsFolder(folder);
    Foundation::SetUserFoldersRoot(folder);
    return true;
}

// Goes through the table's own query, so it too creates an override folder. The returned copy
// stays valid after later queries, and is empty where the entry would answer null.
std::string GetShellDocumentsFolder()
{
    const char* path = DocumentsPath();
    return path != nullptr ? std::string(path) : std::string();
}

ShellEntries MakeShellEntries()
{
    ShellEntries entries;
    entries.enumerateVideoCaptureDevices = OrvexEnumerateVideoCaptureDevices;
    entries.initCameraCapture = OrvexInitCameraCapture;
    entries.startCameraCapture = OrvexStartCameraCapture;
    entries.pauseCameraCapture = OrvexPauseCameraCapture;
    entries.stopCameraCapture = OrvexStopCameraCapture;
    entries.getCameraCaptureSize = WebCamTextureGetSize;
    entries.cameraCaptureReadToMemory = OrvexCameraCaptureReadToMemory;
    entries.cameraCaptureVideoRotationDeg = OrvexCameraCaptureVideoRotationDeg;
    entries.cameraCaptureVerticallyMirrored = OrvexCameraCaptureVerticallyMirrored;
    entries.notifyGfxInited = ShellCallbackGfxInited;
    entries.notifyPresent = ShellCallbackPresent;
    entries.notifyFramerateChange = ShellCallbackFramerateChange;
    entries.selectedRenderingAPI = OrvexSelectedRenderingAPI;
    entries.getDisplayCount = GetDisplayCount;
    entries.getDisplayHandle = GetDisplayHandle;
    entries.getDisplaySize = GetDisplayScreenSize;
    entries.getDisplayRenderBuffers = GetDisplayRenderBufferPointers;
    entries.setDisplayRenderingResolution = SetDisplayRenderingResolution;
    entries.isDisplayAvailable = IsDisplayAvailable;
    entries.selectionGLESContext = GetSelectionEAGLContext;
    entries.mainDisplayGLContext = GetMainDisplayGLContext;
    entries.mainDisplayEAGLContext = GetMainDisplayEAGLContext;
    entries.initMainDisplayRendering = InitMainDisplayRendering;
    entries.currentOrientation = CurrentOrientation;
    entries.requestAttemptRotation = RequestAttemptRotation;
    entries.machineIdentifier = MachineIdentifier;
    entries.systemName = SystemName;
    entries.systemVersion = SystemVersion;
    entries.vendorIdentifier = VendorIdentifier;
    entries.processorCount = ProcessorCount;
    entries.processorName = ProcessorName;
    entries.physicalMemoryBytes = PhysicalMemoryBytes;
    entries.hostPageStatistics = HostPageStatistics;
    entries.idleTimerDisabled = IdleTimerDisabled;
    entries.setIdleTimerDisabled = SetIdleTimerDisabled;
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

    // Matched to the table purely by position, so this order has to follow the glue's numbering of
    // platform notifications. If the count grows without a new name here, the last slots become
    // null.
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
