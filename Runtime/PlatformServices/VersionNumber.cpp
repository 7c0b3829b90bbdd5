#include "Runtime/PlatformServices/VersionNumber.h"

namespace
{
// A character where a digit belongs but none stands counts as 0.
uint32_t DigitValue(char c)
{
    return (c >= '0' && c <= '9') ? uint32_t(c - '0') : 0u;
}

uint32_t StageCode(char c)
{
    switch (c)
    {
    case 'd':
    case 'D':
        return 2;
    case 'a':
    case 'A':
        return 4;
    case 'b':
    case 'B':
        return 6;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 8;
    case 'p':
    case 'P':
        return 10;
    default:
        return 0;
    }
}

constexpr uint32_t kFinalStage = 8;
} // namespace

uint32_t ParseVersionNumber(std::string_view text)
{
    if (text.empty())
        return 0;

    size_t i = 0;
    const auto at = [&](size_t index) { return index < text.size() ? text[index] : '\0'; };

    uint32_t major = DigitValue(at(i++));
    // Two-digit majors start 10 to 18; a second digit 9 was never a major version.
    if (at(i) >= '0' && at(i) <= '8')
        major = major * 10 + DigitValue(at(i++));

    uint32_t parts[2] = {0, 0}; // minor, fix
    uint32_t stage = kFinalStage;
    uint32_t build = 0;
    bool stopped = false;
    for (uint32_t& part : parts)
    {
        if (at(i) == '.')
        {
            ++i;
            if (i >= text.size())
            {
                stopped = true;
                break;
            }
            part = DigitValue(at(i++));
        }
    }

    if (!stopped && i < text.size())
    {
        stage = StageCode(text[i++]);
        for (int digits = 0; digits < 3 && at(i) >= '0' && at(i) <= '9'; ++digits)
            build = build * 10 + DigitValue(at(i++));
    }

    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (parts[0] % 10) << 20 | (parts[1] % 10) << 16 |
           (stage & 0xF) << 12 | ((build / 100) % 10) << 8 | ((build / 10) % 10) << 4 | (build % 10);
}
