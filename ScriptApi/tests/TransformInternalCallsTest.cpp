/*
 * Runs the Transform and RectTransform internal calls by name on real hierarchies and compares
 * what they answer with the native objects. Make builds game objects, Wrap gives the managed
 * wrapper a call takes as self, and Native goes back from a returned wrapper to the Transform. The
 * fixture records objects made without a father and destroys them after the test. Refusals are
 * caught by CatchRaise and compared by exception class and, in places, message. The last test
 * counts native allocations through a sanitizer hook and managed ones through the collector's
 * running total, to hold repeated calls to zero.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators call this for every allocation (malloc and operator new alike).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
// Set only where the compiler announces address or thread sanitizer, whose runtime provides the
// hook installer. Elsewhere InstallAllocationCounter returns false.
#define ORVEX_TRANSFORM_CALLS_COUNT_ALLOCATIONS 1
#endif

namespace
{
using WrapperPtr = ScriptingObjectPtr;

// Native heap allocations of the calling thread while armed.
thread_local bool t_CountingAllocations = false;
thread_local int64_t t_NativeAllocations = 0;

#if defined(ORVEX_TRANSFORM_CALLS_COUNT_ALLOCATIONS)
// Called from inside the allocator, so it must not allocate; it touches nothing but two
// thread-local variables. The flag keeps allocations outside the measured section, and those of
// other threads, out of the count.
void CountAllocation(const volatile void*, size_t)
{
    if (t_CountingAllocations)
        ++t_NativeAllocations;
}
void IgnoreFree(const volatile void*) {}
#endif

// Tells whether allocations can be counted in this build, not whether counting is on;
// t_CountingAllocations decides that. The static makes the install happen once per process, and
// later calls return the first outcome.
bool InstallAllocationCounter()
{
#if defined(ORVEX_TRANSFORM_CALLS_COUNT_ALLOCATIONS)
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    return installed;
#else
    return false;
#endif
}

// The method may carry a parameter list in brackets. The joined string is a temporary that lives
// to the end of the return expression, long enough for the lookup. Building it can allocate, so
// the allocation test resolves its calls before it starts counting.
template <typename Signature> Signature* TransformCall(const char* method)
{
    return ResolveInternalCall<Signature>((std::string("OrvexEngine.Transform::") + method).c_str());
}

template <typename Signature> Signature* RectTransformCall(const char* method)
{
    return ResolveInternalCall<Signature>((std::string("OrvexEngine.RectTransform::") + method).c_str());
}

using GetVector3 = void(WrapperPtr, Vector3f*);
using GetQuaternion = void(WrapperPtr, Quaternionf*);
using GetVector2 = void(WrapperPtr, Vector2f*);
using ResultCall = void(Vector3f*, WrapperPtr, Vector3f*);
using WrapperGetter = WrapperPtr(WrapperPtr);
using SelfOnly = void(WrapperPtr);

ScriptingImagePtr g_TransformEngineImage = nullptr;

// Knows GameObject (class ID 1) and Transform, and answers null for the rest.
ScriptingClassPtr TransformClassForClassID(int classID)
{
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    if (classID == Transform::kClassID)
        return Managed::ClassOf<OrvexEngine::Transform>();
    return nullptr;
}

class TransformCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = []
        {
            EnsureBridgeEngineClasses();
            InitializeComponentRules();
            RegisterScriptApiClasses();
            g_TransformEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterTransformInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &TransformClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_TransformEngineImage; };
        SetScriptingManagerHooks(&hooks);
    }
    void TearDown() override
    {
        // Newest first. Instance IDs are looked up again instead of keeping pointers, so an object
        // that is already gone is skipped and not destroyed twice. The hooks stay in place until
        // the loop is done.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = InstanceIDExists(*it) ? PPtrDereference(*it) : nullptr)
                DestroyObjectChecked(object, false);
        SetScriptingManagerHooks(nullptr);
    }

    // Builds one game object and returns its transform. kParentKeepLocal leaves the local values
    // as created, so a child starts at its defaults in the father's space. Only objects without a
    // father go into m_Roots, so a test that detaches a child made here has to see to its
    // destruction.
    Transform& Make(const char* name, Transform* father = nullptr, bool active = true,
                    const char* kind = "Transform")
    {
        GameObject* gameObject = CreateGameObject(name, active ? 1 : 0, 0, kind, nullptr);
        Transform& transform = gameObject->GetTransform();
        if (father != nullptr)
            transform.SetParent(father, kParentKeepLocal);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return transform;
    }

    static WrapperPtr Wrap(Object& object) { return ScriptingWrapperFor(&object); }
    static Transform* Native(WrapperPtr wrapper)
    {
        return static_cast<Transform*>(GetCachedNativePointer(wrapper));
    }

    std::vector<int> m_Roots;
};

const char* const kTransformNames[] = {
    "INTERNAL_get_position",
    "INTERNAL_set_position",
    "INTERNAL_get_localPosition",
    "INTERNAL_set_localPosition",
    "INTERNAL_get_localEulerAngles",
    "INTERNAL_set_localEulerAngles",
    "INTERNAL_get_rotation",
    "INTERNAL_set_rotation",
    "INTERNAL_get_localRotation",
    "INTERNAL_set_localRotation",
    "INTERNAL_get_localScale",
    "INTERNAL_set_localScale",
    "INTERNAL_get_lossyScale",
    "INTERNAL_get_worldToLocalMatrix",
    "get_parentInternal",
    "set_parentInternal",
    "SetParent",
    "INTERNAL_CALL_LookAt",
    "INTERNAL_CALL_TransformDirection",
    "INTERNAL_CALL_TransformPoint",
    "INTERNAL_CALL_InverseTransformPoint",
    "get_root",
    "get_childCount",
    "SetAsFirstSibling",
    "SetAsLastSibling",
    "SetSiblingIndex",
    "Find",
    "get_hasChanged",
    "set_hasChanged",
    "GetChild",
};
const char* const kRectTransformNames[] = {
    "INTERNAL_get_rect",
    "INTERNAL_get_anchorMin",
    "INTERNAL_set_anchorMin",
    "INTERNAL_get_anchorMax",
    "INTERNAL_set_anchorMax",
    "INTERNAL_get_anchoredPosition",
    "INTERNAL_set_anchoredPosition",
    "INTERNAL_get_sizeDelta",
    "INTERNAL_set_sizeDelta",
    "INTERNAL_get_pivot",
    "INTERNAL_set_pivot",
};

TEST_F(TransformCallsTest, EveryNameIsRegisteredOnce)
{
    // Fixes the table sizes at 30 and 11, so a name cannot be added or dropped without changing
    // this line. FindInternalCall can answer null for an unknown name where ResolveInternalCall
    // raises, so the loops go on and report every missing name.
    static_assert(std::size(kTransformNames) == 30 && std::size(kRectTransformNames) == 11);
    for (const char* name : kTransformNames)
        EXPECT_NE(nullptr, FindInternalCall((std::string("OrvexEngine.Transform::") + name).c_str())) << name;
    for (const char* name : kRectTransformNames)
        EXPECT_NE(nullptr, FindInternalCall((std::string("OrvexEngine.RectTransform::") + name).c_str()))
            << name;

    // Resolution with the scripting side's parameter list, a misspelt name and a wrong signature.
    EXPECT_NE(nullptr, TransformCall<GetVector3>("INTERNAL_get_position(OrvexEngine.Vector3&)"));
    EXPECT_EQ("MissingMethodException",
              CatchRaise([] { TransformCall<GetVector3>("INTERNAL_get_postion"); }).className);
    // The name is right, but the pointer type is Quaternionf where Vector3f is registered. It gets
    // the same exception as an unknown name, so a call cannot be resolved with the wrong parameter
    // type.
    EXPECT_EQ("MissingMethodException",
              CatchRaise([] { TransformCall<GetQuaternion>("INTERNAL_get_position"); }).className);
}

TEST_F(TransformCallsTest, AMissingSelfRaisesAnEmptyNullReference)
{
    // The cases cover four shapes of call: a result through a pointer, a returned value, a hidden
    // result placed before self, and a RectTransform call. The other arguments are valid, so the
    // null self is the only reason to raise. The lambdas capture nothing, as they are stored as
    // plain function pointers.
    const std::vector<std::pair<const char*, void (*)()>> cases = {
        {"get_position",
         []
         {
             Vector3f v;
             TransformCall<GetVector3>("INTERNAL_get_position")(nullptr, &v);
         }},
        {"get_childCount", [] { TransformCall<int32_t(WrapperPtr)>("get_childCount")(nullptr); }},
        {"TransformPoint",
         []
         {
             Vector3f r, p{};
             TransformCall<ResultCall>("INTERNAL_CALL_TransformPoint")(&r, nullptr, &p);
         }},
        {"get_anchorMin",
         []
         {
             Vector2f v;
             RectTransformCall<GetVector2>("INTERNAL_get_anchorMin")(nullptr, &v);
         }},
    };
    for (const auto& [label, call] : cases)
    {
        const Raised raised = CatchRaise(call);
        EXPECT_EQ("NullReferenceException", raised.className) << label;
        EXPECT_EQ("", raised.message) << label;
    }
}

TEST_F(TransformCallsTest, RectCallsTreatAPlainTransformAsMissing)
{
    // This wrapper is bound to a live object, but a Transform without rect data, so the call must
    // refuse it just as it refuses null.
    WrapperPtr plain = Wrap(Make("Plain"));
    EXPECT_EQ("NullReferenceException", CatchRaise(
                                            [&]
                                            {
                                                Vector2f v;
                                                RectTransformCall<GetVector2>("INTERNAL_get_pivot")(plain, &v);
                                            })
                                            .className);
}

// One hierarchy, one table of sibling moves: {mover, call, argument, expected order by name}.
struct SiblingCase
{
    const char* label;
    int mover;
    const char* call; // "first", "last" or "index"
    // Read only when call is "index"; the other two ignore it.
    int32_t index;
    const char* order;
};

TEST_F(TransformCallsTest, SiblingMovesClampAndAgree)
{
    // All cases start from ABCD. IndexOne takes D out and puts it at position 1, giving ADBC. 99
    // is past the end, so B lands last and gives ACDB. -1 also means last, so A gives BCDA, the
    // same as SetAsLastSibling.
    const SiblingCase cases[] = {
        {"LastOfFour", 0, "last", 0, "BCDA"},
        {"FirstOfFour", 2, "first", 0, "CABD"},
        {"IndexZeroEqualsFirst", 2, "index", 0, "CABD"},
        {"IndexOne", 3, "index", 1, "ADBC"},
        {"IndexPastEndClamps", 1, "index", 99, "ACDB"},
        {"NegativeLandsLast", 0, "index", -1, "BCDA"},
    };
    for (const SiblingCase& c : cases)
    {
        // A new family for each case, so one move does not change the start of the next.
        Transform& father = Make("Father");
        std::vector<Transform*> children;
        for (const char* name : {"A", "B", "C", "D"})
            children.push_back(&Make(name, &father));
        WrapperPtr mover = Wrap(*children[size_t(c.mover)]);
        if (std::string(c.call) == "first")
            TransformCall<SelfOnly>("SetAsFirstSibling")(mover);
        else if (std::string(c.call) == "last")
            TransformCall<SelfOnly>("SetAsLastSibling")(mover);
        else
            TransformCall<void(WrapperPtr, int32_t)>("SetSiblingIndex")(mover, c.index);
        std::string order;
        for (size_t i = 0; i < father.GetChildrenCount(); ++i)
            order += father.GetChild(i).GetName();
        EXPECT_EQ(c.order, order) << c.label;
    }
}

TEST_F(TransformCallsTest, ChildrenByIndexAndHierarchyQueries)
{
    Transform& root = Make("Root");
    Transform& first = Make("First", &root);
    Transform& last = Make("Last", &root);
    // Inactive and two levels down: get_root and get_parentInternal must work from it, and Find
    // must reach it, whatever its active state.
    Transform& hidden = Make("Hidden", &last, false);
    WrapperPtr rootWrapper = Wrap(root);
    auto getChild = TransformCall<WrapperPtr(WrapperPtr, int32_t)>("GetChild");

    EXPECT_EQ(2, TransformCall<int32_t(WrapperPtr)>("get_childCount")(rootWrapper));
    EXPECT_EQ(&first, Native(getChild(rootWrapper, 0)));
    EXPECT_EQ(&last, Native(getChild(rootWrapper, 1)));
    // 2 equals the child count and is the first index past the end; negative values must be
    // refused in the same way.
    for (int32_t index : {2, -1, INT32_MIN})
    {
        const Raised raised = CatchRaise([&] { getChild(rootWrapper, index); });
        EXPECT_EQ("OrvexException", raised.className) << index;
        EXPECT_EQ("Transform child out of bounds", raised.message) << index;
    }

    // The same wrapper comes back each time.
    EXPECT_EQ(getChild(rootWrapper, 1), getChild(rootWrapper, 1));
    EXPECT_EQ(&root, Native(TransformCall<WrapperGetter>("get_root")(Wrap(hidden))));
    EXPECT_EQ(rootWrapper, TransformCall<WrapperGetter>("get_root")(rootWrapper));
    EXPECT_EQ(&last, Native(TransformCall<WrapperGetter>("get_parentInternal")(Wrap(hidden))));
    // A root has no parent, which is a null answer and not an exception.
    EXPECT_EQ(nullptr, TransformCall<WrapperGetter>("get_parentInternal")(rootWrapper));

    auto find = TransformCall<WrapperPtr(WrapperPtr, ScriptingStringPtr)>("Find");
    EXPECT_EQ(&hidden, Native(find(rootWrapper, ScriptingStringNew("Last/Hidden"))));
    EXPECT_EQ(nullptr, find(rootWrapper, ScriptingStringNew("Last/Nobody")));
}

TEST_F(TransformCallsTest, ParentingKeepsWorldOrLocalAndRefusesDescendants)
{
    Transform& father = Make("Father");
    father.SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Transform& child = Make("Child", &father);
    Transform& grandChild = Make("GrandChild", &child);
    Transform& loose = Make("Loose");
    loose.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    auto setParentInternal = TransformCall<void(WrapperPtr, WrapperPtr)>("set_parentInternal");
    auto setParent = TransformCall<void(WrapperPtr, WrapperPtr, bool)>("SetParent");

    // Parenting to a descendant changes nothing and raises nothing.
    EXPECT_FALSE(CatchRaise([&] { setParentInternal(Wrap(child), Wrap(grandChild)); }).raised);
    EXPECT_EQ(&father, child.GetParent());
    EXPECT_EQ(&child, grandChild.GetParent());

    // Keeps the world position: Loose is at x = 1 and Father at x = 10, so the new local x is 1 -
    // 10 = -9. Detaching with null keeps the world position again and brings local x back to 1.
    setParentInternal(Wrap(loose), Wrap(father));
    EXPECT_EQ(&father, loose.GetParent());
    EXPECT_FLOAT_EQ(-9.0f, loose.GetLocalPosition().x);
    setParentInternal(Wrap(loose), nullptr);
    EXPECT_EQ(nullptr, loose.GetParent());
    EXPECT_FLOAT_EQ(1.0f, loose.GetLocalPosition().x);

    // With false the local position is kept instead, so local x stays 1 and world x becomes 10 + 1
    // = 11.
    setParent(Wrap(loose), Wrap(father), false);
    EXPECT_FLOAT_EQ(1.0f, loose.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(11.0f, TransformWorldPosition(loose).x);
    // Make recorded Loose as a root of its own, so it is detached again before TearDown goes
    // through m_Roots.
    setParentInternal(Wrap(loose), nullptr);
}

TEST_F(TransformCallsTest, PositionsRotationsAndScalesGoThroughTheHierarchy)
{
    Transform& father = Make("Father");
    father.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    father.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Transform& child = Make("Child", &father);
    WrapperPtr self = Wrap(child);

    // Father sits at (1, 2, 3) with scale 2, so world (5, 6, 7) is stored as local ((5 - 1) / 2,
    // (6 - 2) / 2, (7 - 3) / 2) = (2, 2, 2). The child's own scale is 1, which makes its lossy
    // scale 2.
    Vector3f world(5.0f, 6.0f, 7.0f);
    TransformCall<GetVector3>("INTERNAL_set_position")(self, &world);
    Vector3f out;
    TransformCall<GetVector3>("INTERNAL_get_position")(self, &out);
    EXPECT_NEAR(5.0f, out.x, 1e-5f);
    EXPECT_NEAR(7.0f, out.z, 1e-5f);
    TransformCall<GetVector3>("INTERNAL_get_localPosition")(self, &out);
    EXPECT_NEAR(2.0f, out.x, 1e-5f);
    TransformCall<GetVector3>("INTERNAL_get_lossyScale")(self, &out);
    EXPECT_NEAR(2.0f, out.y, 1e-5f);

    // Local (1, 0, 0) is doubled by the father's scale and added to the child's world x: 5 + 2 * 1
    // = 7. The inverse call writes back into local, which must return to 1.
    Vector3f local(1.0f, 0.0f, 0.0f), result;
    TransformCall<ResultCall>("INTERNAL_CALL_TransformPoint")(&result, self, &local);
    EXPECT_NEAR(7.0f, result.x, 1e-5f);
    TransformCall<ResultCall>("INTERNAL_CALL_InverseTransformPoint")(&local, self, &result);
    EXPECT_NEAR(1.0f, local.x, 1e-5f);

    // A quarter turn about y takes forward (0, 0, 1) to (1, 0, 0). The length stays 1 under a
    // father of scale 2, so TransformDirection applies rotation and no scale.
    Vector3f degrees(0.0f, 90.0f, 0.0f);
    TransformCall<GetVector3>("INTERNAL_set_localEulerAngles")(self, &degrees);
    Vector3f forward(0.0f, 0.0f, 1.0f);
    TransformCall<ResultCall>("INTERNAL_CALL_TransformDirection")(&result, self, &forward);
    EXPECT_NEAR(1.0f, result.x, 1e-5f);
    EXPECT_NEAR(0.0f, result.z, 1e-5f);
    TransformCall<GetVector3>("INTERNAL_get_localEulerAngles")(self, &out);
    EXPECT_NEAR(90.0f, out.y, 1e-3f);

    // An unnormalised rotation is stored normalised.
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 4.0f), read;
    // (0, 0, 0, 4) has length 4, so w is stored as 4 / 4 = 1. Father is unrotated, so the world
    // rotation reads the same.
    TransformCall<GetQuaternion>("INTERNAL_set_localRotation")(self, &rotation);
    TransformCall<GetQuaternion>("INTERNAL_get_localRotation")(self, &read);
    EXPECT_FLOAT_EQ(1.0f, read.w);
    TransformCall<GetQuaternion>("INTERNAL_get_rotation")(self, &read);
    EXPECT_FLOAT_EQ(1.0f, read.w);

    Matrix4x4f worldToLocal;
    TransformCall<void(WrapperPtr, Matrix4x4f*)>("INTERNAL_get_worldToLocalMatrix")(self, &worldToLocal);
    Matrix4x4f expected;
    child.GetWorldToLocalMatrix(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], worldToLocal[i]) << i;

    // Written both ways, because the moves above may already have left the flag set and a single
    // read of true would prove little.
    auto setHasChanged = TransformCall<void(WrapperPtr, bool)>("set_hasChanged");
    auto getHasChanged = TransformCall<bool(WrapperPtr)>("get_hasChanged");
    setHasChanged(self, false);
    EXPECT_FALSE(getHasChanged(self));
    setHasChanged(self, true);
    EXPECT_TRUE(getHasChanged(self));
}

TEST_F(TransformCallsTest, LookAtKeepsOrTurnsTheRotation)
{
    auto lookAt = TransformCall<void(WrapperPtr, Vector3f*, Vector3f*)>("INTERNAL_CALL_LookAt");
    Transform& transform = Make("Looker");
    transform.SetLocalPosition(Vector3f(1.0f, 1.0f, 1.0f));
    // A turn of 45 degrees about y (sine and cosine of 22.5 degrees) and not the identity, so a
    // rotation that stays can be told from one that was reset.
    const Quaternionf start(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    transform.SetLocalRotation(start);
    WrapperPtr self = Wrap(transform);
    Vector3f up(0.0f, 1.0f, 0.0f);

    // At its own position: no direction, the rotation stays.
    Vector3f target(1.0f, 1.0f, 1.0f);
    lookAt(self, &target, &up);
    EXPECT_FLOAT_EQ(start.y, transform.GetLocalRotation().y);
    EXPECT_FLOAT_EQ(start.w, transform.GetLocalRotation().w);

    // Straight along up: the forward axis still turns onto the direction.
    target = Vector3f(1.0f, 5.0f, 1.0f);
    // The direction is (0, 4, 0), parallel to up, so the two do not span a plane to build the
    // rotation from. Only the forward axis is checked, as the inputs do not fix the roll around
    // it.
    lookAt(self, &target, &up);
    const Vector3f forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(0.0f, forward.x, 1e-5f);
    EXPECT_NEAR(1.0f, forward.y, 1e-5f);
    EXPECT_NEAR(0.0f, forward.z, 1e-5f);

    // An ordinary target.
    target = Vector3f(3.0f, 1.0f, 1.0f);
    lookAt(self, &target, &up);
    const Vector3f along = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(1.0f, along.x, 1e-5f);
    EXPECT_NEAR(0.0f, along.z, 1e-5f);
}

TEST_F(TransformCallsTest, AnchoringSettersIgnoreApproximatelyEqualValues)
{
    Transform& canvas = Make("Canvas", nullptr, true, "RectTransform");
    Transform& element = Make("Element", &canvas, true, "RectTransform");
    ASSERT_NE(nullptr, CastToRectTransform(&element));
    WrapperPtr self = Wrap(element);
    auto setAnchored = RectTransformCall<GetVector2>("INTERNAL_set_anchoredPosition");
    auto getAnchored = RectTransformCall<GetVector2>("INTERNAL_get_anchoredPosition");

    Vector2f value(10.00005f, 10.0f), read;
    setAnchored(self, &value);
    value = Vector2f(10.0f, 10.0f);
    // Cleared after the first write, so a set flag could only come from the second one.
    element.SetChangedFlag(false);
    setAnchored(self, &value);
    getAnchored(self, &read);
    EXPECT_FLOAT_EQ(10.00005f, read.x);
    EXPECT_FALSE(element.GetChangedFlag());

    // Measured from the stored 10.00005, the earlier write differed by 0.00005 and was dropped,
    // while this one differs by 0.00015, is stored and marks the transform as changed. The
    // tolerance lies between the two.
    value = Vector2f(10.0002f, 10.0f);
    setAnchored(self, &value);
    getAnchored(self, &read);
    EXPECT_FLOAT_EQ(10.0002f, read.x);
    EXPECT_TRUE(element.GetChangedFlag());

    // Each pair of calls reads back what it wrote.
    const std::pair<const char*, const char*> pairs[] = {
        {"INTERNAL_set_anchorMin", "INTERNAL_get_anchorMin"},
        {"INTERNAL_set_anchorMax", "INTERNAL_get_anchorMax"},
        {"INTERNAL_set_sizeDelta", "INTERNAL_get_sizeDelta"},
        {"INTERNAL_set_pivot", "INTERNAL_get_pivot"},
    };
    for (const auto& [setter, getter] : pairs)
    {
        // Different values for x and y, so swapped components would show.
        Vector2f written(0.25f, 0.75f), back;
        RectTransformCall<GetVector2>(setter)(self, &written);
        RectTransformCall<GetVector2>(getter)(self, &back);
        EXPECT_FLOAT_EQ(0.25f, back.x) << setter;
        EXPECT_FLOAT_EQ(0.75f, back.y) << setter;
    }
    Rectf rect;
    RectTransformCall<void(WrapperPtr, Rectf*)>("INTERNAL_get_rect")(self, &rect);
    const Rectf expected = CastToRectTransform(&element)->GetRect();
    EXPECT_FLOAT_EQ(expected.width, rect.width);
    EXPECT_FLOAT_EQ(expected.x, rect.x);
}

TEST_F(TransformCallsTest, WarmCallsAllocateNothing)
{
    Transform& father = Make("Father", nullptr, true, "RectTransform");
    Transform& child = Make("Child", &father, true, "RectTransform");
    WrapperPtr self = Wrap(child);
    WrapperPtr fatherWrapper = Wrap(father);
    auto getPosition = TransformCall<GetVector3>("INTERNAL_get_position");
    auto setPosition = TransformCall<GetVector3>("INTERNAL_set_position");
    auto setLocalPosition = TransformCall<GetVector3>("INTERNAL_set_localPosition");
    auto getRotation = TransformCall<GetQuaternion>("INTERNAL_get_rotation");
    auto setLocalRotation = TransformCall<GetQuaternion>("INTERNAL_set_localRotation");
    auto direction = TransformCall<ResultCall>("INTERNAL_CALL_TransformDirection");
    auto parent = TransformCall<WrapperGetter>("get_parentInternal");
    auto getChild = TransformCall<WrapperPtr(WrapperPtr, int32_t)>("GetChild");
    auto setAnchored = RectTransformCall<GetVector2>("INTERNAL_set_anchoredPosition");
    auto getRect = RectTransformCall<void(WrapperPtr, Rectf*)>("INTERNAL_get_rect");

    Vector3f v(1.0f, 2.0f, 3.0f), out;
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    Vector2f anchored(3.0f, 4.0f);
    Rectf rect;
    // Each round changes v.x and anchored.x by 1, so the setters get a new value and cannot return
    // early for an equal one. The EXPECT_EQ lines run while counting is on, so they too must pass
    // without allocating.
    auto run = [&](int round)
    {
        v.x = float(round);
        anchored.x = float(round);
        getPosition(self, &out);
        setPosition(self, &v);
        setLocalPosition(self, &v);
        getRotation(self, &q);
        setLocalRotation(self, &q);
        direction(&out, self, &v);
        EXPECT_EQ(fatherWrapper, parent(self));
        EXPECT_EQ(self, getChild(fatherWrapper, 0));
        setAnchored(self, &anchored);
        getRect(self, &rect);
    };
    run(0); // binds the wrappers

    bool counting = InstallAllocationCounter();
    if (counting)
    {
        // The counter must see an allocation, or its zero below proves nothing.
        t_NativeAllocations = 0;
        t_CountingAllocations = true;
        {
            std::vector<int> probe(100);
            EXPECT_EQ(100u, probe.size());
        }
        t_CountingAllocations = false;
        EXPECT_GE(t_NativeAllocations, 1);
    }
    // The collector's total of bytes ever allocated does not go down after a collection, so equal
    // values before and after mean no managed allocation in between. This check runs in every
    // build; the native one needs the hook.
    const size_t managedBefore = GC_get_total_bytes();
    // Reset, since the probe was counted too.
    t_NativeAllocations = 0;
    t_CountingAllocations = true;
    for (int round = 1; round <= 20; ++round)
        run(round);
    // Off before the checks, so anything they allocate is not counted.
    t_CountingAllocations = false;
    EXPECT_EQ(managedBefore, GC_get_total_bytes());
    if (counting)
    {
        EXPECT_EQ(0, t_NativeAllocations);
    }
}
} // namespace
