#pragma once
// The run input's world: fingers on the touch table of a 640 x 960 pixel screen (TouchTest's
// 320 x 480 point view), the engine's input manager fed by it (the touches drive the mouse), and
// the run's managers on an inactive object, so their own messages never run and each test steps
// exactly the component it looks at. The swipe threshold is 1600 squared pixels (40 pixels).

#include "ScriptApi/UiLibrary/tests/UiFrameTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/CameraManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/Input.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

class RunInputTest : public UiEventTest::UiFrameTest
{
protected:
    static constexpr float kThreshold = 1600.0f;

    void SetUp() override
    {
        UiEventTest::UiFrameTest::SetUp();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        m_SavedThreshold = cTweakables::m_fMinimalSwipeLength;
        cTweakables::m_fMinimalSwipeLength = kThreshold;
        m_Managers = &m_Ui->Native("Managers", nullptr, false);
        m_Game = m_Ui->Add<cGameManager>(*m_Managers);
        m_Tutorial = m_Ui->Add<cTutorialManager>(*m_Managers);
        m_Shooting = m_Ui->Add<cShootingManager>(*m_Managers);
        m_Boosts = m_Ui->Add<cBoostsManager>(*m_Managers);
        m_Camera = m_Ui->Add<cCameraManager>(*m_Managers);
        m_Animation = m_Ui->Add<cAnimationController>(*m_Managers);
        m_InputManager = m_Ui->Add<cInputManager>(*m_Managers);
        m_Game->m_TutorialManager = m_Tutorial;
        m_Game->m_pShootingManager = m_Shooting;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_CameraManager = m_Camera;
        m_Game->m_AnimationController = m_Animation;
        m_Game->m_InputManager = m_InputManager;
        m_Game->m_bRunnerMode = true;
        m_PreviousGame = cGameManager::s_Instance;
        cGameManager::s_Instance = m_Game;
        m_InputManager->m_GameManager = m_Game;
        m_InputManager->m_AnimationController = m_Animation;
        m_InputManager->m_bMobilePlatform = true;
        RunCallLog().clear();
    }

    void TearDown() override
    {
        cGameManager::s_Instance = m_PreviousGame;
        cTweakables::m_fMinimalSwipeLength = m_SavedThreshold;
        RunCallLog().clear();
        UiEventTest::UiFrameTest::TearDown();
    }

    // Screen pixels (origin bottom left) to the view's points (origin top left).
    static float PointX(float pixelX) { return pixelX / 2.0f; }
    static float PointY(float pixelY) { return 480.0f - pixelY / 2.0f; }
    void Press(int finger, float x, float y) { Began(finger, PointX(x), PointY(y)); }
    void Drag(int finger, float x, float y) { Moved(finger, PointX(x), PointY(y)); }
    void Lift(int finger, float x, float y)
    {
        Send({{finger, UIKit::TouchPhase::kEnded, PointX(x), PointY(y)}});
    }
    void Cancel(int finger) { Send({{finger, UIKit::TouchPhase::kCancelled}}); }

    // One input frame: the touch table and the input manager's step, the keys pressed this frame,
    // then the scripts' frame.
    void InputFrame(std::initializer_list<OrvexEngine::KeyCode> keys = {})
    {
        UiEventTest::UiFrameClockNow() += 0.02;
        m_Time->Update();
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
        m_Input->ProcessInputWithDeltaTime(0.02f);
        for (OrvexEngine::KeyCode key : keys)
            m_Input->SetJoystickState(static_cast<int32_t>(key), true);
        m_Ui->World().Driver().RunFrame();
    }
    void ReleaseKeys(std::initializer_list<OrvexEngine::KeyCode> keys)
    {
        for (OrvexEngine::KeyCode key : keys)
            m_Input->SetJoystickState(static_cast<int32_t>(key), false);
    }

    static int Logged(const char* call)
    {
        return static_cast<int>(std::count(RunCallLog().begin(), RunCallLog().end(), std::string(call)));
    }

    ::GameObject* m_Managers = nullptr;
    cGameManager* m_Game = nullptr;
    cGameManager* m_PreviousGame = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cShootingManager* m_Shooting = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    cCameraManager* m_Camera = nullptr;
    cAnimationController* m_Animation = nullptr;
    cInputManager* m_InputManager = nullptr;
    float m_SavedThreshold = 0.0f;
};
