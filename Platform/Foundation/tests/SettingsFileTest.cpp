/*
 * Pins down how settings text is parsed, how typed reads fall back, and how the bundle and the
 * user folders build on files on disk. The parser tests work on strings in memory, while the
 * others create a temporary folder and remove it at the end. Bundle, user folder root and system
 * log sink are process-wide, so the tests put them back after changing them.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserFolders.h"

#include "Platform/Foundation/tests/FoundationTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using Foundation::SettingsFile;

namespace
{
// mkdtemp rewrites the pattern in place and returns a pointer into it, so the path is copied into
// the string before the array goes away. Failure gives an empty path.
std::string MakeTempFolder()
{
    char pattern[] = "/tmp/orvex-foundation-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

using FoundationTest::WriteFile;
} // namespace

TEST(SettingsFileTest, ParsesKeysValuesCommentsAndRepeats)
{
    SettingsFile s;
    // One text covers a comment, a blank line, spaces around key and value, a CRLF ending, a
    // repeated key and an empty value.
    ASSERT_TRUE(s.Parse("# device\n\n  machine =  iPhone7,2  \nscale=2.5\r\nflag = YES\nmachine = iPad3,1\nempty =\n"));
    EXPECT_EQ("iPad3,1", s.GetString("machine"));
    // The repeated machine line replaces the first value instead of adding an entry, which leaves
    // machine, scale, flag and empty: four.
    EXPECT_EQ(3u + 1u, s.Entries().size());
    EXPECT_DOUBLE_EQ(2.5, s.GetDouble("scale", 0.0));
    EXPECT_TRUE(s.GetBool("flag", false));
    EXPECT_TRUE(s.Has("empty"));
    // A key that is present with an empty value returns that value; the fallback is for absent
    // keys only.
    EXPECT_EQ("", s.GetString("empty", "x"));
    EXPECT_EQ("fallback", s.GetString("absent", "fallback"));
}

TEST(SettingsFileTest, MalformedLineRejectsTheWholeFile)
{
    SettingsFile s;
    s.Set("kept", "1");
    std::string error;
    EXPECT_FALSE(s.Parse("good = 1\nno equals sign here\n", &error));
    EXPECT_EQ("line 2: expected \"key = value\"", error);
    // A line with an equals sign but no key is refused as well.
    EXPECT_FALSE(s.Parse(" = value\n", &error));
    // A failed parse leaves what was there.
    EXPECT_EQ("1", s.GetString("kept"));
    EXPECT_FALSE(s.Load("/nonexistent/settings", &error));
    EXPECT_EQ("cannot read /nonexistent/settings", error);
}

TEST(SettingsFileTest, TypedReadsFallBackOnBadValues)
{
    struct Case
    {
        const char* value;
        bool boolean; // with fallback false
        long integer; // with fallback -1
    };
    // "1" reads as true and as 1, while "12x" is no number at all: trailing text voids the whole
    // value, so GetInt answers -1 and not 12.
    const Case cases[] = {
        {"YES", true, -1}, {"no", false, -1}, {"true", true, -1}, {"1", true, 1},
        {"0", false, 0},   {"12x", false, -1}, {"-7", false, -7}, {"", false, -1},
    };
    for (const Case& c : cases)
    {
        SettingsFile s;
        s.Set("k", c.value);
        EXPECT_EQ(c.boolean, s.GetBool("k", false)) << c.value;
        EXPECT_EQ(c.integer, s.GetInt("k", -1)) << c.value;
    }
    SettingsFile s;
    s.Set("list", " a, b ,,c ");
    // Items are trimmed and the empty one between the two commas is dropped, so the text gives
    // three items.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), s.GetList("list"));
    EXPECT_TRUE(s.GetList("absent").empty());
}

TEST(BundleTest, InfoSettingsFromTheBundleFolderWithDefaults)
{
    Foundation::Bundle& bundle = Foundation::Bundle::Main();
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());

    // No Info file: every key has its default.
    EXPECT_TRUE(bundle.SetPath(folder));
    EXPECT_EQ(folder, bundle.Path());
    EXPECT_TRUE(bundle.StatusBarHidden());
    EXPECT_EQ("", bundle.StatusBarStyle());
    EXPECT_EQ(-1, bundle.LoadingActivityIndicatorStyle());
    std::string storyboard;
    EXPECT_FALSE(bundle.LaunchStoryboardName(storyboard));

    WriteFile(folder + "/Info.settings",
              "UIStatusBarHidden = NO\nUIStatusBarStyle = UIStatusBarStyleBlackOpaque\n"
              "UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft\n"
              "UILaunchStoryboardName = LaunchScreen\nOrvex_LoadingActivityIndicatorStyle = 2\n");
    // Setting the same path again must read the folder afresh, since the Info file was written
    // after the first call.
    EXPECT_TRUE(bundle.SetPath(folder));
    EXPECT_FALSE(bundle.StatusBarHidden());
    EXPECT_EQ("UIStatusBarStyleBlackOpaque", bundle.StatusBarStyle());
    EXPECT_EQ((std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}),
              bundle.SupportedOrientations());
    ASSERT_TRUE(bundle.LaunchStoryboardName(storyboard));
    EXPECT_EQ("LaunchScreen", storyboard);
    EXPECT_EQ(2, bundle.LoadingActivityIndicatorStyle());

    // A broken file: reported to the system log, dictionary empty.
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    // Cleared before the broken file is loaded, so the single entry expected below can only come
    // from that SetPath.
    Foundation::ClearRecordedSystemLog();
    WriteFile(folder + "/Info.settings", "UIStatusBarHidden\n");
    EXPECT_FALSE(bundle.SetPath(folder));
    EXPECT_TRUE(bundle.Info().Entries().empty());
    ASSERT_EQ(1u, Foundation::GetRecordedSystemLog().size());
    EXPECT_NE(std::string::npos, Foundation::GetRecordedSystemLog()[0].find("line 1: expected"));
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);

    // rmdir removes only an empty folder, so the Info file has to go first.
    unlink((folder + "/Info.settings").c_str());
    rmdir(folder.c_str());
    bundle.Reset();
}

TEST(UserFoldersTest, FoldersAreMadeUnderOneRoot)
{
    const std::string previous = Foundation::GetUserFoldersRoot();
    const std::string folder = MakeTempFolder();
    Foundation::SetUserFoldersRoot(folder + "/root/");
    // The trailing slash given to the setter is dropped, which keeps the joined paths below free
    // of double slashes.
    EXPECT_EQ(folder + "/root", Foundation::GetUserFoldersRoot());
    EXPECT_EQ(folder + "/root/Documents", Foundation::GetUserFolderPath(Foundation::UserFolder::kDocuments));
    EXPECT_EQ(folder + "/root/Library/Caches", Foundation::GetUserFolderPath(Foundation::UserFolder::kCaches));
    EXPECT_EQ(folder + "/root/Library", Foundation::GetUserFolderPath(Foundation::UserFolder::kLibrary));
    struct stat info;
    // Asking for a path also creates its folders; stat confirms that they exist on disk.
    EXPECT_EQ(0, stat((folder + "/root/Library/Caches").c_str(), &info));

    // A root that cannot be made answers empty paths.
    WriteFile(folder + "/file", "x");
    // The root now names a plain file, so no folder can be created below it.
    Foundation::SetUserFoldersRoot(folder + "/file");
    EXPECT_EQ("", Foundation::GetUserFolderPath(Foundation::UserFolder::kDocuments));

    Foundation::SetUserFoldersRoot(previous);
    // Deepest folders first: a parent can be removed only once its children are gone.
    for (const char* leaf : {"/root/Library/Caches", "/root/Library", "/root/Documents", "/root"})
        rmdir((folder + leaf).c_str());
    unlink((folder + "/file").c_str());
    rmdir(folder.c_str());
}
