/*
 * Checks that cloning copies a whole game object subtree or a single asset, points references
 * inside the copied set at the copies, and leaves outside references alone. MakeScene builds a
 * small hierarchy with probes whose fields point both inside and outside it, and the tests compare
 * the clone with its source. Other tests use the two-step route, where
 * InstantiateObjectWithoutAwake fills a table of source and copy IDs and AwakeClones then awakens
 * the copies from it. Each clone goes through Track, so the fixture can destroy it afterwards.
 */
#include "Runtime/ObjectModel/CloneObject.h"

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// A component with plain values and references, to see what a copy keeps and what it redirects.
class CloneLinkProbe : public Component
{
    // Class IDs of test classes must be unique in the whole test program; SetUp checks that this
    // one and the one of CloneAsset still name these classes.
    ORVEX_OBJECT_CLASS(CloneLinkProbe, Component, 294, false)
    ORVEX_DECLARE_TRANSFER
public:
    CloneLinkProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

    int32_t m_Value = 0;
    // Tests point m_Link at an object inside the cloned subtree and m_Other at one outside it.
    PPtr<Object> m_Link;
    PPtr<Object> m_Other;
    // Long enough that one object's stream form spans several blocks.
    std::vector<int32_t> m_Values;
};

// One template lists the fields for every kind of transfer. A field missing here would keep its
// default in a clone, and a missing reference would not be redirected.
template <class TransferFunction> void CloneLinkProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Link, "m_Link");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Values, "m_Values");
}

ORVEX_IMPLEMENT_OBJECT_CLASS(CloneLinkProbe)
ORVEX_IMPLEMENT_TRANSFER(CloneLinkProbe)

// An asset: neither a game object nor a component.
class CloneAsset : public NamedObject
{
    ORVEX_OBJECT_CLASS(CloneAsset, NamedObject, 293, false)
    ORVEX_DECLARE_TRANSFER
public:
    CloneAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Stands in for a script whose awake destroys the object it was cloned into.
    void AfterLoad(int mode) override
    {
        // The base call comes first, because the object must not be touched after it destroys
        // itself below.
        NamedObject::AfterLoad(mode);
        // Mode 4 is the one clones are awakened with, so the source itself can carry the flag
        // without being destroyed.
        if (mode == 4 && m_DestroyOnAwake != 0)
            DestroySingleObject(this);
    }

    int32_t m_Value = 0;
    // Transferred like the other fields: setting it on the source makes each copy destroy itself
    // when it awakens.
    int32_t m_DestroyOnAwake = 0;
    // Holds the object's own ID in the asset test, to show that a self reference moves to the
    // copy.
    PPtr<Object> m_Self;
    PPtr<Object> m_Other;
};

template <class TransferFunction> void CloneAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_DestroyOnAwake, "m_DestroyOnAwake");
    transfer.Transfer(m_Self, "m_Self");
    transfer.Transfer(m_Other, "m_Other");
}

ORVEX_IMPLEMENT_OBJECT_CLASS(CloneAsset)
ORVEX_IMPLEMENT_TRANSFER(CloneAsset)

namespace
{
// Both classes are added by static initializers, before a fixture creates objects of them.
const bool s_LinkProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(CloneLinkProbe));
const bool s_AssetAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(CloneAsset));

constexpr int kScriptComponentClassID = 114;

class CloneTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Another test file taking the same free class ID would silently replace these classes.
        ASSERT_EQ(ClassNameOfID(CloneLinkProbe::kClassID), CloneLinkProbe::GetClassStringStatic());
        ASSERT_EQ(ClassNameOfID(CloneAsset::kClassID), CloneAsset::GetClassStringStatic());
    }

    void TearDown() override
    {
        // Takes out the hooks a test may have installed, before objects are destroyed.
        SetSceneScriptingHooks(nullptr);
        for (int32_t id : m_MadeAssets)
        {
            // Looked up by ID, since a tracked asset may already be gone.
            if (Object* object = LiveObject(id))
                DestroySingleObject(object);
        }
        SceneFixture::TearDown();
    }

    // Hands every object of a cloned subtree to the fixture's clean-up.
    void TrackSubtree(GameObject& gameObject)
    {
        // Records IDs, not pointers. The walk covers the object, its components and then its
        // children through the transform; an object without a transform ends the descent.
        m_MadeGameObjects.push_back(gameObject.GetInstanceID());
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            m_MadeComponents.push_back(gameObject.GetComponentAtIndex(i).GetInstanceID());
        if (Transform* transform = gameObject.QueryTransform())
        {
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                TrackSubtree(transform->GetChild(i).GetGameObject());
        }
    }

    // Takes what CloneObject returned: a game object or an attached component stands for its whole
    // subtree, and anything else, a component without a game object included, is tracked alone as
    // an asset. Null is ignored.
    void Track(Object* clone)
    {
        if (clone == nullptr)
            return;
        if (clone->IsDerivedFromClassID(GameObject::kClassID))
            TrackSubtree(*static_cast<GameObject*>(clone));
        else if (clone->IsDerivedFromClassID(Component::kClassID) &&
                 static_cast<Component*>(clone)->GetGameObjectPtr())
            TrackSubtree(*static_cast<Component*>(clone)->GetGameObjectPtr());
        else
            m_MadeAssets.push_back(clone->GetInstanceID());
    }

    CloneAsset& MakeAsset(const char* name)
    {
        Object* object = ProduceObject(CloneAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        object->SetName(name);
        // Stored by ID so that TearDown can tell whether the asset still lives.
        m_MadeAssets.push_back(object->GetInstanceID());
        return *static_cast<CloneAsset*>(object);
    }

    // outside -> root [Transform, CloneLinkProbe] -> (a [Transform, CloneLinkProbe] -> a1), b
    struct Scene
    {
        GameObject* outside;
        GameObject* root;
        GameObject* a;
        GameObject* a1;
        GameObject* b;
        CloneLinkProbe* rootProbe;
        CloneLinkProbe* aProbe;
        CloneAsset* asset;
    };

    Scene MakeScene()
    {
        Scene s{};
        s.outside = &MakeGameObject("Outside");
        s.root = &MakeGameObject("Root");
        s.a = &MakeGameObject("A");
        s.a1 = &MakeGameObject("A1");
        s.b = &MakeGameObject("B");
        // The attach order fixes the child order: A is child 0 of Root and B is child 1, and
        // ChildOf relies on it.
        Attach(*s.root, *s.outside);
        Attach(*s.a, *s.root);
        Attach(*s.b, *s.root);
        Attach(*s.a1, *s.a);
        s.root->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        s.a->GetTransform().SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
        s.root->SetLayer(7);
        s.rootProbe = static_cast<CloneLinkProbe*>(&AddComponent(*s.root, CloneLinkProbe::kClassID));
        s.aProbe = static_cast<CloneLinkProbe*>(&AddComponent(*s.a, CloneLinkProbe::kClassID));
        s.asset = &MakeAsset("Shared");
        s.rootProbe->m_Value = 41;
        // The root's probe points down at a component inside the subtree and out at the parent,
        // which is not copied. The probe on A points up at the root game object and out at an
        // asset, so both directions and both kinds of outside target are covered.
        s.rootProbe->m_Link.SetInstanceID(s.aProbe->GetInstanceID());
        s.rootProbe->m_Other.SetInstanceID(s.outside->GetInstanceID());
        // 150 values of four bytes make 600 bytes, and the pattern 0, 3, 6 and so on would show a
        // lost or repeated piece.
        for (int32_t i = 0; i < 150; ++i)
            s.rootProbe->m_Values.push_back(i * 3);
        s.aProbe->m_Value = 42;
        s.aProbe->m_Link.SetInstanceID(s.root->GetInstanceID());
        s.aProbe->m_Other.SetInstanceID(s.asset->GetInstanceID());
        return s;
    }

    std::vector<int32_t> m_MadeAssets;
};

// Expects a game object or an attached component; whatever is not a game object is cast to
// Component unchecked, so an asset must not be passed.
GameObject& GameObjectOf(Object& clone)
{
    if (clone.IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject&>(clone);
    return static_cast<Component&>(clone).GetGameObject();
}

GameObject& ChildOf(GameObject& gameObject, size_t index)
{
    return gameObject.GetTransform().GetChild(index).GetGameObject();
}

// Clones the same hierarchy from the game object, its transform and its probe. The whole subtree
// is copied each time, and the result has the type of the source that was passed in.
TEST_F(CloneTest, AnySourceInAGameObjectCopiesItsWholeSubtree)
{
    enum Source
    {
        kTheGameObject,
        kItsTransform,
        kItsProbe
    };
    for (Source which : {kTheGameObject, kItsTransform, kItsProbe})
    {
        SCOPED_TRACE(int(which));
        // Each round builds its own scene, and the live count is taken after that, so earlier
        // clones do not disturb the difference.
        Scene s = MakeScene();
        Object* source = which == kTheGameObject  ? static_cast<Object*>(s.root)
                         : which == kItsTransform ? static_cast<Object*>(&s.root->GetTransform())
                                                  : static_cast<Object*>(s.rootProbe);
        const size_t liveBefore = GetLiveObjectCount();
        Object* clone = CloneObject(source);
        ASSERT_NE(clone, nullptr);
        Track(clone);
        ASSERT_NE(clone, source);
        EXPECT_EQ(clone->GetClassID(), source->GetClassID());
        // Four game objects, four transforms and two probes: the outside parent is not copied.
        EXPECT_EQ(GetLiveObjectCount(), liveBefore + 10);

        GameObject& root = GameObjectOf(*clone);
        ASSERT_NE(&root, s.root);
        // Only the top object gets the suffix; the children checked below keep their plain names.
        EXPECT_STREQ(root.GetName(), "Root(Clone)");
        EXPECT_STREQ(s.root->GetName(), "Root");
        EXPECT_EQ(root.GetLayer(), 7u);
        // The copy becomes a root although its source hangs below Outside, and the source keeps
        // its parent.
        EXPECT_EQ(root.GetTransform().GetParent(), nullptr);
        EXPECT_EQ(s.root->GetTransform().GetParent(), &s.outside->GetTransform());
        // The returned object is the copy at the source's place in the list.
        if (which != kTheGameObject)
        {
            // The returned component must sit at the same index as the source, which tells it
            // apart from another component of the copied object.
            EXPECT_EQ(root.GetComponentIndex(static_cast<Component*>(clone)),
                      s.root->GetComponentIndex(static_cast<Component*>(source)));
        }
        EXPECT_EQ(root.GetTransform().GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));

        ASSERT_EQ(root.GetTransform().GetChildrenCount(), 2u);
        GameObject& a = ChildOf(root, 0);
        GameObject& b = ChildOf(root, 1);
        EXPECT_STREQ(a.GetName(), "A");
        EXPECT_STREQ(b.GetName(), "B");
        EXPECT_NE(&a, s.a);
        EXPECT_EQ(a.GetTransform().GetParent(), &root.GetTransform());
        EXPECT_EQ(a.GetTransform().GetLocalPosition(), Vector3f(4.0f, 5.0f, 6.0f));
        ASSERT_EQ(a.GetTransform().GetChildrenCount(), 1u);
        EXPECT_STREQ(ChildOf(a, 0).GetName(), "A1");
        EXPECT_EQ(ChildOf(a, 0).GetTransform().GetParent(), &a.GetTransform());
        EXPECT_EQ(b.GetTransform().GetChildrenCount(), 0u);
        // Each component must point back at the copied game object that lists it, not at the
        // source's.
        for (GameObject* copy : {&root, &a, &b, &ChildOf(a, 0)})
        {
            for (int i = 0; i < copy->GetComponentCount(); ++i)
                EXPECT_EQ(copy->GetComponentAtIndex(i).GetGameObjectPtr(), copy);
        }
    }
}

TEST_F(CloneTest, ReferencesInsideTheSubtreeNameTheCopiesAndOutsideOnesAreKept)
{
    Scene s = MakeScene();
    Object* clone = CloneObject(s.rootProbe);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    CloneLinkProbe& rootProbe = *static_cast<CloneLinkProbe*>(clone);
    GameObject& root = rootProbe.GetGameObject();
    GameObject& a = ChildOf(root, 0);
    // Found through the copied hierarchy and not through m_Link, so the link can be checked
    // against it below.
    CloneLinkProbe* aProbe = a.QueryComponent<CloneLinkProbe>();
    ASSERT_NE(aProbe, nullptr);
    ASSERT_NE(aProbe, s.aProbe);

    EXPECT_EQ(rootProbe.m_Value, 41);
    // The source link names the probe on A, so the copy must name the copied probe. m_Other names
    // Outside, which has no copy, and keeps its ID.
    EXPECT_EQ(rootProbe.m_Link.GetInstanceID(), aProbe->GetInstanceID());
    EXPECT_EQ(rootProbe.m_Other.GetInstanceID(), s.outside->GetInstanceID());
    EXPECT_EQ(rootProbe.m_Values, s.rootProbe->m_Values);
    EXPECT_EQ(aProbe->m_Value, 42);
    // This link targets a game object and not a component, and points upward, so redirection has
    // to work for any copied object.
    EXPECT_EQ(aProbe->m_Link.GetInstanceID(), root.GetInstanceID());
    EXPECT_EQ(aProbe->m_Other.GetInstanceID(), s.asset->GetInstanceID());

    // The sources are untouched.
    EXPECT_EQ(s.rootProbe->m_Link.GetInstanceID(), s.aProbe->GetInstanceID());
    EXPECT_EQ(s.aProbe->m_Link.GetInstanceID(), s.root->GetInstanceID());
    EXPECT_EQ(s.aProbe->GetGameObjectPtr(), s.a);
}

TEST_F(CloneTest, AnAssetGivesOneNamedCopy)
{
    GameObject& scene = MakeGameObject("Scene");
    CloneAsset& asset = MakeAsset("Material");
    asset.m_Value = 9;
    // One reference to itself and one to a scene object: the first must name the copy, and the
    // second must stay without pulling the scene object into the clone.
    asset.m_Self.SetInstanceID(asset.GetInstanceID());
    asset.m_Other.SetInstanceID(scene.GetInstanceID());

    const size_t liveBefore = GetLiveObjectCount();
    Object* clone = CloneObject(&asset);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    // Exactly one new object, although the asset refers to a game object.
    EXPECT_EQ(GetLiveObjectCount(), liveBefore + 1);
    ASSERT_EQ(clone->GetClassID(), CloneAsset::kClassID);
    CloneAsset& copy = *static_cast<CloneAsset*>(clone);
    EXPECT_STREQ(copy.GetName(), "Material(Clone)");
    EXPECT_STREQ(asset.GetName(), "Material");
    EXPECT_EQ(copy.m_Value, 9);
    EXPECT_EQ(copy.m_Self.GetInstanceID(), copy.GetInstanceID());
    EXPECT_EQ(copy.m_Other.GetInstanceID(), scene.GetInstanceID());
}

// The flag is copied with the other fields, so the clone destroys itself in its AfterLoad. Both
// entry points must then return null, not a pointer to freed memory, and the unchanged live count
// shows that nothing is left behind.
TEST_F(CloneTest, ACloneDestroyedWhileAwakeningComesBackAsNull)
{
    CloneAsset& asset = MakeAsset("Doomed");
    asset.m_DestroyOnAwake = 1;
    const size_t liveBefore = GetLiveObjectCount();
    EXPECT_EQ(CloneObject(&asset), nullptr);
    EXPECT_EQ(InstantiateObject(&asset, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)),
              nullptr);
    EXPECT_EQ(GetLiveObjectCount(), liveBefore);
}

TEST_F(CloneTest, ANullSourceGivesNullAndMakesNothing)
{
    const size_t liveBefore = GetLiveObjectCount();
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(1.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)),
              nullptr);
    // The table is passed in empty and must stay empty, since a null source has nothing to pair.
    TempRemapTable pairs(kMemTempAlloc);
    EXPECT_EQ(InstantiateObjectWithoutAwake(nullptr, Vector3f(0.0f, 0.0f, 0.0f),
                                            Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), pairs),
              nullptr);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(GetLiveObjectCount(), liveBefore);
}

TEST_F(CloneTest, CopiesAwakeOnlyInTheAwakeStepAsCreatedObjects)
{
    GameObject& source = MakeGameObject("Awake");
    source.SetActiveInternal(true);
    AddComponent(source, MessageProbe::kClassID);
    GameObject& child = MakeGameObject("Child");
    child.SetActiveInternal(true);
    Attach(child, source);
    AddComponent(child, MessageProbe::kClassID);
    // Drops what the set-up recorded, so the remaining events belong to the cloning.
    SceneTest::Events().clear();

    TempRemapTable pairs(kMemTempAlloc);
    Object* clone = InstantiateObjectWithoutAwake(&source, Vector3f(0.0f, 0.0f, 0.0f),
                                                  Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), pairs);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    GameObject& root = GameObjectOf(*clone);
    EXPECT_TRUE(EventsOf(SceneTest::Event::kAfterLoad).empty());
    // Before the awake step the copy has no known active state and is in no active list, so it
    // cannot yet be found as an active object.
    EXPECT_EQ(root.GetActiveCacheInternal(), GameObject::kActiveCacheUnknown);
    EXPECT_FALSE(root.GetActiveListNodeInternal().IsLinked());
    // Two game objects, two transforms, two probes.
    EXPECT_EQ(pairs.size(), 6u);

    AwakeClones(pairs);
    const std::vector<SceneTest::Event> afterLoads = EventsOf(SceneTest::Event::kAfterLoad);
    // Two events for six objects, because only the message probes record their AfterLoad.
    ASSERT_EQ(afterLoads.size(), 2u);
    // Index 1 is the probe, behind the transform at index 0.
    std::vector<int32_t> expected = {root.GetComponentAtIndex(1).GetInstanceID(),
                                     ChildOf(root, 0).GetComponentAtIndex(1).GetInstanceID()};
    for (const SceneTest::Event& event : afterLoads)
    {
        EXPECT_EQ(event.value, 4);
        // Accepts the two probes in either order; the test fixes which objects awaken and with
        // which mode, not the sequence.
        EXPECT_NE(std::find(expected.begin(), expected.end(), event.instanceID), expected.end());
    }
    EXPECT_TRUE(root.IsActiveInHierarchy());
    EXPECT_TRUE(root.GetActiveListNodeInternal().IsLinked());
    EXPECT_TRUE(ChildOf(root, 0).GetActiveListNodeInternal().IsLinked());
}

// Pairs of receiver ID and change mask, in the order the messages arrived.
std::vector<std::pair<int32_t, int>>& TransformChanges()
{
    static std::vector<std::pair<int32_t, int>> changes;
    return changes;
}

void RecordTransformChange(Component& receiver, int messageIndex, MessageData& data)
{
    // The probe callback may see other messages, so it keeps just this one, whose data holds the
    // change mask.
    if (messageIndex == kTransformChanged.messageID)
        TransformChanges().push_back({receiver.GetInstanceID(), int(data.data)});
}

TEST_F(CloneTest, ARectTransformRootSettlesItsAnchorsBeforeItTakesThePositionAndRotation)
{
    // Made by hand because MakeGameObject brings its own transform, and this object needs a
    // RectTransform in that place.
    GameObject* source = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->Reset();
    source->SetName("Panel");
    m_MadeGameObjects.push_back(source->GetInstanceID());
    RectTransform& rect = static_cast<RectTransform&>(AddComponent(*source, RectTransform::kClassID));
    // Sits at index 1 beside the RectTransform, so its copy receives the transform change messages
    // of the cloned root.
    AddComponent(*source, TransformChangeProbe::kClassID);
    rect.SetAnchoredPosition(Vector2f(10.0f, 20.0f));

    // Cleared after the set-up moves, which also send change messages.
    TransformChanges().clear();
    SceneTest::SetProbeCallback(&RecordTransformChange);
    const Vector3f position(3.0f, 4.0f, 5.0f);
    // The sine and cosine of 45 degrees, about 0.7071, so the quaternion is a quarter turn about
    // z.
    const float half = std::sqrt(0.5f);
    const Quaternionf rotation(0.0f, 0.0f, half, half);
    TempRemapTable pairs(kMemTempAlloc);
    Object* clone = InstantiateObjectWithoutAwake(source, position, rotation, pairs);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    GameObject& root = GameObjectOf(*clone);
    ASSERT_EQ(root.GetTransform().GetClassID(), RectTransform::kClassID);
    const int32_t probeCopy = root.GetComponentAtIndex(1).GetInstanceID();

    std::vector<int> masks;
    for (const auto& change : TransformChanges())
    {
        // Keeps the messages sent to the copy; others with the source's probe as receiver do not
        // count.
        if (change.first == probeCopy)
            masks.push_back(change.second);
    }
    // AfterLoad (0) announces the loaded values as not coming from outside; the outside moves follow.
    ASSERT_GE(masks.size(), 3u);
    EXPECT_NE(masks.front() & kChangeNoRectFeedback, 0);
    // Position and then rotation must be the last two changes. Were the loaded anchors settled
    // after them, they could overwrite the requested placement.
    EXPECT_EQ(masks[masks.size() - 2], int(kChangePosition));
    EXPECT_EQ(masks.back(), int(kChangeRotation));

    AwakeClones(pairs);
    // Removed only after the awake step, so the recorder stays in place for the whole run; the
    // masks were already copied above.
    SceneTest::SetProbeCallback(nullptr);
    // The copied root has no parent, so its world position and rotation must equal the requested
    // ones.
    const Vector3f placed = root.GetTransform().GetPosition();
    EXPECT_NEAR(placed.x, 3.0f, 1e-5f);
    EXPECT_NEAR(placed.y, 4.0f, 1e-5f);
    EXPECT_NEAR(placed.z, 5.0f, 1e-5f);
    const Quaternionf turned = root.GetTransform().GetRotation();
    EXPECT_NEAR(turned.z, half, 1e-5f);
    EXPECT_NEAR(turned.w, half, 1e-5f);
    EXPECT_STREQ(root.GetName(), "Panel(Clone)");
}

// Pairs of source ID and copy ID, one for each call of the hook.
std::vector<std::pair<int32_t, int32_t>>& ScriptHandOvers()
{
    static std::vector<std::pair<int32_t, int32_t>> handOvers;
    return handOvers;
}

// Holds what the last hook call saw; the test reads it after the cloning is done.
bool& ScriptCopyWasStillDefault()
{
    static bool stillDefault = false;
    return stillDefault;
}

void RecordScriptHandOver(const Component& source, Component& clone)
{
    ScriptHandOvers().push_back({source.GetInstanceID(), clone.GetInstanceID()});
    // The script comes first: the copied fields land in the script's instance afterwards.
    ScriptCopyWasStillDefault() = static_cast<Behaviour&>(clone).GetEnabled();
}

TEST_F(CloneTest, OnlyScriptComponentCopiesAreGivenTheirSourceScript)
{
    SceneScriptingHooks hooks;
    hooks.giveCloneSourceScript = &RecordScriptHandOver;
    SetSceneScriptingHooks(&hooks);
    ScriptHandOvers().clear();

    GameObject& source = MakeGameObject("Scripted");
    Component& script = AddComponent(source, kScriptComponentClassID);
    // Set to the opposite of the default, so that the copy's state shows whether the transfer has
    // happened.
    static_cast<Behaviour&>(script).SetEnabled(false);
    AddComponent(source, MessageProbe::kClassID);
    Object* clone = CloneObject(&source);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    GameObject& root = GameObjectOf(*clone);
    // The message probe is copied too but causes no hook call, so there is one entry for the one
    // class 114 component.
    ASSERT_EQ(ScriptHandOvers().size(), 1u);
    EXPECT_EQ(ScriptHandOvers()[0].first, script.GetInstanceID());
    EXPECT_EQ(ScriptHandOvers()[0].second, root.GetComponentAtIndex(1).GetInstanceID());
    EXPECT_TRUE(ScriptCopyWasStillDefault());
    // By now the fields have arrived: the copy was enabled at the hand-over and ends disabled like
    // its source.
    EXPECT_FALSE(static_cast<Behaviour&>(root.GetComponentAtIndex(1)).GetEnabled());
}

TEST(TempRemapTableTest, TheFunctorRedirectsSourcesAndKeepsEveryOtherID)
{
    // Runtime IDs fall as objects are made: the table is appended in descending order.
    TempRemapTable table(kMemTempAlloc);
    for (const ClonePair& pair :
         {ClonePair{-12, -30}, ClonePair{-14, -32}, ClonePair{-20, -34}, ClonePair{7, -36}})
        table.push_back(pair);
    // The pairs were added as -12, -14, -20, 7, which is in no order, so the table is sorted
    // before the functor is given it.
    SortTempRemapTable(table);
    RemapFunctorTempRemapTable remap(table);
    // Besides the four known IDs, the misses cover each position: -16 and 0 fall between keys, 8
    // lies above the largest and -40 below the smallest. A miss must return the ID it was given,
    // so that references to objects that were not cloned survive.
    const std::pair<int32_t, int32_t> cases[] = {{-12, -30}, {-14, -32}, {-20, -34}, {7, -36},
                                                 {-16, -16}, {0, 0},     {8, 8},     {-40, -40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(remap.RemapInstanceID(c.first, kNoTransferFlags), c.second);
    }
}
} // namespace
