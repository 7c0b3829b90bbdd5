#pragma once
// The text layout tests' fixed-metric font: a static font made by the builder in which every
// printable ASCII glyph is 10 wide with advance 10 (vert (0, 0, 10, -10)), line spacing 20, ascent
// 10, nominal size 0 and one kerning pair (A, V) = -2. Layout then never depends on FreeType.

#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace TextLayoutTest
{
constexpr float kGlyph = 10.0f;
constexpr float kLine = 20.0f;

class FixedMetricFont
{
public:
    // `extraJsonFields` are appended to the font's fields (for example "\"m_FontSize\": 16").
    explicit FixedMetricFont(const std::string& extraJsonFields = "");
    Font* operator->() const { return m_Built->font; }
    Font& operator*() const { return *m_Built->font; }
    Font* get() const { return m_Built->font; }
    const std::string& error() const { return m_Built->error; }

private:
    std::unique_ptr<FontTest::BuiltFont> m_Built;
};

// UTF-16 code units of an ASCII text.
std::vector<uint16_t> Utf16(const std::string& text);
} // namespace TextLayoutTest
