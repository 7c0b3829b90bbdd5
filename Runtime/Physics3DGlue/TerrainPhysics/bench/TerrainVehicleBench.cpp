// One fixed step through the physics manager (PhysicsManager::Simulate) of 16 carts, each a
// Rigidbody with a box and four wheel colliders, on a hilly 129 x 129 terrain collider, against
// the same world with the wheels disabled (no vehicles: the step skips the vehicle update and the
// carts rest on their boxes, whose contacts with the hills then cost more than the wheels did).
// Every 100 steps the carts go back to their start, in both, and no cart is let sleep, so both
// keep stepping the same mix of falling, rolling and resting bodies. The vehicle update alone on
// the settled world gives the step's share of it: step / (step - update) is the step against the
// same step without the update.

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/Physics3DGlue/bench/PhysicsBenchEngine.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kLevels = 3; // 16 << 3 + 1 = 129 samples a side
constexpr int kSide = (16 << kLevels) + 1;
constexpr int kCarts = 16;
constexpr int kStepsPerDrop = 100;
const Vector3f kTerrainScale(1.0f, 8.0f, 1.0f); // a metre a sample, 8 m the full height

Vector3f CartStart(int i)
{
    return Vector3f(16.0f + 28.0f * float(i % 4), 6.0f, 16.0f + 28.0f * float(i / 4));
}

TerrainData* MakeHillyTerrainData()
{
    auto* data = static_cast<TerrainData*>(
        Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(kSide, kSide, kLevels);
    map.SetScale(kTerrainScale);
    std::vector<int16_t>& heights = map.GetHeights();
    heights.resize(size_t(kSide) * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            heights[size_t(x) * kSide + size_t(z)] =
                int16_t(8000.0f + 6000.0f * std::sin(float(x) * 0.09f) * std::cos(float(z) * 0.07f));
    size_t patches = 0;
    for (int k = 0; k <= kLevels; ++k)
        patches += size_t(1) << (2 * (kLevels - k));
    map.GetPrecomputedError().assign(patches, 0.0f);
    map.GetMinMaxPatchHeights().assign(2 * patches, 0.5f);
    map.SetLayoutValid(true);
    return data;
}

enum class CartRun
{
    kStepWithVehicles,
    kStepWithoutVehicles,
    kVehicleUpdateAlone,
};

void RunCartSteps(benchmark::State& state, CartRun run)
{
    const bool withVehicles = run != CartRun::kStepWithoutVehicles;
    EnsurePhysicsBenchEngine();
    const bool ownModule = GetPhysicsModule() == nullptr;
    if (ownModule)
        CreatePhysicsModule();
    PhysicsManager::InitializePhysics();
    auto* manager = static_cast<PhysicsManager*>(
        Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, manager);
    auto terrains = std::make_unique<TerrainManager>();
    SetTerrainManager(terrains.get());

    std::vector<GameObject*> made;
    auto make = [&made](const char* name) -> GameObject&
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        made.push_back(gameObject);
        return *gameObject;
    };
    TerrainData* data = MakeHillyTerrainData();
    {
        GameObject& terrain = make("Terrain");
        auto* collider = static_cast<TerrainCollider*>(
            AddComponentChecked(terrain, TerrainCollider::kClassID, nullptr, nullptr, nullptr));
        collider->SetTerrainData(data);
    }
    std::vector<Rigidbody*> carts;
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < kCarts; ++i)
    {
        GameObject& cart = make("Cart");
        cart.GetTransform().SetPosition(CartStart(i));
        auto* box = static_cast<BoxCollider*>(
            AddComponentChecked(cart, BoxCollider::kClassID, nullptr, nullptr, nullptr));
        box->SetSize(Vector3f(1.0f, 0.4f, 2.0f));
        auto* body = static_cast<Rigidbody*>(
            AddComponentChecked(cart, Rigidbody::kClassID, nullptr, nullptr, nullptr));
        body->SetMass(100.0f);
        carts.push_back(body);
        for (int w = 0; w < 4; ++w)
        {
            GameObject& wheel = make("Wheel");
            wheel.GetTransform().SetParent(&cart.GetTransform());
            wheel.GetTransform().SetLocalPosition(
                Vector3f((w & 1) ? 0.5f : -0.5f, 0.0f, (w & 2) ? 1.0f : -1.0f));
            auto* collider = static_cast<WheelCollider*>(
                AddComponentChecked(wheel, WheelCollider::kClassID, nullptr, nullptr, nullptr));
            collider->SetRadius(0.3f);
            wheels.push_back(collider);
        }
    }
    if (!withVehicles)
        for (WheelCollider* wheel : wheels)
            wheel->SetEnabled(false);
    if (manager->GetVehicleCount() != (withVehicles ? uint32_t(kCarts) : 0u))
        state.SkipWithError("the carts' vehicles are not as asked");

    int step = 0;
    if (run == CartRun::kVehicleUpdateAlone)
    {
        for (int i = 0; i < 50; ++i)
            manager->Simulate();
        for (auto _ : state)
            manager->UpdateVehicles(0.02f);
    }
    else
    {
        for (auto _ : state)
        {
            if (step % kStepsPerDrop == 0)
            {
                state.PauseTiming();
                for (int i = 0; i < kCarts; ++i)
                {
                    Rigidbody& body = *carts[size_t(i)];
                    body.SetPosition(CartStart(i));
                    body.SetRotation(Quaternionf::identity());
                    body.SetVelocity(Vector3f(1.5f, 0.0f, 0.5f));
                    body.SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
                    body.WakeUp();
                }
                state.ResumeTiming();
            }
            // every cart stays awake, in both worlds, so that resting carts are stepped too
            for (Rigidbody* body : carts)
                body->WakeUp();
            manager->Simulate();
            ++step;
        }
    }
    benchmark::DoNotOptimize(carts[0]->GetActor()->getGlobalPose());

    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectChecked(*it, false);
    DestroySingleObject(data);
    SetTerrainManager(nullptr);
    terrains.reset();
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
    DestroySingleObject(manager);
    PhysicsManager::CleanupPhysics();
    if (ownModule)
        DestroyPhysicsModule();
}

void BM_CartsOnTerrainWithVehicles(benchmark::State& state)
{
    RunCartSteps(state, CartRun::kStepWithVehicles);
}
BENCHMARK(BM_CartsOnTerrainWithVehicles)->Unit(benchmark::kMicrosecond);

void BM_CartsOnTerrainWithoutVehicles(benchmark::State& state)
{
    RunCartSteps(state, CartRun::kStepWithoutVehicles);
}
BENCHMARK(BM_CartsOnTerrainWithoutVehicles)->Unit(benchmark::kMicrosecond);

void BM_CartsOnTerrainVehicleUpdateAlone(benchmark::State& state)
{
    RunCartSteps(state, CartRun::kVehicleUpdateAlone);
}
BENCHMARK(BM_CartsOnTerrainVehicleUpdateAlone)->Unit(benchmark::kMicrosecond);
} // namespace
