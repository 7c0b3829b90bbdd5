#pragma once
// The canvas tests' world: the builder's classes registered once (the canvas classes among them,
// with their message handlers and the canvas manager), game objects with RectTransforms made on
// request and destroyed with the world, and a screen of a chosen size.

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CanvasTest
{
struct ReceivedMessage
{
    int32_t receiver; // the probe's instance ID
    int messageID;
};
inline std::vector<ReceivedMessage>& ReceivedMessages()
{
    static std::vector<ReceivedMessage> s_Messages;
    return s_Messages;
}
inline void RecordUIMessage(Object* receiver, int messageIndex, MessageData&)
{
    ReceivedMessages().push_back({receiver->GetInstanceID(), messageIndex});
}

// A component that records the UI messages its game object receives.
class UIMessageProbe : public Component
{
    ORVEX_OBJECT_CLASS(UIMessageProbe, Component, 293, false)
public:
    UIMessageProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        for (const MessageIdentifier* message :
             {&kOnRectTransformDimensionsChange, &kOnCanvasGroupChanged, &kOnCanvasHierarchyChanged})
            RegisterMessageHandler(kClassID, *message, &RecordUIMessage, 0);
    }
    // How many of the message this probe received since the last clear.
    int Count(const MessageIdentifier& message) const
    {
        int count = 0;
        for (const ReceivedMessage& m : ReceivedMessages())
            count += m.receiver == GetInstanceID() && m.messageID == message.messageID ? 1 : 0;
        return count;
    }
};
inline void UIMessageProbe::RegisterClass()
{
    RegisterClassT<UIMessageProbe>();
}
inline Object* UIMessageProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<UIMessageProbe>(label, mode);
}

// The builder's classes and the probe, registered in one go.
inline void EnsureClassesRegistered()
{
    // Pulls the camera's class registration into the program: the library is not linked whole.
    static Object* (*const keepCamera)(MemLabelIdentifier, ObjectCreationMode) = &Camera::CreateInstance;
    (void)keepCamera;
    static const bool s_Registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterClassRegistration(ClassRegistration{UIMessageProbe::kClassID, &UIMessageProbe::RegisterClass,
                                                    &UIMessageProbe::InitializeClass, nullptr, nullptr});
        EnsureDataBuilderClassesRegistered();
        return true;
    }();
    (void)s_Registered;
}

// The probe's line must be in the class table before anything registers the builder's classes
// (a font test of the same program may run first): the program's set-up does it.
class CanvasClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { EnsureClassesRegistered(); }
};
inline ::testing::Environment* const g_CanvasClassesEnvironment =
    ::testing::AddGlobalTestEnvironment(new CanvasClassesEnvironment);

// A shader with the stencil properties of the UI shaders ("_StencilOp" only when asked), its
// "_Stencil" default given.
inline std::string StencilShaderText(const char* name, float stencil, bool withOp)
{
    std::string text = std::string("Shader \"") + name + "\" {\nProperties {\n";
    text += "  _MainTex (\"Texture\", 2D) = \"white\" {}\n";
    text += "  _Stencil (\"Stencil\", Float) = " + std::to_string(stencil) + "\n";
    if (withOp)
        text += "  _StencilOp (\"Stencil operation\", Float) = 0\n";
    text += "  _StencilReadMask (\"Read mask\", Float) = 255\n";
    text += "  _StencilWriteMask (\"Write mask\", Float) = 255\n";
    text += "  _ColorMask (\"Colour mask\", Float) = 15\n";
    text += "}\nSubShader { Pass { ZWrite Off } }\n}\n";
    return text;
}

// A shader object from text; the caller destroys it.
inline Shader* MakeShaderFromText(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text.c_str());
    return shader;
}

// A screen of a fixed size for the overlay canvases.
class TestScreen : public ScreenManager
{
public:
    TestScreen(int width, int height) : m_TestWidth(width), m_TestHeight(height) {}
    int GetWidth() const override { return m_TestWidth; }
    int GetHeight() const override { return m_TestHeight; }

private:
    int m_TestWidth;
    int m_TestHeight;
};

// The recording device as the active and real device for one scope (materials need one).
class DeviceScope
{
public:
    DeviceScope()
    {
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
    }
    ~DeviceScope()
    {
        SetRealGfxDevice(m_Previous);
        SetGfxDevice(m_Previous);
    }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

private:
    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

class CanvasWorld
{
public:
    // Without the recording device the active device stays (the GL tests draw on Mesa).
    explicit CanvasWorld(int screenWidth = 320, int screenHeight = 480, bool recordingDevice = true)
    {
        if (recordingDevice)
            m_DeviceScope = std::make_unique<DeviceScope>();
        EnsureClassesRegistered();
        SetScreenManager(new TestScreen(screenWidth, screenHeight));
        ReceivedMessages().clear();
    }
    ~CanvasWorld()
    {
        // Children go with their roots.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* root = FindObjectInMemory(*it))
                DestroyObjectChecked(root, false);
        SetScreenManager(nullptr);
    }
    CanvasWorld(const CanvasWorld&) = delete;
    CanvasWorld& operator=(const CanvasWorld&) = delete;

    // An active game object with a RectTransform (a Transform when asked), below parent when given.
    GameObject& MakeObject(const char* name, GameObject* parent = nullptr, bool rect = true)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, rect ? "RectTransform" : "Transform", nullptr);
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform(), kParentKeepLocal);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Components made with their fields set before they join the game object (as a load does).
    UI::Canvas& AddCanvas(GameObject& gameObject, int renderMode, int16_t sortingOrder = 0, Camera* camera = nullptr,
                          float planeDistance = 100.0f)
    {
        auto& canvas = Make<UI::Canvas>();
        canvas.m_RenderMode = renderMode;
        canvas.m_SortingOrder = sortingOrder;
        canvas.m_PlaneDistance = planeDistance;
        if (camera != nullptr)
            canvas.m_Camera = PPtr<Camera>(camera->GetInstanceID());
        gameObject.AddComponentEntry(canvas);
        return canvas;
    }
    UI::CanvasGroup& AddGroup(GameObject& gameObject, float alpha, bool ignoreParents = false)
    {
        auto& group = Make<UI::CanvasGroup>();
        group.m_Alpha = alpha;
        group.m_IgnoreParentGroups = ignoreParents;
        gameObject.AddComponentEntry(group);
        return group;
    }
    UI::CanvasRenderer& AddRenderer(GameObject& gameObject)
    {
        auto& renderer = Make<UI::CanvasRenderer>();
        gameObject.AddComponentEntry(renderer);
        return renderer;
    }
    UIMessageProbe& AddProbe(GameObject& gameObject)
    {
        auto& probe = Make<UIMessageProbe>();
        gameObject.AddComponentEntry(probe);
        return probe;
    }
    Camera& AddCamera(GameObject& gameObject)
    {
        auto& camera = Make<Camera>();
        gameObject.AddComponentEntry(camera);
        return camera;
    }

    static UI::CanvasManager& Manager() { return UI::GetCanvasManager(); }

private:
    template <class T> T& Make()
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return *object;
    }

    // By instance ID: a test may move one root below another.
    std::vector<int32_t> m_Roots;
    std::unique_ptr<DeviceScope> m_DeviceScope;
};
} // namespace CanvasTest
