#pragma once
// The renderer tests' shared pieces: a renderer of type 1 (class 297) with settable local bounds
// that records its scene updates, and a fixture that makes renderers on active game objects and
// captures the log.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TestMeshRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(TestMeshRenderer, Renderer, 297, false)
public:
    TestMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_TestLocalBounds; }
    void UpdateTransformInfo() override
    {
        ++m_TransformUpdates;
        Renderer::UpdateTransformInfo();
    }
    void UpdateSceneState() override;
    using Renderer::SetRenderable;

    AABB m_TestLocalBounds = AABB::zero;
    int m_TransformUpdates = 0;
};

// The order in which renderers ran UpdateSceneState since the last clear.
std::vector<TestMeshRenderer*>& RendererSceneUpdateOrder();

class RendererTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A renderer on a new active game object (with a Transform); destroyed at the end.
    TestMeshRenderer* MakeRenderer(const char* name = "Renderer");
    // Errors logged since SetUp.
    const std::vector<std::string>& LoggedErrors() const;
    void ClearLoggedErrors();

    std::vector<GameObject*> m_GameObjects;
};
