// The manager's registries and frame entries: write-back slices, paused time, no mesh, slot moves,
// the agent-and-obstacle warning, who hears of the write-back, and agents following re-made links.

#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using NavigationSceneTest::NavigationScene;

// Puts agents, obstacles and links into a small scene, drives the manager through whole frames or
// single entry points, and then reads slots, handles, job sizes and log entries back. Components
// register themselves when they are added or enabled and leave when they are disabled or
// destroyed, so the tests steer the registries through the components. A heading of infinity means
// that the agent doesn't know its rotation, and several tests use it to see whether a transform
// change reached the agent. A connection reference of zero means that a link isn't connected.
constexpr const char* kBothWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// Counts warnings whose text matches in full, letter for letter, and skips all other entries. The
// capture keeps its entries, so a later call returns the total so far and not just the new ones.
int WarningCount(const ThreadLogCapture& log, const std::string& text)
{
    int count = 0;
    for (const ThreadLogCapture::Entry& entry : log.Taken())
        count += entry.logType == kLogTypeWarning && entry.message == text ? 1 : 0;
    return count;
}

// Agent 12 is in column 2 of row 1 and stands at (4, 0, 2.5). The largest case here, 150 agents,
// ends at (14.5, 0, 22), still on the mesh.
NavMeshAgent& AddAgent(NavigationScene& scene, int i)
{
    // Rows of ten, a metre and a half apart, on the 30 x 30 mesh.
    const Vector3f at(1.0f + 1.5f * float(i % 10), 0.0f, 1.0f + 1.5f * float(i / 10));
    return scene.Add("Agent", at, "NavMeshAgent").GetComponent<NavMeshAgent>();
}

// The sizes are listed in job order and add up to the number of agents.
struct JobCase
{
    int agents;
    std::vector<int> sizes;
};

// Slices differ by one agent at most, with the larger ones last: 25 agents in three jobs give 8, 8
// and 9, and 150 in sixteen give ten slices of 9 and six of 10. Nine agents still fit in one job,
// while ten are split.
TEST(NavMeshManagerFrameTest, WriteBackSlices)
{
    const std::vector<JobCase> cases = {
        {9, {9}},
        {10, {5, 5}},
        {25, {8, 8, 9}},
        {150, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10}},
    };
    for (const JobCase& c : cases)
    {
        SCOPED_TRACE(c.agents);
        NavigationScene scene;
        // An agent without a crowd handle would make the expected sizes meaningless, so each one
        // is checked as it is added.
        for (int i = 0; i < c.agents; ++i)
            ASSERT_NE(AddAgent(scene, i).GetCrowdHandle(), -1);
        scene.Frame(0.1f);
        EXPECT_EQ(scene.Manager().GetLastAgentJobSizes(), c.sizes);
        EXPECT_EQ(scene.Manager().GetLastNestedAgentCount(), 0);
    }
}

TEST(NavMeshManagerFrameTest, PausedTimeRefreshesLinksButStepsNothing)
{
    NavigationScene scene;
    NavMeshAgent& agent = AddAgent(scene, 0);
    const float target[3] = {20, 0, 20};
    // With a target to walk to, the agent would pick up speed in any real step, which gives the
    // zero velocity below its meaning.
    scene.Manager().GetCrowdManager()->RequestMoveTarget(agent.GetCrowdHandle(), target);
    GameObject& end = scene.Add("End", Vector3f(25, 0, 5), nullptr);
    GameObject& holder = scene.Add("Link", Vector3f(5, 0, 5), nullptr);
    // The holder is inactive while the link is added, so both ends are set before activation makes
    // the connection.
    holder.Deactivate();
    OffMeshLink& link = *static_cast<OffMeshLink*>(AddComponentByScriptType(holder, "OffMeshLink", nullptr));
    link.m_Start = PPtr<Transform>(holder.GetComponent<Transform>().GetInstanceID());
    link.m_End = PPtr<Transform>(end.GetComponent<Transform>().GetInstanceID());
    holder.Activate();
    // Neither end has moved, so the refresh has to be asked for explicitly.
    link.SetRefreshPending();
    const NavPolyRef before = link.GetConnectionReference();

    Transform& transform = agent.GetGameObject().GetComponent<Transform>();
    // Setting the rotation from outside makes the agent's heading unknown, and the last check
    // relies on it staying so.
    transform.SetRotation(Quaternionf(0, 0, 0, 1));
    const Vector3f position = transform.GetPosition();
    scene.Frame(0.0f);
    // A new reference alone could also mean a lost connection, so the next line rules out zero.
    EXPECT_NE(link.GetConnectionReference(), before);
    EXPECT_NE(link.GetConnectionReference(), 0u);
    EXPECT_TRUE(scene.Manager().GetLastAgentJobSizes().empty());
    EXPECT_EQ(transform.GetPosition().x, position.x);
    EXPECT_EQ(scene.Manager().GetCrowdManager()->GetAgent(agent.GetCrowdHandle()).velocity[0], 0.0f);
    // Still unknown: nothing wrote the rotation.
    EXPECT_TRUE(std::isinf(agent.GetHeading()));
}

TEST(NavMeshManagerFrameTest, WithoutAMeshOnlyObstaclesUpdate)
{
    // The last argument leaves the scene without a mesh, so the agent added below gets no crowd
    // handle.
    NavigationScene scene(3, 3, 4, false);
    NavMeshObstacle& obstacle =
        scene.Add("Box", Vector3f(5, 0, 5), "NavMeshObstacle").GetComponent<NavMeshObstacle>();
    ThreadLogCapture log;
    NavMeshAgent& agent = AddAgent(scene, 0);
    ASSERT_EQ(agent.GetCrowdHandle(), -1);
    PlayerLoopHooks.NavigationPreUpdate();
    EXPECT_TRUE(scene.Manager().GetLastAgentJobSizes().empty());
    // Read after the pre-update, so the single step in version belongs to UpdateObstacles alone.
    const int version = obstacle.GetVersion();
    scene.Manager().UpdateObstacles(0.1f);
    EXPECT_EQ(obstacle.GetVersion(), version + 1); // the first pass takes the shape
}

// Removal takes constant time and doesn't keep the order: [first, second, third] becomes [third,
// second]. The moved component has to learn its new slot, or its own removal later would hit the
// wrong entry.
TEST(NavMeshManagerFrameTest, RemovalMovesTheLastEntryIntoTheGap)
{
    NavigationScene scene;
    NavMeshAgent& first = AddAgent(scene, 0);
    NavMeshAgent& second = AddAgent(scene, 1);
    NavMeshAgent& third = AddAgent(scene, 2);
    ASSERT_EQ(third.GetManagerSlot(), 2);
    first.SetEnabled(false);
    EXPECT_EQ(first.GetManagerSlot(), -1);
    EXPECT_EQ(first.GetCrowdHandle(), -1);
    EXPECT_EQ(third.GetManagerSlot(), 0);
    EXPECT_EQ(second.GetManagerSlot(), 1);
    EXPECT_EQ(scene.Manager().GetAgents(), (std::vector<NavMeshAgent*>{&third, &second}));

    // Obstacles and links move the same way.
    NavMeshObstacle& a = scene.Add("A", Vector3f(5, 0, 5), "NavMeshObstacle").GetComponent<NavMeshObstacle>();
    NavMeshObstacle& b = scene.Add("B", Vector3f(8, 0, 5), "NavMeshObstacle").GetComponent<NavMeshObstacle>();
    // A frame gives the obstacles their crowd handles, so the removal below deals with entries
    // that are in the crowd too.
    scene.Frame(0.1f);
    ASSERT_NE(scene.Manager().GetObstacles()[0].crowdHandle, -1);
    a.SetEnabled(false);
    EXPECT_EQ(b.GetManagerSlot(), 0);
    ASSERT_EQ(scene.Manager().GetObstacles().size(), 1u);
    EXPECT_EQ(scene.Manager().GetObstacles()[0].obstacle, &b);
}

// Whichever component arrives second finds the other one present and warns, so each order gives
// exactly one warning.
TEST(NavMeshManagerFrameTest, AgentAndObstacleWarningComesFromTheSecond)
{
    for (const bool agentFirst : {true, false})
    {
        SCOPED_TRACE(agentFirst ? "agent first" : "obstacle first");
        NavigationScene scene;
        ThreadLogCapture log;
        GameObject& object =
            scene.Add("Both", Vector3f(5, 0, 5), agentFirst ? "NavMeshAgent" : "NavMeshObstacle",
                      agentFirst ? "NavMeshObstacle" : "NavMeshAgent");
        EXPECT_EQ(WarningCount(log, kBothWarning), 1);
        // Disabling and enabling the agent registers it again, and warns again.
        object.GetComponent<NavMeshAgent>().SetEnabled(false);
        object.GetComponent<NavMeshAgent>().SetEnabled(true);
        // This is the running total: one from adding the components and one from enabling the
        // agent again.
        EXPECT_EQ(WarningCount(log, kBothWarning), 2);
        // The warning refuses nothing; both components keep their place in the manager.
        EXPECT_NE(object.GetComponent<NavMeshAgent>().GetManagerSlot(), -1);
        EXPECT_NE(object.GetComponent<NavMeshObstacle>().GetManagerSlot(), -1);
    }
}

TEST(NavMeshManagerFrameTest, TheWriteBackNotifiesOtherComponentsOnly)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Both", Vector3f(5, 0, 5), "NavMeshAgent", "NavMeshObstacle");
    NavMeshAgent& agent = object.GetComponent<NavMeshAgent>();
    NavMeshObstacle& obstacle = object.GetComponent<NavMeshObstacle>();
    scene.Frame(0.1f); // the obstacle takes its shape; the agent its heading
    // The flags must be clear here, so that those seen later can only come from the write-back.
    ASSERT_EQ(obstacle.GetChangeFlags(), 0u);
    ASSERT_FALSE(std::isinf(agent.GetHeading()));
    // Update is called on its own because a whole frame also updates the obstacles, which would
    // clear the flags before they could be checked.
    scene.Manager().Update(0.1f);
    EXPECT_EQ(obstacle.GetChangeFlags(), NavMeshObstacle::kChangedPosition | NavMeshObstacle::kChangedRotation);
    // The write-back set the transform, yet the heading is still known, so the agent didn't hear
    // of its own change.
    EXPECT_FALSE(std::isinf(agent.GetHeading()));
    // The handler is on again afterwards.
    object.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, 1, 0)));
    // Had the agent's handler stayed off, the heading would still be finite.
    EXPECT_TRUE(std::isinf(agent.GetHeading()));
}

TEST(NavMeshManagerFrameTest, AgentsOnARemadeLinkFollowIt)
{
    NavigationScene scene;
    NavMeshAgent& agent = AddAgent(scene, 0);
    GameObject& end = scene.Add("End", Vector3f(25, 0, 5), nullptr);
    GameObject& holder = scene.Add("Link", Vector3f(5, 0, 5), nullptr);
    holder.Deactivate();
    OffMeshLink& link = *static_cast<OffMeshLink*>(AddComponentByScriptType(holder, "OffMeshLink", nullptr));
    link.m_Start = PPtr<Transform>(holder.GetComponent<Transform>().GetInstanceID());
    link.m_End = PPtr<Transform>(end.GetComponent<Transform>().GetInstanceID());
    // With this set, moving an end is enough to have the link made again, without asking for a
    // refresh.
    link.m_AutoUpdatePositions = true;
    holder.Activate();
    const NavPolyRef first = link.GetConnectionReference();
    ASSERT_NE(first, 0u);
    // The reference is set by hand, so the agent doesn't have to walk onto the link first.
    agent.SetCurrentOffMeshLinkReference(first);

    end.GetComponent<Transform>().SetPosition(Vector3f(25, 0, 8));
    // A step of zero time is enough, since links refresh while time is paused.
    scene.Manager().Update(0.0f);
    // The following check proves something only if the link really got a new reference.
    ASSERT_NE(link.GetConnectionReference(), first);
    EXPECT_EQ(agent.GetCurrentOffMeshLinkReference(), link.GetConnectionReference());

    // A link that went away leaves the agent's reference as it was.
    const NavPolyRef current = agent.GetCurrentOffMeshLinkReference();
    scene.Destroy(holder);
    scene.Manager().Update(0.0f);
    EXPECT_EQ(agent.GetCurrentOffMeshLinkReference(), current);
}
} // namespace

namespace
{
// Taken off their game object and destroyed without a deactivation, as a file's objects are.
TEST(NavMeshManagerFrameTest, ComponentsDestroyedOnTheirOwnLeaveTheManager)
{
    NavigationScene scene;
    GameObject& walker = scene.Add("Walker", Vector3f(5, 0, 5), "NavMeshAgent", "NavMeshObstacle");
    NavMeshAgent& agent = walker.GetComponent<NavMeshAgent>();
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    scene.Frame(0.1f);
    NavMeshManager& manager = scene.Manager();
    ASSERT_EQ(manager.GetAgents().size(), 1u);
    ASSERT_EQ(manager.GetObstacles().size(), 1u);
    // The casts give the list one element type. Both pointers are taken before the loop starts, so
    // removing the agent doesn't affect finding the obstacle.
    for (Component* component : {static_cast<Component*>(&agent),
                                 static_cast<Component*>(&walker.GetComponent<NavMeshObstacle>())})
    {
        // The index is looked up on each pass, because removing a component can shift those after
        // it.
        walker.RemoveComponentAtIndex(walker.GetComponentIndex(component));
        DestroySingleObject(component);
    }
    EXPECT_TRUE(manager.GetAgents().empty());
    EXPECT_TRUE(manager.GetObstacles().empty());
    // One more frame runs over the registries after both components are gone; an entry left behind
    // would be a pointer to a destroyed object.
    scene.Frame(0.1f);
}
} // namespace
