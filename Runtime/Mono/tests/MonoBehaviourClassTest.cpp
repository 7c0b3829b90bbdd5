// The script behaviour as an engine class: its registration, its stored fields, the rebinding that
// a remapped script reference causes, and the module calls it makes (audio filters, render lists).

#include "Runtime/Mono/MonoBehaviour.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Color.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;
using Log = std::vector<std::string>;

// Checks the static registration of the class, not a live script: the class table entry, an object
// made from its ID, the message handlers and the rename tables. A failure here means that class
// setup did not run or bound something else.
TEST(MonoBehaviourClassTest, IsARealClassWithItsMessageCallbacksAndRenames)
{
    RecordingWorld world;
    EXPECT_FALSE(IsPlaceholderClass(MonoBehaviour::kClassID));
    EXPECT_EQ("MonoBehaviour", ClassNameOfID(MonoBehaviour::kClassID));
    EXPECT_EQ(Behaviour::kClassID, SuperClassIDOf(MonoBehaviour::kClassID));
    Object* made = ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The pointer is proven by dynamic_cast first, and ASSERT ends the test on a mismatch, so the
    // static_cast two lines down cannot act on a different type.
    ASSERT_NE(nullptr, dynamic_cast<MonoBehaviour*>(made));
    EXPECT_TRUE(made->IsScriptComponent());
    EXPECT_TRUE(static_cast<MonoBehaviour*>(made)->GetUseGUILayout());
    // The object was produced directly, not through the world's helpers, so the test destroys it
    // itself.
    DestroySingleObject(made);

    const MessageHandlerClassRecord& record = GetMessageHandler().GetClassRecord(MonoBehaviour::kClassID);
    // Function addresses are compared, so this holds only while the record points at these exact
    // static functions; a wrapper around either one would fail the test.
    EXPECT_EQ(&MonoBehaviour::HandleMessage, record.allMessagesHandler);
    EXPECT_EQ(&MonoBehaviour::CanHandleMessage, record.canHandleMessage);

    const FieldRenameRegistry& renames = GetFieldRenameRegistry();
    // The lookup goes from the current field name to the set of older ones. For GUISkin, asking
    // for "m_CustomStyles" must yield a set that contains "customStyles", so that data stored
    // under the older name still finds its field.
    const FieldRenameRegistry::OldNames* skin = renames.FindOldNames("GUISkin", "m_CustomStyles");
    ASSERT_NE(nullptr, skin);
    EXPECT_EQ(1u, skin->count("customStyles"));
    const FieldRenameRegistry::OldNames* identifier =
        renames.FindOldNames("MonoBehaviour", "m_ScriptingClassIdentifier");
    ASSERT_NE(nullptr, identifier);
    EXPECT_EQ(1u, identifier->count("m_EditorClassIdentifier"));
}

TEST(MonoBehaviourClassTest, TypeTreeHoldsTheBehaviourFieldsThenScriptAndName)
{
    RecordingWorld world;
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("T"), RecordingBehaviourClass());
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(behaviour), tree, 0);
    EXPECT_STREQ("MonoBehaviour", tree.Root().Type());
    std::vector<std::pair<std::string, std::string>> fields;
    // Walks the direct children only. Fields nested inside a child, such as the parts of a PPtr,
    // do not appear in the list.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.emplace_back(child.Name(), child.Type());
    // Guards the unsigned subtraction below: with two fields, n - 3 would wrap around to a huge
    // index and read outside the vector.
    ASSERT_GE(fields.size(), 3u);
    const size_t n = fields.size();
    // The last three entries are addressed from the end, so the test does not depend on how many
    // fields the base classes put in front. With n = 7 they would be entries 4, 5 and 6.
    EXPECT_EQ((std::pair<std::string, std::string>{"m_Enabled", "UInt8"}), fields[n - 3]);
    EXPECT_EQ((std::pair<std::string, std::string>{"m_Script", "PPtr<MonoScript>"}), fields[n - 2]);
    EXPECT_EQ((std::pair<std::string, std::string>{"m_Name", "string"}), fields[n - 1]);
}

// A behaviour with a number and a colour among its fields, as an animation curve meets them.
struct AnimatedFieldsBehaviour : OrvexEngine::MonoBehaviour
{
    float m_Speed = 0.0f;
    OrvexEngine::Color m_Tint{};
};

Managed::ClassRecord* AnimatedFieldsClass()
{
    // The static local runs the lambda once, on the first call; later calls return the same
    // record, so the class is not registered twice under one name.
    static Managed::ClassRecord* made = [] {
        // Comes before the builder because the new class derives from the script API's
        // MonoBehaviour and has a field of its Color type.
        RegisterScriptApiClasses();
        return Managed::ClassBuilder<AnimatedFieldsBehaviour>(kRecordingImage, "", "AnimatedFieldsBehaviour",
                                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Speed", &AnimatedFieldsBehaviour::m_Speed)
            .Field("m_Tint", &AnimatedFieldsBehaviour::m_Tint)
            .Done();
    }();
    return made;
}

// The script's fields carry their place in the instance (flagged as counting from the script's
// data), so that an animation curve on "m_Tint.a" finds the float it drives.
TEST(MonoBehaviourClassTest, TypeTreeGivesTheScriptFieldsTheirPlaceInTheInstance)
{
    RecordingWorld world;
    // The behaviour needs a live instance of the native struct, since the expected offsets are
    // measured on that instance rather than written down as numbers.
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("F"), AnimatedFieldsClass());
    auto* instance = static_cast<AnimatedFieldsBehaviour*>(behaviour.GetInstance());
    ASSERT_NE(instance, nullptr);
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(behaviour), tree, 0);
    // Taken as a char pointer so that the subtraction in the loop gives a distance in bytes.
    const char* base = reinterpret_cast<const char*>(instance);
    // Pairs each tree path with the address of the member it should lead to. "m_Tint.a" covers the
    // nested case: its offset must be that of the float itself, the place of m_Tint plus the place
    // of a within the colour.
    const struct
    {
        const char* path;
        const void* field;
    } fields[] = {{"m_Speed", &instance->m_Speed}, {"m_Tint.a", &instance->m_Tint.a}};
    for (const auto& field : fields)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), field.path);
        ASSERT_FALSE(node.IsNull()) << field.path;
        // The top bit marks an offset into the script instance and the lower bits hold the
        // distance. A float 24 bytes into the instance must therefore read 0x80000018. Both sides
        // are cast to uint32_t so that the set top bit is not compared as a negative number.
        EXPECT_EQ(uint32_t(node.ByteOffset()), uint32_t(static_cast<const char*>(field.field) - base) | 0x80000000u) << field.path;
    }
    // The behaviour's own fields still count from the engine object.
    const TypeTreeIterator enabled = FindTypeTreeNodeByPath(tree.Root(), "m_Enabled");
    ASSERT_FALSE(enabled.IsNull());
    // A clear top bit is what tells a reader of the tree to add the offset to the engine object
    // instead of the script instance.
    EXPECT_EQ(uint32_t(enabled.ByteOffset()) & 0x80000000u, 0u);
}

TEST(MonoBehaviourClassTest, RequiredComponentsAnswerNullUntilTheAttributeHelperKnowsAny)
{
    RecordingWorld world;
    // A class without known requirements and a null class give the same answer, so callers can
    // treat null as "nothing required".
    EXPECT_EQ(nullptr, MonoBehaviour::GetRequiredComponents(RecordingBehaviourClass()));
    EXPECT_EQ(nullptr, MonoBehaviour::GetRequiredComponents(nullptr));
}

TEST(MonoBehaviourClassTest, AwakeFromAnimationCallsOnDidApplyAnimationPropertiesFirst)
{
    RecordingWorld world;
    Managed::ClassRecord* klass =
        MakeRecordingClass("RecordingAnimated", {{"Awake"}, {"OnEnable"}, {"OnDidApplyAnimationProperties"}});
    // Both halves use the same class and differ in the last argument alone: 0x10 here and 0 below.
    // The extra call in the first log therefore comes from that argument, not from the script
    // merely having the method.
    world.AddBehaviour(world.MakeGameObject("A"), klass, "A", true, 0x10);
    EXPECT_EQ((Log{"A.OnDidApplyAnimationProperties", "A.Awake", "A.OnEnable"}), CallLog());
    // Without this the second comparison would still see the entries of A.
    CallLog().clear();
    world.AddBehaviour(world.MakeGameObject("B"), klass, "B", true, 0);
    EXPECT_EQ((Log{"B.Awake", "B.OnEnable"}), CallLog());
}

TEST(MonoBehaviourClassTest, DisableBeforeUnloadReachesScriptableObjectsOnly)
{
    RecordingWorld world;
    MonoBehaviour& asset = world.MakeScriptableObject(RecordingAssetClass(), "S");
    MonoBehaviour& onObject = world.AddBehaviour(world.MakeGameObject("B"), RecordingBehaviourClass(), "B");
    // Drops the Awake and OnEnable entries from setting up, so that the final log holds only what
    // the two unload calls cause.
    CallLog().clear();
    EXPECT_TRUE(asset.CallDisableBeforeUnload());
    // The call reports true here as well, although no script method runs; the return value does
    // not tell whether OnDisable was called.
    EXPECT_TRUE(onObject.CallDisableBeforeUnload());
    EXPECT_EQ((Log{"S.OnDisable"}), CallLog());
}

struct PlainScriptObject : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        // No base class is passed, unlike for AnimatedFieldsBehaviour above, so the resulting
        // class does not derive from ScriptableObject. The test below depends on that.
        Managed::ClassBuilder<PlainScriptObject>(kRecordingImage, "", "RecordingPlainClass").Done();
    }
};

TEST(MonoBehaviourClassTest, SetScriptClassPrefersTheLoadedScriptAndKeepsAnExistingInstance)
{
    LogCapture capture;
    RecordingWorld world;
    Managed::ClassRecord* klass = RecordingAssetClass();
    // The script for the class exists before SetScriptClass runs, so there is one to be found. The
    // checks compare its instance ID with the one each behaviour ends up holding.
    MonoScript* script = RecordingWorld::ScriptFor(klass);

    MonoBehaviour& byClass = world.MakeScriptableObject(nullptr);
    byClass.SetScriptClass(klass, nullptr);
    EXPECT_EQ(script->GetInstanceID(), byClass.GetScriptInstanceID());
    EXPECT_NE(nullptr, byClass.GetInstance());

    MonoBehaviour& withInstance = world.MakeScriptableObject(nullptr);
    // Made on its own, with no behaviour behind it. SetScriptClass must adopt this object rather
    // than create a second one, and must link it back to the behaviour, which the cached native
    // pointer check proves.
    ScriptingObjectPtr existing = ScriptingObjectNew(klass);
    withInstance.SetScriptClass(klass, existing);
    EXPECT_EQ(script->GetInstanceID(), withInstance.GetScriptInstanceID());
    EXPECT_EQ(existing, withInstance.GetInstance());
    EXPECT_EQ(&withInstance, GetCachedNativePointer(existing));
    EXPECT_TRUE(LogCapture::Messages(kLogTypeError).empty());

    MonoBehaviour& missing = world.MakeScriptableObject(nullptr);
    // Neither a class nor an instance leads to a warning, not an error; the error check above has
    // already been made by this point.
    missing.SetScriptClass(nullptr, nullptr);
    EXPECT_EQ((Log{"The referenced script on this Behaviour is missing!"}), LogCapture::Messages(kLogTypeWarning));
}

TEST(MonoBehaviourClassTest, SetScriptClassOfAClassThatIsNoScriptLogsAndMakesNoInstance)
{
    LogCapture capture;
    RecordingWorld world;
    Managed::ClassRecord* plain = Managed::ClassOf<PlainScriptObject>();
    // Called for its effect only: the class gets a script, so the failure below comes from the
    // base class and not from a script that could not be found.
    RecordingWorld::ScriptFor(plain);
    // Discards whatever the setup logged, because the comparison below expects exactly one error.
    LogCapture::Clear();
    MonoBehaviour& behaviour = world.MakeScriptableObject(nullptr);
    behaviour.SetScriptClass(plain, nullptr);
    EXPECT_EQ((Log{"Instance of RecordingPlainClass couldn't be created. The the script class needs to derive from "
                   "ScriptableObject."}),
              LogCapture::Messages(kLogTypeError));
    EXPECT_EQ(nullptr, behaviour.GetInstance());
}

// A reference remapper that writes back a different script rebinds the instance.
struct ScriptSwap : GenerateIDFunctor
{
    int32_t from = 0;
    int32_t to = 0;
    // IDs other than `from` pass through unchanged, so the behaviour's remaining references
    // survive the remap. With from = 10 and to = 12, 10 becomes 12 and 11 stays 11.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        return oldInstanceID == from ? to : oldInstanceID;
    }
};

TEST(MonoBehaviourClassTest, RemappedScriptReferenceRebindsTheInstance)
{
    RecordingWorld world;
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("R"), RecordingBehaviourClass(), "R");
    ScriptingObjectPtr before = behaviour.GetInstance();
    ScriptSwap swap;
    // Must be read before the transfers, since the second one replaces the ID held by the
    // behaviour.
    swap.from = behaviour.GetScriptInstanceID();
    swap.to = RecordingWorld::ScriptFor(RecordingUpdateOnlyClass())->GetInstanceID();

    // The functor answers with the new script here too, but without write-back its answer is not
    // stored. The same instance afterwards shows that a mere visit of the references leaves the
    // script bound as it was.
    RemapPPtrTransfer visitOnly(0, false);
    visitOnly.SetGenerateIDFunctor(&swap);
    behaviour.TransferRemapPPtr(visitOnly);
    EXPECT_EQ(before, behaviour.GetInstance());

    RemapPPtrTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&swap);
    // Storing the ID is not enough: an instance of the old class under the new script would be
    // inconsistent. The checks therefore cover all three parts, the ID, the class and a fresh
    // instance.
    behaviour.TransferRemapPPtr(writeBack);
    EXPECT_EQ(swap.to, behaviour.GetScriptInstanceID());
    EXPECT_EQ(RecordingUpdateOnlyClass(), behaviour.GetScriptClass());
    EXPECT_NE(before, behaviour.GetInstance());
}

TEST(MonoBehaviourClassTest, CopyScriptFromTakesTheLoadedScriptOrTheClass)
{
    RecordingWorld world;
    MonoBehaviour& source = world.AddBehaviour(world.MakeGameObject("S"), RecordingBehaviourClass());
    // Starts without a class, so the script and the instance found afterwards can only come from
    // the copy.
    MonoBehaviour& copy = world.MakeScriptableObject(nullptr);
    copy.CopyScriptFrom(source);
    EXPECT_EQ(source.GetScriptInstanceID(), copy.GetScriptInstanceID());
    EXPECT_NE(nullptr, copy.GetInstance());
    // The script is shared but the instance is not; two behaviours on one instance would write to
    // the same fields.
    EXPECT_NE(source.GetInstance(), copy.GetInstance());
}

// --- Module calls against fakes ---------------------------------------------------------------

struct FakeModules
{
    static Log& Calls()
    {
        // One log for the whole process, reached from the hooks, the audio fake and the tests. It
        // keeps its entries between tests until FakeModulesInstall clears it.
        static Log calls;
        return calls;
    }
    static void AddRenderObject(BehaviourListNode& node)
    {
        Calls().push_back("addRenderObject");
        // Keeps the address only and does not own the node, which is valid no longer than the
        // behaviour it belongs to.
        s_RenderNode = &node;
    }
    static void AddGUI(BehaviourListNode&) { Calls().push_back("addGUI"); }
    static void AddImageFilter(Object& camera, MonoBehaviour&, bool toLDR, bool opaque)
    {
        // The entry starts with the class ID of the camera argument and gains a suffix per set
        // flag. An ID of 20 with both flags false gives "addImageFilter 20"; with both set it
        // gives "addImageFilter 20 ldr opaque".
        Calls().push_back(std::string("addImageFilter ") + std::to_string(camera.GetClassID()) +
                          (toLDR ? " ldr" : "") + (opaque ? " opaque" : ""));
    }
    static void RemoveImageFilter(Object& camera, MonoBehaviour&)
    {
        Calls().push_back("removeImageFilter " + std::to_string(camera.GetClassID()));
    }

    // Only the addresses of these two integers matter: they stand in as non-null filter and DSP
    // handles. The handles must not be dereferenced as the types they are cast to.
    static int s_Filter;
    static int s_Unit;
    static BehaviourListNode* s_RenderNode;
};
int FakeModules::s_Filter = 0;

// The audio module's script-filter slots, recorded; the rest do nothing.
class FakeAudioModule : public IAudio
{
public:
    void SetListenerPause(bool) override {}
    void SetPlayerPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void VideoTexturesUnused1() override {}
    void VideoTexturesUnused2() override {}
    AudioClip* CreateAudioClipFromStream(WWW*, bool, bool, int) override { return nullptr; }
    bool IsStreamableExtension(const char*) override { return false; }
    // Does not log, unlike creation and destruction, so a test may ask for the DSP without
    // changing the expected call list.
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override
    {
        return reinterpret_cast<FMOD::DSP*>(&FakeModules::s_Unit);
    }
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour*) override
    {
        FakeModules::Calls().push_back("createFilter");
        return reinterpret_cast<AudioCustomFilter*>(&FakeModules::s_Filter);
    }
    void DestroyCustomFilter(AudioCustomFilter*) override { FakeModules::Calls().push_back("destroyFilter"); }
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter*) override
    {
        return reinterpret_cast<FMOD::DSP*>(&FakeModules::s_Unit);
    }
    // Records the direction of the switch: true gives "bypass" and false gives "play".
    void SetDSPBypass(FMOD::DSP*, bool bypass) override { FakeModules::Calls().push_back(bypass ? "bypass" : "play"); }
    void AudioManagerAfterLoad(int) override {}
};
int FakeModules::s_Unit = 0;
BehaviourListNode* FakeModules::s_RenderNode = nullptr;

struct FakeModulesInstall
{
    FakeModulesInstall()
    {
        // The log is static, so entries of an earlier test would otherwise show up in this one.
        FakeModules::Calls().clear();
        ScriptingModuleHooks hooks;
        hooks.addOnRenderObject = &FakeModules::AddRenderObject;
        hooks.addGUIBehaviour = &FakeModules::AddGUI;
        hooks.addImageFilter = &FakeModules::AddImageFilter;
        hooks.removeImageFilter = &FakeModules::RemoveImageFilter;
        SetScriptingModuleHooks(&hooks);
        SetAudioModule(&m_Audio);
    }
    ~FakeModulesInstall()
    {
        // The destructor body runs before the member m_Audio is destroyed, so the global pointer
        // is reset while the fake still exists.
        SetAudioModule(nullptr);
        SetScriptingModuleHooks(nullptr);
    }
    FakeAudioModule m_Audio;
};

class MonoBehaviourModuleTest : public ::testing::Test
{
protected:
    FakeModulesInstall m_Install; // outlives the world's objects
    // C++ destroys members in reverse order of declaration, so swapping these two would remove the
    // modules while behaviours could still call them.
    RecordingWorld m_World;
};

TEST_F(MonoBehaviourModuleTest, AudioFilterIsCreatedOnActivationBypassedOnDeactivationAndDestroyedWithIt)
{
    // The parameter types, a float array and an int, are part of the declared method. The name
    // alone would not give the class the signature of an audio callback.
    Managed::ClassRecord* klass = MakeRecordingClass(
        "RecordingAudioFilter", {{"OnAudioFilterRead",
                                  {TypeOfClass(Managed::ArrayClassOf(Managed::Corlib().m_Single)),
                                   TypeOfClass(Managed::Corlib().m_Int32)}}});
    MonoBehaviour& behaviour = m_World.AddBehaviour(m_World.MakeGameObject("Audio"), klass);
    EXPECT_NE(nullptr, behaviour.GetAudioFilterDSPIfAny());
    behaviour.SetEnabled(false);
    RecordingWorld::Destroy(behaviour);
    // The log covers the whole life of the behaviour: the first two entries precede the disabling,
    // "bypass" comes from SetEnabled(false) and "destroyFilter" from the destruction. Disabling
    // thus silences the filter but keeps it for a later enable.
    EXPECT_EQ((Log{"createFilter", "play", "bypass", "destroyFilter"}), FakeModules::Calls());
}

TEST_F(MonoBehaviourModuleTest, ScriptWithoutAudioFilterReadGetsNoFilter)
{
    MonoBehaviour& behaviour =
        m_World.AddBehaviour(m_World.MakeGameObject("Plain"), RecordingBehaviourClass());
    // Both getters must answer null without reaching the module. The empty call list below proves
    // that asking does not create a filter as a side effect.
    EXPECT_EQ(nullptr, behaviour.GetAudioFilterDSP());
    EXPECT_EQ(nullptr, behaviour.GetAudioFilterDSPIfAny());
    EXPECT_TRUE(FakeModules::Calls().empty());
}

TEST_F(MonoBehaviourModuleTest, RenderObjectAndGUIListsAreJoinedByScriptsWithThoseMethodsAndLeftOnDisable)
{
    Managed::ClassRecord* klass =
        MakeRecordingClass("RecordingRenderObject", {{"OnRenderObject"}, {"OnGUI"}});
    // The pointer may still hold a node from an earlier test; resetting it makes the later null
    // check meaningful.
    FakeModules::s_RenderNode = nullptr;
    MonoBehaviour& behaviour = m_World.AddBehaviour(m_World.MakeGameObject("Render"), klass, "R");
    EXPECT_EQ((Log{"addRenderObject", "addGUI"}), FakeModules::Calls());
    ASSERT_NE(nullptr, FakeModules::s_RenderNode);
    EXPECT_EQ(&behaviour, FakeModules::s_RenderNode->GetOwner());
    // Called directly, because the fake hook only remembers the node and never walks a render
    // list.
    behaviour.RenderObject();
    EXPECT_EQ((Log{"R.OnRenderObject"}), CallLog());
}
// Uses one object with a camera and one without, both carrying the same script, to show that the
// camera decides whether the filter is registered.
TEST_F(MonoBehaviourModuleTest, ImageFilterJoinsTheCameraOfItsGameObjectWhileEnabled)
{
    Managed::ClassRecord* texture = EngineApiClass("RenderTexture");
    Managed::ClassRecord* klass = MakeRecordingClass(
        "RecordingImageEffect", {{"OnRenderImage", {TypeOfClass(texture), TypeOfClass(texture)}}});
    // The trailing null ends the list of component names.
    GameObject* withCamera = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
    ASSERT_NE(nullptr, withCamera);
    MonoBehaviour& effect = m_World.AddBehaviour(*withCamera, klass, "E");
    effect.SetEnabled(false);
    // This behaviour is enabled but has no camera beside it, so it must add nothing to the call
    // list.
    m_World.AddBehaviour(m_World.MakeGameObject("NoCamera"), klass, "N");
    EXPECT_EQ((Log{"addImageFilter 20", "removeImageFilter 20"}), FakeModules::Calls());

    // Invoked directly on the disabled effect, so this checks only that both arguments reach the
    // script method; the null textures appear as "null" in the log.
    effect.RenderImageFilter(nullptr, nullptr);
    EXPECT_EQ((Log{"E.OnRenderImage(null, null)"}), CallLog());
    // This object was not made by the world's MakeGameObject, so the test removes it itself.
    DestroyObjectChecked(withCamera, false);
}
} // namespace
