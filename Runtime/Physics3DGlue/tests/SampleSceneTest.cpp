// The sample's probe scene as the player loads it: the built "mainData", "level2" (the probe scene)
// and "sharedassets0.assets" read back, the physics manager started from its settings, then the
// scene's objects through the
// after-load queue in the level load's order. The kit scene then holds the ground, the crate, the
// drop floor, the pickup zone (a trigger), the pusher's stop, the cart's floor and the ramp (its mesh's baked
// triangles, so nothing is cooked at load) as static actors and the drop box, the pendulum, the
// pusher and the cart (one four-wheel vehicle) as dynamic actors, where the data puts them.
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/HingeJoint.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

fs::path SampleSources()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" / "Sources";
}

// One sample source built the way the data folder's build builds it.
std::vector<UInt8> BuildSampleFile(const char* source)
{
    std::ifstream in(SampleSources() / source);
    std::stringstream text;
    text << in.rdbuf();
    DataBuildOptions options;
    options.sourceFolder = SampleSources().string();
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(BuildSerializedFileFromJson(text.str(), source, options, bytes, error)) << source << ": " << error;
    return bytes;
}

struct ExpectedActor
{
    const char* name;
    bool dynamic;
    bool trigger;
    PxVec3 position;
    PxVec3 halfExtents;
};

class SampleSceneTest : public PhysicsKitTest
{
};

TEST_F(SampleSceneTest, FirstSceneGetsSevenStaticActorsAndFourDynamicAtTheirPoses)
{
    EnsureDataBuilderClassesRegistered();
    const std::vector<UInt8> sharedBytes = BuildSampleFile("sharedassets0.assets.json");
    const std::vector<UInt8> mainBytes = BuildSampleFile("mainData.json");
    const std::vector<UInt8> sceneBytes = BuildSampleFile("level2.json");
    ASSERT_FALSE(sharedBytes.empty());
    ASSERT_FALSE(mainBytes.empty());
    ASSERT_FALSE(sceneBytes.empty());
    // The builder leaves no log callback behind: capture again.
    m_Log = std::make_unique<PhysicsLogCapture>();
    StartKit();
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
    CreatePhysicsModule();
    const uint32_t cookedBefore = PhysicsModule::GetCookCount();
    {
        LoadedFile shared(sharedBytes);
        ASSERT_TRUE(shared.Ok());
        LoadedFile mainData(mainBytes, {&shared});
        ASSERT_TRUE(mainData.Ok());
        LoadedFile probeScene(sceneBytes, {&shared});
        ASSERT_TRUE(probeScene.Ok());
        auto* physics = dynamic_cast<PhysicsManager*>(mainData.At(9));
        ASSERT_NE(physics, nullptr);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, physics);
        // Reading the boot script's component without the scripting runtime has its own words.
        PhysicsLogCapture::Entries().clear();
        physics->AfterLoad(3);

        // The scene: every object after the level managers but the boot script, which needs the
        // scripting runtime; the ground's surface comes with the shared assets.
        auto* surface = dynamic_cast<PhysicMaterial*>(shared.At(100000));
        ASSERT_NE(surface, nullptr);
        AfterLoadQueue queue(kMemBaseObject);
        queue.Add(*surface);
        std::vector<GameObject*> gameObjects;
        std::vector<Rigidbody*> bodies;
        for (const auto& [path, object] : probeScene.Objects())
        {
            if (path < 210 || object == nullptr || object->GetClassID() == 114)
                continue;
            queue.Add(*object);
            if (auto* gameObject = dynamic_cast<GameObject*>(object))
                gameObjects.push_back(gameObject);
            if (auto* body = dynamic_cast<Rigidbody*>(object))
                bodies.push_back(body);
        }
        queue.AfterLoadAllSorted();
        for (const PhysicsLogCapture::Entry& entry : PhysicsLogCapture::Entries())
            ADD_FAILURE() << "logged: " << entry.message;

        PxScene* scene = GetPhysicsScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), 7u);
        EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 4u);

        // Static actors sit at their box's centre in the world, the body at its Transform.
        const ExpectedActor expected[] = {
            {"Crate", false, false, PxVec3(-1.0f, 0.5f, 0.0f), PxVec3(0.5f, 0.5f, 0.5f)},
            {"Ground", false, false, PxVec3(0.0f, -0.05f, 0.0f), PxVec3(5.0f, 0.05f, 5.0f)},
            {"Drop Floor", false, false, PxVec3(20.0f, -0.5f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f)},
            {"Drop Box", true, false, PxVec3(20.0f, 3.0f, 0.0f), PxVec3(0.5f, 0.5f, 0.5f)},
            {"Pickup Zone", false, true, PxVec3(20.0f, 1.5f, 0.0f), PxVec3(1.0f, 0.25f, 1.0f)},
            {"Pusher", true, false, PxVec3(18.5f, 0.5f, 1.5f), PxVec3(0.5f, 0.5f, 0.5f)},
            {"Stop", false, false, PxVec3(21.5f, 0.5f, 1.5f), PxVec3(0.25f, 0.5f, 0.5f)},
            {"Cart Floor", false, false, PxVec3(40.0f, 0.0f, 0.0f), PxVec3(2.0f, 0.5f, 2.0f)},
            {"Cart", true, false, PxVec3(40.0f, 1.5f, 0.0f), PxVec3(0.5f, 0.2f, 1.0f)},
        };
        for (const ExpectedActor& e : expected)
        {
            BoxCollider* box = nullptr;
            for (GameObject* gameObject : gameObjects)
                if (std::string(gameObject->GetName()) == e.name)
                    box = gameObject->QueryComponent<BoxCollider>();
            ASSERT_NE(box, nullptr) << e.name;
            ASSERT_NE(box->GetShape(), nullptr) << e.name;
            PxRigidActor* actor = box->GetShape()->getActor();
            ASSERT_NE(actor, nullptr) << e.name;
            EXPECT_EQ(actor->getScene(), scene) << e.name;
            EXPECT_EQ(actor->getType(), e.dynamic ? PxActorType::eRIGID_DYNAMIC : PxActorType::eRIGID_STATIC) << e.name;
            const PxTransform pose = actor->getGlobalPose();
            EXPECT_NEAR(pose.p.x, e.position.x, 1e-6f) << e.name;
            EXPECT_NEAR(pose.p.y, e.position.y, 1e-6f) << e.name;
            EXPECT_NEAR(pose.p.z, e.position.z, 1e-6f) << e.name;
            EXPECT_EQ(pose.q, PxQuat(0.0f, 0.0f, 0.0f, 1.0f)) << e.name;
            EXPECT_EQ((box->GetShape()->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0, e.trigger) << e.name;
            PxBoxGeometry geometry;
            ASSERT_TRUE(box->GetShape()->getBoxGeometry(geometry)) << e.name;
            EXPECT_NEAR(geometry.halfExtents.x, e.halfExtents.x, 1e-6f) << e.name;
            EXPECT_NEAR(geometry.halfExtents.y, e.halfExtents.y, 1e-6f) << e.name;
            EXPECT_NEAR(geometry.halfExtents.z, e.halfExtents.z, 1e-6f) << e.name;
            // Only the ground names a surface; the others take the default one.
            PxMaterial* material = nullptr;
            ASSERT_EQ(box->GetShape()->getMaterials(&material, 1), 1u) << e.name;
            EXPECT_EQ(material, std::string(e.name) == "Ground" ? surface->GetKitMaterial() : GetDefaultKitMaterial())
                << e.name;
        }
        // The drop box, the pendulum, the pusher and the cart on its four wheels.
        ASSERT_EQ(bodies.size(), 4u);
        for (Rigidbody* body : bodies)
        {
            const bool cart = std::string(body->GetGameObject().GetName()) == "Cart";
            EXPECT_FLOAT_EQ(body->GetMass(), cart ? 100.0f : 1.0f);
            EXPECT_FALSE(body->GetIsKinematic());
            if (cart)
            {
                ASSERT_NE(body->GetVehicle(), nullptr);
                EXPECT_EQ(body->GetVehicle()->getNbWheels(), 4u);
            }
        }
        // The pendulum hangs from the world by its hinge, its anchor 1 above its centre.
        HingeJoint* hinge = nullptr;
        for (GameObject* gameObject : gameObjects)
            if (std::string(gameObject->GetName()) == "Pendulum")
                hinge = gameObject->QueryComponent<HingeJoint>();
        ASSERT_NE(hinge, nullptr);
        ASSERT_NE(hinge->GetKitJoint(), nullptr);
        EXPECT_NEAR(hinge->GetConnectedAnchor().x, 25.0f, 1e-5f);
        EXPECT_NEAR(hinge->GetConnectedAnchor().y, 3.0f, 1e-5f);
        EXPECT_NE(surface->GetKitMaterial(), nullptr);
        EXPECT_FLOAT_EQ(surface->GetKitMaterial()->getDynamicFriction(), 0.4f);

        // The ramp collides through the triangles baked into its mesh: shared, never cooked here.
        MeshCollider* ramp = nullptr;
        for (GameObject* gameObject : gameObjects)
            if (std::string(gameObject->GetName()) == "Ramp")
                ramp = gameObject->QueryComponent<MeshCollider>();
        ASSERT_NE(ramp, nullptr);
        ASSERT_NE(ramp->GetShape(), nullptr);
        EXPECT_TRUE(ramp->UsesSharedMesh());
        auto* rampMesh = dynamic_cast<Mesh*>(shared.At(1001));
        ASSERT_NE(rampMesh, nullptr);
        PxTriangleMeshGeometry rampGeometry;
        ASSERT_TRUE(ramp->GetShape()->getTriangleMeshGeometry(rampGeometry));
        EXPECT_EQ(rampGeometry.triangleMesh, ToKitTriangleMesh(rampMesh->GetPhysicsData().triangleMesh));
        EXPECT_EQ(PhysicsModule::GetCookCount(), cookedBefore);

        // Shapes and actors go before the files free their objects (which runs no destroy step).
        for (GameObject* gameObject : gameObjects)
            gameObject->Deactivate(0);
        for (Rigidbody* body : bodies)
            body->PrepareForDestroy();
        // The mesh's kit meshes go with its destroy step.
        rampMesh->PrepareForDestroy();
        EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), 0u);
        EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 0u);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    }
    DestroyPhysicsModule();
}
} // namespace
