// The scene binding of animators: the curve binding registry's rules per kind of value, path
// hashes against zlib's CRC-32, the avatar root search, the write-back of transforms, floats and
// objects with its constant-curve pruning and notifications, and the bone indices an Animator
// without transform hierarchy gives skinned meshes.

#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"
#include "Runtime/AnimatorStateMachines/CurveBindingRegistry.h"
#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

// A component with animatable fields that counts the notifications of animated values.
class AnimatedProbe : public Component
{
    // The class exists so that tests can bind curves to plain native fields and count the
    // notifications that follow. It shares one id between the class table, the binding keys and
    // Object::Produce.
    ORVEX_OBJECT_CLASS(AnimatedProbe, Component, 293, false)
    ORVEX_DECLARE_TRANSFER
public:
    AnimatedProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    // Mode 16 is the mode counted as an animated-value notification. Every mode still goes to
    // Component first, so ordinary loading is unaffected and does not raise the count.
    void AfterLoad(int mode) override
    {
        Component::AfterLoad(mode);
        if (mode == 16)
            ++animatedNotifications;
    }
    float m_Value = 0.0f;
    float m_Other = 0.0f;
    // This bool and the UInt8 after it exist as a pair: the registry has to accept the first as a
    // bool and refuse the second, so the declared type decides, not the value.
    bool m_Flag = false;
    UInt8 m_Byte = 0;
    int animatedNotifications = 0;
};
// The names given here are the ones the tests hash into binding keys. Renaming a string without
// changing the tests makes the binding answer -1, as it does for "m_Missing".
template <class TransferFunction> void AnimatedProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_Byte, "m_Byte");
}
ORVEX_IMPLEMENT_OBJECT_CLASS(AnimatedProbe)
ORVEX_IMPLEMENT_TRANSFER(AnimatedProbe)

namespace
{
using namespace mecanim;
using namespace mecanim::animation;

// Static initialisation runs before any test, so the probe class is already in the extra list when
// SetUp calls EnsureClassesRegistered. SetUp names the variable only to keep it in use.
const bool s_ProbeAdded = AnimatorTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(AnimatedProbe));

// This takes the reference hash straight from zlib, so the expected values do not come from the
// engine's own hashing. The terminating zero is not hashed. The text must not be null, because
// strlen reads it; callers that allow a null path test for it first.
uint32_t Zcrc(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

// "Root" with "Arm" (and "Arm/Lamp") below it; more children on request. Destroyed with the root.
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)s_ProbeAdded;
        // Classes have to be registered before the first CreateGameObject, and the registry is
        // checked here because every registry test dereferences it without a test of its own.
        AnimatorTest::EnsureClassesRegistered();
        ASSERT_NE(GetCurveBindingRegistry(), nullptr);
        m_Root = CreateGameObject("Root", 1, 0, "Transform", nullptr);
        m_Arm = Child(*m_Root, "Arm");
        m_Lamp = Child(*m_Arm, "Lamp");
    }
    // The components and children go with the root. Objects in m_Assets hang below no game object,
    // so a test that produces one has to list it there, and it is destroyed after the scene that
    // may refer to it.
    void TearDown() override
    {
        DestroyObjectChecked(m_Root, false);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
    }
    // The parent keeps the child's local values as they were created. Tests rely on this when they
    // expect an unwritten "Arm" at the local origin.
    GameObject* Child(GameObject& parent, const char* name)
    {
        GameObject* child = CreateGameObject(name, 1, 0, "Transform", nullptr);
        child->QueryTransform()->SetParent(parent.QueryTransform(), kParentKeepLocal);
        return child;
    }
    // The probe is produced by class id, reset, and only then attached. From that point it belongs
    // to the game object, so the returned reference is valid only as long as that object lives.
    AnimatedProbe& AddProbe(GameObject& gameObject)
    {
        auto* probe = static_cast<AnimatedProbe*>(
            Object::Produce(AnimatedProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        probe->Reset();
        gameObject.AddComponentEntry(*probe);
        return *probe;
    }
    // This follows the same order as AddProbe: produce, reset, attach. It does not set the enabled
    // state, so a test that depends on it sets it explicitly.
    Animator& AddAnimator(GameObject& gameObject)
    {
        auto* animator = static_cast<Animator*>(
            Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        animator->Reset();
        gameObject.AddComponentEntry(*animator);
        return *animator;
    }
    // There is no null check: the game object must exist and have a Transform, which holds for the
    // ones this fixture creates.
    static Transform& T(GameObject* gameObject) { return *gameObject->QueryTransform(); }

    GameObject* m_Root = nullptr;
    GameObject* m_Arm = nullptr;
    GameObject* m_Lamp = nullptr;
    std::vector<Object*> m_Assets;
};

// This builds the key the way a curve stores it, with names reduced to hashes. A null path gives
// path hash 0, which stands for the animator's own object. For example, Key("Arm", "m_Value", 293)
// holds the CRC of "Arm", the CRC of "m_Value", class 293, no custom type and no object curve.
CurveBindingKey Key(const char* path, const char* attribute, int classID, int customType = 0, bool pptr = false)
{
    CurveBindingKey key;
    key.path = path != nullptr ? Zcrc(path) : 0;
    key.attribute = Zcrc(attribute);
    key.classID = classID;
    key.customType = customType;
    key.isPPtrCurve = pptr;
    return key;
}

// ---------------------------------------------------------------------------------------------
// The registry

using RegistryTest = SceneFixture;

// Type and kind are checked separately because they can disagree: a parameter curve succeeds with
// the float type while its kind stays kBoundNone. A type of -1 means that the binding failed.
struct BindCase
{
    const char* name;
    const char* path; // null: the root
    const char* attribute;
    int classID;
    int customType;
    int expectedType;
    int32_t expectedKind;
};

// The table pairs accepted bindings with near misses. "m_IsActive" on "Arm/Lamp" binds as a bool,
// while the same attribute and class with a null path answers -1, so only the path hash separates
// the two.
TEST_F(RegistryTest, EachKindOfBindingAnswersItsValueTypeOrFails)
{
    // Only "Arm" gets a probe. The "Arm/Lamp" case with the same attribute and class therefore
    // fails for want of a component, not for want of a field.
    AddProbe(*m_Arm);
    const BindCase cases[] = {
        {"an Animator float drives a parameter, unbound", nullptr, "Speed", 95, 0, kBoundFloatValueType, kBoundNone},
        {"the animator's own object cannot be switched", nullptr, "m_IsActive", 1, 0, -1, kBoundNone},
        {"a child's active state is a bool", "Arm/Lamp", "m_IsActive", 1, 0, kBoundBoolValueType,
         kBoundGameObjectActive},
        {"another attribute of a game object", "Arm", "m_Layer", 1, 0, -1, kBoundNone},
        {"a native float", "Arm", "m_Value", AnimatedProbe::kClassID, 0, kBoundFloatValueType, kBoundFloatField},
        {"a native bool", "Arm", "m_Flag", AnimatedProbe::kClassID, 0, kBoundBoolValueType, kBoundBoolField},
        {"a native byte without the bool flag", "Arm", "m_Byte", AnimatedProbe::kClassID, 0, -1, kBoundNone},
        {"a transform's nested float", "Arm", "m_LocalPosition.y", 4, 0, kBoundFloatValueType, kBoundFloatField},
        {"no such field", "Arm", "m_Missing", AnimatedProbe::kClassID, 0, -1, kBoundNone},
        {"no component of the class", "Arm/Lamp", "m_Value", AnimatedProbe::kClassID, 0, -1, kBoundNone},
        {"a native class past the tables", "Arm", "m_Value", 301, 0, -1, kBoundNone},
        {"an unregistered custom type", "Arm", "m_Value", 4, 19, -1, kBoundNone},
        {"a custom type past the slots", "Arm", "m_Value", 4, 30, -1, kBoundNone},
        {"a custom type of 255", "Arm", "m_Value", 4, 255, -1, kBoundNone},
    };
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    for (const BindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The key carries only a hash, so the transform is looked up here from the readable path
        // and passed in beside it. A misspelt path in the table stops at the assertion rather than
        // passing as a failed binding.
        Transform* target = c.path == nullptr ? &T(m_Root) : T(m_Root).FindByPath(c.path, false);
        ASSERT_NE(target, nullptr);
        CurveBindingKey key = Key(c.path, c.attribute, c.classID, c.customType);
        // A fresh value for each case keeps a target bound by an earlier row from showing up in a
        // later one.
        BoundValue bound;
        EXPECT_EQ(BindFloatBinding(registry, key, *target, bound), c.expectedType);
        EXPECT_EQ(bound.m_Kind, c.expectedKind);
        if (c.expectedKind == kBoundNone)
        {
            // A binding without a kind must leave no target behind, and this covers both the
            // failures and the unbound parameter.
            EXPECT_EQ(bound.m_Target, nullptr);
        }
    }
    // Object curves only bind scripts and custom bindings.
    BoundValue bound;
    // The same attribute and class bind as a float in the table above. Only the object-curve flag
    // and the object entry point differ, and the answer turns to -1.
    EXPECT_EQ(BindObjectBinding(registry, Key("Arm", "m_Value", AnimatedProbe::kClassID, 0, true), T(m_Arm), bound),
              -1);
}

TEST_F(RegistryTest, AChildIsActiveOutsideTheDeadZoneAroundZero)
{
    BoundValue bound;
    ASSERT_EQ(BindFloatBinding(*GetCurveBindingRegistry(), Key("Arm/Lamp", "m_IsActive", 1), T(m_Lamp), bound),
              kBoundBoolValueType);
    // The threshold lies between 0.0009 and 0.0011 in magnitude, on both sides of zero. Each step
    // after the first expects the opposite state from the one before it, so a write that did
    // nothing would be noticed.
    const struct
    {
        float value;
        bool active;
    } steps[] = {{0.0009f, false}, {0.0011f, true}, {-0.0009f, false}, {-0.0011f, true}, {0.0f, false}};
    for (const auto& step : steps)
    {
        SetBoundFloatValue(bound, step.value);
        EXPECT_EQ(m_Lamp->IsActive(), step.active) << step.value;
        // Reading back gives the state and not the curve value: after 0.0011 is written the answer
        // is 1, and after -0.0009 it is 0.
        EXPECT_FLOAT_EQ(GetBoundFloatValue(bound), step.active ? 1.0f : 0.0f);
    }
}

// The setter's return value says whether the field changed. The write-back needs it to decide
// which components to notify, so an equal value has to answer 0.
TEST_F(RegistryTest, AFieldSetToItsOwnValueReportsNoChange)
{
    AnimatedProbe& probe = AddProbe(*m_Arm);
    probe.m_Value = 2.5f;
    BoundValue value, flag;
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    ASSERT_EQ(BindFloatBinding(registry, Key("Arm", "m_Value", AnimatedProbe::kClassID), T(m_Arm), value),
              kBoundFloatValueType);
    ASSERT_EQ(BindFloatBinding(registry, Key("Arm", "m_Flag", AnimatedProbe::kClassID), T(m_Arm), flag),
              kBoundBoolValueType);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(value), 2.5f);
    EXPECT_EQ(SetBoundFloatValue(value, 2.5f), 0);
    EXPECT_EQ(SetBoundFloatValue(value, 3.0f), 1);
    EXPECT_FLOAT_EQ(probe.m_Value, 3.0f);
    // The comparison is made on the converted bool. From false, 0.5 turns the flag on and answers
    // 1; 0.7 also means true, so it answers 0 although the two floats differ.
    EXPECT_EQ(SetBoundFloatValue(flag, 0.5f), 1);
    EXPECT_TRUE(probe.m_Flag);
    EXPECT_EQ(SetBoundFloatValue(flag, 0.7f), 0);
    EXPECT_EQ(probe.animatedNotifications, 0) << "setting a value notifies nothing by itself";
}

TEST_F(RegistryTest, TheScriptSidesEnabledBindingArrivesThroughTheHookAndDrivesABehaviour)
{
    // The script behaviour class registers its binding when it initialises; the module answers.
    ASSERT_NE(GetScriptingModuleHooks().registerPropertyBinding, nullptr);
    // An Animator serves as the behaviour here because it has an enabled flag that can be read
    // directly to confirm what the binding wrote.
    Animator& animator = AddAnimator(*m_Arm);
    animator.SetEnabled(true);
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    BoundValue bound;
    // Custom type 24 sends the key to the registered binding instead of the native field tables.
    // The resulting kind is the custom type itself, and the target is the behaviour found on the
    // transform.
    ASSERT_EQ(BindFloatBinding(registry, Key("Arm", "m_Enabled", Animator::kClassID, 24), T(m_Arm), bound),
              kBoundBoolValueType);
    EXPECT_EQ(bound.m_Kind, 24);
    EXPECT_EQ(bound.m_Target, &animator);
    EXPECT_FLOAT_EQ(GetBoundFloatValue(bound), 1.0f);
    // The enabled flag follows the same dead zone as the active state: 0.0009 switches the
    // behaviour off and -0.0011 switches it on again.
    SetBoundFloatValue(bound, 0.0009f);
    EXPECT_FALSE(animator.GetEnabled());
    EXPECT_FLOAT_EQ(GetBoundFloatValue(bound), 0.0f);
    SetBoundFloatValue(bound, -0.0011f);
    EXPECT_TRUE(animator.GetEnabled());
    // Only the enabled flag, and only by a value curve.
    BoundValue other;
    EXPECT_EQ(BindFloatBinding(registry, Key("Arm", "m_Value", Animator::kClassID, 24), T(m_Arm), other), -1);
    EXPECT_EQ(BindFloatBinding(registry, Key("Arm", "m_Enabled", 4, 24), T(m_Arm), other), -1)
        << "a transform is no behaviour";
}

// A script's layout: "m_Speed" float, "m_On" UInt8 flagged as bool, "m_Count" UInt8 without the
// flag, and a field outside the script data; offsets carry the script bit.
TEST(AnimatableFieldTableTest, ScriptFieldsTakeOnlyScriptOffsetsAndFlaggedBytesAreBools)
{
    TypeTree tree;
    const TypeTreeIterator root = tree.Root();
    // Each node is meant to pass or fail one rule. "m_Speed" and "m_On" pass; "m_Count" lacks bit
    // 8 of the meta flag, "m_Hidden" has bit 23 set, and "m_Enabled" has offset 12 without the top
    // bit. Five nodes therefore give two fields.
    struct Node
    {
        const char* name;
        const char* type;
        uint32_t meta;
        SInt32 offset;
    } nodes[] = {
        {"m_Speed", "float", 0, SInt32(0x80000010u)},
        {"m_On", "UInt8", 1u << 8, SInt32(0x80000014u)},
        {"m_Count", "UInt8", 0, SInt32(0x80000015u)},
        {"m_Hidden", "float", 1u << 23, SInt32(0x80000018u)},
        {"m_Enabled", "float", 0, 12},
    };
    // The nodes are added directly below the root, so the attribute that gets hashed is the bare
    // field name without a dotted prefix.
    for (const Node& n : nodes)
    {
        const TypeTreeIterator child = tree.AddChildNode(root);
        tree.SetName(child, n.name);
        tree.SetTypeName(child, n.type);
        tree.NodeAt(child.Position()).m_MetaFlag = n.meta;
        tree.SetByteOffset(child, n.offset);
    }
    // The caller owns the table and hands it back to DestroyAnimatableFieldTable at the end of the
    // test.
    AnimatableFieldTable* table = BuildAnimatableFieldTable(tree, 114, nullptr, true);
    ASSERT_EQ(table->m_FieldCount, 2u);
    // Fields must be in strictly rising hash order, which allows a binary search and rules out
    // duplicates. Writing the limit as i + 1 < count avoids the unsigned wrap that count - 1 would
    // give for an empty table.
    for (uint32_t i = 0; i + 1 < table->m_FieldCount; ++i)
        EXPECT_LT(table->m_Fields[i].m_AttributeHash, table->m_Fields[i + 1].m_AttributeHash);
    // Sorting by hash loses the declaration order, so the fields are recognised by hash rather
    // than by index.
    for (uint32_t i = 0; i < table->m_FieldCount; ++i)
    {
        const AnimatableField& f = table->m_Fields[i];
        if (f.m_AttributeHash == Zcrc("m_Speed"))
        {
            EXPECT_EQ(f.m_Kind, kBoundFloatField);
            // The stored offset has lost the script bit: 0x80000010 in the tree becomes 0x10 here,
            // and 0x80000014 becomes 0x14 for the bool.
            EXPECT_EQ(f.m_Offset, 0x10u);
        }
        else if (f.m_AttributeHash == Zcrc("m_On"))
        {
            EXPECT_EQ(f.m_Kind, kBoundBoolField);
            EXPECT_EQ(f.m_Offset, 0x14u);
        }
        else
            ADD_FAILURE() << "unexpected field " << f.m_AttributeHash;
    }
    DestroyAnimatableFieldTable(table);
}

// An object field typed for materials keeps its value rather than take a texture.
TEST_F(RegistryTest, AnObjectFieldTakesOnlyObjectsOfItsClass)
{
    // The texture is a real object with an instance id, so the refusal below comes from its class
    // and not from an id that leads nowhere.
    Object* texture = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    m_Assets.push_back(texture);
    // Only the address of these bytes matters to the checks. It gives the slot a recognisable
    // non-null value, so a refused write can be told from one that cleared the slot.
    alignas(8) unsigned char marker[16] = {};
    ScriptingObjectPtr slot = reinterpret_cast<ScriptingObjectPtr>(marker);
    // The bound value is filled in by hand, without the registry, so the test covers just the
    // setter and getter for object fields.
    BoundValue bound;
    bound.m_Address = &slot;
    bound.m_Kind = kBoundObjectField;
    bound.m_FieldClassID = 21; // Material
    bound.m_Target = m_Arm;
    // The refused texture answers 0, as an unchanged float does, and the slot still holds the
    // marker. Instance id 0 then clears the slot and answers 1, because the value really changed.
    EXPECT_EQ(SetBoundObjectValue(bound, texture->GetInstanceID()), 0);
    EXPECT_EQ(slot, reinterpret_cast<ScriptingObjectPtr>(marker));
    // None is always accepted.
    EXPECT_EQ(SetBoundObjectValue(bound, 0), 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(GetBoundObjectValue(bound), 0);
}

// ---------------------------------------------------------------------------------------------
// Paths

using PathTest = SceneFixture;

// Entries come parent first: the root, then "Arm", then "Arm/Lamp". The root's own name is not
// part of any path, which is why its hash is 0 and "Arm" is hashed without "Root/" in front.
TEST_F(PathTest, PathHashesAreTheCrcOfTheJoinedNamesBelowTheRoot)
{
    dynamic_array<HierarchyTransformEntry> entries(kMemDynamicArray);
    CollectHierarchyTransforms(T(m_Root), kEmptyPathState, entries, nullptr, kBindBySkeleton);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].m_PathHash, 0u);
    EXPECT_EQ(entries[0].m_Transform, &T(m_Root));
    EXPECT_EQ(entries[1].m_PathHash, Zcrc("Arm"));
    EXPECT_EQ(entries[2].m_PathHash, Zcrc("Arm/Lamp"));
    EXPECT_EQ(entries[2].m_Transform, &T(m_Lamp));
    // No skeleton was passed, so no entry can have a node index and each one keeps -1.
    for (const HierarchyTransformEntry& entry : entries)
        EXPECT_EQ(entry.m_SkeletonNode, -1);
    // The path state can be extended name by name and is turned into a hash only at the end. The
    // slash is added between names but not before the first, so appending "Arm" and then "Lamp"
    // equals hashing "Arm/Lamp" in one go.
    EXPECT_EQ(PathHash(PathHashAppend(PathHashAppend(kEmptyPathState, "Arm"), "Lamp")), Zcrc("Arm/Lamp"));
}

// The search starts at "Root", where the lamp's path is "Arm/Lamp" and does not match the
// skeleton. Seen from "Arm" the path is just "Lamp", so "Arm" is the avatar root.
TEST_F(PathTest, TheAvatarRootIsWhereTheSkeletonMatchesAndNullWithoutAMatch)
{
    memory::ChainedAllocator allocator;
    // Node 0 the root, node 1 "Lamp" below it.
    Skeleton* skeleton = CreateSkeleton(2, 0, allocator);
    skeleton->m_ID[0] = 0;
    skeleton->m_ID[1] = Zcrc("Lamp");
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[1].m_ParentId = 0;
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, 0, T(m_Root), kBindBySkeleton), &T(m_Arm));
    skeleton->m_ID[1] = Zcrc("Wheel");
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, 0, T(m_Root), kBindBySkeleton), nullptr);
    // Without a skeleton the search goes by a list of path hashes. "Arm" lies directly below
    // "Root", so the starting transform itself is the answer.
    const uint32_t names[] = {Zcrc("Arm")};
    EXPECT_EQ(FindAvatarRoot(nullptr, names, 1, T(m_Root), kBindByName), &T(m_Root));
}

// With hips at node 2, "Arm" is the chain above them and the lamp is a human bone, so both are
// bound. With hips at node 1 the lamp lies below the hips and is no human bone, so its entry stays
// null.
TEST_F(PathTest, AHumanoidsBonesAndTheChainAboveItsHipsTakeTheLocalSkeletonPose)
{
    // Node 0 the root, 1 "Arm", 2 "Arm/Lamp"; the hips are the first human bone.
    struct Case
    {
        int32_t hips;
        bool lampBound;
    };
    for (const Case c : {Case{2, true}, Case{1, false}})
    {
        SCOPED_TRACE(c.hips);
        memory::ChainedAllocator allocator;
        auto* avatar = allocator.Construct<AvatarConstant>();
        Skeleton* skeleton = CreateSkeleton(3, 0, allocator);
        const uint32_t ids[] = {0, Zcrc("Arm"), Zcrc("Arm/Lamp")};
        for (uint32_t i = 0; i < 3; ++i)
        {
            // The ids are hashes of whole paths below the root, and the parents form a single
            // chain: -1, 0, 1.
            skeleton->m_ID[i] = ids[i];
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
        avatar->m_AvatarSkeleton.Set(skeleton);
        ASSERT_TRUE(avatar->m_HumanSkeletonIndexArray.Resize(2, &allocator));
        // The first entry names the hips' skeleton node. The -1 in the second means that this
        // human bone has no node, and it must not be used as an index.
        avatar->m_HumanSkeletonIndexArray[0] = c.hips;
        avatar->m_HumanSkeletonIndexArray[1] = -1;

        // These positions occur nowhere in the pose, so a transform that still shows them was not
        // written.
        T(m_Root).SetLocalPosition(Vector3f(9, 9, 9));
        T(m_Lamp).SetLocalPosition(Vector3f(7, 7, 7));
        AvatarTransformBindings* bindings = CreateAvatarTransformBindings(T(m_Root), avatar, allocator);
        ASSERT_NE(bindings, nullptr);
        ASSERT_EQ(bindings->m_NodeCount, 3u);
        EXPECT_EQ(bindings->m_NodeTransforms[0], &T(m_Root));
        EXPECT_EQ(bindings->m_NodeTransforms[1], &T(m_Arm));
        EXPECT_EQ(bindings->m_NodeTransforms[2], c.lampBound ? &T(m_Lamp) : nullptr);
        // The mask is the same in both cases, even though the second leaves the lamp without a
        // transform.
        EXPECT_EQ(bindings->m_TransformChangeMask, 3u);

        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // The node index goes into x so that each transform shows which node it took its pose
            // from: (1, 2, 3) for "Arm" and (2, 2, 3) for the lamp.
            pose->m_X[i].t = float4{float(i), 2.0f, 3.0f, 0.0f};
            // The length is the square root of 8, about 2.828, so z and w should each arrive as 2
            // / 2.828 = 0.7071.
            pose->m_X[i].q = float4{0.0f, 0.0f, 2.0f, 2.0f}; // normalised on the way
        }
        WriteSkeletonPoseToTransforms(*bindings, *pose);
        EXPECT_EQ(T(m_Root).GetLocalPosition(), Vector3f(9, 9, 9)) << "the root is never written";
        EXPECT_EQ(T(m_Arm).GetLocalPosition(), Vector3f(1, 2, 3));
        const Quaternionf rotation = T(m_Arm).GetLocalRotation();
        EXPECT_NEAR(rotation.z, 0.70710678f, 1e-6f);
        EXPECT_NEAR(rotation.w, 0.70710678f, 1e-6f);
        EXPECT_EQ(T(m_Lamp).GetLocalPosition(), c.lampBound ? Vector3f(2, 2, 3) : Vector3f(7, 7, 7));
        // The bindings are released before the allocator they came from, which goes out of scope
        // at the end of each case.
        DestroyAvatarTransformBindings(bindings, allocator);
        // The scene outlives the iteration, so the rotation is put back for the next case.
        T(m_Arm).SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Write-back over a hand-made binding set

// Transform bindings of the set in order; constants are the values of the bindings from
// `animated` on.
class WriteBackTest : public SceneFixture
{
protected:
    // This prepares both sides the write-back needs: the binding set and a value array with
    // matching slots. The first `animated` transforms take their values from the array, the later
    // ones from the constants. Each constant position or scale uses three floats.
    void Set(std::vector<mecanim::TransformBinding> transforms, uint32_t animated, std::vector<float> constants,
             std::vector<::GenericBinding> floats = {})
    {
        // The set holds raw pointers into these vectors, so they are kept as members and live as
        // long as the fixture. Another call replaces the arrays that the set points at.
        m_Transforms = std::move(transforms);
        m_Constants = std::move(constants);
        m_FloatBindings = std::move(floats);
        m_Set.m_TransformBindingCount = uint32_t(m_Transforms.size());
        m_Set.m_TransformBindings = m_Transforms.data();
        m_Set.m_AnimatedTransformCount = animated;
        m_Set.m_ConstantValueCount = uint32_t(m_Constants.size());
        m_Set.m_ConstantValues = m_Constants.data();
        m_Set.m_FloatBindingCount = uint32_t(m_FloatBindings.size());
        m_Set.m_FloatBindings = m_FloatBindings.data();
        // The value constant: floats, then the transforms by kind.
        m_ValueConstant = m_Allocator.Construct<ValueArrayConstant>();
        const uint32_t count = uint32_t(m_FloatBindings.size() + m_Transforms.size());
        m_ValueConstant->m_ValueArray.Resize(count, &m_Allocator);
        uint32_t v = 0;
        for (uint32_t k = 0; k < m_FloatBindings.size(); ++k, ++v)
            m_ValueConstant->m_ValueArray[v] = ValueConstant{m_FloatBindings[k].attribute, 0, kFloatType, k};
        // Each kind of value has its own array, so each needs its own running index. Positions on
        // "Missing", "Arm" and the root get 0, 1 and 2, while a scale and a rotation among them
        // each start again at 0.
        uint32_t next[3] = {};
        for (const mecanim::TransformBinding& t : m_Transforms)
        {
            // The attribute numbers used in these tests are 1 for position, 2 for rotation and 3
            // for scale. Anything but 1 or 2 is treated as scale here, and the counter below
            // indexes with attribute - 1, so values outside 1 to 3 are not allowed.
            const uint32_t type = t.m_Attribute == 1 ? kPositionType : t.m_Attribute == 2 ? kQuaternionType : kScaleType;
            m_ValueConstant->m_ValueArray[v++] = ValueConstant{t.m_Path, 0, type, next[t.m_Attribute - 1]++};
        }
        m_Values = CreateValueArray(m_ValueConstant, m_Allocator);
    }
    // The result is stored in the member so that TearDown releases it. A test that binds again has
    // to destroy the earlier bindings first, because the pointer is simply overwritten.
    AnimatorCurveBindings* Bind(bool skipConstants = false)
    {
        m_Bindings = CreateAnimatorCurveBindings(m_Set, T(m_Root), nullptr, skipConstants, m_Allocator);
        return m_Bindings;
    }
    // The bindings refer to objects of the scene, so they go before the base class destroys it.
    // The pointer may still be null when a test has bound nothing.
    void TearDown() override
    {
        DestroyAnimatorCurveBindings(m_Bindings, m_Allocator);
        SceneFixture::TearDown();
    }

    // The allocator is a member so that the value arrays, skeletons and bindings built from it
    // stay valid through TearDown.
    memory::ChainedAllocator m_Allocator{0x4000};
    std::vector<mecanim::TransformBinding> m_Transforms;
    std::vector<float> m_Constants;
    std::vector<::GenericBinding> m_FloatBindings;
    ControllerBindingSet m_Set;
    ValueArrayConstant* m_ValueConstant = nullptr;
    ValueArray* m_Values = nullptr;
    AnimatorCurveBindings* m_Bindings = nullptr;
};

// A null path gives hash 0 and so addresses the animator's own transform, in the same way as Key
// does.
mecanim::TransformBinding TB(const char* path, uint32_t attribute)
{
    return mecanim::TransformBinding{path != nullptr ? Zcrc(path) : 0u, attribute};
}

::GenericBinding FloatOn(const char* path, const char* attribute, int classID)
{
    ::GenericBinding binding;
    // Unlike in TB, the path must not be null here, because it goes straight to the hash function.
    binding.path = Zcrc(path);
    binding.attribute = Zcrc(attribute);
    // The serialized binding stores the class id in 16 bits; the ids used here, such as 293, fit.
    binding.classID = uint16_t(classID);
    return binding;
}

// The slots are: positions "Missing" 0, "Arm" 1 and own 2; scale own 0; rotation "Arm/Lamp" 0. If
// the unresolved binding gave up its slot, "Arm" would receive (1, 1, 1) instead of (2, 3, 4).
TEST_F(WriteBackTest, AnUnresolvedTransformKeepsLaterOnesInTheirSlotsAndTheOwnTransformWaitsForTheRootWrite)
{
    T(m_Root).SetLocalPosition(Vector3f(9, 9, 9));
    Set({TB("Missing", 1), TB("Arm", 1), TB(nullptr, 1), TB(nullptr, 3), TB("Arm/Lamp", 2)}, 5, {});
    ASSERT_NE(Bind(), nullptr);
    EXPECT_EQ(m_Bindings->m_TransformCount, 5u);
    // These are indices into the arrays of each kind, not into the binding list: the own scale is
    // the fourth binding but the first scale. A value of -1 means that no curve drives that part.
    EXPECT_EQ(m_Bindings->m_RootPositionIndex, 2);
    EXPECT_EQ(m_Bindings->m_RootRotationIndex, -1);
    EXPECT_EQ(m_Bindings->m_RootScaleIndex, 0);
    EXPECT_EQ(m_Bindings->m_TransformChangeMask, 11u);
    m_Values->m_PositionValues[0] = float4{1, 1, 1, 0};
    m_Values->m_PositionValues[1] = float4{2, 3, 4, 0};
    m_Values->m_PositionValues[2] = float4{5, 6, 7, 0};
    m_Values->m_ScaleValues[0] = float4{2, 2, 2, 1};
    m_Values->m_QuaternionValues[0] = float4{0, 0, 2, 0}; // normalised when written
    // The animator's own transform is passed in so that its bindings can be left out. Their values
    // stay in the array for the separate root write.
    WriteTransformValues(*m_Bindings, *m_Values, &T(m_Root));
    EXPECT_EQ(T(m_Arm).GetLocalPosition(), Vector3f(2, 3, 4));
    EXPECT_FLOAT_EQ(T(m_Lamp).GetLocalRotation().z, 1.0f);
    EXPECT_EQ(T(m_Root).GetLocalPosition(), Vector3f(9, 9, 9)) << "only the root write moves the animator";
    // After this write the change is still recorded as pending on "Arm". The root write further
    // down leaves no pending change on the root.
    EXPECT_NE(T(m_Arm).GetDeferredChangeMask() & kChangePosition, 0);

    EXPECT_TRUE(HasRootTransformCurves(*m_Bindings, false));
    EXPECT_TRUE(HasRootTransformCurves(*m_Bindings, true)) << "scale is written under root motion too";
    // With root motion on, the root write applies the scale and leaves the position at (9, 9, 9).
    // With it off, the same values also move the root to (5, 6, 7).
    WriteRootTransformValues(*m_Bindings, *m_Values, T(m_Root), true);
    EXPECT_EQ(T(m_Root).GetLocalPosition(), Vector3f(9, 9, 9));
    EXPECT_EQ(T(m_Root).GetLocalScale(), Vector3f(2, 2, 2));
    WriteRootTransformValues(*m_Bindings, *m_Values, T(m_Root), false);
    EXPECT_EQ(T(m_Root).GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(T(m_Root).GetDeferredChangeMask(), 0) << "the root write announces its changes";
}

// The bindings are deliberately out of node order. "Arm" has position slot 0, scale slot 0 and
// rotation slot 1, because the lamp's rotation comes first and takes slot 0. "Missing" takes
// position slot 1 but matches no node.
TEST_F(WriteBackTest, EachSkeletonNodeKnowsTheSlotsOfTheBindingsThatDriveIt)
{
    Set({TB("Arm", 1), TB("Arm/Lamp", 2), TB("Arm", 3), TB("Arm", 2), TB("Missing", 1)}, 5, {});
    ASSERT_NE(Bind(), nullptr);
    EXPECT_EQ(m_Bindings->m_SkeletonValueIndex, nullptr) << "no avatar, no triplets";
    EXPECT_EQ(m_Bindings->m_SkeletonNodeCount, 0u);

    auto* avatar = m_Allocator.Construct<AvatarConstant>();
    Skeleton* skeleton = CreateSkeleton(3, 0, m_Allocator);
    const uint32_t ids[] = {0, Zcrc("Arm"), Zcrc("Arm/Lamp")};
    for (uint32_t i = 0; i < 3; ++i)
    {
        skeleton->m_ID[i] = ids[i];
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
    }
    avatar->m_AvatarSkeleton.Set(skeleton);
    struct Expected
    {
        int32_t position, rotation, scale;
    };
    // The rows are the root, "Arm" and "Arm/Lamp". The root has no curve, so all three of its
    // slots are -1.
    const Expected expected[] = {{-1, -1, -1}, {0, 1, 0}, {-1, 0, -1}};
    // Both ways of creating bindings have to produce the same node table, since it depends on the
    // path hashes and the set rather than on how transforms are written.
    AnimatorCurveBindings* withHierarchy = CreateAnimatorCurveBindings(m_Set, T(m_Root), avatar, false, m_Allocator);
    AnimatorCurveBindings* optimised = CreateAnimatorCurveBindingsOptimized(m_Set, T(m_Root), avatar, m_Allocator);
    for (AnimatorCurveBindings* bindings : {withHierarchy, optimised})
    {
        SCOPED_TRACE(bindings == optimised ? "optimised" : "with hierarchy");
        ASSERT_EQ(bindings->m_SkeletonNodeCount, 3u);
        ASSERT_NE(bindings->m_SkeletonValueIndex, nullptr);
        for (uint32_t n = 0; n < 3; ++n)
        {
            SCOPED_TRACE(n);
            EXPECT_EQ(bindings->m_SkeletonValueIndex[n].m_PositionIndex, expected[n].position);
            EXPECT_EQ(bindings->m_SkeletonValueIndex[n].m_RotationIndex, expected[n].rotation);
            EXPECT_EQ(bindings->m_SkeletonValueIndex[n].m_ScaleIndex, expected[n].scale);
        }
    }

    // Without hierarchy the defaults are the avatar's default pose at the driven nodes.
    auto* pose = m_Allocator.Construct<SkeletonPose>();
    // With two entries, reading the pose at node 2 would run past its end, so the driven lamp node
    // has to be passed over.
    pose->m_X.Resize(2, &m_Allocator); // shorter than the skeleton: node 2 is skipped
    pose->m_X[1].t = float4{1, 2, 3, 0};
    pose->m_X[1].q = float4{0, 1, 0, 0};
    pose->m_X[1].s = float4{4, 4, 4, 1};
    avatar->m_AvatarSkeletonPose.Set(pose);
    // This puts a known value in the lamp's rotation slot. It has to survive ReadDefaultValues,
    // which shows that the skipped node leaves its slot alone.
    m_Values->m_QuaternionValues[0] = float4{0, 0, 0, 1};
    ReadDefaultValues(*optimised, m_Set, nullptr, *m_Values, avatar);
    EXPECT_EQ(m_Values->m_PositionValues[0].y, 2.0f);
    EXPECT_EQ(m_Values->m_QuaternionValues[1].y, 1.0f);
    EXPECT_EQ(m_Values->m_ScaleValues[0].x, 4.0f);
    EXPECT_EQ(m_Values->m_QuaternionValues[0].w, 1.0f) << "the lamp's node has no pose";
    // TearDown only destroys m_Bindings, so these two are released here.
    DestroyAnimatorCurveBindings(withHierarchy, m_Allocator);
    DestroyAnimatorCurveBindings(optimised, m_Allocator);
}

// With no root-motion bone the node looked for is the root's. A missing or empty mask lets it
// through, a mask that lists only "Arm" does not, whatever its weight, and one that lists hash 0
// with weight 1 does. With bone 1 the same rule is applied to the CRC of "Arm".
TEST_F(WriteBackTest, ALayerAffectsRootMotionWhenItsMaskLetsTheRootMotionNodeThrough)
{
    Set({TB("Arm", 1)}, 1, {});
    auto* avatar = m_Allocator.Construct<AvatarConstant>();
    Skeleton* skeleton = CreateSkeleton(2, 0, m_Allocator);
    skeleton->m_ID[0] = 0;
    skeleton->m_ID[1] = Zcrc("Arm");
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[1].m_ParentId = 0;
    avatar->m_AvatarSkeleton.Set(skeleton);
    // Masks: none, empty, "Arm" at 0, "Arm" at 1, only the root at 1.
    const std::vector<std::vector<SkeletonMaskElement>> masks = {
        {}, {}, {{Zcrc("Arm"), 0.0f}}, {{Zcrc("Arm"), 1.0f}}, {{0u, 1.0f}}};
    auto* controller = m_Allocator.Construct<ControllerConstant>();
    controller->m_LayerArray.Resize(masks.size(), &m_Allocator);
    for (size_t l = 0; l < masks.size(); ++l)
    {
        auto* layer = m_Allocator.Construct<LayerConstant>();
        // The first two rows of the mask table look alike but differ here: layer 0 gets no mask
        // object at all, while layer 1 gets one with no elements. Both must let the node through.
        if (l != 0)
        {
            auto* mask = m_Allocator.Construct<SkeletonMask>();
            mask->m_Data.Resize(masks[l].size(), &m_Allocator);
            for (size_t e = 0; e < masks[l].size(); ++e)
                mask->m_Data[e] = masks[l][e];
            layer->m_SkeletonMask.Set(mask);
        }
        controller->m_LayerArray[l].Set(layer);
    }
    const struct
    {
        const char* name;
        int32_t rootMotionBone;
        std::vector<bool> expected;
    } cases[] = {
        {"no root-motion bone: the root's node", -1, {true, true, false, false, true}},
        {"the root-motion bone's node", 1, {true, true, false, true, false}},
        {"a bone index past the skeleton reads as none", 7, {true, true, false, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flags are worked out when the bindings are created, so each bone index needs a new
        // set of bindings.
        avatar->m_RootMotionBoneIndex = c.rootMotionBone;
        AnimatorCurveBindings* bindings =
            CreateAnimatorCurveBindings(m_Set, T(m_Root), avatar, false, m_Allocator, controller);
        ASSERT_EQ(bindings->m_LayerCount, masks.size());
        // The flags belong to the bindings, so they are copied out for the comparison before those
        // are destroyed.
        std::vector<bool> flags(bindings->m_LayerAffectsRootMotion,
                                bindings->m_LayerAffectsRootMotion + bindings->m_LayerCount);
        EXPECT_EQ(flags, c.expected);
        DestroyAnimatorCurveBindings(bindings, m_Allocator);
    }
    ASSERT_NE(Bind(), nullptr);
    EXPECT_EQ(m_Bindings->m_LayerAffectsRootMotion, nullptr) << "no controller, no layers";
}

// `kept` counts all transform bindings that remain, including the animated one, so 1 means that
// both constants were dropped.
struct PruneCase
{
    const char* name;
    float armY; // the constant of "Arm"'s position y
    float lampX; // the constant of "Arm/Lamp"'s scale x
    uint32_t kept;
};

// Constants are dropped only from the end of the list. In the third case "Arm" already matches the
// scene, but the lamp after it has 1.5 against 1, so both are kept.
TEST_F(WriteBackTest, ConstantCurvesTheSceneShowsAreDroppedAfterTheLastThatDiffers)
{
    // The arm's y of 1 is the scene value that the constants are compared with. The lamp keeps its
    // default scale of 1.
    T(m_Arm).SetLocalPosition(Vector3f(0, 1, 0));
    const PruneCase cases[] = {
        {"both within 1e-5", 1.0f + 0.9e-5f, 1.0f, 1},
        {"the first 2e-5 off", 1.0f + 2e-5f, 1.0f, 2},
        {"the last differs: all kept", 1.0f, 1.5f, 3},
    };
    for (const PruneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The earlier bindings go before Set replaces the arrays. On the first pass the pointer is
        // null, which the call accepts.
        DestroyAnimatorCurveBindings(m_Bindings, m_Allocator);
        m_Bindings = nullptr;
        // One animated rotation, then two constants.
        Set({TB("Arm", 2), TB("Arm", 1), TB("Arm/Lamp", 3)}, 1, {0, c.armY, 0, c.lampX, 1, 1});
        ASSERT_NE(Bind(true), nullptr);
        EXPECT_EQ(m_Bindings->m_TransformCount, c.kept);
        // The flag is set only when no constant is left: in the first case the arm is off by
        // 0.9e-5, under the tolerance, and the lamp not at all.
        EXPECT_EQ(m_Bindings->m_AllConstantsSkipped, c.kept == 1);
    }
    DestroyAnimatorCurveBindings(m_Bindings, m_Allocator);
    m_Bindings = nullptr;
    // These constants equal the scene's values exactly, so the pruning pass would have dropped
    // both.
    Set({TB("Arm", 2), TB("Arm", 1), TB("Arm/Lamp", 3)}, 1, {0, 1, 0, 1, 1, 1});
    ASSERT_NE(Bind(false), nullptr);
    EXPECT_EQ(m_Bindings->m_TransformCount, 3u) << "without the optimisation every binding is kept";
}

// The two floats on "Arm" stand next to each other and form one run, so two changed fields give
// one notification. The lamp's float starts a new run.
TEST_F(WriteBackTest, ChangedFloatsNotifyEachComponentOncePerRun)
{
    AnimatedProbe& arm = AddProbe(*m_Arm);
    AnimatedProbe& lamp = AddProbe(*m_Lamp);
    Set({}, 0, {},
        {FloatOn("Arm", "m_Value", AnimatedProbe::kClassID), FloatOn("Arm", "m_Other", AnimatedProbe::kClassID),
         FloatOn("Arm/Lamp", "m_Value", AnimatedProbe::kClassID)});
    ASSERT_NE(Bind(), nullptr);
    m_Values->m_FloatValues[0] = 1.0f;
    m_Values->m_FloatValues[1] = 2.0f;
    m_Values->m_FloatValues[2] = 3.0f;
    WriteFloatValues(*m_Bindings, *m_Values);
    EXPECT_EQ(arm.animatedNotifications, 1);
    EXPECT_EQ(lamp.animatedNotifications, 1);
    EXPECT_FLOAT_EQ(arm.m_Other, 2.0f);
    EXPECT_FLOAT_EQ(lamp.m_Value, 3.0f);
    // The second call writes the values already in the fields. Each setter then reports no change,
    // and no run has anything to announce.
    WriteFloatValues(*m_Bindings, *m_Values);
    EXPECT_EQ(arm.animatedNotifications, 1) << "unchanged values notify nothing";
}

// Entries are cleared in place and not removed, so the remaining bindings keep their indices and
// their value slots.
TEST_F(WriteBackTest, ADestroyedTargetClearsOnlyItsEntries)
{
    AnimatedProbe& arm = AddProbe(*m_Arm);
    AddProbe(*m_Lamp);
    Set({TB("Arm", 1), TB("Arm/Lamp", 1)}, 2, {},
        {FloatOn("Arm", "m_Value", AnimatedProbe::kClassID), FloatOn("Arm/Lamp", "m_Value", AnimatedProbe::kClassID)});
    ASSERT_NE(Bind(), nullptr);
    // The destruction itself has to reach the bindings, since nothing is rebound before the
    // checks. The fixture's pointer is cleared because the object is gone.
    DestroyObjectChecked(m_Lamp, false);
    m_Lamp = nullptr;
    EXPECT_EQ(m_Bindings->m_Transforms[1].m_Target, nullptr);
    EXPECT_EQ(m_Bindings->m_Floats[1].m_Kind, kBoundNone);
    EXPECT_EQ(m_Bindings->m_Transforms[0].m_Target, &T(m_Arm));
    m_Values->m_PositionValues[0] = float4{1, 2, 3, 0};
    // Values for the destroyed lamp are supplied on purpose: the writes below have to pass over
    // the cleared entries without touching the old object.
    m_Values->m_PositionValues[1] = float4{4, 5, 6, 0};
    m_Values->m_FloatValues[0] = 7.0f;
    m_Values->m_FloatValues[1] = 8.0f;
    WriteTransformValues(*m_Bindings, *m_Values, &T(m_Root));
    WriteFloatValues(*m_Bindings, *m_Values);
    EXPECT_EQ(T(m_Arm).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(arm.m_Value, 7.0f);
}

// The set does contain a position for "Arm", and the value array has a slot for it. The optimised
// bindings simply hold no transform entries, so the write has nothing to go through.
TEST_F(WriteBackTest, AnOptimisedAnimatorWritesNoTransform)
{
    Set({TB("Arm", 1)}, 1, {});
    m_Bindings = CreateAnimatorCurveBindingsOptimized(m_Set, T(m_Root), nullptr, m_Allocator);
    ASSERT_NE(m_Bindings, nullptr);
    EXPECT_EQ(m_Bindings->m_TransformCount, 0u);
    m_Values->m_PositionValues[0] = float4{1, 2, 3, 0};
    WriteTransformValues(*m_Bindings, *m_Values, &T(m_Root));
    EXPECT_EQ(T(m_Arm).GetLocalPosition(), Vector3f(0, 0, 0));
}

// Each default is read through its binding from the current scene: the arm's position, the lamp's
// scale and the probe's float. The scale's fourth component has no counterpart in the scene and is
// filled with 1.
TEST_F(WriteBackTest, TheDefaultsAreTheScenesValues)
{
    AnimatedProbe& arm = AddProbe(*m_Arm);
    arm.m_Value = 4.0f;
    T(m_Arm).SetLocalPosition(Vector3f(1, 2, 3));
    T(m_Lamp).SetLocalScale(Vector3f(2, 2, 2));
    Set({TB("Arm", 1), TB("Arm/Lamp", 3)}, 2, {}, {FloatOn("Arm", "m_Value", AnimatedProbe::kClassID)});
    ASSERT_NE(Bind(), nullptr);
    ReadDefaultValues(*m_Bindings, m_Set, nullptr, *m_Values);
    EXPECT_EQ(m_Values->m_PositionValues[0].y, 2.0f);
    EXPECT_EQ(m_Values->m_ScaleValues[0].x, 2.0f);
    EXPECT_EQ(m_Values->m_ScaleValues[0].w, 1.0f);
    EXPECT_FLOAT_EQ(m_Values->m_FloatValues[0], 4.0f);
}

// ---------------------------------------------------------------------------------------------
// Bone indices of an Animator without transform hierarchy

namespace
{
// The log callback is a plain function without a context argument, so the messages need a place it
// can reach. The list outlasts a single test, which is why SetUp clears it.
std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> s_Errors;
    return s_Errors;
}
// Only errors are kept, so warnings and plain messages do not affect the counts the tests compare.
void RecordLoggedError(const std::string& message, const std::string&, int type)
{
    if (type == kLogTypeError)
        LoggedErrors().push_back(message);
}

// "Root" animated by an Animator whose avatar "Rig" has the nodes root, "Child", "Child/Mesh" and
// "Bone"; "Root/Child/Mesh" has a skinned mesh renderer.
class BoneIndicesTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        m_Avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Avatar->Reset();
        m_Avatar->SetName("Rig");
        AvatarConstant& constant = m_Avatar->NewConstant();
        Skeleton* skeleton = CreateSkeleton(4, 0, m_Avatar->GetAllocator());
        // The position in this list is the index a bone lookup returns: "Child" is 1, "Child/Mesh"
        // is 2 and "Bone" is 3.
        const uint32_t ids[] = {0, Zcrc("Child"), Zcrc("Child/Mesh"), Zcrc("Bone")};
        for (uint32_t i = 0; i < 4; ++i)
        {
            skeleton->m_ID[i] = ids[i];
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
        constant.m_AvatarSkeleton.Set(skeleton);
        // The size is measured from the constant's contents, so this has to follow the filling of
        // the skeleton.
        m_Avatar->m_AvatarSize = m_Avatar->MeasureConstantSize();
        m_Assets.push_back(m_Avatar);
        m_Animator = static_cast<Animator*>(Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Animator->Reset();
        // Bone indices are only given out for an animator without transform hierarchy. With the
        // flag on, the lookup answers 0.
        m_Animator->m_HasTransformHierarchy = false;
        m_Animator->m_Avatar = PPtr<Avatar>(m_Avatar->GetInstanceID());
        m_Root->AddComponentEntry(*m_Animator);
        // The list is emptied and the callback installed last, so messages from building the
        // fixture are not counted.
        LoggedErrors().clear();
        SetLogCallback(&RecordLoggedError, false);
    }
    void TearDown() override
    {
        // The callback is taken out before the scene is destroyed, so teardown messages do not
        // reach the list.
        SetLogCallback(nullptr, false);
        SceneFixture::TearDown();
    }
    // The output is filled with 0xFFFF first, which is no valid node here, so an entry the lookup
    // did not write stands out. The result is 1 on success, including for an empty request, and 0
    // on failure.
    int Indices(std::vector<uint32_t> hashes, std::vector<uint16_t>& out)
    {
        out.assign(hashes.size(), 0xFFFF);
        return GetAnimatorBoneIndices(*m_Animator, hashes.data(), int(hashes.size()), out.data());
    }

    Avatar* m_Avatar = nullptr;
    Animator* m_Animator = nullptr;
};
} // namespace

TEST_F(BoneIndicesTest, BonesMapToSkeletonNodesAndAMissingOneIsReported)
{
    std::vector<uint16_t> out;
    EXPECT_EQ(Indices({}, out), 1) << "no bones";
    EXPECT_EQ(Indices({Zcrc("Bone"), Zcrc("Child")}, out), 1);
    // The results follow the order of the request and not that of the skeleton: "Bone" gives 3,
    // then "Child" gives 1.
    EXPECT_EQ(out, (std::vector<uint16_t>{3, 1}));
    EXPECT_EQ(Indices({Zcrc("Bone"), Zcrc("Tail")}, out), 0);
    // The count also shows that the two successful lookups before it logged nothing.
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the "
                                 "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                 "SkinnedMeshRenderer.");

    m_Animator->m_HasTransformHierarchy = true;
    EXPECT_EQ(Indices({Zcrc("Bone")}, out), 0) << "bones of a hierarchy are its transforms";
}

// Without an avatar the animator's own constant has no skeleton: nothing to look up, nothing logged.
TEST_F(BoneIndicesTest, AnAnimatorWithoutAvatarHasNoSkeleton)
{
    // The setter is used here instead of assigning the field, since the animator has to switch to
    // the constant it holds without an avatar.
    m_Animator->SetAvatar(PPtr<Avatar>());
    std::vector<uint16_t> out;
    EXPECT_EQ(Indices({Zcrc("Bone")}, out), 0);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(BoneIndicesTest, ARendererTwoLevelsDownBindsByItsPathBelowTheAnimator)
{
    GameObject* meshObject = CreateGameObject("Mesh", 1, 0, "Transform", "SkinnedMeshRenderer", nullptr);
    meshObject->QueryTransform()->SetParent(&T(m_Arm), kParentKeepLocal);
    // Renaming "Arm" makes the renderer's path below the animator "Child/Mesh", which the avatar
    // knows. The rename has to happen before the binding, which hashes the names.
    m_Arm->SetName("Child");
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    m_Assets.push_back(mesh);
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh->SetBindPoses(poses, 2);
    // There is one name hash for each of the two bind poses, in bone order. That order is what the
    // renderer's skeleton indices follow.
    mesh->SetBoneNameHashes({Zcrc("Bone"), Zcrc("Child")});
    auto* renderer = meshObject->QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The order matters: the mesh is assigned, then cached, and only then bound, because the
    // binding takes the bone hashes from the mesh.
    renderer->SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer->UpdateCachedMesh();
    SkinnedMeshRenderer::BindAnimatorSkeleton(*renderer);
    EXPECT_EQ(renderer->GetBoundAnimator(), m_Animator);
    // The renderer's own node is found by its path, 2 for "Child/Mesh", separately from the bones,
    // which are found by the mesh's hashes as 3 and 1.
    EXPECT_EQ(renderer->GetRootSkeletonIndex(), 2) << "crc32(\"Child/Mesh\")";
    EXPECT_EQ(renderer->GetSkeletonIndices(), (std::vector<uint16_t>{3, 1}));
    // The animator's skeleton data going away unbinds the renderer.
    m_Animator->ClearBindings();
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
}
} // namespace
