#include "Runtime/CameraRendering/GUITexture.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

namespace
{
constexpr const char* kGUITextureShaderName = "Internal-GUITexture.shader";

Shader* s_ShaderOverride = nullptr;
// Looked up by instance ID each time, so an unloaded or destroyed shader is never used.
int32_t s_BuiltinShaderID = 0;
bool s_ReportedMissingShader = false;
} // namespace

Shader* GUITexture::GetShader()
{
    if (s_ShaderOverride != nullptr)
        return s_ShaderOverride;
    if (s_BuiltinShaderID != 0)
        if (Shader* shader = DereferenceAs<Shader>(s_BuiltinShaderID))
            return shader;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(Shader::kClassID, kGUITextureShaderName) == 0)
        return nullptr;
    Object* object = resources.GetResource(Shader::kClassID, kGUITextureShaderName);
    if (object == nullptr || !object->IsDerivedFromClassID(Shader::kClassID))
        return nullptr;
    s_BuiltinShaderID = object->GetInstanceID();
    return static_cast<Shader*>(object);
}

void GUITexture::SetShaderOverride(Shader* shader)
{
    s_ShaderOverride = shader;
}

void GUITexture::DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color, int /*flags*/)
{
    if (!GfxDeviceExists())
        return;
    Shader* shader = GetShader();
    if (shader == nullptr)
    {
        // Player data without the shader: say so once rather than every frame.
        if (!s_ReportedMissingShader)
            ErrorString("GUITexture: \"Internal-GUITexture.shader\" is missing from the built-in resources");
        s_ReportedMissingShader = true;
        return;
    }
    // A sheet per draw: the overlays draw a few quads a frame, and nothing outlives the draw.
    ShaderLab::PropertySheet* sheet = shader->CreatePropertySheetFromDefaults();
    if (sheet == nullptr)
        return;
    // Looked up per draw, not kept: the interned names are reset when the shader layer shuts down.
    sheet->SetTexture(FastPropertyName("_MainTex"), &texture);
    const VertexChannelBindings* channels =
        shader->ApplyPass(shader->GetActiveSubShaderIndex(), 0, 0, sheet, GetGlobalShaderState());
    sheet->Release();

    GfxDevice& device = GetGfxDevice();
    const float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f, a = color.a / 255.0f;
    const float left = rect.x, right = rect.x + rect.width;
    const float top = rect.y, bottom = rect.y + rect.height;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    // the colour holds for every vertex after it
    device.ImmediateColor(r, g, b, a);
    device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(left, bottom, 0.0f);
    device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(left, top, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
    device.ImmediateVertex(right, top, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
    device.ImmediateVertex(right, bottom, 0.0f);
    device.ImmediateEnd();
}
