// A cart driven over a sloped terrain with trees for 300 fixed steps ends in the same pose bit
// for bit whether the kit steps with no worker or with three, and again when the run is repeated:
// its wheels' suspension rays and its body meet the height field and the tree colliders.
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainManager.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
class TerrainWheelDeterminismThreadsTest : public PhysicsStepFixture
{
protected:
    void SetUp() override
    {
        m_HadScheduler = JobSchedulerExists();
        if (m_HadScheduler)
            DestroyJobScheduler();
    }
    void TearDown() override
    {
        if (!m_HadScheduler && JobSchedulerExists())
            DestroyJobScheduler();
        if (m_HadScheduler && !JobSchedulerExists())
            CreateJobScheduler();
    }

    std::vector<float> Run(int workers)
    {
        CreateJobScheduler(workers);
        PhysicsStepFixture::SetUp();
        const bool ownModule = GetPhysicsModule() == nullptr;
        if (ownModule)
            CreatePhysicsModule();
        auto terrains = std::make_unique<TerrainManager>();
        SetTerrainManager(terrains.get());
        auto* data = static_cast<TerrainData*>(
            Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        data->Reset();

        std::vector<float> state = Scene(*data);

        // The colliders go before their data, the data (and its height field) before the kit.
        for (auto it = m_ActivatedObjects.rbegin(); it != m_ActivatedObjects.rend(); ++it)
            if (LiveObject(*it) != nullptr)
                static_cast<GameObject*>(PPtrDereference(*it))->Deactivate(0);
        m_ActivatedObjects.clear();
        DestroySingleObject(data);
        SetTerrainManager(nullptr);
        terrains.reset();
        if (ownModule)
            DestroyPhysicsModule();
        PhysicsStepFixture::TearDown();
        DestroyJobScheduler();
        return state;
    }

    // 33 x 33 samples a metre apart rising along x (about 7 m over the field), with a bump, and
    // 16 trees of a box and a capsule in the cart's way.
    std::vector<float> Scene(TerrainData& data)
    {
        Heightmap& map = data.GetHeightmap();
        map.SetResolution(33, 33, 1);
        map.SetScale(Vector3f(1.0f, 8.0f, 1.0f)); // per sample; 8 m the full height
        std::vector<int16_t>& heights = map.GetHeights();
        heights.resize(33 * 33);
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
            {
                const int bump = (x - 12) * (x - 12) + (z - 16) * (z - 16) < 9 ? 1500 : 0;
                heights[size_t(x) * 33 + size_t(z)] = int16_t(x * 900 + bump);
            }
        map.GetPrecomputedError().assign(5, 0.0f);
        map.GetMinMaxPatchHeights().assign(10, 0.0f);
        map.SetLayoutValid(true);

        GameObject& tree = MakeGameObject("Tree");
        AddTo<BoxCollider>(tree).SetSize(Vector3f(0.6f, 3.0f, 0.6f));
        AddTo<CapsuleCollider>(tree);
        tree.SetActiveInternal(true);
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(tree.GetInstanceID());
        data.GetTreeDatabase().GetTreePrototypes().assign(1, prototype);
        auto& instances = data.GetTreeDatabase().GetInstances();
        for (int i = 0; i < 16; ++i)
        {
            TreeInstance instance;
            instance.position = Vector3f(0.1f + 0.05f * float(i % 4), 0.0f, 0.42f + 0.05f * float(i / 4));
            instance.widthScale = 1.0f;
            instance.heightScale = 1.0f;
            instances.push_back(instance);
        }

        GameObject& terrain = MakeGameObject("Terrain");
        auto& collider = AddTo<TerrainCollider>(terrain);
        collider.SetTerrainData(&data);
        ActivateObject(terrain);
        EXPECT_NE(collider.GetShape(), nullptr);
        EXPECT_FALSE(collider.GetTreeActors().empty());

        GameObject& cart = MakeGameObject("Cart");
        Rigidbody& body = AddTo<Rigidbody>(cart);
        body.SetMass(100.0f);
        AddTo<BoxCollider>(cart).SetSize(Vector3f(1.0f, 0.4f, 2.0f));
        cart.GetTransform().SetPosition(Vector3f(20.0f, 7.0f, 16.0f));
        for (int i = 0; i < 4; ++i)
        {
            GameObject& child = MakeGameObject("Wheel");
            AddTo<WheelCollider>(child).SetRadius(0.3f);
            child.GetTransform().SetLocalPosition(
                Vector3f((i & 1) ? 0.5f : -0.5f, 0.0f, (i & 2) ? 1.0f : -1.0f));
            Attach(child, cart);
            ActivateObject(child);
        }
        ActivateObject(cart);
        // down the slope towards the bump and the trees
        body.SetVelocity(Vector3f(-3.0f, 0.0f, 0.3f));

        SettleClock();
        std::vector<float> state;
        for (int step = 0; step < 300; ++step)
        {
            EXPECT_EQ(RunFrame(double(TimeManager::kDefaultFixedTimestep)), 1) << step;
            const PxTransform pose = body.GetActor()->getGlobalPose();
            state.insert(state.end(), {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w});
        }
        return state;
    }

    bool m_HadScheduler = false;
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST_F(TerrainWheelDeterminismThreadsTest, CartOverTerrainAndTreesMatchesBitForBitWithAndWithoutWorkers)
{
    const std::vector<float> first = Run(0);
    const std::vector<float> threaded = Run(3);
    const std::vector<float> again = Run(0);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(SameBits(first, threaded));
    EXPECT_TRUE(SameBits(first, again));
    // The cart rolled down the slope and stayed on the terrain, above its surface.
    const float x = first[first.size() - 7], y = first[first.size() - 6];
    EXPECT_LT(x, 18.0f);
    EXPECT_GT(y, x * 900.0f * 8.0f / 32766.0f - 0.5f);
}
