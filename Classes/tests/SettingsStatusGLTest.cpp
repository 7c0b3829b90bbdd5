// The settings page's Game Center row and build label, and the services manager on the hub, on
// the built sample, reached as a player reaches them, by taps through the touch table:
// - on the hub the services manager is the boot scene's "GoogleServicesManager", kept across the
//   loads into "MainScene", and a second one woken there takes only its own component away;
// - SETTINGS shows the build label "P4-" + the version file's P4 number, a line break and its build
//   version with " SB"; signed out of Game Center the row's button reads "Log In", a tap on it
//   signs in (the device's Game Center accepts) and it reads "Log Out" at the display's next poll;
//   signed out again (the device turns the sign-in down) it reads "Log In" once more.
// Every text fits its own box and the row, the label and the page's other parts keep apart. Nothing
// is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Services/QuilApp.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/LoginStatusDisplay.h"
#include "Game/Social/SocialButtons.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* g_SettingsStatusStage = "";

// The build label the sample's version file gives (P4 100, version 1.2.3, test build 4).
constexpr const char* kSettingsStatusBuildLabel = "P4-100\n1.2.3.4 SB";

std::string SettingsStatusText(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("(none)");
}

bool SettingsStatusTap(const char* name, std::string& problems)
{
    g_SettingsStatusStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("the scene shows no \"") + name + "\" to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// Frames until the page is visible (or hidden) and no page is moving, two seconds at most.
bool SettingsStatusWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    Managed::StringObject* name = Managed::StringNew(page);
    if (ui != nullptr && BuiltRun::StepUntil(120, problems, [&] {
            return (visible ? ui->IsPageVisible(name) : ui->IsPageHidden(name)) && !ui->IsWaitingForPages();
        }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// "MainScene" anew on seed 1 for a returning player (the level asks for the tutorial as it
// starts), the hub up and taking taps, its popups gathered.
bool SettingsStatusReady(BuiltRun::RunObjects& run, std::string& problems)
{
    g_SettingsStatusStage = "loading the level";
    SeedGlobalRandom(1);
    if (!BuiltRun::LoadLevelAndStart("MainScene", problems))
        return false;
    g_SettingsStatusStage = "waiting for the hub";
    run = BuiltRun::FindRunObjects(problems);
    if (!problems.empty() || !BuiltRun::WaitForTheHubToTakePlay(run, problems))
        return false;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
    {
        problems += "the popup manager never gathered its popups\n";
        return false;
    }
    return true;
}

// The services manager on the hub: the boot scene's object, alive after the load into "MainScene"
// and after another; a copy of it woken on the hub removes its own component and keeps the first.
std::string SettingsStatusServicesOnTheHub()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SettingsStatusReady(run, problems))
        return problems;
    g_SettingsStatusStage = "finding the services manager";
    using QVSocial::cGoogleServicesManager;
    OrvexEngine::Ref<cGoogleServicesManager> manager(cGoogleServicesManager::GetInstance());
    if (!manager)
        return problems + "on the hub there is no services manager (the boot scene's did not outlive the level's load)\n";
    OrvexEngine::Ref<OrvexEngine::GameObject> object = manager->get_gameObject();
    if (SettingsStatusText(object->get_name()) != "GoogleServicesManager" || !object->get_activeInHierarchy())
        problems += "the services manager sits on \"" + SettingsStatusText(object->get_name()) + "\", shown " +
                    std::to_string(object->get_activeInHierarchy()) + "\n";
    const auto counted = [] {
        Managed::Array<OrvexEngine::Object*>* all = OrvexEngine::Object::FindObjectsOfType(
            Managed::ClassGetSystemType(Managed::ClassOf<cGoogleServicesManager>()));
        return all != nullptr ? int(all->m_Length) : -1;
    };
    if (counted() != 1)
        problems += "the hub holds " + std::to_string(counted()) + " services managers\n";

    // The level loaded again, as a restart from the results does: the same manager stays.
    if (!SettingsStatusReady(run, problems))
        return problems;
    if (cGoogleServicesManager::GetInstance() != manager.Get() || !manager)
        problems += "after another load of \"MainScene\" the services manager is another or gone\n";

    // A second manager woken on the hub (the copy of its object): its component goes, its object stays.
    g_SettingsStatusStage = "waking a second services manager";
    OrvexEngine::Ref<OrvexEngine::GameObject> copy = OrvexEngine::Object::Instantiate(object);
    if (!copy)
        return problems + "the services manager's object could not be copied\n";
    if (!BuiltRun::StepFrames(1, problems))
        return problems;
    if (copy->GetComponent<cGoogleServicesManager>())
        problems += "the second services manager kept its component\n";
    if (cGoogleServicesManager::GetInstance() != manager.Get() || !manager || counted() != 1)
        problems += "after a second one woke, the services manager is another or gone (" + std::to_string(counted()) +
                    " on the hub)\n";
    if (!copy)
        problems += "the second services manager took its game object away too\n";
    OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(copy.Get()));
    BuiltRun::StepFrames(1, problems);
    return problems;
}

// Each text of the settings page's row and label fits its box, and they keep clear of the page's
// other parts.
void SettingsStatusExpectLaidOut(std::string& problems)
{
    const char* tmpTexts[] = {"Settings Game Center Caption", "Settings Game Center Label", "Settings Version", "Settings Close Label"};
    for (const char* name : tmpTexts)
    {
        auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject(name));
        problems += text != nullptr ? UiLayout::ExpectTextFitsItsBox(std::string("\"") + name + "\"", *text)
                                    : std::string("no text \"") + name + "\"\n";
    }
    auto* build = InProcessBootScriptOn<OrvexEngine::UI::Text>(FindBootGameObject("Settings Build"));
    problems += build != nullptr ? UiLayout::ExpectTextFitsItsBox("the build label", *build) : std::string("no build label\n");

    const char* parts[] = {"Settings Game Center Caption", "Settings Game Center Button", "Settings Build", "Settings Version",
                           "Settings Close", "Settings Website", "Settings Twitter"};
    UiLayout::Box boxes[std::size(parts)];
    for (size_t i = 0; i < std::size(parts); ++i)
        if (!UiLayout::BoxOf(FindBootGameObject(parts[i]), boxes[i]))
            problems += std::string("no box for \"") + parts[i] + "\"\n";
    for (size_t i = 0; i < std::size(parts); ++i)
        for (size_t j = i + 1; j < std::size(parts); ++j)
            problems += UiLayout::ExpectApart(parts[i], boxes[i], parts[j], boxes[j]);
}

// SETTINGS with Game Center signed out, then signed in by the row's button, then signed out again.
std::string SettingsStatusGameCenterAndBuild()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SettingsStatusReady(run, problems))
        return problems;
    cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
    auto* label = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject("Settings Game Center Label"));
    auto* build = InProcessBootScriptOn<OrvexEngine::UI::Text>(FindBootGameObject("Settings Build"));
    if (gameCenter == nullptr || label == nullptr || build == nullptr)
        return problems + "no Game Center manager, Game Center row label or build label\n";
    const auto shown = [&] { return SettingsStatusText(label->get_text()); };

    // The device's Game Center as it starts: signed out, accepting a sign-in; signed in again after,
    // as the other checks find it.
    GameKit::GameKitService& kit = GameKit::GetGameKitService();
    struct KitSettingsBack
    {
        GameKit::GameKitService& kit;
        ~KitSettingsBack()
        {
            kit.Configure(Foundation::SettingsFile());
            if (cGameCenterManager* manager = cGameCenterManager::GetInstance())
            {
                manager->Authenticate();
                std::string ignored;
                BuiltRun::StepUntil(300, ignored, [&] { return manager->IsLoggedIn(); });
            }
        }
    } back{kit};
    kit.Configure(Foundation::SettingsFile());

    if (!SettingsStatusTap("HUB Settings", problems) || !SettingsStatusWaitFor("Settings", true, problems))
        return problems;
    g_SettingsStatusStage = "waiting for the signed-out label";
    // One poll of the display is half a second.
    if (!BuiltRun::StepUntil(60, problems, [&] { return !gameCenter->IsLoggedIn() && shown() == "Log In"; }))
        problems += "signed out, the settings' Game Center button reads \"" + shown() + "\"\n";
    if (SettingsStatusText(build->get_text()) != kSettingsStatusBuildLabel)
        problems += "the build label reads \"" + SettingsStatusText(build->get_text()) + "\"\n";
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame("SettingsStatusSignedOut.png", frame, problems))
        return problems;
    SettingsStatusExpectLaidOut(problems);

    if (!SettingsStatusTap("Settings Game Center Button", problems))
        return problems;
    g_SettingsStatusStage = "waiting for the signed-in label";
    if (!BuiltRun::StepUntil(60 * 2, problems, [&] { return gameCenter->IsLoggedIn() && shown() == "Log Out"; }))
        problems += "after the tap on the settings' Game Center button, signed in " + std::to_string(gameCenter->IsLoggedIn()) +
                    ", it reads \"" + shown() + "\"\n";
    if (!BuiltRun::ShootNextFrame("SettingsStatusSignedIn.png", frame, problems))
        return problems;
    SettingsStatusExpectLaidOut(problems);

    // Signed out on the device, its sign-in turned down: "Log In" at the next poll.
    Foundation::SettingsFile refusing;
    refusing.Set("authenticate", "NO");
    kit.Configure(refusing);
    g_SettingsStatusStage = "waiting for the label signed out again";
    if (!BuiltRun::StepUntil(60, problems, [&] { return !gameCenter->IsLoggedIn() && shown() == "Log In"; }))
        problems += "signed out again, the settings' Game Center button reads \"" + shown() + "\"\n";

    if (!SettingsStatusTap("Settings Close", problems) || !SettingsStatusWaitFor("Settings", false, problems))
        return problems;
    return problems;
}

template <std::string (*Play)()> std::string SettingsStatusCatching()
{
    return BuiltRun::PlayCatchingScriptErrors(Play, g_SettingsStatusStage);
}

[[maybe_unused]] const bool kSettingsStatusBodies = BuiltRun::RegisterRunBodies({
    {"SettingsStatusGLTest.TheServicesManagerOnTheHubIsTheOneKeptAcrossLoads",
     &SettingsStatusCatching<&SettingsStatusServicesOnTheHub>},
    {"SettingsStatusGLTest.SettingsShowsTheBuildLabelAndTheGameCenterSignInAsItStands",
     &SettingsStatusCatching<&SettingsStatusGameCenterAndBuild>},
});

class SettingsStatusGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(SettingsStatusGLTest, TheServicesManagerOnTheHubIsTheOneKeptAcrossLoads)
{
    ExpectTheRunHeld(&SettingsStatusCatching<&SettingsStatusServicesOnTheHub>);
}

TEST_F(SettingsStatusGLTest, SettingsShowsTheBuildLabelAndTheGameCenterSignInAsItStands)
{
    ExpectTheRunHeld(&SettingsStatusCatching<&SettingsStatusGameCenterAndBuild>);
}
} // namespace
