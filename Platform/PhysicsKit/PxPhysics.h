#pragma once
// The physics object: tolerance scale, materials, actors and scenes; the optional modules,
// extensions and the cooking object that the host starts beside it.

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstdint>
#include <vector>

class PxPhysics;
class PxScene;
class PxInputStream;
class PxOutputStream;
class PxConvexMesh;
class PxTriangleMesh;
class PxHeightField;
struct PxHeightFieldDesc;
class PxRigidStatic;
class PxRigidDynamic;
class PxCloth;
class PxClothFabric;
struct PxClothParticle;
struct PxSceneDesc;

class PxMaterial : public PxBase
{
public:
    void release() override;
    void setStaticFriction(float value) { m_StaticFriction = value; }
    void setDynamicFriction(float value) { m_DynamicFriction = value; }
    void setRestitution(float value) { m_Restitution = value; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    void setFlag(PxMaterialFlag::Enum flag, bool value) { m_Flags = value ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    void setFlags(uint16_t flags) { m_Flags = flags; }
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    uint16_t getFlags() const { return m_Flags; }
    void* userData = nullptr;

    // Kit-internal: made by PxPhysics::createMaterial.
    PxMaterial(PxPhysics& owner, float staticFriction, float dynamicFriction, float restitution)
        : m_Owner(&owner), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }

private:
    PxPhysics* m_Owner;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
    uint16_t m_Flags = 0;
};

class PxPhysics : public PxBase
{
public:
    static constexpr uint32_t kMaxMaterials = 65535;

    // Releases what is still alive under it (scenes, materials), then itself.
    void release() override;
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    PxFoundation& getFoundation() const { return *m_Foundation; }

    // Null when the description is not valid (no dispatcher or filter shader).
    PxScene* createScene(const PxSceneDesc& desc);
    uint32_t getNbScenes() const { return uint32_t(m_Scenes.size()); }

    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    // A cloth of the fabric's particles (PxCloth.h); null without particles.
    PxCloth* createCloth(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles,
                         uint32_t flags);

    // Null past the live-material limit.
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const { return uint32_t(m_Materials.size()); }
    // Copies up to bufferSize live materials from startIndex, in creation order; answers the count.
    uint32_t getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    // Meshes from cooked bytes. Bytes of another version, with counts that do not fit, indices
    // out of range or cut short are refused: null and an invalid-parameter error.
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    // Null (an invalid-parameter error) for fewer than 2 x 2 samples, another format or no samples.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc);

    // Kit-internal bookkeeping.
    void detachScene(PxScene* scene);
    void detachMaterial(PxMaterial* material);

    // Kit-internal: made by PxCreateBasePhysics.
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(&foundation), m_Scale(scale) {}

private:

    PxFoundation* m_Foundation;
    PxTolerancesScale m_Scale;
    std::vector<PxScene*> m_Scenes;
    std::vector<PxMaterial*> m_Materials;
};

// Null for another version, without a foundation, while another physics object exists, or on a
// test device failure. Allocation tracking and profiling are not offered: the arguments are kept
// for the callers' sake.
PxPhysics* PxCreateBasePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                               bool trackOutstandingAllocations = false, void* profileZoneManager = nullptr);
// The live physics object, or null.
PxPhysics* PxGetPhysics();

// Optional modules: accepted; cloth is always there (PxCloth.h), the others have nothing behind them.
void PxRegisterArticulations(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);
void PxRegisterCloth(PxPhysics& physics);
void PxRegisterParticles(PxPhysics& physics);

// The extensions (mass helpers, joint creators). False on a test device failure.
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
bool PxExtensionsInitialized();
// The extensions' filter shader: every pair collides; a pair with a trigger reports its touches.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              uint32_t constantBlockSize);

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale) : scale(scale) {}
    int targetPlatform = 0;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    PxTolerancesScale scale;
    uint32_t meshPreprocessParams = 0;
    float meshWeldTolerance = 0.0f;
    int meshCookingHint = 0;
    float meshSizePerformanceTradeOff = 0.55f;
};

// The cooking object; meshes are cooked through it in a byte format of the kit's own.
struct PxConvexMeshDesc;
struct PxTriangleMeshDesc;

class PxCooking : public PxBase
{
public:
    void release() override;
    // Meshes made straight into the physics object; null for an empty or out-of-range description.
    PxConvexMesh* createConvexMesh(const PxConvexMeshDesc& desc) const;
    PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc) const;
    // Cooks into the stream; false (an invalid-parameter error) when the description does not
    // cook. A hull keeps at most the vertex limit (256 at most) of its points and needs 4 that
    // are not coplanar; a triangle mesh's indices must lie below its point count, its
    // degenerate triangles are dropped and eFLIPNORMALS reverses every triangle's winding.
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const;
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const;
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }

    // Kit-internal: made by PxCreateCooking.
    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}

private:
    PxCookingParams m_Params;
};

// Null for another version or on a test device failure.
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
