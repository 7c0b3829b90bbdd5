/*
 * Lays out UTF-16 text, with optional rich text markup, into one quad per code unit plus one for
 * the end of the text. Prepare must run before GenerateAll: it parses the markup, has the font
 * provide the characters and sizes the buffers. GenerateAll then moves a pen over the code units,
 * and each handler writes four vertices and advances the pen. Lines are laid out from x = 0 and
 * moved into place only when they end, by Shift, which finds vertices from code unit numbers. Y
 * grows downwards, and the finished lines' heights add up in the pen.
 */
#include "Runtime/TextAndCanvas/TextMeshGenerator.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/TextAndCanvas/Font.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Truncation toward zero after rounding half up (and after the stored correction for negatives).
int RoundedSize(float value)
{
    // 12.4 becomes 12.9 and gives 12; -1.7 becomes about -2.2 and gives -2.
    float v = value + 0.5f;
    if (v < 0.0f)
        v -= 0.99999994f;
    // Converting a NaN or an out-of-range float to int is undefined in C++, so NaN gives 0 and
    // large values saturate. As a float, 2147483647 is rounded up to 2147483648, which is why the
    // test is >= and not >.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int(v);
}

int SaturatingTruncation(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}

// Kerning pairs order by their codes' low bytes taken as signed bytes.
int KerningKey(int code)
{
    // Code 200 gives -56 and so sorts before code 65. Codes that differ only above the low byte
    // share a key: 0x141 counts as 0x41.
    return int(static_cast<signed char>(code & 0xFF));
}

// The order that the binary search in Glyph uses, so the font's kerning pairs have to be sorted by
// it.
bool KerningLess(const KerningPair& a, int first, int second)
{
    if (KerningKey(a.first) != KerningKey(first))
        return KerningKey(a.first) < KerningKey(first);
    return KerningKey(a.second) < KerningKey(second);
}
} // namespace

// A negative length counts as an empty text. The output goes straight into the caller's vertex
// vector, which must outlive the generator's work.
TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int length, Font& font,
                                     const TextMeshGeneratorSettings& settings,
                                     std::vector<UIVertex>& vertices)
    : m_Text(text, text + std::max(length, 0)), m_Font(font), m_Settings(settings), m_Vertices(vertices)
{
    // Size 0 stands for the font's nominal size. Size 13 at scale 1.5 gives 19.5, which rounds to
    // 20 pixels.
    const int size = settings.fontSize != 0 ? settings.fontSize : font.m_FontSize;
    m_PixelSize = RoundedSize(float(size) * settings.scale);
    // The base format of the whole text. It is never popped, so there is always a current format.
    m_FormatStack.push_back(TextFormat{settings.fontStyle, settings.color, m_PixelSize, 0});
}

float TextMeshGenerator::Snap(float v) const
{
    return m_Settings.pixelCorrect ? std::floor(v + 0.5f) : v;
}

// Scales the font's line spacing from its nominal size: with size 16 and spacing 20, size 32 gives
// 40 before the line spacing factor. Size 0 means the nominal size.
float TextMeshGenerator::LineHeightOf(int size) const
{
    float h = size != 0 && m_Font.m_FontSize != 0
                  ? m_Font.m_LineSpacing * float(size) / float(m_Font.m_FontSize)
                  : m_Font.m_LineSpacing;
    return Snap(h * m_Settings.lineSpacing);
}

// How far down a finished line has to move to make room for glyphs larger than the nominal size;
// Shift applies it.
float TextMeshGenerator::LineOffset(float lineHeight) const
{
    if (!m_Font.IsDynamic())
        return lineHeight - m_BaseLineHeight;
    // A font without a size or line spacing has no ascent scale: leave its lines in place rather
    // than move them by a NaN.
    if (m_Font.m_FontSize == 0 || m_Font.m_LineSpacing == 0.0f)
        return 0.0f;
    // Takes the line spacing factor out again to find the font size that belongs to this height,
    // then scales the ascent by the excess. With size 16, spacing 20, ascent 15 and factor 1, a
    // height of 40 means size 32 and an offset of 15 * (2 - 1) = 15.
    const float x = m_Settings.lineSpacing != 0.0f ? lineHeight / m_Settings.lineSpacing : 0.0f;
    const float s = float(m_Font.m_FontSize) * x / m_Font.m_LineSpacing;
    return Snap(m_Font.m_Ascent * (s / float(m_Font.m_FontSize) - 1.0f));
}

bool TextMeshGenerator::Prepare()
{
    const int fullLength = int(m_Text.size());
    if (m_Settings.richText)
        ParseRichText(m_Text.data(), fullLength, m_FormatChanges, m_Settings.scale);

    // Finds the number of materials and the smallest size in use in one pass over the markup. The
    // smallest size sets the base line height, from which a line grows as larger glyphs are
    // placed.
    m_MaterialCount = 1;
    int smallest = std::numeric_limits<int>::max();
    for (FormatChange& change : m_FormatChanges)
    {
        if ((change.flags & kFormatSize) != 0)
        {
            const int pixels =
                change.size != 0 ? SaturatingTruncation(float(change.size) * m_Settings.scale) : m_PixelSize;
            smallest = std::min(smallest, pixels);
        }
        if ((change.flags & (kFormatMaterial | kFormatQuad)) != 0)
        {
            // The unsigned comparison catches negative numbers as well, since they turn into very
            // large ones. Material 0 always exists, so a rejected number falls back to it.
            if (unsigned(change.material) > unsigned(kTextMaxMaterials - 1))
            {
                WarningString(
                    FormatString("Only %d materials are allowed per TextMesh.", kTextMaxMaterials).c_str());
                change.material = 0;
            }
            if (change.material >= m_MaterialCount)
                m_MaterialCount = change.material + 1;
        }
    }
    const int minimumSize = std::min(m_PixelSize, smallest);

    // The font may rebuild its texture and call scripts: none of them may destroy what we use.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    const uint16_t space = 32;
    // The space is requested on its own because the tab width needs its advance even when the text
    // contains no space.
    m_Font.EnsureCharacters(&space, 1, m_PixelSize, unsigned(m_Settings.fontStyle), nullptr);
    const std::vector<FormatChange> changes = m_FormatChanges;
    m_Font.EnsureCharacters(m_Text.data(), fullLength, m_PixelSize, unsigned(m_Settings.fontStyle), &changes);
    SetDisallowDestroyImmediate(wasDisallowed);

    float spaceAdvance = m_Font.GetAdvance(32, m_PixelSize, unsigned(m_Settings.fontStyle));
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // Whole units only: a tab size of 4 with an advance of 4.3 gives 17.2, cut to 17.
    m_TabWidth = SaturatingTruncation(float(m_Settings.tabSize) * spaceAdvance);

    m_BaseLineHeight = LineHeightOf(minimumSize);
    m_LineHeight = m_BaseLineHeight;
    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);

    m_Count = fullLength;
    // Indices are 16 bits wide and there are four vertices per code unit plus four for the end.
    // 16382 code units need 65532 vertices and pass; 16383 would need 65536 and are cut.
    if (4 * int64_t(m_Count) + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Count = kTextMaxCodeUnits;
    }
    // One element more than the text has code units, for the end of the text. The vertex vector
    // only grows, so a longer one from the caller keeps its size.
    m_Heights.assign(size_t(m_Count) + 1, 0.0f);
    m_CursorPositions.resize(size_t(m_Count) + 1);
    m_CharacterWidths.resize(size_t(m_Count) + 1);
    if (m_Vertices.size() < size_t(4 * m_Count + 4))
        m_Vertices.resize(size_t(4 * m_Count + 4));
    m_Written = 0;
    m_NextChange = 0;
    m_LineStart = m_WordStart = 0;
    m_WordStartX = m_WordWidth = 0.0f;
    m_WhitespaceStartX = m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_LineWidth = m_WidestLine = 0.0f;
    // -1 means that no glyph has been placed yet, so the first one gets no kerning.
    m_PreviousGlyph = -1;
    // False when not even one line of the base height fits. GenerateAll starts from this value and
    // can only turn it to false.
    m_Fits = m_BaseLineHeight <= m_Settings.extents.y;
    return m_Fits;
}

// Goes one step past the text and treats its end as a line break, which aligns and measures the
// last line like the others. A false result from a handler ends the layout early.
bool TextMeshGenerator::GenerateAll()
{
    int index = 0;
    for (;;)
    {
        // May move index over markup, even up to m_Count, so the code unit is read only
        // afterwards.
        ApplyFormatChanges(index);
        const uint16_t c = index >= m_Count ? uint16_t(10) : m_Text[size_t(index)];
        // Taken before the handler runs, so a glyph's cursor doesn't include its kerning. Wrapping
        // and alignment move it later through Shift.
        m_CursorPositions[size_t(index)] = Vector2f(m_Pen.x, m_Pen.y);
        switch (c)
        {
        case 9:
            if (!Tab(index))
                return false;
            break;
        case 32:
            Space(index);
            break;
        case 10:
            if (!LineBreak(index))
            {
                // Running out of room on the end of the text itself is no overflow.
                m_Fits = m_Fits && index == m_Count;
                if (!m_Settings.generateOutOfBounds)
                    return m_Fits;
            }
            break;
        default:
            if (!Glyph(index, c))
                return false;
            break;
        }
        if (index >= m_Count)
            break;
        ++index;
    }
    return m_Fits;
}

// Keeps vertex 4 * i belonging to code unit i for code units that draw nothing. Shift and the
// index lists depend on that; with all four corners at the pen the quad has no area.
void TextMeshGenerator::WriteEmptyVertices()
{
    for (int i = 0; i < 4; ++i)
        m_Vertices[size_t(m_Written + i)].position = m_Pen;
    m_Written += 4;
}

void TextMeshGenerator::ApplyFormatChanges(int& index)
{
    // A loop, because tags may follow each other directly. In "a<b>c" the tag at position 1 has
    // length 3, so index goes from 1 to 4 and three empty quads are written.
    while (m_NextChange < m_FormatChanges.size() && m_FormatChanges[m_NextChange].position <= index)
    {
        const FormatChange& change = m_FormatChanges[m_NextChange];
        const int first = index;
        // A tag that reaches past the cut-off ends the text there and changes no format.
        if (int64_t(index) + change.length > m_Count)
        {
            index = m_Count;
            m_Heights[size_t(index)] = m_LineHeight;
            return;
        }
        index += change.length;
        for (int i = first; i < index; ++i)
        {
            WriteEmptyVertices();
            m_Heights[size_t(i)] = m_LineHeight;
        }
        if (change.IsClosing())
        {
            // A closing tag without an opening one leaves the base format in place.
            if (m_FormatStack.size() > 1)
                m_FormatStack.pop_back();
        }
        else
        {
            // An opening tag starts from a copy of the current format and changes just what its
            // flags name. Nested bold and italic therefore combine to style 3, and a closing tag
            // restores the enclosing format.
            TextFormat top = m_FormatStack.back();
            if ((change.flags & kFormatBold) != 0)
                top.style |= 1;
            if ((change.flags & kFormatItalic) != 0)
                top.style |= 2;
            if ((change.flags & kFormatColor) != 0)
                top.color = change.color;
            if ((change.flags & kFormatSize) != 0)
                top.size = change.size;
            if ((change.flags & kFormatMaterial) != 0)
                top.material = change.material;
            // Pushed before PlaceQuad, which reads the quad's size, colour and material from the
            // current format.
            m_FormatStack.push_back(top);
            if ((change.flags & kFormatQuad) != 0)
                PlaceQuad(change, index);
        }
        ++m_NextChange;
    }
    // Records the line height that this code unit's size asks for. Glyph and LargestHeight read it
    // to size the lines, and the room tests after a line break use it too.
    m_Heights[size_t(index)] = LineHeightOf(Current().size);
}

void TextMeshGenerator::PlaceQuad(const FormatChange& change, int index)
{
    // A quad of no height has no width either (and would divide by zero): it is not drawn.
    if (m_Written < 4 || index < 1 || !(change.quadHeight > 0.0f))
        return;
    const int at = m_Written - 4; // the last code unit of the markup carries the quad
    const int s = Current().size != 0 ? Current().size : m_Font.m_FontSize;
    const float ascent = m_Font.m_Ascent;
    // The height is the ascent scaled to the current size, and the width follows from the
    // proportions of the texture rectangle. With ascent 15 and nominal size 16, size 32 gives 30
    // high, and a rectangle twice as wide as high gives 60 wide.
    const float h = m_Font.m_FontSize != 0 ? ascent * float(s) / float(m_Font.m_FontSize) : ascent;
    const float w = h * (change.quadWidth / change.quadHeight);
    if (!std::isfinite(w))
        return;
    const Vector3f p = m_Pen;
    const Vector3f positions[4] = {Vector3f(p.x, p.y + ascent - h, p.z),
                                   Vector3f(p.x + w, p.y + ascent - h, p.z),
                                   Vector3f(p.x + w, p.y + ascent, p.z), Vector3f(p.x, p.y + ascent, p.z)};
    const float uvs[4][2] = {{change.quadX, change.quadY + change.quadHeight},
                             {change.quadX + change.quadWidth, change.quadY + change.quadHeight},
                             {change.quadX + change.quadWidth, change.quadY},
                             {change.quadX, change.quadY}};
    for (int i = 0; i < 4; ++i)
    {
        UIVertex& v = m_Vertices[size_t(at + i)];
        v.position = positions[i];
        v.uv0[0] = uvs[i][0];
        v.uv0[1] = uvs[i][1];
        v.color = Current().color;
    }
    m_Pen.x += Snap(w);
    m_LineWidth = m_Pen.x;
    if (m_LineHeight < w)
        m_LineHeight = w;
    // index already stands behind the markup, so index - 1 is the code unit whose empty vertices
    // were just overwritten.
    const uint16_t b = uint16_t(4 * (index - 1));
    std::vector<uint16_t>& list = m_Indices[Current().material];
    list.insert(list.end(), {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b});
}

void TextMeshGenerator::Space(int index)
{
    WriteEmptyVertices();
    const float a = m_Font.GetAdvance(32, Current().size, unsigned(Current().style));
    m_CharacterWidths[size_t(index)] = a;
    // A width of 0 marks the start of a run of spaces. The start is kept because a wrapped line is
    // aligned by where its visible text ends.
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    m_WhitespaceWidth += a;
    m_WhitespaceCount += 1;
    // Offers a place to wrap: the next word starts after this space. A space itself doesn't wrap a
    // line, even beyond the right edge; the next glyph does.
    m_WordStart = index + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Pen.x + a;
    m_Pen.x += a;
}

// Runs after FinishLine, which still needs the old m_LineStart and m_LineWidth.
void TextMeshGenerator::StartLine(int index)
{
    m_LineHeight = m_BaseLineHeight;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_LineStart = m_WordStart = index + 1;
}

// The line must be aligned and shifted before this, since the pen moves to the top of the next
// line here.
void TextMeshGenerator::FinishLine(int index, float height)
{
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(height);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    m_Pen.y += height;
    (void)index;
}

bool TextMeshGenerator::Tab(int index)
{
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    float nextStop = 0.0f;
    if (m_TabWidth != 0)
    {
        float q = m_Pen.x / float(m_TabWidth);
        if (q < 0.0f)
            q -= 0.99999994f;
        // Tab stops are multiples of the tab width, always beyond the pen: at width 16, a pen at
        // 20 goes to 32, and one at exactly 16 goes to 32 too. The correction above makes negative
        // positions round down, so -8 goes to 0. The 64-bit product can't overflow.
        nextStop = float((int64_t(SaturatingTruncation(q)) + 1) * int64_t(m_TabWidth));
    }
    // A tab whose stop lies beyond the right edge ends the line and has no width of its own. An
    // extent of 0 or less turns wrapping off.
    if (m_Settings.extents.x > 0.0f && nextStop > m_Settings.extents.x)
    {
        WriteEmptyVertices();
        m_CharacterWidths[size_t(index)] = 0.0f;
        const int count = index - m_LineStart + 1;
        AlignLine(m_LineWidth, m_LineStart, count);
        const float dy = LineOffset(m_LineHeight);
        if (dy != 0.0f)
            Shift(0.0f, dy, m_LineStart, true, count);
        FinishLine(index, m_LineHeight);
        // The pen is already at the next line's top, so this asks whether a line of the current
        // size still fits there.
        if (m_Pen.y + m_Heights[size_t(index)] > m_Settings.extents.y)
        {
            m_Fits = false;
            if (!m_Settings.generateOutOfBounds)
                return false;
        }
        StartLine(index);
        return true;
    }
    m_Pen.x = nextStop;
    m_LineWidth = nextStop;
    WriteEmptyVertices();
    m_WordStart = index + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Pen.x;
    return true;
}

bool TextMeshGenerator::LineBreak(int index)
{
    WriteEmptyVertices();
    m_CharacterWidths[size_t(index)] = 0.0f;
    // The count includes the break's own code unit, so that its cursor is aligned with the line.
    const int count = index - m_LineStart + 1;
    // m_LineWidth does not contain spaces still pending at the end of the line, so trailing spaces
    // don't push centred or right-aligned text to the left.
    AlignLine(m_LineWidth, m_LineStart, count);
    const float dy = LineOffset(m_LineHeight);
    if (dy != 0.0f)
        Shift(0.0f, dy, m_LineStart, false, count);
    FinishLine(index, m_LineHeight);
    bool result = true;
    if (m_Pen.y + m_Heights[size_t(index)] > m_Settings.extents.y)
    {
        result = false;
        if (!m_Settings.generateOutOfBounds)
            return false;
    }
    StartLine(index);
    return result;
}

float TextMeshGenerator::LargestHeight(int first, int last) const
{
    // An empty range gives minus infinity, which disappears in the callers' std::max.
    float largest = -std::numeric_limits<float>::infinity();
    for (int i = std::max(first, 0); i <= last && i < int(m_Heights.size()); ++i)
        largest = std::max(largest, m_Heights[size_t(i)]);
    return largest;
}

// Places the glyph at the pen first and checks the width afterwards. If it sticks out, the whole
// current word, this glyph included, moves to a new line.
bool TextMeshGenerator::Glyph(int index, uint16_t c)
{
    const TextFormat format = Current();
    Rectf r, uv;
    bool flipped = false;
    m_Font.GetGlyphRects(c, format.size, unsigned(format.style), r, uv, flipped);
    const float a = Snap(m_Font.GetAdvance(c, format.size, unsigned(format.style)));
    m_CharacterWidths[size_t(index)] = a;
    if (m_Settings.pixelCorrect)
        r = Rectf(Snap(r.x), Snap(r.y), Snap(r.width), Snap(r.height));

    const KerningValues& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_PreviousGlyph != -1)
    {
        auto found = std::lower_bound(kerning.begin(), kerning.end(), 0,
                                      [&](const std::pair<KerningPair, float>& entry, int)
                                      { return KerningLess(entry.first, m_PreviousGlyph, c); });
        // lower_bound gives the first pair not less than the one looked for; this test makes sure
        // that it is the same pair and not a later one.
        if (found != kerning.end() && !(KerningKey(m_PreviousGlyph) < KerningKey(found->first.first) ||
                                        (KerningKey(m_PreviousGlyph) == KerningKey(found->first.first) &&
                                         KerningKey(c) < KerningKey(found->first.second))))
        {
            float k = found->second;
            // Scaled to the pixel size; a font without a nominal size keeps its stored values.
            if (m_PixelSize != 0 && m_Font.m_FontSize != 0)
                k = Snap(k * float(m_PixelSize) / float(m_Font.m_FontSize));
            m_Pen.x += k;
        }
    }

    // The glyph rectangle is measured upwards and the layout runs downwards, so its y values are
    // subtracted from the pen.
    const Vector3f p = m_Pen;
    const Vector3f positions[4] = {Vector3f(p.x + r.x, p.y - r.y, p.z),
                                   Vector3f(p.x + r.x + r.width, p.y - r.y, p.z),
                                   Vector3f(p.x + r.x + r.width, p.y - (r.y + r.height), p.z),
                                   Vector3f(p.x + r.x, p.y - (r.y + r.height), p.z)};
    float uvs[4][2] = {
        {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
    // Exchanging two opposite corners transposes the texture mapping of the quad.
    if (flipped)
    {
        std::swap(uvs[0][0], uvs[2][0]);
        std::swap(uvs[0][1], uvs[2][1]);
    }
    for (int i = 0; i < 4; ++i)
    {
        UIVertex& v = m_Vertices[size_t(m_Written + i)];
        v.position = positions[i];
        v.uv0[0] = uvs[i][0];
        v.uv0[1] = uvs[i][1];
        v.color = format.color;
    }
    m_Written += 4;
    const uint16_t b = uint16_t(4 * index);
    std::vector<uint16_t>& list = m_Indices[format.material];
    list.insert(list.end(), {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b});

    // The line takes the height of its tallest glyph so far.
    m_LineHeight = std::max(m_LineHeight, m_Heights[size_t(index)]);

    if (m_Settings.extents.x > 0.0f && m_Pen.x + a > m_Settings.extents.x)
    {
        if (m_WordStart == m_LineStart)
        {
            // No word boundary on this line: break before this glyph.
            m_WordStart = index;
            m_WordWidth = 0.0f;
            m_WhitespaceStartX = m_WordStartX = m_Pen.x;
        }
        float finished = m_WordStart > m_LineStart ? LargestHeight(m_LineStart, m_WordStart - 1)
                                                   : m_Heights[size_t(m_LineStart)];
        const float newLineHeight = std::max(m_BaseLineHeight, LargestHeight(m_WordStart, index));
        bool truncate = false;
        if (m_Pen.y + finished + newLineHeight > m_Settings.extents.y)
        {
            m_Fits = false;
            if (!m_Settings.generateOutOfBounds)
            {
                // With no room for another line the begun word stays on this one, so its heights
                // count as well. The range is empty when the word starts at this glyph.
                finished = std::max(finished, LargestHeight(m_WordStart, index - 1));
                truncate = true;
            }
        }
        const float dy = LineOffset(finished);
        if (dy != 0.0f)
        {
            // A wrapped word is left out of this offset, because it gets that of its own line when
            // that line ends.
            const int end = truncate ? index : m_WordStart;
            Shift(0.0f, dy, m_LineStart, true, end - m_LineStart);
        }
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(finished);
        if (truncate)
        {
            m_Written -= 4;
            AlignLine(m_Pen.x - m_WhitespaceWidth, m_LineStart, index - m_LineStart - m_WhitespaceCount);
            m_WidestLine = std::max(m_WidestLine, m_Pen.x);
            m_Pen.y += finished;
            return false;
        }
        AlignLine(m_WhitespaceStartX, m_LineStart, m_WordStart - m_LineStart);
        m_WidestLine = std::max(m_WidestLine, m_WordStartX);
        m_Pen.y += finished;
        // Moves the word to the start of the next line, with its cursors. Take width 50, advances
        // of 10 and "aaa bbb": the second b ends at 60, the word starts at 40, so its two glyphs
        // move from 40 and 50 to 0 and 10. The pen follows to 10 and then advances to 20.
        Shift(-m_WordStartX, finished, m_WordStart, true, index - m_WordStart + 1);
        m_Pen.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        // Word and line now start together, so if this word overflows again it is broken inside.
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
        m_LineHeight = newLineHeight;
    }

    m_WordWidth += a;
    m_Pen.x += a;
    // Pending spaces join the line's width only now that a glyph follows them.
    m_LineWidth += a + m_WhitespaceWidth;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_PreviousGlyph = c;
    return true;
}

// Moves a run of code units by turning their numbers into vertex numbers, four for each. The end
// is clamped to the buffers, and an empty or negative range does nothing.
void TextMeshGenerator::Shift(float dx, float dy, int firstCodeUnit, bool withCursors, int count)
{
    if (count <= 0 || firstCodeUnit < 0)
        return;
    const size_t firstVertex = size_t(firstCodeUnit) * 4;
    const size_t endVertex = std::min(firstVertex + size_t(count) * 4, m_Vertices.size());
    for (size_t i = firstVertex; i < endVertex; ++i)
    {
        m_Vertices[i].position.x += dx;
        m_Vertices[i].position.y += dy;
    }
    if (!withCursors)
        return;
    const size_t endCursor = std::min(size_t(firstCodeUnit) + size_t(count), m_CursorPositions.size());
    for (size_t i = size_t(firstCodeUnit); i < endCursor; ++i)
    {
        m_CursorPositions[i].x += dx;
        m_CursorPositions[i].y += dy;
    }
}

void TextMeshGenerator::AlignLine(float width, int firstCodeUnit, int count)
{
    float dx = 0.0f;
    if (m_Settings.alignment == 1)
        dx = Snap(-width * 0.5f);
    else if (m_Settings.alignment == 2)
        dx = -width;
    else
        return;
    Shift(dx, 0.0f, firstCodeUnit, true, count);
}

// Valid after GenerateAll, when the pen's y is the sum of the finished lines' heights. The x
// matches what AlignLine did: 0 for left, -30 for a centred width of 60 and -60 for a
// right-aligned one.
Rectf TextMeshGenerator::GetBounds() const
{
    const float w = Snap(m_WidestLine);
    const float height = m_Pen.y;
    switch (m_Settings.alignment)
    {
    case 0:
        return Rectf(0.0f, 0.0f, w, height);
    case 1:
        if (m_Settings.pixelCorrect)
            return Rectf(-std::floor(w * 0.5f + 0.5f), 0.0f, std::floor(w + 0.5f), height);
        return Rectf(-w * 0.5f, 0.0f, w, height);
    case 2:
        return Rectf(-w, 0.0f, w, height);
    default:
        return Rectf(0.0f, 0.0f, 0.0f, height);
    }
}
