// What "MainScene" shows and plays once its loading is done, on the built sample: a returning
// player's game (the tutorial played) loads the level, the sections manager lays the start of the
// track, the loading screen's call `GameStarted` switches the run camera on, and half a second of
// fixed frames later the follow camera shows the track with the far floors bent by the curve the
// game drew and fading into the start environment's fog colour, while the mix holds the MENU music
// that the audio manager started at its Start.
//
// The UI cameras are off for the frames (the hub covers the screen). Besides the game's own frame,
// the floors are drawn alone (every renderer without the curved-world shader off), bent and with
// the bend globals zeroed, with the fog off and on, so that the bend and the fog show in pixels
// whatever curve the game drew. The mix renders pumped into a WAV file, block by block with the
// frames, on an audio system the check brings up for its run and gives back afterwards.

#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/PumpedMixTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/System.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "ScriptApi/AudioClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace
{
constexpr int kMainSceneViewRate = BuiltRun::kMixRate;
constexpr const char* kMainSceneViewFloorShader = "CurvedWorld-Unlit";
// A pixel this far (the sum over the channels) from the sky is drawn.
constexpr int kMainSceneViewDrawn = 30;
// The fully fogged far floor: within this of the fog colour in each channel.
constexpr int kMainSceneViewFogTolerance = 8;

// The next frame's screenshot, kept beside the test program under `name`.
bool MainSceneViewShot(BuiltRun::PumpedMix& mix, const char* name, PngFrameTest::RgbaFrame& frame, std::string& problems)
{
    QueueScreenshot(name, 1);
    const std::filesystem::path path = GetPendingScreenshotPath();
    if (!mix.Step(1, problems))
        return false;
    WaitForScreenshotWriter();
    if (!PngFrameTest::ReadPng(path, frame))
    {
        problems += std::string("no screenshot ") + name + " at " + path.string() + "\n";
        return false;
    }
    PngFrameTest::KeepFrame(path, name);
    return true;
}

int MainSceneViewDistance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The top-most row (from the top) holding a drawn pixel, and each row's drawn columns.
struct MainSceneViewMask
{
    int top = -1;
    std::vector<std::vector<int>> columns;

    MainSceneViewMask(const PngFrameTest::RgbaFrame& frame, const std::array<int, 3>& sky)
        : columns(size_t(frame.height))
    {
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (MainSceneViewDistance(frame.At(x, y), sky) > kMainSceneViewDrawn)
                {
                    columns[size_t(y)].push_back(x);
                    if (top < 0)
                        top = y;
                }
    }
    float Centre(int y) const
    {
        const std::vector<int>& row = columns[size_t(y)];
        if (row.empty())
            return -1.0f;
        long sum = 0;
        for (int x : row)
            sum += x;
        return float(sum) / float(row.size());
    }
};

// The left channel of the mix.
std::vector<float> MainSceneViewReadMix(const std::filesystem::path& wav, std::string& problems)
{
    const std::vector<float> both = BuiltRun::ReadMixSamples(wav, problems);
    std::vector<float> left(both.size() / 2);
    for (size_t f = 0; f < left.size(); ++f)
        left[f] = both[2 * f];
    return left;
}

std::array<int, 3> MainSceneViewBytes(const OrvexEngine::Color& colour)
{
    return {int(std::lround(colour.r * 255.0f)), int(std::lround(colour.g * 255.0f)), int(std::lround(colour.b * 255.0f))};
}

std::string MainSceneViewFrames(const BuiltRun::RunObjects& run, BuiltRun::PumpedMix& mix)
{
    using namespace BuiltRun;
    std::string problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr || !run.game->m_CameraManager)
        return "the game manager has no sections manager or no camera manager\n";
    int frames = 0;
    while (frames < 600 && (sections->m_bInitialLoading || !sections->m_MainSection))
    {
        if (!mix.Step(1, problems))
            return problems;
        ++frames;
    }
    if (sections->m_bInitialLoading || !sections->m_MainSection)
        return "ten seconds after the level's start the sections are not placed\n";
    // The start environment's meshes come in after the placing; the loading made every
    // environment's copies and the pools' gems.
    for (int more = 0; more < 300 && !sections->IsEnvironmentLoaded(); ++more)
        if (!mix.Step(1, problems))
            return problems;
    if (!sections->IsEnvironmentLoaded())
        problems += "the start environment's meshes are not loaded five seconds after the sections are placed\n";
    // Two copies of each of the eight numbers the level's sections manager draws its straights from,
    // less the copies the start's track took out of its environment's pool.
    const int32_t sectionCopies[] = {32, 32, 35, 41};
    for (int32_t environment = 0; environment < 4; ++environment)
        if (const int32_t copies = (*sections->m_SectionsPool)[environment]->m_Size; copies != sectionCopies[environment])
            problems += "environment " + std::to_string(environment) + " has " + std::to_string(copies) +
                        " section copies, not " + std::to_string(sectionCopies[environment]) + "\n";
    cPoolManager* pools = sections->m_PoolManager.Get();
    if (pools == nullptr || !pools->m_bPoolLoaded)
        problems += "the pools are not loaded once the sections are placed\n";
    else
        for (const auto& [type, copies] : {std::pair{eGemType::WHITE, 50}, std::pair{eGemType::RED, 25}, std::pair{eGemType::BLUE, 20}})
            if (const int32_t made = (*pools->m_Gem)[static_cast<int32_t>(type)]->m_PooledObjects->m_Size; made != copies)
                problems += "gem pool " + std::to_string(static_cast<int32_t>(type)) + " holds " + std::to_string(made) +
                            " copies, not " + std::to_string(copies) + "\n";

    Camera* runCamera = reinterpret_cast<Camera*>(run.game->m_CameraManager->m_Camera.Get()->m_CachedPtr);
    if (runCamera == nullptr || runCamera->GetEnabled())
        problems += "the run camera is not off before GameStarted\n";
    run.game->m_CameraManager->GameStarted();
    if (!mix.Step(30, problems))
        return problems;
    if (runCamera == nullptr || !runCamera->GetEnabled())
        return problems + "GameStarted left the run camera off\n";

    CurvedWorld_GlobalController* controller = CurvedWorld_GlobalController::get;
    cCurvedWorldManager* curve = run.game->m_CameraManager->GetComponent<cCurvedWorldManager>().Get();
    if (controller == nullptr || curve == nullptr || curve->m_FogPerEnvironment == nullptr)
        return problems + "the run camera has no curved-world controller or manager\n";
    const float bendX = controller->V_CW_X_Bend_Size_GLOBAL_current;
    const float bendY = controller->V_CW_Y_Bend_Size_GLOBAL_current;
    if (!(std::fabs(bendY) >= 0.2f) || !(std::fabs(bendX) >= 0.2f))
        problems += "the game's curve is (" + std::to_string(bendX) + ", " + std::to_string(bendY) +
                    "), not a drawn one\n";
    const eEnvironment start = cTweakables::m_StartInEnvironment;
    const cFogForScene* fog = nullptr;
    for (int32_t i = 0; i < curve->m_FogPerEnvironment->m_Length; ++i)
        if ((*curve->m_FogPerEnvironment)[i]->m_Environment == start)
            fog = (*curve->m_FogPerEnvironment)[i];
    if (fog == nullptr)
        return problems + "no fog entry for the start environment\n";
    const std::array<int, 3> fogColour = MainSceneViewBytes(fog->m_FogColour);

    // The frames show the run camera's picture: the UI cameras are off for them.
    std::vector<Object*> cameras;
    FindObjectsOfType(Camera::kClassID, &cameras, false);
    std::vector<Behaviour*> switched;
    for (Object* object : cameras)
        if (auto* camera = static_cast<Camera*>(object); camera != runCamera && camera->GetEnabled())
            switched.push_back(camera);
    for (Behaviour* behaviour : switched)
        behaviour->SetEnabled(false);

    PngFrameTest::RgbaFrame game, bent, flat, flatFog;
    bool shot = MainSceneViewShot(mix, "MainSceneViewGLTest-frame.png", game, problems);
    // The floors alone.
    std::vector<Object*> renderers;
    FindObjectsOfType(Renderer::kClassID, &renderers, false);
    std::vector<Renderer*> hidden;
    for (Object* object : renderers)
    {
        auto* renderer = static_cast<Renderer*>(object);
        Material* material = renderer->GetMaterialCount() > 0 ? DereferenceAs<Material>(renderer->GetMaterial(0).GetInstanceID()) : nullptr;
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        // The track's objects share the floors' shader: the floors are the sections' "Floor" objects.
        const GameObject* owner = renderer->GetGameObjectPtr();
        const bool floor = owner != nullptr && std::strcmp(owner->GetName(), "Floor") == 0 && shader != nullptr &&
                           std::strcmp(shader->GetName(), kMainSceneViewFloorShader) == 0;
        if (renderer->GetEnabled() && !floor)
            hidden.push_back(renderer);
    }
    for (Renderer* renderer : hidden)
        renderer->SetEnabled(false);
    controller->enableFog = false;
    shot = shot && MainSceneViewShot(mix, "MainSceneViewGLTest-floors-bent.png", bent, problems);
    controller->bIsDisabled = true;
    shot = shot && MainSceneViewShot(mix, "MainSceneViewGLTest-floors-flat.png", flat, problems);
    controller->enableFog = true;
    shot = shot && MainSceneViewShot(mix, "MainSceneViewGLTest-floors-flat-fog.png", flatFog, problems);
    controller->bIsDisabled = false;
    for (Renderer* renderer : hidden)
        renderer->SetEnabled(true);
    for (Behaviour* behaviour : switched)
        behaviour->SetEnabled(true);
    if (!shot)
        return problems;

    const int width = game.width, height = game.height;
    // The game's frame: the sky is the fog colour (the camera updater's background), the track
    // under the camera the floor's own colours.
    const std::array<int, 3> sky = game.At(2, 2);
    for (int c = 0; c < 3; ++c)
        if (std::abs(sky[c] - fogColour[c]) > 2)
            problems += "the sky is " + PngFrameTest::ColorText(sky) + ", not the start environment's fog colour " +
                        PngFrameTest::ColorText(fogColour) + "\n";
    if (MainSceneViewDistance(game.At(width / 2, height - 4), fogColour) <= kMainSceneViewDrawn)
        problems += "the track under the camera is not drawn: " + PngFrameTest::ColorText(game.At(width / 2, height - 4)) + "\n";

    // The bend: near the camera the bent floors lie where the straight ones do; far away they are
    // raised or lowered with the Y bend, and the farthest row leaves the near floor's middle with
    // the X bend.
    const MainSceneViewMask bentMask(bent, fogColour), flatMask(flat, fogColour);
    if (bentMask.top < 0 || flatMask.top < 0)
        return problems + "the floors are not drawn\n";
    for (int y = height - 10; y < height; ++y)
        if (std::fabs(bentMask.Centre(y) - flatMask.Centre(y)) > 1.5f)
            problems += "row " + std::to_string(y) + " near the camera moved with the bend: " +
                        std::to_string(bentMask.Centre(y)) + " against " + std::to_string(flatMask.Centre(y)) + "\n";
    const int raised = flatMask.top - bentMask.top; // rows, positive upwards
    if (bendY > 0.0f ? raised < 4 : raised > -4)
        problems += "with the Y bend " + std::to_string(bendY) + " the far floor's top row is " +
                    std::to_string(bentMask.top) + ", the straight one's " + std::to_string(flatMask.top) + "\n";
    const float sideways = bentMask.Centre(bentMask.top) - flatMask.Centre(height - 1);
    if (bendX > 0.0f ? !(sideways > 1.0f) : !(sideways < -1.0f))
        problems += "with the X bend " + std::to_string(bendX) + " the far floor's middle moved " +
                    std::to_string(sideways) + " columns\n";

    // The fog: the straight track's far end, beyond the fog's end and before the far clip, takes
    // the fog colour; the floor under the camera keeps its own.
    for (int x : flatMask.columns[size_t(flatMask.top)])
    {
        const std::array<int, 3> got = flatFog.At(x, flatMask.top);
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - fogColour[c]) > kMainSceneViewFogTolerance)
            {
                problems += "the far floor at (" + std::to_string(x) + ", " + std::to_string(flatMask.top) + ") is " +
                            PngFrameTest::ColorText(got) + ", not within " + std::to_string(kMainSceneViewFogTolerance) +
                            " of the fog colour " + PngFrameTest::ColorText(fogColour) + "\n";
                break;
            }
    }
    if (flatFog.At(width / 2, height - 4) != flat.At(width / 2, height - 4))
        problems += "the fog reaches the floor under the camera: " + PngFrameTest::ColorText(flatFog.At(width / 2, height - 4)) +
                    " against " + PngFrameTest::ColorText(flat.At(width / 2, height - 4)) + "\n";
    // On the game's bent track the farthest floor is nearer the fog colour than the near floor.
    const int far = MainSceneViewDistance(game.At(int(std::lround(bentMask.Centre(bentMask.top))), bentMask.top), fogColour);
    const int near = MainSceneViewDistance(game.At(width / 2, height - 4), fogColour);
    if (!(far < near))
        problems += "the far bent floor is no nearer the fog colour (" + std::to_string(far) + ") than the near floor (" +
                    std::to_string(near) + ")\n";
    return problems;
}

std::string TheFollowCameraShowsTheTrackBentIntoTheFogAndTheMenuMusicPlays()
{
    using namespace BuiltRun;
    std::string problems;
    cSaveDataPlayer* player =
        cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
    if (player == nullptr)
        return "no player save data\n";
    // A returning player: the game starts on the normal track, not in the tutorial. The setting goes
    // back for the bodies after this one.
    const bool playedTutorial = player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
    player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);

    const std::filesystem::path wav = BuiltRun::MixFile("MainSceneViewGLTest-mix.wav");
    std::filesystem::remove(wav);
    AudioKitControl::SetOutputFile(wav.string());
    AudioKitControl::SetPumped(true);
    GetAudioManager().ReloadFMOD();
    BuiltRun::PumpedMix mix;
    mix.system = GetAudioManager().GetFMODSystem();
    int blocks = 0;
    if (!GetAudioManager().IsAudioUp() || mix.system->getDSPBufferSize(&mix.block, &blocks) != FMOD::RESULT_OK ||
        mix.block == 0)
        problems += "the pumped audio system did not come up\n";

    // The same curve on every run.
    SeedGlobalRandom(1);
    RunObjects run;
    if (problems.empty() && LoadLevelAndStart("MainScene", problems))
        run = FindRunObjects(problems);
    if (problems.empty())
        problems += MainSceneViewFrames(run, mix);

    bool menuPlaying = false;
    if (run.game != nullptr && run.game->m_AudioManager != nullptr && run.game->m_AudioManager->m_MusicSource != nullptr)
    {
        cAudioManager* audio = run.game->m_AudioManager;
        OrvexEngine::AudioSource* source = (*audio->m_MusicSource)[audio->m_CurrentMusicSource];
        const std::string clip =
            source != nullptr && source->get_clip() ? Managed::StringToUTF8(source->get_clip()->get_name()) : "no clip";
        menuPlaying = audio->m_CurrentMusic == eMusic::MENU && source != nullptr && source->get_isPlaying() &&
                      source->get_loop() && clip == "RunnerThemev1";
        if (!menuPlaying)
            problems += "the music is " + std::to_string(int(audio->m_CurrentMusic)) + " with " + clip +
                        (source != nullptr && source->get_isPlaying() ? ", playing" : ", not playing") + "\n";
    }
    else
        problems += "the game manager has no audio manager with its music sources\n";
    // How many frames the loading above took depends on its worker threads; the mix is judged over
    // a second and a half stepped once the music is known to play, whatever came before.
    const long musicFrom = mix.rendered;
    if (menuPlaying && !mix.Step(90, problems))
        menuPlaying = false;

    // The mix is complete once its system closes; the real-time system comes back for the next bodies.
    AudioKitControl::SetOutputFile("");
    AudioKitControl::SetPumped(false);
    GetAudioManager().ReloadFMOD();
    player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, playedTutorial);
    if (!menuPlaying)
        return problems;

    // The MENU music is the sample's 220 Hz tone: past the level's load it sounds in every block, at
    // 440 zero crossings a second.
    const std::vector<float> left = MainSceneViewReadMix(wav, problems);
    if (left.size() < size_t(musicFrom + kMainSceneViewRate))
        return problems + "the mix holds " + std::to_string(left.size()) + " frames, less than a second after the music began\n";
    // The mix also holds the start environment's ambience: the music is measured by its own tone,
    // over the last second (the first half second lets a starting voice settle).
    const size_t from = left.size() - size_t(kMainSceneViewRate);
    auto toneAmplitude = [&](double hertz) {
        double re = 0.0, im = 0.0;
        for (size_t f = from; f < left.size(); ++f)
        {
            const double phase = 2.0 * 3.14159265358979 * hertz * double(f) / kMainSceneViewRate;
            re += left[f] * std::cos(phase);
            im += left[f] * std::sin(phase);
        }
        return 2.0 * std::sqrt(re * re + im * im) / double(left.size() - from);
    };
    const double menu = toneAmplitude(220.0);
    if (!(menu > 0.05))
        problems += "the mix's last second holds the MENU music's 220 Hz at " + std::to_string(menu) + " only\n";
    // Not the run's, the results' or the game-over music.
    for (double other : {275.0, 330.0, 385.0, 440.0, 495.0, 550.0})
        if (!(toneAmplitude(other) < menu * 0.25))
            problems += "the mix holds " + std::to_string(other) + " Hz at " + std::to_string(toneAmplitude(other)) +
                        " beside the MENU music's " + std::to_string(menu) + "\n";
    for (size_t f = from; f + 1024 <= left.size(); f += 1024)
    {
        float blockPeak = 0.0f;
        for (size_t i = f; i < f + 1024; ++i)
            blockPeak = std::max(blockPeak, std::fabs(left[i]));
        if (!(blockPeak > 0.05f))
        {
            problems += "the mix falls silent at frame " + std::to_string(f) + "\n";
            break;
        }
    }
    return problems;
}

[[maybe_unused]] const bool kMainSceneViewBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneViewGLTest.TheFollowCameraShowsTheTrackBentIntoTheFogAndTheMenuMusicPlays",
     &TheFollowCameraShowsTheTrackBentIntoTheFogAndTheMenuMusicPlays},
});

class MainSceneViewGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneViewGLTest, TheFollowCameraShowsTheTrackBentIntoTheFogAndTheMenuMusicPlays)
{
    ExpectTheRunHeld(&TheFollowCameraShowsTheTrackBentIntoTheFogAndTheMenuMusicPlays);
}
} // namespace
