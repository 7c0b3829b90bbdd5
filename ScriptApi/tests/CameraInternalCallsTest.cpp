// The Camera internal calls: every name with its calling form, the fields they read and write, the
// pixel rectangle against the window, the camera enumeration (with a camera queued while cameras
// render), the main camera and the mouse raycast through a stand-in raycast interface.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Self = ScriptingObjectPtr;
using FloatGetter = float(Self);
using IntGetter = int32_t(Self);
using RectCall = void(Self, Rectf*);
using RaycastCall = Self(Self, Ray*, float, int32_t);
using GetAllCamerasCall = int32_t(ScriptingArrayPtr);

// The tag under which get_main finds a camera in these tests. MakeCamera's default of 0 leaves the
// game object's tag alone, so such a camera is not picked as main.
constexpr uint16_t kMainCameraTagForTests = 5;

// Builds the full name, so "get_depth" becomes "OrvexEngine.Camera::get_depth", and gives the
// registered function back as a pointer of the requested signature. Most tests call the result
// straight away without a null check; the resolving test is where a missing name shows up as a
// plain failure.
template <typename Signature> Signature* CameraCall(const char* method)
{
    return ResolveInternalCall<Signature>((std::string("OrvexEngine.Camera::") + method).c_str());
}

// Filled once by the fixture's SetUp. The engineImage hook is a lambda without captures, so it has
// to read the image from namespace scope.
ScriptingImagePtr g_CameraCallsImage = nullptr;

// Tells the wrapper code which managed class stands for a native class. Cameras and game objects
// are the two kinds these tests wrap; any other class ID, a Transform's for example, gives null.
ScriptingClassPtr CameraCallsClassForClassID(int classID)
{
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    if (classID == Camera::kClassID)
        return Managed::ClassOf<OrvexEngine::Camera>();
    return nullptr;
}

// Records each query; answers a hit on its game object when told to.
class RecordingRaycast : public IRaycast
{
public:
    // Holds the arguments by value, so a test can still inspect them after the internal call and
    // its temporary ray are gone.
    struct Query
    {
        Ray ray;
        float distance;
        uint32_t layerMask;
    };
    uint32_t CastSegments(const dynamic_array<SegmentCast>&, SegmentCastHit*, uint32_t, bool) override { return 0; }
    // Records before looking at m_Hit, so misses are counted as well as hits. An empty m_Queries
    // therefore proves that the internal call gave up before asking the interface at all.
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) override
    {
        m_Queries.push_back({ray, distance, layerMask});
        if (!m_Hit)
            return false;
        hit.m_Distance = 1.0f;
        return true;
    }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    // Ignores the hit record and returns whatever the test set. With m_Hit true and m_HitObject
    // null this plays a hit that belongs to no game object.
    GameObject* GetHitGameObject(const RaycastHit&) override { return m_HitObject; }

    std::vector<Query> m_Queries;
    bool m_Hit = false;
    // Not owned: it points at an object the test created and listed in m_Roots, and TearDown
    // destroys it from there.
    GameObject* m_HitObject = nullptr;
};

// The 2D world's picking as the camera's 2D mouse ray calls it.
class RecordingPhysics2D : public IPhysics2D
{
public:
    // Same record as the 3D one, except that this interface takes its layer mask as a signed int.
    struct Query
    {
        Ray ray;
        float distance;
        int layerMask;
    };
    void FixedStep() override {}
    void InterpolateBodies() override {}
    Managed::ObjectHeader* CreateCollision2D(const ContactRecord2D&) override { return nullptr; }
    // Follows the 3D recorder's pattern: the query is stored first and the answer chosen
    // afterwards, so a test can count misses too.
    bool RayIntersectFirst(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit) override
    {
        m_Queries.push_back({ray, distance, layerMask});
        if (!m_Hit)
            return false;
        hit.distance = 1.0f;
        return true;
    }
    GameObject* GetHitGameObject(const RaycastHit2D&) override { return m_HitObject; }

    std::vector<Query> m_Queries;
    bool m_Hit = false;
    GameObject* m_HitObject = nullptr;
};

// A render-manager entry with a target texture that is no Camera: its render runs the test's
// checks while cameras render (when changes to the lists are queued).
class OffscreenProbe : public RenderManagerCamera
{
public:
    int32_t GetInstanceID() const override { return 0; }
    float GetDepth() const override { return 0.0f; }
    bool HasTargetTexture() const override { return true; }
    bool IsEnabled() const override { return true; }
    void Cull(CullResults&) override {}
    void Render(CullResults&, GlobalShaderState&, uint32_t) override
    {
        // The callback is optional, and calling an empty std::function would throw
        // std::bad_function_call.
        if (m_OnRender)
            m_OnRender();
    }
    Rectf GetNormalizedViewportRect() const override { return Rectf(0, 0, 1, 1); }
    void SetNormalizedViewportRect(const Rectf&) override {}
    void ResetCachedMatrices() override {}
    Rectf ComputePixelRect() const override { return Rectf(0, 0, 1, 1); }
    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f::identity; }
    void SetProjectionMatrix(const Matrix4x4f&) override {}
    bool GetOrthographic() const override { return false; }

    std::function<void()> m_OnRender;
};

// Sets up the engine classes, the Camera calls, the hooks and a window of known size, and cleans
// up the objects a test makes. Tests put each root object's instance ID in m_Roots, which
// MakeCamera does by itself; an object created directly must be added by hand.
class CameraInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static runs its initialiser once per process, so the class
        // registrations happen for the first test that gets here and are skipped by later ones.
        // The steps below it run for each test, because TearDown undoes the hooks and the window.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            InitializeComponentRules();
            RegisterScriptApiClasses();
            g_CameraCallsImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterCameraInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &CameraCallsClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_CameraCallsImage; };
        SetScriptingManagerHooks(&hooks);
        // The render manager is shared by the whole process, so its window is saved here and put
        // back in TearDown. The 200 by 100 size keeps the expected viewport fractions simple.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
    }
    void TearDown() override
    {
        // The installed interfaces are locals of the test body, which has already returned when
        // TearDown runs. They are unset first so that nothing during the destruction below can
        // call into them.
        SetPhysicsRaycastInterface(nullptr);
        SetPhysics2DModule(nullptr);
        // Destroys in reverse order of creation. The ID is checked before it is dereferenced, so
        // an object that is already gone is skipped. The hooks are still installed at this point
        // and are removed last.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = InstanceIDExists(*it) ? PPtrDereference(*it) : nullptr)
                DestroyObjectChecked(object, false);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetScriptingManagerHooks(nullptr);
    }

    // Creates a game object with a Transform and a Camera and returns the camera. The reference
    // stays owned by the engine and is valid until TearDown destroys the game object. The enabled
    // state is always set explicitly, so a test does not depend on the component's default.
    Camera& MakeCamera(const char* name, bool enabled = true, uint16_t tag = 0)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "Camera", nullptr);
        m_Roots.push_back(gameObject->GetInstanceID());
        if (tag != 0)
            gameObject->SetTag(tag);
        Camera* camera = static_cast<Camera*>(gameObject->QueryComponentExactClass(Camera::kClassID));
        EXPECT_NE(camera, nullptr);
        camera->SetEnabled(enabled);
        return *camera;
    }
    // The callback tests compare these pointers directly, which relies on one native object giving
    // the same wrapper each time it is asked for.
    static Self Wrap(Object* object) { return ScriptingWrapperFor(object); }
    static ScriptingArrayPtr CameraArray(int length)
    {
        return ScriptingArrayNew(Managed::ClassOf<OrvexEngine::Camera>(), length);
    }
    // Returns null both for an empty slot and for a wrapper that has no native object. Where a
    // test must know that the slot itself was nulled, it reads the element directly instead.
    static Object* NativeAt(ScriptingArrayPtr array, int index)
    {
        Self element = ScriptingArrayGetElement(array, index);
        return element != nullptr ? static_cast<Object*>(GetCachedNativePointer(element)) : nullptr;
    }

    Rectf m_SavedWindow;
    // Instance IDs rather than pointers, so TearDown can tell whether an object still exists
    // without touching its memory.
    std::vector<int> m_Roots;
};
} // namespace

// Only resolves the names and calls none of them. The signatures document the calling forms that
// the other tests use.
TEST_F(CameraInternalCallsTest, AllTwentyOneResolveWithTheirCallingForms)
{
    EXPECT_NE(CameraCall<FloatGetter>("get_nearClipPlane"), nullptr);
    EXPECT_NE(CameraCall<FloatGetter>("get_farClipPlane"), nullptr);
    EXPECT_NE(CameraCall<void(Self, float)>("set_farClipPlane"), nullptr);
    EXPECT_NE(CameraCall<FloatGetter>("get_depth"), nullptr);
    EXPECT_NE(CameraCall<IntGetter>("get_cullingMask"), nullptr);
    EXPECT_NE(CameraCall<void(Self, int32_t)>("set_cullingMask"), nullptr);
    EXPECT_NE(CameraCall<IntGetter>("get_eventMask"), nullptr);
    EXPECT_NE(CameraCall<IntGetter>("get_clearFlags"), nullptr);
    EXPECT_NE(CameraCall<IntGetter>("get_depthTextureMode"), nullptr);
    EXPECT_NE(CameraCall<void(Self, int32_t)>("set_depthTextureMode"), nullptr);
    EXPECT_NE(CameraCall<void(Self, ColorRGBAf*)>("INTERNAL_set_backgroundColor"), nullptr);
    EXPECT_NE(CameraCall<RectCall>("INTERNAL_get_pixelRect"), nullptr);
    EXPECT_NE(CameraCall<RectCall>("INTERNAL_set_pixelRect"), nullptr);
    EXPECT_NE(CameraCall<Self(Self)>("get_targetTexture"), nullptr);
    // Here the result comes back through the first pointer, ahead of the camera. The INTERNAL_get_
    // form differs: INTERNAL_get_pixelRect takes the camera first and writes through the argument
    // after it.
    EXPECT_NE(CameraCall<void(Vector3f*, Self, Vector3f*)>("INTERNAL_CALL_ScreenToViewportPoint"), nullptr);
    EXPECT_NE(CameraCall<void(Ray*, Self, Vector3f*)>("INTERNAL_CALL_ScreenPointToRay"), nullptr);
    EXPECT_NE(CameraCall<Self()>("get_main"), nullptr);
    EXPECT_NE(CameraCall<int32_t()>("get_allCamerasCount"), nullptr);
    EXPECT_NE(CameraCall<GetAllCamerasCall>("GetAllCameras"), nullptr);
    EXPECT_NE(CameraCall<RaycastCall>("INTERNAL_CALL_RaycastTry"), nullptr);
    EXPECT_NE(CameraCall<RaycastCall>("INTERNAL_CALL_RaycastTry2D"), nullptr);
}

TEST_F(CameraInternalCallsTest, FieldsReadAndWriteThroughTheCamera)
{
    Camera& camera = MakeCamera("Fields");
    Self self = Wrap(&camera);
    // These values go in through the native setters because the test reads them back through
    // getters alone; the clip plane, culling mask and depth texture mode further down also go
    // through their script setters.
    camera.SetNear(0.5f);
    camera.SetDepth(3.0f);
    camera.SetEventMask(0x0Fu);
    camera.SetClearFlags(kCameraClearDepth);

    EXPECT_EQ(CameraCall<FloatGetter>("get_nearClipPlane")(self), 0.5f);
    // The setter is checked against the native field first and the getter afterwards, so two
    // errors that cancel out in a round trip would still be seen.
    CameraCall<void(Self, float)>("set_farClipPlane")(self, 250.0f);
    EXPECT_EQ(camera.GetFar(), 250.0f);
    EXPECT_EQ(CameraCall<FloatGetter>("get_farClipPlane")(self), 250.0f);
    EXPECT_EQ(CameraCall<FloatGetter>("get_depth")(self), 3.0f);
    // Uses the top bit on purpose. The script side passes a signed number, here -2147483647, and
    // the native mask must hold the same bits, 0x80000001, with nothing clamped or lost on the
    // way.
    CameraCall<void(Self, int32_t)>("set_cullingMask")(self, int32_t(0x80000001u));
    EXPECT_EQ(camera.GetCullingMask(), 0x80000001u);
    EXPECT_EQ(CameraCall<IntGetter>("get_cullingMask")(self), int32_t(0x80000001u));
    EXPECT_EQ(CameraCall<IntGetter>("get_eventMask")(self), 0x0F);
    EXPECT_EQ(CameraCall<IntGetter>("get_clearFlags")(self), int32_t(kCameraClearDepth));
    CameraCall<void(Self, int32_t)>("set_depthTextureMode")(self, 3);
    EXPECT_EQ(camera.GetDepthTextureMode(), 3u);
    EXPECT_EQ(CameraCall<IntGetter>("get_depthTextureMode")(self), 3);
    // The four channels all differ, so finding 0.5 in green means that the channels were not
    // shifted or swapped with it.
    ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    CameraCall<void(Self, ColorRGBAf*)>("INTERNAL_set_backgroundColor")(self, &color);
    EXPECT_EQ(camera.GetBackgroundColor().g, 0.5f);
    // A camera without a target texture gives null rather than an empty wrapper.
    EXPECT_EQ(CameraCall<Self(Self)>("get_targetTexture")(self), nullptr);

    // A wrapper without its camera raises with an empty message.
    const Raised raised = CatchRaise([] { CameraCall<FloatGetter>("get_depth")(nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
}

TEST_F(CameraInternalCallsTest, PixelRectAndScreenPointsUseTheWindow)
{
    Camera& camera = MakeCamera("Pixels");
    Self self = Wrap(&camera);
    // In a 200 by 100 window this rectangle becomes x 50/200 = 0.25, y 25/100 = 0.25, width
    // 100/200 = 0.5 and height 50/100 = 0.5. These fractions are exact in binary, so the way back
    // gives exactly the same pixels and plain equality works.
    Rectf rect(50, 25, 100, 50);
    CameraCall<RectCall>("INTERNAL_set_pixelRect")(self, &rect);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    Rectf read;
    CameraCall<RectCall>("INTERNAL_get_pixelRect")(self, &read);
    EXPECT_EQ(read, rect);

    // The point is the centre of the window and also of the camera's rectangle, which spans 50 to
    // 150 by 25 to 75, so x and y become 0.5. The z of 7 is no screen position and must come
    // through unchanged.
    Vector3f screen(100, 50, 7), viewport;
    CameraCall<void(Vector3f*, Self, Vector3f*)>("INTERNAL_CALL_ScreenToViewportPoint")(&viewport, self, &screen);
    EXPECT_FLOAT_EQ(viewport.x, 0.5f);
    EXPECT_FLOAT_EQ(viewport.y, 0.5f);
    EXPECT_EQ(viewport.z, 7.0f);

    // A perspective camera at the origin looks down +z: the centre's ray goes straight ahead, and
    // any other point's ray is the camera's own for its x and y (z is not passed).
    Ray ray{};
    CameraCall<void(Ray*, Self, Vector3f*)>("INTERNAL_CALL_ScreenPointToRay")(&ray, self, &screen);
    EXPECT_NEAR(ray.direction.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.direction.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);
    // The z of 123 is deliberately odd: the expected ray below is made from x and y alone, so any
    // influence of z would show as a difference.
    Vector3f corner(140, 70, 123);
    CameraCall<void(Ray*, Self, Vector3f*)>("INTERNAL_CALL_ScreenPointToRay")(&ray, self, &corner);
    const Ray expected = camera.ScreenPointToRay(140, 70);
    EXPECT_EQ(ray.direction.x, expected.direction.x);
    EXPECT_EQ(ray.direction.y, expected.direction.y);
    EXPECT_EQ(ray.origin.z, expected.origin.z);
    // x = 140 lies to the right of the centre at 100, so the ray must lean towards positive x.
    // This rules out both rays being the same straight-ahead one.
    EXPECT_GT(ray.direction.x, 0.0f);

    // A target without width stores the zero viewport.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 0, 100));
    CameraCall<RectCall>("INTERNAL_set_pixelRect")(self, &rect);
    // The height is still 100, so y and height could have been computed as 0.25 and 0.5. They are
    // zero too, which shows that the whole rectangle is dropped when one side is missing.
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 0, 0));
}

// Covers the enumeration in two states: inside a render pass, where a newly enabled camera waits
// in a queue, and after it, when the queue has been taken over. The probe's callback is what lets
// the first half run in the middle of a pass.
TEST_F(CameraInternalCallsTest, GetAllCamerasWritesTheListedThenTheQueuedAndNullsTheRest)
{
    Camera& listed = MakeCamera("Listed");
    Camera& later = MakeCamera("Later", false);
    auto* count = CameraCall<int32_t()>("get_allCamerasCount");
    auto* getAll = CameraCall<GetAllCamerasCall>("GetAllCameras");
    // "Later" starts disabled and is not counted.
    EXPECT_EQ(count(), 1);

    OffscreenProbe probe;
    bool checked = false;
    probe.m_OnRender = [&] {
        // Enabled while cameras render: queued, yet counted and written after the listed ones.
        later.SetEnabled(true);
        // The three are "Listed", the probe and the queued "Later". The probe counts as an entry
        // but is no Camera, so the fill below writes two elements and returns 2, not 3.
        EXPECT_EQ(count(), 3);
        ScriptingArrayPtr three = CameraArray(3);
        // The last slot is given a wrapper beforehand, so finding null there proves that the call
        // cleared it. A fresh array would hold null anyway.
        ScriptingArraySetElement(three, 2, Wrap(&listed));
        EXPECT_EQ(getAll(three), 2);
        EXPECT_EQ(NativeAt(three, 0), &listed);
        EXPECT_EQ(NativeAt(three, 1), &later);
        EXPECT_EQ(ScriptingArrayGetElement(three, 2), nullptr);

        ScriptingArrayPtr one = CameraArray(1);
        const Raised small = CatchRaise([&] { getAll(one); });
        EXPECT_EQ(small.className, "ArgumentException");
        EXPECT_EQ(small.message, "Passed in array to fill with cameras is to small to hold the number of cameras. "
                                 "Use Camera.allCamerasCount to get the needed size.");
        // The size is checked before anything is written, so a refused array is left untouched.
        EXPECT_EQ(ScriptingArrayGetElement(one, 0), nullptr);
        // The expectations above sit in a callback, and if the pass never rendered the probe they
        // would silently not run. The flag turns that case into a failure.
        checked = true;
    };
    GetRenderManager().AddCamera(&probe);
    GetRenderManager().RenderOffscreenCameras();
    // The render manager holds a plain pointer to a local, so the probe must be taken out before
    // the test ends. Doing it here also takes it out of the count: 3 entries become the 2 real
    // cameras.
    GetRenderManager().RemoveCamera(&probe);
    EXPECT_TRUE(checked);

    // After the pass the queued camera is listed.
    EXPECT_EQ(count(), 2);
    ScriptingArrayPtr three = CameraArray(3);
    EXPECT_EQ(getAll(three), 2);
    EXPECT_EQ(ScriptingArrayGetElement(three, 2), nullptr);

    // The exception type is the same as for a missing camera wrapper, but the message is "(null)"
    // here and empty there.
    const Raised null = CatchRaise([&] { getAll(nullptr); });
    EXPECT_EQ(null.className, "NullReferenceException");
    EXPECT_EQ(null.message, "(null)");
}

TEST_F(CameraInternalCallsTest, MainIsTheFirstEnabledCameraTaggedMainCamera)
{
    auto* getMain = CameraCall<Self()>("get_main");
    Camera& untagged = MakeCamera("Untagged");
    (void)untagged;
    // The camera is enabled but lacks the tag, so being enabled is not enough.
    EXPECT_EQ(getMain(), nullptr);

    // "First" is created earlier and has the tag but is disabled, so the search must pass over it
    // and return "Second". Swapping the two states below must swap the answer, and with both
    // disabled there is no main camera.
    Camera& first = MakeCamera("First", false, kMainCameraTagForTests);
    Camera& second = MakeCamera("Second", true, kMainCameraTagForTests);
    Self found = getMain();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(GetCachedNativePointer(found), &second);

    second.SetEnabled(false);
    first.SetEnabled(true);
    found = getMain();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(GetCachedNativePointer(found), &first);
    first.SetEnabled(false);
    EXPECT_EQ(getMain(), nullptr);
}

// Follows the call through its exits in order: no interface, an unusable ray, a miss, a hit, and a
// hit without a game object. Each but the real hit returns null, so the recorded queries are
// needed to tell a refusal from a miss.
TEST_F(CameraInternalCallsTest, MouseRaycastChecksTheRayAndCastsOnTheEventLayers)
{
    Camera& camera = MakeCamera("Mouse");
    GameObject* target = CreateGameObject("Target", 1, 0, "Transform", nullptr);
    m_Roots.push_back(target->GetInstanceID());
    // The two masks differ so that the combination can be seen in the query: 0xFF & 0x0F is 0x0F,
    // and clearing layer 2 (0x04) leaves the 0x0B expected at the end.
    camera.SetCullingMask(0xFFu);
    camera.SetEventMask(0x0Fu);
    Self self = Wrap(&camera);
    auto* raycast = CameraCall<RaycastCall>("INTERNAL_CALL_RaycastTry");
    // The direction has length 2 on purpose. The recorded query must show (0, 0, 1), which a ray
    // of unit length could not prove.
    Ray ahead{Vector3f(1, 2, 3), Vector3f(0, 0, 2)};

    // Without a physics module nothing is cast.
    EXPECT_EQ(raycast(self, &ahead, 100.0f, -1), nullptr);

    RecordingRaycast physics;
    physics.m_HitObject = target;
    SetPhysicsRaycastInterface(&physics);
    struct Case
    {
        Vector3f direction;
        float distance;
    };
    // Two directions and two distances, each once exactly zero and once merely tiny. The tiny ones
    // show that the check is a threshold and not a comparison with zero.
    for (const Case& c : {Case{Vector3f(0, 0, 0), 100.0f}, Case{Vector3f(0, 0, 1e-6f), 100.0f},
                          Case{Vector3f(0, 0, 1), 0.0f}, Case{Vector3f(0, 0, 1), 1e-8f}})
    {
        Ray ray{Vector3f(0, 0, 0), c.direction};
        EXPECT_EQ(raycast(self, &ray, c.distance, -1), nullptr) << c.distance;
    }
    // The recorder is still set to miss, so the null results above would look the same had the
    // rays been cast. The empty list is the real proof that they were not.
    EXPECT_TRUE(physics.m_Queries.empty());

    // A miss, then a hit: the direction made unit length, the layer-mask argument unused, layer 2 off.
    EXPECT_EQ(raycast(self, &ahead, 100.0f, 0), nullptr);
    physics.m_Hit = true;
    Self hit = raycast(self, &ahead, 50.0f, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(GetCachedNativePointer(hit), target);
    // One query is the miss at distance 100 and the other the hit at distance 50. The last one is
    // examined, so its distance must be 50.
    ASSERT_EQ(physics.m_Queries.size(), 2u);
    const RecordingRaycast::Query& query = physics.m_Queries.back();
    EXPECT_EQ(query.ray.origin.z, 3.0f);
    EXPECT_FLOAT_EQ(query.ray.direction.z, 1.0f);
    EXPECT_EQ(query.distance, 50.0f);
    EXPECT_EQ(query.layerMask, 0x0Bu);

    // No hit object: null.
    physics.m_HitObject = nullptr;
    EXPECT_EQ(raycast(self, &ahead, 50.0f, 0), nullptr);
}

TEST_F(CameraInternalCallsTest, MouseRaycast2DAsksThe2DWorldOnTheEventLayers)
{
    Camera& camera = MakeCamera("Mouse 2D");
    GameObject* target = CreateGameObject("Sprite Target", 1, 0, "Transform", nullptr);
    m_Roots.push_back(target->GetInstanceID());
    camera.SetCullingMask(0xFFu);
    camera.SetEventMask(0x0Fu);
    Self self = Wrap(&camera);
    auto* raycast = CameraCall<RaycastCall>("INTERNAL_CALL_RaycastTry2D");
    Ray ahead{Vector3f(1, 2, 3), Vector3f(0, 0, 2)};

    // Without a 2D module nothing is cast, and the 3D interface is not asked in its place.
    RecordingRaycast physics3D;
    // The 3D interface is primed to report a hit, so falling back to it would return the target
    // instead of null.
    physics3D.m_Hit = true;
    physics3D.m_HitObject = target;
    SetPhysicsRaycastInterface(&physics3D);
    EXPECT_EQ(raycast(self, &ahead, 100.0f, -1), nullptr);
    EXPECT_TRUE(physics3D.m_Queries.empty());

    RecordingPhysics2D world;
    world.m_HitObject = target;
    SetPhysics2DModule(&world);
    Ray still{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // The first ray has no direction and the second a good direction but almost no distance.
    // Either one alone is enough to stop the call before the 2D world is asked.
    EXPECT_EQ(raycast(self, &still, 100.0f, -1), nullptr);
    EXPECT_EQ(raycast(self, &ahead, 1e-8f, -1), nullptr);
    EXPECT_TRUE(world.m_Queries.empty());

    EXPECT_EQ(raycast(self, &ahead, 100.0f, 0), nullptr) << "a miss";
    world.m_Hit = true;
    Self hit = raycast(self, &ahead, 50.0f, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(GetCachedNativePointer(hit), target);
    ASSERT_EQ(world.m_Queries.size(), 2u);
    const RecordingPhysics2D::Query& query = world.m_Queries.back();
    EXPECT_EQ(query.ray.origin.z, 3.0f);
    EXPECT_FLOAT_EQ(query.ray.direction.z, 1.0f);
    EXPECT_EQ(query.distance, 50.0f);
    EXPECT_EQ(query.layerMask, 0x0B);
    // Checked again after real 2D casts, since the 3D interface has stayed installed all along.
    EXPECT_TRUE(physics3D.m_Queries.empty());

    world.m_HitObject = nullptr;
    EXPECT_EQ(raycast(self, &ahead, 50.0f, 0), nullptr);
}

// The script side's camera callbacks, raised as the engine raises them (the firing methods found by
// name and invoked with the camera's wrapper), and the camera enumeration through the wrapper.
namespace
{
// A managed class whose static methods serve as script callbacks. Each one notes its label and the
// camera wrapper it was given, so a test can check both the order and the argument.
struct CameraCallbackProbe : Managed::ObjectHeader
{
    static void A(OrvexEngine::Camera* cam);
    static void B(OrvexEngine::Camera* cam);
    static void Throwing(OrvexEngine::Camera* cam);
    static void RegisterManagedClass();
};

// One list shared by the static callbacks, which have no instance to keep it in. It outlives a
// single test, so the fixture clears it in SetUp.
std::vector<std::pair<std::string, Managed::ObjectHeader*>>& CallbackCalls()
{
    static std::vector<std::pair<std::string, Managed::ObjectHeader*>> calls;
    return calls;
}

void CameraCallbackProbe::A(OrvexEngine::Camera* cam) { CallbackCalls().push_back({"A", cam}); }
void CameraCallbackProbe::B(OrvexEngine::Camera* cam) { CallbackCalls().push_back({"B", cam}); }

void CameraCallbackProbe::Throwing(OrvexEngine::Camera* cam)
{
    // Noted before raising, so the log shows that the callback was reached even though it never
    // finishes normally.
    CallbackCalls().push_back({"A!", cam});
    Managed::RaiseFromName("System", "InvalidOperationException", "the probe throws");
}

void CameraCallbackProbe::RegisterManagedClass()
{
    // The names given here are the ones ProbeCallback looks up, so the strings must stay in step
    // with the tests.
    Managed::ClassBuilder<CameraCallbackProbe>("CameraCallbackProbe.dll", "", "CameraCallbackProbe")
        .Method<&CameraCallbackProbe::A>("A")
        .Method<&CameraCallbackProbe::B>("B")
        .Method<&CameraCallbackProbe::Throwing>("Throwing")
        .Done();
}

// Finds the probe method by name and wraps it in a delegate. The target is null because the probe
// methods are static.
OrvexEngine::CameraCallback* ProbeCallback(const char* name)
{
    const Managed::MethodRecord* method =
        ScriptingClassFindMethod(Managed::ClassOf<CameraCallbackProbe>(), name, 1);
    EXPECT_NE(method, nullptr) << name;
    return OrvexEngine::CameraCallback::New(nullptr, method);
}

// The result calls a's entries first and then b's. DelegateCombine works on the delegates' common
// type, so the result is cast back; both inputs are camera callbacks, which makes the cast fit.
OrvexEngine::CameraCallback* Combine(OrvexEngine::CameraCallback* a, OrvexEngine::CameraCallback* b)
{
    return static_cast<OrvexEngine::CameraCallback*>(Managed::DelegateCombine(a, b));
}

std::vector<std::string>& CameraErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Matches the plain function type the log observer takes, so it has no test object to write to and
// uses the shared list instead.
void RecordCameraException(const std::string& message, const std::string&, int)
{
    CameraErrors().push_back(message);
}

void FireAsTheEngine(const char* firing, Camera& camera)
{
    ScriptingMethodPtr method = ScriptingClassFindMethod(Managed::ClassOf<OrvexEngine::Camera>(), firing, 1);
    // A failed ASSERT returns from this helper alone. The calling test goes on, and its check of
    // the recorded calls then fails as well.
    ASSERT_NE(method, nullptr) << firing;
    InvokeCameraCallback(method, &camera);
}

// Adds clean callback state to the camera fixture. The three callback fields are static and would
// carry a delegate from one test into the next, so they are nulled both before and after each
// test.
class CameraCallbacksTest : public CameraInternalCallsTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it registers the managed classes that the callback fields
        // and probe delegates depend on. TearDown mirrors this and calls the base last, once the
        // observer and callbacks are gone.
        CameraInternalCallsTest::SetUp();
        CallbackCalls().clear();
        CameraErrors().clear();
        OrvexEngine::Camera::onPreCull = nullptr;
        OrvexEngine::Camera::onPreRender = nullptr;
        OrvexEngine::Camera::onPostRender = nullptr;
    }
    void TearDown() override
    {
        SetScriptingExceptionLogObserver(nullptr);
        OrvexEngine::Camera::onPreCull = nullptr;
        OrvexEngine::Camera::onPreRender = nullptr;
        OrvexEngine::Camera::onPostRender = nullptr;
        CameraInternalCallsTest::TearDown();
    }
};
} // namespace

TEST_F(CameraCallbacksTest, CombinedCallbacksRunInOrderWithEachCamera)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    OrvexEngine::Camera::onPreRender = Combine(ProbeCallback("A"), ProbeCallback("B"));

    FireAsTheEngine("FireOnPreRender", first);
    FireAsTheEngine("FireOnPreRender", second);
    using Calls = std::vector<std::pair<std::string, Managed::ObjectHeader*>>;
    // Both callbacks finish for the first camera before the second camera starts, and each entry
    // carries the wrapper of the camera that was fired.
    EXPECT_EQ(CallbackCalls(), (Calls{{"A", Wrap(&first)}, {"B", Wrap(&first)}, {"A", Wrap(&second)},
                                      {"B", Wrap(&second)}}));

    // The other two points have their own fields: null ones raise nothing.
    CallbackCalls().clear();
    FireAsTheEngine("FireOnPreCull", first);
    FireAsTheEngine("FireOnPostRender", first);
    EXPECT_TRUE(CallbackCalls().empty());
    OrvexEngine::Camera::onPostRender = ProbeCallback("B");
    FireAsTheEngine("FireOnPostRender", second);
    EXPECT_EQ(CallbackCalls(), (Calls{{"B", Wrap(&second)}}));
}

TEST_F(CameraCallbacksTest, AThrowingCallbackStopsTheLaterOnesAndTheEngineLogsIt)
{
    Camera& camera = MakeCamera("Thrower");
    OrvexEngine::Camera::onPreRender = Combine(ProbeCallback("Throwing"), ProbeCallback("B"));
    SetScriptingExceptionLogObserver(&RecordCameraException);

    FireAsTheEngine("FireOnPreRender", camera);
    using Calls = std::vector<std::pair<std::string, Managed::ObjectHeader*>>;
    // "B" was combined after the throwing callback and is missing here: the exception ends the
    // walk through the delegate's list.
    EXPECT_EQ(CallbackCalls(), (Calls{{"A!", Wrap(&camera)}}));
    // The engine's invocation logged the exception once; nothing escaped into the frame.
    EXPECT_EQ(CameraErrors().size(), 1u);

    // The next camera's callbacks run as before.
    CallbackCalls().clear();
    OrvexEngine::Camera::onPreRender = ProbeCallback("B");
    FireAsTheEngine("FireOnPreRender", camera);
    EXPECT_EQ(CallbackCalls(), (Calls{{"B", Wrap(&camera)}}));
}

// Uses the script-side Camera methods instead of the raw internal calls, to show that their
// results and exceptions pass through the wrapper unchanged.
TEST_F(CameraCallbacksTest, GetAllCamerasThroughTheWrapperFillsNullsAndRefuses)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    ASSERT_EQ(OrvexEngine::Camera::get_allCamerasCount(), 2);

    const Raised null = CatchRaise([] { OrvexEngine::Camera::GetAllCameras(nullptr); });
    EXPECT_EQ(null.className, "NullReferenceException");
    const Raised small = CatchRaise([] {
        OrvexEngine::Camera::GetAllCameras(static_cast<Managed::Array<OrvexEngine::Camera*>*>(CameraArray(1)));
    });
    EXPECT_EQ(small.className, "ArgumentException");
    EXPECT_EQ(small.message, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                             "Camera.allCamerasCount to get the needed size.");

    // Four slots for two cameras leave slots 2 and 3 over. Slot 3 is filled beforehand, so its
    // null must have been written by the call, while slot 2 was empty from the start.
    ScriptingArrayPtr cameras = CameraArray(4);
    ScriptingArraySetElement(cameras, 3, Wrap(&first));
    EXPECT_EQ(OrvexEngine::Camera::GetAllCameras(static_cast<Managed::Array<OrvexEngine::Camera*>*>(cameras)), 2);
    // Looks for each camera in either slot, so the test does not fix the order in which cameras
    // are listed.
    std::vector<Object*> listed{NativeAt(cameras, 0), NativeAt(cameras, 1)};
    EXPECT_NE(std::find(listed.begin(), listed.end(), &first), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), &second), listed.end());
    EXPECT_EQ(NativeAt(cameras, 2), nullptr);
    EXPECT_EQ(NativeAt(cameras, 3), nullptr) << "the tail is nulled";
}
