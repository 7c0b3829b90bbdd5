// The system face map over a fixture folder of DejaVu files: which face of a family and style
// wins, which files are scanned, the known-file table, lookups through the map, the default
// families.
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/TextAndCanvas/FontRasterizer.h"
#include "Runtime/TextAndCanvas/FontSystemFonts.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Checks how the font files of a folder become a map from family and style to a path and face
// index, and how fonts look faces up through it. FontFolder copies installed DejaVu files to a
// temporary folder, points the scan there and drops the map, so the next GetSystemFaceMap builds
// it from those copies. The map, the folder override and the font source are shared by the whole
// program, so each test or fixture has to put them back. The DejaVu files must be installed at
// this path, or the copying throws.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// A fresh folder of copies under the names given; removed with the fixture.
class FontFolder
{
public:
    explicit FontFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The process ID keeps parallel runs apart, and the serial number keeps apart the folders
        // made within one run.
        m_Path = fs::temp_directory_path() / ("orvex-font-folder-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(s_Serial++));
        fs::remove_all(m_Path);
        fs::create_directories(m_Path);
        // The copy's name is the test's choice, which lets a test decide the order in which the
        // same faces are found.
        for (const auto& [name, source] : files)
            fs::copy_file(std::string(kDejaVu) + source, m_Path / name);
        m_Folders = {m_Path.string()};
        // The map is kept once built, so without this a lookup would still answer from an earlier
        // folder.
        DestroySystemFaceMap();
        // The folders are handed over by address, so m_Folders has to live until the destructor
        // takes the override back.
        SetSystemFontFoldersForTests(&m_Folders);
    }
    ~FontFolder()
    {
        // The override goes before the map, so a later rebuild cannot use this folder; the files
        // are removed last.
        SetSystemFontFoldersForTests(nullptr);
        DestroySystemFaceMap();
        // The overload with an error code does not throw, which matters in a destructor.
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    std::string File(const std::string& name) const { return (m_Path / name).string(); }

private:
    static inline int s_Serial = 0;
    fs::path m_Path;
    std::vector<std::string> m_Folders;
};

class FontSystemFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FontTest::EnsureClasses();
        // Only a registry made here is destroyed in TearDown; one that already existed is left for
        // its owner.
        m_OwnRegistry = GetFileSystem() == nullptr;
        if (m_OwnRegistry)
            CreateFileSystemRegistry();
    }
    void TearDown() override
    {
        // Done here and not at the end of the test, so the made-up table is gone even when an
        // assertion ends the test early.
        SetSystemFontSource(SystemFontSource());
        if (m_OwnRegistry)
            DestroyFileSystemRegistry();
    }
    bool m_OwnRegistry = false;
};

TEST_F(FontSystemFontsTest, TheCanonicalStyleNameWinsInEitherFileOrder)
{
    // "DejaVu Sans" Bold twice: "Bold" and "Condensed Bold".
    for (bool canonicalFirst : {true, false})
    {
        // Both files give the same family and the bold style, so they compete for one key;
        // swapping them shows that the name decides and not the order.
        FontFolder folder({{"a.ttf", canonicalFirst ? "DejaVuSans-Bold.ttf" : "DejaVuSansCondensed-Bold.ttf"},
                           {"b.ttf", canonicalFirst ? "DejaVuSansCondensed-Bold.ttf" : "DejaVuSans-Bold.ttf"}});
        const SystemFaceMap& map = GetSystemFaceMap();
        auto bold = map.find(FontFaceKey{"DejaVu Sans", kStyleBold});
        ASSERT_NE(bold, map.end()) << canonicalFirst;
        EXPECT_EQ(bold->second.path, folder.File(canonicalFirst ? "a.ttf" : "b.ttf")) << canonicalFirst;
        EXPECT_EQ(bold->second.faceIndex, 0);
    }
    // Without a canonical name the first face found stays ("Book" and "Condensed" are not "Regular").
    FontFolder folder({{"a.ttf", "DejaVuSansCondensed.ttf"}, {"b.ttf", "DejaVuSans.ttf"}});
    auto plain = GetSystemFaceMap().find(FontFaceKey{"DejaVu Sans", 0});
    ASSERT_NE(plain, GetSystemFaceMap().end());
    // Here the order does decide: the condensed face stays because a.ttf is found before b.ttf.
    EXPECT_EQ(plain->second.path, folder.File("a.ttf"));
}

TEST_F(FontSystemFontsTest, FontExtensionsInAnyCaseAreScannedOthersNot)
{
    FontFolder folder({{"X.TTF", "DejaVuSerif.ttf"}, {"notes.txt", "DejaVuSans.ttf"}, {"Y.Otf", "DejaVuSansMono.ttf"}});
    std::vector<std::string> files;
    ScanSystemFontFiles(files);
    ASSERT_EQ(files.size(), 2u);
    // The indexes rely on the scan listing X.TTF before Y.Otf.
    EXPECT_EQ(files[0], folder.File("X.TTF"));
    EXPECT_EQ(files[1], folder.File("Y.Otf"));
    ASSERT_EQ(GetFontDirectories().size(), 1u);
    const SystemFaceMap& map = GetSystemFaceMap();
    EXPECT_EQ(map.count(FontFaceKey{"DejaVu Serif", 0}), 1u);
    EXPECT_EQ(map.count(FontFaceKey{"DejaVu Sans Mono", 0}), 1u);
    // notes.txt holds a real, readable font, so only its extension can have kept it out.
    EXPECT_EQ(map.count(FontFaceKey{"DejaVu Sans", 0}), 0u);
}

TEST_F(FontSystemFontsTest, AFolderThatCannotBeListedGivesNothing)
{
    std::vector<std::string> folders = {"/nonexistent/orvex/fonts"};
    // No FontFolder is used here, so the test drops the old map itself before setting the
    // override.
    DestroySystemFaceMap();
    SetSystemFontFoldersForTests(&folders);
    EXPECT_TRUE(GetSystemFaceMap().empty());
    // Taken back before the local vector goes out of scope.
    SetSystemFontFoldersForTests(nullptr);
    DestroySystemFaceMap();
}

// The known-file table of a pretend device: "k" has faces 0 and 2; face 2 is not scalable.
bool KnownFaces(const char* fileName, int32_t faceIndex, const char** family, const char** style, int32_t* styleFlags,
                int32_t* faceFlags, int32_t* largestFaceIndex, bool* found)
{
    // The name arrives without its extension: "k" for k.ttf. False means the table does not know
    // the file, which is then opened.
    if (std::strcmp(fileName, "k") != 0)
        return false;
    *largestFaceIndex = 2;
    *found = faceIndex == 0 || faceIndex == 2;
    // The descriptions are written only for a listed face; for face 1 the caller has to go by
    // found alone.
    if (*found)
    {
        *family = faceIndex == 0 ? "Known Family" : "Bitmap Family";
        *style = "Italic";
        *styleFlags = 1;
        *faceFlags = faceIndex == 0 ? 1 : 0;
    }
    // True for face 1 as well: the file is known even where a face is not, and the largest index
    // of 2 lets the scan go on past the gap.
    return true;
}

TEST_F(FontSystemFontsTest, KnownFilesAreDescribedWithoutOpeningThem)
{
    SystemFontSource source;
    source.lookUpFace = &KnownFaces;
    // Has to be in place before GetSystemFaceMap builds the map below.
    SetSystemFontSource(source);
    // "k.ttf" holds DejaVu Serif, but the table's answer is what counts; face 1 is not listed.
    FontFolder folder({{"k.ttf", "DejaVuSerif.ttf"}, {"o.ttf", "DejaVuSansMono.ttf"}});
    const SystemFaceMap& map = GetSystemFaceMap();
    auto known = map.find(FontFaceKey{"Known Family", kStyleItalic});
    ASSERT_NE(known, map.end());
    EXPECT_EQ(known->second.path, folder.File("k.ttf"));
    EXPECT_EQ(known->second.faceIndex, 0);
    // Face 2 lacks the scalable flag, so it is left out although the table lists it.
    EXPECT_EQ(map.count(FontFaceKey{"Bitmap Family", kStyleItalic}), 0u);
    // Finding the file's real family here would mean that it had been opened after all.
    EXPECT_EQ(map.count(FontFaceKey{"DejaVu Serif", 0}), 0u);
    EXPECT_EQ(map.count(FontFaceKey{"DejaVu Sans Mono", 0}), 1u); // not listed: opened
}

TEST_F(FontSystemFontsTest, AFontFindsAFamilyItDoesNotCarryThroughTheMap)
{
    FontFolder folder(std::vector<std::pair<std::string, std::string>>{{"serif.ttf", "DejaVuSerif.ttf"}});
    // Declared before the font, so it is destroyed after it.
    FontTest::UploadRecordingDevice device;
    FontTest::FontHolder font(true, 16);
    font->m_FontNames = {"DejaVu Serif"};
    font->OpenFaces(); // no data: metrics from the system face
    // The ascent can only come from the system face, as the font carries no data of its own.
    EXPECT_GT(font->m_Ascent, 10.0f);
    const FontFaceKey key{"DejaVu Serif", 0};
    ASSERT_EQ(font->GetFaceTable().count(key), 1u);
    // An entry may hold null for a family known to be absent, so its presence alone does not show
    // that the face was opened.
    EXPECT_NE(font->GetFaceTable()[key], nullptr);
    int w = 0, h = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(font->RenderGlyph('A', 16, 0, w, h, pitch, vert, advance), nullptr);
    // A missing family is remembered as absent only through the map, not opened again.
    EXPECT_EQ(GetOrOpenFace(font->GetFaceTable(), FontFaceKey{"No Such Family", 0}, {}), nullptr);
}

TEST_F(FontSystemFontsTest, TheElevenDefaultFamiliesAreFilledOnce)
{
    const std::vector<std::string>& first = GetDefaultFontFamilies();
    const std::vector<std::string> expected = {"Arial",     "Arial Unicode MS",          "Microsoft Sans Serif",
                                               "Microsoft YaHei", "Gulim",           "MS Gothic",
                                               "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic",
                                               ".LastResort",     "LastResort"};
    EXPECT_EQ(first, expected);
    const std::vector<std::string>& second = GetDefaultFontFamilies();
    // The same address and still eleven names: a second call returns the filled list without
    // adding to it again.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.size(), 11u);
}
} // namespace
