/*
 * Sets up and cleans up the world that the renderer tests run in. SetUp registers the classes if
 * needed, empties the recorded update order and messages, and installs the log callback. TearDown
 * destroys the game objects first, then runs the pending renderers and delayed scene removals, so
 * that nothing queued reaches the next test. The records are static because the log callback
 * carries no fixture pointer.
 */
#include "Runtime/GraphicsResources/Renderers/tests/RendererTestSupport.h"

#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(TestMeshRenderer)

namespace
{
std::vector<std::string> s_RendererTestErrors;

void RecordRendererTestLog(const std::string& message, const std::string&, int)
{
    s_RendererTestErrors.push_back(message);
}

void EnsureRendererTestClasses()
{
    ObjectRegistryStaticInitialize();
    // Registration lasts for the whole process, so later tests stop here.
    if (ClassInfoById(TestMeshRenderer::kClassID) != nullptr)
        return;
    RegisterBuildClasses();
    RegisterAllClasses();
    TestMeshRenderer::RegisterClass();
    // The renderer's message handlers come with the class callbacks.
    RegisterAllClassesAndMessages();
}
} // namespace

std::vector<TestMeshRenderer*>& RendererSceneUpdateOrder()
{
    static std::vector<TestMeshRenderer*> order;
    return order;
}

void TestMeshRenderer::UpdateSceneState()
{
    RendererSceneUpdateOrder().push_back(this);
    Renderer::UpdateSceneState();
}

void RendererTestBase::SetUp()
{
    EnsureRendererTestClasses();
    RendererSceneUpdateOrder().clear();
    s_RendererTestErrors.clear();
    SetLogCallback(&RecordRendererTestLog, true);
}

void RendererTestBase::TearDown()
{
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    m_GameObjects.clear();
    Renderer::UpdatePendingRenderers();
    RendererScene& scene = GetRendererScene();
    // Repeated until the scene reports no block, so that the next test does not inherit one.
    while (scene.IsPreventAddRemove())
        scene.SetPreventAddRemove(false);
    scene.ApplyPendingRemovals();
    SetLogCallback(nullptr, true);
    RendererSceneUpdateOrder().clear();
}

TestMeshRenderer* RendererTestBase::MakeRenderer(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, TestMeshRenderer::kClassID, nullptr, nullptr, &error);
    // Not an ASSERT: those return without a value, which this function cannot do.
    EXPECT_NE(component, nullptr) << error;
    return static_cast<TestMeshRenderer*>(component);
}

const std::vector<std::string>& RendererTestBase::LoggedErrors() const
{
    return s_RendererTestErrors;
}

void RendererTestBase::ClearLoggedErrors()
{
    s_RendererTestErrors.clear();
}
