#pragma once
// Pieces the culling tests and the culling benchmark share: a renderer with a settable local box
// (class 282), a probe component (class 281) that counts "OnPreCull" and "OnWillRenderObject"
// and can ask for the will-render message, and a fixture that makes cameras and renderers on
// active game objects, captures the log and destroys everything it made.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class TestCullRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(TestCullRenderer, Renderer, 282, false)
public:
    TestCullRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_LocalBounds; }

    AABB m_LocalBounds = AABB::zero;
};

class CullingProbe : public Component
{
    ORVEX_OBJECT_CLASS(CullingProbe, Component, 281, false)
public:
    CullingProbe(MemLabelIdentifier label, ObjectCreationMode mode)
        : Component(label, mode), m_WantsWillRender(s_NextWantsWillRender)
    {
    }
    // Value 16 marks the game object's renderers for "OnWillRenderObject".
    int GetMessageInterest() override { return m_WantsWillRender ? 16 : 0; }
    static void InitializeClass();

    int preCulls = 0;
    int willRenders = 0;
    std::function<void()> onPreCull;
    std::function<void()> onWillRender;

    // Read when a probe is made.
    static bool s_NextWantsWillRender;

private:
    bool m_WantsWillRender;
};

// Class registration for every program of the folder that uses these pieces (once per process).
void EnsureCullingTestClasses();

// Makes cameras, renderers and probes; destroys them all in the order it made them.
class CullingObjects
{
public:
    CullingObjects();
    ~CullingObjects();
    CullingObjects(const CullingObjects&) = delete;
    CullingObjects& operator=(const CullingObjects&) = delete;

    Camera& MakeCamera(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    void DestroyCamera(Camera& camera);
    // A renderer on an active game object at the position, on the layer, with a cube of the half
    // extent; in the renderer scene once UpdatePendingRenderers ran (this does it).
    TestCullRenderer& MakeRenderer(const Vector3f& position, int layer = 0, float extent = 0.5f);
    CullingProbe& AddProbe(GameObject& gameObject, bool wantsWillRender = false);

private:
    std::vector<GameObject*> m_GameObjects;
    bool m_MadeJobScheduler = false;
};

class CullingTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Camera& MakeCamera(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f)) { return m_Objects->MakeCamera(position); }
    void DestroyCamera(Camera& camera) { m_Objects->DestroyCamera(camera); }
    TestCullRenderer& MakeRenderer(const Vector3f& position, int layer = 0, float extent = 0.5f)
    {
        return m_Objects->MakeRenderer(position, layer, extent);
    }
    CullingProbe& AddProbe(GameObject& gameObject, bool wantsWillRender = false)
    {
        return m_Objects->AddProbe(gameObject, wantsWillRender);
    }
    // Errors and warnings logged since SetUp.
    const std::vector<std::string>& Logged() const;

    static bool HasNode(const CullResults& results, const BaseRenderer& renderer);

private:
    CullingObjects* m_Objects = nullptr;
};
