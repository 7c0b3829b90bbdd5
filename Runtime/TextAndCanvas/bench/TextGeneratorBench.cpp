// The text mesh generator on 2,000 code units of mixed text with markup (words, spaces, line
// feeds, bold, italic and colour spans; 300-unit wrap width) against summing the same code
// units' advances directly, on a dynamic font of fixed glyph boxes (a static font would warn on
// every bold glyph): the ratio of nanoseconds per code unit is what the layout adds over reading
// the metrics.
#include "Runtime/TextAndCanvas/TextMeshGenerator.h"
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kCodeUnits = 2000;

std::vector<uint16_t> MixedText()
{
    const char* const pieces[] = {"runner ", "<b>coins</b> ", "jump ",       "<color=#ffcc00>gold</color> ",
                                  "slide\n", "<i>boost</i> ", "score 1200 ", "tab\t"};
    std::string text;
    for (size_t i = 0; text.size() < size_t(kCodeUnits); ++i)
        text += pieces[i % (sizeof(pieces) / sizeof(pieces[0]))];
    text.resize(size_t(kCodeUnits));
    // Cut inside a tag would drop all markup: end on plain text.
    text.replace(text.size() - 8, 8, "the end.");
    return std::vector<uint16_t>(text.begin(), text.end());
}

// Every glyph the text needs, packed before timing starts.
struct BoxFont
{
    BoxFont()
    {
        FontTest::EnsureClasses();
        boxes.SetDefault(8, 10);
        const std::vector<uint16_t> text = MixedText();
        for (unsigned style = 0; style < 4; ++style)
            font->EnsureCharacters(text.data(), int(text.size()), 0, style);
    }
    FontTest::UploadRecordingDevice device;
    FontTest::FixedGlyphBoxes boxes;
    FontTest::FontHolder font{true, 16};
};

void BM_TextMeshGenerator(benchmark::State& state)
{
    BoxFont box;
    Font& font = *box.font;
    const std::vector<uint16_t> text = MixedText();
    std::vector<UIVertex> vertices;
    TextMeshGeneratorSettings settings;
    settings.extents.x = 300.0f;
    for (auto _ : state)
    {
        TextMeshGenerator generator(text.data(), int(text.size()), font, settings, vertices);
        generator.Prepare();
        generator.GenerateAll();
        benchmark::DoNotOptimize(generator.GetBounds());
    }
    state.SetItemsProcessed(state.iterations() * kCodeUnits);
}
BENCHMARK(BM_TextMeshGenerator)->Unit(benchmark::kMicrosecond);

void BM_SumAdvances(benchmark::State& state)
{
    BoxFont box;
    Font& font = *box.font;
    const std::vector<uint16_t> text = MixedText();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint16_t c : text)
            sum += font.GetAdvance(c, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCodeUnits);
}
BENCHMARK(BM_SumAdvances)->Unit(benchmark::kMicrosecond);
} // namespace
