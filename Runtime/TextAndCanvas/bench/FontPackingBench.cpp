// Font::PackGlyph of 2,000 fixed glyph boxes of mixed sizes against a plain shelf packer placing
// the same boxes (the same glyph source and records, placement alone differs). The ratio stays
// small unless the candidate search grows superlinearly. Both run without a graphics device, so
// no glyph is uploaded: a device an earlier benchmark of the program left installed (the canvas
// one's recording device prints every uploaded byte into its call log) is set aside meanwhile.
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kGlyphs = 2000;

// Mixed sizes from a fixed sequence: 4 to 19 wide, as tall or up to 7 taller.
void SetMixedBoxes(FontTest::FixedGlyphBoxes& boxes)
{
    unsigned state = 12345u;
    for (int i = 0; i < kGlyphs; ++i)
    {
        state = state * 1103515245u + 12345u;
        const int w = 4 + int((state >> 16) % 16);
        const int h = w + int((state >> 8) % 8);
        boxes.Set(0x100 + i, w, h);
    }
}

// Takes the installed device away while it lives and puts it back after.
class WithoutGraphicsDevice
{
public:
    WithoutGraphicsDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr) { SetGfxDevice(nullptr); }
    ~WithoutGraphicsDevice() { SetGfxDevice(m_Previous); }
    WithoutGraphicsDevice(const WithoutGraphicsDevice&) = delete;
    WithoutGraphicsDevice& operator=(const WithoutGraphicsDevice&) = delete;

private:
    GfxDevice* m_Previous;
};

// A dynamic font whose texture is 1024 x 1024 in one cell.
void PrepareFont(Font& font)
{
    font.m_FontSize = 128;
    font.m_CharacterPadding = 1;
    font.m_CharacterSpacing = 1;
    for (int i = 0; i < 4; ++i)
        font.GrowGlyphTexture(128);
}

void BM_FontPackGlyph(benchmark::State& state)
{
    WithoutGraphicsDevice noDevice;
    FontTest::EnsureClasses();
    GetGraphicsCaps().maxTextureSize = 4096;
    FontTest::FixedGlyphBoxes boxes;
    SetMixedBoxes(boxes);
    FontTest::FontHolder font(true, 128);
    PrepareFont(*font);
    for (auto _ : state)
    {
        font->RebuildGlyphTexture();
        for (int i = 0; i < kGlyphs; ++i)
            if (!font->PackGlyph(0x100 + i, 0, 0))
            {
                state.SkipWithError("the texture is full");
                return;
            }
        benchmark::DoNotOptimize(font->GetCharacterRects().data());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FontPackGlyph)->Unit(benchmark::kMillisecond);

void BM_ShelfPackSameBoxes(benchmark::State& state)
{
    WithoutGraphicsDevice noDevice;
    FontTest::EnsureClasses();
    FontTest::FixedGlyphBoxes boxes;
    SetMixedBoxes(boxes);
    FontTest::FontHolder font(true, 128);
    std::vector<CharacterInfo> records;
    for (auto _ : state)
    {
        records.clear();
        int x = 0, y = 0, shelf = 0;
        for (int i = 0; i < kGlyphs; ++i)
        {
            int w = 0, h = 0, pitch = 0;
            Rectf vert;
            float advance = 0.0f;
            benchmark::DoNotOptimize(font->RenderGlyph(0x100 + i, 0, 0, w, h, pitch, vert, advance));
            w += 3;
            h += 3;
            if (x + w > 1024)
            {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            CharacterInfo record;
            record.index = UInt32(0x100 + i);
            record.uv = Rectf(float(x) / 1024.0f, float(y + h) / 1024.0f, float(w) / 1024.0f, -float(h) / 1024.0f);
            record.vert = vert;
            record.width = advance;
            records.push_back(record);
            x += w;
            shelf = shelf > h ? shelf : h;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_ShelfPackSameBoxes)->Unit(benchmark::kMillisecond);
} // namespace
