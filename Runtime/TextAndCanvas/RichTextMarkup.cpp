#include "Runtime/TextAndCanvas/RichTextMarkup.h"

#include "Runtime/PlatformServices/StringUtility.h"

#include <cmath>
#include <cstdio>

namespace
{
const char* const kKeywords[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int kKeywordCount = 10;
constexpr int kQuadKeyword = 5;

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};
const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

char LowByte(uint16_t unit)
{
    return char(unit & 0xFF);
}

char Lowered(uint16_t unit)
{
    const char c = LowByte(unit);
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether the keyword's letters stand at `at`; `after` is where the name ends.
bool KeywordAt(const uint16_t* text, int length, int at, const char* keyword, int& after)
{
    int i = at;
    for (const char* k = keyword; *k != '\0'; ++k, ++i)
    {
        if (i >= length || Lowered(text[i]) != *k)
            return false;
    }
    after = i;
    return true;
}

int HexValue(unsigned char c)
{
    if (c <= '9')
        return int(c) - 48;
    if (c <= 'Z')
        return int(c) - 55;
    return int(c) - 87;
}

// The value as a decimal integer: leading digits, 0 without any, saturating at the int range.
int MarkupInt(const std::string& value)
{
    return StringToInt(value.c_str());
}

// Saturating float-to-int truncation (NaN gives 0).
int SaturatingInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}
} // namespace

int MatchMarkupTag(const uint16_t* text, int length, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return -1;
    closing = text[p + 1] == '/';
    const int nameStart = closing ? p + 2 : p + 1;
    for (int k = 0; k < kKeywordCount; ++k)
    {
        int after = 0;
        if (!KeywordAt(text, length, nameStart, kKeywords[k], after) || after >= length)
            continue;
        const char next = LowByte(text[after]);
        if ((next == '=' && !closing) || (next == ' ' && k == kQuadKeyword) || next == '>')
        {
            position = after;
            return k;
        }
    }
    return -1;
}

int MatchQuadAttribute(const uint16_t* text, int length, int& position)
{
    for (int k = 0; k < kKeywordCount; ++k)
    {
        int after = 0;
        if (KeywordAt(text, length, position, kKeywords[k], after) && after < length &&
            LowByte(text[after]) == '=')
        {
            position = after;
            return k;
        }
    }
    return -1;
}

std::string ReadMarkupValue(const uint16_t* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    if (position >= length || LowByte(text[position]) != '=')
        return value;
    ++position;
    while (position < length && LowByte(text[position]) != '>' &&
           !(stopAtSpace && LowByte(text[position]) == ' '))
        value.push_back(LowByte(text[position++]));
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseMarkupColor(const std::string& value)
{
    ColorRGBA32 result(255, 255, 255, 255);
    if (value.empty() || value[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (StrICmp(value.c_str(), named.name) == 0)
                return named.color;
        }
        return result;
    }
    std::string hex = value;
    if (hex.size() == 4 || hex.size() == 5)
    {
        std::string expanded = "#";
        for (size_t i = 1; i < hex.size(); ++i)
            expanded.append(2, hex[i]);
        hex = expanded;
    }
    if (hex.size() != 7 && hex.size() != 9)
        return result;
    uint8_t* bytes[4] = {&result.r, &result.g, &result.b, &result.a};
    for (size_t i = 0; 1 + 2 * i + 1 < hex.size(); ++i)
    {
        const int high = HexValue(static_cast<unsigned char>(hex[1 + 2 * i]));
        const int low = HexValue(static_cast<unsigned char>(hex[2 + 2 * i]));
        *bytes[i] = uint8_t(((high * 16) & 0xFF) | low);
    }
    return result;
}

void ParseQuadAttributes(const uint16_t* text, int length, int& position, FormatChange& change)
{
    while (position < length && LowByte(text[position]) != '>')
    {
        const int k = MatchQuadAttribute(text, length, position);
        switch (k)
        {
        case -1:
            ++position;
            break;
        case 2:
            change.flags |= kFormatColor;
            change.color = ParseMarkupColor(ReadMarkupValue(text, length, position, true));
            break;
        case 3:
            change.flags |= kFormatSize;
            change.size = MarkupInt(ReadMarkupValue(text, length, position, true));
            break;
        case 4:
            change.flags |= kFormatMaterial;
            change.material = MarkupInt(ReadMarkupValue(text, length, position, true));
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        {
            float* fields[] = {&change.quadX, &change.quadY, &change.quadWidth, &change.quadHeight};
            const std::string value = ReadMarkupValue(text, length, position, true);
            float read = 0.0f;
            if (std::sscanf(value.c_str(), "%f", &read) == 1)
                *fields[k - 6] = read;
            break;
        }
        default: // b, i and quad name no attribute: the '=' is skipped next time round
            break;
        }
    }
}

bool ValidateMarkupNesting(const std::vector<FormatChange>& changes)
{
    std::vector<unsigned> open;
    for (const FormatChange& change : changes)
    {
        if (!change.IsClosing())
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~unsigned(kFormatClosing)))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseRichText(const uint16_t* text, int length, std::vector<FormatChange>& out, float scale)
{
    int p = 0;
    while (p < length)
    {
        const int start = p;
        bool closing = false;
        const int k = MatchMarkupTag(text, length, p, closing);
        if (k == -1)
        {
            ++p;
            continue;
        }
        FormatChange change;
        change.position = start;
        change.flags = kFormatClosing;
        if (k <= kQuadKeyword)
            change.flags = (1u << k) | (closing ? unsigned(kFormatClosing) : 0u);
        if (!closing)
        {
            switch (k)
            {
            case 2:
                change.color = ParseMarkupColor(ReadMarkupValue(text, length, p, false));
                break;
            case 3:
                // Saturates: a size beyond the int range ends in the font's texture error, not in
                // an undefined conversion.
                change.size = SaturatingInt(
                    std::floor(float(MarkupInt(ReadMarkupValue(text, length, p, false))) * scale + 0.5f));
                break;
            case 4:
                change.material = MarkupInt(ReadMarkupValue(text, length, p, false));
                break;
            case kQuadKeyword:
                ParseQuadAttributes(text, length, p, change);
                break;
            default:
                break;
            }
        }
        change.length = p - start + 1;
        out.push_back(change);
        if (k == kQuadKeyword && !closing)
        {
            FormatChange closer = change;
            closer.length = 0;
            closer.flags |= kFormatClosing;
            out.push_back(closer);
        }
        ++p;
    }
    if (!ValidateMarkupNesting(out))
        out.clear();
}
