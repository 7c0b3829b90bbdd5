// The sample's "gadget" store page as the player draws it on Mesa, booted in a child of the test
// (the engine starts once per process). The player is a returning one whose jetpack chain stands
// at level 2 (given through the store manager once the hub is up); the hub's "Shop" button opens
// the page. The jetpack category's cell then shows its first two pips lit and the third unlit, and
// its level bar (one 6-level chain, every level counted) is filled to 2/6 of its fill area once its
// slider has come to rest. Buying the next level then, short of gems, opens the sample's gems
// popup, whose cancel reports the answer; the store's goodies tab then switches the page. On both
// pages nothing runs into anything else: the gadget categories stand clear of the store's tabs
// above and below them, and the goodies' drone and briefcase cells hold their prices clear of their
// icons and their descriptions clear of their buy buttons.
// Nothing on the way asks the store for an item it does not have (the gadget categories' cell
// template, active, once did with its empty id).

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/UI/Button.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UITabs.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kUpgradePageFrameLimit = 1800; // 30 s of the fixed clock
constexpr int kUpgradePageChannelTolerance = 6;
// The canvas is 750 units wide; the frame's centre is the canvas's.
constexpr double kUpgradePageCanvasWidth = 750.0;
// Where the sample lays the jetpack category out (canvas units from the centre, y up): its cell's
// pips 50 apart from x -275 at y 303, its bar's 560-wide fill area centred at y 266.
constexpr double kUpgradePagePipsY = 303.0;
constexpr double kUpgradePageFirstPipX = -275.0;
constexpr double kUpgradePagePipStep = 50.0;
constexpr double kUpgradePageBarY = 266.0;
constexpr double kUpgradePageFillLeft = -280.0;
constexpr double kUpgradePageFillWidth = 560.0;

// The gadget page's five categories and the store's strip: the categories, one under the other,
// stand clear of each other, of the tabs above them and of the tab bar at the screen's foot (which
// once covered the last category's row).
std::string UpgradePageCategoriesClearOfTheTabs()
{
    std::string problems;
    const char* const categories[] = {"Jetpacks", "Magnets", "SloMo", "Cloak", "Multiplier Gadget"};
    const char* const strip[] = {"StorePages Tab Gadgets", "StorePages Tab Goodies", "StorePages Tab Areas",
                                 "StorePages Tab Characters", "store_tabs Close"};
    UiLayout::Box above;
    for (size_t i = 0; i < std::size(categories); ++i)
    {
        UiLayout::Box box;
        if (!UiLayout::BoxOf(FindBootGameObject(categories[i]), box))
        {
            problems += std::string("no box for the category ") + categories[i] + "\n";
            continue;
        }
        for (const char* tab : strip)
        {
            UiLayout::Box tabBox;
            if (!UiLayout::BoxOf(FindBootGameObject(tab), tabBox))
                problems += std::string("no box for ") + tab + "\n";
            else
                problems += UiLayout::ExpectApart(categories[i], box, tab, tabBox);
        }
        if (i > 0)
            problems += UiLayout::ExpectApart(categories[i], box, categories[i - 1], above);
        above = box;
    }
    return problems;
}

// The goodies page's drone and briefcase cells: each price fits its box and stands clear of its
// currency icon (the last digit once lay under it), and the description (wrapped) fits its box,
// clear of the buy button and the other texts.
std::string UpgradePageSingleUseCellsFit()
{
    std::string problems;
    const struct
    {
        const char* what;
        cStoreItem* cell;
    } cells[] = {
        {"the drone cell", OrvexEngine::Object::FindObjectOfType<cDroneStoreItem>().Get()},
        {"the briefcase cell", OrvexEngine::Object::FindObjectOfType<cMysteryBoxStoreItem>().Get()},
    };
    for (const auto& [what, cell] : cells)
    {
        const std::string name = what;
        if (cell == nullptr || cell->m_PriceText == nullptr || !cell->m_PriceText->m_TextMeshPro || cell->m_NameText == nullptr ||
            !cell->m_NameText->m_TextMeshPro || cell->m_DescriptionText == nullptr || !cell->m_DescriptionText->m_TextMeshPro ||
            !cell->m_CurrencyIcon || !cell->m_BuyButtonHolder || !cell->m_AmountOwned)
        {
            problems += name + " or its texts are missing\n";
            continue;
        }
        TMPro::TextMeshProUGUI& price = *cell->m_PriceText->m_TextMeshPro;
        TMPro::TextMeshProUGUI& title = *cell->m_NameText->m_TextMeshPro;
        TMPro::TextMeshProUGUI& description = *cell->m_DescriptionText->m_TextMeshPro;
        if (Managed::StringToUTF8(price.get_text()).empty() || Managed::StringToUTF8(description.get_text()).empty())
            problems += name + " shows no price or no description\n";
        problems += UiLayout::ExpectTextFitsItsBox(name + "'s price", price);
        problems += UiLayout::ExpectTextFitsItsBox(name + "'s name", title);
        problems += UiLayout::ExpectTextFitsItsBox(name + "'s description", description);
        problems += UiLayout::ExpectTextFitsItsBox(name + "'s owned count", *cell->m_AmountOwned);
        // A box not found would stay all zeros and pass every check below: it is a problem, and the
        // cell's checks stop there.
        UiLayout::Box priceBox, iconBox, titleBox, descriptionBox, ownedBox, buyBox, cellBox;
        std::string missing;
        const auto find = [&](const char* part, OrvexEngine::Component& component, UiLayout::Box& box)
        {
            if (!UiLayout::BoxOf(component, box))
                missing += name + " has no box for " + part + "\n";
        };
        find("its price", price, priceBox);
        find("its currency icon", *cell->m_CurrencyIcon, iconBox);
        find("its name", title, titleBox);
        find("its description", description, descriptionBox);
        find("its owned count", *cell->m_AmountOwned, ownedBox);
        find("itself", *cell, cellBox);
        OrvexEngine::Ref<OrvexEngine::RectTransform> buy = cell->m_BuyButtonHolder->GetComponent<OrvexEngine::RectTransform>();
        if (!buy || !UiLayout::BoxOfRect(*buy, buyBox))
            missing += name + " has no box for its buy button\n";
        if (!missing.empty())
        {
            problems += missing;
            continue;
        }
        problems += UiLayout::ExpectApart(name + "'s price", priceBox, "its currency icon", iconBox);
        problems += UiLayout::ExpectApart(name + "'s name", titleBox, "its price", priceBox);
        problems += UiLayout::ExpectApart(name + "'s description", descriptionBox, "its buy button", buyBox);
        problems += UiLayout::ExpectApart(name + "'s description", descriptionBox, "its name", titleBox);
        problems += UiLayout::ExpectApart(name + "'s description", descriptionBox, "its owned count", ownedBox);
        problems += UiLayout::ExpectApart(name + "'s owned count", ownedBox, "its buy button", buyBox);
        for (const UiLayout::Box& inner : {priceBox, iconBox, titleBox, descriptionBox, ownedBox, buyBox})
            if (inner.left < cellBox.left || inner.right > cellBox.right || inner.bottom < cellBox.bottom || inner.top > cellBox.top)
                problems += name + " " + UiLayout::BoxText(cellBox) + " does not hold its part " + UiLayout::BoxText(inner) + "\n";
    }
    return problems;
}

// Boots the bundle to the hub, gives the jetpack its second level, opens the page with the hub's
// Shop button and waits for the bar to rest; writes what went wrong to `results`/"problems" and
// the frame to `results`/"page.png"; ends the process with status 0.
[[noreturn]] void BootToTheUpgradePage(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    // A returning player, so the hub comes up rather than the tutorial.
    problems += MakeInProcessBootPlayerReturning();
    StepInProcessBootToTheHub(kUpgradePageFrameLimit, true, problems);
    cUIManager* ui = cUIManager::GetInstance();

    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    Managed::StringObject* jetpack = Managed::StringNew("Upgrade_Jetpack");
    if (store == nullptr)
        problems += "no store manager\n";
    else
    {
        store->UpgradeVirtualGoodToLevel(jetpack, 2, true, Managed::StringNew("Test"));
        for (int i = 0; i < 120 && store->GetVirtualGoodUpgradeLevel(jetpack) != 2; ++i)
            StepInProcessBootFrame();
        if (store->GetVirtualGoodUpgradeLevel(jetpack) != 2)
            problems += "the store left the jetpack at level " + std::to_string(store->GetVirtualGoodUpgradeLevel(jetpack)) + "\n";
    }

    cButton* shop = InProcessBootScriptOn<cButton>(FindBootGameObject("Shop"));
    if (shop == nullptr)
        problems += "the hub has no Shop button\n";
    else
        shop->ButtonPressed();
    // The page shows, its categories are filled, the jetpack's bar is set up and its slider rests.
    cStoreCategorySequentialUpgrades* jetpacks = nullptr;
    auto resting = [&] {
        jetpacks = InProcessBootScriptOn<cStoreCategorySequentialUpgrades>(FindBootGameObject("Jetpacks"));
        if (jetpacks == nullptr || !jetpacks->m_LevelProgressBar || jetpacks->StoreItemCount() != 1)
            return false;
        cUpgradeLevelProgress& bar = *jetpacks->m_LevelProgressBar;
        return ui != nullptr && ui->IsPageVisible(Managed::StringNew("gadget")) &&
               ui->IsPageVisible(Managed::StringNew("store_tabs")) && bar.m_SliderSetup && !bar.m_SliderMoving &&
               !jetpacks->m_RefreshProgressBar;
    };
    int waited = 0;
    for (; waited < kUpgradePageFrameLimit && !resting(); ++waited)
        StepInProcessBootFrame();
    if (!resting())
        problems += "the page did not come to rest (" + std::string(jetpacks == nullptr ? "no jetpack category" : "its bar still set up or moving") + ")\n";
    else
    {
        cUpgradeLevelProgress& bar = *jetpacks->m_LevelProgressBar;
        if (bar.m_Slider->get_maxValue() != 6.0f || bar.m_Slider->get_value() != 2.0f)
            problems += "the slider rests at " + std::to_string(bar.m_Slider->get_value()) + " of " +
                        std::to_string(bar.m_Slider->get_maxValue()) + "\n";
        auto* cell = reinterpret_cast<cStoreItemUpgrade*>(*static_cast<cStoreItem**>(Managed::ListElementAddress(jetpacks->m_StoreItems, 0)));
        if (Managed::StringToUTF8(cell->m_VirtualUpgradeId) != "Upgrade_Jetpack_003")
            problems += "the cell offers " + Managed::StringToUTF8(cell->m_VirtualUpgradeId) + "\n";
    }
    // The tabs' and page's clips have ended.
    for (int i = 0; i < 30; ++i)
        StepInProcessBootFrame();
    problems += UpgradePageCategoriesClearOfTheTabs();

    problems += ShootInProcessBootFrame("UpgradePageGLTest-frame.png", results / "page.png");
    // Short of gems for the next level: the sample's gems popup opens with its texts, and its cancel
    // reports the answer under the jetpacks' category.
    if (jetpacks != nullptr && store != nullptr && jetpacks->StoreItemCount() == 1)
    {
        auto* cell = reinterpret_cast<cStoreItemUpgrade*>(*static_cast<cStoreItem**>(Managed::ListElementAddress(jetpacks->m_StoreItems, 0)));
        if (store->GetItemBalance(Managed::StringNew("currency_gems")) >= 4000)
            problems += "the player can pay for the third level\n";
        cAnalyticsManager::LoggedEvents().clear();
        cell->PurchaseItem();
        Managed::StringObject* name = Managed::StringNew("popup_not_enough_gems");
        cPopupManager* popups = cPopupManager::GetInstance();
        for (int i = 0; i < 300 && (popups == nullptr || !popups->IsPopupActive(name)); ++i)
            StepInProcessBootFrame();
        auto* popup = InProcessBootScriptOn<cPopupNotEnoughGems>(FindBootGameObject("popup_not_enough_gems"));
        if (popups == nullptr || popup == nullptr || !popups->IsPopupActive(name))
            problems += "a purchase short of gems opened no gems popup\n";
        else
        {
            if (Managed::StringToUTF8(popup->m_TitleComponent->get_text()) != "Not enough gems" ||
                Managed::StringToUTF8(popup->m_StoreButtonTextComponent->get_text()) != "Get Gems")
                problems += "the gems popup shows \"" + Managed::StringToUTF8(popup->m_TitleComponent->get_text()) + "\"\n";
            popup->CancelPopUp();
            for (int i = 0; i < 120 && popups->IsPopupActive(name); ++i)
                StepInProcessBootFrame();
            if (popups->IsPopupActive(name))
                problems += "the gems popup stays after its cancel\n";
            bool reported = false;
            for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
                for (const auto& [key, value] : event.m_Pairs)
                    reported |= event.m_Name == "Not Enough Currency" && key == "currency_gems - Cancelled" && value == "Jetpacks";
            if (!reported)
                problems += "the cancel was not reported under \"Jetpacks\"\n";
        }
    }
    // The store's tab strip: the gadget tab is the selected one on this page, and the goodies tab
    // switches to "goodies" with the strip still shown.
    cUITab* gadgetTab = InProcessBootScriptOn<cUITab>(FindBootGameObject("StorePages Tab Gadgets"));
    cUITab* goodiesTab = InProcessBootScriptOn<cUITab>(FindBootGameObject("StorePages Tab Goodies"));
    if (ui == nullptr || gadgetTab == nullptr || goodiesTab == nullptr)
        problems += "the store's tabs are missing\n";
    else
    {
        if (!gadgetTab->IsSelected() || goodiesTab->IsSelected())
            problems += "the gadget page opened without its tab selected alone\n";
        for (int i = 0; i < 120 && ui->IsWaitingForPages(); ++i)
            StepInProcessBootFrame();
        goodiesTab->ButtonPressed();
        Managed::StringObject* goodies = Managed::StringNew("goodies");
        for (int i = 0; i < 300 && !ui->IsPageVisible(goodies); ++i)
            StepInProcessBootFrame();
        if (!ui->IsPageVisible(goodies) || ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("gadget")) ||
            !ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("store_tabs")))
            problems += "the goodies tab did not switch the store to \"goodies\" under the strip\n";
        if (!goodiesTab->IsSelected() || gadgetTab->IsSelected())
            problems += "after the switch the goodies tab is not the one selected\n";
        // The page's clip has ended and its cells are filled.
        for (int i = 0; i < 30; ++i)
            StepInProcessBootFrame();
        problems += UpgradePageSingleUseCellsFit();
        problems += ShootInProcessBootFrame("UpgradePageGLTest-goodies.png", results / "goodies.png");
    }
    // The store's pages name only goods of the catalogue: no cell (nor the categories' template)
    // asked for an item that is not there.
    if (InProcessBootConsole().find("VirtualItemNotFoundException") != std::string::npos)
        problems += "the store asked for an item it does not have:\n" + InProcessBootConsole();
    std::ofstream(results / "problems", std::ios::binary) << problems;
    std::fprintf(stderr, "the upgrade page boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class UpgradePageGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder.SetUp("ORVEX_UPGRADE_PAGE_TEST_ROOT", "orvex_upgrade_page_");
        s_Root = s_Folder.root;
        s_Inherited = s_Folder.inherited;
        s_Problem = s_Folder.problem;
    }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_UPGRADE_PAGE_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
    static inline fs::path s_Root;
    static inline bool s_Inherited = false;
    static inline std::string s_Problem;
};

TEST_F(UpgradePageGLTest, TheJetpackAtLevelTwoLightsTwoPipsAndFillsTwoSixthsOfItsBar)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootToTheUpgradePage(s_Root / "bundle", s_Root / "results"), testing::ExitedWithCode(0),
                "the upgrade page boot ended");
    EXPECT_EQ(InProcessBootReadText(s_Root / "results" / "problems"), "");

    PngFrameTest::RgbaFrame frame;
    ASSERT_TRUE(PngFrameTest::ReadPng(s_Root / "results" / "page.png", frame));
    const fs::path kept = PngFrameTest::KeepFrame(s_Root / "results" / "page.png", "UpgradePageGLTest-frame.png");
    PngFrameTest::KeepFrame(s_Root / "results" / "goodies.png", "UpgradePageGLTest-goodies.png");
    const double scale = frame.width / kUpgradePageCanvasWidth;
    auto pixel = [&](double x, double y) { return frame.At(int(frame.width / 2.0 + x * scale), int(frame.height / 2.0 - y * scale)); };
    // The sample's colours: a lit pip, the pip track under an unlit one, the bar's fill and track.
    const std::array<int, 3> lit{80, 210, 240}, unlit{10, 10, 20}, fill{60, 180, 80}, track{10, 10, 20};
    const double fillEnd = kUpgradePageFillLeft + kUpgradePageFillWidth * 2.0 / 6.0;
    const struct
    {
        const char* what;
        double x, y;
        std::array<int, 3> color;
    } probes[] = {
        {"pip 0", kUpgradePageFirstPipX, kUpgradePagePipsY, lit},
        {"pip 1", kUpgradePageFirstPipX + kUpgradePagePipStep, kUpgradePagePipsY, lit},
        {"pip 2", kUpgradePageFirstPipX + 2 * kUpgradePagePipStep, kUpgradePagePipsY, unlit},
        {"pip 5", kUpgradePageFirstPipX + 5 * kUpgradePagePipStep, kUpgradePagePipsY, unlit},
        // Clear of the marker at the fill area's start (20 in, 24 wide) and of the fill's end.
        {"the fill left of 2/6", (kUpgradePageFillLeft + 40.0 + fillEnd) / 2.0, kUpgradePageBarY, fill},
        {"the fill just left of 2/6", fillEnd - 8.0, kUpgradePageBarY, fill},
        {"the track just right of 2/6", fillEnd + 8.0, kUpgradePageBarY, track},
        {"the track at 5/6", kUpgradePageFillLeft + kUpgradePageFillWidth * 5.0 / 6.0, kUpgradePageBarY, track},
    };
    bool failed = false;
    for (const auto& probe : probes)
    {
        const std::array<int, 3> got = pixel(probe.x, probe.y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > kUpgradePageChannelTolerance)
            {
                ADD_FAILURE() << probe.what << " at (" << probe.x << ", " << probe.y << ") is " << PngFrameTest::ColorText(got)
                              << ", not " << PngFrameTest::ColorText(probe.color);
                failed = true;
                break;
            }
    }
    if (failed)
        ADD_FAILURE() << "the frame is kept at " << kept;
}
} // namespace
