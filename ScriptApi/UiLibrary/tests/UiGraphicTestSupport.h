#pragma once
// A world for the graphic tests: rect objects under an overlay canvas (native objects of the canvas
// tests' world, on the recording device unless a GL test brings its own), the UI library's script
// components added to them as a load adds them, materials of a stencil-capable test shader, and
// the canvas update that rebuilds the graphics. Frames run through the recording world's driver,
// which also carries out deferred destructions. Warnings and errors are collected with the
// instance ID of their context object.

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace UiGraphicTest
{
struct LoggedLine
{
    std::string message;
    int instanceID;
};
inline std::vector<LoggedLine>& Logged()
{
    static std::vector<LoggedLine> lines;
    return lines;
}
inline void RecordLogged(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                         int instanceID)
{
    Logged().push_back({message, instanceID});
}
inline int CountLogged(const std::string& message)
{
    return int(std::count_if(Logged().begin(), Logged().end(),
                             [&](const LoggedLine& line) { return line.message == message; }));
}

// Shader text with the UI shaders' properties; each stencil-related one only when asked.
inline std::string UiTestShaderText(const char* name, bool stencil, bool stencilComp, bool colorMask)
{
    std::string text = std::string("Shader \"") + name + "\" {\nProperties {\n";
    text += "  _MainTex (\"Texture\", 2D) = \"white\" {}\n";
    if (stencilComp)
        text += "  _StencilComp (\"Stencil comparison\", Float) = 8\n";
    if (stencil)
        text += "  _Stencil (\"Stencil reference\", Float) = 0\n";
    if (colorMask)
        text += "  _ColorMask (\"Colour mask\", Float) = 15\n";
    text += "}\nSubShader { Pass { ZWrite Off } }\n}\n";
    return text;
}

class GraphicWorld
{
public:
    // recordingDevice false: the device the caller made stays (the GL tests draw on Mesa).
    explicit GraphicWorld(int screenWidth = 320, int screenHeight = 480, bool recordingDevice = true)
    {
        m_Canvases = std::make_unique<CanvasTest::CanvasWorld>(screenWidth, screenHeight, recordingDevice);
        LoadUiLibraryScripts();
        RegisterApplicationInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterUIInternalCalls();
        m_Scripts = std::make_unique<RecordingScripts::RecordingWorld>();
        OrvexEngine::UI::CanvasUpdateRegistry::get_instance();
        // The graphics' white texture, on the recording device (once per process: a GL test
        // gives every graphic a texture of its own instead).
        if (recordingDevice)
            BuiltinTextures::Create();
        Logged().clear();
        SetLogMessageHook(&RecordLogged);
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    }
    ~GraphicWorld()
    {
        SetPrintConsoleHook(nullptr);
        SetLogMessageHook(nullptr);
        // The deferred destructions, the materials, shaders and textures, then the hierarchies
        // (their components go with them) and the device.
        m_Scripts->Driver().RunFrame();
        for (auto it = m_Natives.rbegin(); it != m_Natives.rend(); ++it)
            if (::Object* alive = FindObjectInMemory(*it))
                DestroyObjectChecked(alive, false);
        m_Canvases.reset();
        m_Scripts->Driver().RunFrame();
        m_Scripts.reset();
        Logged().clear();
    }
    GraphicWorld(const GraphicWorld&) = delete;
    GraphicWorld& operator=(const GraphicWorld&) = delete;

    // An overlay canvas over the whole screen.
    ::GameObject& Canvas(const char* name = "Canvas")
    {
        ::GameObject& root = m_Canvases->MakeObject(name);
        m_Canvases->AddCanvas(root, UI::ScreenSpaceOverlay).UpdateCanvasRect(false);
        return root;
    }
    // A rect object below parent, centred, of the size given.
    ::GameObject& Rect(const char* name, ::GameObject& parent, float width = 100.0f, float height = 100.0f,
                       bool active = true)
    {
        ::GameObject& made = m_Canvases->MakeObject(name, &parent);
        OrvexEngine::RectTransform* rect = RectOf(made);
        rect->set_sizeDelta(OrvexEngine::Vector2(width, height));
        if (!active)
            Wrap(made)->SetActive(false);
        return made;
    }
    static OrvexEngine::GameObject* Wrap(::GameObject& native)
    {
        return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&native));
    }
    static OrvexEngine::RectTransform* RectOf(::GameObject& native)
    {
        return static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(native.QueryTransform()));
    }

    // A script component of the class, as a load adds it (awakened and enabled at once when its
    // object is active). A graphic gets its canvas renderer first.
    template <typename T> T* Add(::GameObject& gameObject, bool enabled = true)
    {
        if (Managed::ClassIsSubclassOf(Managed::ClassOf<T>(), ClassNamed("Graphic")) &&
            gameObject.QueryComponentByClassID(UI::CanvasRenderer::kClassID) == nullptr)
            m_Canvases->AddRenderer(gameObject);
        ::MonoBehaviour& native = m_Scripts->AddBehaviour(gameObject, Managed::ClassOf<T>(), "", enabled);
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }
    static UI::CanvasRenderer& RendererOf(::GameObject& gameObject)
    {
        return *static_cast<UI::CanvasRenderer*>(
            gameObject.QueryComponentByClassID(UI::CanvasRenderer::kClassID));
    }

    // A material of a test shader (one shader per set of properties), named as given.
    OrvexEngine::Material* MakeMaterial(const char* name, bool stencil = true, bool stencilComp = true,
                                        bool colorMask = true)
    {
        const std::string shaderName = std::string("Test/UI ") + (stencil ? "S" : "-") +
                                       (stencilComp ? "C" : "-") + (colorMask ? "M" : "-");
        ::Shader* shader = nullptr;
        for (auto& [key, made] : m_Shaders)
            if (key == shaderName)
                shader = made;
        if (shader == nullptr)
        {
            shader = CanvasTest::MakeShaderFromText(
                UiTestShaderText(shaderName.c_str(), stencil, stencilComp, colorMask));
            m_Shaders.push_back({shaderName, shader});
            m_Natives.push_back(shader->GetInstanceID());
        }
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        material->SetName(name);
        m_Natives.push_back(material->GetInstanceID());
        return static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material));
    }
    // A material of the caller's shader (a GL test's "UI/Default"), named as given.
    OrvexEngine::Material* MaterialOf(::Shader* shader, const char* name)
    {
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        material->SetName(name);
        m_Natives.push_back(material->GetInstanceID());
        return static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material));
    }
    // A texture of the size, every texel the colour.
    OrvexEngine::Texture2D* MakeTexture(int width, int height,
                                        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        auto* texture = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0);
        auto* texels = reinterpret_cast<ColorRGBA32*>(texture->GetRawImageData());
        std::fill(texels, texels + size_t(width) * size_t(height), color);
        texture->Apply(false, false);
        m_Natives.push_back(texture->GetInstanceID());
        return static_cast<OrvexEngine::Texture2D*>(ScriptingWrapperFor(texture));
    }

    // The canvas update of a frame: the registry's layout and graphic passes.
    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }
    // One frame of the script world (deferred destructions happen at its end).
    void RunFrame() { m_Scripts->Driver().RunFrame(); }

    static Managed::ClassRecord* ClassNamed(const char* name)
    {
        return Managed::ClassFromName(Managed::ImageFind(kUiAssemblyFileName), kUiNamespace, name);
    }

private:
    std::unique_ptr<CanvasTest::CanvasWorld> m_Canvases;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_Scripts;
    std::vector<std::pair<std::string, ::Shader*>> m_Shaders;
    // By instance ID: the library destroys some of its materials itself.
    std::vector<int32_t> m_Natives;
};
} // namespace UiGraphicTest
