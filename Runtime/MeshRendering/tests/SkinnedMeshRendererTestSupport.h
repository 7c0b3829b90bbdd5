/*
 * Builds small skinned meshes with live game objects and reads the deformed vertices back for
 * comparison. A SkinnedWorld registers the classes and installs its device first; MakeBar2 then
 * joins objects, mesh and renderer into a SkinnedBar. A test poses the bones, makes the renderer
 * visible and runs the update pass, after which SkinnedPositions finishes pending work and copies
 * the positions out. The world keeps the lists of what it made and tears it down in a fixed order,
 * so a SkinnedBar is just a set of borrowed pointers that must not outlive it.
 */
#pragma once
// A recording device installed, and skinned bars on game objects with bone children: the root's
// renderer, bone 0 at the root, bone 1 one unit up. Everything made is destroyed with the fixture.

#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/SkinningTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"

#include <cstring>
#include <string>
#include <vector>

namespace SkinTest
{
// Registration is for the whole process, while a world is built per test, so the static flag lets
// the first world do it and the later ones skip it.
inline void EnsureSkinnedClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    MeshTest::EnsureClassesRegistered();
    RegisterAllClassesAndMessages();
}

struct SkinnedBar
{
    GameObject* root = nullptr;
    Transform* bones[2] = {nullptr, nullptr};
    SkinnedMeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
};

class SkinnedWorld
{
public:
    // recordingDevice false: the device already installed (a GLES one) is used.
    explicit SkinnedWorld(bool recordingDevice = true) : m_OwnDevice(recordingDevice)
    {
        EnsureSkinnedClasses();
        // Remembered so that the destructor can put it back; null if no device was installed
        // before.
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        if (m_OwnDevice)
            SetGfxDevice(&m_Device);
    }
    // Game objects go in reverse order of creation. MakeBar2 makes the root before its bones, so
    // the bones go first; the other way round, the root would take them along and the loop would
    // destroy them a second time. Meshes follow once the renderers using them are gone.
    ~SkinnedWorld()
    {
        // Children first: a parent takes its children along.
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            DestroyObjectChecked(*it, false);
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        // The scene works through its outstanding renderer changes and removals while the device
        // is still installed.
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        if (m_OwnDevice)
        {
            // Queued commands are run before the device is replaced, since m_Device ends together
            // with this object.
            m_Device.FlushAsyncCommands();
            SetGfxDevice(m_Previous);
        }
    }
    SkinnedWorld(const SkinnedWorld&) = delete;
    SkinnedWorld& operator=(const SkinnedWorld&) = delete;

    GameObject& MakeGameObject(const char* name)
    {
        // The vector holds pointers, so the returned reference stays valid when the vector grows.
        m_GameObjects.push_back(CreateGameObject(name, 1, 0, "Transform", nullptr));
        return *m_GameObjects.back();
    }

    // rings x 4 vertices; with skin each ring r on bone min(r, 1); bind poses for the two bones.
    Mesh& MakeMesh(int rings, bool skin)
    {
        Mesh* mesh =
            static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AfterLoad(4);
        mesh->SetName("Bar");
        MakeBar(*mesh, rings, 4);
        std::vector<BoneInfluence> influences = mesh->GetSkin();
        // MakeBar puts ring r on bone r, but there are just two bind poses. Three rings would use
        // 0, 1, 2 and are brought down to 0, 1, 1.
        for (BoneInfluence& influence : influences)
            influence.boneIndex[0] = std::min(influence.boneIndex[0], 1);
        mesh->SetBoneWeights(skin ? influences.data() : nullptr, skin ? uint32_t(influences.size()) : 0);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        // Undoes the resting place of bone 1 at y = 1. A vertex at y = 2 goes to 1 in the bone's
        // space and back to 2 through the bone, so the unposed bar equals its source.
        poses[1].SetTranslate(Vector3f(0, -1, 0));
        mesh->SetBindPoses(poses, 2);
        std::vector<int32_t> indices;
        for (int r = 0; r + 1 < rings; ++r)
            for (int i = 0; i < 4; ++i)
            {
                // Two triangles per side, between this ring and the next; the modulo closes the
                // ring. For r = 0 and i = 3, a is 3 and b is 0, giving (3, 0, 7) and (0, 4, 7).
                const int a = r * 4 + i, b = r * 4 + (i + 1) % 4;
                indices.insert(indices.end(), {a, b, a + 4, b, b + 4, a + 4});
            }
        mesh->SetTrianglesInt(0, indices.data(), uint32_t(indices.size()));
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    // Leaves the renderer invisible and at quality 4, so a test has to call OnBecameVisible before
    // the update pass will skin it.
    SkinnedBar MakeBar2(int rings = 3, bool skin = true)
    {
        SkinnedBar bar;
        bar.root = &MakeGameObject("Renderer");
        bar.mesh = &MakeMesh(rings, skin);
        for (int b = 0; b < 2; ++b)
        {
            GameObject& bone = MakeGameObject(b == 0 ? "Bone0" : "Bone1");
            bone.GetTransform().SetParent(&bar.root->GetTransform());
            bone.GetTransform().SetLocalPosition(Vector3f(0, float(b), 0));
            bar.bones[b] = &bone.GetTransform();
        }
        std::string error;
        bar.renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentChecked(*bar.root, SkinnedMeshRenderer::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(bar.renderer, nullptr) << error;
        bar.renderer->SetMesh(PPtr<Mesh>(bar.mesh->GetInstanceID()));
        bar.renderer->SetBones(
            {PPtr<Transform>(bar.bones[0]->GetInstanceID()), PPtr<Transform>(bar.bones[1]->GetInstanceID())});
        bar.renderer->SetQuality(4);
        return bar;
    }

    // The skinned first stream as last written, as float x 3 positions.
    std::vector<Vector3f> SkinnedPositions(SkinnedMeshRenderer& renderer)
    {
        // A skin job may still be writing the buffer, so it has to finish before the bytes are
        // read.
        SkinnedMeshRenderer::FinishPendingSkin(renderer);
        std::vector<Vector3f> out;
        // The unchecked cast holds for buffers of the recording device; with another device
        // installed the data must be read by other means.
        auto* buffer = static_cast<MemoryVertexBuffer*>(renderer.GetSkinnedVertexBuffer());
        if (buffer == nullptr || renderer.GetCachedMesh() == nullptr)
            return out;
        const uint32_t stride = renderer.GetCachedMesh()->GetVertexDataRecord().GetStream(0).stride;
        // Stops before an incomplete last vertex, and the zero test keeps a stride of 0 from
        // looping forever. With 120 bytes and stride 40 it reads at 0, 40 and 80.
        for (size_t at = 0; stride != 0 && at + stride <= buffer->data.size(); at += stride)
        {
            Vector3f p;
            std::memcpy(&p, buffer->data.data() + at, 12);
            out.push_back(p);
        }
        return out;
    }

    BatchRecordingGfxDevice m_Device;

private:
    bool m_OwnDevice;
    GfxDevice* m_Previous = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
};

// Compares axis by axis, so the tolerance limits each coordinate and not the distance between the
// points.
inline void ExpectNear(const Vector3f& a, const Vector3f& b, const std::string& label,
                       float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << label;
    EXPECT_NEAR(a.y, b.y, tolerance) << label;
    EXPECT_NEAR(a.z, b.z, tolerance) << label;
}
} // namespace SkinTest
