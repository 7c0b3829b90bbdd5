#pragma once
// Text conversions between UTF-8 and UTF-16, with full validation of the UTF-8 side: overlong
// forms, encoded surrogates, code points past U+10FFFF, stray continuation bytes and cut-off
// sequences are illegal. Both wrappers are lenient towards UTF-16 surrogates that stand alone (they
// become U+FFFD), give the produced length and answer false with length 0 on an illegal source.

#include <cstddef>
#include <cstdint>

// The result codes of the converters under the wrappers.
enum ConversionResult : int
{
    kConversionOK = 0,
    kSourceExhausted = 1, // a sequence is cut off by the end of the input
    kTargetExhausted = 2, // the output is full
    kSourceIllegal = 3,
};

enum ConversionFlags : int
{
    kStrictConversion = 0,
    kLenientConversion = 1,
};

// The converters: consume from *source up to sourceEnd, write from *target up to targetEnd; both
// cursors are left where the conversion stopped.
ConversionResult ConvertUTF8toUTF16Raw(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                       uint16_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8Raw(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                       uint8_t* targetEnd, ConversionFlags flags);

// output holds at least `length` units; outLength gets the units written (0 on failure).
bool ConvertUTF8ToUTF16(const char* bytes, size_t length, uint16_t* output, size_t& outLength);
// output holds at least 4 * `length` bytes; outLength gets the bytes written (0 on failure).
bool ConvertUTF16ToUTF8(const uint16_t* units, size_t length, char* output, size_t& outLength);
