// The results page's 3D character on the built sample data, played as a player plays it: a
// returning player with Brisko equipped taps the hub's "Play" through the touch table and the run
// goes on untouched until it crashes; the continue offer runs out and the results open. There the
// equipped member's model is loaded and placed under the page's menu character (pushed back to
// local z 900, the model 1000 in front of it), on the layer "Results3DObject", which the UI
// camera shows while the page is up, with its shadow at twice its size under the model's pelvis;
// its entry trigger fires and, asked for nothing more, it never fidgets. The frame shows the model's colour where the UI camera puts its body (the frame is kept
// beside the test program). A tap on the home button closes the page and the UI camera stops
// drawing the layer. The next run's results keep the model on show and play its entry again.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/StoreFront/CharacterSelectAnimationController.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/Results3DCharacterControl.h"
#include "Game/StoreFront/eRunner.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The layer the results model is drawn on (the sample's layer 17).
constexpr int kResultsCharacterLayer = 17;
// Brisko's flat colour on its unlit model.
constexpr std::array<int, 3> kResultsCharacterBriskoColour = {242, 60, 60};
constexpr int kResultsCharacterChannelTolerance = 8;

Managed::StringObject* ResultsCharacterText(const char* text)
{
    return Managed::StringNew(text);
}

// The engine object behind a script's reference; null for none.
template <typename Native, typename T> Native* ResultsCharacterNative(const OrvexEngine::Ref<T>& reference)
{
    return reference ? reinterpret_cast<Native*>(reference.Get()->m_CachedPtr) : nullptr;
}

// The first object below (or at) `transform` whose layer is not `layer`; null when all are on it.
const GameObject* ResultsCharacterOffLayer(const Transform& transform, uint32_t layer)
{
    const GameObject& object = transform.GetGameObject();
    if (object.GetLayer() != layer)
        return &object;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (const GameObject* off = ResultsCharacterOffLayer(transform.GetChild(i), layer))
            return off;
    return nullptr;
}

const Transform* ResultsCharacterChildNamed(const Transform& transform, const char* name)
{
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (std::string(transform.GetChild(i).GetGameObject().GetName()) == name)
            return &transform.GetChild(i);
    return nullptr;
}

bool ResultsCharacterTriggerSet(OrvexEngine::Animator& animator, const char* trigger)
{
    return animator.GetBool(OrvexEngine::Animator::StringToHash(ResultsCharacterText(trigger)));
}

// How far the play got, for a script error's report.
const char* g_ResultsCharacterStage = "";

std::string ResultsCharacterPlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    // Brisko, the one member with a run model in the sample, equipped for the run; the player's
    // own member goes back at the end.
    struct EquippedBack
    {
        cSaveDataPlayer* player = nullptr;
        eRunner equipped = Brisko;
        ~EquippedBack()
        {
            if (player != nullptr)
                player->SetEquippedCharacter(equipped);
        }
    } equippedBack{returning.player, returning.player->GetEquippedCharacter()};
    returning.player->SetEquippedCharacter(Brisko);
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    GameObject* cameraObject = FindBootGameObject("UI Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    if (ui == nullptr || sections == nullptr || camera == nullptr)
        return "no UI manager, sections manager or UI camera\n";
    const uint32_t layerBit = 1u << kResultsCharacterLayer;

    // From the hub to the results: a tap on "Play", the run untouched until the crash, the
    // continue offer left to run out.
    Managed::StringObject* resultsPage = ResultsCharacterText("Results_Results");
    const auto playToTheResults = [&](const char* which) {
        g_ResultsCharacterStage = "playing the run";
        if (!StepUntil(600, problems, [&] {
                return ui->m_bLoaded && BuiltRun::TheHubIsReadyToPlay(run);
            }))
        {
            problems += std::string("ten seconds before the ") + which + " run the hub is not up or the track not laid\n";
            return false;
        }
        if ((camera->GetCullingMask() & layerBit) != 0)
            problems += std::string("the UI camera draws the results model's layer on the hub before the ") + which + " run\n";
        if (!BuiltRun::TapPopupsAway(problems))
            return false;
        GameObject* play = FindBootGameObject("Play");
        if (play == nullptr)
        {
            problems += "no \"Play\" on the hub\n";
            return false;
        }
        if (!TapObject(*play, problems))
            return false;
        if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        {
            problems += std::string("five seconds after the tap on \"Play\" the ") + which + " run has not started\n" + HubPlayStateText();
            return false;
        }
        if (!StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        {
            problems += std::string("ninety seconds into the ") + which + " run the runner is still alive\n";
            return false;
        }
        if ((camera->GetCullingMask() & layerBit) != 0)
            problems += std::string("the UI camera draws the results model's layer during the ") + which + " run\n";
        g_ResultsCharacterStage = "opening the results page";
        if (!StepUntil(60 * 12, problems, [&] { return ui->IsPageVisibleOrBecomingVisible(resultsPage); }))
        {
            problems += std::string("twelve seconds after the ") + which + " run's crash the results page has not opened\n";
            return false;
        }
        return true;
    };
    if (!playToTheResults("first"))
        return problems;
    cResults3DCharacterControl* control = OrvexEngine::Object::FindObjectOfType<cResults3DCharacterControl>().Get();
    if (control == nullptr)
        return problems + "the results page has no cResults3DCharacterControl\n";
    c3DMenuCharacter* menu = control->m_Character.Get();
    if (menu == nullptr)
        return problems + "the results control took no c3DMenuCharacter as the page opened\n";
    // The load is asynchronous: the model comes some frames after the page.
    if (!StepUntil(120, problems, [&] { return menu->m_RunnerObject && menu->IsCharacterReady(); }))
        return problems + "two seconds after the results opened no model is placed (asked for member " +
               std::to_string(menu->m_CharacterSelected) + ", on show " + std::to_string(menu->m_Character) + ")\n";

    g_ResultsCharacterStage = "reading the placed model";
    if (menu->m_Character != Brisko)
        problems += "the model shown is member " + std::to_string(menu->m_Character) + ", not the equipped Brisko\n";
    GameObject* model = ResultsCharacterNative<GameObject>(menu->m_RunnerObject);
    Transform* holder = ResultsCharacterNative<Transform>(menu->get_transform());
    if (model == nullptr || holder == nullptr)
        return problems + "the placed model or its holder has no native object\n";
    Transform* modelTransform = model->QueryTransform();
    if (std::string(model->GetName()).rfind(GetRunnerName(Brisko), 0) != 0)
        problems += std::string("the model is \"") + model->GetName() + "\", not Brisko's\n";
    if (modelTransform->GetParent() != holder)
        problems += "the model is not a child of the results page's menu character\n";
    if (std::fabs(holder->GetLocalPosition().z - 900.0f) > 1e-3f)
        problems += "the menu character's local z is " + std::to_string(holder->GetLocalPosition().z) + ", not 900\n";
    const Vector3f local = modelTransform->GetLocalPosition();
    const Vector3f scale = modelTransform->GetLocalScale();
    if (std::fabs(local.x) > 1e-3f || std::fabs(local.y) > 1e-3f || std::fabs(local.z + 1000.0f) > 1e-3f)
        problems += "the model sits at local (" + std::to_string(local.x) + ", " + std::to_string(local.y) + ", " +
                    std::to_string(local.z) + "), not (0, 0, -1000)\n";
    if (std::fabs(scale.x - 100.0f) > 1e-3f || std::fabs(scale.y - 100.0f) > 1e-3f || std::fabs(scale.z - 100.0f) > 1e-3f)
        problems += "the model's scale is not 100\n";
    if (const GameObject* off = ResultsCharacterOffLayer(*modelTransform, kResultsCharacterLayer))
        problems += std::string("\"") + off->GetName() + "\" of the model is on layer " + std::to_string(off->GetLayer()) +
                    ", not \"Results3DObject\"\n";
    if ((camera->GetCullingMask() & layerBit) == 0)
        problems += "the UI camera does not draw \"Results3DObject\" while the results show\n";
    // The shadow, hidden until the model came, stands at twice its size under the model's pelvis.
    cCharacter2DShadow* shadow = menu->m_Shadow.Get();
    const Transform* pelvis = ResultsCharacterChildNamed(*modelTransform, "Bip01 Pelvis");
    if (shadow == nullptr || pelvis == nullptr)
        problems += "the results character has no shadow or its model no \"Bip01 Pelvis\"\n";
    else
    {
        if (!ResultsCharacterNative<GameObject>(shadow->get_gameObject())->IsActiveInHierarchy())
            problems += "the shadow is hidden under the placed model\n";
        if (ResultsCharacterNative<Transform>(shadow->m_FollowPoint) != pelvis)
            problems += "the shadow does not follow the model's \"Bip01 Pelvis\"\n";
        const OrvexEngine::Vector3 size = shadow->m_ShadowImage ? shadow->m_ShadowImage->get_transform()->get_localScale()
                                                                : OrvexEngine::Vector3{0.0f, 0.0f, 0.0f};
        if (std::fabs(size.x - 2.0f) > 1e-3f || std::fabs(size.y - 2.0f) > 1e-3f)
            problems += "the shadow's image is at scale " + std::to_string(size.x) + ", not the results' 2\n";
    }
    OrvexEngine::Animator* animator =
        menu->m_AnimationController ? menu->m_AnimationController->m_CharacterAnimator.Get() : nullptr;
    if (animator == nullptr)
        return problems + "the model's animator is not the menu character's\n";
    if (!ResultsCharacterTriggerSet(*animator, "CS_Enter"))
        problems += "the model did not get its entry trigger \"CS_Enter\"\n";

    // The page counts up and unlocks its buttons over a few seconds: the model stays, unasked to fidget.
    GameObject* homeObject = FindBootGameObject("Results Home");
    if (homeObject == nullptr)
        return problems + "the results page has no home button\n";
    if (!StepUntil(300, problems, [&] { return homeObject->IsActiveInHierarchy() && ui->IsPageVisible(resultsPage); }))
        return problems + "five seconds after the results opened the page is not at rest\n";
    StepFrames(240, problems);
    for (const char* fidget : {"CS_Fidget", "CS_Fidget_2"})
        if (ResultsCharacterTriggerSet(*animator, fidget))
            problems += std::string("the results model fidgeted (\"") + fidget + "\") though nothing asked it to\n";
    if (menu->m_RunnerObject.Get() == nullptr || ResultsCharacterNative<GameObject>(menu->m_RunnerObject) != model)
        problems += "the results model was replaced or dropped while the page showed\n";

    g_ResultsCharacterStage = "looking at the results";
    // The body's middle: the box stands on the model's origin, its mesh child at its centre.
    const Transform* body = ResultsCharacterChildNamed(*modelTransform, "Mesh");
    const ScreenManager* screen = GetScreenManagerPtr();
    if (body == nullptr || screen == nullptr)
        return problems + "the model has no \"Mesh\" child or there is no screen\n";
    const Vector3f onScreen = camera->WorldToScreenPoint(body->GetPosition());
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame("MainSceneResultsCharacterGLTest-results.png", frame, problems))
        return problems;
    const int x = int(onScreen.x / float(screen->GetWidth()) * float(frame.width));
    const int y = frame.height - 1 - int(onScreen.y / float(screen->GetHeight()) * float(frame.height));
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return problems + "the model's body is off the screen, at (" + std::to_string(x) + ", " + std::to_string(y) + ")\n";
    const std::array<int, 3> seen = frame.At(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(seen[c] - kResultsCharacterBriskoColour[c]) > kResultsCharacterChannelTolerance)
        {
            problems += "the frame shows " + PngFrameTest::ColorText(seen) + " at the model's body (" + std::to_string(x) +
                        ", " + std::to_string(y) + "), not Brisko's " + PngFrameTest::ColorText(kResultsCharacterBriskoColour) +
                        " (the frame is MainSceneResultsCharacterGLTest-results.png)\n";
            break;
        }

    g_ResultsCharacterStage = "closing the results";
    if (!TapObject(*homeObject, problems))
        return problems;
    if (!StepUntil(120, problems, [&] { return ui->IsPageVisible(ResultsCharacterText("HUB")); }))
        return problems + "two seconds after the tap on the home button the hub is not showing\n";
    if ((camera->GetCullingMask() & layerBit) != 0)
        problems += "the UI camera still draws \"Results3DObject\" once the results have closed\n";
    if (holder->GetGameObject().IsActiveInHierarchy())
        problems += "the results page's menu character is still active over the hub\n";

    // The next results keep the model of the member on show and play its entry again.
    animator->ResetTrigger(OrvexEngine::Animator::StringToHash(ResultsCharacterText("CS_Enter")));
    if (!playToTheResults("second"))
        return problems;
    if (!StepUntil(60, problems, [&] { return ui->IsPageVisible(resultsPage); }))
        return problems + "a second after the second results opened the page is not showing\n";
    g_ResultsCharacterStage = "reading the second results";
    if (ResultsCharacterNative<GameObject>(menu->m_RunnerObject) != model || !menu->IsCharacterReady())
        problems += "the second results did not keep the model of the member on show\n";
    if (!ResultsCharacterTriggerSet(*animator, "CS_Enter"))
        problems += "the kept model did not enter again (\"CS_Enter\") as the second results opened\n";
    if ((camera->GetCullingMask() & layerBit) == 0)
        problems += "the UI camera does not draw \"Results3DObject\" on the second results\n";
    cResultsUpdateScore* results = OrvexEngine::Object::FindObjectOfType<cResultsUpdateScore>().Get();
    OrvexEngine::UI::Button* home = results != nullptr ? results->m_HomeButton.Get() : nullptr;
    if (home == nullptr)
        return problems + "the results page has no home button of its own\n";
    // The home button waits for the post-run steps.
    if (!StepUntil(300, problems, [&] { return homeObject->IsActiveInHierarchy() && home->get_interactable(); }))
        return problems + "five seconds after the second results opened the home button is not on\n";
    if (!TapObject(*homeObject, problems))
        return problems;
    if (!StepUntil(120, problems, [&] { return ui->IsPageVisible(ResultsCharacterText("HUB")); }))
        problems += "two seconds after the second tap on the home button the hub is not showing\n";
    // The hub is left as the bodies after this one expect it.
    BuiltRun::TapPopupsAway(problems);
    return problems;
}

// A script error raised into the test's own calls is a finding, not the end of the shared run.
std::string TheResultsShowTheEquippedCharacterAsAModelUntilTheyClose()
{
    return BuiltRun::PlayCatchingScriptErrors(&ResultsCharacterPlay, g_ResultsCharacterStage);
}

[[maybe_unused]] const bool kResultsCharacterBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneResultsCharacterGLTest.TheResultsShowTheEquippedCharacterAsAModelUntilTheyClose",
     &TheResultsShowTheEquippedCharacterAsAModelUntilTheyClose},
});

class MainSceneResultsCharacterGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneResultsCharacterGLTest, TheResultsShowTheEquippedCharacterAsAModelUntilTheyClose)
{
    ExpectTheRunHeld(&TheResultsShowTheEquippedCharacterAsAModelUntilTheyClose);
}
} // namespace
