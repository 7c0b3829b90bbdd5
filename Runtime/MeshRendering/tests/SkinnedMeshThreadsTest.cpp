// Skin jobs on workers while the main thread edits meshes (vertices, skin, blend shapes): each job
// deforms the data it was given.
#include "Runtime/MeshRendering/tests/SkinnedMeshRendererTestSupport.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace SkinTest;

// Expected vertices are worked out before any edit, then the jobs start, and the meshes are edited
// before the results are collected. Values from after an edit would therefore fail the comparison.
TEST(SkinnedMeshThreadsTest, JobsDeformTheDataTheyHeldWhileTheMainThreadEditsAMesh)
{
    // The scheduler surrounds the inner scope, so it still exists while the world and its
    // renderers are torn down.
    CreateJobScheduler(4);
    {
        SkinnedWorld world;
        constexpr int kRenderers = 200;
        std::vector<SkinnedBar> bars;
        std::vector<std::vector<Vector3f>> expected;
        for (int i = 0; i < kRenderers; ++i)
        {
            // Bars of 12, 16 and 20 vertices with angles from 0 to 89 degrees: a job that used a
            // neighbour's data would mostly give another size or another pose.
            bars.push_back(world.MakeBar2(3 + i % 3));
            const float degrees = float(i % 90);
            bars.back().bones[1]->SetLocalRotation(
                AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * 3.14159265f / 180.0f));
            bars.back().renderer->OnBecameVisible();
            // Vertex 4 pushed along z by half of 1; a turn about z keeps z.
            bars.back().mesh->SetBlendShapeData(OneChannel({{Vector3f(0, 0, 1), 4}}, {100.0f}, "Push"));
            bars.back().renderer->UpdateCachedMesh();
            bars.back().renderer->SetBlendShapeWeight(0, 50.0f);
            std::vector<Vector3f> source(bars.back().mesh->GetVertexCount());
            bars.back().mesh->GetVerticesFloat3(source.data());
            source[4].z += 0.5f;
            const float a = degrees * 3.14159265f / 180.0f;
            // Ring 0 stays with bone 0, so the turn starts at vertex 4. The push was added first,
            // as blend shapes apply before bones.
            for (size_t v = 4; v < source.size(); ++v)
            {
                const Vector3f p = source[v] - Vector3f(0, 1, 0);
                source[v] = Vector3f(p.x * std::cos(a) - p.y * std::sin(a),
                                     p.x * std::sin(a) + p.y * std::cos(a), p.z) +
                            Vector3f(0, 1, 0);
            }
            expected.push_back(source);
        }
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        // The edit lands while the jobs run: the mesh copies its data rather than change theirs.
        std::vector<Vector3f> moved(bars[0].mesh->GetVertexCount(), Vector3f(9, 9, 9));
        // A job reading the live mesh of renderer 0 would see every vertex at (9, 9, 9), and after
        // the next edit with bone 0 alone.
        bars[0].mesh->SetVertices(moved.data(), uint32_t(moved.size()));
        std::vector<BoneInfluence> skin = bars[0].mesh->GetSkin();
        for (BoneInfluence& influence : skin)
            influence.boneIndex[0] = 0;
        bars[0].mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
        // With full weight 1 the renderer's weight of 50 would apply this delta fully, moving
        // vertex 4 by 5 on each axis instead of 0.5 along z.
        bars[1].mesh->SetBlendShapeData(OneChannel({{Vector3f(5, 5, 5), 4}}, {1.0f}, "Other"));
        for (int i = 0; i < kRenderers; ++i)
        {
            // Finishes the job of this one renderer, so later ones may still be running while it
            // is compared.
            const std::vector<Vector3f> skinned = world.SkinnedPositions(*bars[size_t(i)].renderer);
            ASSERT_EQ(skinned.size(), expected[size_t(i)].size()) << i;
            for (size_t v = 0; v < skinned.size(); ++v)
                ExpectNear(skinned[v], expected[size_t(i)][v], "renderer " + std::to_string(i), 2e-5f);
        }
    }
    DestroyJobScheduler();
}
