/*
 * Draws a text through the graphics device and reports the rectangle it covers in the window.
 * Drawing and rectangle query take the same path: GetFontAndMaterial picks the font,
 * RequestTextMesh gets the laid out mesh with its bounds, and GetTextAnchorOffset says how far to
 * shift it. Each then places the text in one of two ways, chosen by m_PixelCorrect, so a change to
 * the placement in one method has to be repeated in the other.
 */
#include "Runtime/TextAndCanvas/GUIText.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Utf8.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"

#include <cmath>
#include <vector>

namespace TextRenderingPrivate
{
ORVEX_IMPLEMENT_OBJECT_CLASS(GUIText)

namespace
{
// Shared by all texts. It is set the first time the built-in font is found, so the check for that
// font's material and its message run once until ResetDefaultFontCheck clears it. The message
// about a missing font does not depend on it.
bool s_DefaultFontChecked = false;
// Meta flag 0x800 of the stored form's first three fields (not shown in the editor).
constexpr TransferMetaFlags kGUITextHiddenFlag = TransferMetaFlags(0x800);

std::vector<uint16_t> GUITextToUtf16(const std::string& text)
{
    // UTF-16 never needs more units than UTF-8 has bytes: a three-byte character becomes one unit,
    // a four-byte one a pair. The extra unit keeps the buffer non-empty for an empty string.
    std::vector<uint16_t> units(text.size() + 1);
    size_t length = 0;
    ConvertUTF8ToUTF16(text.data(), text.size(), units.data(), length);
    // Cut to the converted length, because callers pass size() on as the text length.
    units.resize(length);
    return units;
}

// The constant exists for its initializer: the lambda runs during static initialization and hands
// over the class registration without anyone calling it.
const bool s_GUITextProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{GUIText::kClassID, &GUIText::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

GUIText::GUIText(MemLabelIdentifier label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUIText::~GUIText() = default;

// The order of the calls is the stored order, so fields can't be moved freely. Align follows the
// string, whose byte length is arbitrary, and the two bools at the end; the two 16-bit fields
// between them fill four bytes together.
template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kGUITextHiddenFlag);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kGUITextHiddenFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", kGUITextHiddenFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(GUIText)

void GUIText::Reset()
{
    // The base class resets first. Text, font, material, sizes, style, color and rich text keep
    // their values here.
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

void GUIText::GetFontAndMaterial(Font*& font, Material*& material)
{
    font = DereferenceAs<Font>(m_Font.GetInstanceID());
    material = DereferenceAs<Material>(m_Material.GetInstanceID());
    // The font's own material comes before the built-in one, so the built-in font is looked up
    // only if the font is missing or neither source gives a material.
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return;
    Font* fallback = GetBuiltinTextFont();
    if (fallback == nullptr)
    {
        LogString("Couldn't load default font!");
        font = nullptr;
        material = nullptr;
        return;
    }
    if (!s_DefaultFontChecked)
    {
        s_DefaultFontChecked = true;
        // On this first check a missing built-in material clears both outputs, even a font that
        // was found above.
        if (fallback->GetMaterial() == nullptr)
        {
            LogString("Couldn't load default font material!");
            font = nullptr;
            material = nullptr;
            return;
        }
    }
    // Only the missing half is filled in: a font without any material keeps its glyphs and borrows
    // the built-in material.
    if (font == nullptr)
        font = fallback;
    if (material == nullptr)
        material = fallback->GetMaterial();
}

TextMeshCacheEntry* GUIText::RequestTextMesh(Font* font)
{
    // Both callers come through here with the same fields, so the rectangle is measured on the
    // same layout that is drawn. The UTF-16 buffer lives only until this call returns.
    const std::vector<uint16_t> text = GUITextToUtf16(m_Text);
    return GetTextMesh(text.data(), int(text.size()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                       m_LineSpacing, m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty() || !GfxDeviceExists())
        return;
    Font* font = nullptr;
    Material* material = nullptr;
    GetFontAndMaterial(font, material);
    if (font == nullptr || material == nullptr)
        return;
    TextMeshCacheEntry* entry = RequestTextMesh(font);
    if (entry->mesh == nullptr || entry->mesh->GetIndexBuffer().empty())
        return;
    const float w = entry->bounds.width;
    const float h = entry->bounds.height;
    Vector2f o = GetTextAnchorOffset(*entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Centered text moves by half its width and right-aligned text by all of it. In pixel-correct
    // mode the half is rounded to a whole pixel: a width of 101 gives 51 instead of 50.5.
    // GetScreenRect does not add this shift.
    if (m_Alignment == 1)
        o.x += m_PixelCorrect ? std::floor(w * 0.5f + 0.5f) : w * 0.5f;
    else if (m_Alignment == 2)
        o.x += w;

    GfxDevice& device = GetGfxDevice();
    // Everything below overwrites the device's matrices, so they are kept here and put back at the
    // end. A return added in between would leave later drawing with this text's matrices.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    const Vector3f p = GetTransform().GetPosition();
    Matrix4x4f m;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        // Viewport position to pixels, rounded to the nearest whole one: width 801, position 0.5
        // and no offset give floor(400.5 + 0.5) = 401.
        const float tx = std::floor(cameraRect.width * p.x + m_PixelOffset.x + 0.5f);
        const float ty = std::floor(cameraRect.height * p.y + m_PixelOffset.y + 0.5f);
        Matrix4x4f translate, flip, offset, partial;
        translate.SetTranslate(Vector3f(tx, ty, 0.0f));
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        offset.SetTranslate(Vector3f(o.x, -o.y, 0.0f));
        // The product applies right to left: the anchor offset first, then the y flip, then the
        // move to the pixel position. A vertex at y ends up at ty + o.y - y, so the text hangs
        // down from its anchor point.
        MultiplyMatrices4x4(&translate, &flip, &partial);
        MultiplyMatrices4x4(&partial, &offset, &m);
    }
    else
    {
        LoadOrthoProjection(-1.0f, 100.0f, false, device);
        const Vector3f s = GetTransform().GetLossyScale();
        // Here the mesh is scaled into viewport units. With object scale 1 and a pixel scale of
        // 0.1, sx is 0.005, so a text 40 units wide covers 0.2 of the screen. The negative factor
        // in sy does the y flip.
        const float sx = s.x * font->m_PixelScale * 0.05f;
        const float sy = s.y * font->m_PixelScale * -0.05f;
        Matrix4x4f translate, scale;
        // The translation acts after the scale, so the anchor offset has to be scaled by hand.
        translate.SetTranslate(Vector3f(p.x + o.x * sx, p.y - o.y * sy, 0.0f));
        scale.SetScale(Vector3f(sx, sy, 1.0f));
        MultiplyMatrices4x4(&translate, &scale, &m);
    }
    // The whole placement sits in the view matrix, which is why the world matrix must be identity.
    device.SetViewMatrix(m);
    device.SetWorldMatrix(Matrix4x4f::identity);

    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no channel bindings is skipped and the others still draw.
        if (const VertexChannelBindings* channels =
                material->SetPass(pass, GetGlobalShaderState(), subShader))
            DrawMeshThroughDynamicVBO(*channels, *entry->mesh);
    }

    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

Rectf GUIText::GetScreenRect()
{
    if (m_Text.empty())
        return Rectf();
    Font* font = nullptr;
    Material* material = nullptr;
    GetFontAndMaterial(font, material);
    // Measuring needs only the font; unlike drawing, it goes on without a material.
    if (font == nullptr)
        return Rectf();
    TextMeshCacheEntry* entry = RequestTextMesh(font);
    const float w = entry->bounds.width;
    const float h = entry->bounds.height;
    const Vector2f o = GetTextAnchorOffset(*entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    const Vector3f p = GetTransform().GetPosition();
    const Rectf window = GetRenderManager().GetWindowRect();
    const float W = window.width, H = window.height;
    if (m_PixelCorrect)
    {
        const float x = std::floor(W * p.x + m_PixelOffset.x + 0.5f) + o.x;
        // The text hangs down from its anchor point, so the lower edge is one text height below
        // it: with H = 600, position 0.5, no offsets and h = 20, y is 280 and the text reaches up
        // to 300.
        const float y = std::floor(H * p.y + m_PixelOffset.y + 0.5f) + o.y - h;
        return Rectf(x, y, w, h);
    }
    const Vector3f s = GetTransform().GetLossyScale();
    const float sx = s.x * font->m_PixelScale * 0.05f;
    const float sy = s.y * font->m_PixelScale * -0.05f;
    Rectf r((p.x + o.x * sx) * W, (p.y - o.y * sy) * H, w * sx * W, h * sy * H);
    // With a positive object scale sy is negative and so is the height. The rectangle is turned
    // over without moving: y 300 with height -60 becomes y 240 with height 60.
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}
void ResetDefaultFontCheck()
{
    s_DefaultFontChecked = false;
}
} // namespace TextRenderingPrivate

void ResetGUITextDefaultFontForTests()
{
    TextRenderingPrivate::ResetDefaultFontCheck();
}
