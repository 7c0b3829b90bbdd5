#pragma once
// The world scripts' test base: the page tests' recording world (scripts awakened as loaded ones
// are, frames on the frame driver) with the rendering, lighting and core internal calls the
// world's scripts reach, and the run tests' engine managers, whose time manager reads a fixed
// clock that moves only when a test steps it (Step), so Time.deltaTime is what the test says;
// MakeRun gives the world scripts a game manager, a sections manager and a main section.

#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Run/GameManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"

#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/LightInternalCalls.h"
#include "ScriptApi/LightmapSettingsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/MeshFilterInternalCalls.h"
#include "ScriptApi/MeshInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <memory>

namespace UITest
{
class WorldScriptTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterDebugInternalCalls();
        RegisterTimeInternalCalls();
        RegisterApplicationInternalCalls();
        RegisterDeviceServicesInternalCalls();
        RegisterCameraInternalCalls();
        RegisterTransformInternalCalls();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterRendererInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterMeshInternalCalls();
        RegisterMeshFilterInternalCalls();
        RegisterLightInternalCalls();
        RegisterLightmapSettingsInternalCalls();
        RegisterResourcesInternalCalls();
        m_Engine = std::make_unique<RunEngineManagers>();
        Step(0.02); // the time manager's restart frame, whatever the clock says
        m_SavedStartSpeed = cTweakables::m_fRunnerStartSpeed;
        m_SavedMaximumSpeed = cTweakables::m_fRunnerMaximumSpeed;
        m_SavedAcceleration = cTweakables::m_fRunnerAcceleration;
        m_SavedSpeedTable = cTweakables::m_MaximumSpeedPerEnvironment;
        m_SavedCollisionsDisabled = cTweakables::m_bRunnerCollisionsDisabled;
        cTweakables::m_MaximumSpeedPerEnvironment = nullptr;
    }

    void TearDown() override
    {
        cGameManager::s_Instance = nullptr;
        cTweakables::m_fRunnerStartSpeed = m_SavedStartSpeed;
        cTweakables::m_fRunnerMaximumSpeed = m_SavedMaximumSpeed;
        cTweakables::m_fRunnerAcceleration = m_SavedAcceleration;
        cTweakables::m_MaximumSpeedPerEnvironment = m_SavedSpeedTable;
        cTweakables::m_bRunnerCollisionsDisabled = m_SavedCollisionsDisabled;
        UIPageTest::TearDown();
        m_Engine.reset();
    }

    // The run's managers on an inactive object (their own messages never run), the game manager
    // made the instance, running alive on a main section of `environment` at a constant `speed`
    // under a maximum of `maximum`.
    void MakeRun(eEnvironment environment, float speed, float maximum)
    {
        ::GameObject& managers = m_Ui->Native("Managers", nullptr, false);
        m_Game = Add<cGameManager>(managers);
        m_Boosts = Add<cBoostsManager>(managers);
        m_Sections = Add<cSectionsManager>(managers);
        m_Tutorial = Add<cTutorialManager>(managers);
        cGameManager::s_Instance = m_Game;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_TutorialManager = m_Tutorial;
        m_Game->m_bRunnerMode = true;
        m_MainSection = Add<cSection>(m_Ui->Native("Main Section", nullptr, false));
        m_MainSection->m_EnvironmentType = environment;
        m_Sections->m_MainSection = m_MainSection;
        cTweakables::m_fRunnerStartSpeed = speed;
        cTweakables::m_fRunnerMaximumSpeed = maximum;
        cTweakables::m_fRunnerAcceleration = 0.0f;
    }

    // Moves the clock by `seconds` and lets the time manager take the frame: Time.deltaTime is
    // then `seconds`.
    void Step(double seconds)
    {
        RunEngineManagers::ClockNow() += seconds;
        m_Engine->m_Time->Update();
    }

    std::unique_ptr<RunEngineManagers> m_Engine;
    cGameManager* m_Game = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cSection* m_MainSection = nullptr;

private:
    float m_SavedStartSpeed = 0.0f;
    float m_SavedMaximumSpeed = 0.0f;
    float m_SavedAcceleration = 0.0f;
    Managed::Array<float>* m_SavedSpeedTable = nullptr;
    bool m_SavedCollisionsDisabled = false;
};
} // namespace UITest
