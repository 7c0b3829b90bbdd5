#pragma once
// The native side of the scripts' text generator: one per script generator, holding the results of
// its last population in script space (y up, anchored in the given rectangle). Population runs the
// text mesh generator, repeatedly when best fit searches the size. Main thread, inside internal
// calls.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/TextAndCanvas/CanvasRenderData.h"

#include <cstdint>
#include <vector>

class Font;

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "character records cross to the scripts as 12 bytes");

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};
static_assert(sizeof(UILineInfo) == 8, "line records cross to the scripts as 8 bytes");

struct TextGenerationRequest
{
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;
    float lineSpacing = 1.0f;
    int style = 0;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 0;
    int resizeTextMaxSize = 0;
    int verticalOverflow = 0;   // 1: overflow (no height limit)
    int horizontalOverflow = 0; // 1: overflow (no wrap)
    bool updateBounds = false;
    int anchor = 0;
    Vector2f extents{0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    bool generateOutOfBounds = false;
};

// The default vertex every new record of the vertex array takes.
UIVertex DefaultUIVertex();

class NativeTextGenerator
{
public:
    // Lays out `text` (UTF-16; `utf8Length` sizes the vertex array as the stored form does) and
    // returns valid. A null font generates nothing and leaves every result as it was.
    bool Populate(const uint16_t* text, int length, int utf8Length, Font* font,
                  const TextGenerationRequest& request);

    bool IsValid() const { return m_Valid; }
    float GetExtentsWidth() const { return m_ExtentsWidth; }
    float GetExtentsHeight() const { return m_ExtentsHeight; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }
    const std::vector<UIVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<UICharInfo>& GetCharacters() const { return m_Characters; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_ExtentsWidth = 0.0f;
    float m_ExtentsHeight = 0.0f;
    int m_VertexCount = 0;
    int m_FontSizeUsedForBestFit = 0;
};

// Tests: told the pixel size of every layout a population runs (null: nobody).
void SetTextGeneratorLayoutObserverForTests(void (*observer)(int pixelSize, float scale));
