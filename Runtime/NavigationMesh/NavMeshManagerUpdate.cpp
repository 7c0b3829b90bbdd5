// The manager's component side: the registries, the off-mesh connection helpers' users, and the two
// per-frame entries (links, the crowd and the agents' write-back; the obstacles).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>

namespace
{
// Shared by both registration paths, so the pair is reported whichever component is enabled
// second.
constexpr const char* kAgentAndObstacleWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// Looks for a T on the same game object and counts it only while its slot isn't -1, so a component
// that exists but isn't in the manager is ignored.
template <class T> bool HasRegisteredSibling(const Component& component)
{
    // An entry can be read back through its owner, so the owner's slot and its index in the vector
    // must stay equal at all times.
    const T* other = component.QueryComponent<T>();
    return other != nullptr && other->GetManagerSlot() != -1;
}

// Removal moves the last entry into the freed slot and tells its owner.
template <class Entry, class SlotOf> void RemoveSlot(std::vector<Entry>& entries, int& slot, SlotOf slotOf)
{
    // A slot that is already -1 or past the end removes nothing, which makes a second removal
    // harmless to the entries of others.
    if (slot < 0 || size_t(slot) >= entries.size())
    {
        slot = -1;
        return;
    }
    if (size_t(slot) + 1 != entries.size())
    {
        // With three entries and slot 0, entry 2 is copied over entry 0, its owner's slot changes
        // from 2 to 0, and the duplicate at the end is popped. Order in the registries therefore
        // isn't kept, and an index held across a removal may name another component. Removing the
        // last entry skips this step.
        entries[size_t(slot)] = entries.back();
        slotOf(entries[size_t(slot)]) = slot;
    }
    entries.pop_back();
    // The slot is a reference, so the removed owner sees -1 too.
    slot = -1;
}

float FrameDeltaTime()
{
    // Without a time manager the step is zero, which makes UpdateCrowd return early while links
    // are still refreshed.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// Whether an enabled agent sits above this transform: its write-back then reads a transform that
// another agent's write-back changes.
bool HasAgentAbove(const Transform& transform)
{
    // The walk starts at the parent, so an agent doesn't count as its own ancestor, and it goes up
    // to the root because the nearest agent may be several levels higher.
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        if (parent->GetGameObjectPtr() != nullptr && HasRegisteredSibling<NavMeshAgent>(*parent))
            return true;
    return false;
}
} // namespace

// The returned index is what the component must keep as its slot. The sibling check sees an
// obstacle only if it registered earlier, so a pair enabled one after the other gives one warning,
// from the later one.
int NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    m_Agents.push_back(&agent);
    if (agent.GetGameObjectPtr() != nullptr && HasRegisteredSibling<NavMeshObstacle>(agent))
        WarningStringObject(kAgentAndObstacleWarning, agent.GetGameObject().GetInstanceID());
    return int(m_Agents.size()) - 1;
}

void NavMeshManager::UnregisterAgent(int& slot)
{
    RemoveSlot(m_Agents, slot, [](NavMeshAgent* agent) -> int& { return agent->ManagerSlot(); });
}

int NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    // Both handles start at -1, meaning no crowd obstacle yet; UpdateObstacles creates it on a
    // later pass.
    m_Obstacles.push_back(NavMeshObstacleRecord{&obstacle, -1, -1});
    if (obstacle.GetGameObjectPtr() != nullptr && HasRegisteredSibling<NavMeshAgent>(obstacle))
        WarningStringObject(kAgentAndObstacleWarning, obstacle.GetGameObject().GetInstanceID());
    return int(m_Obstacles.size()) - 1;
}

// The crowd obstacle has to go before the record does, because the record holds the only handle
// this class keeps for it. RemoveSlot then repeats the range check and resets the slot.
void NavMeshManager::UnregisterObstacle(int& slot)
{
    if (slot >= 0 && size_t(slot) < m_Obstacles.size())
    {
        NavMeshObstacleRecord& record = m_Obstacles[size_t(slot)];
        // The carving handle comes with the carving service; until then it stays -1.
        record.carvingHandle = -1;
        if (record.crowdHandle != -1 && m_Crowd != nullptr)
            m_Crowd->RemoveObstacle(&record.crowdHandle);
        record.crowdHandle = -1;
    }
    RemoveSlot(m_Obstacles, slot,
               [](NavMeshObstacleRecord& record) -> int& { return record.obstacle->ManagerSlot(); });
}

int NavMeshManager::RegisterOffMeshLink(OffMeshLink& link)
{
    m_Links.push_back(&link);
    return int(m_Links.size()) - 1;
}

void NavMeshManager::UnregisterOffMeshLink(int& slot)
{
    RemoveSlot(m_Links, slot, [](OffMeshLink* link) -> int& { return link->ManagerSlot(); });
}

// Both registries stay filled here: agents leave the crowd and links are told, but each keeps its
// slot and can be served again by the next update.
void NavMeshManager::NotifyMeshCleared()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->OnMeshCleared();
}

void NavMeshManager::ForgetRegisteredComponents()
{
    // This must come first, as it walks the lists that are emptied below. The slots are then set
    // to -1 before clearing, so a component that leaves later finds no slot and can't remove an
    // entry that isn't its own.
    NotifyMeshCleared();
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerSlot() = -1;
    for (NavMeshObstacleRecord& record : m_Obstacles)
    {
        if (record.crowdHandle != -1 && m_Crowd != nullptr)
            m_Crowd->RemoveObstacle(&record.crowdHandle);
        record.obstacle->ManagerSlot() = -1;
    }
    for (OffMeshLink* link : m_Links)
        link->ManagerSlot() = -1;
    m_Agents.clear();
    m_Obstacles.clear();
    m_Links.clear();
}

// The query is tested here as well as in the overload, so without one the frame time isn't even
// read.
void NavMeshManager::Update()
{
    if (m_Query == nullptr)
        return;
    Update(FrameDeltaTime());
}

void NavMeshManager::Update(float deltaTime)
{
    if (m_Query == nullptr)
        return;
    // Carve results are applied here once the carving service exists.

    // Agents on a link whose connection the refresh below makes anew follow it by the link's ID.
    m_LinkTraversals.clear();
    // The connection's user ID has to be read before the links are refreshed, since a refresh may
    // replace the connection and leave the agent's reference stale. Agents that are on no link, or
    // whose connection has user ID 0, are left out.
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const NavPolyRef ref = m_Agents[i]->GetCurrentOffMeshLinkReference();
        uint32_t userId = 0;
        if (ref != 0 && NavStatusSucceed(m_Mesh->getOffMeshConnectionUserId(ref, &userId)) && userId != 0)
            m_LinkTraversals.emplace_back(int(i), userId);
    }
    UpdateOffMeshLinks();
    for (const auto& [index, userId] : m_LinkTraversals)
    {
        // The user ID is the link's instance ID, so it still finds the link after its connection
        // was replaced. If the link is gone or has no connection now, the agent keeps the
        // reference it had.
        const OffMeshLink* link = DereferenceAs<OffMeshLink>(int32_t(userId));
        if (link == nullptr || link->GetConnectionReference() == 0 || size_t(index) >= m_Agents.size())
            continue;
        m_Agents[size_t(index)]->SetCurrentOffMeshLinkReference(link->GetConnectionReference());
    }
    // The crowd steps last, so it already sees the refreshed connections and the agents' corrected
    // references.
    UpdateCrowd(deltaTime);
}

void NavMeshManager::UpdateOffMeshLinks()
{
    const bool playing = IsWorldPlaying();
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        // While the world plays, each link decides for itself through AutoUpdate; otherwise every
        // link is refreshed on each call.
        if (playing)
            m_Links[i]->AutoUpdate();
        else
            m_Links[i]->Refresh();
    }
}

// Handles one slice of m_JobAgents. The entries are slots in m_Agents, and results are stored
// under the slot, so parallel jobs write to different elements and need no lock. The vectors must
// be sized before scheduling and not change until the fence is synced.
void NavMeshManager::RunAgentJob(void* data, uint32_t index)
{
    NavMeshManager& manager = *static_cast<NavMeshManager*>(data);
    const NavMeshAgentJob& job = manager.m_AgentJobs[index];
    for (int i = job.firstAgent; i < job.firstAgent + job.agentCount; ++i)
    {
        const size_t slot = size_t(manager.m_JobAgents[size_t(i)]);
        manager.m_SyncMasks[slot] = manager.m_Agents[slot]->SyncTransform(job.deltaTime, manager.m_SyncTransforms[slot]);
    }
}

void NavMeshManager::UpdateCrowd(float deltaTime)
{
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    m_Crowd->Update(deltaTime);

    const size_t count = m_Agents.size();
    // Both arrays are indexed by agent slot and start empty, so an agent that moves nothing leaves
    // a zero mask and is passed over when messages are sent.
    m_SyncTransforms.assign(count, nullptr);
    m_SyncMasks.assign(count, 0);
    m_JobAgents.clear();
    m_NestedAgents.clear();
    for (size_t i = 0; i < count; ++i)
    {
        const NavMeshAgent& agent = *m_Agents[i];
        const Transform* transform = agent.GetGameObjectPtr() != nullptr ? agent.QueryTransform() : nullptr;
        // An agent without a transform goes to the jobs too, as it has no parent chain that could
        // conflict.
        if (transform != nullptr && HasAgentAbove(*transform))
            m_NestedAgents.emplace_back(transform->GetDepth(), int(i));
        else
            m_JobAgents.push_back(int(i));
    }

    // One job per ten agents and one more, at most 16; the last slices take the remainder.
    const int n = int(m_JobAgents.size());
    const int jobs = std::min(n / 10 + 1, kNavMeshMaxAgentJobs);
    int assigned = 0;
    for (int k = 0; k < jobs; ++k)
    {
        // Dividing what is left by the jobs left spreads the agents evenly: 25 agents make 3 jobs,
        // of 25 / 3 = 8, 17 / 2 = 8 and 9 / 1 = 9. With no agents in the list, one job of size 0
        // remains.
        const int size = (n - assigned) / (jobs - k);
        m_AgentJobs[k] = NavMeshAgentJob{assigned, size, deltaTime};
        assigned += size;
    }
    m_AgentJobCount = jobs;
    if (JobSchedulerExists())
    {
        JobFence fence;
        GetJobScheduler().ScheduleJobForEach(fence, &RunAgentJob, this, jobs);
        // The wait is needed because the nested agents and the messages below use what the jobs
        // wrote.
        fence.Sync();
    }
    else
    {
        // Without a scheduler the same slices run here one after another, with the same results.
        for (int k = 0; k < jobs; ++k)
            RunAgentJob(this, uint32_t(k));
    }

    // An agent below another one is placed through its parents' new values: written here, after
    // the jobs, shallower ones first, so that no job reads a transform another job writes.
    std::stable_sort(m_NestedAgents.begin(), m_NestedAgents.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    for (const auto& [depth, slot] : m_NestedAgents)
        m_SyncMasks[size_t(slot)] = m_Agents[size_t(slot)]->SyncTransform(deltaTime, m_SyncTransforms[size_t(slot)]);

    // The agents do not hear of the moves they made; every other component does.
    MessageHandler* handler = GetMessageHandlerPtr();
    const int message = kTransformChanged.messageID;
    // The message and class numbers are checked against the handler's table before a bit is read
    // or written.
    const bool switchable = handler != nullptr && message >= 0 && message < handler->GetMessageCount() &&
                            NavMeshAgent::kClassID < handler->GetClassCount();
    const bool wasOn = switchable && handler->HasMessageBit(NavMeshAgent::kClassID, message);
    // The bit belongs to the whole agent class, so it must be put back after the loop, and only if
    // it was set before. Sending waits until every agent is written, so receivers see all final
    // transforms.
    if (wasOn)
        handler->SetMessageBit(NavMeshAgent::kClassID, message, false);
    for (size_t i = 0; i < count && i < m_SyncMasks.size(); ++i)
        if (m_SyncMasks[i] != 0 && m_SyncTransforms[i] != nullptr)
            m_SyncTransforms[i]->SendTransformChanged(m_SyncMasks[i]);
    if (wasOn)
        handler->SetMessageBit(NavMeshAgent::kClassID, message, true);
}

// Reports the slices of the last crowd update that got as far as splitting the agents; an update
// that returned early leaves the older sizes.
std::vector<int> NavMeshManager::GetLastAgentJobSizes() const
{
    std::vector<int> sizes;
    for (int k = 0; k < m_AgentJobCount; ++k)
        sizes.push_back(m_AgentJobs[k].agentCount);
    return sizes;
}

void NavMeshManager::UpdateObstacles()
{
    UpdateObstacles(FrameDeltaTime());
}

void NavMeshManager::UpdateObstacles(float deltaTime)
{
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        NavMeshObstacle& obstacle = *m_Obstacles[i].obstacle;
        // Runs before the crowd check, so movement state and version advance even without a crowd,
        // and before IsMoving is asked below, so the answer is this frame's.
        obstacle.UpdateMovement(deltaTime);
        // The carving service takes still carving obstacles once it exists; until then they are
        // neither carved nor avoided.
        if (m_Crowd == nullptr || obstacle.GetGameObjectPtr() == nullptr)
            continue;
        int32_t& handle = m_Obstacles[i].crowdHandle;
        // With m_CarveOnlyStationary off, IsMoving is false after UpdateMovement, so a carving
        // obstacle then never stays in the crowd. With it on, the obstacle is in the crowd only
        // while it moves.
        if (obstacle.m_Carve && !obstacle.IsMoving())
        {
            if (handle != -1)
                m_Crowd->RemoveObstacle(&handle);
            handle = -1;
            continue;
        }
        // When the crowd can't add the obstacle, the handle stays -1 and the next pass tries
        // again.
        if (handle == -1 && !m_Crowd->AddObstacle(&handle))
        {
            handle = -1;
            continue;
        }
        Vector3f center;
        Vector3f axes[3];
        // The shape is sent on every pass, without asking whether it changed; the axes carry only
        // rotation, and the scale is in the extents.
        obstacle.GetWorldShape(center, axes[0], axes[1], axes[2]);
        CrowdObstacle& record = m_Crowd->GetObstacle(handle);
        record.position = center;
        record.velocity = obstacle.GetVelocity();
        const Vector3f extents = obstacle.GetScaledExtents();
        if (obstacle.m_Shape == NavMeshObstacle::kShapeCapsule)
            m_Crowd->SetCylinderObstacle(handle, extents, axes[0], axes[1], axes[2]);
        else
            m_Crowd->SetBoxObstacle(handle, extents, axes[0], axes[1], axes[2]);
    }
}

void NavMeshManager::UpdateCarving()
{
    // The carving service's batch is prepared and scheduled here once it exists.
}
