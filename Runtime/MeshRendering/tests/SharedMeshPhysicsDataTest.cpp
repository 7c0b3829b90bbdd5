/*
 * Checks when SharedMeshPhysicsData builds, keeps and releases the two physics meshes of one mesh.
 * FakePhysics is installed as the global module and logs the requests, while FakeMesh supplies the
 * usage flags that decide what is built up front. Each test then compares the log with the handles
 * held in m_Data, which starts out fresh with the fixture.
 */
#include "Runtime/MeshRendering/SharedMeshPhysicsData.h"
#include "Runtime/MeshRendering/tests/NullPhysicsModule.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Hands out distinct handles in call order, or null while m_Fail is set.
class FakePhysics : public NullPhysicsModule
{
public:
    struct Call
    {
        int32_t kind;
        int32_t transformFlags;
        bool identity;
    };
    PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource&, int32_t kind, const Matrix4x4f& matrix,
                                   int32_t transformFlags) override
    {
        // Compares all 16 elements exactly, which suits an identity that was set and not computed.
        Matrix4x4f identity;
        identity.SetIdentity();
        bool isIdentity = true;
        for (int i = 0; i < 16; ++i)
            isIdentity = isIdentity && matrix[i] == identity[i];
        // Logged before the failure check, so a refused request counts as a call too. The retry
        // test relies on this.
        m_Calls.push_back({kind, transformFlags, isIdentity});
        if (m_Fail)
            return nullptr;
        // The first call gets &m_Handles[0], the second &m_Handles[1], so up to 16 calls give
        // distinct addresses. A failed call uses up its slot. The handles are compared and not
        // read through.
        return reinterpret_cast<PhysicsMesh*>(&m_Handles[m_Calls.size() - 1]);
    }
    PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t, const void*, size_t) override { return nullptr; }
    // Both release methods share one list, so the order between the two kinds can be checked.
    void ReleaseTriangleMesh(PhysicsMesh* mesh) override { m_Released.push_back(mesh); }
    void ReleaseConvexMesh(PhysicsMesh* mesh) override { m_Released.push_back(mesh); }
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const Call& c : m_Calls)
            kinds.push_back(c.kind);
        return kinds;
    }

    bool m_Fail = false;
    std::vector<PhysicsMesh*> m_Released;
    std::vector<Call> m_Calls;
    char m_Handles[16] = {};
};

// Has flags but no geometry, which is enough because FakePhysics ignores the source it is given.
class FakeMesh : public IPhysicsMeshSource
{
public:
    explicit FakeMesh(int32_t flags) : m_Flags(flags) {}
    int32_t GetMeshUsageFlags() const override { return m_Flags; }
    int32_t m_Flags;
};

class SharedMeshPhysicsDataTest : public ::testing::Test
{
protected:
    // The getters take no module argument and find it through this global, so it must be set
    // before them and cleared before m_Physics is destroyed.
    void SetUp() override { SetPhysicsModule(&m_Physics); }
    void TearDown() override { SetPhysicsModule(nullptr); }

    FakePhysics m_Physics;
    SharedMeshPhysicsData m_Data;
};

TEST_F(SharedMeshPhysicsDataTest, UsageFlagsSixBuildBothTriangleFirst)
{
    FakeMesh mesh(6);
    SharedMeshPhysicsData::CreateRequestedMeshes(m_Data, mesh);
    EXPECT_EQ(m_Physics.Kinds(), (std::vector<int32_t>{kPhysicsTriangleMesh, kPhysicsConvexMesh}));
    for (const auto& call : m_Physics.m_Calls)
    {
        EXPECT_EQ(call.transformFlags, 0);
        EXPECT_TRUE(call.identity);
    }
    EXPECT_NE(m_Data.triangleMesh, nullptr);
    EXPECT_NE(m_Data.convexMesh, nullptr);
    EXPECT_NE(m_Data.triangleMesh, m_Data.convexMesh);
    // Built once: the getters answer the same handles without asking again.
    EXPECT_EQ(SharedMeshPhysicsData::GetTriangleMesh(m_Data, mesh), m_Data.triangleMesh);
    EXPECT_EQ(SharedMeshPhysicsData::GetConvexMesh(m_Data, mesh), m_Data.convexMesh);
    EXPECT_EQ(m_Physics.m_Calls.size(), 2u);
}

// With flags 0 nothing is built up front, but the flags do not forbid a build: asking for the
// convex mesh makes that one and leaves the triangle mesh null.
TEST_F(SharedMeshPhysicsDataTest, UsageFlagsZeroBuildNothingUntilAsked)
{
    FakeMesh mesh(0);
    SharedMeshPhysicsData::CreateRequestedMeshes(m_Data, mesh);
    EXPECT_TRUE(m_Physics.m_Calls.empty());
    EXPECT_NE(SharedMeshPhysicsData::GetConvexMesh(m_Data, mesh), nullptr);
    EXPECT_EQ(m_Physics.Kinds(), std::vector<int32_t>{kPhysicsConvexMesh});
    EXPECT_EQ(m_Data.triangleMesh, nullptr);
}

// A failure is not remembered. The first request fails and the second succeeds, while the third is
// answered from m_Data, so the log ends at 2 calls.
TEST_F(SharedMeshPhysicsDataTest, FailedBuildAnswersNullAndTheNextCallAsksAgain)
{
    FakeMesh mesh(0);
    m_Physics.m_Fail = true;
    EXPECT_EQ(SharedMeshPhysicsData::GetTriangleMesh(m_Data, mesh), nullptr);
    EXPECT_EQ(m_Data.triangleMesh, nullptr);
    m_Physics.m_Fail = false;
    PhysicsMesh* built = SharedMeshPhysicsData::GetTriangleMesh(m_Data, mesh);
    EXPECT_NE(built, nullptr);
    EXPECT_EQ(SharedMeshPhysicsData::GetTriangleMesh(m_Data, mesh), built);
    EXPECT_EQ(m_Physics.m_Calls.size(), 2u);
}

TEST_F(SharedMeshPhysicsDataTest, BakedHandlesStay)
{
    FakeMesh mesh(6);
    // The address of a local stands in for a handle made from baked data, distinct from the
    // handles FakePhysics gives out.
    char baked = 0;
    m_Data.convexMesh = reinterpret_cast<PhysicsMesh*>(&baked);
    // Flags 6 ask for both kinds, but a handle that is already set is left alone, so one request
    // for the triangle mesh is all that reaches the module.
    SharedMeshPhysicsData::CreateRequestedMeshes(m_Data, mesh);
    EXPECT_EQ(m_Physics.Kinds(), std::vector<int32_t>{kPhysicsTriangleMesh});
    EXPECT_EQ(m_Data.convexMesh, reinterpret_cast<PhysicsMesh*>(&baked));
    EXPECT_EQ(SharedMeshPhysicsData::GetConvexMesh(m_Data, mesh), reinterpret_cast<PhysicsMesh*>(&baked));
}

TEST_F(SharedMeshPhysicsDataTest, WithoutAPhysicsModuleHandlesStayNull)
{
    // Undoes SetUp. Without a module both the build up front and the getter must end with null and
    // not call through it.
    SetPhysicsModule(nullptr);
    FakeMesh mesh(6);
    SharedMeshPhysicsData::CreateRequestedMeshes(m_Data, mesh);
    EXPECT_EQ(SharedMeshPhysicsData::GetTriangleMesh(m_Data, mesh), nullptr);
    EXPECT_EQ(m_Data.convexMesh, nullptr);
}
TEST_F(SharedMeshPhysicsDataTest, ReleaseFreesTriangleFirstAndMarkDirtyNeedsAHandle)
{
    FakeMesh mesh(6);
    // With no handle built there is nothing that could be out of date, so the mark is ignored.
    // After the build the same call sets geometryChanged to 1.
    SharedMeshPhysicsData::MarkDirty(m_Data);
    EXPECT_EQ(m_Data.geometryChanged, 0);
    SharedMeshPhysicsData::CreateRequestedMeshes(m_Data, mesh);
    // Copied before Release, which sets both members to null, so that the order of the releases
    // can still be compared.
    PhysicsMesh* triangle = m_Data.triangleMesh;
    PhysicsMesh* convex = m_Data.convexMesh;
    SharedMeshPhysicsData::MarkDirty(m_Data);
    EXPECT_EQ(m_Data.geometryChanged, 1);
    SharedMeshPhysicsData::Release(m_Data);
    EXPECT_EQ(m_Physics.m_Released, (std::vector<PhysicsMesh*>{triangle, convex}));
    EXPECT_EQ(m_Data.triangleMesh, nullptr);
    EXPECT_EQ(m_Data.convexMesh, nullptr);
}
} // namespace
