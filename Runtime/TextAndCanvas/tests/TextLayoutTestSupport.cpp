/*
 * Describes a font as JSON text and has the font builder turn it into the static font the layout
 * tests measure with, and widens test strings to the 16-bit units that layout takes.
 */
#include "Runtime/TextAndCanvas/tests/TextLayoutTestSupport.h"

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

namespace TextLayoutTest
{
FixedMetricFont::FixedMetricFont(const std::string& extraJsonFields)
{
    // The program's classes are registered in one go, the canvas tests' probe among them.
    CanvasTest::EnsureClassesRegistered();
    std::string records;
    for (int c = 32; c < 127; ++c)
        records +=
            std::string(c != 32 ? ", " : "") + "{\"index\": " + std::to_string(c) +
            ", \"uv\": {\"x\": " + std::to_string(c / 128.0) +
            ", \"y\": 0, \"width\": 0.0078125, \"height\": 1}, \"vert\": {\"x\": 0, \"y\": 0, \"width\": 10, "
            "\"height\": -10}, \"width\": 10, \"flipped\": false}";
    std::string fields =
        "{\"m_Name\": \"Fixed\", \"m_ConvertCase\": 0, \"m_LineSpacing\": 20, \"m_Ascent\": 10, "
        "\"m_CharacterRects\": [" +
        records +
        "], "
        "\"m_KerningValues\": [{\"first\": {\"first\": 65, \"second\": 86}, \"second\": -2}]";
    // The JSON object is still open here, so extra fields need their own leading comma; the brace
    // below closes it.
    if (!extraJsonFields.empty())
        fields += ", " + extraJsonFields;
    fields += "}";
    m_Built = std::make_unique<FontTest::BuiltFont>(fields, "", false);
}

std::vector<uint16_t> Utf16(const std::string& text)
{
    // Each char is widened alone, without UTF-8 decoding.
    return std::vector<uint16_t>(text.begin(), text.end());
}
} // namespace TextLayoutTest
