// Renderers while the per-frame jobs run on 4 workers: stretched and mesh-mode systems with
// renderer-less children are stepped through the two hooks while the late update changes the
// renderers' settings. The jobs read only the copies taken before they start, mesh mode has its
// rotation axes before them, and every frame's bounds reach the renderers after them.
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ParticleRendererThreadsTest : public ParticleTest::ParticleWorld
{
protected:
    int WorkerCount() const override { return 4; }
};

TEST_F(ParticleRendererThreadsTest, RenderersChangedDuringTheJobsHandOverBoundsAfterThem)
{
    std::vector<ParticleSystem*> systems;
    std::vector<ParticleSystemRenderer*> renderers;
    for (int i = 0; i < 24; ++i)
    {
        ParticleSystem& system = MakeSystem("Drawn", uint32_t(100 + i));
        SetRate(system, 200.0f);
        SetLifetime(system, 0.5f);
        system.GetShapeModule().enabled = true;
        auto& renderer = static_cast<ParticleSystemRenderer&>(
            AddComponent(system.GetGameObject(), ParticleSystemRenderer::kClassID));
        renderer.Reset();
        renderer.m_RenderMode = i % 2 == 0 ? kParticleRenderStretched : kParticleRenderMeshInstance;
        ParticleSystem& child = MakeSystem("Child", uint32_t(500 + i));
        Attach(child.GetGameObject(), system.GetGameObject());
        SetRate(child, 50.0f);
        child.Play();
        system.Play();
        systems.push_back(&system);
        renderers.push_back(&renderer);
    }
    for (int frame = 0; frame < 40; ++frame)
    {
        Frame(1.0 / 60.0, [&] {
            for (ParticleSystemRenderer* renderer : renderers)
                renderer->m_LengthScale = float(1 + frame % 3);
        });
        for (size_t i = 0; i < systems.size(); ++i)
        {
            ParticleSystem& system = *systems[i];
            ASSERT_GT(system.GetParticleCount(), 0u);
            if (renderers[i]->m_RenderMode == kParticleRenderMeshInstance)
            {
                ASSERT_TRUE(system.GetStore().UsesAxisOfRotation());
                ASSERT_TRUE(system.GetGameObject().GetTransform().GetChild(0).GetGameObject()
                                .QueryComponent<ParticleSystem>()->GetStore().UsesAxisOfRotation());
            }
            // The renderer's box holds the system's own measured box.
            const AABB& local = renderers[i]->GetLocalAABB();
            const MinMaxAABB& own = system.GetRuntime().bounds;
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_LE(local.GetCenter()[k] - local.GetExtent()[k], own.m_Min[k] + 1e-4f);
                ASSERT_GE(local.GetCenter()[k] + local.GetExtent()[k], own.m_Max[k] - 1e-4f);
            }
        }
    }
}
} // namespace
