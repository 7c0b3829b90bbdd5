#pragma once
// What the style and back-end tests share: a recording device that keeps every GUI draw with the
// clip texture matrix it ran under, a test shader for the three GUI materials, a text rendering
// module with fixed glyph widths in the module slot, a GUI state with the root clip, and textures
// and fonts made on the spot.

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/tests/StreamRecordingDevice.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace GUIDrawTest
{
// One GUI draw: its vertices' bounding rectangle, its first vertex colour and the clip matrix.
struct GUIDraw
{
    Rectf bounds;
    ColorRGBA32 color;
    Matrix4x4f clip;
    Matrix4x4f view;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};

// Records every draw from the dynamic buffer (24-byte GUI texture vertices) with the clip matrix.
class GUIRecordingDevice : public StreamRecordingDevice
{
public:
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        const size_t before = m_Draws.size();
        StreamRecordingDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                           channels);
        for (size_t i = before; i < m_Draws.size(); ++i)
        {
            const RecordedDraw& draw = m_Draws[i];
            GUIDraw out;
            out.clip = GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip);
            out.view = GetViewMatrix();
            out.stride = draw.stride;
            if (draw.stride == sizeof(GUITextureVertex) && !draw.vertices.empty())
            {
                const auto* v = reinterpret_cast<const GUITextureVertex*>(draw.vertices.data());
                out.vertexCount = uint32_t(draw.vertices.size() / sizeof(GUITextureVertex));
                float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
                for (uint32_t k = 1; k < out.vertexCount; ++k)
                {
                    x0 = std::min(x0, v[k].x), x1 = std::max(x1, v[k].x);
                    y0 = std::min(y0, v[k].y), y1 = std::max(y1, v[k].y);
                }
                out.bounds = Rectf(x0, y0, x1 - x0, y1 - y0);
                out.color = v[0].color;
            }
            m_GUIDraws.push_back(out);
        }
    }
    // The state calls in order (the blend, depth, raster and stencil states, the textures bound,
    // the programs set, the viewport and projection), for checking that draws change nothing else.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        m_StateCalls.push_back("blend " + std::to_string(reinterpret_cast<uintptr_t>(state)));
        StreamRecordingDevice::SetBlendState(state, alphaRef);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        m_StateCalls.push_back("depth " + std::to_string(reinterpret_cast<uintptr_t>(state)));
        StreamRecordingDevice::SetDepthState(state);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        m_StateCalls.push_back("raster " + std::to_string(reinterpret_cast<uintptr_t>(state)));
        StreamRecordingDevice::SetRasterState(state);
    }
    void SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override
    {
        m_StateCalls.push_back("texture " + std::to_string(unit) + " " + std::to_string(texture));
        StreamRecordingDevice::SetTexture(stage, unit, samplerUnit, texture, dim, mipBias);
    }
    void SetViewport(const int32_t rect[4]) override
    {
        m_StateCalls.push_back("viewport");
        StreamRecordingDevice::SetViewport(rect);
    }
    // Kept, as a real device keeps it (the text draw saves and restores it).
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        StreamRecordingDevice::SetViewMatrix(matrix);
    }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        m_StateCalls.push_back("projection");
        StreamRecordingDevice::SetProjectionMatrix(matrix);
    }

    std::vector<GUIDraw> m_GUIDraws;
    std::vector<std::string> m_StateCalls;
    Matrix4x4f m_View = Matrix4x4f().SetIdentity();
};

// Lays every text out on one line with glyphs kGlyphWidth wide and kLineHeight high (wrapped
// texts keep their unwrapped width, capped by the wrap width); remembers the requests.
class FixedWidthTextModule : public TextRendering::ITextRendering
{
public:
    static constexpr float kGlyphWidth = 10.0f;
    static constexpr float kLineHeight = 12.0f;
    struct Request
    {
        std::u16string text;
        float width;
        int anchor;
        int fontSize;
        int fontStyle;
        ColorRGBA32 color;
    };
    // Text width per code unit; tests that need other widths change it.
    float glyphWidth = kGlyphWidth;
    // The mesh every laid-out text draws (none: texts have nothing to draw).
    Mesh* mesh = nullptr;

    TextMeshCacheEntry* GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment, float width,
                                    float, float, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                    int fontStyle) override
    {
        m_Requests.push_back(Request{std::u16string(reinterpret_cast<const char16_t*>(text), size_t(length)), width,
                                     anchor, fontSize, fontStyle, color});
        TextMeshCacheEntry& entry = m_Entries.emplace_back();
        float w = glyphWidth * float(length);
        if (width > 0.0f)
            w = std::min(w, width);
        entry.bounds = Rectf(0.0f, 0.0f, w, kLineHeight);
        entry.mesh = mesh;
        entry.meshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        entry.anchor = anchor;
        entry.alignment = alignment;
        entry.pixelCorrect = pixelCorrect;
        entry.richText = richText;
        entry.font = font != nullptr ? font->GetInstanceID() : 0;
        entry.width = width;
        entry.color = color;
        entry.cursorPositions = {Vector2f(0.0f, 0.0f)};
        for (int i = 1; i <= length; ++i)
            entry.cursorPositions.push_back(Vector2f(glyphWidth * float(i), 0.0f));
        entry.text.assign(text, text + length);
        return &entry;
    }
    Vector2f GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index) override
    {
        return ::GetCursorPosition(entry, rect, index);
    }
    int GetCursorIndex(TextMeshCacheEntry*, const Rectf&, const Vector2f&) override { return 0; }
    void FlushTextMeshCache() override {}
    int CountCharactersThatFit(Font*, const uint16_t*, int length, float, int, unsigned) override { return length; }

    std::vector<Request> m_Requests;

private:
    std::deque<TextMeshCacheEntry> m_Entries; // stable addresses
};

inline const char* const kTestGUIShaderText =
    "Shader \"Test/GUI\" {\nProperties {\n  _MainTex (\"Texture\", 2D) = \"white\" {}\n}\n"
    "SubShader { Pass { ZWrite Off } }\n}\n";

class GUIDrawFixture : public ::testing::Test
{
protected:
    // One device for the program: the global shader sheet keeps pointers into the device it bound
    // the clip texture with.
    static GUIRecordingDevice& SharedDevice()
    {
        static GUIRecordingDevice* s_Device = new GUIRecordingDevice();
        return *s_Device;
    }

    void SetUp() override
    {
        EnsureDataBuilderClassesRegistered();
        m_Device.m_GUIDraws.clear();
        m_Device.m_Draws.clear();
        m_Device.m_StateCalls.clear();
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        m_Shader = Make<Shader>();
        m_Shader->SetScriptText(kTestGUIShaderText);
        SetGUIShadersForTests(m_Shader, m_Shader, m_Shader);
        m_PreviousModule = GetTextRenderingModule();
        SetTextRenderingModule(&m_Text);
        CreateGUIState();
        m_State = &GetGUIState();
        m_State->BeginOnGUI(nullptr);
        m_State->currentEvent->type = kInputEventRepaint;
        GUIClip::BeginOnGUI(m_State->clipState, *m_State->currentEvent);
        m_Font = Make<Font>();
    }
    void TearDown() override
    {
        GUIClip::EndThroughException(m_State->clipState);
        m_State->EndOnGUI();
        DestroyGUIState();
        SetTextRenderingModule(m_PreviousModule);
        SetGUIShadersForTests(nullptr, nullptr, nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = PPtrDereference(*it))
                DestroySingleObject(object);
        ResetGUIManagerForTests();
        SetRealGfxDevice(m_Previous);
        SetGfxDevice(m_Previous);
    }

    template <class T> T* Make()
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // A plain RGBA texture of the size; its instance ID.
    int32_t MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0);
        texture->UpdateImageDataDontTouchMipmap();
        return texture->GetInstanceID();
    }
    // A style with its own (fake-laid-out) font.
    GUIStyle FontStyle() const
    {
        GUIStyle style;
        style.m_Font = m_Font->GetInstanceID();
        return style;
    }
    static GUIContent Text(const char* utf8)
    {
        GUIContent content;
        content.m_Text = UTF16String(utf8);
        return content;
    }
    static GUIContent Image(int32_t id)
    {
        GUIContent content;
        content.m_Image = id;
        return content;
    }
    // A quad with colours and UVs for the text module to hand out as every text's mesh.
    Mesh* MakeTextQuad()
    {
        Mesh* mesh = Make<Mesh>();
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 12, 0), Vector3f(10, 12, 0)};
        const ColorRGBA32 colors[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                       ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        mesh->SetUVs(0, uvs, 4);
        mesh->SetTrianglesUInt16(0, indices, 6);
        return mesh;
    }
    void SetVisibleRect(const Rectf& rect) { m_State->clipState.visibleRect = rect; }

    GUIRecordingDevice& m_Device = SharedDevice();
    GfxDevice* m_Previous = nullptr;
    TextRendering::ITextRendering* m_PreviousModule = nullptr;
    FixedWidthTextModule m_Text;
    Shader* m_Shader = nullptr;
    Font* m_Font = nullptr;
    GUIState* m_State = nullptr;
    std::vector<int32_t> m_Objects;
};
} // namespace GUIDrawTest
