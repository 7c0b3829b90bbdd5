// The builder against the engine's reader: the committed sources build the same bytes every time,
// "mainData" holds the global managers in their order and the boot scene, "level2" the probe scene, both
// byte orders read back to the same values, and bad sources are refused with a reason.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

fs::path SourceFolder()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<UInt8> StreamBytes(Object& object)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(memory);
    object.TransferStreamWrite(writer);
    writer.CompleteWriting();
    std::vector<UInt8> bytes(memory.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Bytes of every object of a loaded file written again, native order, by path ID.
std::map<SInt64, std::vector<UInt8>> Rewritten(LoadedFile& file)
{
    std::map<SInt64, std::vector<UInt8>> out;
    SetInstanceIDRemapHook(&file.References());
    for (const auto& [path, object] : file.Objects())
        out[path] = StreamBytes(*object);
    SetInstanceIDRemapHook(nullptr);
    return out;
}

std::vector<UInt8> BuildMainData(DataBuildOptions options = {})
{
    std::vector<UInt8> bytes;
    std::string error;
    // mainData holds shaders made from their sources
    options.sourceFolder = SourceFolder().string();
    EXPECT_TRUE(BuildSerializedFileFromJson(ReadText(SourceFolder() / "mainData.json"), "mainData.json", options, bytes,
                                            error))
        << error;
    return bytes;
}

class DataBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureDataBuilderClassesRegistered(); }
};

TEST_F(DataBuilderTest, TwoBuildsGiveIdenticalBytes)
{
    const fs::path base = fs::temp_directory_path() / ("orvex_builder_test_" + std::to_string(getpid()));
    std::string error;
    for (const char* run : {"a", "b"})
        ASSERT_TRUE(BuildDataFolder(SourceFolder().string(), (base / run).string(), {}, error)) << error;
    size_t files = 0;
    // Files in folders too (the set list's "XMLs/").
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base / "a"))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const std::vector<UInt8> first = ReadBytes(entry.path());
        ASSERT_FALSE(first.empty()) << entry.path();
        EXPECT_EQ(first, ReadBytes(base / "b" / fs::relative(entry.path(), base / "a"))) << entry.path();
    }
    EXPECT_GE(files, 2u) << "mainData and sharedassets0.assets";
    EXPECT_EQ(ReadBytes(base / "a" / "mainData"), BuildMainData());
    fs::remove_all(base);
}

TEST_F(DataBuilderTest, MainDataHoldsTheGlobalManagersInOrderAndTheBootScene)
{
    const std::vector<UInt8> bytes = BuildMainData();
    LoadedFile loaded(bytes);
    ASSERT_TRUE(loaded.Ok()) << SerializedFileFailureName(loaded.File().GetFailure());
    SerializedAssetFile& file = loaded.File();
    EXPECT_EQ(file.GetHeader().formatVersion, 15u);
    EXPECT_FALSE(file.IsByteSwapped());
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    EXPECT_EQ(file.GetEngineVersion(), "5.0.2f1");
    EXPECT_FALSE(file.HasTypeTrees());
    EXPECT_FALSE(loaded.AnyConverted());

    std::vector<SInt64> producible;
    file.CollectProducibleObjects(producible);
    std::vector<int> classes;
    for (SInt64 path : producible)
        classes.push_back(file.GetClassID(path));
    // The global managers in table order: the script manager last, from "scriptManager" (its
    // script assets are in "sharedassets0.assets"); then the level managers and the boot scene
    // (the managers object's transform and its four save-data scripts, path IDs 205 to 209; the
    // full-screen overlay with its loading screen (400 to 402); the two deferred paths' lighting
    // shaders the graphics settings name; the managers' game object, path ID 480; the UI's fill
    // sprite after its texture; "CoreEvents" and "StoreEvents"; the scene's own "EventSystem").
    const std::vector<int> expected = {129, 13, 78, 11, 94, 30, 5,  98, 55, 141, 47, 147, 149, 155, 126, 19, 300, 116,
                                       29,  104, 127, 157, 196,
                                       // the managers' transform and save-data scripts (205 to 209)
                                       4, 114, 114, 114, 114,
                                       // "Fullscreen UI" with its rect, loading screen, canvas, group,
                                       // raycaster and scaler; its loading picture, label and bar (each an
                                       // object, rect, canvas renderer and image or text) (400 to 418)
                                       1, 224, 114, 223, 225, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114,
                                       // the two lighting shaders (420, 421)
                                       48, 48,
                                       // the overlay's white screen likewise (430 to 433); the
                                       // overlay's start-up component (442), on the overlay so that it
                                       // outlives the boot scene's load of the game; the managers (480)
                                       1, 224, 222, 114, 114, 1,
                                       // the fill sprite after its texture (485, 486)
                                       28, 213,
                                       // "CoreEvents" with its transform and the store kit's start,
                                       // "StoreEvents" with its transform and the store's event
                                       // object (1220 to 1225)
                                       1, 4, 114, 1, 4, 114,
                                       // "EventSystem" with its transform, event system, touch
                                       // and standalone input modules (4900 to 4904)
                                       1, 4, 114, 114, 114,
                                       // the UI's font with its texture and material, then "UI"
                                       // with its manager and camera manager, its three cameras
                                       // (the UI camera with its blur and blur control), its
                                       // canvas with its raycaster and scaler, and the three page
                                       // groups, each with its page (rect, page script, animation,
                                       // the hub's and the settings' images and the hub's title
                                       // with its text and style; the top bar's bar) (5000 to 5056)
                                       28, 21, 128, 1, 4, 114, 114, 1, 4, 20, 114, 114, 1, 4, 20, 1, 4, 20,
                                       1, 224, 223, 114, 114,
                                       1, 224, 114, 1, 224, 114, 111, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 114, 1, 224, 114, 111, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 114, 111, 222, 114,
                                       // the popup canvas with its rect, canvas, raycaster, scaler
                                       // and popup manager, and the popup background with its
                                       // rect, canvas renderer, image, animation and background
                                       // script (5100 to 5111), and the popup blur the popups
                                       // call (5197)
                                       1, 224, 223, 114, 114, 114, 1, 224, 222, 114, 111, 114, 114,
                                       // the missions group (object, rect, group) and its page
                                       // "Mission_Objectives" (object, rect, animation, canvas
                                       // renderer, image, page, screen), its title, the items'
                                       // list, the three items (object, rect, canvas renderer,
                                       // image, item script, each marker and text an object,
                                       // rect, canvas renderer and image or text), the no-more,
                                       // share and multiplier texts, the bar with its slider and
                                       // its fill; the managers' end-of-run checks (5400 to 5500)
                                       1, 224, 114, 1, 224, 111, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       114,
                                       // the wait, sync and unlock popups, each after its texts
                                       // (object, rect, canvas renderer and text): the popup with
                                       // its rect, canvas renderer, image, animation and popup
                                       // script (5601 to 5646)
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 111, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 111, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 111, 114,
                                       // the achievement manager, then the six toast banners, each
                                       // an object with its rect, canvas, animation and banner
                                       // script, a panel (object and rect) and its texts (object,
                                       // rect, canvas renderer, text), the daily challenge's with
                                       // its letters display; the notification manager; the
                                       // mission banner's panel's canvas renderer and image, then
                                       // the six banners' canvas scalers last (6300 to 6388)
                                       114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 223, 111, 114, 1, 224, 1, 224, 222, 114, 114,
                                       114, 222, 114, 114, 114, 114, 114, 114, 114,
                                       // the mission manager (6390)
                                       114,
                                       // the app plugin's front, its version file and its object
                                       // "QuilApp" below the managers, with its transform (6400 to 6403)
                                       114, 49, 1, 4,
                                       // the remote data manager and its tunables set (6460, 6461)
                                       114, 114,
                                       // the UI camera's blur shader (6950)
                                       48,
                                       // "Store Manager" with its transform, store manager,
                                       // conflict resolver and reporter; "Profile Events" with its
                                       // transform, events and keep-alive; the six currency icons
                                       // (7000 to 7035)
                                       1, 4, 114, 114, 114, 1, 4, 114, 114, 28, 28, 28, 28, 28, 28,
                                       // "Social Player Manager" with its transform and manager,
                                       // and the players' default avatar (7040 to 7043)
                                       1, 4, 114, 28,
                                       // the managers' previous-version import and download and
                                       // their boot probe (7100, 7101, 7110)
                                       114, 114, 114,
                                       // the managers' daily challenge, weekly tournament,
                                       // results opener, daily play and challenge screen start
                                       // (13700 to 13704); the weekly results popup (object,
                                       // rect, canvas renderer, image, animation, popup), its
                                       // text and its leaderboard display (13710 to 13722); the
                                       // daily play popup, its button text and its ten days
                                       // (13730 to 13769); the hub's daily challenge screen, its
                                       // five days, its letters display and five letters (each
                                       // an object and rect with a locked and an unlocked text),
                                       // its three texts, its two top sections (the open word's
                                       // with the time and reward texts, the completed day's with
                                       // its text; each an object and rect), and the weekly
                                       // countdown with its text (13800 to 13924)
                                       114, 114, 114, 114, 114,
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 114,
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114,
                                       1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114,
                                       1, 224, 114,
                                       1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114, 1, 224, 114,
                                       1, 224, 114,
                                       1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224,
                                       1, 224, 222, 114, 114,
                                       // the hub's play and missions buttons (object, rect,
                                       // canvas renderer, image, button, button script; the
                                       // label's object, rect, canvas renderer and text); the
                                       // settings page's tab strip: its object, the title (object,
                                       // rect, canvas renderer, text), each tab (object, rect,
                                       // canvas renderer, image, button, tab script; its selected
                                       // look's object, rect, canvas renderer and image), the
                                       // strip's rect and script (14101 to 14147)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       1, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       224, 114,
                                       // the pause, slow-motion and drone buttons of the HUD: a
                                       // button and its button script each (14148 to 14153)
                                       114, 114, 114, 114, 114, 114,
                                       // the character manager (14190)
                                       114,
                                       // the tutorial's group (object, rect, group) and its
                                       // eleven prompt pages, each an object with its rect,
                                       // canvas renderer, image and page and a text (object,
                                       // rect, canvas renderer, text) (14500 to 14612)
                                       1, 224, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // the run's four page groups (object, rect, group) with
                                       // their seven pages (object, rect, canvas renderer, image,
                                       // page, animation) and six titles (object, rect, canvas
                                       // renderer, text) (15100 to 15177)
                                       1, 224, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 114, 111, 1,
                                       224, 222, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224,
                                       114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114,
                                       114, 111, 1, 224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 114, 111, 1,
                                       224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222,
                                       114,
                                       // the HUD below the UI canvas: its object and rect, six
                                       // buttons (object, rect, canvas, raycaster, animation; icon
                                       // and count: object, rect, canvas renderer, image or text;
                                       // the button) and seven bars (object, rect, canvas,
                                       // animation; back and fill: object, rect, canvas renderer,
                                       // image; the bar) (15178 to 15354)
                                       1, 224, 1, 224, 223, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 223, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       223, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223,
                                       114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223, 114,
                                       111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223, 114, 111, 1,
                                       224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223, 111, 1, 224, 222,
                                       114, 1, 224, 222, 114, 114, 1, 224, 223, 111, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 1, 224, 223, 111, 1, 224, 222, 114, 1, 224, 222, 114,
                                       114, 1, 224, 223, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       223, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223, 111, 1,
                                       224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 223, 111, 1, 224, 222,
                                       114, 1, 224, 222, 114, 114,
                                       // the in-run menu's object and transform, its three pages
                                       // (object, rect, canvas group, transition) and the menu
                                       // (15355 to 15369)
                                       1, 4, 1, 224, 225, 114, 1, 224, 225, 114, 1, 224, 225, 114, 114,
                                       // the managers' new-item badges and the UI's hub actions
                                       // (15900, 15901)
                                       114, 114,
                                       // the game-over page's continue countdown (object, rect,
                                       // canvas renderer, text, timer) (50000 to 50004)
                                       1, 224, 222, 114, 114,
                                       // the hub's best score (object, rect, canvas renderer,
                                       // text, display) and its label (object, rect, canvas
                                       // renderer, text) (51000 to 51008)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // the results page's score, distance and gems counters
                                       // (object, rect, canvas renderer, text, counter; the
                                       // label's object, rect, canvas renderer and text), its home
                                       // button (object, rect, canvas renderer, image, button; the
                                       // label's object, rect, canvas renderer, text) and its
                                       // score and gems scripts (52000 to 52037)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       114, 114,
                                       // the managers' "ads" remote data set, the advert
                                       // framework's front and its manager (54000 to 54002)
                                       114, 114, 114,
                                       // the managers' analytics front and manager (55000, 55001)
                                       114, 114,
                                       // the object that starts the crash reporting: object,
                                       // transform, starter (56000 to 56002)
                                       1, 4, 114,
                                       // the store's "goodies" page (object, rect, canvas renderer,
                                       // image, page, animation), its title (object, rect, canvas
                                       // renderer, text) and its "Weapons" category (object, rect,
                                       // category); the cell template (object, rect, canvas
                                       // renderer, panel image, cell), its name, description,
                                       // price, icon and owned count (object, rect, canvas renderer,
                                       // text or image) and its buy button (object, rect, canvas
                                       // renderer, image, button), then the template's inactive
                                       // holder (object, rect) (57000 to 57044)
                                       1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       // the HUD's thirteen slots, each laid out where its button or
                                       // bar rests (object, rect) (58000 to 58025)
                                       1, 224, 1, 224, 1, 224, 1, 224, 1, 224, 1, 224, 1, 224,
                                       1, 224, 1, 224, 1, 224, 1, 224, 1, 224, 1, 224,
                                       // the store pages' tab strip (object, rect, strip) and its
                                       // two tabs (object, rect, canvas renderer, image, button,
                                       // tab; the selected look's and the label's object, rect,
                                       // canvas renderer, image or text) (64000 to 64033)
                                       1, 224, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // the hub's Shop button (object, rect, canvas renderer,
                                       // image, button, button script; the label's object, rect,
                                       // canvas renderer, text) (64040 to 64049)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       // the strip's top-bar group (object, rect, group) and its
                                       // page (object, rect, page) (64050 to 64055)
                                       1, 224, 114, 1, 224, 114,
                                       // the not-enough-gems and not-enough-microfilms popups
                                       // (object, rect, canvas renderer, image, animation, popup),
                                       // their title and body (object, rect, canvas renderer,
                                       // text), store button (object, rect, canvas renderer,
                                       // image, button, button script) and cancel button (the
                                       // same without the script), each button's label (object,
                                       // rect, canvas renderer, text) (64100 to 64132, 64150 to
                                       // 64182)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114,
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114,
                                       // the store's "gadget" page (object, rect, canvas renderer,
                                       // image, page, animation) (64200 to 64205), then its five
                                       // sequential categories (object, rect, category), each with
                                       // its title (object, rect, canvas renderer, text), paging view
                                       // (object, rect, scroll view, snap), content (object, rect)
                                       // and level bar (object, rect, canvas renderer, track image,
                                       // slider, bar; the fill area's object and rect; the fill's
                                       // object, rect, canvas renderer, image) (64210 to 64354)
                                       1, 224, 222, 114, 114, 111,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 114, 114, 1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 114, 114, 1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 114, 114, 1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 114, 114, 1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 114, 114, 1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 1, 224, 222, 114,
                                       // the templates' inactive holder (object, rect) and the
                                       // upgrade cell (object, rect, canvas renderer, panel image,
                                       // cell), its name, description, price, icon, buy button
                                       // (with its button), pip track, six pips, locked icon and new
                                       // banner (object, rect, canvas renderer, text or image) and
                                       // its model holder (object, rect, model) (64400 to 64474)
                                       1, 224, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 114,
                                       // the marker template (object, rect, canvas renderer, image,
                                       // marker, button) and its default and selected faces (object,
                                       // rect, canvas renderer, image); the upgrade cell's buy
                                       // label (object, rect, canvas renderer, text) (64480 to 64497)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114,
                                       // the managers' rate-me and notification prompts: rules,
                                       // manager and button responder each (65000 to 65005)
                                       114, 114, 114, 114, 114, 114,
                                       // the game-over page's one-button holder (object, rect) and
                                       // its continue cell (object, rect, canvas renderer, image,
                                       // button, cell; its price and icon: object, rect, canvas
                                       // renderer, text or image), the two-button holder with
                                       // another such cell and the video button (object, rect,
                                       // canvas renderer, image, button; its label: object, rect,
                                       // canvas renderer, text), the page's continue choice
                                       // (66000 to 66015, 66020 to 66045)
                                       1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       // the store's "areas" page (object, rect, canvas renderer, image,
                                       // page, animation), its title (object, rect, canvas renderer,
                                       // text), its three area cells (object, rect, canvas renderer,
                                       // image, cell, button; the name and description texts, the
                                       // cost display with its price text and icon image and the
                                       // equip display with its label), the strip's areas tab and the
                                       // area manager's root object (67000 to 67122); the "goodies"
                                       // page's three wallpaper cells (object, rect, canvas renderer,
                                       // image, cell; four texts and images, the preview and buy
                                       // buttons) and the wallpaper preview (67300 to 67421)
                                       1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 4, 114, 1, 224, 222,
                                       114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1,
                                       224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 114, 1, 224, 222,
                                       114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       // the managers' unlocked-item queue (68000)
                                       114,
                                       // the "character_select" page (object, rect, canvas renderer,
                                       // image, page, animation, change controller, store items), its
                                       // view (object, rect, scroll, snap), strip (object, rect, layout,
                                       // contents), the cell template's holder and the cell (object,
                                       // rect, cell; "Tick", "Tick_Purchased", "NewIcon": object, rect;
                                       // the picture: object, rect, canvas renderer, image), the menu
                                       // character (object, rect, animation controller, model) and the
                                       // outfit highlight (object, rect) (68001 to 68061)
                                       1, 224, 222, 114, 114, 111, 114, 114, 1, 224, 114, 114, 1, 224, 114, 114,
                                       1, 224, 1, 224, 114, 1, 224, 1, 224, 1, 224, 1, 224, 222, 114, 1,
                                       224, 114, 114, 1, 224,
                                       // the social service managers, Facebook's and Game
                                       // Center's (object, transform, manager) (69000 to 69005)
                                       1, 4, 114, 1, 4, 114,
                                       // the database client and its upload button, then the
                                       // login rewards on Facebook's object (72000 to 72004)
                                       1, 4, 114, 114, 114,
                                       // the strip's characters tab (object, rect, canvas renderer,
                                       // image, button, tab; selected look and label: object, rect,
                                       // canvas renderer, image or text) (74000 to 74013)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // the "character_select" page's name and description texts and
                                       // its good and evil logos (object, rect, canvas renderer, text
                                       // or image) (74100 to 74115)
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // its outfit row (object, rect) and four outfit buttons (object,
                                       // rect, canvas renderer, image, button; the foreground: object,
                                       // rect, canvas renderer, image) (74120 to 74168)
                                       1, 224,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // the outfit highlight's canvas renderer and image (74170, 74171)
                                       222, 114,
                                       // the five buttons (object, rect, canvas renderer, image,
                                       // button), each with its texts and icons (object, rect, canvas
                                       // renderer, text or image): the purchase button's price and
                                       // currency, the equip and equipped buttons' labels, the locked
                                       // button's caption, price and currency, the collect button's
                                       // progress and two currencies (74200 to 74297)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // the menu character's shadow prefab (object, rect, shadow; its
                                       // image: object, rect, canvas renderer, image) (74300 to 74306)
                                       1, 224, 114, 1, 224, 222, 114,
                                       // the cell template's looks: "Tick", "Tick_Purchased" and
                                       // "NewIcon" their canvas renderers and images (74400 to
                                       // 74405), its good and evil logos (object, rect, canvas
                                       // renderer, image) (74410 to 74417)
                                       222, 114, 222, 114, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // the results page's 3D character (object, rect, animation
                                       // controller, model, results control) (75000 to 75004)
                                       1, 224, 114, 114, 114,
                                       // the hub's panel behind its title and buttons (object,
                                       // rect, canvas renderer, image) (79000 to 79003)
                                       1, 224, 222, 114,
                                       // the managers' mystery briefcase manager (80000)
                                       114,
                                       // "popup_MysteryBriefcase": the popup (object, rect, animation,
                                       // script), its message and tap texts (object, rect, canvas renderer,
                                       // text), its background box (object, transform, mesh filter, mesh
                                       // renderer, material), its briefcase holder (object, transform,
                                       // script) and the prize's parent (object, transform, animation)
                                       // (80010 to 80047)
                                       1, 224, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 4, 33, 23, 21, 1, 4,
                                       114, 1, 4, 111,
                                       // its inactive models' holder (object, transform), the briefcase model
                                       // (object, transform, animator, events; the case and the lid:
                                       // object, transform, mesh filter, mesh renderer, material, texture)
                                       // (80050 to 80075) and the nine prize models (the same six) (80200
                                       // to 80253)
                                       1, 4, 1, 4, 95, 114, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23,
                                       21, 28, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23, 21, 28, 1,
                                       4, 33, 23, 21, 28, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23, 21, 28, 1, 4, 33, 23,
                                       21, 28, 1, 4, 33, 23, 21, 28,
                                       // "popup_MysteryBriefcaseInfo" (object, rect, canvas renderer,
                                       // image, animation, script), its jackpot texts (object, rect, canvas
                                       // renderer, text), its close button (object, rect, canvas renderer,
                                       // image, button) and nine boxes (object, rect, box; the icon:
                                       // object, rect, canvas renderer, image; the amount and title:
                                       // object, rect, canvas renderer, text) (80300 to 80454), then the
                                       // nine icons (texture, sprite) (80460 to 80477)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222,
                                       114, 114, 1, 224, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 114, 1,
                                       224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 114, 1, 224, 222,
                                       114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 1,
                                       224, 222, 114, 1, 224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 1, 224, 222,
                                       114, 1, 224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1,
                                       224, 222, 114, 1, 224, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222,
                                       114, 28, 213, 28, 213, 28, 213, 28, 213, 28, 213, 28, 213, 28, 213, 28, 213,
                                       28, 213,
                                       // the start buttons' tap buttons and store cells (81000 to 81005)
                                       114, 114, 114, 114, 114, 114,
                                       // the goodies page's drone and briefcase cells (object, rect,
                                       // canvas renderer, image, cell; name, description, owned,
                                       // price and icon: object, rect, canvas renderer, text or image;
                                       // buy: object, rect, canvas renderer, image, button; the new
                                       // banner: object, rect, canvas renderer, image) (81100 to 81133,
                                       // 81150 to 81183) and the page's single-use cell manager (81190)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       114,
                                       // "popup_QV_Message" (object, rect, canvas renderer, image,
                                       // animation, popup; title and body: object, rect, canvas
                                       // renderer, text; the two-button row (object, rect) with "Open"
                                       // and "Close", the one-button row with "OK": object, rect,
                                       // canvas renderer, image, button, and the label's object, rect,
                                       // canvas renderer, text) (81200 to 81244)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // the rate-me and notification prompts (object, rect, canvas
                                       // renderer, image, animation, popup, responder; title and body;
                                       // two buttons with their labels) (81300 to 81332, 81400 to 81432)
                                       1, 224, 222, 114, 111, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 111, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // "popup_simple" (object, rect, canvas renderer, image, animation,
                                       // popup; title, body, the "OK" button and its label) (81500 to 81522)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       // the area suggestion popup (object, rect, canvas renderer, image,
                                       // animation, popup), its title, three copied area cells, body text
                                       // and buy and decline buttons (82000 to 82127)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1, 224,
                                       222, 114,
                                       // the character suggestion popup, its title, body, store cell (texts
                                       // and icon) and buttons (82128 to 82180)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       224, 1, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114,
                                       // the double agent popup, its title, body and decline button (82181
                                       // to 82203)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222,
                                       114, 1, 224, 222, 114,
                                       // the mission skip popup, its title, mission texts, skip cell and
                                       // buttons (82204 to 82260)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1,
                                       224, 222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1,
                                       224, 222, 114,
                                       // the gadget popup, its title, body, five upgrade cells with their
                                       // buy buttons and decline button (82261 to 82433)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1,
                                       224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       114, 224, 1, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1,
                                       224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       222, 114, 114, 224, 1, 222, 114, 1, 224, 222, 114,
                                       // the placeholder popup, its title, kind text and OK button (82434
                                       // to 82456)
                                       1, 224, 222, 114, 111, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 224, 1, 222,
                                       114, 1, 224, 222, 114,
                                       // the managers' suggested purchases and the upgrade popup's setup
                                       // (82998 to 82999)
                                       114, 114,
                                       // the hub's friends leaderboard (object, rect, canvas
                                       // renderer, image, display), its content (object, rect,
                                       // layout group) and refreshing text (object, rect, canvas
                                       // renderer, text) (83000 to 83023)
                                       1, 224, 222, 114, 114, 1, 224, 114, 1, 224, 222, 114,
                                       // the row template (object, rect, canvas renderer, image,
                                       // avatar display, layout element), its picture and its five
                                       // texts (object, rect, canvas renderer, image or text)
                                       // (83030 to 83093)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114,
                                       // the two log-in prompts (object, rect, canvas renderer,
                                       // image; the label: object, rect, canvas renderer, text; the
                                       // layout element) (83100 to 83118)
                                       1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       // the weekly popup's content (object, rect, layout group)
                                       // (83200 to 83202)
                                       1, 224, 114,
                                       // the HUD's high-score panel (object, rect, panel; body:
                                       // object, rect; caption and number: object, rect, canvas
                                       // renderer, text), the chase row (object, rect, canvas,
                                       // avatar, chase; picture, name and score: object, rect,
                                       // canvas renderer, image or text), the store tabs' two
                                       // counters (object, rect, canvas renderer, text, balance)
                                       // and helpers (object, rect, three scripts) (84000 to 84044)
                                       1, 224, 114, 1, 224, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 223, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 114, 114, 114,
                                       // the Facebook manager's sharing component (85000)
                                       114,
                                       // the hub's Facebook and Game Center buttons and the two
                                       // log-in prompts' buttons (object, rect, canvas renderer,
                                       // image, button, handler, status display; the label: object,
                                       // rect, canvas renderer, text) (85010 to 85080)
                                       1, 224, 222, 114, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 114, 114, 1, 224, 222, 114,
                                       // the results page's share button, without a status display
                                       // (85090 to 85100)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       // the in-run page's score (object, rect, canvas renderer,
                                       // text, value) (86000 to 86004), the top bar's two
                                       // counters (box, icon and count: object, rect, canvas
                                       // renderer, image or text; the count's balance) (86010 to
                                       // 86052)
                                       1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       // the pause page's resume and home buttons (207001 to 207019)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114,
                                       114, 1, 224, 222, 114,
                                       // the missions' and the store's close buttons, the results page's
                                       // retry and shop buttons, the game over's continue skip (207101 to
                                       // 207140)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222,
                                       114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 114,
                                       // the popups' pause switch, the outro's closing timer, the wait and
                                       // sync popups' loading indicators (207301 to 207312)
                                       114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       // the two currency pages: group, page, title, body and close button
                                       // (207501 to 207554)
                                       1, 224, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1,
                                       224, 222, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1,
                                       224, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       // the three missions' skip buttons, each an object, rect, canvas
                                       // renderer, image and button with its label, price and currency
                                       // icon (207600 to 207656); the character strip's drag area
                                       // (canvas renderer, clear image, drag trigger) and its cells'
                                       // tap area likewise with a button (207700 to 207712); the side
                                       // logos' labels (object, rect, canvas renderer, text) (207720 to
                                       // 207733)
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       222, 114, 114, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       // the hub's missions bar (object, rect, canvas renderer, image,
                                       // slider, top bar; its fill: object, rect, canvas renderer,
                                       // image) and settings button (object, rect, canvas renderer,
                                       // image, button, page opener; its label), the settings page's
                                       // links (object, rect, canvas group, set-up; the Twitter,
                                       // website and Google Play buttons with their handlers, the
                                       // badge and the platform switch, and labels), picture (raw
                                       // image and loader), version line (text and centring), close
                                       // button and gradient, the results model's camera set-up and
                                       // layer, the results page's best score (glow with its timer,
                                       // text with its projector) and challenge button, the UI's
                                       // held-back reward,
                                       // the microfilms page's special offer (cell, name, price, icon,
                                       // buy button) and the unlocked screen's popup camera layer
                                       // (215000 to 215125)
                                       1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 114, 1, 224,
                                       222, 114, 1, 224, 225, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 114, 114, 1, 224,
                                       222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1,
                                       224, 222, 114, 114, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224,
                                       222, 114, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       // the goodies page's six buy buttons' "BUY" labels (object,
                                       // rect, canvas renderer, text) (216000 to 216023)
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114,
                                       // the hub's tap to play and its tap area (object, rect) (216500 to
                                       // 216502)
                                       114, 1, 224,
                                       // the loading screen's art (object, rect, canvas renderer, image,
                                       // loader) (221600 to 221604); the unlocked screen's resource
                                       // unloading, its character (object, rect, animation controller,
                                       // menu character) and share button (object, rect, canvas renderer,
                                       // image, button, share, label) (221620 to 221634); the suggested
                                       // character's model and its popup's camera layer (221660 to
                                       // 221664); the hub's video, "like" and "follow" buttons (221680 to
                                       // 221706); the shop buttons' and the four store tabs' "new" badges
                                       // (221720 to 221743); the five gadget bars' indicators (221760 to
                                       // 221784); the world scores' group, page, title, global board with
                                       // its content and refreshing text, and close button (221800 to
                                       // 221833); the friends board's button, friends-page handler and
                                       // page opener (221860 to 221862); the character page's swipe hint
                                       // (221880 to 221886)
                                       1, 224, 222, 114, 114,
                                       114, 1, 224, 114, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 114, 114, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 1, 224,
                                       222, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 114,
                                       1, 224, 114, 1, 224, 222, 114, 114, 111, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224,
                                       114, 1, 224, 222, 114, 1, 224, 222, 114, 114, 1, 224, 222, 114,
                                       114, 114, 114,
                                       1, 224, 222, 114, 111, 114, 114,
                                       // the pause icon's two bars (object, rect, canvas renderer,
                                       // image), the pause page group's canvas and raycaster, the
                                       // results' "BEST" label and the settings tabs' two labels
                                       // (object, rect, canvas renderer, text) (223810 to 223849)
                                       1, 224, 222, 114, 1, 224, 222, 114, 223, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 1, 224, 222, 114,
                                       // the loading bar's marker, the briefcase popup's camera switch,
                                       // the briefcase cell's "?" (object, rect, canvas renderer, image,
                                       // button, popup opener) and its label (320100 to 320129)
                                       114, 114, 1, 224, 222, 114, 114, 114, 1, 224, 222, 114,
                                       // the UI's input switch, the gadget cells' lock icon and the
                                       // character strip's scroll settings; the settings' music and
                                       // sound rows: label (object, rect, canvas renderer, text) and
                                       // switch (object, rect, slider, slide toggle, button script;
                                       // its track with image and tap catcher, fill area, fill, two
                                       // words with their taps, knob area, knob with its tap catcher)
                                       // (340000 to 340076)
                                       114, 114, 114,
                                       1, 224, 222, 114, 1, 224, 114, 114, 114, 1, 224, 222, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 1, 224, 222, 114, 114,
                                       1, 224, 222, 114, 1, 224, 114, 114, 114, 1, 224, 222, 114, 114, 1, 224, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 224, 222, 114, 114, 1, 224, 1, 224, 222, 114, 114,
                                       // the settings page's Game Center row (object, rect; caption:
                                       // object, rect, canvas renderer, text; button: object, rect,
                                       // canvas renderer, image, button, handler, status display; its
                                       // label) and build label (object, rect, canvas renderer, text,
                                       // version filler), and the services manager (object,
                                       // transform, manager) (350000 to 350032)
                                       1, 224, 1, 224, 222, 114, 1, 224, 222, 114, 114, 114, 114, 1, 224, 222, 114,
                                       1, 224, 222, 114, 114, 1, 4, 114,
                                       // the settings' music and sound switches' settings shown
                                       // (380000 to 380001)
                                       114, 114};
    EXPECT_EQ(classes, expected);
    EXPECT_EQ(file.GetClassID(18), 116);
    for (const SerializedObjectEntry& entry : file.GetObjectTable())
        EXPECT_EQ(entry.byteStart % 8, 0) << "path ID " << entry.pathID;

    // The first scene is the game's boot scene: the engine's probes are "level2"'s.
    EXPECT_EQ(loaded.At(210), nullptr);
}

// The engine's probe scene, a level of its own ("ProbeScene", "level2"): its level managers, then
// its objects in path-ID order, the camera first.
TEST_F(DataBuilderTest, TheProbeSceneHoldsItsLevelManagersAndTheEnginesProbes)
{
    std::vector<UInt8> bytes;
    std::string error;
    DataBuildOptions options;
    options.sourceFolder = SourceFolder().string();
    ASSERT_TRUE(BuildSerializedFileFromJson(ReadText(SourceFolder() / "level2.json"), "level2.json", options, bytes, error))
        << error;
    LoadedFile loaded(bytes);
    ASSERT_TRUE(loaded.Ok()) << SerializedFileFailureName(loaded.File().GetFailure());
    SerializedAssetFile& file = loaded.File();
    EXPECT_FALSE(loaded.AnyConverted());
    std::vector<SInt64> producible;
    file.CollectProducibleObjects(producible);
    std::vector<int> classes;
    for (SInt64 path : producible)
        classes.push_back(file.GetClassID(path));
    // The level managers; the camera, its transform, its probe script and its Camera; then Crate,
    // Ramp and Ground, each a game object with its transform, mesh filter and mesh renderer, the
    // crate and the ground with a box collider (the crate also with its probe script), then the
    // ramp's mesh collider (path ID 245); the off-camera drop floor with its box, the drop box
    // with its body, box and probe script, the pickup zone with its trigger box and probe script;
    // the sun with its transform and light; the pool light likewise; the blob shadow with its
    // transform and projector; the ramp's light probes, path ID 320; the scene's lightmap; the
    // wall's two boxes, the wall's portal with its transform and occlusion portal, and the far box
    // behind it; the off-camera pendulum with its body and hinge, the pusher with its body, box and
    // constant force, and its stop with a box; the music with its transform and audio source, and
    // the camera's audio listener; the shiny sphere and the reflection probe; the skinned bar and
    // its two bones; the coin sprite and the sky line; the off-camera gem with its animation and
    // probe script, and its spinning child; the off-camera runner with its animator, its hips and
    // spine; the boot canvas with its rect, canvas and group, its panel and bar, and the two UI
    // sprites, each after its texture; the legacy particles; the beacon, the sparks, the fountain
    // with its probe script and its splash; the 2D body, floor and zone; the boot text; the swing;
    // the cart and its floor; the 2D pendulum; the scene's "EventSystem"; the boot button and the
    // boot canvas's graphic raycaster and scaler.
    const std::vector<int> expected = {
        29, 104, 127, 157, 196,
        1, 4, 114, 20, 1, 4, 33, 23, 65, 114, 1, 4, 33, 23, 1, 4, 33, 23, 65, 64,
        1, 4, 65, 1, 4, 54, 65, 114, 1, 4, 65, 114,
        1, 4, 108, 1, 4, 108, 1, 4, 119, 258, 28,
        1, 4, 33, 23, 1, 4, 33, 23, 1, 4, 41, 1, 4, 33, 23,
        1, 4, 54, 59, 1, 4, 54, 65, 75, 1, 4, 65,
        1, 4, 82, 81,
        1, 4, 33, 23, 1, 4, 215,
        1, 4, 137, 1, 4, 1, 4,
        1, 4, 212, 1, 4, 120,
        1, 4, 111, 114, 1, 4,
        1, 4, 95, 1, 4, 1, 4,
        1, 224, 223, 225, 1, 224, 222, 114, 1, 224, 222, 114, 28, 213, 28, 213,
        1, 4, 15, 12, 26, 1, 4, 33, 87, 12,
        1, 4, 198, 199, 1, 4, 198, 199, 1, 4, 198, 199, 114, 1, 4, 198, 199,
        1, 4, 50, 61, 114, 1, 4, 61, 1, 4, 61,
        1, 4, 23, 102,
        1, 4, 95, 114, 1, 4, 1, 4,
        1, 4, 65, 1, 4, 54, 65, 1, 4, 146, 1, 4, 146, 1, 4, 146, 1, 4, 146,
        1, 4, 50, 58, 233,
        1, 4, 114, 114, 114,
        1, 224, 222, 114, 114, 114, 114};
    EXPECT_EQ(classes, expected);

    auto* gameObject = dynamic_cast<GameObject*>(loaded.At(210));
    auto* transform = dynamic_cast<Transform*>(loaded.At(211));
    ASSERT_NE(gameObject, nullptr);
    ASSERT_NE(transform, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Main Camera");
    ASSERT_EQ(gameObject->GetComponentCount(), 4);
    // Without a persistent manager the list keeps the class IDs; the stored references are 211 to 213.
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), 114);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(2), 20);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(3), 81);
    const SerializedObjectEntry* stored = file.FindObjectEntry(210);
    ASSERT_NE(stored, nullptr);
    SInt32 count = 0, classID = 0, fileID = -1;
    SInt64 pathID = 0;
    std::memcpy(&count, &bytes[size_t(stored->byteStart)], 4);
    std::memcpy(&classID, &bytes[size_t(stored->byteStart) + 4], 4);
    std::memcpy(&fileID, &bytes[size_t(stored->byteStart) + 8], 4);
    std::memcpy(&pathID, &bytes[size_t(stored->byteStart) + 12], 8);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(classID, 4);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 211);
    EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
    EXPECT_EQ(transform->GetLocalPosition().y, 2.0f);
    EXPECT_EQ(transform->GetLocalPosition().z, -6.0f);
}

TEST_F(DataBuilderTest, EveryFormOfTheFileReadsBackTheSameValues)
{
    LoadedFile little(BuildMainData());
    ASSERT_TRUE(little.Ok());
    const auto expected = Rewritten(little);

    struct Case
    {
        const char* what;
        DataBuildOptions options;
    };
    const Case cases[] = {
        {"big-endian", {15, true, false}},
        {"with type trees", {15, false, true}},
        {"big-endian with type trees", {15, true, true}},
        {"format 14", {14, false, false}},
    };
    for (const Case& c : cases)
    {
        LoadedFile other(BuildMainData(c.options));
        ASSERT_TRUE(other.Ok()) << c.what << ": " << SerializedFileFailureName(other.File().GetFailure());
        EXPECT_EQ(other.File().IsByteSwapped(), c.options.bigEndian) << c.what;
        EXPECT_EQ(other.File().HasTypeTrees(), c.options.typeTrees) << c.what;
        // A script component's stored tree holds its script's fields, which the component read
        // here, before its script is known, lacks: only those may go through the conversion.
        for (SInt64 path : other.ConvertedPaths())
            EXPECT_EQ(other.File().GetClassID(path), 114)
                << c.what << ": path ID " << path << ": the stored trees are the classes' own";
        EXPECT_EQ(Rewritten(other), expected) << c.what;
    }
}

TEST_F(DataBuilderTest, BadSourcesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* source;
        const char* reason;
    };
    const Case cases[] = {
        {"{", "line 1, column 2"},
        {"[]", "an object with \"objects\""},
        {"{\"objects\": {}}", "\"objects\" must be an array"},
        {"{\"file\": \"../mainData\", \"objects\": []}", "plain file name"},
        {"{\"file\": \"..\", \"objects\": []}", "plain file name"},
        {"{\"externals\": [\"a\\u0000b\"], \"objects\": []}", "a text holds a NUL byte"},
        {"{\"file\": \"a\\\\b\", \"objects\": []}", "plain file name"},
        {"{\"objects\": [], \"extra\": 1}", "unknown member \"extra\""},
        {"{\"objects\": [{\"class\": \"NoSuchClass\"}]}", "no class that can be made"},
        {"{\"objects\": [{\"class\": \"Component\"}]}", nullptr}, // concrete: allowed
        {"{\"objects\": [{\"class\": \"Behaviour\"}]}", "no class that can be made"},
        {"{\"objects\": [{\"class\": 1, \"pathID\": 0}]}", "non-zero integer"},
        {"{\"objects\": [{\"class\": 1, \"pathID\": 2}, {\"class\": 1, \"pathID\": 2}]}", "used twice"},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_Nmae\": \"x\"}}]}", "no field \"m_Nmae\""},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_Layer\": \"x\"}}]}", "m_Layer: unsigned int needs an integer"},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_Layer\": -1}}]}", "negative value"},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_Layer\": 2.0}}]}", "m_Layer: unsigned int needs an integer"},
        // A UInt8 flag takes true and false as well as a number.
        {"{\"objects\": [{\"class\": \"MonoBehaviour\", \"fields\": {\"m_Enabled\": false}}]}", nullptr},
        {"{\"objects\": [{\"class\": \"MonoBehaviour\", \"fields\": {\"m_Enabled\": \"no\"}}]}",
         "m_Enabled: UInt8 needs an integer"},
        {"{\"objects\": [{\"class\": 1, \"pathID\": 1e1}]}", "non-zero integer"},
        {"{\"objects\": [], \"objects\": []}", "line 1, column 17: Duplicate key: 'objects'"},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_IsActive\": 1}}]}", "true or false"},
        {"{\"objects\": [{\"class\": 1, \"fields\": {\"m_Name\": null}}]}", "null is only for references"},
        {"{\"objects\": [{\"class\": 4, \"fields\": {\"m_GameObject\": \"nobody\"}}]}", "no object named \"nobody\""},
        {"{\"objects\": [{\"class\": 4, \"fields\": {\"m_GameObject\": 99}}]}", "no object with path ID 99"},
        {"{\"objects\": [{\"class\": 4, \"fields\": {\"m_GameObject\": {\"file\": 1, \"pathID\": 2}}}]}",
         "entry of \"externals\""},
        {"{\"objects\": [{\"class\": 4, \"fields\": {\"m_LocalPosition\": [1, 2, 3]}}]}", "given as an object"},
        {"{\"objects\": [{\"class\": 4, \"fields\": {\"m_LocalPosition\": {\"x\": \"1\"}}}]}", "needs a number"},
        {"{\"objects\": [], \"scriptManager\": -3}", "\"scriptManager\" must be true, false, the first path ID of the added objects or an object"},
        {"{\"objects\": [], \"scriptManager\": false}", nullptr},
        // The generated objects take path IDs after the highest listed one.
        {"{\"objects\": [{\"class\": 1, \"pathID\": 40}], \"scriptManager\": true}", nullptr},
        {"{\"objects\": [{\"class\": 1, \"pathID\": 1}], \"scriptManager\": 1}", "used twice"},
        {"{\"objects\": [], \"scriptManager\": 0}", "first path ID"},
        {"{\"objects\": [], \"scriptManager\": \"yes\"}", "first path ID"},
        {"{\"objects\": [], \"scriptManager\": {\"scripts\": {\"file\": 1, \"pathID\": 2}}}", "n naming an entry"},
        {"{\"externals\": [\"a\"], \"objects\": [], \"scriptManager\": {\"scripts\": {\"file\": 1}}}",
         "n naming an entry"},
        {"{\"externals\": [\"a\"], \"objects\": [], \"scriptManager\": {\"scripts\": {\"file\": 1, \"pathID\": 2}}}",
         nullptr},
        {"{\"objects\": [], \"scriptAssets\": 0}", "\"scriptAssets\" must be the first path ID"},
        {"{\"objects\": [{\"class\": 1, \"pathID\": 3}], \"scriptAssets\": 3}", "used twice"},
        // A box's faces as grids: whole cell counts from 1 to 64 on each axis, for a box only.
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"box\", \"size\": [1, 1, 1], \"segments\": [1, 1, 25]}}]}",
         nullptr},
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"box\", \"size\": [1, 1, 1], \"segments\": [1, 0, 2]}}]}",
         "\"segments\": [x, y, z] of whole numbers 1 to 64"},
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"box\", \"size\": [1, 1, 1], \"segments\": [1, 1.5, 2]}}]}",
         "\"segments\": [x, y, z] of whole numbers 1 to 64"},
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"box\", \"size\": [1, 1, 1], \"segments\": [65, 1, 1]}}]}",
         "\"segments\": [x, y, z] of whole numbers 1 to 64"},
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"box\", \"size\": [1, 1, 1], \"segments\": [2, 2]}}]}",
         "\"segments\": [x, y, z] of whole numbers 1 to 64"},
        {"{\"objects\": [{\"class\": \"Mesh\", \"make\": {\"shape\": \"ramp\", \"size\": [1, 1, 1], \"segments\": [1, 1, 2]}}]}",
         "\"segments\" is for a \"box\""},
        // Glyph textures: a text, a font file of the font folder and a pixel size; ink that fits.
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"1\", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         nullptr},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "\"glyphs\" give \"text\", \"ttf\""},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"1\", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 2}}]}",
         "\"pixelSize\" (4 to 1024)"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"solid\", \"size\": [64, 64], \"format\": 4, \"text\": \"1\"}}]}",
         "the other kinds none of them"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"1\", \"ttf\": \"../dejavu/DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "not a plain file name"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"1\", \"ttf\": \"NoSuchFont.ttf\", \"pixelSize\": 40}}]}",
         "cannot read the font file \"NoSuchFont.ttf\""},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"\\u4e00\", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "has no glyph for U+4E00"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \" \", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "has no ink"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [64, 64], \"format\": 4, \"text\": \"\", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "not a non-empty UTF-8 text"},
        {"{\"objects\": [{\"class\": \"Texture2D\", \"make\": {\"pixels\": \"glyphs\", \"size\": [16, 16], \"format\": 4, \"text\": \"GO\", \"ttf\": \"DejaVuSans-Bold.ttf\", \"pixelSize\": 40}}]}",
         "does not fit the texture"},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> out = {7};
        std::string error;
        const bool ok = BuildSerializedFileFromJson(c.source, "case.json", {}, out, error);
        if (c.reason == nullptr)
        {
            EXPECT_TRUE(ok) << c.source << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.source;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.source << " gave: " << error;
        EXPECT_EQ(error.rfind("case.json: ", 0), 0u) << error;
        EXPECT_EQ(out, std::vector<UInt8>{7}) << c.source;
    }
}

TEST_F(DataBuilderTest, MemberOrderDoesNotChangeTheBytes)
{
    // Fields follow the class's own order and objects the array's, whatever order members come in.
    const char* sources[] = {
        R"({"file": "f", "objects": [
            {"name": "C", "class": "GameObject", "pathID": 3,
             "fields": {"m_Name": "C", "m_Layer": 3, "m_IsActive": false, "m_Component": [{"first": 4, "second": "T"}]}},
            {"name": "T", "class": "Transform",
             "fields": {"m_GameObject": "C", "m_LocalPosition": {"x": 1, "y": 2, "z": 3}}}]})",
        R"({"objects": [
            {"fields": {"m_Component": [{"second": "T", "first": 4}], "m_IsActive": false, "m_Layer": 3, "m_Name": "C"},
             "pathID": 3, "class": "GameObject", "name": "C"},
            {"fields": {"m_LocalPosition": {"z": 3, "y": 2, "x": 1}, "m_GameObject": "C"},
             "class": "Transform", "name": "T"}], "file": "f"})",
    };
    std::vector<UInt8> bytes[2];
    for (size_t i = 0; i < 2; ++i)
    {
        std::string error;
        ASSERT_TRUE(BuildSerializedFileFromJson(sources[i], "order.json", {}, bytes[i], error)) << error;
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    LoadedFile loaded(bytes[1]);
    ASSERT_TRUE(loaded.Ok());
    auto* transform = static_cast<Transform*>(loaded.At(2));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetLocalPosition().x, 1.0f);
    EXPECT_EQ(transform->GetLocalPosition().z, 3.0f);
    EXPECT_EQ(transform->GetGameObjectPtr(), loaded.At(3));
}

TEST_F(DataBuilderTest, ExternalReferencesAreListedAndDefaultsKept)
{
    // Fields not given keep the class's defaults (scale one); the externals are written as listed.
    const char* source = R"({"externals": ["library/orvex default resources"],
        "objects": [{"name": "T", "class": "Transform"}]})";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "ext.json", {}, bytes, error)) << error;
    auto* file = new SerializedAssetFile;
    ASSERT_TRUE(file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 256), nullptr, 0));
    ASSERT_EQ(file->GetExternalRefs().size(), 1u);
    EXPECT_EQ(file->GetExternalRefs()[0].pathName, "library/orvex default resources");
    const SerializedObjectEntry& entry = file->GetObjectTable().at(0);
    float scaleX = 0, rotationW = 0;
    // m_GameObject (12 bytes), m_LocalRotation (16), m_LocalPosition (12), m_LocalScale.
    std::memcpy(&rotationW, &bytes[size_t(entry.byteStart) + 12 + 12], 4);
    std::memcpy(&scaleX, &bytes[size_t(entry.byteStart) + 12 + 16 + 12], 4);
    EXPECT_EQ(rotationW, 1.0f);
    EXPECT_EQ(scaleX, 1.0f);
    file->Release();

    // A transform holds its father as a pointer: an external father cannot survive the read into
    // the class, and the build says so rather than write a null.
    const char* external = R"({"externals": ["library/orvex default resources"],
        "objects": [{"name": "T", "class": "Transform", "fields": {"m_Father": {"file": 1, "pathID": 12000}}}]})";
    EXPECT_FALSE(BuildSerializedFileFromJson(external, "ext.json", {}, bytes, error));
    EXPECT_NE(error.find("T: the class does not keep the fields as given"), std::string::npos) << error;
}

TEST_F(DataBuilderTest, AFailingSourceWritesNoFileAtAll)
{
    const fs::path base = fs::temp_directory_path() / ("orvex_builder_fail_" + std::to_string(getpid()));
    fs::create_directories(base / "src");
    std::ofstream(base / "src" / "a.json") << R"({"objects": [{"class": "GameObject"}]})";
    std::ofstream(base / "src" / "b.json") << R"({"objects": [{"class": "GameObject", "fields": {"x": 1}}]})";
    std::string error;
    EXPECT_FALSE(BuildDataFolder((base / "src").string(), (base / "out").string(), {}, error));
    EXPECT_NE(error.find("b.json"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(base / "out" / "a"));
    fs::remove_all(base);
}
} // namespace
