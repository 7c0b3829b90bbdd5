#pragma once
// Cloth (class ID 183): turns the mesh of the SkinnedMeshRenderer on its game object into a kit
// cloth in the physics manager's cloth scene. Every welded vertex position is one particle, held
// within its maxDistance of its skinned position (0 or less pins it), optionally kept out of a
// separation sphere behind the skinned surface, and kept out of the named sphere and capsule
// colliders. Each rendered frame the cloth step hands it the renderer's skinned vertices
// (UpdateConstraints), simulates the cloth scene and writes the results back into those vertices
// (WriteBack), which the renderer then uploads and draws. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class CapsuleCollider;
class Mesh;
class PxCloth;
class PxScene;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;

struct ClothConstrainCoefficients
{
    static constexpr float kFree = 3.4028235e38f;
    float maxDistance = kFree;
    float collisionSphereDistance = kFree;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Two different live spheres: a tapered capsule between them; otherwise the one live sphere.
struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ClothCollisionSphere
{
    Vector3f centre;
    float radius = 0.0f;
};

class Cloth : public Behaviour
{
    ORVEX_OBJECT_CLASS(Cloth, Behaviour, 183, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kSortKey = -1;
    Cloth(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Cloth() override;

    void AfterLoad(int mode) override;
    // The settings' defaults; the three arrays stay.
    void Reset() override;
    void PrepareForDestroy() override;
    void Deactivate(int mode) override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Setters store the clamped value (logging why) and push it to the kit cloth when there is one.
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetDamping(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    void SetSleepThreshold(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    bool GetUseTethers() const { return m_UseTethers; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    // Pushes every setting to the kit cloth (the setters' clamps apply again).
    void ApplySettings();

    // Builds the kit cloth from the renderer's mesh (Destroy first); logs why it cannot.
    void Create();
    void Destroy();
    // Rebuilds the collision spheres and capsules from the collider references.
    void SetupCollision();
    void UpdateCollisionSpheres();
    void ComputeParticleNormals();
    // The renderer's skinned output of this frame (normals may be null; tangents are not used).
    void UpdateConstraints(void* vertices, void* normals, void* tangents, int32_t stride);
    // The simulated particles into the output handed to this frame's UpdateConstraints.
    void WriteBack();

    PxCloth* GetKitCloth() const { return m_KitCloth; }
    const AABB& GetBounds() const { return m_Bounds; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_ParticlePositions; }
    const dynamic_array<uint16_t>& GetParticleTriangles() const { return m_ParticleTriangles; }
    const dynamic_array<uint16_t>& GetVertexToParticle() const { return m_VertexToParticle; }
    const dynamic_array<ClothCollisionSphere>& GetCollisionSpheres() const { return m_CollisionSpheres; }
    float GetFadeWeight() const { return m_FadeWeight; }
    void SetFade(float weight, float target, float time)
    {
        m_FadeWeight = weight;
        m_FadeTarget = target;
        m_FadeTime = time;
    }
    bool HasPinnedParticles() const { return m_HasPinnedParticles; }

    float m_StretchingStiffness = 1.0f;
    float m_BendingStiffness = 0.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    Vector3f m_ExternalAcceleration{0.0f, 0.0f, 0.0f};
    Vector3f m_RandomAcceleration{0.0f, 0.0f, 0.0f};
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = true;
    uint32_t m_SolverFrequency = 120;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<ClothSphereColliderPair> m_SphereColliders;

private:
    SkinnedMeshRenderer* QueryRenderer() const;
    void SetSuspended(bool suspended);
    void UpdateBoundsFromKit();
    void BuildTriangleFans();

    AABB m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    dynamic_array<int32_t> m_SphereColliderList;
    dynamic_array<ClothCollisionSphere> m_CollisionSpheres;
    PxCloth* m_KitCloth = nullptr;
    PxScene* m_ClothScene = nullptr;
    int32_t m_CachedMesh = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_MeshVertexCount = 0;
    dynamic_array<uint16_t> m_VertexToParticle;
    dynamic_array<uint16_t> m_ParticleTriangles;
    dynamic_array<Vector3f> m_ParticlePositions;
    dynamic_array<Vector3f> m_ParticleNormals;
    // Each particle's triangles in list order, four particles side by side (for particles 4g..4g+3,
    // entries m_FanStart[g] .. m_FanStart[g + 1], lane by lane, the shorter fans padded with the
    // zero row after the triangles), so that a normal sums its triangles in the order the list
    // gives without a chain of read-add-writes through memory; rebuilt whenever the triangles are.
    dynamic_array<uint32_t> m_FanStart;
    dynamic_array<uint32_t> m_FanTriangles;
    dynamic_array<float> m_TriangleNormals; // x, y, z, 0 per triangle, then a zero row
    dynamic_array<float> m_NormalLanes;     // the normals, x then y then z rows padded to four
    bool m_FansBuilt = false;
    uint8_t* m_OutputVertices = nullptr;
    uint8_t* m_OutputNormals = nullptr;
    int32_t m_OutputStride = 0;
    float m_FadeWeight = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = 0.1f;
    int32_t m_SuspendCount = 0;
    bool m_PutToSleep = false;
    bool m_WakeOnUpdate = false;
    bool m_ResetParticles = true;
    bool m_HasPinnedParticles = false;
    Vector3f m_LastRootPosition{0.0f, 0.0f, 0.0f};
    BehaviourListNode m_LateNode;
};

// Before the cloth scene goes, every cloth in it lets go of its kit cloth (Destroy).
void ReleaseClothsOfScene(PxScene& scene);
