#pragma once
// The camera GL tests' fixture: a GLES test context and device of a given size (skipped where the
// driver has no context for the API), the engine's classes and shader hooks, a job scheduler, and
// the render manager's window over the whole back buffer; the game objects a test makes
// (`MakeGameObject`, `Add`) are destroyed after it.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A produced, reset object of class T, kept in `objects` for the test to destroy.
template <class T> T* ProduceCameraGLTestObject(std::vector<Object*>& objects)
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    objects.push_back(object);
    return object;
}

class CameraGLFixture : public GLESContextDeviceTest
{
protected:
    CameraGLFixture(int width, int height) : m_Width(width), m_Height(height) {}

    // A fixture that derives checks IsSkipped() and HasFatalFailure() before its own set-up.
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), m_Width, m_Height);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(Camera::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClassesAndMessages();
        }
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(m_Width), float(m_Height)));
    }

    void TearDown() override
    {
        DestroyGameObjects();
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        m_MadeJobScheduler = false;
        GLESContextDeviceTest::TearDown();
    }

    // A game object with its transform at the position and rotation, destroyed after the test.
    GameObject& MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPositionAndRotation(position, rotation);
        return *gameObject;
    }

    Component* Add(GameObject& gameObject, int classID)
    {
        std::string error;
        Component* component = AddComponentChecked(gameObject, classID, nullptr, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return component;
    }

    void DestroyGameObjects()
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        m_GameObjects.clear();
    }

    std::vector<GameObject*> m_GameObjects;

private:
    int m_Width;
    int m_Height;
    bool m_MadeJobScheduler = false;
};
