/*
 * Runs the calls that add components to game objects against a fake scripting layer, and compares
 * the returned component, the error text and the resulting class list with expected values. A fake
 * script class is a plain struct whose address is passed off as a Managed::ClassRecord pointer;
 * the hook functions cast it back and answer from its fields. What the hooks gather across calls
 * sits in the fixture's FakeScripting, reached through s_Fake, so the hooks that use it may run
 * only between SetUp and TearDown. Components made by a test are tracked by instance ID for the
 * base fixture to destroy.
 */
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Engine class IDs the rules name.
constexpr int kTransform = 4;
constexpr int kRectTransform = 224;
using SceneTest::kHingeJoint;
using SceneTest::kRigidbody;
constexpr int kBoxCollider = 65;
constexpr int kRigidbody2D = 50;
constexpr int kAudioSource = 82;
constexpr int kAudioLowPassFilter = 169;
constexpr int kCanvas = 223;
constexpr int kPointEffector2D = 250;
constexpr int kAreaEffector2D = 249;
using SceneTest::kLight;
using SceneTest::kScriptComponent;
constexpr int kScriptAsset = 115;

// A script class as the fake scripting layer sees it.
struct FakeScriptClass
{
    const char* name;
    const char* nameSpace = "";
    // Followed upward by FakeIsSubclassOf; null ends the chain.
    const FakeScriptClass* parent = nullptr;
    // Reported as the validity status of the script's asset. Scripts that can be added carry 0;
    // the refusals tested below use -1 to -6.
    int status = 0;
    // Tells two refusals with status -2 apart: set, the text speaks of an editor script, clear, of
    // the missing MonoBehaviour base. With status 0 it refuses nothing.
    bool editorOnly = false;
    // The limit is read from the class being added: Controller leaves this null, yet its presence
    // blocks a PlayerController, which names Controller here.
    const FakeScriptClass* singleInstanceBase = nullptr;
    std::vector<const FakeScriptClass*> required = {};
    // While false, FakeFindScriptObject reports no asset for the class; FakeRegisterScriptClass
    // turns it on.
    bool inCache = true;
    // Needed only for adds by scripting type; adds by class ID or by name succeed with scripts
    // that leave it false.
    bool isScriptComponent = false;
};

// Gives the opaque pointer that the hooks trade in. Nobody may read through it as a ClassRecord,
// because a FakeScriptClass lies behind it. Null stays null, which is how Add passes "no script".
Managed::ClassRecord* AsRecord(const FakeScriptClass* c)
{
    return reinterpret_cast<Managed::ClassRecord*>(const_cast<FakeScriptClass*>(c));
}
// Undoes AsRecord, so it holds only for pointers that began as a FakeScriptClass.
const FakeScriptClass* AsFake(Managed::ClassRecord* c)
{
    return reinterpret_cast<const FakeScriptClass*>(c);
}

// The fake's state: script assets per class, the script class of each script component.
struct FakeScripting
{
    // One asset per class, made on first demand and destroyed in TearDown.
    std::map<const FakeScriptClass*, Object*> assets;
    // The reverse of assets, needed because the validity hooks receive the asset and not the
    // class.
    std::map<const Object*, const FakeScriptClass*> assetClass;
    // Keyed by instance ID; an entry is not removed when its component goes away.
    std::map<int32_t, const FakeScriptClass*> componentClass;
    std::map<std::string, const FakeScriptClass*> byName;
    // Still zero after a refused add if the refusal came before the script was put on a component.
    int setUpCalls = 0;
    std::vector<const FakeScriptClass*> registered;
};
// The hooks are free functions without a context argument, so this pointer is their way to the
// running test's state.
FakeScripting* s_Fake = nullptr;

// Returns the known asset or makes one, so repeated queries for a class give the same object. Both
// maps are filled in the same step, since FakeValidity and FakeEditorOnly later start from the
// asset. A class outside the cache gives null and creates nothing.
Object* FakeFindScriptObject(Managed::ClassRecord* c)
{
    const FakeScriptClass* fake = AsFake(c);
    if (!fake->inCache)
        return nullptr;
    auto found = s_Fake->assets.find(fake);
    if (found != s_Fake->assets.end())
        return found->second;
    Object* asset = ProduceObject(kScriptAsset, 0, kMemBaseObject, kCreateObjectDefault);
    s_Fake->assets[fake] = asset;
    s_Fake->assetClass[asset] = fake;
    return asset;
}
int FakeValidity(Object& asset)
{
    // at() throws for an asset that FakeFindScriptObject did not make, so no status is ever made
    // up for it.
    return s_Fake->assetClass.at(&asset)->status;
}
bool FakeEditorOnly(Object& asset)
{
    return s_Fake->assetClass.at(&asset)->editorOnly;
}
const char* FakeName(Managed::ClassRecord* c)
{
    return AsFake(c)->name;
}
const char* FakeNamespace(Managed::ClassRecord* c)
{
    return AsFake(c)->nameSpace;
}
// The walk starts at c itself, so a class counts as its own subclass. PlayerController against
// Controller matches on the second step, Controller against Controller on the first; a null c
// gives false.
bool FakeIsSubclassOf(Managed::ClassRecord* c, Managed::ClassRecord* base)
{
    for (const FakeScriptClass* k = AsFake(c); k != nullptr; k = k->parent)
    {
        if (k == AsFake(base))
            return true;
    }
    return false;
}
Managed::ClassRecord* FakeSingleInstanceBase(Managed::ClassRecord* c)
{
    return AsRecord(AsFake(c)->singleInstanceBase);
}
// Writes at most capacity entries and returns how many it wrote, nulls included: with room for
// three, kNeedsRigidbody returns 3 and leaves out[0] null, so the caller has to skip nulls.
int FakeRequired(Managed::ClassRecord* c, Managed::ClassRecord** out, int capacity)
{
    int n = 0;
    for (const FakeScriptClass* r : AsFake(c)->required)
    {
        if (n < capacity)
            out[n++] = AsRecord(r);
    }
    return n;
}
// Null means the component has no script on record; FakeSetUp is the one place that records a
// class.
Managed::ClassRecord* FakeClassOfComponent(const Component& component)
{
    auto found = s_Fake->componentClass.find(component.GetInstanceID());
    return found != s_Fake->componentClass.end() ? AsRecord(found->second) : nullptr;
}
Managed::ClassRecord* FakeFindByName(const char* name)
{
    auto found = s_Fake->byName.find(name);
    return found != s_Fake->byName.end() ? AsRecord(found->second) : nullptr;
}
// Stores the class under the component's ID, which is what FakeClassOfComponent answers from on
// later adds. The third argument is ignored.
void FakeSetUp(Component& component, Managed::ClassRecord* c, Object*)
{
    ++s_Fake->setUpCalls;
    s_Fake->componentClass[component.GetInstanceID()] = AsFake(c);
}

// Here the system type object is the fake class under another pointer type, so a test can pass the
// address of its struct where a scripting type is expected.
Managed::ClassRecord* FakeClassFromSystemType(Object::ScriptingObjectPtr systemType)
{
    return reinterpret_cast<Managed::ClassRecord*>(systemType);
}
bool FakeIsScriptComponentClass(Managed::ClassRecord* c)
{
    return AsFake(c)->isScriptComponent;
}
// Besides noting the call, this puts the class in the cache, so that FakeFindScriptObject can give
// it an asset from then on. It writes through a const_cast, so the class that arrives must be a
// non-const object, not one of the shared constants below.
void FakeRegisterScriptClass(Managed::ClassRecord* c)
{
    s_Fake->registered.push_back(AsFake(c));
    const_cast<FakeScriptClass*>(AsFake(c))->inCache = true;
}
// The wrapper is the object's own address, which lets a test work out the expected wrapper from
// the component pointer.
Object::ScriptingObjectPtr FakeWrapperFor(Object* object)
{
    return reinterpret_cast<Object::ScriptingObjectPtr>(object);
}

// Script classes of the tests. Engine types as the scripting layer names them live in "OrvexEngine".
const FakeScriptClass kEngineRigidbodyType{.name = "Rigidbody", .nameSpace = "orvexengine", .inCache = false};
const FakeScriptClass kUnknownEngineType{
    .name = "NoSuchEngineType", .nameSpace = "OrvexEngine", .inCache = false};
// The defaults alone describe a script that can be added: status 0, in the cache, no requirements
// and no instance limit.
const FakeScriptClass kPlainScript{.name = "Mover"};
const FakeScriptClass kSingleBase{.name = "Controller"};
const FakeScriptClass kSingleDerived{
    .name = "PlayerController", .parent = &kSingleBase, .singleInstanceBase = &kSingleBase};
// Null entries are skipped; an engine-namespace type that names no engine class and no known script is
// ignored.
const FakeScriptClass kNeedsRigidbody{.name = "Floater",
                                      .required = {nullptr, &kEngineRigidbodyType, &kUnknownEngineType}};
// Adding this to a bare object creates Mover as well as Follower; a list of class IDs can show
// them only as two equal kScriptComponent entries.
const FakeScriptClass kNeedsMover{.name = "Follower", .required = {&kPlainScript}};

class AddComponentTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The state is emptied and s_Fake set before the hooks are installed, because a hook may
        // need s_Fake from its first call.
        m_Fake = FakeScripting{};
        s_Fake = &m_Fake;
        SceneScriptingHooks hooks;
        hooks.findScriptObject = &FakeFindScriptObject;
        hooks.scriptValidityStatus = &FakeValidity;
        hooks.isEditorOnlyScript = &FakeEditorOnly;
        hooks.scriptClassName = &FakeName;
        hooks.scriptClassNamespace = &FakeNamespace;
        hooks.isSubclassOf = &FakeIsSubclassOf;
        hooks.singleInstanceBaseOf = &FakeSingleInstanceBase;
        hooks.requiredTypesOf = &FakeRequired;
        hooks.scriptClassOfComponent = &FakeClassOfComponent;
        hooks.findScriptClassByName = &FakeFindByName;
        hooks.setUpScriptComponent = &FakeSetUp;
        hooks.classFromSystemType = &FakeClassFromSystemType;
        hooks.isScriptComponentClass = &FakeIsScriptComponentClass;
        hooks.registerScriptClass = &FakeRegisterScriptClass;
        hooks.scriptingWrapperFor = &FakeWrapperFor;
        SetSceneScriptingHooks(&hooks);
    }

    void TearDown() override
    {
        // The hooks are removed first, so nothing destroyed afterwards can call into the fake. The
        // assets follow while m_Fake still lists them, and the base fixture cleans up the tracked
        // components last.
        SetSceneScriptingHooks(nullptr);
        for (const auto& asset : m_Fake.assets)
            DestroySingleObject(asset.second);
        s_Fake = nullptr;
        SceneFixture::TearDown();
    }

    // The fixture destroys what it knows of: every component now on the game object.
    void Track(GameObject& gameObject)
    {
        // Walks the full list instead of taking the one component an add returns, because an add
        // can create several: a HingeJoint brings a Rigidbody with it.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const int32_t id = gameObject.GetComponentPtrAtIndex(i)->GetInstanceID();
            // Track runs after each add on the same object, so IDs noted earlier come up again and
            // must not be listed twice.
            if (std::find(m_MadeComponents.begin(), m_MadeComponents.end(), id) == m_MadeComponents.end())
                m_MadeComponents.push_back(id);
        }
    }

    // Tracks after a refusal too, so a component made along the way would still be cleaned up.
    // Callers that expect success pass a null error.
    Component* Add(GameObject& gameObject, int classID, std::string* error,
                   const FakeScriptClass* script = nullptr)
    {
        Component* component = AddComponentWithRequirements(gameObject, classID, AsRecord(script), error);
        Track(gameObject);
        return component;
    }

    // Keeps component order and duplicates, so a single comparison checks which classes are
    // present, how often, and in what order.
    static std::vector<int> ClassesOf(const GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentPtrAtIndex(i)->GetClassID());
        return classes;
    }

    FakeScripting m_Fake;
};

// One add under the rules on an object named "Probe" that has a Transform and the listed classes.
struct RuleCase
{
    // Also used as the gtest parameter name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Added in this order through the same rules, so anything a class requires would be created
    // along with it.
    std::vector<int> existing;
    int classID;
    const FakeScriptClass* script;
    const char* error; // null: the add succeeds
    // The complete list in component order, with the Transform or its replacement first.
    std::vector<int> classesAfter;
};

// Order matters in the expected lists: a HingeJoint on a bare object ends as Transform, Rigidbody,
// HingeJoint, the requirement before the class that needs it. Canvas and RectTransform change the
// first entry from 4 to 224 instead of adding a second transform. The bare IDs 56 and 28 are the
// classes their error texts name, Collider and Texture2D. Texts split over several literals are
// joined by the compiler and must match to the character, spaces at the breaks included.
const RuleCase kRuleCases[] = {
    {"HingeJointAddsRigidbodyFirst",
     {},
     kHingeJoint,
     nullptr,
     nullptr,
     {kTransform, kRigidbody, kHingeJoint}},
    {"SecondRigidbodyIsRefused",
     {kRigidbody},
     kRigidbody,
     nullptr,
     "Can't add component 'Rigidbody' to Probe because such a component is already added to the game object!",
     {kTransform, kRigidbody}},
    {"SecondAudioSourceIsAllowed",
     {kAudioSource},
     kAudioSource,
     nullptr,
     nullptr,
     {kTransform, kAudioSource, kAudioSource}},
    {"Rigidbody2DConflictsWithBoxCollider",
     {kBoxCollider},
     kRigidbody2D,
     nullptr,
     "Can't add component 'Rigidbody2D' to Probe because it conflicts with the existing 'BoxCollider' "
     "derived "
     "component!",
     {kTransform, kBoxCollider}},
    {"EffectorsExcludeEachOther",
     {kPointEffector2D},
     kAreaEffector2D,
     nullptr,
     "Can't add component 'AreaEffector2D' to Probe because it conflicts with the existing 'PointEffector2D' "
     "derived component!",
     {kTransform, kPointEffector2D}},
    {"AudioFilterNeedsSourceOrListener",
     {},
     kAudioLowPassFilter,
     nullptr,
     "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
     "object "
     "'Probe' first.",
     {kTransform}},
    {"AudioFilterNextToSource",
     {kAudioSource},
     kAudioLowPassFilter,
     nullptr,
     nullptr,
     {kTransform, kAudioSource, kAudioLowPassFilter}},
    {"CanvasReplacesTransformWithRectTransform", {}, kCanvas, nullptr, nullptr, {kRectTransform, kCanvas}},
    {"RectTransformReplacesTransform", {}, kRectTransform, nullptr, nullptr, {kRectTransform}},
    {"SecondTransformIsRefused",
     {},
     kTransform,
     nullptr,
     "Can't add component 'Transform' to Probe because such a component is already added to the game object!",
     {kTransform}},
    {"AbstractClassIsRefused",
     {},
     56,
     nullptr,
     "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived "
     "from "
     "'Collider' instead.",
     {kTransform}},
    {"AssetClassIsRefused",
     {},
     28,
     nullptr,
     "Can't add component because 'Texture2D' is not derived from Component.",
     {kTransform}},
    {"ScriptWithEngineRequirement",
     {},
     kScriptComponent,
     &kNeedsRigidbody,
     nullptr,
     {kTransform, kRigidbody, kScriptComponent}},
    {"ScriptWithScriptRequirement",
     {},
     kScriptComponent,
     &kNeedsMover,
     nullptr,
     {kTransform, kScriptComponent, kScriptComponent}},
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase; failures then show the case name instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComponentRuleTest : public AddComponentTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(ComponentRuleTest, AddsUnderTheRules)
{
    const RuleCase& c = GetParam();
    GameObject& gameObject = MakeGameObject("Probe");
    gameObject.Activate();
    // An existing class that is itself refused stops the case here, before it can distort the
    // result of the add under test.
    for (int classID : c.existing)
        ASSERT_NE(Add(gameObject, classID, nullptr), nullptr);

    std::string error;
    Component* added = Add(gameObject, c.classID, &error, c.script);
    if (c.error == nullptr)
    {
        // Must be an ASSERT, since the following lines read through the pointer.
        ASSERT_NE(added, nullptr) << error;
        EXPECT_EQ(added->GetClassID(), c.classID) << "the requested component is returned";
        EXPECT_EQ(added->GetGameObjectPtr(), &gameObject);
        EXPECT_EQ(error, "");
    }
    else
    {
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(ClassesOf(gameObject), c.classesAfter) << "a refused add creates nothing";
    EXPECT_TRUE(SceneTest::Logged().empty()) << "refusals go to the error text only";
}

INSTANTIATE_TEST_SUITE_P(Rules, ComponentRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info)
                         { return std::string(info.param.name); });

// The refusals of script components, by the validity status the scripting layer reports.
struct ScriptValidityCase
{
    const char* name;
    int status;
    bool editorOnly;
    const char* error;
};

// The status decides first and the flag only splits -2: with editorOnly the text is about the
// 'Editor' folder, without it about deriving from MonoBehaviour. FileNameDiffers sets the flag too
// and still expects the file name text, so -3 must not be overruled by it.
const ScriptValidityCase kScriptValidityCases[] = {
    {"FileNameDiffers", -3, true,
     "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined "
     "in the "
     "script!"},
    {"EditorScript", -2, true,
     "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be "
     "outside "
     "the 'Editor' folder."},
    {"Interface", -5, false, "Can't add script behaviour Mover. The script can't be an interface!"},
    {"Abstract", -4, false, "Can't add script behaviour Mover. The script class can't be abstract!"},
    {"NotCompiled", -1, false,
     "Script Mover has not finished compilation yet. Please wait until compilation of the script has "
     "finished and "
     "try again."},
    {"Generic", -6, false, "Can't add script behaviour Mover. Generic MonoBehaviours are not supported!"},
    {"NotAComponentClass", -2, false,
     "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
};

void PrintTo(const ScriptValidityCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptValidityTest : public AddComponentTest, public ::testing::WithParamInterface<ScriptValidityCase>
{
};

TEST_P(ScriptValidityTest, RefusesWithItsText)
{
    const ScriptValidityCase& c = GetParam();
    // A local struct, since status and flag differ per case. inCache stays true, so the asset is
    // found and its status is what refuses the add.
    FakeScriptClass script{.name = "Mover"};
    script.status = c.status;
    script.editorOnly = c.editorOnly;
    GameObject& gameObject = MakeGameObject("Probe");
    std::string error;
    EXPECT_EQ(Add(gameObject, kScriptComponent, &error, &script), nullptr);
    EXPECT_EQ(error, c.error);
    // The one component left is the Transform.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(m_Fake.setUpCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ScriptValidityTest, ::testing::ValuesIn(kScriptValidityCases),
                         [](const ::testing::TestParamInfo<ScriptValidityCase>& info)
                         { return std::string(info.param.name); });

TEST_F(AddComponentTest, EditorFlagDoesNotRefuseAValidScript)
{
    FakeScriptClass script{.name = "Mover"};
    script.editorOnly = true;
    GameObject& gameObject = MakeGameObject("Probe");
    std::string error;
    Component* added = Add(gameObject, kScriptComponent, &error, &script);
    ASSERT_NE(added, nullptr) << error;
    EXPECT_EQ(m_Fake.setUpCalls, 1);
    EXPECT_EQ(m_Fake.componentClass.at(added->GetInstanceID()), &script)
        << "the script is set up on the component";
}

TEST_F(AddComponentTest, SingleInstanceRuleNamesTheExistingScript)
{
    struct Case
    {
        const FakeScriptClass* existing;
        const FakeScriptClass* added;
        const char* error;
    };
    // The first line names the script found on the object. With Controller there, the text ends
    // after that line; with PlayerController there, a second line names the base that sets the
    // limit, Controller.
    const Case cases[] = {
        {&kSingleBase, &kSingleDerived,
         "Can't add 'PlayerController' to Probe because a 'Controller' is already added to the game object!"},
        {&kSingleDerived, &kSingleDerived,
         "Can't add 'PlayerController' to Probe because a 'PlayerController' is already added to the game "
         "object!\n"
         "A GameObject can only contain one 'Controller' component"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject("Probe");
        ASSERT_NE(Add(gameObject, kScriptComponent, nullptr, c.existing), nullptr);
        std::string error;
        EXPECT_EQ(Add(gameObject, kScriptComponent, &error, c.added), nullptr);
        EXPECT_EQ(error, c.error);
        // Transform plus the existing script. Each case makes its own Probe, so components of the
        // case before do not count here.
        EXPECT_EQ(gameObject.GetComponentCount(), 2);
    }
}

TEST_F(AddComponentTest, RefusalsOnTheGameObjectItself)
{
    GameObject& gameObject = MakeGameObject("Probe");
    std::string error;
    // Called directly, AddComponentChecked has its own wording for a second Transform;
    // SecondTransformIsRefused goes through AddComponentWithRequirements and expects another text.
    ASSERT_EQ(AddComponentChecked(gameObject, kTransform, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");

    // Has to come after the Transform check, because from here on adds are refused for a different
    // reason. The object itself still exists and is read below.
    gameObject.WillDestroyGameObject();
    EXPECT_EQ(Add(gameObject, kLight, &error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(AddComponentTest, ByScriptTypeName)
{
    struct Case
    {
        const char* name;
        int classID; // -1: refused
        const char* error;
    };
    const Case cases[] = {
        {"OrvexEngine.Light", kLight, ""},
        {"Light", kLight, ""},
        {"Mover", kScriptComponent, ""},
        {"NoSuchClass", -1, "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {"OrvexEngine.Texture2D", -1,
         "Can't add component because 'Texture2D' is not derived from Component."},
    };
    // Mover is the only name the fake knows, so both spellings of Light, with and without
    // namespace, must resolve as an engine class without the script lookup. NoSuchClass is found
    // by neither.
    m_Fake.byName["Mover"] = &kPlainScript;
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject("Probe");
        std::string error;
        Component* added = AddComponentByScriptType(gameObject, c.name, &error);
        // These adds bypass the Add helper, so the test has to track the components itself.
        Track(gameObject);
        EXPECT_EQ(error, c.error) << c.name;
        if (c.classID < 0)
            EXPECT_EQ(added, nullptr) << c.name;
        else
        {
            ASSERT_NE(added, nullptr) << c.name;
            EXPECT_EQ(added->GetClassID(), c.classID) << c.name;
        }
    }
}

TEST_F(AddComponentTest, ByScriptingTypeLogsItsFailures)
{
    // Starts outside the cache, so the add succeeds only once FakeRegisterScriptClass has set
    // inCache on this very struct.
    FakeScriptClass script{.name = "Mover", .inCache = false, .isScriptComponent = true};
    FakeScriptClass light{.name = "Light", .nameSpace = "OrvexEngine"};
    FakeScriptClass rigidbody{.name = "Rigidbody", .nameSpace = "OrvexEngine"};
    FakeScriptClass notEngine{.name = "Vector3", .nameSpace = "OrvexEngine"};
    // The counterpart of FakeClassFromSystemType, which casts the pointer back.
    auto type = [](FakeScriptClass& c) { return reinterpret_cast<Object::ScriptingObjectPtr>(&c); };
    GameObject& gameObject = MakeGameObject("Probe");

    EXPECT_EQ(AddComponentByClassName(gameObject, nullptr), nullptr);
    EXPECT_EQ(CountLogged("AddComponent asking for invalid type"), 1);
    EXPECT_EQ(AddComponentByClassName(gameObject, type(notEngine)), nullptr);
    EXPECT_EQ(CountLogged("AddComponent asking for \"Vector3\" which is not a Orvex engine type."), 1);

    Object::ScriptingObjectPtr wrapper = AddComponentByClassName(gameObject, type(light));
    Track(gameObject);
    // Guards the access to index 1 below: the Transform is at 0 and the new Light follows it.
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(wrapper, FakeWrapperFor(gameObject.GetComponentPtrAtIndex(1))) << "the new component's wrapper";

    ASSERT_NE(AddComponentByClassName(gameObject, type(script)), nullptr);
    Track(gameObject);
    // Exactly one entry: neither the engine type Light nor the rejected Vector3 may be registered
    // as a script.
    EXPECT_EQ(m_Fake.registered, (std::vector<const FakeScriptClass*>{&script}))
        << "unknown scripts are cached";
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(2)->GetClassID(), kScriptComponent);

    ASSERT_NE(AddComponentByClassName(gameObject, type(rigidbody)), nullptr);
    Track(gameObject);
    // The null type and Vector3 have already logged messages; without clearing them, the size
    // check could not show that the second Rigidbody logs exactly one.
    SceneTest::Logged().clear();
    EXPECT_EQ(AddComponentByClassName(gameObject, type(rigidbody)), nullptr);
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, "Can't add component 'Rigidbody' to Probe because such a "
                                              "component is already added to the game object!");
    EXPECT_EQ(SceneTest::Logged()[0].instanceID, gameObject.GetInstanceID());
}

TEST_F(AddComponentTest, CreatesGameObjectsWithTheirComponents)
{
    GameObject* plain = CreateGameObjectWithTransform(nullptr);
    // Objects not made by MakeGameObject must be listed by hand, along with their components, or
    // the fixture would not destroy them.
    m_MadeGameObjects.push_back(plain->GetInstanceID());
    Track(*plain);
    EXPECT_STREQ(plain->GetName(), "New Game Object");
    EXPECT_TRUE(plain->IsActiveInHierarchy());
    EXPECT_EQ(ClassesOf(*plain), (std::vector<int>{kTransform}));

    // The 0 leaves the object inactive and the 1 becomes the hide flags of the object and its
    // components. The class names follow, ended by nullptr.
    GameObject* hidden = CreateGameObject("Hidden", 0, 1, "Transform", "Light", "NoSuchClass", nullptr);
    m_MadeGameObjects.push_back(hidden->GetInstanceID());
    Track(*hidden);
    EXPECT_FALSE(hidden->IsActive()) << "activated only for flag 1";
    EXPECT_EQ(hidden->GetHideFlags(), 1);
    EXPECT_EQ(hidden->GetComponentPtrAtIndex(1)->GetHideFlags(), 1) << "components take the hide flags";
    // An unknown name is logged and skipped, while the components named before it stay.
    EXPECT_EQ(ClassesOf(*hidden), (std::vector<int>{kTransform, kLight}));
    EXPECT_EQ(CountLogged("Can't add component because class 'NoSuchClass' doesn't exist!"), 1);
}

TEST_F(AddComponentTest, ConflictQueryServesTheGameObject)
{
    GameObject& gameObject = MakeGameObject("Probe");
    Component* box = Add(gameObject, kBoxCollider, nullptr);
    ASSERT_NE(box, nullptr);
    // The argument is the class someone wants to add, and the result is the first component
    // already present that conflicts with it, or null.
    EXPECT_EQ(gameObject.FirstComponentDerivedFromAny(kRigidbody2D), box)
        << "Rigidbody2D conflicts with Collider";
    EXPECT_EQ(gameObject.FirstComponentDerivedFromAny(53), box);
    EXPECT_EQ(gameObject.FirstComponentDerivedFromAny(kLight), nullptr) << "no rule for Light";
    // The list holds base classes, not their descendants: 56 is Collider, while BoxCollider, 65,
    // is absent. The box above was therefore matched through its base class.
    EXPECT_EQ(GetConflictingComponents(kRigidbody2D), (std::vector<int32_t>{54, 56, 57, 75}));
    // A rule entered for a class holds for its derived classes: CircleCollider2D inherits Collider2D's.
    EXPECT_EQ(GetConflictingComponents(58), (std::vector<int32_t>{54, 56, 57, 75}));
    // Requirements are inherited like the conflicts above, so 59 needs no entry of its own.
    EXPECT_EQ(GetRequiredComponents(59), (std::vector<int32_t>{kRigidbody})) << "through Joint";
    EXPECT_EQ(GetRequiredComponents(kAudioSource), (std::vector<int32_t>{kTransform}));
}
} // namespace
