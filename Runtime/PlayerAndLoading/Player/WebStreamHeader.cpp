/*
 * Turns the first bytes of a download into a WebStreamHeader by moving one cursor through readers
 * that check bounds and do not advance on failure. No position is kept between calls: after a
 * need-more result the caller parses again from the first byte with a longer buffer. Fields read
 * before a failure stay written, so the header is complete only on a parsed result. The SHA-1
 * helper stands apart from the parsing.
 */
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"

#include <cstring>
#include <openssl/sha.h>

bool WebStreamReadCString(const uint8_t*& cursor, const uint8_t* end, std::string* out)
{
    if (cursor >= end)
        return false;
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    if (out != nullptr)
        out->assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return true;
}

bool WebStreamReadUInt32(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    if (cursor > end || end - cursor < 4)
        return false;
    // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would
    // overflow a signed int. Bytes 00 00 01 2C give 300.
    value = (uint32_t(cursor[0]) << 24) | (uint32_t(cursor[1]) << 16) | (uint32_t(cursor[2]) << 8) | uint32_t(cursor[3]);
    cursor += 4;
    return true;
}

WebStreamHeaderResult WebStreamHeaderParse(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    const uint8_t* cursor = begin;
    std::string signature;
    if (!WebStreamReadCString(cursor, end, &signature))
        return kWebStreamHeaderNeedMore;
    // The signature is judged only once its NUL has arrived; until then any bytes count as too
    // short.
    if (signature != "OrvexWeb" && signature != "OrvexRaw")
        return kWebStreamHeaderInvalid;
    header.compressed = signature == "OrvexWeb";

    if (!WebStreamReadUInt32(cursor, end, header.version) ||
        !WebStreamReadCString(cursor, end, &header.engineVersion) ||
        !WebStreamReadCString(cursor, end, &header.engineRevision) ||
        !WebStreamReadUInt32(cursor, end, header.minimumStreamedBytes) ||
        !WebStreamReadUInt32(cursor, end, header.headerSize))
        return kWebStreamHeaderNeedMore;
    if (static_cast<uint64_t>(end - begin) < header.headerSize)
        return kWebStreamHeaderNeedMore;

    uint32_t levelCount = 0;
    if (!WebStreamReadUInt32(cursor, end, header.levelsBeforeStreaming) || !WebStreamReadUInt32(cursor, end, levelCount))
        return kWebStreamHeaderNeedMore;
    if (header.levelsBeforeStreaming > levelCount)
        return kWebStreamHeaderInvalid;
    // The pairs must fit inside the header the stream claims: a huge count in a small header is
    // refused before anything is sized by it.
    const uint64_t tableBytes = uint64_t(levelCount) * 8;
    // The product is 64-bit because a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
    // pass. Three levels need 24 bytes.
    if (tableBytes > static_cast<uint64_t>(end - cursor) ||
        uint64_t(cursor - begin) + tableBytes > header.headerSize)
        return kWebStreamHeaderInvalid;
    header.levels.resize(levelCount);
    for (WebStreamLevel& level : header.levels)
    {
        // These reads cannot fail, since the check above covered the whole table, so their results
        // are ignored.
        WebStreamReadUInt32(cursor, end, level.compressedEnd);
        WebStreamReadUInt32(cursor, end, level.uncompressedEnd);
    }

    header.completeFileSize = 0;
    if (header.version >= 2)
    {
        if (!WebStreamReadUInt32(cursor, end, header.completeFileSize))
            return kWebStreamHeaderNeedMore;
        // Read only to require its four bytes; the value is dropped.
        uint32_t reserved = 0;
        if (header.version >= 3 && !WebStreamReadUInt32(cursor, end, reserved))
            return kWebStreamHeaderNeedMore;
    }
    header.parsed = true;
    return kWebStreamHeaderParsed;
}

void Sha1HexDigest(std::string& out, const void* bytes, size_t count)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    // The digest is finished before out is resized, so bytes may point into out.
    SHA1(static_cast<const unsigned char*>(bytes), count, digest);
    static const char kHex[] = "0123456789abcdef";
    out.resize(SHA_DIGEST_LENGTH * 2);
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
    {
        out[size_t(i) * 2] = kHex[digest[i] >> 4];
        out[size_t(i) * 2 + 1] = kHex[digest[i] & 15];
    }
}
