#pragma once
// TMPro.FontStyles: the kit's style flags, with the values of the text generator's FontStyle (Bold
// and Italic together are BoldAndItalic).

#include <cstdint>

namespace TMPro
{
enum class FontStyles : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
};
void RegisterManagedClass(FontStyles*);
} // namespace TMPro
