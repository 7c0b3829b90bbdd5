// The navigation components over a loaded mesh: the agent's settings, crowd parameters, heading
// and joining; the obstacle's shape, movement and stationary detection and old data; the off-mesh
// link's registration, tolerance, old data and its return after a teardown.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using NavigationSceneTest::NavigationScene;

// Places agents, obstacles and off-mesh links in a small scene with a navigation mesh and checks
// how they stay in step with the manager and the crowd. A component registers with the manager and
// gets a slot; a separate handle or reference shows whether it also exists in the crowd or the
// mesh, and that part can come and go while the slot stays. Transform changes reach the components
// as notifications, and scene.Frame lets the manager act on them. Old data is written through
// small layout structs and read back into the current classes.
std::vector<std::string> Warnings(const ThreadLogCapture& log)
{
    std::vector<std::string> warnings;
    for (const ThreadLogCapture::Entry& entry : log.Taken())
        if (entry.logType == kLogTypeWarning)
            warnings.push_back(entry.message);
    return warnings;
}

// The first stored form of an obstacle: a capsule's radius and height.
struct OldObstacleLayout
{
    float radius = 0.4f;
    float height = 2.0f;
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number marks the data as old and makes the reader convert radius and height
        // into the present shape fields.
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
};

// The second stored form of a link: the area under its old name.
struct OldLinkLayout
{
    unsigned int layer = 2;
    static const char* GetTypeString() { return "OffMeshLink"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
};

template <class Layout, class T> void SafeReadInto(Layout& old, T& object)
{ SafeReadTest::ReadOlderLayoutInto(old, object); }

// ---------------------------------------------------------------------------------------------
// Agent

struct AgentClampCase
{
    const char* name;
    // Setter and getter are functions, so one table can cover integer and float fields, with the
    // result compared as float.
    std::function<void(NavMeshAgent&)> set;
    std::function<float(const NavMeshAgent&)> get;
    float expected;
};

// The fields are written directly, so nothing but CheckConsistency corrects them. NaN is the
// special case: comparisons with it are false, and the check must still turn it into the lower
// limit 0.00001.
TEST(NavMeshAgentTest, ConsistencyCheckClamps)
{
    NavigationScene scene;
    NavMeshAgent& agent = scene.Add("Agent", Vector3f(5, 0, 5), "NavMeshAgent").GetComponent<NavMeshAgent>();
    const std::vector<AgentClampCase> cases = {
        {"priority 150", [](NavMeshAgent& a) { a.avoidancePriority = 150; },
         [](const NavMeshAgent& a) { return float(a.avoidancePriority); }, 99.0f},
        {"priority -3", [](NavMeshAgent& a) { a.avoidancePriority = -3; },
         [](const NavMeshAgent& a) { return float(a.avoidancePriority); }, 0.0f},
        {"speed -1", [](NavMeshAgent& a) { a.m_Speed = -1.0f; }, [](const NavMeshAgent& a) { return a.m_Speed; }, 0.0f},
        {"speed 1e20", [](NavMeshAgent& a) { a.m_Speed = 1e20f; }, [](const NavMeshAgent& a) { return a.m_Speed; },
         1e15f},
        {"radius 0", [](NavMeshAgent& a) { a.m_Radius = 0.0f; }, [](const NavMeshAgent& a) { return a.m_Radius; },
         0.00001f},
        {"height NaN", [](NavMeshAgent& a) { a.m_Height = std::nanf(""); },
         [](const NavMeshAgent& a) { return a.m_Height; }, 0.00001f},
        {"angular speed -5", [](NavMeshAgent& a) { a.m_AngularSpeed = -5.0f; },
         [](const NavMeshAgent& a) { return a.m_AngularSpeed; }, 0.0f},
    };
    for (const AgentClampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(agent);
        agent.CheckConsistency();
        EXPECT_EQ(c.get(agent), c.expected);
        // Restores the defaults so that a value from one case cannot influence the next.
        agent.Reset();
    }
}

TEST(NavMeshAgentTest, CrowdParametersFollowSettingsAndScale)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Agent", Vector3f(5, 0, 5), "NavMeshAgent");
    NavMeshAgent& agent = object.GetComponent<NavMeshAgent>();
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    CrowdManager& crowd = *scene.Manager().GetCrowdManager();
    // The crowd counts priority the other way round, as 99 minus the agent's value: 50 gives 49,
    // and the 10 set below gives 89.
    EXPECT_EQ(crowd.GetAgent(agent.GetCrowdHandle()).params.priority, 49);
    EXPECT_EQ(crowd.GetAgent(agent.GetCrowdHandle()).params.updateFlags, 15);

    // The scale change reaches the crowd through the agent's own notification.
    object.GetComponent<Transform>().SetLocalScale(Vector3f(2, 1, 3));
    const CrowdAgentParams& params = crowd.GetAgent(agent.GetCrowdHandle()).params;
    // The radius follows the larger horizontal scale, 0.5 * max(2, 3) = 1.5, while the height
    // follows the vertical scale and stays 2 * 1.
    EXPECT_FLOAT_EQ(params.radius, 1.5f);
    EXPECT_FLOAT_EQ(params.height, 2.0f);

    agent.m_ObstacleAvoidanceType = 0;
    agent.m_AutoBraking = false;
    agent.avoidancePriority = 10;
    // Direct writes to the fields do not reach the crowd, so the parameters have to be pushed. Of
    // the four bits in 15, the ones worth 1 and 4 are dropped.
    agent.UpdateCrowdParameters();
    EXPECT_EQ(crowd.GetAgent(agent.GetCrowdHandle()).params.updateFlags, 2 | 8);
    EXPECT_EQ(crowd.GetAgent(agent.GetCrowdHandle()).params.priority, 89);
}

TEST(NavMeshAgentTest, JoinsTheCrowdOnlyNearAMesh)
{
    // The last argument keeps the mesh out at first, so the agent meets a manager that has nothing
    // loaded.
    NavigationScene scene(3, 3, 4, false);
    ThreadLogCapture log;
    NavMeshAgent& early = scene.Add("Early", Vector3f(5, 0, 5), "NavMeshAgent").GetComponent<NavMeshAgent>();
    EXPECT_EQ(Warnings(log), std::vector<std::string>{"Failed to create agent because there is no valid NavMesh"});
    EXPECT_EQ(early.GetCrowdHandle(), -1);
    // Registration does not depend on the crowd. The agent holds slot 0 with handle -1, and this
    // is what lets it join once a mesh arrives.
    EXPECT_EQ(early.GetManagerSlot(), 0);

    // The mesh arrives: registered agents join.
    ASSERT_EQ(scene.Load(), 1);
    EXPECT_NE(early.GetCrowdHandle(), -1);

    // A second capture keeps the earlier warning out of this comparison.
    ThreadLogCapture far;
    // The agent stands 50 units above the mesh, too far to be placed on it, but it is registered
    // in slot 1 all the same.
    NavMeshAgent& high = scene.Add("High", Vector3f(5, 50, 5), "NavMeshAgent").GetComponent<NavMeshAgent>();
    EXPECT_EQ(Warnings(far),
              std::vector<std::string>{"Failed to create agent because it is not close enough to the NavMesh"});
    EXPECT_EQ(high.GetCrowdHandle(), -1);
    EXPECT_EQ(high.GetManagerSlot(), 1);

    // A teardown takes every agent out of the crowd; they stay registered.
    scene.Manager().Cleanup();
    EXPECT_EQ(early.GetCrowdHandle(), -1);
    // Handles are gone but both slots remain, so a later load could take the agents in again.
    EXPECT_EQ(scene.Manager().GetAgents().size(), 2u);
}

struct HeadingCase
{
    const char* name;
    float velocity[3];
    // Given in degrees per second, while the yaw and the expected heading are in radians.
    float angularSpeed;
    float startYaw;
    // Expected heading after one step of dt 0.1; NaN: only its sign is checked (positive).
    float expected;
};

TEST(NavMeshAgentTest, HeadingTable)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Agent", Vector3f(5, 0, 5), "NavMeshAgent");
    NavMeshAgent& agent = object.GetComponent<NavMeshAgent>();
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    CrowdManager& crowd = *scene.Manager().GetCrowdManager();
    const float pi = 3.14159265f;
    // Opposite to the heading, the turn is half a circle and both directions are equally long, so
    // that case checks the sign. Its step is limited to 0.2094 as well, which is above the 0.1
    // asked for.
    const HeadingCase cases[] = {
        {"slow velocity keeps the heading", {0.02f, 0.0f, 0.02f}, 120.0f, 0.3f, 0.3f},
        {"no angular speed never turns", {1.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f},
        // atan2(1, 0) = pi/2; step min(pi/2 * 2, 120 deg/s) * 0.1 = 0.2094
        {"turn limited by angular speed", {1.0f, 0.0f, 0.0f}, 120.0f, 0.0f, 120.0f * pi / 180.0f * 0.1f},
        {"exactly opposite turns positive", {0.0f, 0.0f, -1.0f}, 120.0f, 0.0f, std::nanf("")},
    };
    for (const HeadingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        agent.m_AngularSpeed = c.angularSpeed;
        // The heading is read again from the transform after a rotation change.
        object.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, c.startYaw + 1.0f, 0)));
        // Two different rotations are set so that at least one is a real change. Setting yaw 0 on
        // an unrotated object might notify nobody, and the old heading would remain.
        object.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, c.startYaw, 0)));
        // Infinity marks a heading that is unknown and will be read from the transform at the next
        // sync.
        EXPECT_TRUE(std::isinf(agent.GetHeading()));
        // The velocity is put straight into the crowd's record and no crowd step follows, so the
        // sync sees exactly the numbers of the table.
        CrowdAgent& record = crowd.GetAgent(agent.GetCrowdHandle());
        for (int i = 0; i < 3; ++i)
            record.velocity[i] = c.velocity[i];
        Transform* written = nullptr;
        EXPECT_EQ(agent.SyncTransform(0.1f, written), 3);
        EXPECT_EQ(written, &object.GetComponent<Transform>());
        if (std::isnan(c.expected))
            EXPECT_GT(agent.GetHeading(), 0.1f);
        else
            EXPECT_NEAR(agent.GetHeading(), c.expected, 1e-5f);
        const Quaternionf q = object.GetComponent<Transform>().GetRotation();
        // A rotation by the angle h about the vertical axis has sin(h / 2) as its y part, so this
        // compares the written rotation with the heading.
        EXPECT_NEAR(q.y, std::sin(0.5f * agent.GetHeading()), 1e-5f);
    }
}

TEST(NavMeshAgentTest, ScriptMovesFeedTheCrowdAndWriteBacksDoNot)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Agent", Vector3f(5, 0, 5), "NavMeshAgent");
    NavMeshAgent& agent = object.GetComponent<NavMeshAgent>();
    agent.SetBaseOffset(1.0f);
    Transform& transform = object.GetComponent<Transform>();
    // The base offset lifts the pivot above the crowd position.
    EXPECT_NEAR(transform.GetPosition().y, 1.0f, 1e-5f);

    // The height of 1 equals the base offset, so the matching crowd position lies on the mesh at
    // height 0.
    transform.SetPosition(Vector3f(12, 1, 7));
    const CrowdAgent& record = scene.Manager().GetCrowdManager()->GetAgent(agent.GetCrowdHandle());
    EXPECT_NEAR(record.position[0], 12.0f, 1e-4f);
    EXPECT_NEAR(record.position[2], 7.0f, 1e-4f);

    // The write-back's own notification does not reach the agent (its heading stays known).
    const float target[3] = {25, 0, 25};
    scene.Manager().GetCrowdManager()->RequestMoveTarget(agent.GetCrowdHandle(), target);
    for (int i = 0; i < 5; ++i)
        scene.Frame(0.1f);
    // A rotation set from outside would make the heading infinite again. A finite one after five
    // frames shows that the agent ignored the changes it wrote itself.
    EXPECT_FALSE(std::isinf(agent.GetHeading()));
    EXPECT_NEAR(transform.GetPosition().x, record.position[0], 1e-4f);
    EXPECT_NEAR(transform.GetPosition().y, record.position[1] + 1.0f, 1e-4f);
    EXPECT_GT(record.position[0], 12.0f);
}

// ---------------------------------------------------------------------------------------------
// Obstacle

TEST(NavMeshObstacleTest, ConsistencyAndShapeFromOldData)
{
    NavigationScene scene;
    NavMeshObstacle& obstacle = scene.Add("Box", Vector3f(5, 0, 5), "NavMeshObstacle").GetComponent<NavMeshObstacle>();
    // Zero and a negative extent both rise to 0.00001, while the valid 2 is kept. An unknown shape
    // falls back to the capsule and a negative threshold to 0.
    obstacle.m_Extents = Vector3f(0, -1, 2);
    obstacle.m_Shape = 7;
    obstacle.m_MoveThreshold = -1.0f;
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.m_Extents.x, 0.00001f);
    EXPECT_EQ(obstacle.m_Extents.y, 0.00001f);
    EXPECT_EQ(obstacle.m_Extents.z, 2.0f);
    EXPECT_EQ(obstacle.m_Shape, NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(obstacle.m_MoveThreshold, 0.0f);

    // Fitting without a renderer; another shape value is refused.
    obstacle.m_Shape = NavMeshObstacle::kShapeBox;
    obstacle.ResetWithContext();
    EXPECT_EQ(obstacle.m_Extents.y, 0.5f);
    obstacle.m_Shape = 5;
    {
        ThreadLogCapture log;
        obstacle.ResetWithContext();
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unknown NavMeshObstacle shape"});
    }

    OldObstacleLayout old;
    SafeReadInto(old, obstacle);
    EXPECT_EQ(obstacle.m_Shape, NavMeshObstacle::kShapeCapsule);
    EXPECT_FLOAT_EQ(obstacle.m_Extents.x, 0.4f);
    // Extents are half sizes, so the old height of 2 becomes 1, and the radius of 0.4 serves for x
    // and z. The centre moves up by the same 1, which puts the bottom of the shape at the pivot.
    EXPECT_FLOAT_EQ(obstacle.m_Extents.y, 1.0f);
    EXPECT_FLOAT_EQ(obstacle.m_Extents.z, 0.4f);
    EXPECT_FLOAT_EQ(obstacle.m_Center.y, 1.0f);
    EXPECT_FALSE(obstacle.m_CarveOnlyStationary);
}

TEST(NavMeshObstacleTest, RotationCountsByTheShapesReach)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Box", Vector3f(5, 0, 5), "NavMeshObstacle");
    NavMeshObstacle& obstacle = object.GetComponent<NavMeshObstacle>();
    const float side = 1.0f / std::sqrt(3.0f); // scaled half-extents of length 1
    obstacle.m_Extents = Vector3f(side, side, side);
    obstacle.m_CarveOnlyStationary = false;
    obstacle.m_MoveThreshold = 0.1f;
    // 0.05^2 * 1 * 3 = 0.0075 is not above 0.01; 0.06^2 * 3 = 0.0108 is.
    for (const auto& [angle, moved] : {std::pair{0.05f, false}, std::pair{0.06f, true}})
    {
        SCOPED_TRACE(angle);
        // Both rounds start from the same pose: the rotation is reset, AfterLoad takes it as the
        // reference, and UpdateMovement clears the pending flags.
        object.GetComponent<Transform>().SetRotation(Quaternionf(0, 0, 0, 1));
        obstacle.AfterLoad(0);
        obstacle.UpdateMovement(0.1f);
        EXPECT_EQ(obstacle.GetChangeFlags(), 0u);
        const int version = obstacle.GetVersion();
        object.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0, angle, 0)));
        // The flag reports that a rotation came in, whatever its size. Whether it counts as
        // movement is decided by HasMoved against the threshold.
        EXPECT_EQ(obstacle.GetChangeFlags(), NavMeshObstacle::kChangedRotation);
        EXPECT_EQ(obstacle.HasMoved(0.1f), moved);
        obstacle.UpdateMovement(0.1f);
        // The version rises by one for a counted movement and stays put for the smaller turn, so a
        // change in it tells real moves apart.
        EXPECT_EQ(obstacle.GetVersion(), version + (moved ? 1 : 0));
    }
}

TEST(NavMeshObstacleTest, MovingObstacleBecomesStationaryAndLeavesTheCrowdWhenCarving)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Box", Vector3f(5, 0.5f, 5), "NavMeshObstacle");
    NavMeshObstacle& obstacle = object.GetComponent<NavMeshObstacle>();
    obstacle.m_Carve = true;
    obstacle.m_TimeToStationary = 0.5f;
    Transform& transform = object.GetComponent<Transform>();
    NavMeshManager& manager = scene.Manager();

    // Still from the start: carved (not yet built), so no crowd obstacle.
    scene.Frame(0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
    // The obstacle is registered, but -1 shows it has no counterpart in the crowd; a still,
    // carving obstacle is left to the mesh.
    EXPECT_EQ(manager.GetObstacles()[0].crowdHandle, -1);

    transform.SetPosition(Vector3f(6, 0.5f, 5));
    scene.Frame(0.1f);
    ASSERT_TRUE(obstacle.IsMoving());
    const int handle = manager.GetObstacles()[0].crowdHandle;
    // While it moves, the obstacle is avoided through the crowd instead, and the crowd's copy
    // already holds the new position after one frame.
    ASSERT_NE(handle, -1);
    EXPECT_NEAR(manager.GetCrowdManager()->GetObstacle(handle).position.x, 6.0f, 1e-5f);
    EXPECT_EQ(manager.GetCrowdManager()->GetObstacle(handle).kind, kCrowdObstacleBox);

    // Creeping by less than a tenth of the threshold: still for longer than 0.5 s, then stationary.
    int frames = 0;
    // The limit of 20 ends the loop if the obstacle fails to settle, and the check of the frame
    // count then reports it.
    while (obstacle.IsMoving() && frames < 20)
    {
        transform.SetPosition(transform.GetPosition() + Vector3f(0.001f, 0, 0));
        // 0.125 is exact in binary, so four frames add up to exactly 0.5, which is not above the
        // limit. A step like 0.1 would leave the frame count to rounding.
        scene.Frame(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 5); // 0.625 s is the first time above 0.5 s
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(manager.GetObstacles()[0].crowdHandle, -1);

    // Without carving a still obstacle is avoided: a capsule is the crowd's cylinder.
    obstacle.m_Carve = false;
    obstacle.m_Shape = NavMeshObstacle::kShapeCapsule;
    // The crowd obstacle is created again in the frame, not when the fields are written.
    scene.Frame(0.1f);
    ASSERT_NE(manager.GetObstacles()[0].crowdHandle, -1);
    EXPECT_EQ(manager.GetCrowdManager()->GetObstacle(manager.GetObstacles()[0].crowdHandle).kind,
              kCrowdObstacleCylinder);
}

TEST(NavMeshObstacleTest, VelocityMessagesAreKept)
{
    NavigationScene scene;
    GameObject& object = scene.Add("Box", Vector3f(5, 0.5f, 5), "NavMeshObstacle");
    EXPECT_NE(object.GetSupportedMessages() & 32, 0);
    Vector3f velocity(1, 0, 2);
    MessageData data;
    data.type = kMessageParameterVelocityChange;
    // The message carries the address of a local as an integer, so velocity has to live until
    // SendMessage returns.
    data.data = reinterpret_cast<intptr_t>(&velocity);
    object.SendMessage(kDidVelocityChange, data);
    EXPECT_EQ(object.GetComponent<NavMeshObstacle>().GetVelocity().z, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Off-mesh link

struct LinkScene
{
    // Declared first because the members below are initialised by calling it, and members are
    // built in order of declaration.
    NavigationScene scene;
    GameObject& start = scene.Add("Start", Vector3f(5, 0, 5), nullptr);
    GameObject& end = scene.Add("End", Vector3f(25, 0, 5), nullptr);
    GameObject& holder = scene.Add("Link", Vector3f(0, 0, 0), nullptr);

    OffMeshLink& AddLink(bool withEnd = true, unsigned area = 0)
    {
        // The ends are set before the link is enabled, as loading does.
        holder.Deactivate();
        // The holder is inactive at this point, so adding the link does not enable it while both
        // ends are still null.
        OffMeshLink& link = *static_cast<OffMeshLink*>(AddComponentByScriptType(holder, "OffMeshLink", nullptr));
        link.m_Start = PPtr<Transform>(start.GetComponent<Transform>().GetInstanceID());
        // Left out, the end stays null, which makes a link with a start alone.
        if (withEnd)
            link.m_End = PPtr<Transform>(end.GetComponent<Transform>().GetInstanceID());
        link.m_AreaIndex = area;
        // Activation enables the link with its final values, and this is the moment it registers
        // with the manager.
        holder.Activate();
        return link;
    }
};

TEST(OffMeshLinkTest, RegistersBetweenItsEnds)
{
    LinkScene s;
    // Woken active, the link registers at once.
    OffMeshLink& link = s.AddLink();
    EXPECT_EQ(link.GetManagerSlot(), 0);
    // The slot exists at once, but the connection in the mesh is made by the frame that handles
    // the pending refresh.
    s.scene.Frame(0.1f);
    EXPECT_FALSE(link.IsRefreshPending());
    const NavPolyRef ref = link.GetConnectionReference();
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(link.GetCachedEnd().x, 25.0f);
    EXPECT_EQ(link.GetMovementTolerance(), 0.5f);
    uint32_t userId = 0;
    s.scene.Manager().GetInternalNavMesh()->getOffMeshConnectionUserId(ref, &userId);
    // The connection stores the link's instance id as an unsigned number, so it is cast back
    // before comparing; the sign would be lost otherwise.
    EXPECT_EQ(int32_t(userId), link.GetInstanceID());

    // Standing ends are not registered again while playing.
    s.scene.Frame(0.1f);
    EXPECT_EQ(link.GetConnectionReference(), ref);

    // Disabling removes the connection and the registration.
    link.SetEnabled(false);
    // The reference becomes 0 and the slot -1 inside the call, without waiting for a frame.
    EXPECT_EQ(link.GetConnectionReference(), 0u);
    EXPECT_EQ(link.GetManagerSlot(), -1);
    EXPECT_TRUE(s.scene.Manager().GetOffMeshLinks().empty());
}

TEST(OffMeshLinkTest, RefusedLinks)
{
    {
        LinkScene s;
        // Area 1 is refused, although both ends are valid and lie on the mesh.
        OffMeshLink& walled = s.AddLink(true, 1);
        s.scene.Frame(0.1f);
        EXPECT_EQ(walled.GetConnectionReference(), 0u);
        // The request counts as handled even though nothing was connected, so the refused link
        // does not stay pending.
        EXPECT_FALSE(walled.IsRefreshPending());
    }
    {
        // Only the start: nothing registered, pending cleared, not tried again while playing.
        LinkScene s;
        OffMeshLink& half = s.AddLink(false);
        s.scene.Frame(0.1f);
        EXPECT_EQ(half.GetConnectionReference(), 0u);
        EXPECT_FALSE(half.IsRefreshPending());
        EXPECT_FALSE(half.HaveEndPointsMoved());
        // Infinity shows that no end position was ever cached, and HaveEndPointsMoved must not
        // take that for a movement.
        EXPECT_TRUE(std::isinf(half.GetCachedStart().x));
    }
}

TEST(OffMeshLinkTest, EndsMovingWithinTheToleranceKeepTheConnection)
{
    LinkScene s;
    OffMeshLink& link = s.AddLink();
    link.m_AutoUpdatePositions = true;
    s.scene.Frame(0.1f);
    const NavPolyRef first = link.GetConnectionReference();
    ASSERT_NE(first, 0u);
    Transform& end = s.end.GetComponent<Transform>();
    // The end moved by 0.4, which is within the tolerance of 0.5.
    end.SetPosition(Vector3f(25.4f, 0, 5));
    s.scene.Frame(0.1f);
    EXPECT_EQ(link.GetConnectionReference(), first);
    // The distance is measured from the connected position 25, so this is 0.6 and over the
    // tolerance. Measured from the last position 25.4 it would be 0.2, and an end could creep away
    // unnoticed.
    end.SetPosition(Vector3f(25.6f, 0, 5));
    s.scene.Frame(0.1f);
    EXPECT_NE(link.GetConnectionReference(), first);
    EXPECT_NE(link.GetConnectionReference(), 0u);
    // The new connection also renews the cached end, from which the next movement is measured.
    EXPECT_FLOAT_EQ(link.GetCachedEnd().x, 25.6f);
}

TEST(OffMeshLinkTest, ReconnectsAfterATeardownAndANewLoad)
{
    LinkScene s;
    OffMeshLink& link = s.AddLink();
    s.scene.Frame(0.1f);
    ASSERT_NE(link.GetConnectionReference(), 0u);
    // The scene's data is surface 1 and the only one, so unloading it takes the mesh down.
    s.scene.Manager().UnloadData(1);
    EXPECT_EQ(s.scene.Manager().GetInternalNavMesh(), nullptr);
    // The link drops its reference during the teardown, since the value would mean nothing in a
    // new mesh. No call renews the link afterwards; loading and one frame are enough.
    EXPECT_EQ(link.GetConnectionReference(), 0u);
    ASSERT_EQ(s.scene.Load(), 1);
    s.scene.Frame(0.1f);
    EXPECT_NE(link.GetConnectionReference(), 0u);
}

TEST(OffMeshLinkTest, OldDataNamesTheAreaNavMeshLayer)
{
    OldLinkLayout old;
    NavigationScene scene;
    OffMeshLink& link = *static_cast<OffMeshLink*>(
        AddComponentByScriptType(scene.Add("Link", Vector3f(0, 0, 0), nullptr), "OffMeshLink", nullptr));
    SafeReadInto(old, link);
    // The value 2 was stored under the old name and must arrive unchanged in the field that
    // replaced it.
    EXPECT_EQ(link.m_AreaIndex, 2u);
}

TEST(OffMeshLinkTest, ActivatingAnActiveConnectionKeepsTheChangeStamp)
{
    LinkScene s;
    OffMeshLink& link = s.AddLink();
    s.scene.Frame(0.1f);
    const NavPolyRef ref = link.GetConnectionReference();
    ASSERT_NE(ref, 0u);
    NavMeshManager& manager = s.scene.Manager();
    // Read after the frame that made the connection, so that its creation does not count as a
    // change here.
    const uint32_t stamp = manager.GetInternalNavMesh()->getChangeStamp();
    manager.SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(manager.GetInternalNavMesh()->getChangeStamp(), stamp);
    // This is the counter check: a real change moves the stamp, so the equal value before it was
    // not a stamp that stands still.
    manager.SetOffMeshConnectionActive(ref, false);
    EXPECT_NE(manager.GetInternalNavMesh()->getChangeStamp(), stamp);
}
} // namespace
