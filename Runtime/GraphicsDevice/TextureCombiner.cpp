/*
 * Unpacks a combiner word with shifts and masks: 0x01050104 gives operation 1, source 1 with
 * operand 1, source 0 with operand 1, and scale 1.
 */
#include "Runtime/GraphicsDevice/TextureCombiner.h"

DecodedTextureCombiner DecodeTextureCombiner(uint32_t word)
{
    DecodedTextureCombiner out;
    out.sources[1] = int32_t(word & 3u);
    out.operands[1] = int32_t((word >> 2) & 0x3Fu);
    out.sources[0] = int32_t((word >> 16) & 3u);
    out.operands[0] = int32_t((word >> 18) & 0x3Fu);
    out.scale = int32_t(word >> 24);
    if (word & 0x8000u)
    {
        out.sources[2] = int32_t((word >> 8) & 3u);
        // the parser keeps the one-minus flag of the lerp source at bit 11
        out.operands[2] = int32_t(((word >> 11) & 3u) << 1) | 1;
        out.operation = (word & 0x6000u) ? kCombinerMultiplyAdd : kCombinerLerp;
    }
    else
    {
        // Bit 15 is clear here, so the operation stays below 128.
        out.operation = int32_t((word >> 8) & 0xFFu);
    }
    return out;
}
