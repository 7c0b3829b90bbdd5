// The starting-area and wallpaper cells over the run's managers in a test level with the game's
// catalogue: when an area locks and unlocks, what a locked, equipped or owned area shows, the
// default area's one-time grant, buying an area (the only equipped one, the run's start area, the
// statistic, the scene's success event), the refusals; the wallpaper preview and its clean-up, and
// saving to the app plugin's photo album (the PNG read back), counted once per purchase.

#include "Game/StoreFront/tests/StartingAreaTestSupport.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"
#include "Game/StoreFront/StartingAreaItem.h"
#include "Game/StoreFront/WallpaperItem.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/PhotoAlbum.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace StartingAreaTests
{
// The resources as the wallpapers see them: textures by path, and what was unloaded.
struct WallpaperResources
{
    // Keyed by the full resource path; a path without an entry loads as null.
    std::map<std::string, Managed::ObjectHeader*> textures;
    std::vector<std::string> loads;
    // Kept in call order with repeats, so unloading one texture twice gives two entries.
    std::vector<Managed::ObjectHeader*> unloaded;
    int unusedUnloads = 0;
};
inline WallpaperResources& Resources()
{
    static WallpaperResources s_Resources;
    return s_Resources;
}
// Takes the place of the engine's load call; the second argument, the asked-for type, is ignored.
inline Managed::ObjectHeader* WallpaperTestLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    const std::string text = Managed::StringToUTF8(path);
    // The level's pools load their prefabs through the same call.
    if (text.rfind("Wallpapers/", 0) == 0)
        Resources().loads.push_back(text);
    auto found = Resources().textures.find(text);
    return found != Resources().textures.end() ? found->second : nullptr;
}
// Notes the asset without destroying it, so the same texture can be compared, encoded and loaded
// again after the cell has unloaded it.
inline void WallpaperTestUnload(Managed::ObjectHeader* asset)
{
    Resources().unloaded.push_back(asset);
}
// Counts the call and returns null, so the caller gets no operation object to wait on.
inline Managed::ObjectHeader* WallpaperTestUnloadUnused()
{
    ++Resources().unusedUnloads;
    return nullptr;
}
} // namespace StartingAreaTests

namespace
{
using namespace RunTests;
using StartingAreaTests::AreaSuccessProbe;
using StartingAreaTests::StartingAreasTest;
using StartingAreaTests::SuccessHeard;
using StoreKitScriptTests::CatchRaised;


// ---- locks and thresholds

TEST_F(StartingAreasTest, AnAreaUnlocksAtItsTruncatedThresholdOrWithItsUnlockGood)
{
    struct Case
    {
        const char* name;
        const char* id;
        const char* unlock;
        float multiplier;
        const char* owned; // an unlock good given first
        bool locked;
    };
    // Rounding would break the first and fourth rows: 4.9 would pass as 5 and 9.99 as 10. The
    // order of the rows matters too, because they share one store. The town's unlock good given in
    // the third row is still owned in the fourth, where it must not open the snow area.
    const Case cases[] = {
        {"x4.9 against 5", "Starting_Area_Town", "Starting_Area_Unlock_Town", 4.9f, nullptr, true},
        {"x5.0 against 5", "Starting_Area_Town", "Starting_Area_Unlock_Town", 5.0f, nullptr, false},
        {"x1 with the unlock good", "Starting_Area_Town", "Starting_Area_Unlock_Town", 1.0f, "Starting_Area_Unlock_Town", false},
        {"x9.99 against 10, another area's good owned", "Starting_Area_Snow", "Starting_Area_Unlock_Snow", 9.99f, nullptr, true},
        {"an id without an entry", "Starting_Area_Base", "", 1.0f, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The multiplier and the good come before Area, since the cell settles its lock while
        // waking. A fresh cell is made for each row because an unlocked one would stay unlocked.
        Record()->SetScoreMultiplier(c.multiplier);
        if (c.owned != nullptr)
            Give(c.owned, 1);
        NoRaise([&] {
            cStartingAreaItem* cell = Area(c.id, c.unlock);
            EXPECT_EQ(cell->m_IsLocked, c.locked);
        });
    }
    // An id missing from the table gives 0, which agrees with the last row above: a multiplier of
    // 1 is already enough.
    EXPECT_EQ(m_Areas->GetUnlockAtMultiplierValue(S("Starting_Area_Base")), 0);
    EXPECT_EQ(m_Areas->GetUnlockAtMultiplierValue(S("Starting_Area_Snow")), 10);
}

TEST_F(StartingAreasTest, AnUnlockedAreaNeverLocksAgain)
{
    NoRaise([&] {
        Record()->SetScoreMultiplier(5.0f);
        cStartingAreaItem* town = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        ASSERT_FALSE(town->m_IsLocked);
        // 1 is below the town's threshold of 5, so a refresh that worked the lock out afresh would
        // set it again. The cell's own m_IsLocked has to carry the earlier result.
        Record()->SetScoreMultiplier(1.0f);
        town->Refresh();
        EXPECT_FALSE(town->m_IsLocked);
    });
}

TEST_F(StartingAreasTest, ALockedAreaShowsItsUnlockGoodWithTheMicrofilmPrice)
{
    NoRaise([&] {
        // The multiplier is still the 1.0 of set-up, under the town's 5, so the cell wakes locked.
        cStartingAreaItem* town = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        ASSERT_TRUE(town->m_IsLocked);
        // A locked cell mixes two sources: name, price and currency are those of the unlock good,
        // while the 5 in the description is the manager's threshold for the area.
        EXPECT_EQ(Shown(town->m_NameText), "Start In Town");
        EXPECT_EQ(Shown(town->m_DescriptionText), "Achieve x5 to unlock now");
        EXPECT_EQ(Shown(town->m_PriceText), "15");
        // Compared by pointer with the texture listed for microfilms in set-up, not merely for
        // being set.
        EXPECT_EQ(town->m_CurrencyTexture.Get(), m_FilmIcon);
        EXPECT_TRUE(town->m_PurchaseCostText->get_activeSelf());
        EXPECT_FALSE(town->m_PurchaseEquipText->get_activeSelf());

        // Unlocked, not equipped: the area good's own gem price and icon, the cost display.
        Record()->SetScoreMultiplier(5.0f);
        // One refresh has to do both jobs, dropping the lock and redrawing: 15 microfilms for the
        // unlock good become 200 gems for the area itself.
        town->Refresh();
        EXPECT_EQ(Shown(town->m_NameText), "Town");
        EXPECT_EQ(Shown(town->m_PriceText), "200");
        EXPECT_EQ(town->m_CurrencyTexture.Get(), m_GemIcon);
        EXPECT_TRUE(town->m_PurchaseCostText->get_activeSelf());
        EXPECT_FALSE(town->m_PurchaseEquipText->get_activeSelf());
    });
}

// ---- the default area

TEST_F(StartingAreasTest, TheDefaultAreaIsGrantedAndEquippedOnceWithoutMovingTheRunsStart)
{
    NoRaise([&] {
        // Were the first equip to reach the run, the start would move to the jungle.
        cTweakables::m_StartInEnvironment = eEnvironment::TOWN;
        // Read before the cell exists, so a restart caused by its very waking would show in the
        // comparison.
        const int restarts = m_Sections->m_PrepareGameStartCalls;
        // The multiplier of 1.0 is below the jungle's 3, so the threshold does not open this area;
        // the unlock good must come from the default grant.
        cStartingAreaItem* jungle = Area("Starting_Area_Jungle", "Starting_Area_Unlock_Jungle", true);
        Step();
        // The grant is of two goods, the unlock and the area, and the area is also equipped.
        EXPECT_EQ(Balance("Starting_Area_Unlock_Jungle"), 1);
        EXPECT_EQ(Balance("Starting_Area_Jungle"), 1);
        EXPECT_TRUE(Equipped("Starting_Area_Jungle"));
        EXPECT_TRUE(jungle->m_AlreadyEquipped);
        EXPECT_TRUE(jungle->m_SetupComplete);
        // The run still starts in the town although the jungle is the equipped area: the first
        // equip is a set-up step, not a player's choice of start.
        EXPECT_EQ(m_Game->GetCurrentStartSection(), eEnvironment::TOWN);
        EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, restarts);
        // Equipped: neither display, from the first set-up on and after a redraw.
        EXPECT_FALSE(jungle->m_PurchaseCostText->get_activeSelf());
        EXPECT_FALSE(jungle->m_PurchaseEquipText->get_activeSelf());
        jungle->Refresh();
        EXPECT_FALSE(jungle->m_PurchaseCostText->get_activeSelf());
        EXPECT_FALSE(jungle->m_PurchaseEquipText->get_activeSelf());

        // Once its unlock good is owned nothing more is granted or equipped.
        m_Store->UnEquipItem(S("Starting_Area_Jungle"));
        // Lets the store finish unequipping before the state is checked; otherwise the refresh
        // below might meet a half-done change.
        Step();
        ASSERT_FALSE(Equipped("Starting_Area_Jungle"));
        jungle->Refresh();
        Step();
        // Owning the unlock good marks the grant as done, not being equipped: the balance stays at
        // 1 instead of rising to 2, and the area is left unequipped.
        EXPECT_EQ(Balance("Starting_Area_Unlock_Jungle"), 1);
        EXPECT_FALSE(Equipped("Starting_Area_Jungle"));
    });
}

// ---- buying

TEST_F(StartingAreasTest, BuyingTheTownEquipsOnlyItMovesTheRunsStartAndFiresTheSceneEventOnce)
{
    NoRaise([&] {
        // The order of these four cells fixes the places checked below: jungle 0, town 1, snow 2.
        // The fourth repeats the town's id and gets no place, so the list holds 3.
        cStartingAreaItem* jungle = Area("Starting_Area_Jungle", "Starting_Area_Unlock_Jungle", true);
        cStartingAreaItem* town = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        Area("Starting_Area_Snow", "Starting_Area_Unlock_Snow");
        cStartingAreaItem* second = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        Step();
        // Two cells of one id: the first is the registered one.
        ASSERT_EQ(cStartingAreaItem::m_StartingAreaItems->m_Size, 3);
        // ListElementAddress returns the address of the slot, not the cell in it, hence the cast
        // to a pointer to a pointer and the dereference.
        EXPECT_EQ(*static_cast<cStartingAreaItem**>(Managed::ListElementAddress(cStartingAreaItem::m_StartingAreaItems, 1)), town);
        // The jungle has to be equipped at the start, or its being unequipped by the purchase
        // would prove nothing.
        ASSERT_TRUE(Equipped("Starting_Area_Jungle"));
        AreaSuccessProbe* probe = AddScript<AreaSuccessProbe>(UiObject("Probe"));
        // The call is added to the first town cell's event in code, by method name, where a scene
        // would have it wired already.
        town->m_Action_OnSuccess->AddCall(OrvexEngine::Events::InvokableCall::New(
            probe, KestroKit::Internal::DeclaredMethod(Managed::ClassOf<AreaSuccessProbe>(), "Heard")));
        // Starts at 7 in the periods, so the zeros found after the purchase can only come from a
        // reset.
        m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, 7);
        // Microfilms are given but no gems, so the area has to come along with its unlock good. 20
        // held less the price of 15 leaves the 5 expected below.
        Give("currency_microfilms", 20);
        // Read after the default grant and the gift, so the difference of 1 belongs to the
        // purchase alone.
        const int restarts = m_Sections->m_PrepareGameStartCalls;

        town->PurchaseItem();
        // The purchase ends through the store's events rather than in the call, so the test steps
        // on before looking at the results.
        Step(10);
        EXPECT_EQ(Balance("currency_microfilms"), 5);
        EXPECT_EQ(Balance("Starting_Area_Unlock_Town"), 1);
        EXPECT_EQ(Balance("Starting_Area_Town"), 1);
        EXPECT_TRUE(Equipped("Starting_Area_Town"));
        // The jungle was equipped before and the snow never was; both must be unequipped now,
        // since one area at most is the start.
        EXPECT_FALSE(Equipped("Starting_Area_Jungle"));
        EXPECT_FALSE(Equipped("Starting_Area_Snow"));
        EXPECT_FALSE(town->m_IsLocked);
        EXPECT_FALSE(jungle->m_AlreadyEquipped);
        for (eStatPeriod period : {STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME, STATPERIOD_MISSION_STATS})
            EXPECT_EQ(Stat(INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, period), 0) << period;
        EXPECT_EQ(m_Game->GetCurrentStartSection(), eEnvironment::TOWN);
        // Exactly one restart, although the purchase both grants the town and takes the equipped
        // mark from the jungle.
        EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, restarts + 1);
        EXPECT_EQ(SuccessHeard(), 1);
        EXPECT_EQ(AllErrors(), "");
        // The unregistered second cell took no part (not refreshed: still locked as it woke).
        EXPECT_TRUE(second->m_IsLocked);

        // The jungle is owned but no longer equipped: it shows its price, and a tap ends in the
        // store's refusal of an owned lifetime good; nothing is taken.
        jungle->Refresh();
        EXPECT_EQ(Shown(jungle->m_PriceText), "200");
        EXPECT_TRUE(jungle->m_PurchaseCostText->get_activeSelf());
        // 500 gems more than cover the price of 200, so the refusal cannot be put down to a lack
        // of money.
        Give("currency_gems", 500);
        jungle->PurchaseItem();
        Step(10);
        EXPECT_EQ(Balance("currency_gems"), 500);
        EXPECT_FALSE(Equipped("Starting_Area_Jungle"));
        EXPECT_TRUE(Equipped("Starting_Area_Town"));
        // Still 1: the refused purchase does not fire the success event, and the jungle's tap does
        // not reach the town's probe.
        EXPECT_EQ(SuccessHeard(), 1);
    });
}

TEST_F(StartingAreasTest, ACellOfAGoneSceneGivesItsPlaceToTheNewScenesCellAndIsLeftOutOfPurchases)
{
    NoRaise([&] {
        cStartingAreaItem* old = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        Area("Starting_Area_Snow", "Starting_Area_Unlock_Snow");
        // Destroys the scene object at once, while the managed cell stays in the static list as an
        // entry whose object is gone.
        DestroyGameObjectHierarchy(*NativeOf(old)->GetGameObjectPtr());
        cStartingAreaItem* town = Area("Starting_Area_Town", "Starting_Area_Unlock_Town");
        // The size is 2, not 3: the new town cell overwrites the gone one's slot instead of being
        // appended. It therefore stands at place 0, ahead of the snow cell made before it.
        ASSERT_EQ(cStartingAreaItem::m_StartingAreaItems->m_Size, 2);
        EXPECT_EQ(*static_cast<cStartingAreaItem**>(Managed::ListElementAddress(cStartingAreaItem::m_StartingAreaItems, 0)), town);
        // A gone cell listed (its place not yet taken) is passed over by a purchase.
        Record()->SetScoreMultiplier(5.0f);
        // This cell takes a third place and is then destroyed with no successor of the same id, so
        // the list still holds a dead entry when the town is bought.
        cStartingAreaItem* jungle = Area("Starting_Area_Jungle", "Starting_Area_Unlock_Jungle");
        DestroyGameObjectHierarchy(*NativeOf(jungle)->GetGameObjectPtr());
        // The town is open at x5, so the purchase takes the area's own price: 300 gems less 200
        // leaves 100.
        Give("currency_gems", 300);
        // The town cell woke at x1 and is still locked. Without this refresh the purchase would go
        // for the unlock good, which costs microfilms, and none were given.
        town->Refresh();
        town->PurchaseItem();
        Step(10);
        EXPECT_TRUE(Equipped("Starting_Area_Town"));
        EXPECT_EQ(Balance("currency_gems"), 100);
        // Checks the error log as well, since an error that was logged rather than raised would
        // get past NoRaise.
        EXPECT_EQ(AllErrors(), "");
    });
}

TEST_F(StartingAreasTest, ALockedAreaWithoutAnUnlockGoodBuysNothing)
{
    NoRaise([&] {
        // Both currencies are plentiful, so nothing but the absent unlock good can stop the
        // purchase.
        Give("currency_gems", 1000);
        Give("currency_microfilms", 100);
        cStartingAreaItem* snow = Area("Starting_Area_Snow", "");
        ASSERT_TRUE(snow->m_IsLocked);
        // An unchanged count afterwards shows that the tap ends before a sound is played, in
        // contrast to an empty wallpaper preview, which still plays the button sound.
        const int sounds = m_Audio->m_SoundsPlayed;
        snow->PurchaseItem();
        Step(10);
        EXPECT_EQ(Balance("currency_gems"), 1000);
        EXPECT_EQ(Balance("currency_microfilms"), 100);
        EXPECT_EQ(Balance("Starting_Area_Snow"), 0);
        EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds);
        // Locked and unlocked alike, an area the catalogue does not name starts in the jungle.
        EXPECT_EQ(snow->GetStartAreaEnvironmentForItem(), eEnvironment::SNOW);
        // Swaps the id on the living cell, which shows that the environment is worked out from the
        // current id at each call and not stored on waking.
        snow->m_KestroItemID = S("Starting_Area_Base");
        EXPECT_EQ(snow->GetStartAreaEnvironmentForItem(), eEnvironment::JUNGLE);
    });
}

// ---- wallpapers

class WallpapersTest : public StartingAreasTest
{
protected:
    void SetUp() override
    {
        StartingAreasTest::SetUp();
        char pattern[] = "/tmp/orvex-wallpapers-XXXXXX";
        // mkdtemp replaces the X's in the array itself, which is why the pattern is a writable
        // char array and is copied to m_Folder only afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // The present root has to be read before it is replaced, because TearDown puts it back for
        // the tests that follow.
        m_SavedRoot = Foundation::GetUserFoldersRoot();
        Foundation::SetUserFoldersRoot(m_Folder);
        StartingAreaTests::Resources() = {};
        m_StandIns = std::make_unique<InternalCallStandIns>();
        m_StandIns->Put("OrvexEngine.Resources::Load(System.String,System.Type)",
                        reinterpret_cast<InternalCallFunction>(&StartingAreaTests::WallpaperTestLoad));
        m_StandIns->Put("OrvexEngine.Resources::UnloadAsset(OrvexEngine.Object)",
                        reinterpret_cast<InternalCallFunction>(&StartingAreaTests::WallpaperTestUnload));
        m_StandIns->Put("OrvexEngine.Resources::UnloadUnusedAssets()",
                        reinterpret_cast<InternalCallFunction>(&StartingAreaTests::WallpaperTestUnloadUnused));
        m_Texture = OrvexEngine::Texture2D::New(64, 64);
        m_Handles.push_back(Managed::GCHandleNew(m_Texture));
        // The one path that loads something; a test that needs a failed load just uses another.
        StartingAreaTests::Resources().textures["Wallpapers/wallpaper_spydrop"] = m_Texture;
    }
    void TearDown() override
    {
        m_StandIns.reset();
        StartingAreaTests::Resources() = {};
        StartingAreasTest::TearDown();
        // The root leaves the temporary folder before that folder is deleted, so it never names a
        // folder that is gone.
        Foundation::SetUserFoldersRoot(m_SavedRoot);
        std::filesystem::remove_all(m_Folder);
    }

    // The persistent preview: a raw image under a hidden preview object.
    cWallpaperPreview* Preview()
    {
        ::GameObject& object = UiObject("WallpaperPreview", nullptr, false);
        // Added while the object is inactive, so m_PreviewObject is filled in before the preview
        // wakes.
        cWallpaperPreview* preview = AddScript<cWallpaperPreview>(object);
        ::GameObject& shown = UiObject("Preview", &object);
        // The raw image is not handed to the preview: m_RawImageObject stays unset here, and
        // ShowPreview has to find the image under the shown object.
        AddScript<OrvexEngine::UI::RawImage>(UiObject("Image", &shown));
        preview->m_PreviewObject = UiEventTest::UiWorld::Wrap(shown);
        object.Activate();
        return preview;
    }
    // The path is set before activation; an empty one makes a cell that has nothing to preview.
    cWallpaperItem* Wallpaper(const char* itemId, const char* path)
    {
        ::GameObject* object = nullptr;
        cWallpaperItem* cell = Cell<cWallpaperItem>(itemId, object);
        cell->m_PathToWallPaperAsset = S(path);
        object->Activate();
        return cell;
    }
    std::vector<std::string> Album() const
    {
        std::vector<std::string> files;
        // The folder may not exist before the first save, and iterating a missing folder would
        // throw, so that case gives an empty list.
        if (std::filesystem::exists(UIKit::SavedPhotosFolder()))
            for (const auto& entry : std::filesystem::directory_iterator(UIKit::SavedPhotosFolder()))
                files.push_back(entry.path().filename().string());
        // directory_iterator promises no order; sorting lets the tests compare with a fixed list.
        std::sort(files.begin(), files.end());
        return files;
    }
    // Opened as binary so the bytes match the PNG exactly. A file that cannot be opened gives an
    // empty vector.
    static std::vector<uint8_t> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_Folder;
    std::string m_SavedRoot;
    std::unique_ptr<InternalCallStandIns> m_StandIns;
    OrvexEngine::Texture2D* m_Texture = nullptr;
};

TEST_F(WallpapersTest, APreviewShowsTheTextureAndTheFirstCloseFreesIt)
{
    NoRaise([&] {
        cWallpaperPreview* preview = Preview();
        cWallpaperItem* empty = Wallpaper("wallpaper_villians", "");
        cWallpaperItem* cell = Wallpaper("wallpaper_spydrop", "Wallpapers/wallpaper_spydrop");
        Step(); // the cells' Start hides the preview
        EXPECT_FALSE(preview->m_PreviewObject->get_activeSelf());

        // An empty path: only the button sound.
        const int sounds = m_Audio->m_SoundsPlayed;
        empty->ShowPreview();
        EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds + 1);
        EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
        EXPECT_FALSE(preview->m_PreviewObject->get_activeSelf());
        // No load was even tried, so the empty path is caught before the resources are asked.
        EXPECT_TRUE(StartingAreaTests::Resources().loads.empty());

        cell->ShowPreview();
        EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds + 2);
        EXPECT_TRUE(preview->m_PreviewObject->get_activeSelf());
        ASSERT_TRUE(preview->m_RawImageObject);
        // A copy of the reference, needed because closing clears the preview's own field: the
        // checks after the close still have to look at the image.
        OrvexEngine::Ref<OrvexEngine::UI::RawImage> image = preview->m_RawImageObject;
        EXPECT_EQ(image->get_texture().Get(), m_Texture);

        // The closing script sits on an unrelated object and is given no reference to the preview,
        // so it has to reach it through the shared instance.
        cWallpaperCloseAndUnload* close = AddScript<cWallpaperCloseAndUnload>(UiObject("Close"));
        close->CloseAndUnload();
        EXPECT_FALSE(preview->m_PreviewObject->get_activeSelf());
        // Closing frees in two ways, both checked: the shown texture is unloaded by name, and then
        // a single sweep of unused assets is asked for.
        EXPECT_EQ(StartingAreaTests::Resources().unloaded, (std::vector<Managed::ObjectHeader*>{m_Texture}));
        EXPECT_EQ(StartingAreaTests::Resources().unusedUnloads, 1);
        EXPECT_FALSE(image->get_texture());
        EXPECT_FALSE(preview->m_RawImageObject);

        // A second close without a preview between only hides.
        preview->SetPreviewObjectActive(true);
        // The preview was shown again by hand, without ShowPreview, so there is no raw image on
        // record and nothing to free: both counts stay at 1.
        close->CloseAndUnload();
        EXPECT_FALSE(preview->m_PreviewObject->get_activeSelf());
        EXPECT_EQ(StartingAreaTests::Resources().unloaded.size(), 1u);
        EXPECT_EQ(StartingAreaTests::Resources().unusedUnloads, 1);

        // The next preview finds the raw image again.
        cell->ShowPreview();
        // The first close cleared this field, so finding it set again shows that the search is
        // repeated for a new preview rather than done once.
        EXPECT_TRUE(preview->m_RawImageObject);
        EXPECT_EQ(preview->m_RawImageObject->get_texture().Get(), m_Texture);
    });
}

TEST_F(WallpapersTest, BuyingSavesThePngOnceCountedAndAnOwnedOneIsSavedAgainForNothing)
{
    NoRaise([&] {
        const std::string allTime = "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>";
        // The mission counts purchases beside the statistic; watching both shows a purchase that
        // is counted twice, or missed, in either one.
        cMissionManager* missions = MissionScreensTests::MakeMissionManager(
            MissionScreensTests::MissionXml(1, 1, "MISSION_EVENT_PURCHASE_GOODIE", 10, allTime.c_str()), m_Handles);
        cWallpaperItem* cell = Wallpaper("wallpaper_spydrop", "Wallpapers/wallpaper_spydrop");
        Step();
        // 25000 gems less the wallpaper's price of 10000 leaves the 15000 expected below.
        Give("currency_gems", 25000);
        cell->PurchaseItem();
        Step(10);
        EXPECT_EQ(Balance("currency_gems"), 15000);
        EXPECT_EQ(Balance("wallpaper_spydrop"), 1);
        // A single load of the texture serves the whole purchase; the list holds wallpaper paths
        // alone, so the level's prefabs do not disturb it.
        EXPECT_EQ(StartingAreaTests::Resources().loads, (std::vector<std::string>{"Wallpapers/wallpaper_spydrop"}));
        // An ASSERT, because the steps below read this file and would make no sense without it.
        ASSERT_EQ(Album(), (std::vector<std::string>{"IMG_0001.PNG"}));
        const std::vector<uint8_t> saved = Bytes(UIKit::SavedPhotosFolder() + "/IMG_0001.PNG");
        // Decoding shows that the file is a real image of the texture's 64 by 64, which a
        // comparison of bytes alone would not. The unique_ptr owns the decoded image.
        std::unique_ptr<UIKit::Image> decoded(UIKit::Image::ImageWithData(saved.data(), saved.size()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Width(), 64u);
        EXPECT_EQ(decoded->Height(), 64u);
        // The file must match a fresh encoding byte for byte, which relies on EncodeToPNG giving
        // the same bytes for the same pixels.
        Managed::Array<uint8_t>* png = m_Texture->EncodeToPNG();
        EXPECT_EQ(saved, std::vector<uint8_t>(png->Elements(), png->Elements() + png->m_Length));
        for (eStatPeriod period : {STATPERIOD_ALL_TIME, STATPERIOD_CURRENT_GAME, STATPERIOD_MISSION_STATS})
            EXPECT_EQ(Stat(INTSTAT_PURCHASE_GOODIE, period), 1) << period;
        EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), 1);
        EXPECT_EQ(m_Audio->m_LastSound, UI_PURCHASE);
        // The texture loaded for saving went on the frame after the save.
        EXPECT_FALSE(cell->m_Wallpaper);
        // The flag has to drop along with the texture; left set, it would ask for a clean-up with
        // nothing to clean.
        EXPECT_FALSE(cell->m_bQueuedForCleanup);
        EXPECT_EQ(StartingAreaTests::Resources().unloaded, (std::vector<Managed::ObjectHeader*>{m_Texture}));
        EXPECT_EQ(StartingAreaTests::Resources().unusedUnloads, 1);

        // Owned: saved again, nothing charged, nothing counted.
        ASSERT_TRUE(cell->m_AlreadyOwnLifetimePurchase);
        cell->PurchaseItem();
        // Looked at before the next step: for an owned wallpaper the save happens inside the call
        // and queues the clean-up, which a later frame carries out.
        EXPECT_TRUE(cell->m_bQueuedForCleanup);
        Step(10);
        // The second save gets a new number, so the first picture is kept and not overwritten.
        EXPECT_EQ(Album(), (std::vector<std::string>{"IMG_0001.PNG", "IMG_0002.PNG"}));
        EXPECT_EQ(Balance("currency_gems"), 15000);
        EXPECT_EQ(Stat(INTSTAT_PURCHASE_GOODIE, STATPERIOD_ALL_TIME), 1);
        EXPECT_EQ(missions->GetActiveMission(0)->GetCurrentCount(), 1);
        // One unload for each save: the texture is loaded afresh for the second one and let go
        // again.
        EXPECT_EQ(StartingAreaTests::Resources().unloaded.size(), 2u);
    });
}

TEST_F(WallpapersTest, APathThatLoadsNothingSavesNothing)
{
    NoRaise([&] {
        cWallpaperItem* cell = Wallpaper("wallpaper_snow", "Wallpapers/missing");
        Step();
        // Called directly, not through a purchase, so the failed load is tested without gems or
        // ownership coming into it.
        cell->SaveTextureToCameraRoll();
        EXPECT_FALSE(cell->m_bQueuedForCleanup);
        // Steps on past the frame in which a queued clean-up would run, so the empty unload list
        // is not just a matter of looking too early.
        Step(3);
        EXPECT_TRUE(Album().empty());
        EXPECT_TRUE(StartingAreaTests::Resources().unloaded.empty());
        // The load was tried once and not repeated in the frames that followed.
        EXPECT_EQ(StartingAreaTests::Resources().loads, (std::vector<std::string>{"Wallpapers/missing"}));
    });
}
} // namespace
