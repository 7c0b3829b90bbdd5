#pragma once
// The body tests' fixture: the scene-graph fixture (every engine class registered, game objects
// made and torn down) with the kit started and a physics manager in place, released again at the
// end with the kit allocator's live count checked.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

class RigidbodyFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        InitializeMainThreadAllocators();
        SceneFixture::SetUp();
        PhysicsManager::InitializePhysics();
        m_Manager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    }

    void TearDown() override
    {
        for (GameObject* gameObject : m_Activated)
            gameObject->Deactivate(0);
        m_Activated.clear();
        SceneFixture::TearDown();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
        PhysicsManager::CleanupPhysics();
        PxTestDevice::reset();
        EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), 0);
    }

    // An active game object with a Rigidbody, its actor in the scene.
    Rigidbody& MakeActiveBody(const char* name = "Body")
    {
        GameObject& gameObject = MakeGameObject(name);
        Rigidbody& body = static_cast<Rigidbody&>(AddComponent(gameObject, Rigidbody::kClassID));
        Activate(gameObject);
        return body;
    }

    void Activate(GameObject& gameObject)
    {
        gameObject.Activate();
        m_Activated.push_back(&gameObject);
    }

    // One kit step without gravity effects on the caller's expectations.
    static void StepScene(float dt)
    {
        PxScene* scene = GetPhysicsScene();
        scene->simulate(dt);
        scene->fetchResults(true);
    }

    // How many "ForceRecreateCollider" messages the probes saw.
    static int CountRecreateMessages()
    {
        int count = 0;
        for (const SceneTest::Event& event : EventsOf(SceneTest::Event::kMessage))
            count += event.value == kForceRecreateCollider.messageID ? 1 : 0;
        return count;
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Activated;
};
