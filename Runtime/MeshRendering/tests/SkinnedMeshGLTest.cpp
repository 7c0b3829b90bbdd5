// Skinned meshes on Mesa's OpenGL ES 3: the GPU path (transform feedback) writes the CPU path's
// positions, and normals and tangents pointing the same way (the GPU normalises them).
#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/MeshRendering/tests/SkinnedMeshRendererTestSupport.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The callback given to SetGPUSkinningSetting reads this flag, so the test can switch paths
// between two updates without installing anything new. It lives at namespace scope because a
// lambda that converts to a plain function pointer cannot capture a local.
bool s_SkinnedGLAllowGPU = false;

// Copies the first count floats of a buffer back to the CPU. The vector starts out as -999, so a
// map that fails leaves that value behind and the caller can tell it from real data. The cast is
// unchecked: the buffer must come from the GLES device.
std::vector<float> ReadSkinnedGLFloats(VertexBuffer* buffer, size_t count)
{
    std::vector<float> floats(count, -999.0f);
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<VertexBufferGLES*>(buffer)->GetGLName());
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * sizeof(float)), GL_MAP_READ_BIT);
    if (mapped)
        std::memcpy(floats.data(), mapped, count * sizeof(float));
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return floats;
}

float Length3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

using SkinnedMeshGLTest = GLESContextDeviceTest;

TEST_P(SkinnedMeshGLTest, GPUSkinningMatchesTheCPUPath)
{
    if (!GetGraphicsCaps().hasGPUSkinning)
        GTEST_SKIP() << "no GPU skinning on this context";
    SkinnedMeshRenderer::SetGPUSkinningSetting(+[] { return s_SkinnedGLAllowGPU; });
    {
        // With false the world keeps the GLES device of the fixture installed; its own recording
        // device would give buffers without a GL name.
        SkinTest::SkinnedWorld world(false);
        SkinTest::SkinnedBar bar = world.MakeBar2(4);
        // Four influences per vertex over the two bones.
        std::vector<BoneInfluence> skin = bar.mesh->GetSkin();
        for (size_t v = 0; v < skin.size(); ++v)
        {
            // w runs from 0 to 0.5 and moves weight from slot 0 to slot 1, so the four weights add
            // up to 1 throughout. At v = 4 they are 0.25, 0.5, 0.15 and 0.1, which gives bone 0 a
            // total of 0.35 and bone 1 a total of 0.65.
            const float w = float(v % 5) / 8.0f;
            skin[v] = BoneInfluence();
            const float weights[4] = {0.5f - w * 0.5f, 0.25f + w * 0.5f, 0.15f, 0.1f};
            const int32_t bones[4] = {0, 1, 1, 0};
            std::memcpy(skin[v].weight, weights, sizeof(weights));
            std::memcpy(skin[v].boneIndex, bones, sizeof(bones));
        }
        bar.mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
        bar.renderer->AfterLoad(0); // the GPU pose buffer
        bar.bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.6f));
        bar.renderer->OnBecameVisible();
        // Ten floats per vertex: position at 0, normal at 3, tangent with its w at 6. The stride
        // check of 40 bytes guards this layout, on which all the indexing below rests.
        const size_t floats = bar.mesh->GetVertexCount() * 10;
        ASSERT_EQ(bar.mesh->GetVertexDataRecord().GetStream(0).stride, 40u);

        s_SkinnedGLAllowGPU = false;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        SkinnedMeshRenderer::FinishPendingSkin(*bar.renderer);
        // Copied out before the second update, because both paths are read through the renderer's
        // skinned vertex buffer.
        const std::vector<float> cpu = ReadSkinnedGLFloats(bar.renderer->GetSkinnedVertexBuffer(), floats);
        s_SkinnedGLAllowGPU = true;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        // Waits until the GL commands of the update have completed before the result is read.
        glFinish();
        const std::vector<float> gpu = ReadSkinnedGLFloats(bar.renderer->GetSkinnedVertexBuffer(), floats);
        s_SkinnedGLAllowGPU = false;
        ASSERT_NE(cpu[0], -999.0f);
        for (size_t v = 0; v < floats / 10; ++v)
        {
            const float* c = cpu.data() + v * 10;
            const float* g = gpu.data() + v * 10;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(g[k], c[k], 1e-5f) << "vertex " << v << " position " << k;
            for (int offset : {3, 6})
            {
                // Both sides are divided by their own length, so only the direction counts: (0, 2,
                // 0) matches (0, 1, 0). The lengths are checked first because a zero one would
                // turn the quotients into NaN or infinity.
                const float lc = Length3(c + offset), lg = Length3(g + offset);
                ASSERT_GT(lc, 0.0f);
                ASSERT_GT(lg, 0.0f);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(g[offset + k] / lg, c[offset + k] / lc, 1e-4f) << "vertex " << v << " at " << offset;
            }
        }
    }
    SkinnedMeshRenderer::SetGPUSkinningSetting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Contexts, SkinnedMeshGLTest, ::testing::Values(3));
} // namespace
