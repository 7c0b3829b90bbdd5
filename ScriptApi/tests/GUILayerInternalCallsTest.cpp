// The scripts' GUILayer.HitTest on real wrappers: the element under the point answers its own
// wrapper, a point beside it null, and a wrapper whose layer is gone (or was never bound) raises
// the null-reference exception.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/CameraRendering/GUILayerScriptCalls.h"
#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using HitTestCall = ScriptingObjectPtr(ScriptingObjectPtr, Vector3f*);

// Classes offered to the engine through the classForClassID hook. Just the types this test wraps
// are mapped, and an ID outside the list, such as the camera's or the transform's, gets null.
ScriptingClassPtr GUILayerCallsClassForClassID(int classID)
{
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    if (classID == GUILayer::kClassID)
        return Managed::ClassOf<OrvexEngine::GUILayer>();
    // A GUITexture is presented to scripts as the base GUIElement, so both IDs lead to one class.
    if (classID == GUITexture::kClassID || classID == GUIElement::kClassID)
        return Managed::ClassOf<OrvexEngine::GUIElement>();
    return nullptr;
}

class GUILayerInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static initialiser runs once per process, while everything after it is repeated for
        // each test because TearDown takes the hooks away again.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            InitializeComponentRules();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterGUILayerInternalCalls();
        // The class is initialised only when no element registry exists yet, so a registry made
        // earlier in the process is kept.
        if (GetGUIElementRegistry() == nullptr)
            GUILayer::InitializeClass();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &GUILayerCallsClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        // A known 200 by 100 window for the pixel coordinates below; the previous rectangle is put
        // back in TearDown.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
        // Looked up by name, so it has to come after the registration above. The test checks the
        // result for null before calling through it.
        m_HitTest = ResolveInternalCall<HitTestCall>("OrvexEngine.GUILayer::INTERNAL_CALL_HitTest");
    }
    void TearDown() override
    {
        // Newest first, by instance ID instead of pointer: an object that is already gone fails
        // InstanceIDExists and is skipped without being dereferenced. The hooks are still set
        // while the objects are destroyed.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = InstanceIDExists(*it) ? PPtrDereference(*it) : nullptr)
                DestroyObjectChecked(object, false);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetScriptingManagerHooks(nullptr);
    }

    GameObject& Make(const char* name, const char* component)
    {
        // The component names form a list ended by the nullptr.
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", component, nullptr);
        m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    std::vector<int32_t> m_Roots;
    Rectf m_SavedWindow;
    HitTestCall* m_HitTest = nullptr;
};

TEST_F(GUILayerInternalCallsTest, AnswersTheElementsWrapperOrNullAndRaisesForAGoneLayer)
{
    ASSERT_NE(m_HitTest, nullptr);
    GameObject& cameraObject = Make("GUI Camera", "Camera");
    std::string error;
    auto* layer = static_cast<GUILayer*>(AddComponentChecked(cameraObject, GUILayer::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(layer, nullptr) << error;
    GameObject& elementObject = Make("Element", "GUITexture");
    auto* element = static_cast<GUITexture*>(elementObject.QueryComponentExactClass(GUITexture::kClassID));
    ASSERT_NE(element, nullptr);
    // With a zero scale the element's size comes from the pixel inset alone: 20 by 20 starting at
    // (10, 10), so it reaches to 30 on both axes.
    elementObject.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    element->SetPixelInset(Rectf(10.0f, 10.0f, 20.0f, 20.0f));
    Rectf cameraRect;
    // No frame is rendered here, so the test prepares the elements itself, once the inset is set
    // and before the first hit test.
    layer->PrepareElementsToDraw(cameraRect);

    ScriptingObjectPtr layerWrapper = ScriptingWrapperFor(layer);
    ASSERT_NE(layerWrapper, nullptr);
    // Both points share y = 15, inside 10 to 30, so x alone decides: 15 is within the element, 50
    // is past its right edge at 30.
    Vector3f inside(15.0f, 15.0f, 0.0f), beside(50.0f, 15.0f, 0.0f);
    EXPECT_EQ(m_HitTest(layerWrapper, &inside), ScriptingWrapperFor(element));
    EXPECT_EQ(m_HitTest(layerWrapper, &beside), nullptr);

    EXPECT_EQ(CatchRaise([&] { m_HitTest(nullptr, &inside); }).className, "NullReferenceException");
    // Only the layer component goes; its game object and the wrapper pointer stay. The same call
    // with the same point that found the element above must now raise.
    DestroyObjectChecked(layer, false);
    EXPECT_EQ(CatchRaise([&] { m_HitTest(layerWrapper, &inside); }).className, "NullReferenceException");
}
} // namespace
