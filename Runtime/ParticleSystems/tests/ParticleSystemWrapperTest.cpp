// The script wrapper's play and simulate with children: the walk over the transform hierarchy is
// the script layer's (root first, each child before its own children, a child without a system
// cut off with everything below it), over the real systems and their registered natives.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ParticleSystems/ParticleSystemBindings.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Particle.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Puts recording functions into the internal-call slots for play and simulate, so that calls made
// through a script wrapper leave an ordered list of game-object names before they reach the real
// bindings. SetUp starts the world, registers the calls and the class lookup, and only then
// exchanges the slots; TearDown gives the slots their earlier functions back before the world
// stops. The hierarchy tests build a small tree, call the wrapper on one node and compare the
// shared list with the expected order. The particle record test stands apart: it needs no world
// and compares raw field bytes.
ScriptingClassPtr WrapperWalkClassForClassID(int classID)
{
    switch (classID)
    {
    case ParticleSystem::kClassID: return Managed::ClassOf<OrvexEngine::ParticleSystem>();
    case Transform::kClassID: return Managed::ClassOf<OrvexEngine::Transform>();
    case GameObject::kClassID: return Managed::ClassOf<OrvexEngine::GameObject>();
    case Component::kClassID: return Managed::ClassOf<OrvexEngine::Component>();
    default: return nullptr;
    }
}

// Walks the linked list of slots and compares the whole text, so a caller has to give the full
// signature with its parameter types. Null means that no slot has exactly this text.
InternalCallSlotBase* WrapperWalkSlot(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// The systems the natives were called on, by game-object name, in call order.
std::vector<std::string>& WrapperWalkCalls()
{
    // The list is a function-local static and lives for the whole run, so a test that makes
    // several calls clears it before each new expectation.
    static std::vector<std::string> calls;
    return calls;
}

std::string WrapperWalkName(ScriptingObjectPtr self)
{
    // The name comes through the wrapper's cached native pointer. A null pointer gives "(dead)",
    // so a call on a wrapper without its system can still be recorded.
    auto* native = static_cast<ParticleSystem*>(static_cast<Managed::WrapperObject*>(self)->m_CachedPtr);
    return native != nullptr ? native->GetGameObject().GetName() : std::string("(dead)");
}

void WrapperWalkPlay(ScriptingObjectPtr self)
{
    // Recording comes before forwarding, so a call that raises inside the binding still leaves its
    // entry.
    WrapperWalkCalls().push_back(WrapperWalkName(self));
    ParticleSystemBindings::InternalPlay(self);
}

void WrapperWalkSimulate(ScriptingObjectPtr self, float t, bool restart)
{
    // std::to_string prints six decimals, so a time of 0.5 with restart becomes "Root 0.500000
    // restart", and without restart the entry ends after the number.
    WrapperWalkCalls().push_back(WrapperWalkName(self) + " " + std::to_string(t) + (restart ? " restart" : ""));
    ParticleSystemBindings::InternalSimulate(self, t, restart);
}
} // namespace

class ParticleSystemWrapperTest : public ParticleTest::ParticleWorld
{
protected:
    void SetUp() override
    {
        ParticleWorld::SetUp();
        RegisterScriptApiClasses();
        RegisterParticleSystemInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterTransformInternalCalls();
        // The empty braces null every hook that is not set below.
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &WrapperWalkClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        // The component queries find the engine classes through the loaded manager's class table.
        ScriptComponentTest::EnsureLoadedManager();
        // Both texts must match the registered signatures to the letter. On a mismatch the asserts
        // leave SetUp before Exchange is called through a null slot.
        m_PlaySlot = WrapperWalkSlot("OrvexEngine.ParticleSystem::Internal_Play()");
        m_SimulateSlot = WrapperWalkSlot("OrvexEngine.ParticleSystem::Internal_Simulate(System.Single,System.Boolean)");
        ASSERT_NE(m_PlaySlot, nullptr);
        ASSERT_NE(m_SimulateSlot, nullptr);
        // Exchange hands back the function it replaces, which is kept for TearDown. The cast hides
        // the signature from the compiler, so each recorder must keep the same parameters as the
        // native it stands in for.
        m_PreviousPlay = m_PlaySlot->Exchange(reinterpret_cast<InternalCallFunction>(&WrapperWalkPlay));
        m_PreviousSimulate = m_SimulateSlot->Exchange(reinterpret_cast<InternalCallFunction>(&WrapperWalkSimulate));
        WrapperWalkCalls().clear();
    }
    void TearDown() override
    {
        if (m_PlaySlot != nullptr)
            m_PlaySlot->Exchange(m_PreviousPlay);
        if (m_SimulateSlot != nullptr)
            m_SimulateSlot->Exchange(m_PreviousSimulate);
        // The class hooks stay installed until the world's objects are destroyed.
        ParticleWorld::TearDown();
        SetScriptingManagerHooks(nullptr);
    }

    // The child is made as an active root object and parented afterwards. Tests call this in the
    // sibling order they expect the walk to follow.
    ParticleSystem& Child(const char* name, GameObject& parent)
    {
        ParticleSystem& system = MakeSystem(name);
        system.GetTransform().SetParent(&parent.GetTransform());
        return system;
    }
    // The object is active and has a transform, so the missing particle system is the only thing
    // that sets it apart from the other children.
    GameObject& PlainChild(const char* name, GameObject& parent)
    {
        GameObject& object = MakeGameObject(name);
        object.Activate();
        object.GetTransform().SetParent(&parent.GetTransform());
        return object;
    }
    // The static cast checks nothing, so the wrapper has to be of the particle system's script
    // class.
    static OrvexEngine::ParticleSystem* Wrap(ParticleSystem& system)
    {
        return static_cast<OrvexEngine::ParticleSystem*>(ScriptingWrapperFor(&system));
    }

    InternalCallSlotBase* m_PlaySlot = nullptr;
    InternalCallSlotBase* m_SimulateSlot = nullptr;
    InternalCallFunction m_PreviousPlay = nullptr;
    InternalCallFunction m_PreviousSimulate = nullptr;
};

// Root > A > A1 > A11, then Root > B: depth-first pre-order, the plain Play the same as with children.
TEST_F(ParticleSystemWrapperTest, NestedSystemsPlayRootFirstEachChildBeforeItsChildren)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& a = Child("A", root.GetGameObject());
    ParticleSystem& a1 = Child("A1", a.GetGameObject());
    ParticleSystem& a11 = Child("A11", a1.GetGameObject());
    ParticleSystem& b = Child("B", root.GetGameObject());
    const std::vector<std::string> preOrder = {"Root", "A", "A1", "A11", "B"};

    Wrap(root)->Play();
    EXPECT_EQ(WrapperWalkCalls(), preOrder);
    // The recorded names show only that the natives were called; this shows that the recorders
    // also passed the calls on to the real systems.
    for (ParticleSystem* system : {&root, &a, &a1, &a11, &b})
        EXPECT_TRUE(system->IsPlaying()) << system->GetGameObject().GetName();

    WrapperWalkCalls().clear();
    Wrap(root)->Play(true);
    EXPECT_EQ(WrapperWalkCalls(), preOrder) << "Play() is Play(true)";

    WrapperWalkCalls().clear();
    // A has A1 and A11 below it, so a single entry proves that the flag stops the walk at the node
    // itself.
    Wrap(a)->Play(false);
    EXPECT_EQ(WrapperWalkCalls(), std::vector<std::string>{"A"});
}

TEST_F(ParticleSystemWrapperTest, AChildWithoutASystemHidesEverythingBelowIt)
{
    ParticleSystem& root = MakeSystem("Root");
    GameObject& plain = PlainChild("Plain", root.GetGameObject());
    ParticleSystem& hidden = Child("Hidden", plain);
    // This sibling comes after the plain object, so its entry shows that the walk skips one branch
    // and then goes on.
    ParticleSystem& after = Child("After", root.GetGameObject());

    Wrap(root)->Play(true);
    EXPECT_EQ(WrapperWalkCalls(), (std::vector<std::string>{"Root", "After"}));
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_TRUE(after.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying()) << "its parent carries no system";
}

TEST_F(ParticleSystemWrapperTest, SimulateWalksTheSameWayAndForwardsTimeAndRestart)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& child = Child("Child", root.GetGameObject());
    // A leaf without a system must add no entry to the list.
    PlainChild("Plain", child.GetGameObject());

    Wrap(root)->Simulate(0.5f, true, true);
    EXPECT_EQ(WrapperWalkCalls(), (std::vector<std::string>{"Root 0.500000 restart", "Child 0.500000 restart"}));
    // Both advanced alike (the system steps its own time in fixed steps).
    const float simulated = root.GetRuntime().t;
    // The limit is below the requested 0.5 because stepping in fixed steps may leave a remainder
    // that is not yet simulated.
    EXPECT_GT(simulated, 0.4f);
    EXPECT_FLOAT_EQ(child.GetRuntime().t, simulated);

    WrapperWalkCalls().clear();
    Wrap(child)->Simulate(0.25f, false, false);
    EXPECT_EQ(WrapperWalkCalls(), std::vector<std::string>{"Child 0.250000"});
    // Without restart the 0.25 seconds are added to the time already reached. A restart would
    // leave the child near 0.25, well under this limit.
    EXPECT_GT(child.GetRuntime().t, simulated + 0.2f);
    EXPECT_FLOAT_EQ(root.GetRuntime().t, simulated) << "without children the root alone";
}

TEST_F(ParticleSystemWrapperTest, ADestroyedSystemRaisesTheNullReferenceWithOrWithoutChildren)
{
    ParticleSystem& doomed = MakeSystem("Doomed");
    // The wrapper is taken while the system is alive, then outlives it.
    OrvexEngine::ParticleSystem* wrapper = Wrap(doomed);
    DestroyObjectChecked(&doomed.GetGameObject(), false);
    for (bool withChildren : {true, false})
    {
        EXPECT_EQ(CatchRaise([&] { wrapper->Play(withChildren); }).className, "NullReferenceException") << withChildren;
        EXPECT_EQ(CatchRaise([&] { wrapper->Simulate(1.0f, withChildren, true); }).className, "NullReferenceException")
            << withChildren;
    }
    // The loop makes four calls. Two entries leave room for one play and one simulate that raise
    // only inside the native.
    EXPECT_TRUE(WrapperWalkCalls().size() <= 2u) << "only the natives themselves may have been reached";
}

// The legacy particle record: its fields in declaration order behind the accessors.
TEST(ParticleRecordTest, TheAccessorsReadAndWriteTheirOwnFields)
{
    Managed::ClassRecord* klass = Managed::ClassOf<OrvexEngine::Particle>();
    ASSERT_NE(klass, nullptr);
    OrvexEngine::Particle p{};
    p.set_position({1, 2, 3});
    p.set_velocity({4, 5, 6});
    p.set_size(7);
    p.set_rotation(8);
    p.set_angularVelocity(9);
    p.set_energy(10);
    p.set_startEnergy(11);
    p.set_color({0.1f, 0.2f, 0.3f, 0.4f});
    // Three floats each for position and velocity, five single values and four colour channels
    // make 15.
    const float expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0.1f, 0.2f, 0.3f, 0.4f};
    float stored[15];
    // Copying from the start of the record checks order and packing at once: velocity must begin
    // at float 3, size at 6 and colour at 11, with no padding between.
    std::memcpy(stored, &p, sizeof(stored));
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(stored[i], expected[i]) << i;
    // Energy and start energy are neighbours with different values, so a getter that read the
    // wrong one would show.
    EXPECT_FLOAT_EQ(p.get_energy(), 10);
    EXPECT_FLOAT_EQ(p.get_startEnergy(), 11);
    EXPECT_FLOAT_EQ(p.get_color().a, 0.4f);
}
