/*
 * Keeps the few engine objects that GUI drawing shares and draws textures and text with them. Each
 * getter looks its object up by a kept instance ID and makes or loads it again when the ID no
 * longer resolves, so callers should ask at each use rather than hold the pointer. Asking for a
 * material leads through GUIMaterial, which first makes the clip texture, then finds the shader,
 * then creates the material. The clip rectangle reaches the shaders as a matrix stored in the
 * device, separately from the draws. The record and the test shaders are unguarded globals.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"

#include <algorithm>

namespace
{
constexpr int kGUIHideFlags = 61;
constexpr const char* kGUIDefaultFontName = "Arial.ttf";
constexpr const char* kGUIDefaultSkinName = "GameSkin/GameSkin.guiskin";

enum GUIMaterialKind
{
    kGUIBlitMaterial,
    kGUIBlendMaterial,
    kGUITextMaterial,
    kGUIMaterialCount,
};

// Indexed by GUIMaterialKind, like the kept material IDs and the test shaders, so a new kind needs
// its name at the same position.
const char* const kGUIShaderNames[kGUIMaterialCount] = {
    "Internal-GUITextureBlit.shader",
    "Internal-GUITextureClip.shader",
    "Internal-GUITextureClipText.shader",
};

// Kept as instance IDs and looked up at each use, so an object that went is never touched.
struct GUIManagerRecord
{
    int32_t materials[kGUIMaterialCount] = {};
    int32_t clipTexture = 0;
    int32_t defaultFont = 0;        // the GUI default font
    int32_t builtinDefaultFont = 0; // "Arial.ttf"
    int32_t skins[3] = {};
    bool skinTableMade = false;
};
GUIManagerRecord s_GUIManager;
// Plain pointers, unlike the record's IDs: a test must keep its shaders alive until it replaces
// them or sets them to null.
Shader* s_GUIShaderOverrides[kGUIMaterialCount] = {};

// With a size of 16, columns and rows 0 and 15 give 0, and 1 to 14 give 255. The transparent ring
// is what hides everything mapped outside the clip rectangle.
void FillGUIClipTexel(uint8_t* texel, int x, int y, int width, int height)
{
    const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    *texel = border ? 0 : 255;
}

// A test shader wins. Otherwise the resource is fetched only when the manager has an ID for its
// name, and the class is checked before the cast.
Shader* GUIShader(GUIMaterialKind kind)
{
    if (s_GUIShaderOverrides[kind] != nullptr)
        return s_GUIShaderOverrides[kind];
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(Shader::kClassID, kGUIShaderNames[kind]) == 0)
        return nullptr;
    Object* object = resources.GetResource(Shader::kClassID, kGUIShaderNames[kind]);
    return object != nullptr && object->IsDerivedFromClassID(Shader::kClassID) ? static_cast<Shader*>(object) : nullptr;
}

Material* GUIMaterial(GUIMaterialKind kind)
{
    Material* kept = DereferenceAs<Material>(s_GUIManager.materials[kind]);
    // A test's shader takes a material of its own.
    if (kept != nullptr && (s_GUIShaderOverrides[kind] == nullptr || kept->GetShader() == s_GUIShaderOverrides[kind]))
        return kept;
    // The clip texture is made before the material, so the global "_GUIClipTexture" is set by the
    // time the material is first drawn with.
    EnsureGUIClipTexture();
    Shader* shader = GUIShader(kind);
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kGUIHideFlags) : nullptr;
    // Storing 0 on failure makes the next request try again, so a missing shader is looked up at
    // each call.
    s_GUIManager.materials[kind] = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

ColorRGBA32 GUIColor32(const ColorRGBAf& c)
{
    return ColorRGBA32::FromColorRGBAf(c);
}
} // namespace

Material* GetGUIBlitMaterial()
{
    return GUIMaterial(kGUIBlitMaterial);
}

Material* GetGUIBlendMaterial()
{
    return GUIMaterial(kGUIBlendMaterial);
}

Material* GetGUITextMaterial()
{
    return GUIMaterial(kGUITextMaterial);
}

// Tests the live object rather than a flag: when the texture has been destroyed, a new one is made
// and published in its place.
void EnsureGUIClipTexture()
{
    if (DereferenceAs<Texture2D>(s_GUIManager.clipTexture) != nullptr)
        return;
    Texture2D* texture = CreateBuiltinTexture(kGUIClipTextureName, kGUIClipTextureSize, kGUIClipTextureSize,
                                              kTexFormatAlpha8, &FillGUIClipTexel);
    // Leaves the kept ID and the global texture untouched, so the next call tries again.
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->ApplySettings();
    s_GUIManager.clipTexture = texture->GetInstanceID();
    GetGlobalShaderState().sheet.SetTexture(FastPropertyName("_GUIClipTexture"), texture);
}

Texture2D* GetGUIClipTexture()
{
    return DereferenceAs<Texture2D>(s_GUIManager.clipTexture);
}

// Written as "greater than zero" so that a NaN size also counts as not drawable.
bool IsGUIClipRectDrawable(const Rectf& rect)
{
    return rect.width > 0.0f && rect.height > 0.0f;
}

// Scales the rectangle to 14 of the 16 texels (0.875) and shifts it by one texel (0.0625). For x =
// 10 and width = 100 the scale is 0.00875 and the translation 0.0625 - 0.0875 = -0.025, so x = 10
// maps to 0.0625 and x = 110 to 0.9375.
Matrix4x4f CalcGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetIdentity();
    if (IsGUIClipRectDrawable(rect))
    {
        const float s = 0.875f / rect.width;
        const float t = 0.875f / rect.height;
        m.Get(0, 0) = s;
        m.Get(1, 1) = t;
        m.Get(0, 3) = 0.0625f - s * rect.x;
        m.Get(1, 3) = 0.0625f - t * rect.y;
    }
    else
    {
        // An infinite scale here would give NaN for x = 0; a zero scale puts every point on the
        // transparent texel (0, 0).
        m.Get(0, 0) = 0.0f;
        m.Get(1, 1) = 0.0f;
    }
    // The third output is 1 whatever the depth of the input point, so depth has no part in the
    // clipping.
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    return m;
}

void SetGUIClipTextureMatrix(const Rectf& rect)
{
    // Without a device the matrix is dropped, not kept for later; it must be set again once a
    // device exists.
    if (!GfxDeviceExists())
        return;
    GetGfxDevice().GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip) = CalcGUIClipTextureMatrix(rect);
}

void DrawGUITextureClipped(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                           const ColorRGBAf& color)
{
    Material* material = GetGUIBlendMaterial();
    if (material == nullptr)
        return;
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, GUIColor32(color),
                   material);
}

// Draws the cached mesh once per material pass. The text is placed by a view matrix that holds
// only the anchor offset, so the mesh itself stays unchanged when the same text is drawn
// elsewhere.
void DrawGUIText(const GUIStyle& style, const Rectf& rect, TextMeshCacheEntry* text)
{
    if (text == nullptr || !GfxDeviceExists())
        return;
    // The cache entry holds the mesh by ID; when the mesh is gone, nothing is drawn.
    Mesh* mesh = DereferenceAs<Mesh>(text->meshID);
    Material* material = GetGUITextMaterial();
    if (mesh == nullptr || material == nullptr)
        return;
    // The colour is in the vertices.
    material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    if (Font* font = style.GetFont())
        material->SetTexture(FastPropertyName("_MainTex").index, GetFontTexture(font));

    GfxDevice& device = GetGfxDevice();
    // Both matrices are read before the view is replaced and put back after the last pass, so
    // later draws see the caller's view and world. An early return added between the two would
    // leave the text offset in force.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Vector2f position = GetTextAnchorOffset(*text, rect);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = position.x;
    view.Get(1, 3) = position.y;
    device.SetViewMatrix(view);

    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        device.AddSetPassCallStat();
        // A pass for which SetPass gives no channel bindings is skipped, though it is already
        // counted in the statistics.
        if (const VertexChannelBindings* channels = material->SetPass(pass, GetGlobalShaderState(), subShader))
            DrawMeshThroughDynamicVBO(*channels, *mesh);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void SetDefaultFont(Font* font)
{
    if (font != nullptr)
    {
        s_GUIManager.defaultFont = font->GetInstanceID();
        return;
    }
    Object* builtin = GetBuiltinResourceManager().GetResourceInstanceID(Font::kClassID, kGUIDefaultFontName) != 0
                          ? GetBuiltinResourceManager().GetResource(Font::kClassID, kGUIDefaultFontName)
                          : nullptr;
    // Stores 0 when the built-in font is missing or is not a font; GetGUIDefaultFont then finds
    // none.
    s_GUIManager.defaultFont =
        builtin != nullptr && builtin->IsDerivedFromClassID(Font::kClassID) ? builtin->GetInstanceID() : 0;
}

Font* GetGUIDefaultFont()
{
    return DereferenceAs<Font>(s_GUIManager.defaultFont);
}

// Kept apart from the GUI default font, so a font set through SetDefaultFont does not change what
// this returns.
Font* LoadDefaultFont()
{
    if (Font* font = DereferenceAs<Font>(s_GUIManager.builtinDefaultFont))
        return font;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    Object* object = resources.GetResourceInstanceID(Font::kClassID, kGUIDefaultFontName) != 0
                         ? resources.GetResource(Font::kClassID, kGUIDefaultFontName)
                         : nullptr;
    if (object == nullptr || !object->IsDerivedFromClassID(Font::kClassID))
    {
        s_GUIManager.builtinDefaultFont = 0;
        LogString("Couldn't load default font or font material!");
        return nullptr;
    }
    s_GUIManager.builtinDefaultFont = object->GetInstanceID();
    return static_cast<Font*>(object);
}

Object* GetDefaultSkin()
{
    s_GUIManager.skinTableMade = true;
    if (Object* skin = PPtrDereference(s_GUIManager.skins[0]))
        return skin;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    Object* skin = resources.GetResourceInstanceID(kMonoBehaviourClassID, kGUIDefaultSkinName) != 0
                       ? resources.GetResource(kMonoBehaviourClassID, kGUIDefaultSkinName)
                       : nullptr;
    // A missing skin is stored as 0, so the next call asks the resources again.
    s_GUIManager.skins[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    return skin;
}

Texture* GetFontTexture(Font* font)
{
    if (font == nullptr)
        return nullptr;
    if (Texture* texture = font->GetTexture())
        return texture;
    Material* material = font->GetMaterial();
    return material != nullptr ? material->GetTexture(FastPropertyName("_MainTex").index) : nullptr;
}

// The sizes use the old edges of `a`, so all four values are computed before `a` is overwritten.
// (0, 0, 10, 10) with (5, 5, 10, 10) gives (5, 5, 5, 5); (0, 0, 4, 4) with (10, 0, 4, 4) gives
// (10, 0, 0, 4), which IsGUIClipRectDrawable rejects.
void IntersectRect(Rectf& a, const Rectf& b)
{
    const float x = std::max(a.x, b.x);
    const float y = std::max(a.y, b.y);
    const float w = std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - x);
    const float h = std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - y);
    a = Rectf(x, y, w, h);
}

// Takes effect at the next material request, where GUIMaterial compares the kept material's shader
// with the one set here.
void SetGUIShadersForTests(Shader* blit, Shader* blend, Shader* text)
{
    s_GUIShaderOverrides[kGUIBlitMaterial] = blit;
    s_GUIShaderOverrides[kGUIBlendMaterial] = blend;
    s_GUIShaderOverrides[kGUITextMaterial] = text;
}

void ResetGUIManagerForTests()
{
    // The test shaders are outside the record and stay in force.
    s_GUIManager = GUIManagerRecord();
}
