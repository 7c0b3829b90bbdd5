#pragma once
// The world scripts' test base: the page tests' recording world (scripts awakened as loaded ones
// are, frames on the frame driver) with the rendering, lighting and core internal calls the
// world's scripts reach, and the run tests' engine managers, whose time manager reads a fixed
// clock that moves only when a test steps it (Step), so Time.deltaTime is what the test says.

#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/UI/tests/UITestSupport.h"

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
    }

    void TearDown() override
    {
        UIPageTest::TearDown();
        m_Engine.reset();
    }

    // Moves the clock by `seconds` and lets the time manager take the frame: Time.deltaTime is
    // then `seconds`.
    void Step(double seconds)
    {
        RunEngineManagers::ClockNow() += seconds;
        m_Engine->m_Time->Update();
    }

    std::unique_ptr<RunEngineManagers> m_Engine;
};
} // namespace UITest
