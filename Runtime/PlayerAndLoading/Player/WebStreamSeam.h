#pragma once
// The bundle-stream side of a web request, reached through these functions until the downloaded
// asset bundles fill them. Unfilled, every download reads as "not a web stream".

#include <cstddef>
#include <cstdint>

class WebStream;

struct WebStreamSeam
{
    enum ParseResult
    {
        kStreamHeader = 0,   // the bytes start a web stream
        kNeedMoreBytes = 1,  // too short to tell yet
        kNotAWebStream = 2,
    };
    ParseResult (*parseHeader)(const uint8_t* bytes, size_t size) = nullptr;
    // url null without the disk cache; holds one reference for the caller.
    WebStream* (*create)(const char* url, const uint32_t cacheVersion[4], uint32_t expectedCRC) = nullptr;
    void (*retain)(WebStream& stream) = nullptr;
    void (*release)(WebStream& stream) = nullptr;
    void (*queueData)(WebStream& stream, const uint8_t* bytes, size_t size, bool finished) = nullptr;
    bool (*isDone)(WebStream& stream) = nullptr;
    // Null without an error.
    const char* (*getError)(WebStream& stream) = nullptr;
    void (*waitForCompletion)(WebStream& stream) = nullptr;
    void (*setThreadPriority)(WebStream& stream, int priority) = nullptr;
    // Whether the stream still writes to the disk cache.
    bool (*usesCache)(WebStream& stream) = nullptr;
    // The complete size its header announced, 0 before the header is in.
    uint32_t (*totalSize)(WebStream& stream) = nullptr;
};

WebStreamSeam& GetWebStreamSeam();
