#pragma once
// The animator tests' world: classes registered once, a "Runner" game object with an Animator and a
// counting test controller, children made on request. No gtest here.

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"

#include <vector>

namespace AnimatorTest
{
// Classes a test file adds (from a static initialiser) before the first registration.
inline std::vector<ClassRegistration>& ExtraClasses()
{
    static std::vector<ClassRegistration> s_Extra;
    return s_Extra;
}
inline bool AddExtraClass(const ClassRegistration& registration)
{
    ExtraClasses().push_back(registration);
    return true;
}

// The builder's classes (the sample-data test reads built files) and the test controller, all
// registered in one go: registering every class a second time would only log errors.
inline void EnsureClassesRegistered()
{
    static const bool s_Registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterClassRegistration(ClassRegistration{ControllerProbe::kClassID, &ControllerProbe::RegisterClass,
                                                    &ControllerProbe::InitializeClass, nullptr, nullptr});
        for (const ClassRegistration& extra : ExtraClasses())
            RegisterClassRegistration(extra);
        EnsureDataBuilderClassesRegistered();
        return true;
    }();
    (void)s_Registered;
}

class AnimatorWorld
{
public:
    AnimatorWorld()
    {
        // Pulls the mesh renderer's class registration into the program: nothing else references
        // its object, and the library is not linked whole.
        static Object* (*const keepMeshRenderer)(MemLabelIdentifier, ObjectCreationMode) = &MeshRenderer::CreateInstance;
        (void)keepMeshRenderer;
        EnsureClassesRegistered();
        m_Controller = static_cast<ControllerProbe*>(
            Object::Produce(ControllerProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Controller->Reset();
    }
    ~AnimatorWorld()
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        DestroySingleObject(m_Controller);
    }
    AnimatorWorld(const AnimatorWorld&) = delete;
    AnimatorWorld& operator=(const AnimatorWorld&) = delete;

    // An active game object with an Animator of the given modes, referencing the test controller
    // when asked.
    Animator& MakeAnimator(int32_t updateMode = 0, int32_t cullingMode = 0, bool withController = true)
    {
        GameObject* gameObject = CreateGameObject("Runner", 1, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        auto* animator = static_cast<Animator*>(
            Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        animator->Reset();
        animator->m_UpdateMode = updateMode;
        animator->m_CullingMode = cullingMode;
        if (withController)
            animator->m_Controller = PPtr<RuntimeAnimatorController>(m_Controller->GetInstanceID());
        gameObject->AddComponentEntry(*animator);
        return *animator;
    }

    // A child (under parent) with a mesh renderer.
    MeshRenderer& AddRendererChild(Animator& animator, const char* name = "Body")
    {
        GameObject* child = CreateGameObject(name, 1, 0, "Transform", "MeshRenderer", nullptr);
        // Destroyed with its parent.
        child->QueryTransform()->SetParent(animator.GetGameObjectPtr()->QueryTransform());
        return *child->QueryComponent<MeshRenderer>();
    }

    static AnimatorManager& Manager() { return *GetAnimatorManagerPtr(); }

    ControllerProbe* m_Controller = nullptr;
    std::vector<GameObject*> m_GameObjects;
};
} // namespace AnimatorTest
