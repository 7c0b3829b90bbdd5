/*
 * Builds small scenes for the culling tests and records what culling reports back. CullingObjects
 * registers the test classes, starts a job scheduler if there is none, and owns the game objects
 * it makes until it is destroyed. CullingProbe turns two engine messages, pre-cull and
 * will-render, into counters and optional hooks. CullingTestBase creates one CullingObjects per
 * test and routes the log into a list shared by this file, so a test can check both nodes and
 * messages.
 */
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(TestCullRenderer)
ORVEX_IMPLEMENT_OBJECT_CLASS(CullingProbe)

bool CullingProbe::s_NextWantsWillRender = false;

namespace
{
// Kept at file level because the log callback is a plain function with no access to the fixture.
std::vector<std::string> s_CullingTestLog;

// Types above 2 are dropped, so ordinary messages do not upset a test that expects an empty log.
void RecordCullingTestLog(const std::string& message, const std::string&, int logType)
{
    // 0 error, 1 assert, 2 warning.
    if (logType <= 2)
        s_CullingTestLog.push_back(message);
}

// Counts before it calls the hook, so a hook that culls again already sees its own call in
// preCulls. The hook is optional.
void HandleProbePreCull(Object* receiver, int, MessageData&)
{
    CullingProbe& probe = *static_cast<CullingProbe*>(receiver);
    ++probe.preCulls;
    if (probe.onPreCull)
        probe.onPreCull();
}

void HandleProbeWillRender(Object* receiver, int, MessageData&)
{
    CullingProbe& probe = *static_cast<CullingProbe*>(receiver);
    ++probe.willRenders;
    if (probe.onWillRender)
        probe.onWillRender();
}
} // namespace

// Binds the two handlers to this class's ID; they take effect once the message table is built.
void CullingProbe::InitializeClass()
{
    RegisterMessageHandler(kClassID, kPreCull, &HandleProbePreCull, kPreCull.parameterClassId);
    RegisterMessageHandler(kClassID, kOnWillRenderObject, &HandleProbeWillRender, kOnWillRenderObject.parameterClassId);
}

void EnsureCullingTestClasses()
{
    ObjectRegistryStaticInitialize();
    // Class registration is global to the process, so the probe's own entry serves as the mark
    // that an earlier test has done it.
    if (ClassInfoById(CullingProbe::kClassID) != nullptr)
        return;
    // The engine's classes are registered first, then the two test classes, and the message table
    // is built last so that it covers them all.
    RegisterBuildClasses();
    RegisterClassRegistration(ORVEX_CLASS_REGISTRATION(TestCullRenderer));
    RegisterClassRegistration(
        ClassRegistration{CullingProbe::kClassID, &CullingProbe::RegisterClass, &CullingProbe::InitializeClass, nullptr,
                          nullptr});
    // Rebuilds the message table with the probe's handlers (and every class registered before).
    RegisterAllClassesAndMessages();
}

CullingObjects::CullingObjects()
{
    EnsureCullingTestClasses();
    // The culling jobs run on the waiting thread without workers.
    if (!JobSchedulerExists())
    {
        CreateJobScheduler(0);
        // Remembered so that the destructor leaves alone a scheduler that somebody else created.
        m_MadeJobScheduler = true;
    }
}

CullingObjects::~CullingObjects()
{
    // Objects go first, then the renderer updates and scene removals they leave pending are
    // carried out, so the next test starts without stale nodes. The scheduler goes last.
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    m_GameObjects.clear();
    Renderer::UpdatePendingRenderers();
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingRemovals();
    if (m_MadeJobScheduler)
        DestroyJobScheduler();
}

Camera& CullingObjects::MakeCamera(const Vector3f& position)
{
    GameObject* gameObject = CreateGameObject("Culling Camera", 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, Camera::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    return *static_cast<Camera*>(component);
}

void CullingObjects::DestroyCamera(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    auto it = std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject);
    // Taken off the owned list first, or the destructor would destroy the same object a second
    // time.
    if (it != m_GameObjects.end())
        m_GameObjects.erase(it);
    DestroyObjectChecked(gameObject, false);
}

TestCullRenderer& CullingObjects::MakeRenderer(const Vector3f& position, int layer, float extent)
{
    GameObject* gameObject = CreateGameObject("Culled", 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    gameObject->SetLayer(layer);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, TestCullRenderer::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    TestCullRenderer& renderer = *static_cast<TestCullRenderer*>(component);
    // The bounds are set after the component was added, so they must be marked dirty and the
    // pending renderers updated before a cull can use them.
    renderer.m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(extent, extent, extent));
    renderer.MarkBoundsDirty();
    Renderer::UpdatePendingRenderers();
    return renderer;
}

CullingProbe& CullingObjects::AddProbe(GameObject& gameObject, bool wantsWillRender)
{
    // The probe is created inside AddComponentChecked, which has no argument for this wish, so a
    // static carries it in. It is reset straight afterwards so that the next probe does not
    // inherit it.
    CullingProbe::s_NextWantsWillRender = wantsWillRender;
    std::string error;
    Component* component = AddComponentChecked(gameObject, CullingProbe::kClassID, nullptr, nullptr, &error);
    CullingProbe::s_NextWantsWillRender = false;
    EXPECT_NE(component, nullptr) << error;
    return *static_cast<CullingProbe*>(component);
}

void CullingTestBase::SetUp()
{
    m_Objects = new CullingObjects();
    // The log is emptied and the callback set after the objects exist, so messages from class
    // registration do not count against the test.
    s_CullingTestLog.clear();
    SetLogCallback(&RecordCullingTestLog, true);
}

void CullingTestBase::TearDown()
{
    // Recording stops before the objects are destroyed, so messages from the clean-up are not
    // collected.
    SetLogCallback(nullptr, true);
    delete m_Objects;
    m_Objects = nullptr;
    s_CullingTestLog.clear();
}

// Returns the live list, not a copy: later messages show up through the same reference.
const std::vector<std::string>& CullingTestBase::Logged() const
{
    return s_CullingTestLog;
}

// Compares addresses, so two renderers with equal data are still told apart.
bool CullingTestBase::HasNode(const CullResults& results, const BaseRenderer& renderer)
{
    for (const VisibleNode& node : results.nodes)
        if (node.renderer == &renderer)
            return true;
    return false;
}
