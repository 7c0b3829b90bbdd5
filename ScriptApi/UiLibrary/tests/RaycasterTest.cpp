// The physics raycasters over stand-in queries: 3D hits appended nearest first with running
// indices and the nearest hit's world position; depth and mask with and without a camera; the 2D
// hit's renderer sorting.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/PhysicsRaycaster.h"

#include <gtest/gtest.h>

namespace
{
using namespace UiEventTest;

// Stands in for the 3D physics query and ignores the ray, the distance and the mask. The distances
// come unsorted (5, 2, 9), so a raycaster that kept the query's order would fail. Each point's z
// equals its distance, which lets a test tell from a world position which hit it came from.
Managed::Array<OrvexEngine::RaycastHit>* ThreeHits(OrvexEngine::Ray, float, int32_t)
{
    auto* hits = static_cast<Managed::Array<OrvexEngine::RaycastHit>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::RaycastHit>(), 3));
    const float distances[3] = {5.0f, 2.0f, 9.0f};
    for (int i = 0; i < 3; ++i)
    {
        OrvexEngine::RaycastHit& hit = (*hits)[i];
        hit = OrvexEngine::RaycastHit{};
        hit.m_Distance = distances[i];
        hit.m_Point = OrvexEngine::Vector3(0.0f, 0.0f, distances[i]);
        hit.m_Normal = OrvexEngine::Vector3(0.0f, 0.0f, -1.0f);
    }
    return hits;
}

// The object SpriteObject reports as hit. The hook is a plain function pointer and can't capture
// anything, so a test passes its object through this static and must set it before it raycasts.
OrvexEngine::GameObject* s_Sprite = nullptr;

// Stands in for the 2D query with a single hit that carries just a point. The object hit is
// supplied separately, by SpriteObject.
Managed::Array<OrvexEngine::RaycastHit2D>* OneHit2D(OrvexEngine::Vector2, OrvexEngine::Vector2, float, int32_t)
{
    auto* hits = static_cast<Managed::Array<OrvexEngine::RaycastHit2D>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::RaycastHit2D>(), 1));
    (*hits)[0] = OrvexEngine::RaycastHit2D{};
    (*hits)[0].m_Point = OrvexEngine::Vector2(1.0f, 2.0f);
    return hits;
}

Ref<OrvexEngine::GameObject> SpriteObject(const OrvexEngine::RaycastHit2D&)
{
    return s_Sprite;
}

class RaycasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Ui = std::make_unique<UiWorld>();
        RegisterCameraInternalCalls();
        RegisterRendererInternalCalls();
    }
    void TearDown() override
    {
        OrvexEngine::EventSystems::PhysicsRaycaster::s_RaycastAll = nullptr;
        OrvexEngine::EventSystems::Physics2DRaycaster::s_RaycastAll2D = nullptr;
        OrvexEngine::EventSystems::Physics2DRaycaster::s_HitObject = nullptr;
        for (::GameObject* made : m_Made)
            DestroyObjectChecked(made, false);
        m_Ui.reset();
    }
    // A game object with a camera of that depth and a raycaster of class T.
    template <typename T>
    T* CameraWithRaycaster(float depth)
    {
        ::GameObject* host = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        // Recorded at once, so that TearDown destroys the object even when a fatal assertion ends
        // the test early.
        m_Made.push_back(host);
        static_cast<::Camera*>(host->QueryComponentExactClass(::Camera::kClassID))->SetDepth(depth);
        return m_Ui->Add<T>(*host);
    }
    std::unique_ptr<UiWorld> m_Ui;
    // Native objects created outside the UI world's own helper. TearDown destroys them before it
    // resets the world, so a test that calls CreateGameObject has to add its object here.
    std::vector<::GameObject*> m_Made;
};

TEST_F(RaycasterTest, HitsAreAppendedNearestFirstWithRunningIndices)
{
    using OrvexEngine::EventSystems::PhysicsRaycaster;
    PhysicsRaycaster* raycaster = CameraWithRaycaster<PhysicsRaycaster>(0.0f);
    PhysicsRaycaster::s_RaycastAll = &ThreeHits;
    auto* results = static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    // A result already in the list, as if left by another raycaster. The new hits must go behind
    // it, and their indices must count on from the list's size: 1, 2, 3 rather than 0, 1, 2.
    RaycastResult earlier{};
    Managed::ListAdd(results, &earlier);
    PointerEventData* data = PointerEventData::New(nullptr);
    // Called through the base class with the raycaster as an argument; the hits that arrive show
    // that the derived class's raycast ran.
    BaseRaycaster::Raycast(raycaster, data, results);
    ASSERT_EQ(results->m_Size, 4);
    const float distances[3] = {2.0f, 5.0f, 9.0f};
    for (int i = 0; i < 3; ++i)
    {
        const RaycastResult& r = RaycastResultAt(results, i + 1);
        EXPECT_EQ(r.distance, distances[i]);
        EXPECT_EQ(r.index, float(i + 1));
        EXPECT_EQ(r.module.Get(), raycaster);
        EXPECT_EQ(r.depth, 0);
    }
    // The event data takes the nearest hit, at distance 2, and not the first one the query
    // returned, at 5.
    EXPECT_EQ(data->worldPosition.z, 2.0f);
    EXPECT_EQ(data->worldNormal.z, -1.0f);
}

TEST_F(RaycasterTest, DepthTruncatesTheCameraDepthAndWithoutACameraIsTheLargestWithAllLayers)
{
    using OrvexEngine::EventSystems::PhysicsRaycaster;
    PhysicsRaycaster* onCamera = CameraWithRaycaster<PhysicsRaycaster>(-1.5f);
    // Truncation goes toward zero: -1.5 gives -1, where rounding down would give -2.
    EXPECT_EQ(onCamera->get_depth(), -1);
    ::GameObject& bare = m_Ui->Native("NoCamera");
    PhysicsRaycaster* without = m_Ui->Add<PhysicsRaycaster>(bare);
    // A main camera in the process would stand in the way of the case without a camera, so these
    // checks run only when there is none.
    if (!Ref<OrvexEngine::Camera>(OrvexEngine::Camera::get_main()))
    {
        // 16777215 is 2^24 - 1; the mask of -1 below has every bit set.
        EXPECT_EQ(without->get_depth(), 16777215);
        EXPECT_EQ(without->get_finalEventMask(), -1);
        // No camera: nothing is appended.
        auto* results = static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
        // The query would return three hits if it were used, so an empty list is due to the
        // missing camera and not to a missing query.
        PhysicsRaycaster::s_RaycastAll = &ThreeHits;
        BaseRaycaster::Raycast(without, PointerEventData::New(nullptr), results);
        EXPECT_EQ(results->m_Size, 0);
    }
}

TEST_F(RaycasterTest, A2DHitTakesTheSortingOfTheHitObjectsRenderer)
{
    using OrvexEngine::EventSystems::Physics2DRaycaster;
    Physics2DRaycaster* raycaster = CameraWithRaycaster<Physics2DRaycaster>(0.0f);
    ::GameObject* sprite = CreateGameObject("Sprite", 1, 0, "Transform", "SpriteRenderer", nullptr);
    m_Made.push_back(sprite);
    // 212 is the class ID of the sprite renderer created above. The cast to the base class gives
    // access to the sorting setters.
    auto* renderer = dynamic_cast<::Renderer*>(sprite->QueryComponentExactClass(212));
    ASSERT_NE(renderer, nullptr);
    renderer->SetSortingLayerID(7);
    renderer->SetSortingOrder(3);
    s_Sprite = UiWorld::Wrap(*sprite);
    Physics2DRaycaster::s_RaycastAll2D = &OneHit2D;
    Physics2DRaycaster::s_HitObject = &SpriteObject;
    auto* results = static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    PointerEventData* data = PointerEventData::New(nullptr);
    BaseRaycaster::Raycast(raycaster, data, results);
    ASSERT_EQ(results->m_Size, 1);
    EXPECT_EQ(RaycastResultAt(results, 0).sortingLayer, renderer->GetSortingLayerID());
    // The literal is checked besides the getter, so a layer ID altered on its way into the
    // renderer would also be noticed.
    EXPECT_EQ(RaycastResultAt(results, 0).sortingLayer, 7);
    EXPECT_EQ(RaycastResultAt(results, 0).sortingOrder, 3);
    EXPECT_EQ(data->worldPosition.x, 1.0f);
    EXPECT_EQ(data->worldPosition.y, 2.0f);
}

// Only a sprite renderer sorts a 2D hit: a mesh renderer's sorting leaves 0 and 0.
TEST_F(RaycasterTest, A2DHitOnAnotherRendererHasNoSorting)
{
    using OrvexEngine::EventSystems::Physics2DRaycaster;
    Physics2DRaycaster* raycaster = CameraWithRaycaster<Physics2DRaycaster>(0.0f);
    ::GameObject* box = CreateGameObject("Box", 1, 0, "Transform", "MeshRenderer", nullptr);
    m_Made.push_back(box);
    auto* renderer = dynamic_cast<::Renderer*>(box->QueryComponentExactClass(23));
    ASSERT_NE(renderer, nullptr);
    // Values other than zero on purpose: the zeros expected below then show that this renderer was
    // passed over, not that it had nothing to give.
    renderer->SetSortingLayerID(7);
    renderer->SetSortingOrder(3);
    s_Sprite = UiWorld::Wrap(*box);
    Physics2DRaycaster::s_RaycastAll2D = &OneHit2D;
    Physics2DRaycaster::s_HitObject = &SpriteObject;
    auto* results = static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    BaseRaycaster::Raycast(raycaster, PointerEventData::New(nullptr), results);
    ASSERT_EQ(results->m_Size, 1);
    // The hit itself still counts and names the box; it just carries no sorting.
    EXPECT_EQ(RaycastResultAt(results, 0).m_GameObject.Get(), s_Sprite);
    EXPECT_EQ(RaycastResultAt(results, 0).sortingLayer, 0);
    EXPECT_EQ(RaycastResultAt(results, 0).sortingOrder, 0);
}
} // namespace
