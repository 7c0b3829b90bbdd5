// Navigation in scenes on the job workers: agents below other agents written after their parents,
// and the builder's navigation test level (tests/data, not one of the game's levels) with an
// additive level, walked for 300 frames on 0 and 3 workers with the same results bit for bit.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltLevelTestSupport.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/NavMeshSettings.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using NavigationSceneTest::NavigationScene;

// Declared before the scene or manager in each test, so the workers are still there while those
// are torn down.
class SceneSchedulerScope
{
public:
    explicit SceneSchedulerScope(int workers) { CreateJobScheduler(workers); }
    ~SceneSchedulerScope() { DestroyJobScheduler(); }
};

// Reads the crowd's own record, not the transform. The agent must have a crowd handle other than
// -1.
Vector3f CrowdPosition(const NavMeshAgent& agent)
{
    const float* p = GetNavMeshManagerPtr()->GetCrowdManager()->GetAgent(agent.GetCrowdHandle()).position;
    return Vector3f(p[0], p[1], p[2]);
}

// Where the agent's feet are: the transform's local point below its pivot by the base offset.
Vector3f FootPosition(const NavMeshAgent& agent)
{
    return agent.GetTransform().TransformPoint(Vector3f(0.0f, -agent.m_BaseOffset, 0.0f));
}

// Compares each agent's transform with its crowd record after every frame. If the child were
// written before its parent, the parent's later move would carry the child along and its foot
// would no longer match the crowd.
TEST(NavigationSceneThreadsTest, AgentsBelowAgentsEndWhereTheCrowdSays)
{
    EnsureDataBuilderClassesRegistered();
    for (const int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        SceneSchedulerScope scheduler(workers);
        NavigationScene scene;
        GameObject& parent = scene.Add("Parent", Vector3f(5, 0, 5), nullptr);
        // The child registers first, so registry order alone would write it before its parent.
        GameObject& child = scene.Add("Child", Vector3f(7, 0, 5), "NavMeshAgent");
        ASSERT_TRUE(child.GetComponent<Transform>().SetParent(&parent.GetComponent<Transform>()));
        NavMeshAgent& parentAgent =
            *static_cast<NavMeshAgent*>(AddComponentByScriptType(parent, "NavMeshAgent", nullptr));
        NavMeshAgent& childAgent = child.GetComponent<NavMeshAgent>();
        ASSERT_NE(parentAgent.GetCrowdHandle(), -1);
        ASSERT_NE(childAgent.GetCrowdHandle(), -1);
        CrowdManager& crowd = *scene.Manager().GetCrowdManager();
        // The parent heads along z and the child diagonally, so the parent's motion cannot pass
        // for the child's own.
        const float parentTarget[3] = {5, 0, 25};
        const float childTarget[3] = {25, 0, 25};
        crowd.RequestMoveTarget(parentAgent.GetCrowdHandle(), parentTarget);
        crowd.RequestMoveTarget(childAgent.GetCrowdHandle(), childTarget);
        // Thirty steps of 1/30 make one simulated second.
        for (int frame = 0; frame < 30; ++frame)
        {
            scene.Frame(1.0f / 30.0f);
            for (const NavMeshAgent* agent : {&parentAgent, &childAgent})
            {
                const Vector3f foot = FootPosition(*agent);
                const Vector3f crowdAt = CrowdPosition(*agent);
                // Height is left out of the comparison; x and z must agree within 0.0001.
                ASSERT_NEAR(foot.x, crowdAt.x, 1e-4f) << "frame " << frame;
                ASSERT_NEAR(foot.z, crowdAt.z, 1e-4f) << "frame " << frame;
            }
        }
        EXPECT_EQ(scene.Manager().GetLastNestedAgentCount(), 1);
        EXPECT_EQ(scene.Manager().GetLastAgentJobSizes(), std::vector<int>{1});
        // Both walked.
        EXPECT_GT(CrowdPosition(parentAgent).z, 6.0f);
        EXPECT_GT(CrowdPosition(childAgent).x, 8.5f);
    }
}

// The first parent_path drops the file name and the other three drop tests, NavigationMesh and
// Runtime. The result depends on how deep this source file lies and on the path the compiler puts
// in __FILE__.
std::filesystem::path RepositoryRoot()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::filesystem::path LevelSource(const char* name)
{
    return RepositoryRoot() / "Runtime" / "NavigationMesh" / "tests" / "data" / name;
}

// Queues the level's non-null objects and runs their after-load work bucket by bucket, game
// managers first, in ascending instance ID within a bucket.
void AwakeLevel(LoadedFile& level)
{
    AfterLoadQueue queue(kMemBaseObject);
    for (const auto& [pathID, object] : level.Objects())
        if (object != nullptr)
            queue.Add(*object);
    queue.AfterLoadAllSorted();
}

// Returns the first match in the order of Objects(), or null. A null entry is harmless because
// dynamic_cast of a null pointer yields null.
template <class T> T* FindIn(LoadedFile& level)
{
    for (const auto& [pathID, object] : level.Objects())
        if (auto* found = dynamic_cast<T*>(object))
            return found;
    return nullptr;
}

NavMeshAgent* AgentNamed(LoadedFile& level, const std::string& name)
{
    for (const auto& [pathID, object] : level.Objects())
        if (auto* agent = dynamic_cast<NavMeshAgent*>(object); agent != nullptr && name == agent->GetName())
            return agent;
    return nullptr;
}

struct SceneRun
{
    std::vector<uint32_t> words; // every frame's positions, rotations and paths
    bool crossed = false;
    std::map<std::string, float> finalDistance;
    std::map<std::string, float> finalSpeed;
};

// Appends raw bytes rounded up to whole words, with the spare bytes left at zero: 12 bytes take 3
// words, and 5 bytes would take 2 with three zero bytes at the end. Equal word lists therefore
// mean equal bits, with no float tolerance.
void Put(std::vector<uint32_t>& words, const void* data, size_t bytes)
{
    const size_t at = words.size();
    words.resize(at + (bytes + 3) / 4, 0);
    std::memcpy(&words[at], data, bytes);
}

// The map iterates by name (Bottom, Crosser, Left, Right), which also fixes the order in which
// each frame's data is recorded.
const std::map<std::string, Vector3f>& Targets()
{
    static const std::map<std::string, Vector3f> targets = {{"Crosser", Vector3f(15, 0, 19.5f)},
                                                            {"Left", Vector3f(3, 0, 27)},
                                                            {"Right", Vector3f(27, 0, 3)},
                                                            {"Bottom", Vector3f(22, 0, 3)}};
    return targets;
}

// Returns void because the ASSERT macros leave the function with a plain return. Results go out
// through run, and the caller must check HasFatalFailure before using them.
void RunScene(int workers, SceneRun& run)
{
    SceneSchedulerScope scheduler(workers);
    NavigationSceneTest::ManagerScope managerScope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    std::string error;
    std::unique_ptr<LoadedFile> level = BuildLevelFromJson(RepositoryRoot(), LevelSource("NavigationLevel.json"), error);
    ASSERT_NE(level, nullptr) << error;
    NavMeshSettings* settings = FindIn<NavMeshSettings>(*level);
    ASSERT_NE(settings, nullptr);
    // The settings become current, and the level name is set, before the objects wake. The name is
    // the key expected for this level's data in GetLoadedData below.
    SetManagerPtrByIndex(kManagerIndexNavMeshSettings, settings);
    NavMeshSettings::SetLoadingLevelName("NavigationLevel");
    AwakeLevel(*level);
    ASSERT_NE(manager.GetInternalNavMesh(), nullptr);

    // The additive level hands its data to the current settings.
    std::unique_ptr<LoadedFile> additive =
        BuildLevelFromJson(RepositoryRoot(), LevelSource("NavigationAdditiveLevel.json"), error);
    ASSERT_NE(additive, nullptr) << error;
    AwakeLevel(*additive);
    settings->TakeNavMeshDataFrom("NavigationAdditiveLevel", *FindIn<NavMeshSettings>(*additive));
    // The values follow load order: 1 for the main level, 2 for the additive one.
    EXPECT_EQ(settings->GetLoadedData(),
              (std::map<std::string, int32_t>{{"NavigationAdditiveLevel", 2}, {"NavigationLevel", 1}}));

    std::map<std::string, NavMeshAgent*> agents;
    for (const auto& [name, target] : Targets())
    {
        agents[name] = AgentNamed(*level, name);
        ASSERT_NE(agents[name], nullptr) << name;
        // RunScene itself adds no agents to the crowd, so a valid handle shows that waking the
        // level did.
        ASSERT_NE(agents[name]->GetCrowdHandle(), -1) << name;
    }
    EXPECT_EQ(manager.GetObstacles().size(), 1u);
    OffMeshLink* link = FindIn<OffMeshLink>(*level);
    ASSERT_NE(link, nullptr);
    NavMeshObstacle* obstacle = FindIn<NavMeshObstacle>(*level);
    ASSERT_NE(obstacle, nullptr);
    Transform& mover = obstacle->GetTransform();
    CrowdManager& crowd = *manager.GetCrowdManager();
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        // Frame 0 runs without targets; the requests are made once, ahead of the second update.
        if (frame == 1)
            for (const auto& [name, target] : Targets())
            {
                const float at[3] = {target.x, target.y, target.z};
                crowd.RequestMoveTarget(agents[name]->GetCrowdHandle(), at);
            }
        // The obstacle sweeps along x between 8 and 18 and back, below the hole.
        const int phase = frame % 80;
        mover.SetPosition(Vector3f(8.0f + 0.25f * float(phase < 40 ? phase : 80 - phase), 0.5f, 7.0f));
        manager.Update(dt);
        manager.UpdateObstacles(dt);
        for (const auto& [name, agent] : agents)
        {
            const CrowdAgent& record = crowd.GetAgent(agent->GetCrowdHandle());
            const Vector3f position = agent->GetTransform().GetPosition();
            const Quaternionf rotation = agent->GetTransform().GetRotation();
            Put(run.words, &position, sizeof(position));
            Put(run.words, &rotation, sizeof(rotation));
            Put(run.words, record.position, sizeof(record.position));
            // The path length is recorded ahead of the path, so runs whose corridors differ in
            // length differ here too.
            const int count = record.corridor.getPathCount();
            Put(run.words, &count, sizeof(count));
            Put(run.words, record.corridor.getPath(), sizeof(NavPolyRef) * size_t(count));
            // The flag stays set once the agent has been seen on this level's own link in at least
            // one frame; being on some other off-mesh connection does not count.
            if (name == "Crosser" && record.state == kCrowdStateOffMesh &&
                crowd.GetOffMeshTraversal(agent->GetCrowdHandle()).linkRef == link->GetConnectionReference())
                run.crossed = true;
        }
    }
    for (const auto& [name, agent] : agents)
    {
        const CrowdAgent& record = crowd.GetAgent(agent->GetCrowdHandle());
        const Vector3f& target = Targets().at(name);
        // Distance and speed are measured in the horizontal plane, ignoring height.
        run.finalDistance[name] = std::hypot(record.position[0] - target.x, record.position[2] - target.z);
        run.finalSpeed[name] = std::hypot(record.velocity[0], record.velocity[2]);
    }

    // The components leave the manager before their files go.
    for (LoadedFile* file : {level.get(), additive.get()})
        for (const auto& [pathID, object] : file->Objects())
            if (auto* gameObject = dynamic_cast<GameObject*>(object))
                gameObject->Deactivate();
    additive.reset();
    level.reset();
    // The settings object belonged to the level just freed, so the manager slot must not keep
    // pointing at it.
    SetManagerPtrByIndex(kManagerIndexNavMeshSettings, nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

// The run on 0 workers is the reference. It is compared with a run on 3 and then with a second run
// on 0, which would expose state left over between runs as distinct from an effect of the worker
// count.
TEST(NavigationSceneThreadsTest, TheTestLevelWalksTheSameOnAnyWorkerCount)
{
    EnsureDataBuilderClassesRegistered();
    SceneRun alone;
    RunScene(0, alone);
    // A failed ASSERT inside RunScene ends that function but not this test, hence the explicit
    // check.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(alone.crossed);
    for (const auto& [name, distance] : alone.finalDistance)
    {
        SCOPED_TRACE(name);
        // The agents must have arrived as well as agreed: within 0.55 of the target and almost at
        // rest.
        EXPECT_LE(distance, 0.5f + 0.05f);
        EXPECT_LT(alone.finalSpeed[name], 0.05f);
    }
    for (const int workers : {3, 0})
    {
        SCOPED_TRACE(workers);
        SceneRun again;
        RunScene(workers, again);
        ASSERT_FALSE(HasFatalFailure());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the long word lists.
        EXPECT_TRUE(again.words == alone.words);
        EXPECT_EQ(again.crossed, alone.crossed);
    }
}
} // namespace
