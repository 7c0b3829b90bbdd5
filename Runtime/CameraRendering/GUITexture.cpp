#include "Runtime/CameraRendering/GUITexture.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <cmath>
#include <cstring>

ORVEX_IMPLEMENT_OBJECT_CLASS(GUITexture)

namespace
{
const bool s_GUITextureProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{GUITexture::kClassID, &GUITexture::RegisterClass, nullptr,
                                                     nullptr, &GUITexture::CleanupClass});
    return true;
}();

constexpr const char* kGUITextureShaderName = "Internal-GUITexture.shader";
constexpr int kGUITextureHideFlags = 61;
// vertex, colour, UV0
constexpr uint32_t kGUITextureChannelMask = 13;

constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

Shader* s_ShaderOverride = nullptr;
// Looked up by instance ID each time, so an unloaded or destroyed object is never used.
int32_t s_BuiltinShaderID = 0;
int32_t s_MaterialID = 0;

// Interned per use: the names are reset when the shader layer shuts down.
FastPropertyName MainTexName()
{
    return FastPropertyName("_MainTex");
}

void NineSliceIndices(uint16_t out[54])
{
    int n = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const uint16_t b = uint16_t(4 * r + c);
            const uint16_t cell[6] = {b, uint16_t(b + 4), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 4),
                                      uint16_t(b + 5)};
            for (uint16_t i : cell)
                out[n++] = i;
        }
}

bool IsPowerOfTwoOrZero(int v)
{
    return v <= 0 || (v & (v - 1)) == 0;
}

VertexDeclaration* GUITextureDeclaration(const VertexChannelBindings& channels)
{
    static VertexFormat::Lazy s_Format{kGUITextureChannelMask, nullptr};
    VertexFormat* format = VertexFormat::GetLazy(s_Format);
    return format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
}

// Steps shared by the element's sheet and SetGUITextureOnSheet: the scale the environment needs
// when the device keeps a non-power-of-two texture padded.
void ScaleTextureOnSheet(ShaderLab::PropertySheet& sheet, Texture& texture, int width, int height,
                         bool identityIsUVScale)
{
    const ShaderLab::PropertySheet::TextureProperty* property = sheet.FindTextureProperty(MainTexName().index);
    if (property == nullptr || property->texEnv == nullptr)
        return;
    const bool storedSize =
        texture.GetGLWidth() == texture.GetDataWidth() && texture.GetGLHeight() == texture.GetDataHeight();
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height)) ||
        storedSize || texture.GetUsageMode() == 6)
    {
        if (property->scaleOffsetValue != nullptr)
            *property->scaleOffsetValue = identityIsUVScale
                                              ? Vector4f(texture.GetUVScaleX(), texture.GetUVScaleY(), 0.0f, 0.0f)
                                              : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    const int m = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int gw = texture.GetGLWidth() >> m, gh = texture.GetGLHeight() >> m;
    float sx = gw >= 1 ? float(texture.GetDataWidth() >> m) / float(gw) : 1.0f;
    float sy = gh >= 1 ? float(texture.GetDataHeight() >> m) / float(gh) : 1.0f;
    sx *= texture.GetUVScaleX();
    sy *= texture.GetUVScaleY();
    property->texEnv->SetTextureWithUVScale(texture.GetUnscaledTextureID(), sx, sy);
    if (property->scaleOffsetValue != nullptr)
        *property->scaleOffsetValue = Vector4f(sx, sy, 0.0f, 0.0f);
}

ColorRGBA32 ToColor32(const ColorRGBAf& c)
{
    return ColorRGBA32::FromColorRGBAf(c);
}
} // namespace

float GUITextureRound(float v)
{
    return float(int(std::floor(v + 0.5f)));
}

// --- Shared material -----------------------------------------------------------------------------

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

Material* GetGUITextureMaterial()
{
    Shader* shader = GUITexture::GetShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = s_MaterialID != 0 ? DereferenceAs<Material>(s_MaterialID) : nullptr;
    // A test's shader override takes its own material.
    if (material != nullptr && material->GetShader() == shader)
        return material;
    material = Material::CreateMaterial(shader, kGUITextureHideFlags);
    s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void GUITexture::CleanupClass()
{
    // Forgotten, not destroyed: the object clean-up owns the material.
    s_MaterialID = 0;
    s_BuiltinShaderID = 0;
}

// --- GUITexture ----------------------------------------------------------------------------------

GUITexture::GUITexture(MemLabelIdentifier label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_CachedMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

ORVEX_IMPLEMENT_TRANSFER(GUITexture)

void GUITexture::Reset()
{
    Super::Reset();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUITexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    BuildPropertySheet();
}

void GUITexture::PrepareForDestroy()
{
    if (m_Sheet != nullptr)
        m_Sheet->DetachTextures();
    Super::PrepareForDestroy();
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const Transform& transform = GetTransform();
    const Vector3f p = transform.GetPosition();
    const Vector3f s = transform.GetLossyScale();
    const float x = m_PixelInset.x + cameraRect.width * (p.x - s.x * 0.5f);
    const float xMax = cameraRect.width * (p.x + s.x * 0.5f) + m_PixelInset.x + m_PixelInset.width;
    const float y = m_PixelInset.y + cameraRect.height * (p.y - s.y * 0.5f);
    const float yMax = cameraRect.height * (p.y + s.y * 0.5f) + m_PixelInset.y + m_PixelInset.height;
    return Rectf(x, y, xMax - x, yMax - y);
}

void GUITexture::BuildNineSliceVertices(const Rectf& rect, int w, int h, GUITextureVertex out[16]) const
{
    const float x0 = GUITextureRound(rect.x), x1 = GUITextureRound(rect.x + rect.width);
    const float y0 = GUITextureRound(rect.y), y1 = GUITextureRound(rect.y + rect.height);
    const float fw = float(w), fh = float(h);
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x1 - float(m_RightBorder), x1};
    const float us[4] = {0.0f, float(m_LeftBorder) / fw, 1.0f - float(m_RightBorder) / fw, 1.0f};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y1 - float(m_TopBorder), y1};
    const float vs[4] = {0.0f, float(m_BottomBorder) / fh, 1.0f - float(m_TopBorder) / fh, 1.0f};
    const ColorRGBA32 color = ToColor32(m_Color);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = GUITextureVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
}

void GUITexture::BuildPropertySheet()
{
    Material* material = GetGUITextureMaterial();
    Texture* texture = DereferenceAs<Texture>(m_Texture.GetInstanceID());
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (texture == nullptr || shader == nullptr)
        return;
    ShaderLab::PropertySheet* sheet = shader->CreatePropertySheetFromDefaults();
    if (sheet == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = sheet;
    m_Sheet->SetTexture(MainTexName(), texture);
    ScaleTextureOnSheet(*m_Sheet, *texture, m_CachedWidth, m_CachedHeight, false);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = DereferenceAs<Texture>(m_Texture.GetInstanceID());
    if (texture == nullptr || !GfxDeviceExists())
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    const int mipLimit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    if (width != m_CachedWidth || height != m_CachedHeight || mipLimit != m_CachedMipLimit || m_Sheet == nullptr)
    {
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipLimit = mipLimit;
        BuildPropertySheet();
    }
    Material* material = GetGUITextureMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr || m_Sheet == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState saved;
    saved.Capture(device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (vbo != nullptr && vbo->GetChunk(sizeof(GUITextureVertex), 16, 54, kPrimitiveTriangles, &vertices, &indices))
    {
        BuildNineSliceVertices(GetScreenRect(cameraRect), width, height, static_cast<GUITextureVertex*>(vertices));
        NineSliceIndices(indices);
        vbo->ReleaseChunk(16, 54);
        const int subShader = shader->GetActiveSubShaderIndex();
        for (int pass = 0; pass < shader->GetPassCount(subShader); ++pass)
        {
            device.AddSetPassCallStat();
            if (const VertexChannelBindings* channels =
                    shader->ApplyPass(0, pass, 0, m_Sheet, GetGlobalShaderState()))
                vbo->DrawChunk(*channels, GUITextureDeclaration(*channels));
        }
    }
    saved.Restore();
}

// --- Screen-space texture drawing ----------------------------------------------------------------

int BuildGUITextureGeometry(const Rectf& rect, int w, int h, const Rectf& source, int left, int right, int top,
                            int bottom, ColorRGBA32 color, GUITextureVertex vertices[16], uint16_t indices[54],
                            int& indexCount)
{
    const float X0 = GUITextureRound(rect.x), X1 = GUITextureRound(rect.x + rect.width);
    const float Y0 = GUITextureRound(rect.y), Y1 = GUITextureRound(rect.y + rect.height);
    const float uMin = source.x, uMax = source.x + source.width;
    const float vMin = source.y, vMax = source.y + source.height;
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
    {
        const float fw = float(w), fh = float(h);
        const float ys[4] = {Y1, Y1 - float(bottom), Y0 + float(top), Y0};
        const float vs[4] = {vMin, vMin + float(bottom) / fh, vMax - float(top) / fh, vMax};
        const float xs[4] = {X0, X0 + float(left), X1 - float(right), X1};
        const float us[4] = {uMin, uMin + float(left) / fw, uMax - float(right) / fw, uMax};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                vertices[4 * r + c] = GUITextureVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
        NineSliceIndices(indices);
        indexCount = 54;
        return 16;
    }
    vertices[0] = GUITextureVertex{X0, Y1, 0.0f, color, uMin, vMin};
    vertices[1] = GUITextureVertex{X1, Y1, 0.0f, color, uMax, vMin};
    vertices[2] = GUITextureVertex{X0, Y0, 0.0f, color, uMin, vMax};
    vertices[3] = GUITextureVertex{X1, Y0, 0.0f, color, uMax, vMax};
    std::memcpy(indices, kQuadIndices, sizeof(kQuadIndices));
    indexCount = 6;
    return 4;
}

void SetGUITextureOnSheet(ShaderLab::PropertySheet& sheet, Texture& texture)
{
    sheet.SetTexture(MainTexName(), &texture);
    ScaleTextureOnSheet(sheet, texture, texture.GetDataWidth(), texture.GetDataHeight(), true);
}

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Material* material)
{
    Material* shared = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    const bool borders = left != 0 || right != 0 || top != 0 || bottom != 0;
    const uint32_t maxVertices = borders ? 16 : 4, maxIndices = borders ? 54 : 6;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (vbo == nullptr ||
        !vbo->GetChunk(sizeof(GUITextureVertex), maxVertices, maxIndices, kPrimitiveTriangles, &vertices, &indices))
        return;
    GUITextureVertex built[16];
    uint16_t builtIndices[54];
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(rect, texture->GetDataWidth(), texture->GetDataHeight(), source,
                                                    left, right, top, bottom, color, built, builtIndices, indexCount);
    std::memcpy(vertices, built, sizeof(GUITextureVertex) * size_t(vertexCount));
    std::memcpy(indices, builtIndices, sizeof(uint16_t) * size_t(indexCount));
    vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));

    Material* drawMaterial = material != nullptr ? material : shared;
    if (drawMaterial == nullptr)
        return;
    ShaderLab::PropertySheet* sheet = drawMaterial->GetPropertySheet();
    if (sheet == nullptr)
        return;
    SetGUITextureOnSheet(*sheet, *texture);
    // The material's cached pass state is rebuilt from the changed sheet.
    drawMaterial->MarkHashesIfStateProperty(MainTexName().index);
    Shader* shader = drawMaterial->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    for (int pass = 0; pass < drawMaterial->GetPassCount(); ++pass)
    {
        device.AddSetPassCallStat();
        if (const VertexChannelBindings* channels = drawMaterial->SetPass(pass, GetGlobalShaderState(), subShader))
            vbo->DrawChunk(*channels, GUITextureDeclaration(*channels));
    }
}

void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Material* material)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, color, material);
}

void GUITexture::DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color, Material* material)
{
    DrawGUITexture(rect, &texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}
