#pragma once
// What the LOD, binding and GI tests share: a mesh-type renderer that draws nothing, and a scene
// fixture that makes active game objects with renderers and LOD groups and tears them down.

#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class LODTestRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(LODTestRenderer, Renderer, 285, false)
public:
    LODTestRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const VertexChannelBindings&) override {}
};
inline void LODTestRenderer::RegisterClass()
{
    RegisterClassT<LODTestRenderer>();
}
inline Object* LODTestRenderer::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<LODTestRenderer>(label, mode);
}

class LODSceneFixture : public SceneTest::SceneFixture
{
protected:
    static bool RegisterLODTestClasses()
    {
        static const bool added = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(LODTestRenderer));
        return added;
    }

    void SetUp() override
    {
        RegisterLODTestClasses();
        SceneFixture::SetUp();
        m_SavedBias = GetLODGroupManager().m_LODBias;
        m_SavedMaximumLevel = GetLODGroupManager().m_MaximumLODLevel;
    }

    void TearDown() override
    {
        // Leave the scene and the manager before the objects go.
        for (GameObject* gameObject : m_ActiveObjects)
            gameObject->Deactivate(0);
        m_ActiveObjects.clear();
        GetLODGroupManager().m_LODBias = m_SavedBias;
        GetLODGroupManager().m_MaximumLODLevel = m_SavedMaximumLevel;
        SceneFixture::TearDown();
    }

    GameObject& MakeLODObject(const char* name = "LODObject")
    {
        return MakeGameObject(name);
    }

    LODTestRenderer& AddTestRenderer(GameObject& gameObject)
    {
        return static_cast<LODTestRenderer&>(AddComponent(gameObject, LODTestRenderer::kClassID));
    }

    // LOD i gets heights[i] and the renderers listed for it.
    LODGroup& AddLODGroup(GameObject& gameObject, std::initializer_list<float> heights,
                          std::initializer_list<std::vector<Renderer*>> renderers = {})
    {
        LODGroup& group = static_cast<LODGroup&>(AddComponent(gameObject, LODGroup::kClassID));
        LODGroup::LODArray lods;
        for (float height : heights)
        {
            LOD lod;
            lod.screenRelativeHeight = height;
            lods.push_back(lod);
        }
        size_t i = 0;
        for (const std::vector<Renderer*>& list : renderers)
        {
            for (Renderer* renderer : list)
                lods[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer->GetInstanceID())});
            ++i;
        }
        group.SetLODs(lods);
        return group;
    }

    // Activates the game object (its components' after-loads register the group) and lets the
    // queued renderers join the scene.
    void ActivateLODObject(GameObject& gameObject)
    {
        gameObject.Activate();
        m_ActiveObjects.push_back(&gameObject);
        Renderer::UpdatePendingRenderers();
    }

    static const SceneNode& NodeOf(const Renderer& renderer)
    {
        EXPECT_TRUE(renderer.IsInScene());
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }

    std::vector<GameObject*> m_ActiveObjects;
    float m_SavedBias = 1.0f;
    int32_t m_SavedMaximumLevel = 0;
};
