#pragma once
// The header in front of a downloaded bundle stream: a signature ("OrvexWeb" for one LZMA stream,
// "OrvexRaw" for stored bytes), big-endian fields, and the table of where each level's data ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WebStreamLevel
{
    uint32_t compressedEnd = 0;   // stored, read by nothing
    uint32_t uncompressedEnd = 0; // data offset at which the level is complete
};

struct WebStreamHeader
{
    uint32_t version = 0;
    std::string engineVersion;
    std::string engineRevision;
    uint32_t minimumStreamedBytes = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0; // 0 below version 2
    uint32_t levelsBeforeStreaming = 0;
    std::vector<WebStreamLevel> levels;
    bool parsed = false;
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedMore = 1,
    kWebStreamHeaderInvalid = 2,
};

// Parses the header from [begin, end): 0 parsed, 1 more bytes needed, 2 not a web stream.
WebStreamHeaderResult WebStreamHeaderParse(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// True when a NUL lies before end: the text before it goes to out (when given) and the cursor
// moves past the NUL; false leaves the cursor as it was.
bool WebStreamReadCString(const uint8_t*& cursor, const uint8_t* end, std::string* out);

// A big-endian uint32 at the cursor; false (cursor unchanged) when fewer than 4 bytes are left.
bool WebStreamReadUInt32(const uint8_t*& cursor, const uint8_t* end, uint32_t& value);

// SHA-1 of the bytes as 40 lower-case hexadecimal characters.
void Sha1HexDigest(std::string& out, const void* bytes, size_t count);
