#pragma once
// Rich-text markup: the tags b, i, color, size, material and quad parsed out of a UTF-16 string
// into one FormatChange per opening or closing tag. Markup that does not nest is dropped whole,
// so the string is then drawn with its tags visible. Characters compare by their low byte.

#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

enum FormatChangeFlags : unsigned
{
    kFormatBold = 0x01,
    kFormatItalic = 0x02,
    kFormatColor = 0x04,
    kFormatSize = 0x08,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

// One parsed tag: where its '<' is, how many code units it hides, and what it changes.
struct FormatChange
{
    int position = 0;
    int length = 0; // 0 for a quad's closing record
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0; // pixels; 0 is the font's own size
    int material = 0;
    float quadX = 0.0f, quadY = 0.0f, quadWidth = 1.0f, quadHeight = 1.0f;
    unsigned flags = 0;

    bool IsClosing() const { return (flags & kFormatClosing) != 0; }
};

// Appends the string's records (sizes of size tags times `scale`), then empties the list when the
// tags do not nest.
void ParseRichText(const uint16_t* text, int length, std::vector<FormatChange>& out, float scale);

// The keyword index (0 b, 1 i, 2 color, 3 size, 4 material, 5 quad, 6 x, 7 y, 8 width, 9 height)
// of the tag at `position`, moving position onto the character after the name; -1 and unchanged
// when there is none.
int MatchMarkupTag(const uint16_t* text, int length, int& position, bool& closing);
int MatchQuadAttribute(const uint16_t* text, int length, int& position);
// The value after the '=' at `position` (empty when there is none), position left on the code unit
// that ended it; surrounding quotes are removed.
std::string ReadMarkupValue(const uint16_t* text, int length, int& position, bool stopAtSpace);
// A colour name or "#rgb", "#rgba", "#rrggbb", "#rrggbbaa"; anything else is opaque white.
ColorRGBA32 ParseMarkupColor(const std::string& value);
void ParseQuadAttributes(const uint16_t* text, int length, int& position, FormatChange& change);
bool ValidateMarkupNesting(const std::vector<FormatChange>& changes);
