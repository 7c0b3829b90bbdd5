/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each raw converter works on
 * local cursors, moves past a code point once its output is written, and stores the cursors back
 * on exit, so a stop leaves the source at the start of the sequence that could not be handled. The
 * two wrappers run them leniently over a whole buffer and turn any result but kConversionOK into
 * false. Nothing is kept between calls, and a failed call may already have written part of the
 * output.
 */
#include "Runtime/PlayerAndLoading/Utf8.h"

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateHighEnd = 0xDBFF;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

// Trailing bytes after a lead byte (lead bytes 0xF8 and up are rejected before this is used).
int TrailingBytes(uint8_t lead)
{
    // ASCII and continuation bytes both give 0; IsLegalUtf8 then refuses the continuation bytes,
    // which cannot start a sequence.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    return 3;
}

// One whole sequence of length n: the ranges of the second byte are what rule out overlong forms,
// surrogates and code points past U+10FFFF.
bool IsLegalUtf8(const uint8_t* s, int n)
{
    // The caller has checked that n bytes are readable.
    const uint8_t lead = s[0];
    for (int i = n - 1; i >= 1; --i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    if (n >= 2)
    {
        const uint8_t second = s[1];
        switch (lead)
        {
        // E0 80 AF would be an overlong 0x2F, ED A0 80 would be the surrogate 0xD800 and F4 90 80
        // 80 would be 0x110000; each fails on its second byte.
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second > 0x8F) return false; break;
        default: break;
        }
    }
    // C0 and C1 could encode only values below 0x80, so they are refused along with stray
    // continuation bytes.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    return lead <= 0xF4;
}
} // namespace

ConversionResult ConvertUTF8toUTF16Raw(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                       uint16_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = kConversionOK;
    const uint8_t* s = *source;
    uint16_t* t = *target;
    while (s < sourceEnd)
    {
        const int extra = TrailingBytes(*s);
        // Comes before the legality test, which reads all the bytes. With E2 82 left, extra is 2
        // and so is the remainder, so the sequence counts as cut off.
        if (extra >= sourceEnd - s)
        {
            result = kSourceExhausted;
            break;
        }
        // Malformed UTF-8 stops the conversion whatever the flags say.
        if (!IsLegalUtf8(s, extra + 1))
        {
            result = kSourceIllegal;
            break;
        }
        uint32_t ch = 0;
        // The loop adds whole bytes, marker bits included; the offset for the length removes all
        // the markers at once. For C3 A9 the sum is 0x30C0 + 0xA9 = 0x3169, less 0x3080 gives
        // 0xE9.
        static constexpr uint32_t kOffsets[4] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u};
        for (int i = 0; i <= extra; ++i)
        {
            ch = (ch << 6) + s[i];
        }
        ch -= kOffsets[extra];
        if (t >= targetEnd)
        {
            result = kTargetExhausted;
            break;
        }
        if (ch <= kMaxBmp)
        {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd)
            {
                if (flags == kStrictConversion)
                {
                    result = kSourceIllegal;
                    break;
                }
                *t++ = uint16_t(kReplacementCharacter);
            }
            else
                *t++ = uint16_t(ch);
        }
        else
        {
            if (ch > kMaxLegalUtf32)
            {
                result = kSourceIllegal;
                break;
            }
            // A pair needs two free units; half a pair is never written.
            if (t + 1 >= targetEnd)
            {
                result = kTargetExhausted;
                break;
            }
            // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten 0x200
            // give 0xDE00.
            ch -= 0x10000u;
            *t++ = uint16_t((ch >> 10) + kSurrogateHighStart);
            *t++ = uint16_t((ch & 0x3FFu) + kSurrogateLowStart);
        }
        s += extra + 1;
    }
    *source = s;
    *target = t;
    return result;
}

ConversionResult ConvertUTF16toUTF8Raw(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                       uint8_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = kConversionOK;
    const uint16_t* s = *source;
    uint8_t* t = *target;
    while (s < sourceEnd)
    {
        // Kept so that every early stop can put s back on the first unit of the code point.
        const uint16_t* start = s;
        uint32_t ch = *s++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (s < sourceEnd)
            {
                // Only peeked at: if it is not a low surrogate it stays unread and is converted by
                // itself in the next round, so D800 0041 gives EF BF BD 41 in lenient mode.
                const uint32_t low = *s;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000u;
                    ++s;
                }
                else if (flags == kStrictConversion)
                {
                    s = start;
                    result = kSourceIllegal;
                    break;
                }
                else
                    ch = kReplacementCharacter; // never write a lone surrogate as UTF-8
            }
            else
            {
                // In both modes a high surrogate as the very last unit is reported as exhausted
                // input, not replaced.
                s = start;
                result = kSourceExhausted;
                break;
            }
        }
        else if (ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            if (flags == kStrictConversion)
            {
                s = start;
                result = kSourceIllegal;
                break;
            }
            ch = kReplacementCharacter;
        }
        int bytes = 1;
        if (ch < 0x80)
            bytes = 1;
        else if (ch < 0x800)
            bytes = 2;
        else if (ch < 0x10000)
            bytes = 3;
        else
            bytes = 4;
        // Checked before the first byte goes out, so no partial sequence is left in the target.
        if (targetEnd - t < bytes)
        {
            s = start;
            result = kTargetExhausted;
            break;
        }
        static constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Filled from the back, six bits a byte. 0x20AC gives AC, then 82, and the remaining 2
        // joins the mark 0xE0 as E2.
        for (int i = bytes - 1; i >= 1; --i)
        {
            t[i] = uint8_t((ch | 0x80u) & 0xBFu);
            ch >>= 6;
        }
        t[0] = uint8_t(ch | kFirstByteMark[bytes]);
        t += bytes;
    }
    *source = s;
    *target = t;
    return result;
}

// One unit per input byte is enough room: sequences of one to three bytes give one unit and those
// of four bytes give two.
bool ConvertUTF8ToUTF16(const char* bytes, size_t length, uint16_t* output, size_t& outLength)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    uint16_t* target = output;
    const ConversionResult result =
        ConvertUTF8toUTF16Raw(&source, source + length, &target, output + length, kLenientConversion);
    if (result != kConversionOK)
    {
        outLength = 0;
        return false;
    }
    outLength = size_t(target - output);
    return true;
}

// A single unit needs at most three bytes and a pair four, so the output bound of 4 * length
// cannot be reached early.
bool ConvertUTF16ToUTF8(const uint16_t* units, size_t length, char* output, size_t& outLength)
{
    const uint16_t* source = units;
    uint8_t* begin = reinterpret_cast<uint8_t*>(output);
    uint8_t* target = begin;
    const ConversionResult result =
        ConvertUTF16toUTF8Raw(&source, units + length, &target, begin + 4 * length, kLenientConversion);
    if (result != kConversionOK)
    {
        outLength = 0;
        return false;
    }
    outLength = size_t(target - begin);
    return true;
}
