#pragma once
// GUITexture (class 131): the GUI element that draws one texture, optionally nine-sliced, in a
// camera's pixel space; its place and size come from the Transform (viewport units) plus a pixel
// inset. The same module holds DrawGUITexture, the engine's general screen-rectangle texture draw
// (scripts' Graphics.DrawTexture, the splash screen's quads). Both write their geometry into the
// device's dynamic vertex buffer and draw with one shared material of the built-in
// "Internal-GUITexture.shader". Main thread only.

#include "Runtime/CameraRendering/GUIElement.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Material;
class Shader;
class Texture;
namespace ShaderLab
{
class PropertySheet;
}

// One generated vertex: position (z 0), colour, texture coordinate.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "the draws stream 24-byte vertices");

class GUITexture : public GUIElement
{
    ORVEX_OBJECT_CLASS(GUITexture, GUIElement, 131, false)
    ORVEX_DECLARE_TRANSFER
public:
    GUITexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUITexture() override;

    static void CleanupClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void PrepareForDestroy() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The sixteen vertices of the nine-slice mesh over the rounded rectangle, rows from the
    // bottom (y and v upwards), for a texture of w x h texels.
    void BuildNineSliceVertices(const Rectf& rect, int w, int h, GUITextureVertex out[16]) const;
    // The sheet with "_MainTex" bound, rebuilt for the texture's size and mip limit.
    void BuildPropertySheet();

    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }
    ShaderLab::PropertySheet* GetPropertySheet() const { return m_Sheet; }

    // DrawGUITexture with the whole texture and no borders.
    static void DrawTextureRect(const Rectf& rect, Texture& texture, const ColorRGBA32& color,
                                Material* material = nullptr);

    // The shader the shared material draws with: the built-in resources' "Internal-GUITexture.shader",
    // or the one set here (tests; null goes back to the built-in one).
    static Shader* GetShader();
    static void SetShaderOverride(Shader* shader);

private:
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0.0f, 0.0f, 0.0f, 0.0f};
    ShaderLab::PropertySheet* m_Sheet = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipLimit = 0;
};

// floor(v + 0.5), back as a float.
float GUITextureRound(float v);
// The shared material ("Internal-GUITexture.shader", hide flags 61), made on first use; null
// without the shader.
Material* GetGUITextureMaterial();
// Draws the texture into the screen rectangle with the source rectangle (UV units), the border
// widths in pixels, the colour and a material (null: the shared one), with the device's current
// matrices. The rectangle's edge at rect.y takes the source's top (vMax). A null texture logs
// "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Material* material);
// DrawGUITexture with the whole texture.
void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Material* material);
// The vertices and indices DrawGUITexture writes: 4 and 6 without borders, 16 and 54 with any.
// Answers the vertex count.
int BuildGUITextureGeometry(const Rectf& rect, int w, int h, const Rectf& source, int left, int right, int top,
                            int bottom, ColorRGBA32 color, GUITextureVertex vertices[16], uint16_t indices[54],
                            int& indexCount);
// Binds "_MainTex" on the sheet with the scale the texture needs.
void SetGUITextureOnSheet(ShaderLab::PropertySheet& sheet, Texture& texture);
