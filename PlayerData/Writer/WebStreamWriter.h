#pragma once
// Writes downloadable bundle streams: the big-endian header (versions 1 to 3, its level table),
// then the packed archive (entry count, directory of name, offset and size, the entries' bytes back
// to back), either stored ("OrvexRaw") or as one LZMA stream ("OrvexWeb": 13-byte LZMA header with
// the 8 MiB dictionary the player's decoder shares). The player only reads this format; the data
// builder and the tests' fixtures are the only writers.
//
// Write() also reports where the fields landed (WebStreamLayout), so a test can patch a count or a
// size to a deliberately bad value and check that the reader refuses it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WebStreamWriterEntry
{
    std::string name; // may contain '/'
    std::vector<uint8_t> bytes;
};

// The header's fields as written. Level ends are offsets into the packed archive (after decoding).
struct WebStreamWriterHeader
{
    bool compressed = true;
    // 0 and 1 carry no file size (a stored stream's size is then what the download brings), 2 no
    // reserved word; above 3 is written as 3 is
    uint32_t version = 3;
    std::string engineVersion = "3.x.x";
    std::string engineRevision = "rev";
    uint32_t minimumStreamedBytes = 0;
    uint32_t levelsBeforeStreaming = 1;
    std::vector<uint32_t> levelEnds;
    // The compressed end written beside each level end; nothing in the player reads it.
    std::vector<uint32_t> levelCompressedEnds;
    uint32_t dataSize = 0; // complete file size = header size + this (version 2 and later)
    uint32_t reserved = 0; // the last word of version 3
};

// Absolute offsets into the written bytes; kNone where the stream has no such field.
struct WebStreamLayout
{
    static constexpr size_t kNone = size_t(-1);

    size_t headerSize = 0; // also where the data (archive or LZMA stream) begins
    size_t versionOffset = 0;
    size_t headerSizeOffset = 0;
    size_t levelsBeforeOffset = 0;
    size_t levelCountOffset = 0;
    size_t levelTableOffset = 0;  // first pair (compressed end, uncompressed end)
    size_t fileSizeOffset = kNone; // version 2 and later
    size_t reservedOffset = kNone; // version 3 and later
    size_t fileSize = 0;

    // Offsets into the packed archive (the decoded data for a compressed stream).
    size_t archiveSize = 0;
    size_t directoryEnd = 0;
    struct Entry
    {
        size_t name, offset, size; // the directory fields
        size_t start;              // first byte of the entry's bytes
    };
    std::vector<Entry> entries;

    // CRC-32 of the entries' bytes in directory order: the expected CRC a download passes.
    uint32_t crc = 0;
};

class WebStreamWriter
{
public:
    WebStreamWriter(bool compressed, uint32_t version);

    void AddEntry(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddEntry(const WebStreamWriterEntry& entry) { m_Entries.push_back(entry); }
    // The level table: levelsBefore levels must be complete before the stream counts as ready.
    // Without a call there is one level, ending at the archive's end; SetLevels(0, {}) writes none.
    void SetLevels(uint32_t levelsBefore, const std::vector<uint32_t>& levelEnds);
    void SetEngineVersion(const std::string& version, const std::string& revision);
    void SetMinimumStreamedBytes(uint32_t bytes) { m_Header.minimumStreamedBytes = bytes; }
    // Version 3 only: stores the entries' CRC-32 in the reserved last word (the player ignores it).
    void SetStoreCRC(bool store) { m_StoreCRC = store; }
    // The encoder's level, 0 (fastest) to 9; the dictionary stays 8 MiB whatever the level.
    void SetCompressionLevel(int level) { m_CompressionLevel = level; }

    // The whole stream; false with a reason when the archive passes 4 GiB or the encoder fails.
    bool Write(std::vector<uint8_t>& out, WebStreamLayout* layout = nullptr, std::string* error = nullptr) const;

    // The packed archive alone: count, directory, the entries' bytes back to back.
    static bool WriteArchive(const std::vector<WebStreamWriterEntry>& entries, std::vector<uint8_t>& out,
                             WebStreamLayout* layout = nullptr, std::string* error = nullptr);
    // The header alone (its size field filled in), for the given data size.
    static std::vector<uint8_t> WriteHeader(const WebStreamWriterHeader& header, WebStreamLayout* layout = nullptr);
    // The 13-byte LZMA header (5 property bytes, 64-bit little-endian size) and the stream, with
    // the 8 MiB dictionary.
    static bool LzmaCompress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level = 1,
                             std::string* error = nullptr);

    static constexpr uint32_t kDictionarySize = 8388608;
    static constexpr size_t kLzmaHeaderSize = 13;

private:
    std::vector<WebStreamWriterEntry> m_Entries;
    WebStreamWriterHeader m_Header;
    bool m_LevelsSet = false;
    bool m_StoreCRC = false;
    int m_CompressionLevel = 1;
};
