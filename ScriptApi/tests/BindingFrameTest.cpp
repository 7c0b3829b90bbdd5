// The binding frame: internal-call slots, the null rule of engine-object references, and the
// members of OrvexEngine.Object, ScriptableObject and TrackedReference on a frame-driven scene.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/ParticleSystems/ParticleSystemBindings.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/CameraRendering/GUILayerScriptCalls.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "ScriptApi/BitStreamInternalCalls.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AssetBundleInternalCalls.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/LightmapSettingsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/MeshFilterInternalCalls.h"
#include "ScriptApi/MeshInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameCenterInternalCalls.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/LightInternalCalls.h"
#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"
#include "ScriptApi/PingInternalCalls.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TrackedReference.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"
#include "ScriptApi/tests/TextAndCanvasStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Ref;
using EngineObject = OrvexEngine::Object;

// Test slots carry this prefix; the walk over every slot leaves them out.
constexpr const char* kProbePrefix = "OrvexEngine.BindingProbe::";

// Exercises the layer between the script-facing wrappers and the engine. The slot tests check that
// call slots, which are named by text, resolve to registered functions of the right C++ type. The
// fixture tests build a recording world, wrap its objects in references and watch how equality,
// cloning, destruction, searching and creation behave. Registration has to come before a slot is
// used, because a slot looks its name up on first use and then keeps what it found. Expected
// failures go through CatchRaise, which hands back the class name and message of the raised
// exception for comparison.
int32_t ProbeAnswerFirst()
{
    return 1;
}
// Registered later under the name that first led to ProbeAnswerFirst. A slot that repeated its
// lookup would return 2 instead of 1.
int32_t ProbeAnswerSecond()
{
    return 2;
}

// Stays unresolved until the slot test calls it, which is what the check with PeekFunction relies
// on.
InternalCallSlot<int32_t()> s_ProbeAnswer{"OrvexEngine.BindingProbe::Answer()"};
// The tests register nothing under this name, so calling the slot has to raise.
InternalCallSlot<int32_t()> s_ProbeMissing{"OrvexEngine.BindingProbe::Missing()"};
// Has the signature of the real native but spells out the parameter list, which the registered
// name lacks. It resolves only because the lookup falls back to the text before the parenthesis.
InternalCallSlot<void(ScriptingObjectPtr, float)> s_ProbeDestroyByText{
    "OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Single)"};
// After the cut this text leads to the same registered name as the slot above, but the second
// argument is an int32_t where the native takes a float. The name is found and the type is
// refused.
InternalCallSlot<void(ScriptingObjectPtr, int32_t)> s_ProbeDestroyMistyped{
    "OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Int32)"};

// The two Destroy probes carry the name of a real class, so the prefix cannot recognise them and
// they are compared by address. A new probe without the prefix has to be added here, or the walk
// over all slots will treat it as a real one.
bool IsProbeSlot(const InternalCallSlotBase* slot)
{
    const std::string text = slot->GetText();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; the prefix further along in a text does not count.
    return text.rfind(kProbePrefix, 0) == 0 || slot == &s_ProbeDestroyByText || slot == &s_ProbeDestroyMistyped;
}

// Runs once per test that needs natives, so several times in one process. The name test still
// expects one entry per name afterwards, so repeating a registration must not add a second entry.
// A module whose wrappers declare new slots needs its registration call in this list, or the walk
// over all slots reports them.
void RegisterBindingCalls()
{
    // The text and canvas modules' natives are not in this program: their stand-ins, with the
    // C++ types the wrappers resolve.
    TextAndCanvasStandIns::Register();
    RegisterObjectInternalCalls();
    RegisterGameObjectInternalCalls();
    RegisterBehaviourInternalCalls();
    RegisterTimeInternalCalls();
    RegisterValueTypeInternalCalls();
    RegisterTransformInternalCalls();
    RegisterRandomInternalCalls();
    RegisterDebugInternalCalls();
    RegisterSystemInfoInternalCalls();
    RegisterCoroutineInternalCalls();
    RegisterApplicationInternalCalls();
    RegisterDeviceServicesInternalCalls();
    RegisterPingInternalCalls();
    RegisterBitStreamInternalCalls();
    RegisterAssetBundleInternalCalls();
    RegisterAsyncOperationInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterMaterialPropertyBlockInternalCalls();
    RegisterLightInternalCalls();
    RegisterParticleSystemInternalCalls();
    RegisterTextureInternalCalls();
    RegisterGameCenterInternalCalls();
    RegisterInputInternalCalls();
    RegisterTouchScreenKeyboardInternalCalls();
    // The rendering, camera, display and GL wrappers' natives.
    RegisterCameraInternalCalls();
    RegisterScreenInternalCalls();
    RegisterGUILayerInternalCalls();
    RegisterDisplayInternalCalls();
    RegisterGraphicsInternalCalls();
    RegisterRendererInternalCalls();
    RegisterMeshInternalCalls();
    RegisterMeshFilterInternalCalls();
    RegisterMaterialInternalCalls();
    RegisterShaderInternalCalls();
    RegisterTexturePixelInternalCalls();
    RegisterTexture2DImageFileInternalCalls();
    RegisterRenderTextureInternalCalls();
    RegisterSpriteInternalCalls();
    RegisterLightmapSettingsInternalCalls();
    RegisterQualitySettingsInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterAnimatorInternalCalls();
    RegisterAudioInternalCalls();
    RegisterGradientInternalCalls();
    // The physics wrappers' natives.
    RegisterPhysicsInternalCalls();
    RegisterPhysics2DInternalCalls();
}

TEST(InternalCallSlots, ResolveOnceThroughTheCutAndNameWhatIsMissing)
{
    RegisterBindingCalls();
    // The parameter list is cut at "(" when the full text is not registered.
    EXPECT_EQ(s_ProbeDestroyByText.GetFunction(), FindInternalCall("OrvexEngine.Object::Destroy"));

    // Registered without parentheses, so "Answer()" also resolves through the cut.
    AddInternalCall("OrvexEngine.BindingProbe::Answer", &ProbeAnswerFirst);
    // PeekFunction reads the stored pointer without looking anything up: registering a name does
    // not fill the slot, the first call does.
    EXPECT_EQ(s_ProbeAnswer.PeekFunction(), nullptr);
    EXPECT_EQ(s_ProbeAnswer(), 1);
    // A later registration of the name does not reach a slot that resolved already.
    AddInternalCall("OrvexEngine.BindingProbe::Answer", &ProbeAnswerSecond);
    EXPECT_EQ(s_ProbeAnswer(), 1);

    // The message has to carry the slot's full text, parentheses included, so that a failure names
    // the exact call that could not be bound.
    const Raised missing = CatchRaise([] { s_ProbeMissing(); });
    EXPECT_EQ(missing.className, "MissingMethodException");
    EXPECT_NE(missing.message.find("OrvexEngine.BindingProbe::Missing()"), std::string::npos) << missing.message;
    EXPECT_EQ(s_ProbeMissing.PeekFunction(), nullptr) << "a failed resolution stores nothing";

    // The null object and the 0 never reach Destroy, because resolution raises before the call is
    // made.
    const Raised mistyped = CatchRaise([] { s_ProbeDestroyMistyped(nullptr, 0); });
    EXPECT_EQ(mistyped.className, "MissingMethodException");
}

// Follows the chain of declared slots rather than a written list, so a new slot is covered without
// editing this test.
TEST(InternalCallSlots, EverySlotDeclaredResolvesWithItsSignature)
{
    RegisterBindingCalls();
    int checked = 0;
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
    {
        if (IsProbeSlot(slot))
            continue;
        // GetFunction resolves without calling the native, so no arguments and no scene are
        // needed.
        const Raised raised = CatchRaise([slot] { slot->GetFunction(); });
        // An expectation rather than an assertion, so one run reports every slot that fails to
        // resolve.
        EXPECT_FALSE(raised.raised) << slot->GetText() << ": " << raised.message;
        // Counted so that an empty or broken chain cannot pass unnoticed: fewer than 35 slots (13
        // + 22) fails the test.
        ++checked;
    }
    // The Object and ScriptableObject members and the value types' natives, at least.
    EXPECT_GE(checked, 13 + 22);
}

// Bare names without parameter lists, the form in which they are registered. Adding or removing a
// line also means changing the expected 25 in the test below.
const char* const kValueTypeCallNames[] = {
    "OrvexEngine.Quaternion::INTERNAL_CALL_Inverse",
    "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "OrvexEngine.Matrix4x4::get_isIdentity",
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "OrvexEngine.Matrix4x4::Ortho",
    "OrvexEngine.Matrix4x4::Perspective",
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
    "OrvexEngine.Mathf::NextPowerOfTwo",
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
    "OrvexEngine.LayerMask::LayerToName",
    "OrvexEngine.LayerMask::NameToLayer",
    "OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
    "OrvexEngine.Gizmos::INTERNAL_set_color",
    "OrvexEngine.ScriptableObject::Internal_CreateScriptableObject",
    "OrvexEngine.ScriptableObject::CreateInstance",
    "OrvexEngine.ScriptableObject::CreateInstanceFromType",
};

TEST(InternalCallSlots, TheValueTypeAndScriptableObjectNamesRegisterOnce)
{
    // Pins the length of the table, since a line lost from it would otherwise just mean one check
    // fewer.
    EXPECT_EQ(std::size(kValueTypeCallNames), 25u);
    RegisterBindingCalls();
    std::vector<std::string> names;
    GetInternalCallNames(names);
    // A count of exactly 1 catches both mistakes: 0 means the name was never registered, 2 that it
    // was registered twice.
    for (const char* name : kValueTypeCallNames)
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 1) << name;
}

// --- A scene of recording scripts on the frame driver.

// A script whose Update destroys a target (itself or another object) with no delay, and notes what
// the engine shows of it while Update still runs.
struct DestroyInUpdateProbe : OrvexEngine::MonoBehaviour
{
    // Set by the test after the behaviour is added and before the first frame, so Update finds it
    // filled. It is registered as a field, while the two members after it are plain C++ state that
    // the test reads directly.
    EngineObject* m_Target;
    int32_t m_UpdateCount;
    bool m_TargetAliveAfterDestroy;

    void Update()
    {
        ++m_UpdateCount;
        EngineObject::Destroy(m_Target);
        // Converting through Ref applies the engine's null rule. Testing the raw pointer would
        // only show that the wrapper still exists, which is true even after the object is
        // destroyed.
        m_TargetAliveAfterDestroy = static_cast<bool>(Ref<EngineObject>(m_Target));
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<DestroyInUpdateProbe>(RecordingScripts::kRecordingImage, "", "DestroyInUpdateProbe",
                                                    Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Target", &DestroyInUpdateProbe::m_Target)
            .Method<&DestroyInUpdateProbe::Update>("Update", Managed::kMethodPrivate)
            .Done();
    }
};

struct BindingProbeAsset : OrvexEngine::ScriptableObject
{
    // A value other than 0, so the test can tell a constructed instance from one that was merely
    // zeroed.
    int32_t m_Value = 5;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BindingProbeAsset>(RecordingScripts::kRecordingImage, "", "BindingProbeAsset",
                                                 Managed::ClassOf<OrvexEngine::ScriptableObject>())
            .Field("m_Value", &BindingProbeAsset::m_Value)
            .Done();
    }
};

class BindingFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is loaded and the natives are registered before the world is built, so both
        // are in place when the first object is wrapped.
        ScriptComponentTest::EnsureLoadedManager();
        RegisterBindingCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
    }
    void TearDown() override { m_World.reset(); }

    // The reference holds the scripting wrapper, not the native object. When the native object
    // dies the pointer stays as it was, but the reference then compares equal to null.
    Ref<EngineObject> Wrap(Object* object)
    {
        return static_cast<EngineObject*>(ScriptingWrapperFor(object));
    }
    Ref<EngineObject> MakeLive(const char* name) { return Wrap(&m_World->MakeGameObject(name)); }
    Ref<EngineObject> MakeDestroyed(const char* name)
    {
        // The wrapper has to be fetched before Destroy, because afterwards there is no native
        // object left to ask for it. The result is a non-null pointer that the null rule treats as
        // null.
        GameObject& gameObject = m_World->MakeGameObject(name);
        Ref<EngineObject> wrapper = Wrap(&gameObject);
        RecordingScripts::RecordingWorld::Destroy(gameObject);
        return wrapper;
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
};

// The values serve as indexes into the operands array of TheNullRule, from 0 for kNull to 5 for
// kScriptConstructed. A new enumerator needs an entry at the same position there.
enum class Operand
{
    kNull,
    kDestroyedA,
    kDestroyedB,
    kLive,
    kOtherLive,
    // A wrapper made by constructing the managed class directly, so no engine behaviour stands
    // behind it.
    kScriptConstructed,
};

struct NullRuleCase
{
    const char* label;
    Operand lhs;
    Operand rhs;
    // The expected result of lhs == rhs; the test also requires != to give the opposite.
    bool equal;
};

// Null and a destroyed object appear in both orders, because either side may be the one that needs
// the rule. Pointer comparison alone would fail several rows: the destroyed A and B are two
// different wrappers and still equal.
const NullRuleCase kNullRuleCases[] = {
    {"a destroyed object equals null", Operand::kDestroyedA, Operand::kNull, true},
    {"null equals a destroyed object", Operand::kNull, Operand::kDestroyedA, true},
    {"two destroyed objects are equal (both IDs are 0)", Operand::kDestroyedA, Operand::kDestroyedB, true},
    {"a destroyed and a live object differ", Operand::kDestroyedA, Operand::kLive, false},
    {"a live object is not null", Operand::kLive, Operand::kNull, false},
    {"a live object equals itself", Operand::kLive, Operand::kLive, true},
    {"two live objects differ", Operand::kLive, Operand::kOtherLive, false},
    {"a script component the script constructed equals null", Operand::kScriptConstructed, Operand::kNull, true},
    {"null equals null", Operand::kNull, Operand::kNull, true},
};

// Puts each row through the operators of Ref, the static op_Equality and op_Inequality, and
// Equals, so the ways of comparing cannot drift apart.
TEST_F(BindingFrameTest, TheNullRule)
{
    // Listed in the order of Operand: kLive is 3, and entry 3 is the object named "Live".
    Ref<EngineObject> operands[] = {nullptr,
                                    MakeDestroyed("A"),
                                    MakeDestroyed("B"),
                                    MakeLive("Live"),
                                    MakeLive("Other"),
                                    static_cast<EngineObject*>(Managed::ObjectNewConstructed(
                                        RecordingScripts::RecordingBehaviourClass()))};
    for (const NullRuleCase& c : kNullRuleCases)
    {
        SCOPED_TRACE(c.label);
        const Ref<EngineObject> lhs = operands[int(c.lhs)];
        const Ref<EngineObject> rhs = operands[int(c.rhs)];
        EXPECT_EQ(lhs == rhs, c.equal);
        EXPECT_EQ(lhs != rhs, !c.equal);
        EXPECT_EQ(EngineObject::op_Equality(lhs, rhs), c.equal);
        EXPECT_EQ(EngineObject::op_Inequality(lhs, rhs), !c.equal);
        // Get returns the raw pointer without the null rule, so destroyed objects still go through
        // Equals. Only a true null is skipped, as there is no object to call it on.
        if (lhs.Get() != nullptr)
        {
            EXPECT_EQ(lhs->Equals(rhs.Get()), c.equal);
        }
        // The conversion to bool has to agree with the comparison against nullptr, for destroyed
        // objects as well as for a plain null.
        if (rhs == nullptr)
            EXPECT_FALSE(static_cast<bool>(rhs));
        else
            EXPECT_TRUE(static_cast<bool>(rhs));
    }

    // What a destroyed object still answers from its wrapper, and what its natives raise.
    const Ref<EngineObject> destroyed = operands[int(Operand::kDestroyedA)];
    // The ID reads 0 once the native object is gone, and the hash code follows it. Code that keeps
    // wrappers in a hash table has to reckon with the hash changing on destruction.
    EXPECT_EQ(destroyed->GetInstanceID(), 0);
    EXPECT_EQ(destroyed->GetHashCode(), 0);
    EXPECT_TRUE(destroyed->Equals(nullptr));
    EXPECT_TRUE(destroyed->Equals(Managed::StringNew("A"))) << "another class counts as null";
    // Another class counts as null, and a live object is not null. That the string equals the
    // object's name plays no part.
    EXPECT_FALSE(operands[int(Operand::kLive)]->Equals(Managed::StringNew("Live")));
    EXPECT_EQ(Managed::StringToUTF8(destroyed->ToString()), "null");
    // Unlike ToString, which answers "null", reading the name needs the native object and
    // therefore raises.
    const Raised name = CatchRaise([&] { destroyed->get_name(); });
    EXPECT_EQ(name.className, "NullReferenceException");
    EXPECT_EQ(name.message, "");
    // `->` on a null reference raises before anything reaches the engine.
    EXPECT_EQ(CatchRaise([&] { operands[int(Operand::kNull)]->GetInstanceID(); }).className,
              "NullReferenceException");
    // The root's virtual members dispatch to the wrapper's.
    EXPECT_TRUE(Managed::ObjectEquals(destroyed.Get(), nullptr));
    // Called through the root class, the hash must still be the instance ID, which shows that the
    // wrapper's override was reached.
    EXPECT_EQ(Managed::ObjectGetHashCode(operands[int(Operand::kLive)].Get()),
              operands[int(Operand::kLive)]->GetInstanceID());
    EXPECT_EQ(Managed::StringToUTF8(Managed::ObjectToString(operands[int(Operand::kLive)].Get())),
              "Live (OrvexEngine.GameObject)");
}

// A script's field of reference type: one pointer, seen by the runtime as a reference of T's class.
struct HoldsReference : OrvexEngine::MonoBehaviour
{
    Ref<OrvexEngine::GameObject> m_Target;
    // Present only to measure the field before it: its offset shows that a Ref takes up exactly
    // one pointer, 8 bytes on a 64-bit build.
    float m_After;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<HoldsReference>(RecordingScripts::kRecordingImage, "", "HoldsReference",
                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Target", &HoldsReference::m_Target)
            .Field("m_After", &HoldsReference::m_After)
            .Done();
    }
};

TEST(RefFields, AreReferencesOfTheirTargetsClass)
{
    // Needed first, because this test has no fixture to bring the script API classes in.
    RegisterScriptApiClasses();
    Managed::ClassRecord* klass = Managed::ClassOf<HoldsReference>();
    const Managed::FieldRecord* field = Managed::ClassGetFieldByName(klass, "m_Target");
    ASSERT_NE(field, nullptr);
    // Types are compared by address: the field must carry the very type record of GameObject, not
    // one made for Ref.
    EXPECT_EQ(field->m_Type, &Managed::ClassOf<OrvexEngine::GameObject>()->m_Type);
    EXPECT_EQ(Managed::ClassOf<Ref<OrvexEngine::GameObject>>(), Managed::ClassOf<OrvexEngine::GameObject>());
    // Offsets at which instances of the class hold references. A Ref field missing from the list
    // would not keep its target alive.
    const auto& offsets = klass->m_ReferenceOffsets;
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), field->m_Offset), offsets.end()) << "the collector scans it";
    EXPECT_EQ(Managed::ClassGetFieldByName(klass, "m_After")->m_Offset, field->m_Offset + int32_t(sizeof(void*)));
}

TEST(TrackedReferenceTest, NullExactlyWhenItsPointerIsZero)
{
    using OrvexEngine::TrackedReference;
    // Left as constructed, so its pointer is zero and it stands for the null case.
    auto* empty = static_cast<TrackedReference*>(Managed::ObjectNewConstructed(Managed::ClassOf<TrackedReference>()));
    auto* a = static_cast<TrackedReference*>(Managed::ObjectNewConstructed(Managed::ClassOf<TrackedReference>()));
    auto* b = static_cast<TrackedReference*>(Managed::ObjectNewConstructed(Managed::ClassOf<TrackedReference>()));
    // Only the address matters; nothing reads the integer through it. Two wrappers are given the
    // same address to show that equality follows the pointer and not the wrapper.
    int record = 0;
    a->m_Ptr = &record;
    b->m_Ptr = &record;
    EXPECT_TRUE(TrackedReference::op_Equality(empty, nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, empty));
    EXPECT_FALSE(TrackedReference::op_Equality(a, nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(a, b));
    EXPECT_FALSE(TrackedReference::op_Equality(a, empty));
    EXPECT_TRUE(empty->Equals(nullptr));
    // A string is not a TrackedReference and so counts as null, which an empty reference equals.
    EXPECT_TRUE(empty->Equals(Managed::StringNew("x")));
    EXPECT_TRUE(Managed::ObjectEquals(a, b));
    // The hash is the low 32 bits of the address: 0x100000010 would give 16.
    EXPECT_EQ(a->GetHashCode(), int32_t(uint32_t(reinterpret_cast<uintptr_t>(&record))));
}

TEST_F(BindingFrameTest, ClonesAreNamedAfterWhatTheyCloned)
{
    Ref<EngineObject> cube = MakeLive("Cube");
    Ref<EngineObject> clone = EngineObject::Instantiate(cube);
    ASSERT_TRUE(static_cast<bool>(clone));
    // The clone is an object of its own, with its own ID, although the name is derived from the
    // source.
    EXPECT_NE(clone->GetInstanceID(), cube->GetInstanceID());
    EXPECT_EQ(Managed::StringToUTF8(clone->get_name()), "Cube(Clone)");
    Ref<EngineObject> cloneOfClone =
        EngineObject::Instantiate(clone, OrvexEngine::Vector3(1.0f, 2.0f, 3.0f), OrvexEngine::Quaternion::get_identity());
    // The suffix is added to whatever the source is called at that moment, so cloning a clone
    // stacks it.
    EXPECT_EQ(Managed::StringToUTF8(cloneOfClone->get_name()), "Cube(Clone)(Clone)");
    // Goes back to the native object to see that the position reached the engine and not merely
    // the wrapper.
    auto* placed = static_cast<GameObject*>(GetCachedNativePointer(cloneOfClone.Get()));
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->GetTransform().GetPosition().y, 2.0f);
    // The generic form casts to the type asked for.
    Ref<OrvexEngine::GameObject> typed =
        EngineObject::Instantiate(Ref<OrvexEngine::GameObject>(static_cast<OrvexEngine::GameObject*>(cube.Get())));
    EXPECT_TRUE(static_cast<bool>(typed));
    // The clones were not made through the world's own helper, so the test removes them itself, at
    // once and without running a frame.
    for (Ref<EngineObject> made : {clone, cloneOfClone, Ref<EngineObject>(typed)})
        EngineObject::DestroyImmediate(made);

    // A plain null is stopped by the wrapper's own check, hence the argument exception with its
    // text.
    const Raised nothing = CatchRaise([] { EngineObject::Instantiate(nullptr); });
    EXPECT_EQ(nothing.className, "ArgumentException");
    EXPECT_EQ(nothing.message, "The thing you want to instantiate is null.");
    // A destroyed object passes the check; the native raises.
    const Raised gone = CatchRaise([this] { EngineObject::Instantiate(MakeDestroyed("Gone")); });
    EXPECT_EQ(gone.className, "NullReferenceException");
}

// Follows one delayed destroy through a frame. Right after Update the object still exists but its
// behaviours, and those of its direct children, are disabled; by the end of the frame the whole
// hierarchy is gone.
TEST_F(BindingFrameTest, DestroyFromUpdateStopsBehavioursAtOnceAndDestroysAfterUpdate)
{
    GameObject& parent = m_World->MakeGameObject("Doomed");
    GameObject& child = m_World->MakeGameObject("Child");
    GameObject& grandchild = m_World->MakeGameObject("Grandchild");
    child.GetTransform().SetParent(&parent.GetTransform());
    grandchild.GetTransform().SetParent(&child.GetTransform());
    ::MonoBehaviour& onChild = m_World->AddBehaviour(child, RecordingScripts::RecordingBehaviourClass(), "child");
    ::MonoBehaviour& onGrandchild =
        m_World->AddBehaviour(grandchild, RecordingScripts::RecordingBehaviourClass(), "grandchild");
    ::MonoBehaviour& probe = m_World->AddBehaviour(parent, Managed::ClassOf<DestroyInUpdateProbe>(), "probe");
    // The probe sits on the parent that it will destroy, so this is also the case of a script
    // destroying its own object.
    auto* script = static_cast<DestroyInUpdateProbe*>(probe.GetInstance());
    ASSERT_NE(script, nullptr);
    Ref<EngineObject> doomed = Wrap(&parent);
    script->m_Target = doomed.Get();
    // Copied while the behaviour still exists. After the frame the reference onGrandchild no
    // longer refers to a live object, so only the number may be used.
    const int32_t grandchildID = onGrandchild.GetInstanceID();

    // The checks run inside the frame, right after the probe's Update.
    bool checkedInUpdate = false;
    m_World->Driver().SetPhaseHook(
        [&](FramePhase phase)
        {
            // Lets the checks run once, in the first update pass, and ignores the other phases.
            if (phase != FramePhase::kUpdatePass || checkedInUpdate)
                return;
            checkedInUpdate = true;
            EXPECT_EQ(script->m_UpdateCount, 1);
            EXPECT_TRUE(script->m_TargetAliveAfterDestroy) << "alive until the delayed pass after Update";
            EXPECT_FALSE(probe.GetEnabled());
            EXPECT_FALSE(onChild.GetEnabled());
            EXPECT_TRUE(onGrandchild.GetEnabled()) << "only the direct children's behaviours stop";
        });
    m_World->Driver().RunFrame();
    // The hook captures locals of this test by reference, so it must not remain installed once
    // they go out of scope.
    m_World->Driver().SetPhaseHook({});
    // Without this, a hook that never fired would skip all the checks inside it and the test would
    // still pass.
    EXPECT_TRUE(checkedInUpdate);
    EXPECT_FALSE(static_cast<bool>(doomed));
    EXPECT_TRUE(doomed == nullptr);
    EXPECT_EQ(FindObjectInMemory(grandchildID), nullptr) << "the hierarchy goes with it";
}

TEST_F(BindingFrameTest, FindObjectOfTypeGivesTheLowestIDOrNull)
{
    GameObject& first = m_World->MakeGameObject("First");
    GameObject& second = m_World->MakeGameObject("Second");
    ::MonoBehaviour& a = m_World->AddBehaviour(first, RecordingScripts::RecordingUpdateOnlyClass(), "a");
    ::MonoBehaviour& b = m_World->AddBehaviour(second, RecordingScripts::RecordingUpdateOnlyClass(), "b");
    // The search takes the managed type object, not the class record itself.
    ScriptingObjectPtr type = ScriptingClassGetSystemType(RecordingScripts::RecordingUpdateOnlyClass());
    Ref<EngineObject> found = EngineObject::FindObjectOfType(type);
    // Asserted first, because the next check goes through the reference and would raise on a null
    // one.
    ASSERT_TRUE(static_cast<bool>(found));
    // Objects made at run time count their IDs down: the later one is the lower.
    EXPECT_EQ(found->GetInstanceID(), std::min(a.GetInstanceID(), b.GetInstanceID()));
    Managed::Array<EngineObject*>* all = EngineObject::FindObjectsOfType(type);
    ASSERT_NE(all, nullptr);
    // Both behaviours are in the scene, so the single result above was a choice between two and
    // not the only candidate.
    EXPECT_EQ(all->m_Length, 2);

    // No behaviour of this class was added to the scene. A search without a match gives null and
    // does not raise.
    ScriptingObjectPtr unused = ScriptingClassGetSystemType(RecordingScripts::RecordingMainBehaviourClass());
    EXPECT_TRUE(EngineObject::FindObjectOfType(unused) == nullptr);

    // Capturing starts before the call, since a null type leads to both a logged error and an
    // exception.
    RecordingScripts::LogCapture log;
    const Raised raised = CatchRaise([] { EngineObject::FindObjectOfType(nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeError),
              std::vector<std::string>{"FindAllObjectsOfType: Invalid Type"});
}

TEST_F(BindingFrameTest, CreateInstanceBindsANewScriptableObject)
{
    // The result is dropped; the call is made so that the world has a script for this class before
    // instances are created.
    RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<BindingProbeAsset>());
    Ref<BindingProbeAsset> made = OrvexEngine::ScriptableObject::CreateInstance<BindingProbeAsset>();
    ASSERT_TRUE(static_cast<bool>(made));
    EXPECT_NE(made->GetInstanceID(), 0);
    EXPECT_EQ(made->m_Value, 5);
    // The generic form has to produce the exact class asked for, not just some ScriptableObject.
    EXPECT_EQ(ScriptingObjectGetClass(made.Get()), Managed::ClassOf<BindingProbeAsset>());
    Ref<OrvexEngine::ScriptableObject> byName =
        OrvexEngine::ScriptableObject::CreateInstance(Managed::StringNew("BindingProbeAsset"));
    EXPECT_TRUE(static_cast<bool>(byName));
    // Both are live and of one class, so a difference here means that each call made a new
    // instance.
    EXPECT_FALSE(byName == made);
    EngineObject::DestroyImmediate(made);
    EngineObject::DestroyImmediate(byName);
    // The wrapper outlives DestroyImmediate, and the reference to it turns null without a frame
    // being run.
    EXPECT_TRUE(made == nullptr);

    // A script that constructs one itself is warned and still gets an engine object.
    RecordingScripts::LogCapture log;
    auto* constructed =
        static_cast<BindingProbeAsset*>(Managed::ObjectNewConstructed(Managed::ClassOf<BindingProbeAsset>()));
    EXPECT_NE(constructed->GetInstanceID(), 0);
    // Capturing started after the two CreateInstance calls, so the one warning belongs to the
    // direct construction.
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeWarning).size(), 1u);
    EngineObject::DestroyImmediate(Ref<EngineObject>(constructed));
}
} // namespace
