// The physics wrappers as scripts call them: the 3D raycasts against a started physics kit (too
// short a direction finds nothing and clears a stale collider; hits carry the collider's typed
// wrapper), the first scene's ramp through RaycastAll, the 2D raycasts' no-hit forms, and the
// 2D hit record's rigidbody and transform over live, dead and missing colliders.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

// Named, so the folder's batched test sources keep their own helpers apart.
namespace PhysicsApiTesting
{
namespace fs = std::filesystem;
using OrvexEngine::Ref;

ScriptingClassPtr PhysicsApiClassForClassID(int classID)
{
    switch (classID)
    {
    case 1:
        return Managed::ClassOf<OrvexEngine::GameObject>();
    case 4:
        return Managed::ClassOf<OrvexEngine::Transform>();
    case BoxCollider::kClassID:
        return Managed::ClassOf<OrvexEngine::BoxCollider>();
    case Collider::kClassID:
    case MeshCollider::kClassID:
        return Managed::ClassOf<OrvexEngine::Collider>();
    case Component::kClassID:
        return Managed::ClassOf<OrvexEngine::Component>();
    case Rigidbody2D::kClassID:
        return Managed::ClassOf<OrvexEngine::Rigidbody2D>();
    case BoxCollider2D::kClassID:
    case Collider2D::kClassID:
        return Managed::ClassOf<OrvexEngine::Collider2D>();
    default:
        return nullptr;
    }
}

class PhysicsApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            InitializeComponentRules();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterGameObjectInternalCalls();
        RegisterPhysicsInternalCalls();
        RegisterPhysics2DInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &PhysicsApiClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        PhysicsManager::InitializePhysics();
        m_Manager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    }
    void TearDown() override
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = InstanceIDExists(*it) ? PPtrDereference(*it) : nullptr)
                DestroyObjectChecked(object, false);
        m_Roots.clear();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
        PhysicsManager::CleanupPhysics();
        SetScriptingManagerHooks(nullptr);
    }

    GameObject& MakeBox(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "BoxCollider", nullptr);
        m_Roots.push_back(gameObject->GetInstanceID());
        gameObject->GetComponent<Transform>().SetPosition(position);
        return *gameObject;
    }
    GameObject& MakeEmpty(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    template <class T> static T* Wrap(Object& object) { return static_cast<T*>(ScriptingWrapperFor(&object)); }

    PhysicsManager* m_Manager = nullptr;
    std::vector<int> m_Roots;
};

struct ShortDirection
{
    const char* name;
    OrvexEngine::Vector3 direction;
};

TEST_F(PhysicsApiTest, TooShortADirectionFindsNothingAndLeavesTheColliderNull)
{
    GameObject& box = MakeBox("Box", Vector3f(0, 0, 5));
    const OrvexEngine::Vector3 origin(0, 0, 0);
    const ShortDirection cases[] = {{"zero", {0, 0, 0}}, {"1e-5", {0, 0, 1e-5f}}};
    for (const ShortDirection& c : cases)
    {
        OrvexEngine::RaycastHit hit{};
        // Stale contents of the script's value: the native clears the collider first.
        hit.m_Collider = Wrap<OrvexEngine::Collider>(*box.QueryComponent<BoxCollider>());
        EXPECT_FALSE(OrvexEngine::Physics::Raycast(origin, c.direction, hit, 100.0f, -1)) << c.name;
        EXPECT_EQ(hit.m_Collider.Get(), nullptr) << c.name;
        Managed::Array<OrvexEngine::RaycastHit>* all =
            OrvexEngine::Physics::RaycastAll(origin, c.direction, 100.0f, -1);
        // Without a script manager the array class is unknown: the call answers null then.
        if (all != nullptr)
            EXPECT_EQ(all->m_Length, 0) << c.name;
    }

    // The same ray with a length hits the box, and the collider comes back typed.
    OrvexEngine::RaycastHit hit{};
    ASSERT_TRUE(OrvexEngine::Physics::Raycast(OrvexEngine::Ray(origin, {0, 0, 2}), hit, 100.0f, -1));
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-3f);
    ASSERT_TRUE(hit.get_collider());
    EXPECT_EQ(Managed::ObjectGetClass(hit.get_collider().Get()), Managed::ClassOf<OrvexEngine::BoxCollider>());
    EXPECT_EQ(hit.get_collider()->GetInstanceID(), box.QueryComponent<BoxCollider>()->GetInstanceID());
    // Past maxDistance, or on another layer, nothing.
    EXPECT_FALSE(OrvexEngine::Physics::Raycast(origin, {0, 0, 1}, hit, 4.0f, -1));
    EXPECT_FALSE(OrvexEngine::Physics::Raycast(origin, {0, 0, 1}, hit, 100.0f, int32_t(0xFFFFFFFEu)));
}

TEST_F(PhysicsApiTest, ColliderMembersReachTheirNatives)
{
    GameObject& gameObject = MakeBox("Box", Vector3f(0, 0, 5));
    auto* box = Wrap<OrvexEngine::BoxCollider>(*gameObject.QueryComponent<BoxCollider>());
    ASSERT_NE(box, nullptr);
    box->set_center({0, 1, 0});
    const OrvexEngine::Vector3 center = box->get_center();
    EXPECT_EQ(center.y, 1.0f);
    EXPECT_EQ(box->get_size().x, 1.0f);
    // The world bounds are (-0.5, 0.5, 4.5) to (0.5, 1.5, 5.5).
    const OrvexEngine::Vector3 nearest = box->ClosestPointOnBounds({3, 0, 5});
    EXPECT_NEAR(nearest.x, 0.5f, 1e-4f);
    EXPECT_NEAR(nearest.y, 0.5f, 1e-4f);
    EXPECT_NEAR(nearest.z, 5.0f, 1e-4f);
    box->set_enabled(false);
    OrvexEngine::RaycastHit hit{};
    EXPECT_FALSE(OrvexEngine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100.0f, -1));
    // A destroyed collider's members still reach the native, which refuses them.
    DestroyObjectChecked(&gameObject, false);
    const Raised raised = CatchRaise([box] { box->get_center(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

// --- 2D

TEST_F(PhysicsApiTest, TwoDimensionalRaysFindNothingYet)
{
    OrvexEngine::RaycastHit2D hit = OrvexEngine::Physics2D::Raycast({0, 0}, {1, 0}, 10.0f, -1);
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
    EXPECT_EQ(hit.get_fraction(), 0.0f);
    EXPECT_EQ(hit.get_transform().Get(), nullptr);
    // The script manager gives the array its class; without one RaycastAll answers null.
    Managed::Array<OrvexEngine::RaycastHit2D>* all = OrvexEngine::Physics2D::RaycastAll({0, 0}, {1, 0}, 10.0f, -1);
    if (all != nullptr)
        EXPECT_EQ(all->m_Length, 0);
}

// With the 2D world running the natives answer from it: the nearest hit with the collider's
// script object, every hit in order, and the collider's body (null without one).
TEST_F(PhysicsApiTest, TwoDimensionalRaysAndBodiesAnswerFromTheWorld)
{
    CreatePhysics2DModule();
    Physics2DSettings::InitializeClass();
    GameObject* near = CreateGameObject("Near 2D", 1, 0, "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
    GameObject* far = CreateGameObject("Far 2D", 1, 0, "Transform", "BoxCollider2D", nullptr);
    m_Roots.push_back(near->GetInstanceID());
    m_Roots.push_back(far->GetInstanceID());
    near->GetComponent<Transform>().SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    far->GetComponent<Transform>().SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    auto* nearCollider = near->QueryComponent<BoxCollider2D>();
    auto* farCollider = far->QueryComponent<BoxCollider2D>();
    ASSERT_NE(nearCollider, nullptr);
    ASSERT_FALSE(nearCollider->GetFixtures().empty());

    OrvexEngine::RaycastHit2D hit = OrvexEngine::Physics2D::Raycast({0, 0}, {1, 0}, 10.0f, -1);
    EXPECT_EQ(hit.get_collider().Get(), ScriptingWrapperFor(nearCollider));
    EXPECT_NEAR(hit.get_fraction(), 0.25f, 1e-5f);
    // The array takes its class from the script manager, which this fixture does not load.
    if (Managed::Array<OrvexEngine::RaycastHit2D>* all =
            OrvexEngine::Physics2D::RaycastAll({0, 0}, {1, 0}, 10.0f, -1))
    {
        ASSERT_EQ(all->m_Length, 2);
        EXPECT_EQ((*all)[0].get_collider().Get(), ScriptingWrapperFor(nearCollider));
        EXPECT_EQ((*all)[1].get_collider().Get(), ScriptingWrapperFor(farCollider));
    }

    EXPECT_EQ(Wrap<OrvexEngine::Collider2D>(*nearCollider)->get_attachedRigidbody().Get(),
              ScriptingWrapperFor(near->QueryComponent<Rigidbody2D>()));
    EXPECT_EQ(Wrap<OrvexEngine::Collider2D>(*farCollider)->get_attachedRigidbody().Get(), nullptr);

    for (int32_t id : m_Roots)
        if (Object* object = InstanceIDExists(id) ? PPtrDereference(id) : nullptr)
            DestroyObjectChecked(object, false);
    m_Roots.clear();
    Physics2DSettings::CleanupClass();
    DestroyPhysics2DModule();
}

// The attached-body native answers what the test sets, so the record's choices show.
ScriptingObjectPtr g_AttachedBody = nullptr;
ScriptingObjectPtr AnswerAttachedBody(ScriptingObjectPtr)
{
    return g_AttachedBody;
}

InternalCallSlotBase* FindSlot(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::string(slot->GetText()) == text)
            return slot;
    return nullptr;
}

class RaycastHit2DTest : public PhysicsApiTest
{
protected:
    void SetUp() override
    {
        PhysicsApiTest::SetUp();
        m_Slot = FindSlot("OrvexEngine.Collider2D::get_attachedRigidbody()");
        ASSERT_NE(m_Slot, nullptr);
        m_Previous = m_Slot->Exchange(reinterpret_cast<InternalCallFunction>(&AnswerAttachedBody));
        g_AttachedBody = nullptr;
    }
    void TearDown() override
    {
        if (m_Slot != nullptr)
            m_Slot->Exchange(m_Previous);
        g_AttachedBody = nullptr;
        PhysicsApiTest::TearDown();
    }

    // A wrapper of `klass` bound to the transform of a new game object (the 2D colliders and
    // bodies have no natives yet; the record only asks them for their transforms).
    template <class T> T* BoundTo(const char* name, GameObject*& gameObject)
    {
        gameObject = &MakeEmpty(name);
        ScriptingObjectPtr wrapper = ScriptingObjectNew(Managed::ClassOf<T>());
        EXPECT_EQ(BindScriptingObject(wrapper, &gameObject->GetComponent<Transform>()), wrapper);
        return static_cast<T*>(wrapper);
    }

    InternalCallSlotBase* m_Slot = nullptr;
    InternalCallFunction m_Previous = nullptr;
};

TEST_F(RaycastHit2DTest, RigidbodyAndTransformFollowTheLiveObjects)
{
    GameObject* colliderObject = nullptr;
    GameObject* bodyObject = nullptr;
    auto* collider = BoundTo<OrvexEngine::Collider2D>("Collider", colliderObject);
    auto* body = BoundTo<OrvexEngine::Rigidbody2D>("Body", bodyObject);
    const int32_t colliderTransform = colliderObject->GetComponent<Transform>().GetInstanceID();
    const int32_t bodyTransform = bodyObject->GetComponent<Transform>().GetInstanceID();

    OrvexEngine::RaycastHit2D hit{};
    // No collider: nothing, and the body is not even asked for.
    g_AttachedBody = body;
    EXPECT_EQ(hit.get_rigidbody().Get(), nullptr);
    EXPECT_EQ(hit.get_transform().Get(), nullptr);

    hit.m_Collider = collider;
    // A collider without body: its own transform.
    g_AttachedBody = nullptr;
    EXPECT_FALSE(hit.get_rigidbody());
    ASSERT_TRUE(hit.get_transform());
    EXPECT_EQ(hit.get_transform()->GetInstanceID(), colliderTransform);
    // With a live body the body's transform wins.
    g_AttachedBody = body;
    ASSERT_TRUE(hit.get_rigidbody());
    ASSERT_TRUE(hit.get_transform());
    EXPECT_EQ(hit.get_transform()->GetInstanceID(), bodyTransform);
    // A dead body falls back to the collider's transform.
    DestroyObjectChecked(bodyObject, false);
    EXPECT_FALSE(hit.get_rigidbody());
    ASSERT_TRUE(hit.get_transform());
    EXPECT_EQ(hit.get_transform()->GetInstanceID(), colliderTransform);
    // A dead collider gives neither, whatever its body.
    g_AttachedBody = body;
    DestroyObjectChecked(colliderObject, false);
    EXPECT_EQ(hit.get_rigidbody().Get(), nullptr);
    EXPECT_EQ(hit.get_transform().Get(), nullptr);
}

// --- the first scene

fs::path SampleSources()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "PlayerData" / "Sources";
}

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

TEST_F(PhysicsApiTest, RaycastAllDownThroughTheProbeScenesRampHitsTheRampAndTheGround)
{
    EnsureDataBuilderClassesRegistered();
    // The mesh colliders take their kit meshes through the module, made before the files and
    // released after them.
    struct ModuleScope
    {
        ModuleScope() { CreatePhysicsModule(); }
        ~ModuleScope() { DestroyPhysicsModule(); }
    } module;
    // The builder asks a loaded script manager for the script classes; another test's manager
    // would not know the game's.
    Object* previousScripts = ManagerPtrByIndex(kManagerIndexMonoManager);
    SetManagerPtrByIndex(kManagerIndexMonoManager, nullptr);
    const std::vector<UInt8> sharedBytes = BuildSampleFile("sharedassets0.assets.json");
    const std::vector<UInt8> mainBytes = BuildSampleFile("mainData.json");
    const std::vector<UInt8> sceneBytes = BuildSampleFile("level2.json");
    ASSERT_FALSE(sharedBytes.empty());
    ASSERT_FALSE(mainBytes.empty());
    ASSERT_FALSE(sceneBytes.empty());
    LoadedFile shared(sharedBytes);
    ASSERT_TRUE(shared.Ok());
    LoadedFile mainData(mainBytes, {&shared});
    ASSERT_TRUE(mainData.Ok());
    // The probe scene's level holds the ramp and the ground.
    LoadedFile probeScene(sceneBytes, {&shared});
    ASSERT_TRUE(probeScene.Ok());
    // The sample's own physics settings, as the player starts them.
    auto* physics = dynamic_cast<PhysicsManager*>(mainData.At(9));
    ASSERT_NE(physics, nullptr);
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, physics);
    physics->AfterLoad(3);
    // The scene without the scripts, which need a script manager; the ground's surface comes with
    // the shared assets.
    auto* surface = dynamic_cast<PhysicMaterial*>(shared.At(100000));
    ASSERT_NE(surface, nullptr);
    AfterLoadQueue queue(kMemBaseObject);
    queue.Add(*surface);
    std::vector<GameObject*> gameObjects;
    std::vector<Object*> bodies;
    for (const auto& [path, object] : probeScene.Objects())
    {
        if (path < 210 || object == nullptr || object->GetClassID() == 114)
            continue;
        queue.Add(*object);
        if (auto* gameObject = dynamic_cast<GameObject*>(object))
            gameObjects.push_back(gameObject);
        if (object->IsDerivedFromClassID(Rigidbody::kClassID))
            bodies.push_back(object);
    }
    queue.AfterLoadAllSorted();

    // The sample's script manager gives the hit records their class and the colliders theirs.
    MonoManager* scripts = nullptr;
    for (const auto& [path, object] : mainData.Objects())
        if (auto* manager = dynamic_cast<MonoManager*>(object))
            scripts = manager;
    ASSERT_NE(scripts, nullptr);
    scripts->AfterLoad(0);
    SetManagerPtrByIndex(kManagerIndexMonoManager, scripts);

    // Straight down through the ramp's middle (at (1.5, 0, 0.5), 1 x 1 x 2, rising along z).
    Managed::Array<OrvexEngine::RaycastHit>* all =
        OrvexEngine::Physics::RaycastAll(OrvexEngine::Ray({1.5f, 5.0f, 0.5f}, {0, -1, 0}), 100.0f, -1);
    std::vector<std::string> names;
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < all->m_Length; ++i)
    {
        Ref<OrvexEngine::Collider> collider = (*all)[i].get_collider();
        ASSERT_TRUE(collider) << i;
        names.push_back(Managed::StringToUTF8(collider->get_gameObject()->get_name()));
        EXPECT_GT((*all)[i].get_distance(), 0.0f);
        EXPECT_LT((*all)[i].get_point().y, 5.0f);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ground", "Ramp"}));

    // The closest hit is the ramp's top face, above the ground's top at y 0.
    OrvexEngine::RaycastHit hit{};
    ASSERT_TRUE(OrvexEngine::Physics::Raycast({1.5f, 5.0f, 0.5f}, {0, -1, 0}, hit, 100.0f, -1));
    EXPECT_EQ(Managed::StringToUTF8(hit.get_collider()->get_gameObject()->get_name()), "Ramp");
    EXPECT_GT(hit.get_point().y, 0.0f);

    // Shapes and actors go before the files free their objects (which runs no destroy step).
    for (GameObject* gameObject : gameObjects)
        gameObject->Deactivate(0);
    for (Object* body : bodies)
        static_cast<Rigidbody*>(body)->PrepareForDestroy();
    if (auto* rampMesh = shared.At(1001))
        rampMesh->PrepareForDestroy();
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    SetManagerPtrByIndex(kManagerIndexMonoManager, previousScripts);
}
} // namespace PhysicsApiTesting
