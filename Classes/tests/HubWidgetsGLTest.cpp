// Small controls of the hub's screens on the built sample, each reached as a player reaches it, by
// taps through the touch table:
// - the settings' MUSIC and SOUND switches: a tap on the word the knob leaves ("ON" while on,
//   "OFF" while off) glides the knob over it within about half a second, the slider locked
//   meanwhile, and turns the setting off or on with it, saved in the player's record; a tap on the
//   knob changes nothing; music turned off there and the game started again, sound turned off by
//   the game while the player was away with another app's audio, both switches show off, at rest,
//   and a tap on each "OFF" turns its setting on;
// - the store's back action closes the wallpaper preview while it shows, the store otherwise;
// - a gadget cell shows its lock once its last level is bought, and not before; the other cells
//   show none;
// - the character strip, each time its page shows, scrolls sideways only once its glide has ended.
// Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/WallpaperItem.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/UI/UITabs.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* g_WidgetsStage = "";

template <typename T> T* WidgetsNative(OrvexEngine::Object* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<T*>(wrapper->m_CachedPtr) : nullptr;
}

// The scene object of that name, the shown one first.
GameObject* WidgetsFind(const std::string& name)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    GameObject* found = nullptr;
    for (Object* object : gameObjects)
    {
        auto* candidate = static_cast<GameObject*>(object);
        if (candidate->GetName() == name && (found == nullptr || candidate->IsActiveInHierarchy()))
            found = candidate;
    }
    return found;
}

// The child of that name directly under `parent`, or null.
GameObject* WidgetsChild(GameObject& parent, const char* name)
{
    Transform& transform = parent.GetComponent<Transform>();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (std::string(transform.GetChild(i).GetGameObject().GetName()) == name)
            return &transform.GetChild(i).GetGameObject();
    return nullptr;
}

bool WidgetsTapObject(GameObject* object, const std::string& what, std::string& problems)
{
    g_WidgetsStage = "a tap";
    if (object == nullptr)
    {
        problems += "the scene has no " + what + " to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

bool WidgetsTap(const std::string& name, std::string& problems)
{
    return WidgetsTapObject(WidgetsFind(name), "\"" + name + "\"", problems);
}

bool WidgetsPageIs(const char* page, bool visible)
{
    cUIManager* ui = cUIManager::GetInstance();
    Managed::StringObject* name = Managed::StringNew(page);
    return ui != nullptr && (visible ? ui->IsPageVisible(name) : ui->IsPageHidden(name));
}

// Frames until the page is visible (or hidden) and no page moves, two seconds at most.
bool WidgetsWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(120, problems, [&] { return WidgetsPageIs(page, visible) && !ui->IsWaitingForPages(); }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// "MainScene" anew for a returning player, the hub up and its popups gathered.
bool WidgetsReady(BuiltRun::RunObjects& run, std::string& problems)
{
    g_WidgetsStage = "loading the level";
    if (!BuiltRun::LoadTheRunLevel(1, run, problems) || !BuiltRun::WaitForTheHubToTakePlay(run, problems))
        return false;
    g_WidgetsStage = "waiting for the popups";
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
    {
        problems += "the popup manager never gathered its popups\n";
        return false;
    }
    return true;
}

bool WidgetsShoot(const char* name, std::string& problems)
{
    PngFrameTest::RgbaFrame frame;
    return BuiltRun::ShootNextFrame((std::string("HubWidgetsGLTest-") + name + ".png").c_str(), frame, problems);
}

bool WidgetsBox(GameObject* object, UiLayout::Box& box, const std::string& what, std::string& problems)
{
    if (UiLayout::BoxOf(object, box))
        return true;
    problems += what + " has no box on the screen\n";
    return false;
}

bool WidgetsCovers(const UiLayout::Box& outer, const UiLayout::Box& inner)
{
    const float x = (inner.left + inner.right) * 0.5f;
    const float y = (inner.bottom + inner.top) * 0.5f;
    return x > outer.left && x < outer.right && y > outer.bottom && y < outer.top;
}

std::string WidgetsTextFits(GameObject* object, const std::string& what)
{
    auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(object);
    if (text == nullptr)
        return what + " has no text\n";
    if (text->get_text() == nullptr || Managed::StringToUTF8(text->get_text()).empty())
        return what + " shows no text\n";
    return UiLayout::ExpectTextFitsItsBox(what, *text);
}

// The switch's knob covers the word `covered` and lies clear of `shown`.
void WidgetsKnobOver(const std::string& base, GameObject* knob, GameObject* covered, GameObject* shown, const char* state,
                     std::string& problems)
{
    UiLayout::Box knobBox, coveredBox, shownBox;
    if (!WidgetsBox(knob, knobBox, base + "'s knob", problems) || !WidgetsBox(covered, coveredBox, base + "'s word", problems) ||
        !WidgetsBox(shown, shownBox, base + "'s word", problems))
        return;
    if (!WidgetsCovers(knobBox, coveredBox))
        problems += base + " " + state + ": its knob " + UiLayout::BoxText(knobBox) + " does not cover the word " +
                    UiLayout::BoxText(coveredBox) + "\n";
    // Half a pixel in from each side: the knob's edge meets the word's box edge.
    const UiLayout::Box inner{knobBox.left + 0.5f, knobBox.bottom + 0.5f, knobBox.right - 0.5f, knobBox.top - 0.5f};
    problems += UiLayout::ExpectApart(base + " " + state + ": its knob", inner, "the word it leaves", shownBox);
}

// One settings switch as the player meets it: resting on "on" with its setting on, the knob over
// the "OFF" word; a tap on the knob does nothing; a tap on "ON" glides the knob over it within
// about half a second, the slider locked meanwhile, and turns the setting off, saved; a tap on
// "OFF" brings both back. `shot` names its frame of the switch turned off.
void WidgetsCheckSwitch(const std::string& base, bool cGameManager::*setting, ePlayerSettings saved, const char* shot,
                        std::string& problems)
{
    cGameManager* game = cGameManager::GetInstance();
    cSaveDataPlayer* player = cSaveDataComponent_Player::GetInstance()->GetSaveData();
    GameObject* switchObject = WidgetsFind(base + " Switch");
    auto* toggle = InProcessBootScriptOn<cUISlideToggle>(switchObject);
    GameObject* onSide = WidgetsFind(base + " Switch On Side");
    GameObject* offSide = WidgetsFind(base + " Switch Off Side");
    GameObject* knob = WidgetsFind(base + " Switch Knob");
    if (toggle == nullptr || !toggle->m_Slider || onSide == nullptr || offSide == nullptr || knob == nullptr)
    {
        problems += base + " has no slide toggle with its slider, its two words and its knob\n";
        return;
    }
    OrvexEngine::UI::Slider& slider = *toggle->m_Slider;
    problems += WidgetsTextFits(WidgetsFind(base + " Label"), base + "'s label");
    problems += WidgetsTextFits(onSide, base + "'s \"ON\"");
    problems += WidgetsTextFits(offSide, base + "'s \"OFF\"");
    const auto atRest = [&](float value) { return !toggle->m_Moving && std::fabs(slider.get_value() - value) < 0.01f; };
    const auto knobOver = [&](GameObject* covered, GameObject* shown, const char* state) {
        WidgetsKnobOver(base, knob, covered, shown, state, problems);
    };
    if (!(game->*setting) || !atRest(1.0f))
    {
        problems += base + " does not start on, at rest at its right end (setting " + std::to_string(game->*setting) + ", value " +
                    std::to_string(slider.get_value()) + ")\n";
        return;
    }
    knobOver(offSide, onSide, "on");

    g_WidgetsStage = "a tap on the knob";
    if (!WidgetsTapObject(knob, base + "'s knob", problems) || !BuiltRun::StepFrames(2, problems))
        return;
    if (!(game->*setting) || !atRest(1.0f))
        problems += "a tap on " + base + "'s knob moved it or changed its setting (setting " + std::to_string(game->*setting) +
                    ", value " + std::to_string(slider.get_value()) + ")\n";

    for (const bool on : {false, true})
    {
        g_WidgetsStage = on ? "a tap on \"OFF\"" : "a tap on \"ON\"";
        GameObject* tapped = on ? offSide : onSide;
        const std::string what = base + "'s \"" + (on ? "OFF" : "ON") + "\"";
        if (!WidgetsTapObject(tapped, what, problems))
            return;
        // Two frames after the finger left (four after it touched): the knob is on its way, the
        // slider locked.
        if (!toggle->m_Moving || slider.get_interactable())
            problems += "after a tap on " + what + " the knob is not gliding with the slider locked\n";
        if (!(on ? slider.get_value() > 0.5f && slider.get_value() < 1.0f : slider.get_value() > 0.0f && slider.get_value() < 0.5f))
            problems += "after a tap on " + what + " the knob stands at " + std::to_string(slider.get_value()) +
                        ", not on its way to the side tapped\n";
        if ((game->*setting) != on || player->GetPlayerSetting(saved) == on)
            problems += "a tap on " + what + " left the setting " + std::to_string(game->*setting) + " (saved disabled " +
                        std::to_string(player->GetPlayerSetting(saved)) + ")\n";
        int frames = 4;
        for (; frames < 120 && toggle->m_Moving; ++frames)
            if (!BuiltRun::StepFrames(1, problems))
                return;
        // The glide ends in the first frame that starts with its timer past 1: half a second on.
        if (frames < 28 || frames > 35)
            problems += "the knob glided " + std::to_string(frames) + " frames after the tap on " + what + ", not about 30\n";
        if (!atRest(on ? 1.0f : 0.0f) || !slider.get_interactable())
            problems += "after its glide " + base + "'s knob rests at " + std::to_string(slider.get_value()) + " (slider unlocked " +
                        std::to_string(slider.get_interactable()) + ")\n";
        if (!on && !WidgetsShoot(shot, problems))
            return;
        knobOver(on ? offSide : onSide, on ? onSide : offSide, on ? "on again" : "off");
    }
}

std::string WidgetsSettingsSwitches()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !WidgetsReady(run, problems))
        return problems;
    if (!WidgetsTap("HUB Settings", problems) || !WidgetsWaitFor("Settings", true, problems))
        return problems + "SETTINGS did not open its page\n";
    if (!WidgetsShoot("settings", problems))
        return problems;
    // The two rows sit between the picture and the links, clear of both and of each other.
    UiLayout::Box picture, links, music, sound;
    if (WidgetsBox(WidgetsFind("Settings Picture"), picture, "the settings' picture", problems) &&
        WidgetsBox(WidgetsFind("Settings Twitter"), links, "the settings' first link", problems))
        for (const char* row : {"Settings Music", "Settings Sound"})
            for (const char* part : {" Label", " Switch"})
            {
                UiLayout::Box box;
                const std::string name = std::string(row) + part;
                if (!WidgetsBox(WidgetsFind(name), box, name, problems))
                    continue;
                problems += UiLayout::ExpectApart(name, box, "the picture", picture);
                problems += UiLayout::ExpectApart(name, box, "the first link", links);
                (std::string(row) == "Settings Music" ? music : sound) = box;
            }
    problems += UiLayout::ExpectApart("the MUSIC switch", music, "the SOUND switch", sound);
    WidgetsCheckSwitch("Settings Music", &cGameManager::m_bMusicEnabled, PLAYER_SETTINGS_MUSIC_DISABLED, "music-off", problems);
    WidgetsCheckSwitch("Settings Sound", &cGameManager::m_bSoundEnabled, PLAYER_SETTINGS_SFX_DISABLED, "sound-off", problems);
    // A check that failed half-way leaves music and sound on for the bodies after it.
    if (!run.game->m_bMusicEnabled)
        run.game->ToggleMusic();
    if (!run.game->m_bSoundEnabled)
        run.game->ToggleSound();
    for (const char* name : {"Settings Music Switch", "Settings Sound Switch"})
        if (auto* toggle = InProcessBootScriptOn<cUISlideToggle>(WidgetsFind(name)); toggle != nullptr && toggle->m_Slider)
        {
            toggle->m_Moving = false;
            toggle->m_Slider->set_value(1.0f);
            toggle->m_Slider->set_interactable(true);
        }
    if (!WidgetsTap("Settings Close", problems) || !WidgetsWaitFor("Settings", false, problems))
        return problems + "the settings' CLOSE did not close them\n";
    return problems;
}

// The switches show music and sound as they stand whenever the settings show: the player turns
// music off on its switch, the record is read back from its file and the level starts anew, with
// music off; then the player leaves for an app that plays its own audio and comes back, and the
// game has turned its sound off. The settings then show both knobs at rest over "ON", and a tap
// on each "OFF" glides its knob to the right end and turns the setting on, saved.
std::string WidgetsSettingsSwitchesShowTheSettings()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !WidgetsReady(run, problems))
        return problems;
    struct Row
    {
        std::string base;
        bool cGameManager::*setting;
        ePlayerSettings saved;
    };
    const Row music{"Settings Music", &cGameManager::m_bMusicEnabled, PLAYER_SETTINGS_MUSIC_DISABLED};
    const Row sound{"Settings Sound", &cGameManager::m_bSoundEnabled, PLAYER_SETTINGS_SFX_DISABLED};
    const auto toggleOf = [](const Row& row) { return InProcessBootScriptOn<cUISlideToggle>(WidgetsFind(row.base + " Switch")); };
    const auto openSettings = [&] { return WidgetsTap("HUB Settings", problems) && WidgetsWaitFor("Settings", true, problems); };
    const auto closeSettings = [&] { return WidgetsTap("Settings Close", problems) && WidgetsWaitFor("Settings", false, problems); };
    const auto check = [&]() -> std::string {
        if (!run.game->m_bMusicEnabled || !run.game->m_bSoundEnabled)
            return "music or sound is off before the check\n";
        if (!openSettings())
            return "SETTINGS did not open its page\n";
        g_WidgetsStage = "turning music off";
        cUISlideToggle* toggle = toggleOf(music);
        if (toggle == nullptr || !WidgetsTap(music.base + " Switch On Side", problems) ||
            !BuiltRun::StepUntil(120, problems, [&] { return !toggle->m_Moving; }))
            return "MUSIC's knob did not come to rest after a tap on its \"ON\"\n";
        if (run.game->m_bMusicEnabled)
            return "a tap on MUSIC's \"ON\" did not turn music off\n";
        if (!closeSettings())
            return "the settings' CLOSE did not close them\n";

        // The game again: the player's record read back from its file, the level anew.
        g_WidgetsStage = "starting the game again";
        cSaveDataManager* saves = cSaveDataManager::GetInstance();
        cSaveDataComponent_Player* component = cSaveDataComponent_Player::GetInstance();
        if (saves == nullptr || component == nullptr)
            return "no save-data manager with the player's record\n";
        cSaveDataPlayer* before = component->GetSaveData();
        saves->LoadSaveGame(component);
        returning.player = component->GetSaveData();
        if (returning.player == nullptr || returning.player == before)
            return "the player's record was not read back from its file\n";
        if (!returning.player->GetPlayerSetting(music.saved))
            return "the player's record read back has music on\n";
        if (!WidgetsReady(run, problems))
            return "";
        if (run.game->m_bMusicEnabled || !run.game->m_bSoundEnabled)
            return "the game started again with music " + std::to_string(run.game->m_bMusicEnabled) + " and sound " +
                   std::to_string(run.game->m_bSoundEnabled) + ", not music off and sound on\n";

        // Away to an app that plays its own audio and back: the game turns its sound off.
        g_WidgetsStage = "leaving for another app's audio";
        UIKit::Application* application = UIKit::Application::Shared();
        if (application == nullptr)
            return "no shared application to leave\n";
        {
            // Coming back would start the remote data's cycle again, against a server the
            // sample's root does not have.
            cRemoteDataManager* remote = cRemoteDataManager::GetInstance();
            const bool resume = remote != nullptr && remote->m_ReRunOnAppResume;
            if (remote != nullptr)
                remote->m_ReRunOnAppResume = false;
            UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
            facts.m_OtherAudioPlaying = true;
            UIKit::Device::Current().SetFacts(facts);
            application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kWillResignActive);
            facts.m_OtherAudioPlaying = false;
            UIKit::Device::Current().SetFacts(facts);
            application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidBecomeActive);
            if (remote != nullptr)
                remote->m_ReRunOnAppResume = resume;
        }
        if (!BuiltRun::StepFrames(2, problems))
            return "";
        if (run.game->m_bMusicEnabled || run.game->m_bSoundEnabled || !returning.player->GetPlayerSetting(sound.saved))
            return "back from another app's audio the game has music " + std::to_string(run.game->m_bMusicEnabled) +
                   " and sound " + std::to_string(run.game->m_bSoundEnabled) + ", not both off\n";

        if (!openSettings())
            return "SETTINGS did not open its page\n";
        if (!WidgetsShoot("settings-both-off", problems))
            return "";
        std::string found;
        for (const Row* row : {&music, &sound})
        {
            g_WidgetsStage = "a tap on \"OFF\"";
            toggle = toggleOf(*row);
            GameObject* onSide = WidgetsFind(row->base + " Switch On Side");
            GameObject* offSide = WidgetsFind(row->base + " Switch Off Side");
            GameObject* knob = WidgetsFind(row->base + " Switch Knob");
            if (toggle == nullptr || !toggle->m_Slider || onSide == nullptr || offSide == nullptr || knob == nullptr)
                return row->base + " has no slide toggle with its slider, its two words and its knob\n";
            OrvexEngine::UI::Slider& slider = *toggle->m_Slider;
            if (toggle->m_Moving || !slider.get_interactable() || std::fabs(slider.get_value()) > 0.01f)
                found += row->base + " off shows at " + std::to_string(slider.get_value()) + ", not at rest at its left end (gliding " +
                         std::to_string(toggle->m_Moving) + ")\n";
            WidgetsKnobOver(row->base, knob, onSide, offSide, "off", found);
            if (!WidgetsTapObject(offSide, row->base + "'s \"OFF\"", problems))
                return found;
            if (!(run.game->*row->setting) || returning.player->GetPlayerSetting(row->saved))
                found += "a tap on " + row->base + "'s \"OFF\" left it off\n";
            if (!BuiltRun::StepUntil(120, problems, [&] { return !toggle->m_Moving; }) || std::fabs(slider.get_value() - 1.0f) > 0.01f)
                found += "after a tap on " + row->base + "'s \"OFF\" its knob rests at " + std::to_string(slider.get_value()) + "\n";
            WidgetsKnobOver(row->base, knob, offSide, onSide, "on again", found);
        }
        if (!WidgetsShoot("settings-both-on-again", problems))
            return found;
        if (!closeSettings())
            found += "the settings' CLOSE did not close them\n";
        return found;
    };
    problems += check();
    // Music and sound on again for the bodies after it, the settings closed.
    if (!run.game->m_bMusicEnabled)
        run.game->ToggleMusic();
    if (!run.game->m_bSoundEnabled)
        run.game->ToggleSound();
    if (WidgetsPageIs("Settings", true))
        closeSettings();
    return problems;
}

// The store's back action (its page group's, which the back key runs): with a wallpaper's preview
// open it presses the preview's CLOSE and the store stays; then it presses the store's CLOSE.
std::string WidgetsStoreBackAction()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !WidgetsReady(run, problems))
        return problems;
    auto* group = InProcessBootScriptOn<cUIPageGroup_MultiClose>(WidgetsFind("StorePages"));
    cWallpaperPreview* preview = cWallpaperPreview::GetInstance();
    if (group == nullptr || preview == nullptr || !preview->m_PreviewObject)
        return problems + "the store's pages are not a multi-close group, or there is no wallpaper preview\n";
    if (!WidgetsTap("Shop", problems) || !WidgetsWaitFor("gadget", true, problems))
        return problems + "SHOP did not open the store\n";
    if (!WidgetsTap("StorePages Tab Goodies", problems) || !WidgetsWaitFor("goodies", true, problems))
        return problems + "the goodies tab did not show its page\n";
    GameObject* wallpaper = WidgetsFind("Wallpaper Kids");
    if (!WidgetsTapObject(wallpaper != nullptr ? WidgetsChild(*wallpaper, "Preview") : nullptr, "the first wallpaper's preview button",
                          problems))
        return problems;
    if (!preview->m_PreviewObject->get_activeInHierarchy())
        return problems + "the wallpaper's preview button did not show the preview\n";
    if (!WidgetsShoot("wallpaper-preview", problems))
        return problems;

    g_WidgetsStage = "the back action over the preview";
    if (!cUIPageGroup::CallBackButtonPressed(group) || !BuiltRun::StepFrames(2, problems))
        return problems + "the store's back action pressed nothing over the preview\n";
    if (preview->m_PreviewObject->get_activeInHierarchy())
        problems += "the store's back action left the wallpaper preview open\n";
    if (!WidgetsPageIs("goodies", true) || !WidgetsPageIs("store_tabs", true))
        problems += "the store's back action over the preview closed the store (pages " + InProcessBootPagesOnScreen() + ")\n";

    g_WidgetsStage = "the back action in the store";
    if (!cUIPageGroup::CallBackButtonPressed(group))
        return problems + "the store's back action pressed nothing\n";
    if (!WidgetsWaitFor("HUB", true, problems) || !WidgetsPageIs("goodies", false))
        problems += "the store's back action did not bring the hub back\n";
    return problems;
}

// The cloak's chain one level short of its end and the gems to buy that level: its cell shows no
// lock, nor does any other gadget's; the player buys the last level and its cell shows its lock.
// The chain's level and the gems are put back after.
std::string WidgetsGadgetLock()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !WidgetsReady(run, problems))
        return problems;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    const std::string id = "Upgrade_Cloak";
    Managed::StringObject* cloak = Managed::StringNew(id.c_str());
    Managed::StringObject* gems = Managed::StringNew("currency_gems");
    Managed::StringObject* why = Managed::StringNew("test");
    const auto levels = KestroKit::StoreInfo::GetUpgradesForVirtualGood(id);
    if (store == nullptr || levels == nullptr || levels->size() < 2)
        return problems + "the catalogue has no cloak chain of two levels or more\n";
    const int last = int(levels->size());
    const int level = store->GetVirtualGoodUpgradeLevel(cloak);
    const int heldGems = store->GetItemBalance(gems);
    const auto restore = [&] {
        auto* good = KestroKit::Internal::CastTo<KestroKit::VirtualGood>(KestroKit::StoreInfo::GetItemByItemId(id));
        KestroKit::VirtualGoodsStorage::RemoveUpgrades(good);
        if (level > 0)
            store->UpgradeVirtualGoodToLevel(cloak, level, true, why);
        BuiltRun::StepUntil(120, problems, [&] { return store->GetVirtualGoodUpgradeLevel(cloak) == level; });
        if (store->GetVirtualGoodUpgradeLevel(cloak) != level)
            problems += "the cloak's chain could not be put back to level " + std::to_string(level) + "\n";
        const int now = store->GetItemBalance(gems);
        if (now > heldGems)
            store->TakeItem(gems, now - heldGems, why);
        else if (now < heldGems)
            store->GiveItemForFree(gems, heldGems - now, why);
        if (cBoostsManager* boosts = run.game->m_BoostsManager)
            OrvexEngine::Ref<cBoostsManager>(boosts)->StartCoroutine(boosts->UpdateBoostUpgrades());
        BuiltRun::StepFrames(2, problems);
    };
    if (level >= last - 1)
        return problems + "the cloak's chain is at level " + std::to_string(level) + " before the check\n";
    store->UpgradeVirtualGoodToLevel(cloak, last - 1, true, why);
    store->GiveItemForFree(gems, 100000, why);
    if (!BuiltRun::StepUntil(120, problems, [&] { return store->GetVirtualGoodUpgradeLevel(cloak) == last - 1; }))
    {
        restore();
        return problems + "the store did not take the cloak to level " + std::to_string(last - 1) + "\n";
    }
    const auto check = [&]() -> std::string {
        if (!WidgetsTap("Shop", problems) || !WidgetsWaitFor("gadget", true, problems))
            return "SHOP did not open the store's gadgets\n";
        std::string found;
        cStoreItemUpgrade* cloakCell = nullptr;
        const auto cellOf = [](const char* category) -> cStoreItemUpgrade* {
            auto* list = InProcessBootScriptOn<cStoreCategorySequentialUpgrades>(FindBootGameObject(category));
            if (list == nullptr || list->m_StoreItems == nullptr || list->m_StoreItems->m_Size < 1)
                return nullptr;
            return reinterpret_cast<cStoreItemUpgrade*>(*static_cast<cStoreItem**>(Managed::ListElementAddress(list->m_StoreItems, 0)));
        };
        const auto lockShown = [](cStoreItemUpgrade* cell) {
            return cell->m_LockedIcon && cell->m_LockedIcon->get_activeInHierarchy();
        };
        g_WidgetsStage = "waiting for the gadget cells";
        if (!BuiltRun::StepUntil(180, problems, [&] {
                cloakCell = cellOf("Cloak");
                return cloakCell != nullptr && cloakCell->get_gameObject()->get_activeInHierarchy() && cloakCell->m_SetupComplete;
            }))
            return "three seconds after the gadget page opened the cloak's cell is not shown\n";
        for (const char* category : {"Jetpacks", "Magnets", "SloMo", "Cloak", "Multiplier Gadget"})
        {
            cStoreItemUpgrade* cell = cellOf(category);
            if (cell == nullptr || !cell->m_LockedIcon || !cell->m_LockedIcon->GetComponent<cGadgetLockIcon>())
                found += std::string("the ") + category + " cell has no lock icon\n";
            else if (lockShown(cell))
                found += std::string("the ") + category + " cell shows its lock before its chain is finished\n";
        }
        if (!found.empty())
            return found;
        g_WidgetsStage = "buying the cloak's last level";
        if (!WidgetsTapObject(WidgetsNative<GameObject>(cloakCell->m_BuyButtonHolder.Get()), "the cloak's buy button", problems))
            return "";
        if (!BuiltRun::StepUntil(180, problems, [&] { return store->IsVirtualGoodFullyUpgraded(cloak) && lockShown(cloakCell); }))
            return "three seconds after the cloak's last level was bought (level " +
                   std::to_string(store->GetVirtualGoodUpgradeLevel(cloak)) + " of " + std::to_string(last) +
                   ") its cell shows no lock\n";
        if (!BuiltRun::TapPopupsAway(problems))
            return "";
        const std::string price = cloakCell->m_PriceText != nullptr && cloakCell->m_PriceText->get_text() != nullptr
                                      ? Managed::StringToUTF8(cloakCell->m_PriceText->get_text())
                                      : std::string();
        if (price != "Fully Upgraded")
            found += "the finished cloak's price reads \"" + price + "\"\n";
        UiLayout::Box lockBox, cellBox;
        if (WidgetsBox(WidgetsNative<GameObject>(cloakCell->m_LockedIcon.Get()), lockBox, "the cloak's lock", problems) &&
            WidgetsBox(WidgetsNative<GameObject>(cloakCell->get_gameObject().Get()), cellBox, "the cloak's cell", problems) &&
            !WidgetsCovers(cellBox, lockBox))
            found += "the cloak's lock " + UiLayout::BoxText(lockBox) + " lies outside its cell " + UiLayout::BoxText(cellBox) + "\n";
        for (const char* category : {"Jetpacks", "Magnets", "SloMo", "Multiplier Gadget"})
            if (cStoreItemUpgrade* cell = cellOf(category); cell != nullptr && lockShown(cell))
                found += std::string("the ") + category + " cell shows a lock once the cloak's chain is finished\n";
        if (!WidgetsShoot("gadget-lock", problems))
            return "";
        if (!WidgetsTap("store_tabs Close", problems) || !WidgetsWaitFor("HUB", true, problems))
            found += "the store's CLOSE did not bring the hub back\n";
        return found;
    };
    problems += check();
    restore();
    return problems;
}

// Each time the character page shows, its strip takes its settings' permissions: sideways
// scrolling only, which its glides (scrolling off while they run) give back when they end.
std::string WidgetsCharacterStripScrollsSideways()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !WidgetsReady(run, problems))
        return problems;
    if (!WidgetsTap("Shop", problems) || !WidgetsWaitFor("gadget", true, problems))
        return problems + "SHOP did not open the store\n";
    GameObject* page = FindBootGameObject("character_select");
    auto* pageObject = page != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(page)) : nullptr;
    cCharacterChangeController* controller = pageObject != nullptr ? pageObject->GetComponent<cCharacterChangeController>().Get() : nullptr;
    if (controller == nullptr || !controller->m_ScrollSnap)
        return problems + "the character page has no controller with its strip\n";
    for (int visit = 1; visit <= 2; ++visit)
    {
        if (!WidgetsTap("StorePages Tab Characters", problems) || !WidgetsWaitFor("character_select", true, problems))
            return problems + "the characters tab did not show its page\n";
        OrvexEngine::Ref<OrvexEngine::UI::ScrollRect> scroll = controller->m_ScrollSnap->GetComponent<OrvexEngine::UI::ScrollRect>();
        if (!scroll)
            return problems + "the character strip has no scroll view\n";
        // Once any glide the page's entry started has ended: the list's own axis is on again.
        BuiltRun::StepUntil(120, problems, [&] { return !controller->m_ScrollSnap->m_Lerp; });
        if (!scroll->get_horizontal() || scroll->get_vertical())
            problems += "on visit " + std::to_string(visit) + " the character strip scrolls " +
                        (scroll->get_horizontal() ? "sideways" : "not sideways") + " and " +
                        (scroll->get_vertical() ? "up and down" : "not up and down") + "\n";
        if (visit == 1 && (!WidgetsTap("StorePages Tab Gadgets", problems) || !WidgetsWaitFor("gadget", true, problems)))
            return problems + "the gadgets tab did not show its page\n";
    }
    if (!WidgetsTap("store_tabs Close", problems) || !WidgetsWaitFor("HUB", true, problems))
        problems += "the store's CLOSE did not bring the hub back\n";
    return problems;
}

template <std::string (*Body)()> std::string WidgetsCatching()
{
    return BuiltRun::PlayCatchingScriptErrors(Body, g_WidgetsStage);
}

[[maybe_unused]] const bool kWidgetsBodies = BuiltRun::RegisterRunBodies({
    {"HubWidgetsGLTest.TheSettingsSwitchesGlideToTheSideTappedAndSetMusicAndSound", &WidgetsCatching<&WidgetsSettingsSwitches>},
    {"HubWidgetsGLTest.TheSettingsSwitchesShowMusicAndSoundAsTheyStandAfterARestartAndAnotherAppsAudio", &WidgetsCatching<&WidgetsSettingsSwitchesShowTheSettings>},
    {"HubWidgetsGLTest.TheStoresBackActionClosesTheWallpaperPreviewFirstThenTheStore", &WidgetsCatching<&WidgetsStoreBackAction>},
    {"HubWidgetsGLTest.AGadgetCellShowsItsLockOnceItsLastLevelIsBought", &WidgetsCatching<&WidgetsGadgetLock>},
    {"HubWidgetsGLTest.TheCharacterStripScrollsSidewaysOnly", &WidgetsCatching<&WidgetsCharacterStripScrollsSideways>},
});

class HubWidgetsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(HubWidgetsGLTest, TheSettingsSwitchesGlideToTheSideTappedAndSetMusicAndSound)
{
    ExpectTheRunHeld(&WidgetsCatching<&WidgetsSettingsSwitches>);
}

TEST_F(HubWidgetsGLTest, TheSettingsSwitchesShowMusicAndSoundAsTheyStandAfterARestartAndAnotherAppsAudio)
{
    ExpectTheRunHeld(&WidgetsCatching<&WidgetsSettingsSwitchesShowTheSettings>);
}

TEST_F(HubWidgetsGLTest, TheStoresBackActionClosesTheWallpaperPreviewFirstThenTheStore)
{
    ExpectTheRunHeld(&WidgetsCatching<&WidgetsStoreBackAction>);
}

TEST_F(HubWidgetsGLTest, AGadgetCellShowsItsLockOnceItsLastLevelIsBought)
{
    ExpectTheRunHeld(&WidgetsCatching<&WidgetsGadgetLock>);
}

TEST_F(HubWidgetsGLTest, TheCharacterStripScrollsSidewaysOnly)
{
    ExpectTheRunHeld(&WidgetsCatching<&WidgetsCharacterStripScrollsSideways>);
}
} // namespace
