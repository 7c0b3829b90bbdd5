/*
 * Exercises the services the player asks of the iOS shell: device identity, paths, backup
 * attributes, notifications, reachability and the launch storyboard. Fixtures install fakes in a
 * ShellEntries table, and the fakes count their calls or record their arguments in file-level
 * variables that the tests then read. Several services keep their first answer, so a test that
 * changes a fake's answer has to reset the matching caches before it asks again. The backup tests
 * work on a real temporary file instead, and the listener tests follow a notification from
 * registration to delivery.
 */
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// What the shell reports as the machine; tests set it before their first query, because the
// identifier is kept after that.
const char* g_Machine = nullptr;
// Counts calls that really reach the shell, which is how the tests tell a cached answer from a
// fresh one.
int g_MachineQueries = 0;
const char* Machine()
{
    ++g_MachineQueries;
    return g_Machine;
}

int g_DocumentsQueries = 0;
const char* Documents()
{
    ++g_DocumentsQueries;
    return "/data/Documents";
}

// Installs only the machine and documents entries. The others keep their defaults, which the tests
// of absent answers rely on.
class ShellServicesTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        g_Machine = nullptr;
        // The counters outlive a test, so they start from zero here; otherwise the exact counts
        // would depend on which tests ran before.
        g_MachineQueries = g_DocumentsQueries = 0;
        ShellEntries shell;
        shell.machineIdentifier = &Machine;
        shell.documentsPath = &Documents;
        SetShellEntries(shell);
    }
};

// One identifier with the generation and density it must give. An unrecognised machine has
// generation 0 and density -1.
struct GenerationCase
{
    const char* machine;
    int generation;
    float dpi;
};

class DeviceGenerationTest : public ::testing::TestWithParam<GenerationCase>
{
};

TEST_P(DeviceGenerationTest, MachineIdentifierGivesGenerationAndDensity)
{
    const GenerationCase& c = GetParam();
    EXPECT_EQ(DeviceGenerationFromMachineIdentifier(c.machine), c.generation);
    // The density is looked up from the expected generation, not from the result above, so a wrong
    // identifier mapping does not also fail this check.
    EXPECT_EQ(ScreenDPIForGeneration(c.generation), c.dpi);
}

// The number after the comma matters: iPad4,4 and iPad4,6 are one generation and iPad4,7 the next.
// An unlisted model falls back to its family's unknown value and still gets a density, 264 for
// iPad5,1 and 326 for iPhone8,1. iPhone5,x shows that a suffix that is no number still gives
// iPhone5.
INSTANTIATE_TEST_SUITE_P(
    MachineIds, DeviceGenerationTest,
    ::testing::Values(GenerationCase{"iPhone2,1", iPhone3GS, 163}, GenerationCase{"iPhone3,1", iPhone4, 326},
                      GenerationCase{"iPhone4,1", iPhone4S, 326}, GenerationCase{"iPhone5,2", iPhone5, 326},
                      GenerationCase{"iPhone5,3", iPhone5C, 326}, GenerationCase{"iPhone6,1", iPhone5S, 326},
                      GenerationCase{"iPhone7,2", iPhone6, 326}, GenerationCase{"iPhone7,1", iPhone6Plus, 401},
                      GenerationCase{"iPod4,1", iPodTouch4Gen, 326}, GenerationCase{"iPod5,1", iPodTouch5Gen, 326},
                      GenerationCase{"iPad2,1", iPad2Gen, 132}, GenerationCase{"iPad2,5", iPadMini1Gen, 163},
                      GenerationCase{"iPad3,1", iPad3Gen, 264}, GenerationCase{"iPad3,4", iPad4Gen, 264},
                      GenerationCase{"iPad4,1", iPadAir1, 264}, GenerationCase{"iPad4,4", iPadMini2Gen, 326},
                      GenerationCase{"iPad4,6", iPadMini2Gen, 326}, GenerationCase{"iPad4,7", iPadMini3Gen, 326},
                      GenerationCase{"iPad5,1", iPadUnknown, 264}, GenerationCase{"iPad5,3", iPadAir2, 264},
                      GenerationCase{"iPhone8,1", iPhoneUnknown, 326}, GenerationCase{"iPod7,1", iPodTouchUnknown, 326},
                      GenerationCase{"iPod4,2", iPodTouchUnknown, 326}, GenerationCase{"iPhone5,x", iPhone5, 326},
                      GenerationCase{"x86_64", 0, -1}, GenerationCase{"", 0, -1}));

// Generation 0 counts as no answer yet, so it is worked out on each of the three calls, while the
// shell is asked for the identifier just once.
TEST_F(ShellServicesTest, UnknownMachineIsLookedUpAgainOnEveryCall)
{
    g_Machine = "x86_64";
    EXPECT_EQ(QueryDeviceGeneration(), 0);
    EXPECT_EQ(QueryScreenDPI(), -1.0f);
    EXPECT_EQ(QueryScreenDPI(), -1.0f);
    // The identifier itself is cached; only the generation and density are computed again.
    EXPECT_EQ(g_MachineQueries, 1);
}

TEST_F(ShellServicesTest, KnownMachineIsCachedForTheRun)
{
    g_Machine = "iPhone7,1";
    EXPECT_EQ(QueryScreenDPI(), 401.0f);
    g_Machine = "iPhone2,1";
    // The identifier read for iPhone7,1 is still held at this point; the reset makes the next
    // query ask the shell again and derive 163 from iPhone2,1.
    ResetShellServiceCaches();
    EXPECT_EQ(QueryScreenDPI(), 163.0f);
    EXPECT_STREQ(QueryMachineIdentifier(), "iPhone2,1");
    EXPECT_EQ(GetDeviceGeneration(), iPhone3GS);
}

TEST_F(ShellServicesTest, PathsAreCachedAndNoneStaysNone)
{
    EXPECT_STREQ(QueryDocumentsPath(), "/data/Documents");
    EXPECT_STREQ(QueryDocumentsPath(), "/data/Documents");
    // Two queries reached the shell once, so the second was served from the cache.
    EXPECT_EQ(g_DocumentsQueries, 1);
    EXPECT_EQ(GetDocumentsDirectory(), "/data/Documents");
    // No caches entry is installed: the pointer form gives null, and the string form turns that
    // into an empty string instead of building a string from null.
    EXPECT_EQ(QueryCachesPath(), nullptr);
    EXPECT_EQ(GetCachesDirectory(), "");
    const char* const* fonts = GetSystemFontFolders();
    std::vector<std::string> names;
    // The folder list carries no length; a null pointer marks its end.
    for (; *fonts != nullptr; ++fonts)
        names.emplace_back(*fonts);
    EXPECT_EQ(names, (std::vector<std::string>{"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                               "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra"}));
}

// The fixture installs no media entry, and kinds 1 and 2 still answer 1. Kind 3 is outside the
// known ones and answers 2.
TEST_F(ShellServicesTest, MediaAuthorizationOfUnknownKindIsDenied)
{
    EXPECT_EQ(QueryMediaAuthorizationStatus(1), 1);
    EXPECT_EQ(QueryMediaAuthorizationStatus(2), 1);
    EXPECT_EQ(QueryMediaAuthorizationStatus(3), 2);
}

// Gives each test its own temporary file, and skips the test where the file system does not take
// user attributes.
class BackupFlagTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        // mkstemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex_backup_flagXXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Only the path is needed from here on, so the descriptor is released at once.
        close(fd);
        // Stored before the probe below: TearDown also runs after a skip, and it deletes the file
        // through this path.
        m_Path = pattern;
        const unsigned char probe = 0;
        // Support depends on where /tmp is mounted, so one harmless attribute is tried before the
        // real ones are judged.
        if (setxattr(m_Path.c_str(), "user.orvex.probe", &probe, 1, 0) != 0)
            GTEST_SKIP() << "this file system refuses user attributes: " << std::strerror(errno);
        removexattr(m_Path.c_str(), "user.orvex.probe");
    }
    void TearDown() override
    {
        // The path is empty when mkstemp failed, and then there is no file to delete.
        if (!m_Path.empty())
            std::remove(m_Path.c_str());
        GlueTest::TearDown();
    }
    // With a null buffer and size 0, getxattr returns the size of the attribute without reading
    // it, or -1 when it is absent. A negative result therefore means that the flag is not set.
    int AttributeSize() { return static_cast<int>(getxattr(m_Path.c_str(), kNoBackupAttributeName, nullptr, 0)); }

    std::string m_Path;
};

TEST_F(BackupFlagTest, SetsOneByteAttributeAndRemovesIt)
{
    // Removing an attribute that is not there is reported as a failure, not as already done.
    EXPECT_FALSE(SetFileNoBackupFlag(m_Path.c_str(), false)) << "no attribute to remove";
    ASSERT_TRUE(SetFileNoBackupFlag(m_Path.c_str(), true));
    unsigned char value = 0;
    // The return value is the number of bytes read, so this checks the one-byte length as well as
    // the presence.
    ASSERT_EQ(getxattr(m_Path.c_str(), kNoBackupAttributeName, &value, 1), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(SetFileNoBackupFlag(m_Path.c_str(), false));
    EXPECT_LT(AttributeSize(), 0);
    EXPECT_FALSE(SetFileNoBackupFlag("/nonexistent/orvex/file", true));
}

// The second argument is the mask and the third the value. Mask 2 selects nothing, so the call
// succeeds without touching the file; masks 1 and 8 both select the flag, and the value then
// decides between setting and removing it.
TEST_F(BackupFlagTest, MaskSelectsWhetherTheFlagIsTouched)
{
    EXPECT_TRUE(SetFileBackupFlags(m_Path.c_str(), 2, 1));
    EXPECT_LT(AttributeSize(), 0) << "mask 2 leaves the file alone";
    EXPECT_TRUE(SetFileBackupFlags(m_Path.c_str(), 8, 8));
    EXPECT_EQ(AttributeSize(), 1);
    EXPECT_TRUE(SetFileBackupFlags(m_Path.c_str(), 1, 2)) << "value without bit 0 or 3 removes";
    EXPECT_LT(AttributeSize(), 0);
    // The result of the removal is passed on, so clearing twice gives true and then false.
    EXPECT_FALSE(SetFileBackupFlags(m_Path.c_str(), 1, 0)) << "nothing left to remove";
}

// --- Listeners ---

std::vector<std::pair<std::string, uint32_t>> g_Observed;
// Names in the order of removal; the tests compare the order too.
std::vector<std::string> g_Removed;

void RecordObserver(const char* name, ShellListener*, uint32_t method)
{
    g_Observed.emplace_back(name, method);
}
void RecordRemoval(ShellListener*, const char* name)
{
    // A std::string cannot be built from a null pointer, so a removal without a name gets a
    // readable marker.
    g_Removed.emplace_back(name != nullptr ? name : "(all)");
}

// One recorded post. The name is copied, while the two pointers are kept only to compare
// addresses.
struct Posted
{
    std::string name;
    const void* object;
    const void* userInfo;
};
std::vector<Posted> g_Posted;
void RecordPost(const char* name, const void* object, const void* userInfo)
{
    g_Posted.push_back({name, object, userInfo});
}
// Only the addresses of these two variables matter: they stand for the delegate and the
// controller, so a test can tell which one a post carried.
int g_Delegate = 0;
int g_RootViewController = 0;
const void* Delegate()
{
    return &g_Delegate;
}
const void* RootViewController()
{
    return &g_RootViewController;
}

// A listener that implements exactly the methods of its mask and counts each delivery.
class MaskListener : public ShellListener
{
public:
    explicit MaskListener(uint32_t mask) : m_Mask(mask) {}
    // Registration and delivery both consult this mask. It may name methods that have no override
    // here, which suffices for tests that only register.
    uint32_t RespondsTo() const override { return m_Mask; }
    // Logs the name as well, which shows that the notification itself was handed through.
    void ViewWillAppear(const ShellNotification& n) override { m_Log.push_back(std::string("viewWillAppear ") + n.name); }
    void DidBecomeActive(const ShellNotification&) override { m_Log.emplace_back("didBecomeActive"); }
    void WillTerminate(const ShellNotification&) override { m_Log.emplace_back("willTerminate"); }
    void MainDisplayInited(void*) override { m_Log.emplace_back("mainDisplayInited"); }
    void OnFrameResolved() override { m_Log.emplace_back("onFrameResolved"); }
    void OnAfterMainDisplaySurfaceRecreate() override { m_Log.emplace_back("onAfterMainDisplaySurfaceRecreate"); }

    uint32_t m_Mask;
    std::vector<std::string> m_Log;
};

// Records what is observed, removed and posted instead of reaching a notification centre, so
// delivery happens only where a test calls it.
class ListenerTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        // The recordings are globals shared by the tests, and exact contents are compared, so each
        // test starts with empty ones.
        g_Observed.clear();
        g_Removed.clear();
        g_Posted.clear();
        ShellEntries shell;
        shell.addObserver = &RecordObserver;
        shell.removeObserver = &RecordRemoval;
        shell.postNotification = &RecordPost;
        shell.applicationDelegate = &Delegate;
        shell.rootViewController = &RootViewController;
        // Only this event gets a platform name. The others fall back to a built-in name such as
        // ApplicationWillTerminateNotification, so both paths are covered.
        shell.platformNotificationNames[kShellDidBecomeActiveNotification] = "KitDidBecomeActive";
        SetShellEntries(shell);
    }

    std::vector<std::string> ObservedNames() const
    {
        std::vector<std::string> names;
        for (const auto& [name, method] : g_Observed)
            names.push_back(name);
        return names;
    }
};

// Registration depends on the mask and adds one observer. Unregistration does not: all six view
// controller names are removed, even those that were not registered.
TEST_F(ListenerTest, OnlyViewWillAppearGetsThatNotificationAlone)
{
    MaskListener listener(kListenerViewWillAppear);
    RegisterViewControllerListener(&listener);
    ASSERT_EQ(g_Observed.size(), 1u);
    EXPECT_EQ(g_Observed[0].first, "kOrvexViewWillAppear");
    EXPECT_EQ(g_Observed[0].second, uint32_t(kListenerViewWillAppear));

    UnregisterViewControllerListener(&listener);
    EXPECT_EQ(g_Removed, (std::vector<std::string>{"kOrvexViewDidDisappear", "kOrvexViewWillDisappear",
                                                   "kOrvexViewDidAppear", "kOrvexViewWillAppear",
                                                   "kOrvexInterfaceWillChangeOrientation",
                                                   "kOrvexInterfaceDidChangeOrientation"}));
}

TEST_F(ListenerTest, DeliveryCallsOnlyImplementedMethods)
{
    MaskListener listener(kListenerViewWillAppear);
    ShellNotification n{"kOrvexViewWillAppear", nullptr, nullptr};
    EXPECT_TRUE(DeliverShellNotification(&listener, kListenerViewWillAppear, n));
    EXPECT_FALSE(DeliverShellNotification(&listener, kListenerDidBecomeActive, n));
    // Exactly one method may be named per delivery; two bits together are refused even though the
    // listener implements one of them.
    EXPECT_FALSE(DeliverShellNotification(&listener, kListenerViewWillAppear | kListenerDidBecomeActive, n));
    EXPECT_FALSE(DeliverShellNotification(nullptr, kListenerViewWillAppear, n));
    EXPECT_EQ(listener.m_Log, (std::vector<std::string>{"viewWillAppear kOrvexViewWillAppear"}));
}

// App delegate registration covers both the lifecycle events and the shell's own, each one only if
// its bit is in the mask. Four bits give four observers, compared in the order of registration.
TEST_F(ListenerTest, DelegateListenerRegistersLifecycleAndShellEventsItImplements)
{
    MaskListener listener(kListenerDidBecomeActive | kListenerWillTerminate | kListenerOnOpenURL |
                          kListenerApplicationDidReceiveMemoryWarning);
    RegisterAppDelegateListener(&listener);
    EXPECT_EQ(ObservedNames(), (std::vector<std::string>{"KitDidBecomeActive", "ApplicationWillTerminateNotification",
                                                         "kOrvexOnOpenURL",
                                                         "ApplicationDidReceiveMemoryWarningNotification"}));
}

TEST_F(ListenerTest, PostsCarryDelegateOrRootViewController)
{
    int info = 0;
    PostAppNotification(kOrvexOnOpenURL, &info);
    // View posts carry the root view controller where app posts carry the delegate, and userInfo
    // is null when it is left out.
    PostViewNotification(kOrvexViewDidAppear);
    ASSERT_EQ(g_Posted.size(), 2u);
    EXPECT_EQ(g_Posted[0].name, "kOrvexOnOpenURL");
    EXPECT_EQ(g_Posted[0].object, &g_Delegate);
    EXPECT_EQ(g_Posted[0].userInfo, &info);
    EXPECT_EQ(g_Posted[1].object, &g_RootViewController);
    EXPECT_EQ(g_Posted[1].userInfo, nullptr);
}

// The array is a listener in its own right: it passes an event on to those elements whose mask has
// the matching bit. The elements are not registered one by one, so they get lifecycle events only
// through the array.
TEST_F(ListenerTest, RenderPluginArrayForwardsOnlyWhatEachElementImplements)
{
    MaskListener onlyFrame(kListenerOnFrameResolved);
    MaskListener nothing(0);
    MaskListener display(kListenerMainDisplayInited | kListenerDidBecomeActive | kListenerOnAfterMainDisplaySurfaceRecreate);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&onlyFrame, &nothing, &display});

    int surface = 0;
    // This single call stores the surface, registers the array for notifications and reaches
    // display, the one element with the method.
    EXPECT_TRUE(SendMainDisplayInited(&array, &surface));
    EXPECT_EQ(array.mainDisplaySurface(), &surface);
    // The array registered itself for the five lifecycle methods it forwards.
    EXPECT_EQ(g_Observed.size(), 5u);
    SendOnFrameResolved(&array);
    SendOnAfterMainDisplaySurfaceRecreate(&array);
    // Sent to the array, not to display, which must still log it last.
    DeliverShellNotification(&array, kListenerDidBecomeActive, ShellNotification{"KitDidBecomeActive"});

    EXPECT_EQ(onlyFrame.m_Log, (std::vector<std::string>{"onFrameResolved"}));
    EXPECT_TRUE(nothing.m_Log.empty());
    EXPECT_EQ(display.m_Log, (std::vector<std::string>{"mainDisplayInited", "onAfterMainDisplaySurfaceRecreate",
                                                       "didBecomeActive"}));
}

TEST_F(ListenerTest, PlainRenderPluginDelegateStoresTheSurface)
{
    RenderPluginDelegate plugin;
    int surface = 0;
    EXPECT_TRUE(SendMainDisplayInited(&plugin, &surface));
    EXPECT_EQ(plugin.mainDisplaySurface(), &surface);
    EXPECT_TRUE(g_Observed.empty()) << "it implements no lifecycle method";
    // Its own mask lacks this method, so the send reports that nothing was called.
    EXPECT_FALSE(SendOnFrameResolved(&plugin));
}

// --- Reachability and the launch storyboard ---

uint32_t g_Flags = 0;
// Lets a test make the read fail while the flags themselves look fine.
bool g_FlagsReadable = true;
// Writes the flags even when it reports failure, so the unreadable case shows that the return
// value decides and not the content.
bool ReadFlags(uint32_t* flags)
{
    *flags = g_Flags;
    return g_FlagsReadable;
}
// Shared by both storyboard fakes, so the count runs on when one replaces the other.
int g_StoryboardQueries = 0;
const char* NoStoryboard()
{
    ++g_StoryboardQueries;
    return nullptr;
}
const char* Storyboard()
{
    ++g_StoryboardQueries;
    return "LaunchScreen";
}

TEST_F(ShellServicesTest, ReachabilityFromFlags)
{
    // Without the reachable flag the answer is 0, whatever else is set. The WWAN flag then wins
    // over the connection-required flag: reachable with both gives 1, while reachable with
    // connection-required alone gives 0.
    const struct { uint32_t flags; int expected; } cases[] = {
        {0, 0},
        {kShellReachabilityReachable, 2},
        {kShellReachabilityReachable | kShellReachabilityIsWWAN, 1},
        {kShellReachabilityReachable | kShellReachabilityConnectionRequired, 0},
        {kShellReachabilityReachable | kShellReachabilityConnectionRequired | kShellReachabilityIsWWAN, 1},
        {kShellReachabilityIsWWAN, 0},
    };
    ShellEntries shell;
    shell.readReachabilityFlags = &ReadFlags;
    SetShellEntries(shell);
    for (const auto& c : cases)
    {
        g_Flags = c.flags;
        g_FlagsReadable = true;
        EXPECT_EQ(GetInternetReachability(), c.expected) << c.flags;
        g_FlagsReadable = false;
        EXPECT_EQ(GetInternetReachability(), 0) << "unreadable flags";
    }
    // With no reader installed the answer is 0 as well, the same as for unreadable flags.
    SetShellEntries(ShellEntries());
    EXPECT_EQ(GetInternetReachability(), 0);
}

TEST_F(ShellServicesTest, LaunchStoryboardIsReadOnce)
{
    ShellEntries shell;
    shell.launchStoryboardName = &NoStoryboard;
    SetShellEntries(shell);
    g_StoryboardQueries = 0;
    EXPECT_EQ(GetLaunchStoryboardName(), nullptr);
    EXPECT_EQ(GetLaunchStoryboardName(), nullptr);
    // Null is a valid answer and is kept like a name, so the second call did not ask again.
    EXPECT_EQ(g_StoryboardQueries, 1);

    // Without this reset the remembered null would hide the new entry.
    ResetPlayerPlatformServiceCaches();
    shell.launchStoryboardName = &Storyboard;
    SetShellEntries(shell);
    EXPECT_STREQ(GetLaunchStoryboardName(), "LaunchScreen");
    EXPECT_STREQ(GetLaunchStoryboardName(), "LaunchScreen");
    // One query before the reset and one after it; the counter was not cleared in between.
    EXPECT_EQ(g_StoryboardQueries, 2);
}
} // namespace
