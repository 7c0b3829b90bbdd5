#pragma once
// A world of rect trees for the fitter and scaler tests: game objects with RectTransforms built
// in code, script components added as a load adds them, native canvases, and a screen whose
// size and density a test sets. Layout passes run through Canvas.ForceUpdateCanvases (the update
// registry's stage); nothing stays queued between tests.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UiRectTest
{
// A native canvas of the render mode (0 overlay, 1 camera, 2 world) with its fields set before it
// joins the game object, as a load adds it; its wrapper.
OrvexEngine::Canvas* AddNativeCanvas(::GameObject& gameObject, int renderMode);
// The canvas module's natives (Canvas, CanvasGroup, CanvasRenderer, RectTransformUtility).
void RegisterCanvasNatives();

// The screen the natives report: pixels and dots per inch (0: the device reports none).
class FakeScreen : public ScreenManager
{
public:
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    float GetDPI() const override { return m_Dpi; }

    int m_Width = 800;
    int m_Height = 600;
    float m_Dpi = 0.0f;
};

class RectWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterUiLibraryClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The library's image beside the engine's and the recording one, as the player lists it.
        std::vector<std::string> names = manager.GetAssemblyNames();
        if (std::find(names.begin(), names.end(), std::string(kUiAssemblyFileName)) == names.end())
        {
            names.push_back(kUiAssemblyFileName);
            manager.SetAssemblyNames(names);
            manager.AfterLoad(0);
        }
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterScreenInternalCalls();
        RegisterCanvasNatives();
        m_Screen = new FakeScreen();
        SetScreenManager(m_Screen);
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        OrvexEngine::UI::CanvasUpdateRegistry::get_instance();
        Update(); // requests that earlier teardowns made
    }
    void TearDown() override
    {
        Update(); // nothing stays queued for the next test
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
        SetScreenManager(nullptr);
    }

    // An active (unless asked) game object with a RectTransform, below parent when given.
    OrvexEngine::RectTransform* Rect(const char* name, OrvexEngine::RectTransform* parent = nullptr,
                                     bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&NativeOf(parent)->GetTransform());
        auto* rect = static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(&made->GetTransform()));
        m_Rects.push_back({rect, made});
        return rect;
    }
    // A rect of a fixed size centred in its parent (anchors and pivot at the middle).
    OrvexEngine::RectTransform* SizedRect(const char* name, float width, float height,
                                          OrvexEngine::RectTransform* parent = nullptr)
    {
        OrvexEngine::RectTransform* rect = Rect(name, parent);
        rect->set_anchorMin({0.5f, 0.5f});
        rect->set_anchorMax({0.5f, 0.5f});
        rect->set_pivot({0.5f, 0.5f});
        rect->set_anchoredPosition({0.0f, 0.0f});
        rect->set_sizeDelta({width, height});
        return rect;
    }
    ::GameObject* NativeOf(OrvexEngine::RectTransform* rect) const
    {
        for (const auto& [wrapper, gameObject] : m_Rects)
            if (wrapper == rect)
                return gameObject;
        return nullptr;
    }
    // A script component of class T, switched as asked, added and awakened as a load does.
    template <typename T> T* Add(OrvexEngine::RectTransform* rect, bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(*NativeOf(rect), Managed::ClassOf<T>(), "", enabled);
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }
    static ::MonoBehaviour& NativeBehaviour(Managed::ObjectHeader* wrapper)
    {
        return *static_cast<::MonoBehaviour*>(static_cast<Managed::WrapperObject*>(wrapper)->m_CachedPtr);
    }
    static void SetEnabled(Managed::ObjectHeader* wrapper, bool enabled)
    {
        NativeBehaviour(wrapper).SetEnabled(enabled);
    }
    // A canvas of the render mode (0 overlay, 1 camera, 2 world) on the rect's game object.
    OrvexEngine::Canvas* AddCanvas(OrvexEngine::RectTransform* rect, int renderMode)
    {
        return AddNativeCanvas(*NativeOf(rect), renderMode);
    }

    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }
    static OrvexEngine::UI::Collections::IndexedSet<OrvexEngine::UI::ICanvasElement>& Queue()
    {
        return OrvexEngine::UI::CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue;
    }
    // The roots of the queued layout requests, in queue order.
    static std::vector<OrvexEngine::Transform*> QueuedRoots()
    {
        std::vector<OrvexEngine::Transform*> roots;
        for (int32_t i = 0; i < Queue().get_Count(); ++i)
            roots.push_back(OrvexEngine::UI::ICanvasElement::GetTransform(Queue().get_Item(i)).Get());
        return roots;
    }

    FakeScreen* m_Screen = nullptr;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::vector<int> m_Made;
    std::vector<std::pair<OrvexEngine::RectTransform*, ::GameObject*>> m_Rects;
};
} // namespace UiRectTest
