#pragma once
// Fonts the UI text tests make in code: a fixed-metric bitmap font and a dynamic font whose glyphs
// are fixed boxes, so layout never depends on FreeType.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <vector>

namespace TextTestFonts
{
// The fixed-metric font: every printable ASCII glyph 10 wide with advance 10 (vert (0, 0, 10, -10)),
// line spacing 20, ascent 10; `nativeSize` is its own font size (0: none).
inline ::Font* MakeFixedMetricFont(int nativeSize = 0)
{
    auto* font =
        static_cast<::Font*>(::Object::Produce(::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetName("Fixed");
    font->m_LineSpacing = 20.0f;
    font->m_Ascent = 10.0f;
    font->m_FontSize = nativeSize;
    for (int c = 32; c < 127; ++c)
    {
        ::CharacterInfo record;
        record.index = UInt32(c);
        record.uv = Rectf(float(c) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
        record.vert = Rectf(0.0f, 0.0f, 10.0f, -10.0f);
        record.width = 10.0f;
        font->m_CharacterRects.push_back(record);
    }
    font->AfterLoad(1);
    return font;
}

// Glyphs of a dynamic font as fixed boxes: width x height of coverage, advance width + 1.
inline int& GlyphBoxSize()
{
    static int size = 12;
    return size;
}
inline const uint8_t* RenderGlyphBox(::Font&, int, int, unsigned, int& width, int& height, int& pitch,
                                     Rectf& vert, float& advance)
{
    static std::vector<uint8_t> pixels;
    const int s = GlyphBoxSize();
    width = height = pitch = s;
    vert = Rectf(0.0f, float(s), float(s), -float(s));
    advance = float(s + 1);
    pixels.assign(size_t(s) * size_t(s), 255);
    return pixels.data();
}

// A dynamic font of native size 16 (its glyph texture starts at 256 square), its glyphs boxes of
// GlyphBoxSize() while it lives.
class BoxFont
{
public:
    BoxFont() : m_SavedMaxTextureSize(GetGraphicsCaps().maxTextureSize)
    {
        // Room to grow: without a device the caps give none.
        GetGraphicsCaps().maxTextureSize = 4096;
        SetFontGlyphSourceForTests(&RenderGlyphBox);
        m_Font = static_cast<::Font*>(
            ::Object::Produce(::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Font->Reset();
        m_Font->SetName("Boxes");
        m_Font->m_FontSize = 16;
        m_Font->m_ConvertCase = kDynamicFontConvertCase;
        m_Font->m_FontNames = {"Boxes"};
        m_Texture = static_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
        m_Font->m_Texture = PPtr<Texture>(m_Texture->GetInstanceID());
        m_Font->RebuildGlyphTexture();
    }
    ~BoxFont()
    {
        DestroySingleObject(m_Font);
        DestroySingleObject(m_Texture);
        SetFontGlyphSourceForTests(nullptr);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;
    ::Font* get() const { return m_Font; }
    OrvexEngine::Font* Wrapper() const
    {
        return static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(m_Font));
    }

private:
    int m_SavedMaxTextureSize;
    ::Font* m_Font = nullptr;
    Texture2D* m_Texture = nullptr;
};

inline OrvexEngine::Font* WrapperOf(::Font* font)
{
    return static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(font));
}
} // namespace TextTestFonts
