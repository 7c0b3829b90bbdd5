#pragma once
// The collider tests' fixture: the scene-graph fixture (every engine class registered, game
// objects made and torn down) with the kit started and a physics manager in place; activated game
// objects are deactivated first, so every shape and actor is gone before the kit is released and
// the kit allocator's live count is checked.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"

#include <gtest/gtest.h>

class ColliderFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        InitializeMainThreadAllocators();
        SceneFixture::SetUp();
        StartColliderKit();
    }

    void TearDown() override
    {
        for (auto it = m_ActivatedObjects.rbegin(); it != m_ActivatedObjects.rend(); ++it)
            if (LiveObject(*it) != nullptr)
                static_cast<GameObject*>(PPtrDereference(*it))->Deactivate(0);
        m_ActivatedObjects.clear();
        SceneFixture::TearDown();
        StopColliderKit();
        PxTestDevice::reset();
        EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), 0);
    }

    void StartColliderKit()
    {
        PhysicsManager::InitializePhysics();
        m_ColliderManager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_ColliderManager);
    }

    void StopColliderKit()
    {
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        if (m_ColliderManager != nullptr)
            DestroySingleObject(m_ColliderManager);
        m_ColliderManager = nullptr;
        PhysicsManager::CleanupPhysics();
    }

    void ActivateObject(GameObject& gameObject)
    {
        gameObject.Activate();
        m_ActivatedObjects.push_back(gameObject.GetInstanceID());
    }

    template <class T> T& AddTo(GameObject& gameObject)
    {
        return static_cast<T&>(AddComponent(gameObject, T::kClassID));
    }

    // The actor the collider's shape lives on, or null.
    static PxRigidActor* ActorOf(const Collider& collider)
    {
        return collider.GetShape() != nullptr ? collider.GetShape()->getActor() : nullptr;
    }

    PhysicsManager* m_ColliderManager = nullptr;
    std::vector<int32_t> m_ActivatedObjects;
};
