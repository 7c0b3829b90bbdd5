/*
 * Builds a small bundle folder on disk and checks what the kit loads from it, then checks the
 * activity indicator on its own. The fixture makes the folder the main bundle, so the image and
 * interface file tests resolve their names through Bundle::Main(). Images go from a name to a path
 * and from a path to an object, while an interface file goes from a name straight to views.
 * Failures show up as null, an empty path or an empty list.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/InterfaceFile.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace UIKit;

namespace
{
// A bundle folder of its own, with a launch image and a launch screen file.
class KitResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/kit-resources-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        WriteFile("LaunchImage-700-568h@2x.png");
        WriteFile("LaunchScreen.nib");
        // A directory with an image's name: the path exists, yet loading it as an image has to
        // fail.
        ASSERT_EQ(0, mkdir((m_Folder + "/Folder.png").c_str(), 0700));
        ASSERT_TRUE(Foundation::Bundle::Main().SetPath(m_Folder));
        Screen::Reset();
    }
    void TearDown() override
    {
        // rmdir removes only empty directories, so everything SetUp made goes before the folder
        // itself.
        Foundation::Bundle::Main().Reset();
        unlink((m_Folder + "/LaunchImage-700-568h@2x.png").c_str());
        unlink((m_Folder + "/LaunchScreen.nib").c_str());
        rmdir((m_Folder + "/Folder.png").c_str());
        rmdir(m_Folder.c_str());
    }
    void WriteFile(const char* name)
    {
        FILE* file = fopen((m_Folder + "/" + name).c_str(), "w");
        ASSERT_NE(nullptr, file);
        // One byte is enough, because loading an image from a file here only needs the file to be
        // there, not to hold a real picture.
        fputs("x", file);
        fclose(file);
    }
    std::string m_Folder;
};

TEST_F(KitResourcesTest, ImagesRecordTheirFileAndAMissingOneIsNone)
{
    const Foundation::Bundle& bundle = Foundation::Bundle::Main();
    const std::string path = Image::PathForResource(bundle, "LaunchImage-700-568h@2x", "png");
    EXPECT_EQ(m_Folder + "/LaunchImage-700-568h@2x.png", path);
    Image* image = Image::ImageWithContentsOfFile(path.c_str());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(path, image->Path());

    const std::string missing = Image::PathForResource(bundle, "LaunchImage", "png");
    EXPECT_EQ(nullptr, Image::ImageWithContentsOfFile(missing.c_str()));
    EXPECT_EQ(nullptr,
              Image::ImageWithContentsOfFile(Image::PathForResource(bundle, "Folder", "png").c_str()));
    EXPECT_EQ(nullptr, Image::ImageWithContentsOfFile(nullptr));
    EXPECT_EQ(nullptr, Image::ImageWithContentsOfFile(""));
    EXPECT_EQ("", Image::PathForResource(bundle, nullptr, "png"));
    // No such file exists: building a path does not look at the disk, and without an extension no
    // dot is added. Finding out that a file is missing is left to ImageWithContentsOfFile.
    EXPECT_EQ(m_Folder + "/Plain", Image::PathForResource(bundle, "Plain", nullptr));

    // The view owns its image, and a replacement frees the old one (the sanitizer checks).
    ImageView view(image);
    EXPECT_EQ(image, view.GetImage());
    // This frees the image, so the raw pointer must not be used from here on.
    view.SetImage(nullptr);
    EXPECT_EQ(nullptr, view.GetImage());
    view.SetImage(Image::ImageWithContentsOfFile(path.c_str()));
    EXPECT_NE(nullptr, view.GetImage());
}

TEST_F(KitResourcesTest, InterfaceFileGivesOneScreenSizedViewOrNothing)
{
    std::vector<View*> objects = LoadInterfaceFile(Foundation::Bundle::Main(), "LaunchScreen");
    ASSERT_EQ(1u, objects.size());
    auto* view = static_cast<InterfaceView*>(objects[0]);
    EXPECT_EQ("LaunchScreen", view->FileName());
    EXPECT_EQ(Screen::Main()->Bounds(), view->Frame());
    EXPECT_TRUE(view->GetClass().IsSubclassOf(View::StaticClass()));
    // The views in the returned list belong to the caller.
    delete view;

    // Each failed load writes one log line. Recording starts from an empty log, so the three
    // absent names, null included, must give exactly three entries. The sink is shared by the
    // process and is put back at the end.
    const Foundation::SystemLogSink previousSink = Foundation::GetSystemLogSink();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    const char* absent[] = {"NoSuchScreen", "", nullptr};
    for (const char* name : absent)
        EXPECT_TRUE(LoadInterfaceFile(Foundation::Bundle::Main(), name).empty());
    EXPECT_EQ(3u, Foundation::GetRecordedSystemLog().size());
    Foundation::SetSystemLogSink(previousSink);
}

// The style is kept as a plain integer so that a case can hold a value outside the enumeration: 7
// falls back to kWhite with side 20.
struct SpinnerCase
{
    int style;
    ActivityIndicatorStyle expected;
    float side;
};

TEST(ActivityIndicatorViewTest, StylesAndAnimation)
{
    const SpinnerCase cases[] = {
        {0, ActivityIndicatorStyle::kWhiteLarge, 37.0f},
        {1, ActivityIndicatorStyle::kWhite, 20.0f},
        {2, ActivityIndicatorStyle::kGray, 20.0f},
        {7, ActivityIndicatorStyle::kWhite, 20.0f},
    };
    for (const SpinnerCase& c : cases)
    {
        ActivityIndicatorView spinner(c.style);
        EXPECT_EQ(c.expected, spinner.Style()) << c.style;
        EXPECT_EQ(c.side, spinner.Bounds().size.width) << c.style;
        EXPECT_FALSE(spinner.IsAnimating());
        spinner.StartAnimating();
        EXPECT_TRUE(spinner.IsAnimating());
        spinner.SetCenter(Point{160, 240});
        // Centring keeps the size and moves the origin by half a side: 160 - 37 / 2 = 141.5 for
        // the large style, 160 - 20 / 2 = 150 for the others.
        EXPECT_EQ(160.0f - c.side / 2, spinner.Frame().origin.x);
        spinner.StopAnimating();
        EXPECT_FALSE(spinner.IsAnimating());
    }
}
} // namespace
