#pragma once
// The cloth tests' fixture: the step fixture (a started kit, a time manager on a test clock) with
// the physics module installed, a grid mesh on a visible skinned mesh renderer, and frames run as
// the player loop runs them for cloth: the late update, then the cloth step and its upload.

#include "Platform/PhysicsKit/PxCloth.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include <vector>

class ClothFixture : public PhysicsStepFixture
{
protected:
    void SetUp() override
    {
        PhysicsStepFixture::SetUp();
        if (GetPhysicsModule() == nullptr)
        {
            CreatePhysicsModule();
            m_OwnModule = true;
        }
    }

    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        PhysicsStepFixture::TearDown();
        if (m_OwnModule)
            DestroyPhysicsModule();
        m_OwnModule = false;
    }

    // An n x n grid (1 x 1, level in x-z, z = 0 the back row) with normals up; with a seam the
    // middle column is split into two vertices of the same position.
    Mesh& MakeGrid(int n, bool seam = false)
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName("Grid");
        m_Meshes.push_back(mesh);
        const int split = seam ? n / 2 : -1;
        std::vector<Vector3f> points, normals;
        std::vector<int> left(size_t(n * n)), right(size_t(n * n));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                const Vector3f p(float(x) / float(n - 1), 0.0f, float(z) / float(n - 1));
                left[size_t(z * n + x)] = right[size_t(z * n + x)] = int(points.size());
                points.push_back(p);
                normals.emplace_back(0.0f, 1.0f, 0.0f);
                if (x == split)
                {
                    right[size_t(z * n + x)] = int(points.size());
                    points.push_back(p);
                    normals.emplace_back(0.0f, 1.0f, 0.0f);
                }
            }
        std::vector<uint16_t> indices;
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                // Quads right of the seam use the second copy of the seam vertices.
                const std::vector<int>& at = x >= split && split >= 0 ? right : left;
                const auto a = uint16_t(at[size_t(z * n + x)]), b = uint16_t(at[size_t(z * n + x + 1)]);
                const auto c = uint16_t(at[size_t((z + 1) * n + x)]), d = uint16_t(at[size_t((z + 1) * n + x + 1)]);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetIndices(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles, kMeshIndices16Bit);
        return *mesh;
    }

    // "Flag": a visible skinned mesh renderer of the mesh and a cloth, both on an active object.
    struct Flag
    {
        GameObject* gameObject;
        SkinnedMeshRenderer* renderer;
        Cloth* cloth;
    };
    Flag MakeFlag(Mesh* mesh, const std::vector<ClothConstrainCoefficients>& coefficients = {},
                  bool activate = true, bool withRenderer = true)
    {
        GameObject& gameObject = MakeGameObject("Flag");
        SkinnedMeshRenderer* renderer = withRenderer ? &AddTo<SkinnedMeshRenderer>(gameObject) : nullptr;
        if (renderer != nullptr && mesh != nullptr)
            renderer->SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        Cloth& cloth = AddTo<Cloth>(gameObject);
        cloth.m_Coefficients.assign(coefficients.data(), coefficients.data() + coefficients.size());
        if (activate)
            ActivateObject(gameObject);
        if (renderer != nullptr)
            renderer->OnBecameVisible();
        return {&gameObject, renderer, &cloth};
    }

    // The coefficients of an n x n grid with its back row pinned.
    static std::vector<ClothConstrainCoefficients> PinnedBackRow(int n)
    {
        std::vector<ClothConstrainCoefficients> out(size_t(n * n));
        for (int x = 0; x < n; ++x)
            out[size_t(x)].maxDistance = 0.0f;
        return out;
    }

    // One rendered frame: the clock, the late-update pass, the cloth step and its upload.
    void ClothFrame(double seconds = 1.0 / 60.0)
    {
        RunFrame(seconds);
        GetLateBehaviourManager().Update();
        Manager().StepCloth();
        Manager().FinishClothSkinning();
    }

    // Vertex i of the renderer's cloth copy (what the cloth wrote, or the skinned pose).
    static Vector3f ClothVertex(const SkinnedMeshRenderer& renderer, const Mesh& mesh, uint32_t i)
    {
        const uint32_t stride = mesh.GetVertexDataRecord().GetStream(0).stride;
        Vector3f v;
        std::memcpy(&v, renderer.GetClothVertices().data() + size_t(i) * stride, sizeof(Vector3f));
        return v;
    }

    std::vector<Mesh*> m_Meshes;
    bool m_OwnModule = false;
};
