/*
 * Lays out a text for a script's text generator and converts the result to y-up coordinates around
 * the rectangle's pivot. Populate runs a TextMeshGenerator over m_Vertices, once for a fixed size
 * or repeatedly while best fit searches for one. The last generator then supplies bounds, cursors
 * and lines, which are shifted by the same offset as the vertices. The array must be at full size
 * before each layout and is cut to the used count only at the end.
 */
#include "Runtime/TextAndCanvas/NativeTextGenerator.h"

#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
void (*s_LayoutObserver)(int pixelSize, float scale) = nullptr;

void SizeVertexArray(std::vector<UIVertex>& vertices, int utf8Length)
{
    // Four vertices for each UTF-8 byte and four more, so 3 bytes give 16; a negative length
    // counts as 0. Only records added by the resize take the default vertex.
    vertices.resize(size_t(4) * size_t(std::max(utf8Length, 0)) + 4, DefaultUIVertex());
}
} // namespace

UIVertex DefaultUIVertex()
{
    // The braces zero whatever is not set below, including the middle two tangent components.
    UIVertex v{};
    v.position = Vector3f(0.0f, 0.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.tangent[0] = 1.0f;
    v.tangent[3] = -1.0f;
    return v;
}

void SetTextGeneratorLayoutObserverForTests(void (*observer)(int pixelSize, float scale))
{
    s_LayoutObserver = observer;
}

bool NativeTextGenerator::Populate(const uint16_t* text, int length, int utf8Length, Font* font,
                                   const TextGenerationRequest& request)
{
    // Cleared before the font check, so a null font reports invalid although the previous results
    // are still held.
    m_Valid = false;
    if (font == nullptr)
        return false;

    // A maximum below the minimum is raised to it, so the search never starts with crossed bounds.
    const int maxSize = std::max(request.resizeTextMaxSize, request.resizeTextMinSize);
    const int column = request.anchor >= 0 && request.anchor <= 8 ? request.anchor % 3 : 0;
    Vector2f extents = request.extents;
    // Overflow lifts the limit for the layout only; request.extents stays as given for the results
    // further down.
    if (request.verticalOverflow == 1)
        extents.y = kTextUnlimitedExtent;
    if (request.horizontalOverflow == 1)
        extents.x = kTextUnlimitedExtent;
    int size = request.fontSize != 0 ? request.fontSize : font->m_FontSize;
    if (request.resizeTextForBestFit)
    {
        // The minimum is applied last. A font size of 0 has already been replaced by the font's
        // own size.
        size = std::min(size, maxSize);
        size = std::max(size, request.resizeTextMinSize);
    }

    SizeVertexArray(m_Vertices, utf8Length);

    // Best fit is a binary search. With bounds 10 to 40 and size 20: 20 fits, so 30 is tried; 30
    // fails, then 25 fits, 27 fails and 26 fits. The bounds now meet at 26, and done allows one
    // last layout at that size.
    int low = request.resizeTextMinSize, high = maxSize, best = size, current = size;
    bool done = false;
    float scale = 1.0f;
    TextMeshGeneratorSettings settings;
    settings.color = request.color;
    settings.fontSize = size;
    settings.extents = extents;
    settings.richText = request.richText;
    settings.fontStyle = request.style;
    settings.lineSpacing = request.lineSpacing;
    settings.alignment = column;
    settings.tabSize = 4;
    settings.pixelCorrect = true;
    settings.generateOutOfBounds = request.generateOutOfBounds;

    std::unique_ptr<TextMeshGenerator> generator;
    for (;;)
    {
        settings.scale = scale;
        // Each try needs a new generator, since scale is part of its settings. The font size stays
        // at the starting size and only the ratio to it changes.
        generator = std::make_unique<TextMeshGenerator>(text, length, *font, settings, m_Vertices);
        if (s_LayoutObserver != nullptr)
            s_LayoutObserver(generator->GetPixelSize(), scale);
        bool fits = generator->Prepare();
        if (fits)
            fits = generator->GenerateAll();
        // Leaving here, after a layout, makes the kept generator and m_Vertices belong to the size
        // reported as current.
        if (!request.resizeTextForBestFit || done)
            break;
        if (fits)
        {
            low = current;
            best = current;
        }
        else
            high = current - 1;
        if (high < low)
            low = high = request.resizeTextMinSize;
        // The half difference rounded up (in double: a float sum would round 7.99999994 to 8).
        const double half = double(high - low) * 0.5;
        // Rounding up keeps the search moving: with bounds 25 and 26 the step is 1, while a step
        // of 0 would try 25 again.
        const int step = half >= 0.0 ? int(half + 0.99999994) : int(half);
        current = high != low ? low + step : best;
        done = high == low;
        // Size 0 (no size anywhere) has no ratio: the layout keeps scale 1 instead of a NaN.
        scale = size != 0 ? float(current) / float(size) : 1.0f;
        SizeVertexArray(m_Vertices, utf8Length);
    }

    m_FontSizeUsedForBestFit = current;
    int anchor = request.anchor;
    // If a line is taller than the rectangle, middle and bottom anchors become the top one of the
    // same column: 7 becomes 1.
    if (generator->GetLineHeight() > extents.y && anchor >= 3 && anchor <= 8)
        anchor = anchor % 3;
    const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    const int anchorColumn = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;

    const Rectf bounds = generator->GetBounds();
    m_ExtentsWidth =
        request.horizontalOverflow != 1 || !request.updateBounds ? request.extents.x : bounds.width;
    m_ExtentsHeight =
        request.verticalOverflow != 1 || !request.updateBounds ? request.extents.y : bounds.height;

    float x = 0.0f;
    if (anchorColumn == 1)
        x = std::floor(m_ExtentsWidth * 0.5f + 0.5f);
    else if (anchorColumn == 2)
        x = std::floor(m_ExtentsWidth + 0.5f);
    // Moves the origin to the pivot: a left anchor in a width of 100 with pivot 0.5 gives -50.
    const float ox = x - request.pivot.x * m_ExtentsWidth;
    float y = 0.0f;
    if (row == 1)
        y = std::floor((m_ExtentsHeight - bounds.height) * 0.5f + 0.5f);
    else if (row == 2)
        y = std::floor(m_ExtentsHeight - bounds.height + 0.5f);
    // The layout's y runs downward, so the pivot is measured from the top. With height 40, pivot
    // 0.5 and a top anchor, oy is -20, and the negation below puts a vertex at y 0 at +20, the
    // upper edge.
    const float oy = y - (1.0f - request.pivot.y) * m_ExtentsHeight;

    for (UIVertex& v : m_Vertices)
    {
        v.position.x += ox;
        v.position.y = -(v.position.y + oy);
    }
    const std::vector<Vector2f>& cursors = generator->GetCursorPositions();
    const std::vector<float>& widths = generator->GetCharacterWidths();
    m_Characters.resize(cursors.size());
    for (size_t i = 0; i < cursors.size(); ++i)
    {
        m_Characters[i].cursorPos = Vector2f(cursors[i].x + ox, -(cursors[i].y + oy));
        m_Characters[i].charWidth = widths[i];
    }
    const std::vector<int>& starts = generator->GetLineStarts();
    const std::vector<float>& heights = generator->GetLineHeights();
    m_Lines.resize(starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
    {
        m_Lines[i].startCharIdx = starts[i];
        const float h = heights[i];
        // Converting a float outside the int range is undefined, so both ends are clamped first.
        // The upper constant rounds to 2147483648 as a float, so that value is caught too. Other
        // heights lose their fraction: 18.7 becomes 18.
        m_Lines[i].height = h >= 2147483647.0f    ? 2147483647
                            : h <= -2147483648.0f ? (-2147483647 - 1)
                                                  : int(h);
    }
    m_VertexCount = generator->GetVertexCount();
    // Drops the unused records behind the generated ones; the next population grows the array
    // again.
    m_Vertices.resize(size_t(m_VertexCount));
    m_Valid = true;
    return m_Valid;
}
