/*
 * Builds the world that the track tests run in and gives them the handles to drive it. SetUp wires
 * the managers together and leaves the pools empty; a test then fills them with Copy or FullPools,
 * calls LoadingDone, and alternates PlaceRunner with Frame. Pool sections, slots and the main
 * section belong to the one sections manager, so Slot, Registered and PlaceRunner read whatever
 * the last frame or direct call left there. TearDown puts back the two statics that SetUp or a
 * test changes, so that the next test starts from the same values.
 */
#pragma once
// The sections manager tests' world: the game manager and its run managers on an inactive object
// (only the track runs its frames), the runner's controller on an inactive object whose place and
// progress the test drives, and the sections manager with its set list and pool components on an
// active object whose loading was stopped, so that a test makes the pool copies as the loading
// would and clears the loading flag. Frames are the recording world's.
#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AsyncAssetsManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/LightmapManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SectionsManagerTesting
{
using OrvexEngine::Ref;
using OrvexEngine::Vector3;

class SectionsTrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything below adds its objects through this world, so it has to exist first.
        m_Ui = std::make_unique<UiEventTest::UiWorld>();
        RegisterGameClasses();
        MonoManager& scripts = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(scripts, {kGameAssemblyFileName});
        RegisterTimeInternalCalls();
        RegisterRandomInternalCalls();
        RegisterDebugInternalCalls();
        RegisterResourcesInternalCalls();
        RegisterCameraInternalCalls();
        m_Engine = std::make_unique<RunEngineManagers>();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        // Saved before a test can set its own start environment; TearDown writes it back.
        m_StartEnvironment = cTweakables::m_StartInEnvironment;

        ::GameObject& managers = m_Ui->Native("Managers", nullptr, false);
        m_Game = m_Ui->Add<cGameManager>(managers);
        m_Tutorial = m_Ui->Add<cTutorialManager>(managers);
        m_Shooting = m_Ui->Add<cShootingManager>(managers);
        m_Lightmaps = m_Ui->Add<cLightmapManager>(managers);
        // The static and the links below are set by hand and precede the sections manager, which
        // wakes on an active object.
        cGameManager::s_Instance = m_Game;
        m_Game->m_TutorialManager = m_Tutorial;
        m_Game->m_pShootingManager = m_Shooting;
        m_Game->m_LightmapManager = m_Lightmaps;
        m_Game->m_bRunnerMode = true;

        ::GameObject& player = m_Ui->Native("Player", nullptr, false);
        m_Runner = m_Ui->Add<cCharacterController>(player);
        m_Game->m_CharacterController = m_Runner;

        m_TrackObject = &m_Ui->Native("Sections Manager");
        // The set list and the pool come before the sections manager because they share its active
        // object, and its wake already starts the loading.
        m_Ui->Add<cSectionSetManager>(*m_TrackObject);
        m_Ui->Add<cPoolManager>(*m_TrackObject);
        m_Sections = m_Ui->Add<cSectionsManager>(*m_TrackObject);
        m_Game->m_SectionsManager = m_Sections;
        // Switching the object off and on ends the loading coroutine its wake started.
        UiEventTest::UiWorld::Wrap(*m_TrackObject)->SetActive(false);
        UiEventTest::UiWorld::Wrap(*m_TrackObject)->SetActive(true);
        // Copy appends to these lists, so each environment needs one even if the test leaves it
        // empty. They are assigned after the off and on switch, so the pools start with no
        // sections.
        for (int32_t environment = 0; environment < static_cast<int32_t>(eEnvironment::COUNT); ++environment)
            (*m_Sections->m_SectionsPool)[environment] = static_cast<Managed::List<cSection*>*>(
                Managed::ListNew(Managed::ClassOf<Managed::List<cSection*>>(), 0));
    }

    void TearDown() override
    {
        // The static outlives the fixture; left set, it would point at a destroyed manager.
        cGameManager::s_Instance = nullptr;
        cTweakables::m_StartInEnvironment = m_StartEnvironment;
        // The world goes first, while the engine managers and the log capture still stand. Left to
        // the destructor, the members would go in reverse order of declaration, with the world
        // last.
        m_Ui.reset();
        m_Engine.reset();
        m_Log.reset();
    }

    // A pool copy as the loading makes one: the section prefab's values, its open successor slots
    // by type, parented to the manager, parked 500 units down.
    cSection* Copy(eEnvironment environment, int32_t number, eSectionType type = TYPE_STRAIGHT, bool bTransition = false,
                   eBaseBridgeType bridge = eBaseBridgeType::A)
    {
        // The name is not unique: copies repeat it, and a straight 1, a turn 1 and a bridge piece
        // 1 of one environment all share it. Tell them apart by type, transition flag and bridge
        // set.
        const std::string name = "env_" + std::to_string(static_cast<int>(environment)) + "_" + std::to_string(number);
        ::GameObject& object = m_Ui->Native(name.c_str());
        object.GetTransform().SetParent(&m_TrackObject->GetTransform());
        cSection* section = m_Ui->Add<cSection>(object);
        section->m_EnvironmentType = environment;
        section->m_SectionNumberFromName = number;
        section->m_Type = type;
        section->m_bTransitionToBase = bTransition;
        section->m_BaseBridgeType = bridge;
        // All three are closed first because the switch only opens. TYPE_TURN_BOTH, for example,
        // ends as false, true, true.
        for (int32_t slot = 0; slot < 3; ++slot)
            (*section->m_bNextSection)[slot] = false;
        switch (type)
        {
        case TYPE_STRAIGHT: (*section->m_bNextSection)[0] = true; break;
        case TYPE_TURN_RIGHT: (*section->m_bNextSection)[1] = true; break;
        case TYPE_TURN_LEFT: (*section->m_bNextSection)[2] = true; break;
        case TYPE_TURN_BOTH: (*section->m_bNextSection)[1] = (*section->m_bNextSection)[2] = true; break;
        }
        section->m_SectionManager = m_Sections;
        // Set after the parenting and as a world position, so the manager's own place does not
        // shift it.
        section->get_transform()->set_position({0.0f, -500.0f, 0.0f});
        Managed::ListAdd((*m_Sections->m_SectionsPool)[static_cast<int32_t>(environment)], &section);
        return section;
    }

    // Every pool as the loading fills it with the default of seven sections on the track.
    void FullPools()
    {
        for (eEnvironment environment : {eEnvironment::JUNGLE, eEnvironment::TOWN, eEnvironment::SNOW, eEnvironment::BASE})
        {
            if (environment == eEnvironment::JUNGLE)
                Copy(environment, 0);
            // There is no straight 3 here: that number comes only as a right turn or a bridge
            // piece.
            for (int32_t number : {1, 2, 4, 5, 9, 10, 11, 12, 13, 14, 15, 17})
                for (int copy = 0; copy < 2; ++copy)
                    Copy(environment, number);
            // The way out of the base takes 6, 6, then 7 or 8, then two of 7, 8, 18 and 19, then
            // 16. One pass can therefore need three 7s or three 8s, two 18s or two 19s, but a
            // single 16.
            if (environment == eEnvironment::BASE)
                for (auto [number, copies] : std::vector<std::pair<int32_t, int>>{{6, 4}, {7, 3}, {8, 3}, {18, 2}, {19, 2}, {16, 1}})
                    for (int copy = 0; copy < copies; ++copy)
                        Copy(environment, number);
            // With the two from the list above, this makes six straight 17s in each environment.
            for (int copy = 0; copy < 4; ++copy)
                Copy(environment, 17);
            for (int copy = 0; copy < 2; ++copy)
            {
                Copy(environment, 1, TYPE_TURN_BOTH);
                Copy(environment, 2, TYPE_TURN_LEFT);
                Copy(environment, 3, TYPE_TURN_RIGHT);
            }
            // The base gets no bridge pieces; the ones leading into it belong to the environment
            // before it.
            if (environment == eEnvironment::BASE)
                continue;
            for (eBaseBridgeType bridge : {eBaseBridgeType::A, eBaseBridgeType::B, eBaseBridgeType::C})
            {
                // Leaves the jungle with sets A and C's absence, so A and B; the town with A and
                // C; the snow with all three. The missingSet of a run case must agree with this.
                if ((bridge == eBaseBridgeType::B && environment == eEnvironment::TOWN) ||
                    (bridge == eBaseBridgeType::C && environment == eEnvironment::JUNGLE))
                    continue;
                // One copy of each piece, numbered 1 to 3 in the order the runner crosses them.
                for (int32_t piece = 1; piece <= 3; ++piece)
                    Copy(environment, piece, TYPE_STRAIGHT, true, bridge);
            }
        }
    }

    // The end of the loading: the copies prepare themselves from here on.
    void LoadingDone() { m_Sections->m_bInitialLoading = false; }

    // Nothing moves the runner during a frame, so call PlaceRunner first.
    void Frame() { m_Ui->World().Driver().RunFrame(); }

    // The index must lie within the slot array. A reference that Ref does not accept comes back as
    // plain null, so callers need only compare pointers.
    cSection* Slot(int32_t index) const
    {
        cSection* section = (*m_Sections->m_SectionOnScene)[index];
        return Ref<cSection>(section) ? section : nullptr;
    }
    int Registered() const
    {
        int count = 0;
        for (int32_t i = 0; i < m_Sections->m_SectionOnScene->m_Length; ++i)
            count += Slot(i) != nullptr ? 1 : 0;
        return count;
    }
    static Vector3 Local(cSection* section) { return section->get_transform()->get_localPosition(); }
    static float Yaw(cSection* section) { return section->get_transform()->get_localEulerAngles().y; }

    // The runner on its path at that progress through the main section.
    void PlaceRunner(float progress)
    {
        // The lane is read from the runner, so set m_TargetLane beforehand. Progress is measured
        // in the current main section: when a step goes from 0.95 to 1.05, call ChangeMainSection
        // first and then pass 0.05.
        m_Runner->m_fCurrentSplineProgress = progress;
        Vector3 position = m_Runner->get_transform()->get_position();
        // Filled by the spline call but not applied, so the runner is moved and never turned here.
        Vector3 rotation{0.0f, 0.0f, 0.0f};
        m_Sections->GetMovementSpline(progress, m_Runner->m_TargetLane, position, rotation);
        m_Runner->get_transform()->set_position(position);
    }

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RunEngineManagers> m_Engine;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    eEnvironment m_StartEnvironment = eEnvironment::JUNGLE;
    // These plain pointers refer to objects of m_Ui's world and must not be used once TearDown has
    // reset it.
    cGameManager* m_Game = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cShootingManager* m_Shooting = nullptr;
    cLightmapManager* m_Lightmaps = nullptr;
    cCharacterController* m_Runner = nullptr;
    ::GameObject* m_TrackObject = nullptr;
    cSectionsManager* m_Sections = nullptr;
};

} // namespace SectionsManagerTesting
