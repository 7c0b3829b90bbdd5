// The player booting on built data, each run a child process of the real program: the data
// builder writes a bundle from PlayerData/Sources (or an edited copy of them), the player runs it
// headless on Mesa and the test reads its output, its exit status and its screenshot. Other boots
// run the shell and engine inside a child of the test instead, so the test can look at the scene
// it loaded: one run on a fixed clock serves every check that only watches the first scene play.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The PNG's width and height from its header chunk; 0 x 0 when it is not one.
std::pair<unsigned, unsigned> PngSize(const fs::path& path)
{
    const std::string bytes = ReadText(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](size_t at)
    {
        return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// After one frame the Main Camera culls two light records: the sun first, as the main light,
// then the pool light on screen.
template <class Fail> void CheckTheFirstScenesLightRecords(Fail& fail)
{
    // The UI's cameras render after it, so the Main Camera is found by name.
    Camera* camera = nullptr;
    std::vector<Object*> cameras;
    FindObjectsOfType(Camera::kClassID, &cameras, false);
    for (Object* object : cameras)
        if (std::string(static_cast<Camera*>(object)->GetGameObject().GetName()) == "Main Camera")
            camera = static_cast<Camera*>(object);
    if (camera == nullptr)
    {
        fail("no Main Camera after the first frame");
        return;
    }
    CullResults results;
    camera->Cull(results);
    const ActiveLights* lights = results.activeLights;
    if (lights == nullptr || lights->lights.size() != 2)
    {
        fail("the Main Camera culled " + std::to_string(lights != nullptr ? lights->lights.size() : 0) +
             " light records after one frame, not 2");
        return;
    }
    auto nameOf = [](const ActiveLight& record) {
        return record.light != nullptr ? std::string(record.light->GetGameObject().GetName()) : std::string("(none)");
    };
    if (!lights->hasMainLight || nameOf(lights->lights[0]) != "Directional Light")
        fail("the main light is not the sun but \"" + nameOf(lights->lights[0]) + "\"");
    if (nameOf(lights->lights[1]) != "Pool Light" || !lights->lights[1].isOnScreen ||
        lights->GetGroupCount(kActiveLightGroupOnScreenPoint) != 1)
        fail("the second light record is not the on-screen pool light but \"" + nameOf(lights->lights[1]) + "\"");
}

// One check of the first scene's fixed-clock run: it looks at the scene once loaded and after
// each frame up to its last, then says what it found wrong (nothing when all holds). The checks
// only read the scene, so one boot serves them all.
class RunCheck
{
public:
    virtual ~RunCheck() = default;
    // The file its findings go to, in the run's results folder.
    virtual const char* Name() const = 0;
    virtual int LastFrame() const = 0;
    virtual void Started() {}
    virtual void AfterFrame(int frame) = 0;
    const std::string& Problems() const { return m_Problems; }

protected:
    void Fail(const std::string& why) { m_Problems += why + "\n"; }
    std::string m_Problems;
};

// The store starts in the first frame: the scene's store manager is the instance with its icons
// (16, 32 and 64 pixels), the store kit has started with the game's catalogue and the level world
// "mainLevel" exists; the catalogue document is stored in "store.kv.db" in the application-support
// folder, and the user defaults hold its versions (3 and 9).
class StoreStartCheck final : public RunCheck
{
public:
    const char* Name() const override { return "store"; }
    int LastFrame() const override { return 1; }
    void AfterFrame(int) override
    {
        Quillon::cQuilStoreManager* manager = Quillon::cQuilStoreManager::GetInstance();
        if (manager == nullptr)
        {
            Fail("no store manager instance after the first frame");
            return;
        }
        if (!KestroKit::KestroStore::Initialized || !manager->HasKestroBeenInitialised())
            Fail("the store did not start in the first frame");
        if (!manager->UsingProfileComponent())
            Fail("the store manager does not use the scene's profile component");
        if (KestroKit::LevelUp::KestroLevelUp::s_InitialWorld == nullptr ||
            KestroKit::LevelUp::KestroLevelUp::GetLevel(Managed::StringNew("mainLevel")) == nullptr)
            Fail("no level-progress world with \"mainLevel\"");
        const char* sizes[] = {"small", "medium", "large"};
        for (const char* currency : {"currency_gems", "currency_microfilms"})
            for (int size = 0; size < 3; ++size)
            {
                OrvexEngine::Ref<OrvexEngine::Texture2D> icon =
                    manager->GetCurrencyIcon(Managed::StringNew(currency), static_cast<Quillon::eCurrencyIconSizes>(size));
                if (!icon || icon->get_width() != (16 << size))
                    Fail(std::string("the ") + sizes[size] + " icon of " + currency + " is not " +
                         std::to_string(16 << size) + " pixels wide");
            }
        const std::string folder = Foundation::GetUserFolderLocation(Foundation::UserFolder::kApplicationSupport);
        if (!fs::exists(folder + "/store.kv.db"))
            Fail("no store.kv.db in " + folder);
        const std::optional<std::string> stored = KeyValueStorage::getValueForKey("meta.storeinfo").m_Value;
        if (!stored || stored->find("currency_gems") == std::string::npos)
            Fail("the store's database holds no catalogue under \"meta.storeinfo\"");
        for (const auto& [key, expected] : {std::pair<const char*, int>{"MT_VER", 3}, {"SA_VER_OLD", 9}})
        {
            const std::optional<Foundation::DefaultsValue> value = Foundation::UserDefaults::Standard().ObjectForKey(key);
            if (!value || value->IntValue() != expected)
                Fail(std::string("the user defaults' ") + key + " is not " + std::to_string(expected));
        }
    }
};

// The store's first syncs on the fixed clock: both run from the first frame, the state sync ends by
// frame 31, and a level start asked for while they run is applied once, 0.75 s (45 frames) after
// that end, when the post-sync wait is over.
class StoreSyncCheck final : public RunCheck
{
public:
    const char* Name() const override { return "store-sync"; }
    int LastFrame() const override { return 90; }
    void AfterFrame(int frame) override
    {
        Quillon::cQuilStoreManager* manager = Quillon::cQuilStoreManager::GetInstance();
        if (manager == nullptr)
        {
            if (frame == LastFrame())
                Fail("no store manager instance");
            return;
        }
        KestroKit::LevelUp::Level* level = KestroKit::KestroStore::Initialized && KestroKit::LevelUp::KestroLevelUp::s_InitialWorld
                                               ? KestroKit::LevelUp::KestroLevelUp::GetLevel(Managed::StringNew("mainLevel"))
                                               : nullptr;
        if (frame == 1)
        {
            if (!manager->HasKestroBeenInitialised())
                Fail("the store manager has not heard the store's start in the first frame");
            if (manager->m_KestroSyncState != (Quillon::META_SYNC | Quillon::STATE_SYNC))
                Fail("the meta and state syncs are not both running after the first frame");
            if (level == nullptr)
            {
                Fail("no \"mainLevel\" after the first frame");
                return;
            }
            m_PlaysBefore = level->m_TimesPlayed;
            manager->LevelUpStartLevel(Managed::StringNew("mainLevel"));
            if (level->m_TimesPlayed != m_PlaysBefore)
                Fail("the level started while the syncs run");
        }
        if (m_SyncEnd == 0 && manager->m_HaveCompletedAStateSync)
            m_SyncEnd = frame;
        if (m_Applied == 0 && level != nullptr && level->m_TimesPlayed > m_PlaysBefore)
            m_Applied = frame;
        if (frame < LastFrame())
            return;
        if (m_SyncEnd == 0 || m_SyncEnd > 31)
            Fail("the first state sync ended at frame " + std::to_string(m_SyncEnd) + ", not by frame 31");
        if (m_Applied == 0 || m_Applied - m_SyncEnd < 44 || m_Applied - m_SyncEnd > 46)
            Fail("the held level start was applied at frame " + std::to_string(m_Applied) + ", the sync ended at frame " +
                 std::to_string(m_SyncEnd));
        if (level == nullptr || level->m_TimesPlayed != m_PlaysBefore + 1)
            Fail("the held level start was not applied once");
        if (manager->IsWaitingForKestroSync())
            Fail("the store manager still waits for a sync");
    }

private:
    int m_PlaysBefore = 0;
    int m_SyncEnd = 0;
    int m_Applied = 0;
};

// After three frames each of the first scene's mesh renderers draws the mesh of its name's shape:
// the "Crate" (at (-1, 0.5, 0), showing the unit "Box") has the world box centre (-1, 0.5, 0),
// extent (0.5, 0.5, 0.5); the Main Camera renders the frame, and the engine logged no error. After
// the first frame the camera culls the two light records.
class RenderersCheck final : public RunCheck
{
public:
    const char* Name() const override { return "renderers"; }
    int LastFrame() const override { return 3; }
    void AfterFrame(int frame) override
    {
        auto fail = [this](const std::string& why) { Fail(why); };
        if (frame == 1)
            CheckTheFirstScenesLightRecords(fail);
        if (frame < LastFrame())
            return;
        if (GetDrivenFrameCount() != 3)
            Fail("the boot drove " + std::to_string(GetDrivenFrameCount()) + " frames of 3");
        const std::pair<const char*, const char*> linked[] = {{"Crate", "Box"}, {"Ramp", "Ramp"}, {"Ground", "Ground"}};
        std::vector<Object*> renderers;
        FindObjectsOfType(MeshRenderer::kClassID, &renderers, false);
        for (const auto& [objectName, meshName] : linked)
        {
            MeshRenderer* found = nullptr;
            for (Object* object : renderers)
                if (std::string(static_cast<MeshRenderer*>(object)->GetGameObject().GetName()) == objectName)
                    found = static_cast<MeshRenderer*>(object);
            if (found == nullptr)
            {
                Fail(std::string("no mesh renderer on \"") + objectName + "\"");
                continue;
            }
            Mesh* mesh = found->GetCachedMesh();
            if (mesh == nullptr || std::string(mesh->GetName()) != meshName)
                Fail(std::string("\"") + objectName + "\" draws " +
                     (mesh ? "\"" + std::string(mesh->GetName()) + "\"" : "no mesh") + ", not \"" + meshName + "\"");
            if (std::string(objectName) != "Crate")
                continue;
            AABB box;
            found->GetWorldAABB(box);
            const Vector3f center = box.GetCenter(), extent = box.GetExtent();
            const float expected[6] = {-1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f};
            const float got[6] = {center.x, center.y, center.z, extent.x, extent.y, extent.z};
            for (int i = 0; i < 6; ++i)
                if (std::abs(got[i] - expected[i]) > 1e-5f)
                {
                    char text[160];
                    std::snprintf(text, sizeof(text), "the Crate's world box is centre (%g, %g, %g), extent (%g, %g, %g)",
                                  got[0], got[1], got[2], got[3], got[4], got[5]);
                    Fail(text);
                    break;
                }
        }
        // "Main Camera" culls and renders the frame itself (its clear, not the render manager's
        // stand-in for a frame without cameras), then the UI's "UI Camera" and "Popup Camera" (the
        // "3D UI Camera" is off until a page asks for it), the popups' one last by its depth.
        const int32_t camerasRendered = GetRenderManager().GetOnscreenCamerasRenderedLastPass();
        if (camerasRendered != 3)
            Fail("the last frame rendered " + std::to_string(camerasRendered) + " on-screen cameras, not 3");
        RenderManagerCamera* current = GetRenderManager().GetCurrentCamera();
        if (current == nullptr || static_cast<Camera*>(current)->GetGameObject().GetName() != std::string("Popup Camera"))
            Fail("the current camera is not the Popup Camera's");
        // The engine logged nothing: every entry with a source position is the probe's Debug.Log.
        // Entries end with "(Filename: <file> Line: <n>)" and a line break.
        const std::string& console = InProcessBootConsole();
        const std::string marker = "(Filename: ";
        size_t entryStart = 0;
        for (size_t at = console.find(marker); at != std::string::npos; at = console.find(marker, at + marker.size()))
        {
            const size_t close = console.find(')', at);
            const size_t entryEnd = close == std::string::npos ? console.size() : close + 1;
            if (console.substr(at, entryEnd - at).find("OrvexEngineDebug.gen") == std::string::npos)
                Fail("the boot logged: " + console.substr(entryStart, entryEnd - entryStart));
            entryStart = entryEnd;
        }
        if (console.find("Boot: Start") == std::string::npos)
            Fail("the scene's probe did not start:\n" + console);
    }
};

// After 180 frames (the default run's 3 s) the off-camera "Drop Box" has fallen through the
// "Pickup Zone" onto the "Drop Floor", the probes logged each trigger and collision message once,
// and the box rests on the floor; the off-camera "Body 2D" rests on the "Floor 2D" at y = 1.
class DropCheck final : public RunCheck
{
public:
    const char* Name() const override { return "drop"; }
    int LastFrame() const override { return 180; }
    void AfterFrame(int frame) override
    {
        if (frame < LastFrame())
            return;
        const std::string& console = InProcessBootConsole();
        for (const char* line : {"Zone: OnTriggerEnter Drop Box", "Drop: OnTriggerEnter Pickup Zone",
                                 "Zone: OnTriggerExit Drop Box", "Drop: OnCollisionEnter Drop Floor"})
            if (CountOf(console, line) != 1)
                Fail(std::string("\"") + line + "\" logged " + std::to_string(CountOf(console, line)) + " times");
        if (CountOf(console, "Drop: OnTriggerExit Pickup Zone") != 1)
            Fail("the box did not leave the zone");
        // The off-camera 2D body fell through its trigger zone and rests on its floor.
        if (GameObject* body2D = FindBootGameObject("Body 2D"))
        {
            const float y = body2D->GetTransform().GetPosition().y;
            if (std::abs(y - 1.0f) > 0.03f)
                Fail("the Body 2D ends at y " + std::to_string(y) + ", not resting on the Floor 2D");
        }
        else
            Fail("no \"Body 2D\"");
        GameObject* box = FindBootGameObject("Drop Box");
        if (box == nullptr)
            Fail("no \"Drop Box\"");
        else
        {
            const Vector3f position = box->GetTransform().GetPosition();
            Rigidbody* body = box->QueryComponent<Rigidbody>();
            const Vector3f velocity = body != nullptr ? body->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
            char text[200];
            std::snprintf(text, sizeof(text), "the Drop Box ends at (%g, %g, %g) moving (%g, %g, %g)", position.x,
                          position.y, position.z, velocity.x, velocity.y, velocity.z);
            if (std::abs(position.y - 0.5f) > 0.02f || body == nullptr || Magnitude(velocity) > 0.05f)
                Fail(text);
        }
        if (!m_Problems.empty())
            m_Problems += console;
    }
};

// Over 180 frames the one-shot "Legacy Burst" emitted its particles, they died after their second
// and its animator destroyed the game object; the "Legacy Puff" still emits.
class LegacyParticlesCheck final : public RunCheck
{
public:
    const char* Name() const override { return "legacy-particles"; }
    int LastFrame() const override { return 180; }
    void AfterFrame(int frame) override
    {
        for (size_t e = 0; e < ParticleEmitter::ListedCount(); ++e)
        {
            const ParticleEmitter* emitter = ParticleEmitter::ListedAt(e);
            m_BurstSeen = m_BurstSeen ||
                          (std::string(emitter->GetName()) == "Legacy Burst" && emitter->GetParticles().size() == 10);
        }
        if (frame < LastFrame())
            return;
        if (FindBootGameObject("Legacy Burst") != nullptr)
            Fail("the \"Legacy Burst\" is still there");
        if (!m_BurstSeen)
            Fail("the burst never held its 10 particles");
        const GameObject* puff = FindBootGameObject("Legacy Puff");
        const ParticleEmitter* puffEmitter = puff != nullptr ? puff->QueryComponent<ParticleEmitter>() : nullptr;
        if (puffEmitter == nullptr || puffEmitter->GetParticles().empty())
            Fail("the \"Legacy Puff\" has no particles");
    }

private:
    bool m_BurstSeen = false;
};

// After 90 frames (1.5 s) the off-camera "Gem", playing "Gem Spin" (a 1 s loop) with its Animation
// component, has its child "Gem" turned as the clip says at the state's time, which is the time
// since the clip started modulo 1 s, and the clip's event at 0.5 s reached the probe once.
class GemCheck final : public RunCheck
{
public:
    const char* Name() const override { return "gem"; }
    int LastFrame() const override { return 90; }
    void Started() override
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
        // The UI's pages hold legacy Animations of their own.
        for (Object* object : gameObjects)
            if (auto* found = static_cast<GameObject*>(object)->QueryComponent<Animation>())
                if (found->GetState("Gem Spin") != nullptr)
                    m_Animation = found;
        m_State = m_Animation != nullptr ? m_Animation->GetState("Gem Spin") : nullptr;
        if (m_State == nullptr)
            Fail("no Animation playing \"Gem Spin\"");
        else
            m_Before = m_State->m_Time;
    }
    void AfterFrame(int frame) override
    {
        if (frame < LastFrame() || m_State == nullptr)
            return;
        AnimationState* state = m_State;
        Transform* body = m_Animation->GetGameObject().GetTransform().FindByPath("Gem", false);
        const double elapsed = state->m_Time;
        const float expectedTime = float(std::fmod(elapsed, 1.0));
        char text[240];
        if (!state->GetEnabled() || std::abs(state->m_WrappedTime - expectedTime) > 1e-4f ||
            std::abs(elapsed - m_Before - 1.5) > 2.0 / 60.0)
        {
            std::snprintf(text, sizeof(text), "the spin is at %g s after %g s (from %g s)",
                          double(state->m_WrappedTime), elapsed, m_Before);
            Fail(text);
        }
        if (body == nullptr || state->m_Clip == nullptr || state->m_Clip->m_RotationCurves.empty())
            Fail("no spinning \"Gem\" below the Gem");
        else
        {
            const Quaternionf q = body->GetLocalRotation();
            Quaternionf want = state->m_Clip->m_RotationCurves[0].curve.EvaluateClamp(state->m_WrappedTime);
            want = want * (1.0f / std::sqrt(Dot(want, want)));
            if (std::abs(std::abs(Dot(q, want)) - 1.0f) > 1e-4f)
            {
                std::snprintf(text, sizeof(text),
                              "the Gem turned to (%g, %g, %g, %g), the clip says (%g, %g, %g, %g)", q.x, q.y, q.z,
                              q.w, want.x, want.y, want.z, want.w);
                Fail(text);
            }
        }
        const std::string& console = InProcessBootConsole();
        if (CountOf(console, "Gem: Spin half") != 1)
            Fail("\"Gem: Spin half\" logged " + std::to_string(CountOf(console, "Gem: Spin half")) + " times");
        if (!m_Problems.empty())
            m_Problems += console;
    }

private:
    Animation* m_Animation = nullptr;
    AnimationState* m_State = nullptr;
    double m_Before = 0.0;
};

// The current state's full path of the Animator on the game object of that name, or 0.
uint32_t CurrentAnimatorState(const char* name)
{
    GameObject* gameObject = FindBootGameObject(name);
    Animator* animator = gameObject != nullptr ? gameObject->QueryComponent<Animator>() : nullptr;
    AnimatorStateInfo info;
    if (animator == nullptr || !animator->GetAnimatorStateInfo(0, 0, info))
        return 0;
    return uint32_t(info.m_FullPath);
}

// Over 60 frames (1 s) the off-camera "Swing" Animator idles in the first frame and has left
// "Idle" for "Swing" on the idle's exit time by the last; the "Runner" stays in "_idle"; the swing
// clip's event reached the probe once, and the "Swing" state's behaviour its entering. Once in
// "Swing" (out of the transition) "Arm" turns as the clip's rotation curve says at the state's
// time and "Arm/Lamp" is active in the first half of each loop only.
class SwingCheck final : public RunCheck
{
public:
    const char* Name() const override { return "swing"; }
    int LastFrame() const override { return 60; }
    void AfterFrame(int frame) override
    {
        if (frame == 1 && CurrentAnimatorState("Swing") != mecanim::CRCKey("Base Layer.Idle"))
            Fail("the swing is not in \"Idle\" in the first frame");
        CheckArm(frame);
        if (frame < LastFrame())
            return;
        if (m_ArmFramesChecked < 10)
            Fail("the arm was compared in " + std::to_string(m_ArmFramesChecked) + " frames only");
        if (CurrentAnimatorState("Swing") != mecanim::CRCKey("Base Layer.Swing"))
            Fail("the swing is not in \"Swing\" after 1 s");
        if (CurrentAnimatorState("Runner") != mecanim::CRCKey("Base Layer._idle"))
            Fail("the runner left \"_idle\"");
        const std::string& console = InProcessBootConsole();
        if (CountOf(console, "Swing: Swing start") != 1)
            Fail("\"Swing: Swing start\" logged " + std::to_string(CountOf(console, "Swing: Swing start")) + " times");
        // The "Swing" state's behaviour heard its state entered, once.
        if (CountOf(console, "Swing: OnStateEnter") != 1)
            Fail("\"Swing: OnStateEnter\" logged " + std::to_string(CountOf(console, "Swing: OnStateEnter")) + " times");
        if (!m_Problems.empty())
            m_Problems += console;
    }

private:
    void CheckArm(int frame)
    {
        GameObject* swing = FindBootGameObject("Swing");
        Animator* animator = swing != nullptr ? swing->QueryComponent<Animator>() : nullptr;
        Transform* arm = swing != nullptr ? swing->QueryTransform()->FindByPath("Arm", false) : nullptr;
        Transform* lamp = arm != nullptr ? arm->FindByPath("Lamp", false) : nullptr;
        AnimatorStateInfo info, next;
        if (animator == nullptr || lamp == nullptr || !animator->GetAnimatorStateInfo(0, 0, info) ||
            uint32_t(info.m_FullPath) != mecanim::CRCKey("Base Layer.Swing") || animator->GetAnimatorStateInfo(0, 1, next))
            return;
        AnimationClip* clip = nullptr;
        for (AnimationClip* candidate : animator->GetAnimationClips())
            if (candidate != nullptr && std::string(candidate->GetName()) == "Swing Loop")
                clip = candidate;
        if (clip == nullptr || clip->m_RotationCurves.empty())
        {
            Fail("the swing's controller plays no \"Swing Loop\" with a rotation curve");
            return;
        }
        const float phase = info.m_NormalizedTime - std::floor(info.m_NormalizedTime);
        // The curve blends its keys unnormalised; the animator writes the rotation normalised.
        const Quaternionf expected =
            Normalize(clip->m_RotationCurves[0].curve.EvaluateWithoutCache(phase * info.m_Length));
        const Quaternionf actual = arm->GetLocalRotation();
        // q and -q are one rotation: the largest component difference of the nearer sign.
        const float same = std::max({std::fabs(expected.x - actual.x), std::fabs(expected.y - actual.y),
                                     std::fabs(expected.z - actual.z), std::fabs(expected.w - actual.w)});
        const float flipped = std::max({std::fabs(expected.x + actual.x), std::fabs(expected.y + actual.y),
                                        std::fabs(expected.z + actual.z), std::fabs(expected.w + actual.w)});
        if (std::min(same, flipped) > 1e-4f)
        {
            char text[200];
            std::snprintf(text, sizeof text, "frame %d: the arm's rotation (%g, %g, %g, %g) is not the clip's (%g, %g, %g, %g)\n",
                          frame, actual.x, actual.y, actual.z, actual.w, expected.x, expected.y, expected.z, expected.w);
            Fail(text);
        }
        // The stepped activity switches on the loop's half; a frame's margin on either side.
        const float margin = 1.0f / (60.0f * info.m_Length);
        if (std::fabs(phase - 0.5f) > margin && phase > margin && 1.0f - phase > margin &&
            lamp->GetGameObject().IsActive() != (phase < 0.5f))
            Fail("frame " + std::to_string(frame) + ": the lamp's activity does not follow the loop's half\n");
        ++m_ArmFramesChecked;
    }

    int m_ArmFramesChecked = 0;
};

// After three frames the first scene's "Boot Canvas" is a root overlay canvas (order 0, its group
// at alpha 1) whose rectangle is the screen's in UI units: its scaler matches the screen's width
// to 750 units. Its "Boot Panel", 281.25 units high across the bottom (60 pixels of a screen 160
// pixels wide), belongs to it through its canvas renderer.
class CanvasCheck final : public RunCheck
{
public:
    const char* Name() const override { return "canvas"; }
    int LastFrame() const override { return 3; }
    void AfterFrame(int frame) override
    {
        if (frame < LastFrame())
            return;
        GameObject* canvasObject = FindBootGameObject("Boot Canvas");
        GameObject* panelObject = FindBootGameObject("Boot Panel");
        auto* canvas = canvasObject != nullptr ? canvasObject->QueryComponent<UI::Canvas>() : nullptr;
        auto* group = canvasObject != nullptr ? canvasObject->QueryComponent<UI::CanvasGroup>() : nullptr;
        auto* renderer = panelObject != nullptr ? panelObject->QueryComponent<UI::CanvasRenderer>() : nullptr;
        if (canvas == nullptr || group == nullptr || renderer == nullptr)
        {
            Fail("no \"Boot Canvas\" with a canvas and a group, or no \"Boot Panel\" renderer");
            return;
        }
        const float screenWidth = float(GetScreenManager().GetWidth());
        const float screenHeight = float(GetScreenManager().GetHeight());
        char text[240];
        const float scale = canvas->GetScaleFactor();
        if (std::fabs(scale - screenWidth / 750.0f) > 1e-4f)
        {
            std::snprintf(text, sizeof(text), "the scale factor is %g on a screen %g pixels wide", double(scale),
                          double(screenWidth));
            Fail(text);
        }
        const float width = screenWidth / scale;
        const float height = screenHeight / scale;
        auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f * std::fabs(b); };
        const Rectf rect = CastToRectTransform(canvasObject->QueryTransform())->GetRect();
        if (width <= 0.0f || !near(rect.x, -0.5f * width) || !near(rect.y, -0.5f * height) ||
            !near(rect.width, width) || !near(rect.height, height))
        {
            std::snprintf(text, sizeof(text), "the canvas rectangle is (%g, %g, %g, %g) on a %g x %g screen",
                          double(rect.x), double(rect.y), double(rect.width), double(rect.height),
                          double(screenWidth), double(screenHeight));
            Fail(text);
        }
        const Rectf panel = CastToRectTransform(panelObject->QueryTransform())->GetRect();
        if (!near(panel.width, width) || !near(panel.height, 281.25f))
        {
            std::snprintf(text, sizeof(text), "the panel is %g x %g", double(panel.width), double(panel.height));
            Fail(text);
        }
        // The panel's image is sliced, nine quads; the bar's is filled, one quad.
        GameObject* barObject = FindBootGameObject("Boot Bar");
        auto* barRenderer = barObject != nullptr ? barObject->QueryComponent<UI::CanvasRenderer>() : nullptr;
        if (renderer->GetVertexCount() != 36 || barRenderer == nullptr || barRenderer->GetVertexCount() != 4)
        {
            std::snprintf(text, sizeof(text), "the panel holds %zu vertices and the bar %zu",
                          renderer->GetVertexCount(), barRenderer != nullptr ? barRenderer->GetVertexCount() : 0u);
            Fail(text);
        }
        // The UI's canvas is the other root, drawn by the UI camera.
        const auto& roots = UI::GetCanvasManager().GetRootCanvases();
        int overlays = 0;
        bool listed = false;
        for (UI::Canvas* root : roots)
        {
            overlays += root->GetRenderMode() == UI::ScreenSpaceOverlay;
            listed = listed || root == canvas;
        }
        if (canvas->GetRenderMode() != UI::ScreenSpaceOverlay || canvas->m_SortingOrder != 0 || roots.size() != 2 ||
            !listed || overlays != 1)
            Fail("the canvas is not the one root overlay canvas");
        // The renderer takes its canvas when the canvas builds its element list; it is the canvas above.
        if (UI::FindCanvasInParents(renderer->GetGameObjectPtr()) != canvas || group->GetAlpha() != 1.0f ||
            canvas->GetCanvasAlpha() != 1.0f)
            Fail("the panel's renderer is not below the canvas, or the group is not opaque");
        if (!m_Problems.empty())
            m_Problems += InProcessBootConsole();
    }
};

// After three frames the first scene's "EventSystem" is the current event system and, the player
// being a phone whose input reports touch support, its touch module (listed before the standalone
// one) is its current input module.
class EventSystemCheck final : public RunCheck
{
public:
    const char* Name() const override { return "event-system"; }
    int LastFrame() const override { return 3; }
    void AfterFrame(int frame) override
    {
        if (frame < LastFrame())
            return;
        OrvexEngine::EventSystems::EventSystem* system = OrvexEngine::EventSystems::EventSystem::s_Current;
        if (system == nullptr)
        {
            Fail("no current event system");
            return;
        }
        auto* module = system->get_currentInputModule().Get();
        const Managed::ClassRecord* klass =
            module != nullptr ? Managed::ObjectGetClass(module) : nullptr;
        if (klass != Managed::ClassOf<OrvexEngine::EventSystems::TouchInputModule>())
            Fail(std::string("the current input module is ") +
                 (klass != nullptr && klass->m_Name != nullptr ? klass->m_Name : "none"));
        if (!m_Problems.empty())
            m_Problems += InProcessBootConsole();
    }
};

// Over the default run's 180 frames the off-camera "Pendulum" (hinged 1 below (25, 3, 0), started
// 30 degrees out) swings through the vertical and never beyond 31 degrees; the "Pusher", pushed
// along x, rests against its "Stop" with its centre at x = 20.75.
class PendulumAndPusherCheck final : public RunCheck
{
public:
    const char* Name() const override { return "pendulum-and-pusher"; }
    int LastFrame() const override { return 180; }
    void Started() override
    {
        m_Pendulum = FindBootGameObject("Pendulum");
        m_Pusher = FindBootGameObject("Pusher");
        if (m_Pendulum == nullptr || m_Pusher == nullptr)
            Fail("no \"Pendulum\" or no \"Pusher\"");
    }
    void AfterFrame(int frame) override
    {
        if (m_Pendulum == nullptr || m_Pusher == nullptr)
            return;
        const Vector3f p = m_Pendulum->GetTransform().GetPosition();
        const float degrees = std::atan2(p.x - 25.0f, 3.0f - p.y) * 180.0f / 3.1415927f;
        m_Lowest = std::min(m_Lowest, degrees);
        m_Highest = std::max(m_Highest, degrees);
        if (frame < LastFrame())
            return;
        char text[200];
        std::snprintf(text, sizeof(text), "the pendulum swung between %g and %g degrees", m_Lowest, m_Highest);
        if (!(m_Lowest < 0.0f && m_Highest > 0.0f) || m_Lowest < -31.0f || m_Highest > 31.0f)
            Fail(text);
        const Vector3f position = m_Pusher->GetTransform().GetPosition();
        Rigidbody* body = m_Pusher->QueryComponent<Rigidbody>();
        const Vector3f velocity = body != nullptr ? body->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
        std::snprintf(text, sizeof(text), "the pusher ends at (%g, %g, %g) moving (%g, %g, %g)", position.x,
                      position.y, position.z, velocity.x, velocity.y, velocity.z);
        if (std::abs(position.x - 20.75f) > 0.05f || body == nullptr || Magnitude(velocity) > 0.05f)
            Fail(text);
    }

private:
    GameObject* m_Pendulum = nullptr;
    GameObject* m_Pusher = nullptr;
    float m_Lowest = 0.0f, m_Highest = 0.0f;
};

// After 120 frames (2 s) the off-camera "Cart" rests on the "Cart Floor" on all four wheels,
// each wheel's centre 0.15 below its top (the rest point of a 0.3 travel).
class CartCheck final : public RunCheck
{
public:
    const char* Name() const override { return "cart"; }
    int LastFrame() const override { return 120; }
    void AfterFrame(int frame) override
    {
        if (frame < LastFrame())
            return;
        GameObject* cart = FindBootGameObject("Cart");
        Rigidbody* body = cart != nullptr ? cart->QueryComponent<Rigidbody>() : nullptr;
        if (body == nullptr || body->GetVehicle() == nullptr || body->GetWheelQueryResults() == nullptr)
        {
            Fail("the \"Cart\" has no vehicle");
            return;
        }
        if (body->GetVehicle()->getNbWheels() != 4)
            Fail("the cart's vehicle has " + std::to_string(body->GetVehicle()->getNbWheels()) + " wheels");
        for (uint32_t i = 0; i < body->GetVehicle()->getNbWheels(); ++i)
        {
            const PxWheelQueryResult& wheel = body->GetWheelQueryResults()[i];
            if (wheel.isInAir)
                Fail("wheel " + std::to_string(i) + " is in the air");
            if (std::abs(wheel.localPose.p.y + 0.15f) > 0.01f)
                Fail("wheel " + std::to_string(i) + " centre at " + std::to_string(wheel.localPose.p.y));
        }
    }
};

// Boots the bundle in this process on a clock that advances 1/60 s per frame and steps the frames
// every check needs, each check looking on; writes each check's findings to its file in the
// results folder as soon as its last frame has run, and ends the process with status 0 once all
// are written. The engine starts once per process, so this runs in a child of the test.
[[noreturn]] void RunTheFixedClockBoot(const fs::path& bundle, const fs::path& results)
{
    std::vector<std::unique_ptr<RunCheck>> checks;
    checks.push_back(std::make_unique<RenderersCheck>());
    checks.push_back(std::make_unique<DropCheck>());
    checks.push_back(std::make_unique<LegacyParticlesCheck>());
    checks.push_back(std::make_unique<GemCheck>());
    checks.push_back(std::make_unique<SwingCheck>());
    checks.push_back(std::make_unique<CanvasCheck>());
    checks.push_back(std::make_unique<EventSystemCheck>());
    checks.push_back(std::make_unique<PendulumAndPusherCheck>());
    checks.push_back(std::make_unique<CartCheck>());
    checks.push_back(std::make_unique<StoreStartCheck>());
    checks.push_back(std::make_unique<StoreSyncCheck>());
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    // The checks look at the engine's probe scene, which replaces the boot scene at once.
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    int frames = 0;
    for (const auto& check : checks)
    {
        check->Started();
        frames = std::max(frames, check->LastFrame());
    }
    for (int frame = 1; frame <= frames; ++frame)
    {
        InProcessBootClock() += 1.0 / 60.0;
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
        for (const auto& check : checks)
        {
            if (frame > check->LastFrame())
                continue;
            check->AfterFrame(frame);
            if (frame == check->LastFrame())
                std::ofstream(results / check->Name(), std::ios::binary) << check->Problems();
        }
    }
    std::fprintf(stderr, "the fixed-clock run ended\n");
    std::fflush(stderr);
    // Straight out: the engine is not shut down here, the checks only needed the running scene.
    std::_Exit(0);
}

// What the last camera culling saw: how many scene renderers, and whether the watched one.
struct PortalCullRecord
{
    BaseRenderer* watched = nullptr;
    int visible = 0;
    bool watchedVisible = false;
    bool usedOcclusion = false;
};

PortalCullRecord& PortalCulling()
{
    static PortalCullRecord record;
    return record;
}

void RecordPortalCulling(SceneCullingParameters& parameters, CullResults& results)
{
    // The Main Camera's culling only: the UI's cameras see none of the default layer.
    if ((parameters.cullingMask & 1u) == 0)
        return;
    PortalCullRecord& record = PortalCulling();
    record.visible = 0;
    record.watchedVisible = false;
    record.usedOcclusion = results.useOcclusionCulling;
    for (int list : {int(kStaticRenderers), int(kDynamicRenderers)})
    {
        const IndexList& visible = results.visibleLists[list];
        for (int32_t k = 0; k < visible.size; ++k)
        {
            BaseRenderer* renderer = parameters.renderers[list].nodes[visible.indices[k]].renderer;
            if (renderer == record.watched)
                record.watchedVisible = true;
            // A live particle system's bounds follow its particles from frame to frame (the
            // fountain's first ones come only after a tenth of a second), whatever the portal.
            if (auto* shown = dynamic_cast<Renderer*>(renderer);
                shown != nullptr && std::strcmp(shown->GetClassName(), "ParticleSystemRenderer") == 0)
                continue;
            ++record.visible;
        }
    }
}

// Boots the bundle in this process and watches the Main Camera's culling: the "Far Box" behind the
// wall is the scene's one static object and is seen through the open portal; closing the "Wall
// Portal" takes it (and only it) out of the visible list, reopening brings it back. Ends the process
// with status 0 when all holds, else 1 after saying why.
[[noreturn]] void BootInProcessAndCheckThePortal(const fs::path& bundle)
{
    std::string problems;
    auto fail = [&problems](const std::string& why) { problems += why + "\n"; };
    // On the fixed clock: the particles in view move by the frame's time, so on the machine's
    // clock a slow frame could take one of them out of view as the portal closes.
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    GlobalCallbacks::Get().afterCulling.Register(&RecordPortalCulling);
    auto frame = []
    {
        InProcessBootClock() += 1.0 / 60.0;
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
    };
    std::vector<Object*> found;
    FindObjectsOfType(OcclusionPortal::kClassID, &found, false);
    OcclusionPortal* portal = found.size() == 1 ? static_cast<OcclusionPortal*>(found[0]) : nullptr;
    found.clear();
    FindObjectsOfType(MeshRenderer::kClassID, &found, false);
    for (Object* object : found)
        if (std::string(static_cast<MeshRenderer*>(object)->GetGameObject().GetName()) == "Far Box")
            PortalCulling().watched = static_cast<MeshRenderer*>(object);
    if (portal == nullptr || PortalCulling().watched == nullptr)
        fail("no single \"Wall Portal\" portal or no \"Far Box\" renderer");
    else
    {
        frame();
        RendererScene& scene = GetRendererScene();
        if (scene.GetStaticObjectCount() != 1 || scene.GetNode(0).renderer != PortalCulling().watched)
            fail("the far box is not the scene's one static node");
        if (portal->GetPortalIndex() != 0)
            fail("the portal has index " + std::to_string(portal->GetPortalIndex()));
        const PortalCullRecord open = PortalCulling();
        if (!open.usedOcclusion || !open.watchedVisible)
            fail("through the open portal the camera does not see the far box by occlusion culling");
        portal->SetOpen(false);
        frame();
        const PortalCullRecord closed = PortalCulling();
        if (closed.watchedVisible || closed.visible != open.visible - 1)
            fail("closed, the camera sees " + std::to_string(closed.visible) +
                 " renderers (open: " + std::to_string(open.visible) + ")" +
                 (closed.watchedVisible ? ", the far box among them" : ""));
        portal->SetOpen(true);
        frame();
        if (!PortalCulling().watchedVisible || PortalCulling().visible != open.visible)
            fail("reopened, the far box is not back: the camera sees " + std::to_string(PortalCulling().visible) +
                 " renderers besides particle systems (open: " + std::to_string(open.visible) + ")" +
                 (PortalCulling().watchedVisible ? ", the far box among them" : ""));
    }
    GlobalCallbacks::Get().afterCulling.Unregister(&RecordPortalCulling);
    std::fprintf(stderr, "%s",
                 problems.empty() ? "the portal hides and shows the far box\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}


int& Body2DFixedSteps()
{
    static int steps = 0;
    return steps;
}

void CountedPhysics2DFixedStep()
{
    Physics2DFixedStepHook();
    ++Body2DFixedSteps();
}

// Boots the bundle in this process on frames of 5 ms (at most one fixed step each) until 20 2D
// fixed steps ran: the off-camera "Body 2D" (a Rigidbody2D with a 1 x 1 box at (30, 5, 2), above its zone) fell
// as the step integrates the loaded gravity, y = 5 - 9.81 dt^2 n (n + 1) / 2 at the sample's
// fixed step dt, x and z untouched. Ends the process with status 0 when all holds, else 1.
[[noreturn]] void BootInProcessAndCheckTheBody2D(const fs::path& bundle)
{
    std::string problems;
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    GameObject* body = nullptr;
    for (Object* object : gameObjects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == "Body 2D")
            body = static_cast<GameObject*>(object);
    if (body == nullptr || body->QueryComponent<Rigidbody2D>() == nullptr ||
        body->QueryComponent<Rigidbody2D>()->GetBody() == nullptr)
    {
        std::fprintf(stderr, "no \"Body 2D\" with a body after the load\n%s", InProcessBootConsole().c_str());
        std::_Exit(1);
    }
    const int n = 20;
    const float dt = GetTimeManager().GetFixedDeltaTime();
    // Steps the start-up may have run already show in the velocity: -9.81 dt per step.
    const float startVelocity = body->QueryComponent<Rigidbody2D>()->GetVelocity().y;
    Body2DFixedSteps() = int(std::lround(-startVelocity / (9.81f * dt)));
    PlayerLoopHooks.Physics2DFixedStep = &CountedPhysics2DFixedStep;
    for (int i = 0; i < 1000 && Body2DFixedSteps() < n; ++i)
    {
        InProcessBootClock() += 0.005;
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
    }
    const Vector3f position = body->GetTransform().GetPosition();
    const float expected = 5.0f - 9.81f * dt * dt * float(n * (n + 1)) / 2.0f;
    char text[200];
    std::snprintf(text, sizeof(text), "after %d steps of %g the Body 2D is at (%.7g, %.7g, %.7g), y should be %.7g",
                  Body2DFixedSteps(), dt, position.x, position.y, position.z, expected);
    if (Body2DFixedSteps() != n || std::abs(position.y - expected) > 1e-4f || position.x != 30.0f || position.z != 2.0f)
        problems = std::string(text) + "\n" + InProcessBootConsole();
    std::fprintf(stderr, "%s", problems.empty() ? "the 2D body fell under the loaded gravity\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// The pendulum's record while the in-process boot steps: its distance to the hinge's world point
// after every 2D fixed step, and its lowest height.
struct PendulumRecord
{
    Transform* transform = nullptr;
    int steps = 0;
    float worstDistanceError = 0.0f;
    float lowest = 1e9f;
};
PendulumRecord& Pendulum()
{
    static PendulumRecord record;
    return record;
}
void PendulumPhysics2DFixedStep()
{
    Physics2DFixedStepHook();
    PendulumRecord& record = Pendulum();
    const Vector3f p = record.transform->GetPosition();
    record.worstDistanceError = std::max(record.worstDistanceError, std::abs(std::hypot(p.x - 34.0f, p.y - 6.0f) - 2.0f));
    record.lowest = std::min(record.lowest, p.y);
    ++record.steps;
}

// Boots the bundle in this process on frames of one fixed step until 200 2D fixed steps ran: the
// off-camera "Pendulum 2D" (a circle at (36, 6, 2) on a hinge about the world point (34, 6)) stays
// 2 from that point after every step and swings below y 4.1. Ends the process with status 0 when
// all holds, else 1.
[[noreturn]] void BootInProcessAndFollowThePendulum(const fs::path& bundle)
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == "Pendulum 2D")
            Pendulum().transform = &static_cast<GameObject*>(object)->GetTransform();
    if (Pendulum().transform == nullptr)
    {
        std::fprintf(stderr, "no \"Pendulum 2D\" after the load\n%s", InProcessBootConsole().c_str());
        std::_Exit(1);
    }
    PlayerLoopHooks.Physics2DFixedStep = &PendulumPhysics2DFixedStep;
    const double frame = double(GetTimeManager().GetFixedDeltaTime());
    for (int i = 0; i < 1000 && Pendulum().steps < 200; ++i)
    {
        InProcessBootClock() += frame;
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
    }
    const PendulumRecord& record = Pendulum();
    std::string problems;
    if (record.steps < 200 || record.worstDistanceError > 0.01f || !(record.lowest < 4.1f))
    {
        char text[200];
        std::snprintf(text, sizeof(text), "after %d steps the pendulum strayed %.7g from its length, lowest y %.7g\n",
                      record.steps, record.worstDistanceError, record.lowest);
        problems = std::string(text) + InProcessBootConsole();
    }
    std::fprintf(stderr, "%s", problems.empty() ? "the pendulum swung on its hinge\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// Boots the bundle in this process, runs a few frames, then plays a recorded tap (down and up
// between two frames) at the main view's centre into the touch table and runs on: the boot probe
// logs the touch once, as Began at its screen pixels. Ends the process with status 0 when it did.
[[noreturn]] void BootInProcessAndTapTheScreen(const fs::path& bundle)
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    auto frames = [](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            InProcessBootClock() += 1.0 / 60.0;
            QuartzCore::StepDisplayLinks();
            Foundation::RunLoop::Main().RunOnce();
        }
    };
    frames(5);
    UIKit::View* view = GetTouchMainView();
    std::string problems;
    if (view == nullptr)
        problems = "no main view for the touches\n";
    else
    {
        const UIKit::Rect bounds = view->Bounds();
        UIKit::Touch finger;
        finger.m_View = view;
        finger.m_Location = UIKit::Point{bounds.origin.x + bounds.size.width * 0.5f,
                                         bounds.origin.y + bounds.size.height * 0.5f};
        finger.m_PreviousLocation = finger.m_Location;
        UIKit::TouchSet changed;
        changed.Add(&finger);
        finger.m_Phase = UIKit::TouchPhase::kBegan;
        finger.m_Timestamp = InProcessBootClock() + 0.001;
        TouchSlotUpdate(changed, changed);
        finger.m_Phase = UIKit::TouchPhase::kEnded;
        finger.m_Timestamp = InProcessBootClock() + 0.005;
        TouchSlotUpdate(changed, changed);
        frames(5);
        const UIKit::Point pixels = TouchPointToScreen(finger.m_Location, view);
        const std::string line = "Boot: touch Began " + std::to_string(std::lround(pixels.x)) + "," +
                                 std::to_string(std::lround(pixels.y));
        const std::string& console = InProcessBootConsole();
        if (CountOf(console, line) != 1 || CountOf(console, "Boot: touch ") != 1)
            problems = "\"" + line + "\" is not logged once:\n" + console;
    }
    std::fprintf(stderr, "%s", problems.empty() ? "the boot probe heard the tap\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// Boots the bundle in this process on the phone the device file describes (750 x 1334 points at
// scale 2: 1500 x 2668 pixels) for two frames: the "Boot Canvas"'s scaler, matching the screen's
// width to 750 units, gives the canvas scale factor 2, so its rectangle is 750 x 1334 units. Ends
// the process with status 0 when all holds, else 1.
[[noreturn]] void BootInProcessOnTheLargePhoneAndReadTheCanvasScale(const fs::path& bundle, const fs::path& deviceFile)
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle, deviceFile);
    for (int i = 0; i < 2; ++i)
    {
        InProcessBootClock() += 1.0 / 60.0;
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
    }
    std::string problems;
    GameObject* canvasObject = FindBootGameObject("Boot Canvas");
    auto* canvas = canvasObject != nullptr ? canvasObject->QueryComponent<UI::Canvas>() : nullptr;
    char text[200];
    if (canvas == nullptr)
        problems = "no \"Boot Canvas\" with a canvas\n";
    else
    {
        const Rectf rect = CastToRectTransform(canvasObject->QueryTransform())->GetRect();
        if (GetScreenManager().GetWidth() != 1500 || GetScreenManager().GetHeight() != 2668 ||
            canvas->GetScaleFactor() != 2.0f || rect.width != 750.0f || rect.height != 1334.0f)
        {
            std::snprintf(text, sizeof(text), "on a %d x %d screen the scale factor is %g and the canvas %g x %g\n",
                          GetScreenManager().GetWidth(), GetScreenManager().GetHeight(),
                          double(canvas->GetScaleFactor()), double(rect.width), double(rect.height));
            problems = text + InProcessBootConsole();
        }
    }
    std::fprintf(stderr, "%s", problems.empty() ? "the canvas scales by 2\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// A finger down through the touch table at `onScreen` (screen pixels from the bottom left; the
// table measures view points from the top left), held two frames, lifted, and two frames more.
void TapInProcessBoot(UIKit::View& view, const ScreenManager& screen, Vector3f onScreen)
{
    const UIKit::Rect bounds = view.Bounds();
    UIKit::Touch finger;
    finger.m_View = &view;
    finger.m_Location = UIKit::Point{onScreen.x / float(screen.GetWidth()) * bounds.size.width,
                                     (1.0f - onScreen.y / float(screen.GetHeight())) * bounds.size.height};
    finger.m_PreviousLocation = finger.m_Location;
    UIKit::TouchSet touches;
    touches.Add(&finger);
    for (UIKit::TouchPhase phase : {UIKit::TouchPhase::kBegan, UIKit::TouchPhase::kEnded})
    {
        finger.m_Phase = phase;
        finger.m_Timestamp = InProcessBootClock();
        TouchSlotUpdate(touches, touches);
        StepInProcessBootFrame();
        StepInProcessBootFrame();
    }
}

// Boots the bundle in this process on 60 Hz frames and taps the first scene's crate: a finger goes
// down through the touch table on the crate's screen position (the main camera's view of its
// centre), stays a frame and lifts. The crate's probe logs "OnMouseDown", "OnMouseUpAsButton" and
// "OnMouseUp" once each, in that order. Ends the process with status 0 when all holds, else 1.
[[noreturn]] void BootInProcessAndTapTheCrate(const fs::path& bundle)
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    for (int i = 0; i < 3; ++i)
        StepInProcessBootFrame();
    GameObject* cameraObject = FindBootGameObject("Main Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    UIKit::View* view = GetTouchMainView();
    const ScreenManager* screen = GetScreenManagerPtr();
    if (camera == nullptr || view == nullptr || screen == nullptr || view->Bounds().size.width <= 0.0f)
    {
        std::fprintf(stderr, "no main camera, touch view or screen to tap on\n%s", InProcessBootConsole().c_str());
        std::_Exit(1);
    }
    const Vector3f onScreen = camera->WorldToScreenPoint(Vector3f(-1.0f, 0.5f, 0.0f));
    TapInProcessBoot(*view, *screen, onScreen);
    const std::string& console = InProcessBootConsole();
    std::string problems;
    size_t from = 0;
    for (const char* line : {"Crate: OnMouseDown\n", "Crate: OnMouseUpAsButton\n", "Crate: OnMouseUp\n"})
    {
        const size_t at = console.find(line, from);
        if (at == std::string::npos)
            problems += std::string("no \"") + line + "\" after the earlier lines\n";
        else if (console.find(line, at + 1) != std::string::npos)
            problems += std::string("\"") + line + "\" more than once\n";
        else
            from = at;
    }
    char where[96];
    std::snprintf(where, sizeof(where), "tapped at (%g, %g) pixels\n", double(onScreen.x), double(onScreen.y));
    if (!problems.empty())
        problems += where + console;
    std::fprintf(stderr, "%s", problems.empty() ? "the tap reached the crate\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// Boots the bundle in this process on 60 Hz frames and taps the first scene's "Boot Button": a
// finger goes down through the touch table on the button's centre (an overlay canvas places its
// rects in screen pixels), stays two frames and lifts. The touch module and the graphic raycaster
// take it to the button, whose persistent click calls the camera probe's Say: "Boot: Button
// clicked" is logged once. Ends the process with status 0 when it is, else 1.
[[noreturn]] void BootInProcessAndTapTheButton(const fs::path& bundle)
{
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    PlayerSetStartLevel("ProbeScene");
    StartInProcessBoot(bundle);
    for (int i = 0; i < 3; ++i)
        StepInProcessBootFrame();
    GameObject* buttonObject = FindBootGameObject("Boot Button");
    UIKit::View* view = GetTouchMainView();
    const ScreenManager* screen = GetScreenManagerPtr();
    if (buttonObject == nullptr || view == nullptr || screen == nullptr || view->Bounds().size.width <= 0.0f)
    {
        std::fprintf(stderr, "no boot button, touch view or screen to tap on\n%s", InProcessBootConsole().c_str());
        std::_Exit(1);
    }
    RectTransform* rect = CastToRectTransform(buttonObject->QueryTransform());
    const Rectf local = rect->GetRect();
    const Vector3f onScreen =
        rect->TransformPoint(Vector3f(local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0.0f));
    TapInProcessBoot(*view, *screen, onScreen);
    const std::string& console = InProcessBootConsole();
    std::string problems;
    if (CountOf(console, "Boot: Button clicked") != 1)
    {
        char where[96];
        std::snprintf(where, sizeof(where), "tapped at (%g, %g) pixels\n", double(onScreen.x), double(onScreen.y));
        problems = std::string("\"Boot: Button clicked\" is not logged once; ") + where + console;
    }
    std::fprintf(stderr, "%s", problems.empty() ? "the tap clicked the boot button\n" : problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

class PlayerBootTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // An in-process boot runs in a child that executes this program again: it takes the
        // folder and the sample bundle its parent made instead of building them once more.
        if (const char* inherited = std::getenv(kInheritedRootVariable))
        {
            s_Root = inherited;
            s_SampleBundle = s_Root / "sample";
            s_Inherited = true;
            return;
        }
        s_Root = fs::temp_directory_path() / ("orvex_player_boot_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        WriteSmallDeviceSettings(DeviceFile());
        s_SampleBundle = BuildBundle("sample", {});
        if (!s_SampleBundle.empty())
            setenv(kInheritedRootVariable, s_Root.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (s_Inherited)
            return;
        unsetenv(kInheritedRootVariable);
        fs::remove_all(s_Root);
        // The fixed-clock run's results went with the folder: a repeated suite boots it again.
        s_FixedClockRan = false;
    }

    static constexpr const char* kInheritedRootVariable = "ORVEX_PLAYER_BOOT_TEST_ROOT";
    static fs::path DeviceFile() { return s_Root / "device.txt"; }

    // A bundle whose "Data" the builder wrote from a copy of the sample sources with each
    // (from, to) text replaced in mainData.json, or else in the probe scene's level2.json; empty
    // when the build failed.
    static fs::path BuildBundle(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits)
    {
        const fs::path sources = s_Root / (name + "-sources");
        fs::copy(fs::path(ORVEX_SAMPLE_SOURCES), sources, fs::copy_options::recursive);
        std::string mainData = ReadText(sources / "mainData.json");
        std::string probeScene = ReadText(sources / "level2.json");
        for (const auto& [from, to] : edits)
        {
            std::string& text = mainData.find(from) != std::string::npos ? mainData : probeScene;
            const size_t at = text.find(from);
            if (at == std::string::npos)
            {
                ADD_FAILURE() << "the sample's mainData.json and level2.json have no " << from;
                return {};
            }
            text.replace(at, from.size(), to);
        }
        std::ofstream(sources / "mainData.json", std::ios::binary | std::ios::trunc) << mainData;
        std::ofstream(sources / "level2.json", std::ios::binary | std::ios::trunc) << probeScene;
        const fs::path bundle = s_Root / name;
        const PlayerRunResult built = RunDataBuilder(sources, bundle);
        if (built.status != 0)
        {
            ADD_FAILURE() << "the data builder failed:\n" << built.output;
            return {};
        }
        return bundle;
    }

    // The player on a bundle, headless, with the output folder beside it, in the engine's probe
    // scene: it replaces the game's boot scene before the first frame, whose kept objects (the
    // managers, the store, the UI) stay.
    static PlayerRunResult RunPlayer(const fs::path& bundle, const std::string& options)
    {
        return RunHeadlessPlayer(bundle, OutputFolder(bundle),
                                 "-level ProbeScene -device " + ShellQuote(DeviceFile().string()) + " " + options);
    }

    static fs::path OutputFolder(const fs::path& bundle) { return bundle.string() + "-output"; }

    // What the fixed-clock run's check of that name found wrong, empty when all holds. The run
    // boots once per test program, in a child, for the first test that asks.
    static std::string FixedClockRunProblems(const char* name)
    {
        const fs::path results = s_Root / "fixed-clock-run";
        if (!s_FixedClockRan)
        {
            s_FixedClockRan = true;
            fs::create_directories(results);
            GTEST_FLAG_SET(death_test_style, "threadsafe");
            EXPECT_EXIT(RunTheFixedClockBoot(s_SampleBundle, results), testing::ExitedWithCode(0),
                        "the fixed-clock run ended");
        }
        if (!fs::exists(results / name))
            return "the fixed-clock run ended before this check's last frame\n";
        return ReadText(results / name);
    }

    static inline fs::path s_Root;
    static inline fs::path s_SampleBundle;
    static inline bool s_Inherited = false;
    static inline bool s_FixedClockRan = false;
};

TEST_F(PlayerBootTest, NoMainDataPrintsItsTextAndEndsWithStatus1)
{
    const fs::path bundle = s_Root / "empty";
    fs::create_directories(bundle / "Data");
    const PlayerRunResult run = RunPlayer(bundle, "-frames 3");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("No mainData file was found, quitting player!\n"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(OutputFolder(bundle) / "screenshot.png"));
}

// The sample runs its frames, its script's lifecycle once, one screenshot of the clear colour's
// frame at the requested factor, and quits through the engine with status 0.
TEST_F(PlayerBootTest, TheSampleRunsItsFramesAndQuitsWithStatus0)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const PlayerRunResult run = RunPlayer(s_SampleBundle, "-frames 6 -screenshot boot.png -screenshot-factor 2");
    EXPECT_EQ(run.status, 0) << run.output;
    // The probe's own text form comes from the engine through the scripting API's binding.
    for (const char* line : {"Boot: Awake", "Boot: OnEnable", "Boot: Start", "Boot: Main Camera (cBootLog)",
                             "Boot: Update 1", "Boot: OnApplicationQuit"})
        EXPECT_EQ(CountOf(run.output, line), 1) << line << "\n" << run.output;
    EXPECT_EQ(CountOf(run.output, "Boot: Update 2"), 0) << "one Update is logged";
    // The probe's log handler heard "Boot: Start" with its script trace; the first Update says so.
    EXPECT_EQ(CountOf(run.output, "Boot: log handler heard Start"), 1) << run.output;
    // At Start the probe loads a text asset by path from the resources and raises its typed event,
    // whose persistent call comes with the scene.
    for (const char* line : {"Boot: Hello from the resources", "Boot: typed event raised"})
        EXPECT_EQ(CountOf(run.output, line), 1) << line << "\n" << run.output;
    // The probe's coroutine, started in Start, yields one frame, then reads its transform through
    // the scene graph: the line follows the first frame's Update.
    const char* const position = "Boot: Main Camera at (0.0, 2.0, -6.0)";
    EXPECT_EQ(CountOf(run.output, position), 1) << run.output;
    EXPECT_GT(run.output.find(position), run.output.find("Boot: Update 1")) << run.output;
    // Through the camera and display wrappers: its camera's post-render callback, heard once, and
    // the main display's rendering size.
    EXPECT_EQ(CountOf(run.output, "Boot: OnPostRender Main Camera"), 1) << run.output;
    EXPECT_EQ(CountOf(run.output, "Boot: OnPostRender"), 1) << "other cameras are not the probe's";
    EXPECT_EQ(CountOf(run.output, "Boot: display "), 1) << run.output;
    EXPECT_EQ(CountOf(run.output, "-> applicationWillTerminate()"), 0) << "the engine's quit path ends the run";
    // The physics kit starts from mainData's settings without a word.
    for (const char* line : {"Couldn't load physics", "PxInitExtensions failed!", "The default contact offset"})
        EXPECT_EQ(CountOf(run.output, line), 0) << line << "\n" << run.output;
    EXPECT_EQ(CountOf(run.output, "FMOD"), 0) << "the audio system starts without a message\n" << run.output;
    // The probe reads the music source named in its data through the audio wrapper.
    EXPECT_EQ(CountOf(run.output, "Boot: music playing"), 1) << run.output;
    EXPECT_EQ(CountOf(run.output, "Sound opened for clip"), 0) << "sound opens are reported only when asked for";
    // The first level's textures (PVRTC decoded on the CPU, ETC2 as blocks) upload without a word.
    for (const char* line : {"could not be decoded for upload", "can not be uploaded on this device",
                             "No texture data available to upload", "has corrupt stored data"})
        EXPECT_EQ(CountOf(run.output, line), 0) << line << "\n" << run.output;
    const fs::path shot = OutputFolder(s_SampleBundle) / "boot.png";
    ASSERT_TRUE(fs::exists(shot)) << run.output;
    const auto [width, height] = PngSize(shot);
    EXPECT_GT(width, 0u);
    EXPECT_EQ(width % 2, 0u);
    EXPECT_EQ(height % 2, 0u);
    // Beside it the save files (player, statistics, achievements, missions) the boot probe's
    // started event saved and the container's library (the store, preferences and caches);
    // nothing half-written.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(OutputFolder(s_SampleBundle)))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"Library", "boot.png", "qvsvg01_achievements.qvg", "qvsvg01_missions.qvg",
                                            "qvsvg01_player.qvg", "qvsvg01_stats.qvg"}));
    // The missions were loaded from the mission data file: set 1 fills the three slots with 1, 2, 3.
    Managed::RuntimeEnsureReady();
    const std::string missions = ReadText(OutputFolder(s_SampleBundle) / "qvsvg01_missions.qvg");
    std::string error;
    auto* record = static_cast<cSaveDataMissions*>(Managed::BinaryFormatterDeserialize(
        reinterpret_cast<const uint8_t*>(missions.data()), missions.size(), Managed::ClassOf<cSaveDataMissions>(),
        cSaveDataMissions::ArrayLimits(), &error));
    ASSERT_NE(record, nullptr) << error;
    EXPECT_EQ(record->m_CurrentSet, 1);
    EXPECT_EQ((std::vector<int>{record->GetActiveMissionID(0), record->GetActiveMissionID(1), record->GetActiveMissionID(2)}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(record->GetMissionData(record->GetActiveMissionIndex(2))->m_bActive);
}

// The scene's store manager starts the store in the first frame, with its catalogue stored in the
// application-support folder (see StoreStartCheck).
TEST_F(PlayerBootTest, TheStoreStartsInTheFirstFrameAndStoresItsCatalogue)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("store"));
}

// The first syncs end on time and release what they held (see StoreSyncCheck).
TEST_F(PlayerBootTest, TheFirstStateSyncEndsByFrame31AndReleasesAHeldLevelStart)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("store-sync"));
}

// A second run finds the catalogue stored by the first under the same version and keeps it: the
// database file is not written again (a write transaction alone would change its header), the
// defaults keep the versions, and neither run logs a store error.
TEST_F(PlayerBootTest, ASecondRunKeepsTheStoredCatalogue)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path output = s_Root / "store-runs-output";
    const fs::path user = output / "Library";
    const fs::path database = user / "Application Support" / "store.kv.db";
    const std::string options = "-frames 3 -screenshot '' -device " + ShellQuote(DeviceFile().string());
    const PlayerRunResult first = RunHeadlessPlayer(s_SampleBundle, output, options);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(fs::exists(database)) << first.output;
    const std::string stored = ReadText(database);
    const PlayerRunResult second = RunHeadlessPlayer(s_SampleBundle, output, options);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(ReadText(database) == stored) << "the second run wrote the store's database";
    Foundation::UserDefaults defaults((user / "Preferences" / "standard.defaults").string());
    EXPECT_EQ(defaults.ObjectForKey("MT_VER").value_or(Foundation::DefaultsValue()).IntValue(), 3);
    EXPECT_EQ(defaults.ObjectForKey("SA_VER_OLD").value_or(Foundation::DefaultsValue()).IntValue(), 9);
    for (const PlayerRunResult* run : {&first, &second})
        // The kit writes nothing in a release player unless something went wrong.
        for (const char* line : {"ERROR", "KESTRO", "Unexpected Error in Store", "Exception"})
            EXPECT_EQ(CountOf(run->output, line), 0) << line << "\n" << run->output;
}

// A boot links each of the first scene's mesh renderers to its mesh: the "Crate" (at (-1, 0.5, 0),
// showing the unit "Box") has the world box centre (-1, 0.5, 0), extent (0.5, 0.5, 0.5), and the
// engine logs no error on the way.
TEST_F(PlayerBootTest, TheFirstScenesRenderersLinkTheirMeshesWithoutAnError)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("renderers"));
}

// The first scene's off-camera drop: the box falls through the pickup zone onto its floor, and
// the probes on both hear the trigger and collision messages, each logged once.
TEST_F(PlayerBootTest, TheDropBoxFallsThroughTheZoneAndRestsOnItsFloor)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("drop"));
}

// The first scene's legacy particles: the off-camera burst destroys itself once its particles are
// gone; the puff in view keeps emitting.
TEST_F(PlayerBootTest, TheLegacyBurstDestroysItselfBeforeTheRunEnds)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("legacy-particles"));
}

// The first scene's wall portal: closed, the far box behind it leaves the camera's visible list
// (one renderer fewer); reopened, it is back.
TEST_F(PlayerBootTest, ClosingTheWallPortalHidesTheFarBoxAndReopeningShowsIt)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndCheckThePortal(s_SampleBundle), testing::ExitedWithCode(0),
                "the portal hides and shows the far box");
}

// The off-camera pendulum swings through the vertical within its start angle; the pushed box
// comes to rest against its stop.
TEST_F(PlayerBootTest, ThePendulumSwingsAndThePusherRestsAgainstItsStop)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("pendulum-and-pusher"));
}

// The off-camera cart settles on its four wheels over its floor.
TEST_F(PlayerBootTest, TheCartSettlesOnItsFourWheels)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("cart"));
}

// The first scene's off-camera 2D body falls under the gravity "mainData" loads, in fixed steps.
TEST_F(PlayerBootTest, TheBody2DFallsUnderTheLoadedGravity)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndCheckTheBody2D(s_SampleBundle), testing::ExitedWithCode(0),
                "the 2D body fell under the loaded gravity");
}

// The first scene's off-camera pendulum swings on its hinge about (34, 6) at its length.
TEST_F(PlayerBootTest, ThePendulum2DSwingsOnItsHinge)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndFollowThePendulum(s_SampleBundle), testing::ExitedWithCode(0),
                "the pendulum swung on its hinge");
}

// A recorded tap through the touch table reaches the scripts: the boot probe logs it once.
TEST_F(PlayerBootTest, TheBootProbeLogsTheFirstTouchOnce)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndTapTheScreen(s_SampleBundle), testing::ExitedWithCode(0),
                "the boot probe heard the tap");
}

// A recorded tap on the crate reaches its script as the three mouse messages.
TEST_F(PlayerBootTest, ATapOnTheCrateReachesItsScriptAsMouseDownUpAsButtonAndUp)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndTapTheCrate(s_SampleBundle), testing::ExitedWithCode(0), "the tap reached the crate");
}

// A recorded tap on the boot button clicks it: its persistent call logs through the boot probe.
TEST_F(PlayerBootTest, ATapOnTheBootButtonClicksIt)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessAndTapTheButton(s_SampleBundle), testing::ExitedWithCode(0),
                "the tap clicked the boot button");
}

// The first scene's boot canvas follows the screen once loaded.
TEST_F(PlayerBootTest, TheBootCanvasCoversTheScreen)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("canvas"));
}

// On a phone of 750 x 1334 points at scale 2 the first scene's canvas scaler gives scale 2.
TEST_F(PlayerBootTest, TheBootCanvasScalesWithTheScreensWidth)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path device = s_Root / "large-device.txt";
    std::ofstream(device, std::ios::binary) << "screenWidth = 750\nscreenHeight = 1334\nscreenScale = 2\n";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootInProcessOnTheLargePhoneAndReadTheCanvasScale(s_SampleBundle, device),
                testing::ExitedWithCode(0), "the canvas scales by 2");
}

// The first scene's event system takes its touch module as the current input module.
TEST_F(PlayerBootTest, TheTouchModuleBecomesTheCurrentInputModule)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("event-system"));
}

// The Gem spins with the clip and its event reaches its script once.
TEST_F(PlayerBootTest, TheGemSpinsWithItsClipAndItsEventIsLogged)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("gem"));
}

// The Swing's state machine leaves its idle on the exit time and its clip's event is logged once.
TEST_F(PlayerBootTest, TheSwingLeavesItsIdleOnItsExitTime)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    EXPECT_EQ("", FixedClockRunProblems("swing"));
}

// The player's own default run (3 s in real time) shows the same four lines once each, and the
// fountain's drops hit the ground.
TEST_F(PlayerBootTest, TheDefaultRunLogsTheDropOnce)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const PlayerRunResult run = RunPlayer(s_SampleBundle, "-screenshot ''");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Zone: OnTriggerEnter Drop Box", "Drop: OnTriggerEnter Pickup Zone",
                             "Zone: OnTriggerExit Drop Box", "Drop: OnCollisionEnter Drop Floor",
                             "Fountain: OnParticleCollision Ground", "Body2D: OnTriggerEnter2D Zone 2D",
                             "Body2D: OnTriggerExit2D Zone 2D", "Body2D: OnCollisionEnter2D Floor 2D"})
        EXPECT_EQ(CountOf(run.output, line), 1) << line << "\n" << run.output;
}

// -audio-output renders the mix into a WAV file in the output folder: 44100 Hz stereo 32-bit
// floats. The first scene's "Music" plays its 440 Hz loop in 2D from the first frames through the
// sample mixer's "Music" group at -6 dB: peak 0.25, about 880 zero crossings a second. The run is
// on a fixed frame time, so the mix goes on the game's clock (a frame's time of output a frame,
// whole blocks): the recording is the 60 frames' second, however busy the machine is.
TEST_F(PlayerBootTest, TheAudioOutputHoldsTheMusicFromTheFirstFrames)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path wav = OutputFolder(s_SampleBundle) / "run.wav";
    // The sample's output folder serves every test on the sample: the recording goes with this
    // test, whatever it finds (a later boot's check lists the files the boot writes there).
    struct RemovedAtTheEnd
    {
        fs::path path;
        ~RemovedAtTheEnd()
        {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } recording{wav};
    const PlayerRunResult run = RunPlayer(s_SampleBundle, "-frames 60 -frame-time 0.0166667 -screenshot '' -audio-output run.wav");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "FMOD"), 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Mixer"), 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "mixer"), 0) << run.output;
    ASSERT_TRUE(fs::exists(wav)) << run.output;
    EXPECT_FALSE(fs::exists(OutputFolder(s_SampleBundle) / "run.wav.part"));
    const std::string bytes = ReadText(wav);
    ASSERT_GE(bytes.size(), 58u);
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    auto le16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(20), 3u);     // IEEE float
    EXPECT_EQ(le16(22), 2u);     // stereo
    EXPECT_EQ(le32(24), 44100u); // Hz
    EXPECT_EQ(le16(34), 32u);
    EXPECT_EQ(bytes.substr(50, 4), "data");
    EXPECT_EQ(le32(54), bytes.size() - 58);
    ASSERT_EQ((bytes.size() - 58) % 8, 0u);
    const size_t frames = (bytes.size() - 58) / 8;
    // The second of game time in whole blocks (a block is at most 4096 frames): never more.
    EXPECT_LE(frames, 44100u);
    ASSERT_GT(frames, 44100u - 4096u);
    std::vector<float> left(frames);
    float peak = 0.0f;
    for (size_t f = 0; f < frames; ++f)
    {
        float sample[2];
        std::memcpy(sample, bytes.data() + 58 + f * 8, sizeof sample);
        left[f] = sample[0];
        peak = std::max({peak, std::fabs(sample[0]), std::fabs(sample[1])});
    }
    EXPECT_NEAR(peak, 0.25f, 0.01f);
    // The music is there from the first frames: the silence before it is the first scene's load,
    // a few frames of game time; from then on it is the loop's 440 Hz without a gap (the pumped mix
    // waits for the stream).
    size_t first = 0;
    while (first < frames && std::fabs(left[first]) < 1e-4f)
        ++first;
    EXPECT_LT(first, frames / 4);
    ASSERT_LT(first + 44100 / 10, frames);
    size_t longestSilence = 0;
    for (size_t f = first; f < frames;)
    {
        size_t end = f;
        while (end < frames && std::fabs(left[end]) < 1e-4f)
            ++end;
        longestSilence = std::max(longestSilence, end - f);
        f = end + 1;
    }
    EXPECT_LE(longestSilence, 32u) << "a gap in the music";
    size_t crossings = 0, sounding = 0;
    for (size_t f = first + 1; f < frames; ++f)
    {
        ++sounding;
        crossings += (left[f - 1] < 0.0f) != (left[f] < 0.0f);
    }
    ASSERT_GT(sounding, 44100u / 10);
    const double perSecond = double(crossings) * 44100.0 / double(sounding);
    EXPECT_NEAR(perSecond, 880.0, 880.0 * 0.03);
}

// Asked with "-logSoundOpens", the sound manager names every clip it opens a sound for: the first
// level's "sharedassets0.assets" preloads "Tone440", "MusicLoop", "Chime" and "Surround", each
// opened once at load, and the 48 clips a run plays (the jungle waterfall's loop among them; so
// none opens mid-run), and leaves "LateTone"
// (not preloaded) closed, without a word from the audio.
TEST_F(PlayerBootTest, EachPreloadedClipOpensOnceAtLoad)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const PlayerRunResult run = RunPlayer(s_SampleBundle, "-frames 3 -screenshot '' -logSoundOpens");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(CountOf(run.output, "Boot: Start"), 1) << "the level loaded\n" << run.output;
    for (const char* clip : {"Tone440", "MusicLoop", "Chime", "Surround"})
        EXPECT_EQ(CountOf(run.output, std::string("Sound opened for clip \"") + clip + "\"\n"), 1)
            << clip << "\n" << run.output;
    EXPECT_EQ(CountOf(run.output, "Sound opened for clip \"LateTone\""), 0) << run.output;
    for (const char* clip : {"DirtFootstep1", "MaleJump1", "JungleAmbience", "RunnerThemev1"})
        EXPECT_EQ(CountOf(run.output, std::string("Sound opened for clip \"") + clip + "\"\n"), 1)
            << "a clip a run plays\n" << run.output;
    EXPECT_EQ(CountOf(run.output, "Sound opened for clip"), 4 + 48) << "no other sound opens\n" << run.output;
    for (const char* message :
         {"FMOD", "Error executing", "Ran out of virtual channels", "Trying to play disposed sound",
          "Stuck in loop", "may only be called from main thread", "background loading of tracked music",
          "UnloadAudioData", "Dynamically unloading a sound", "non-legacy AudioClip", "Streaming of"})
        EXPECT_EQ(CountOf(run.output, message), 0) << message << "\n" << run.output;
}

TEST_F(PlayerBootTest, TheAudioOutputTakesAFileName)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const PlayerRunResult run = RunPlayer(s_SampleBundle, "-frames 1 -audio-output sub/run.wav");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("-audio-output takes a file name without folders, not 'sub/run.wav'"), std::string::npos)
        << run.output;
}

// An output folder the player cannot make or write is refused before anything runs, with its
// path and the system's reason; nothing is played into a folder that keeps nothing.
TEST_F(PlayerBootTest, AnOutputFolderThatCannotBeMadeOrWrittenIsRefused)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path file = s_Root / "output-is-a-file";
    std::ofstream(file) << "a file\n";
    const struct
    {
        std::string folder;
        std::string reason;
    } cases[] = {
        {(file / "output").string(), "Not a directory"},
        {file.string(), "Not a directory"},
        {"/proc/orvex-output", "No such file or directory"},
    };
    for (const auto& refused : cases)
    {
        const PlayerRunResult run =
            RunShellCommand("XDG_DATA_HOME=" + ShellQuote((s_Root / "refused-user").string()) + " " + ShellQuote(ORVEX_PLAYER) +
                            " -batchmode automated -bundle " + ShellQuote(s_SampleBundle.string()) + " -output " +
                            ShellQuote(refused.folder) + " -frames 3");
        EXPECT_EQ(run.status, 1) << refused.folder << "\n" << run.output;
        EXPECT_NE(run.output.find("The output folder " + refused.folder + " cannot be made or written: " + refused.reason),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Boot: Start"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_regular_file(file));
}

// A screenshot that cannot be written (here a folder holds its name, so the final rename fails)
// says so in the log, and the folder in its place is left as it was.
TEST_F(PlayerBootTest, AScreenshotThatCannotBeWrittenSaysSo)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path output = OutputFolder(s_SampleBundle).string() + "-blocked-shot";
    fs::create_directories(output / "blocked.png");
    const PlayerRunResult run = RunHeadlessPlayer(s_SampleBundle, output,
                                                  "-level ProbeScene -device " + ShellQuote(DeviceFile().string()) +
                                                      " -frames 3 -screenshot blocked.png");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Failed to store screen shot"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(output / "blocked.png"));
    EXPECT_TRUE(fs::is_empty(output / "blocked.png"));
}

// The output folder holds the whole application container (documents, library, caches, the
// store's database, the preferences): two output folders share nothing, the log names the
// container once, and nothing is written to the user's own folders.
TEST_F(PlayerBootTest, TwoOutputFoldersShareNothing)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const std::string options = "-frames 3 -screenshot '' -device " + ShellQuote(DeviceFile().string());
    const fs::path first = s_Root / "own-container-1";
    const fs::path second = s_Root / "own-container-2";
    const PlayerRunResult one = RunHeadlessPlayer(s_SampleBundle, first, options);
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(CountOf(one.output, "The application's container: " + first.string() + " (documents: " + first.string() + ")"), 1)
        << one.output;
    EXPECT_TRUE(fs::exists(first / "Library" / "Application Support" / "store.kv.db")) << one.output;
    EXPECT_TRUE(fs::exists(first / "Library" / "Preferences" / "standard.defaults")) << one.output;
    EXPECT_FALSE(fs::exists(PlayerUserFoldersRoot(first))) << "the player wrote outside its output folder";
    // a store row of the first container only
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((first / "Library" / "Application Support" / "store.kv.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "INSERT OR REPLACE INTO kv_store (key, val) VALUES ('only.in.the.first', 'x')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const PlayerRunResult two = RunHeadlessPlayer(s_SampleBundle, second, options);
    ASSERT_EQ(two.status, 0) << two.output;
    EXPECT_NE(two.output.find("The application's container: " + second.string()), std::string::npos) << two.output;
    EXPECT_FALSE(fs::exists(PlayerUserFoldersRoot(second)));
    const std::string secondDatabase = ReadText(second / "Library" / "Application Support" / "store.kv.db");
    EXPECT_FALSE(secondDatabase.empty());
    EXPECT_EQ(secondDatabase.find("only.in.the.first"), std::string::npos);
}

// Folders named relative to where the player starts are the same folders once the engine runs.
TEST_F(PlayerBootTest, RelativeFoldersOnTheCommandLineWork)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path relative = fs::relative(s_SampleBundle, s_Root);
    const PlayerRunResult run = RunShellCommand("cd " + ShellQuote(s_Root.string()) + " && XDG_DATA_HOME=" +
                                                ShellQuote(PlayerUserFoldersRoot(s_Root / "relative-output").string()) + " " +
                                                ShellQuote(ORVEX_PLAYER) +
                                     " -batchmode automated -bundle " + ShellQuote(relative.string()) +
                                     " -level ProbeScene -output relative-output -frames 2 -screenshot rel.png -device " +
                                     ShellQuote(DeviceFile().string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Boot: Start"), 1) << run.output;
    EXPECT_TRUE(fs::exists(s_Root / "relative-output" / "rel.png")) << run.output;
}

// The focus message goes out only for builds newer than "2.6.1f3".
TEST_F(PlayerBootTest, TheFocusMessageFollowsTheBuildVersion)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path old = BuildBundle("old", {{"\"m_Version\": \"5.0.2f1\"", "\"m_Version\": \"2.6.1f3\""}});
    ASSERT_FALSE(old.empty());
    const PlayerRunResult newer = RunPlayer(s_SampleBundle, "-frames 3 -screenshot ''");
    const PlayerRunResult older = RunPlayer(old, "-frames 3 -screenshot ''");
    EXPECT_EQ(newer.status, 0) << newer.output;
    EXPECT_EQ(older.status, 0) << older.output;
    EXPECT_GE(CountOf(newer.output, "Boot: OnApplicationFocus"), 1) << newer.output;
    EXPECT_EQ(CountOf(older.output, "Boot: OnApplicationFocus"), 0) << older.output;
}

// A script that clears the quit request in its quit handler cannot stop the frame entry's quit,
// which is forced: the player still ends with status 0 after its frames.
TEST_F(PlayerBootTest, AScriptClearingTheQuitRequestCannotStopAForcedQuit)
{
    // The sample writes the field out, switched off.
    const bool asBool = ReadText(fs::path(ORVEX_SAMPLE_SOURCES) / "level2.json").find("\"m_KeepRunning\": false") !=
                        std::string::npos;
    const fs::path keep = BuildBundle("keep", {asBool ? std::pair<std::string, std::string>{"\"m_KeepRunning\": false",
                                                                                          "\"m_KeepRunning\": true"}
                                                      : std::pair<std::string, std::string>{"\"m_KeepRunning\": 0",
                                                                                          "\"m_KeepRunning\": 1"}});
    ASSERT_FALSE(keep.empty());
    const PlayerRunResult run = RunPlayer(keep, "-frames 4 -screenshot ''");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Boot: OnApplicationQuit"), 1) << run.output;
}

TEST_F(PlayerBootTest, HelpListsThePlayersOptions)
{
    const PlayerRunResult run = RunShellCommand(ShellQuote(ORVEX_PLAYER) + " --help");
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"-frames", "-frame-time", "-screenshot", "-screenshot-factor", "-output", "-data", "-audio-output", "-level"})
        EXPECT_NE(run.output.find(std::string("  ") + option + " "), std::string::npos) << option;
}

// A data folder outside the bundle, named by -data.
TEST_F(PlayerBootTest, TheDataFolderOptionReplacesTheBundlesData)
{
    ASSERT_FALSE(s_SampleBundle.empty());
    const fs::path empty = s_Root / "no-data";
    fs::create_directories(empty / "Data");
    const PlayerRunResult run = RunPlayer(empty, "-frames 2 -screenshot '' -data " + ShellQuote((s_SampleBundle / "Data").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Boot: Awake"), 1) << run.output;
}
} // namespace
