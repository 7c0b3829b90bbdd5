/*
 * Builds a bundle stream in memory, back to front: the entries are packed into an archive, the
 * archive is compressed if asked, and the header goes in front last because it records the final
 * data size. Write() drives these steps; the static ones also work alone. One WebStreamLayout
 * travels through them, the archive step and the header step each filling their own fields.
 * Failures come back as false, with the reason in the optional error string.
 */
#include "PlayerData/Writer/WebStreamWriter.h"

#include "Runtime/PlatformServices/Crc32.h"

#include <lzma/LzmaEnc.h>

#include <cstdlib>
#include <limits>

namespace
{
// Most significant byte first whatever the host's order: 0x01020304 is appended as 01 02 03 04.
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// Overwrites four bytes that are already there, so the field must have been appended first, as
// WriteHeader() does with a zero.
void PatchUInt32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// No length is stored; the zero byte ends the text, so an empty string still takes one byte.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void SetError(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

void* EncoderAlloc(void*, size_t size)
{
    return std::malloc(size);
}

void EncoderFree(void*, void* address)
{
    std::free(address);
}

// Serves as both allocators LzmaEncode() asks for, the general one and the one for big blocks.
ISzAlloc g_EncoderAlloc = {EncoderAlloc, EncoderFree};
} // namespace

WebStreamWriter::WebStreamWriter(bool compressed, uint32_t version)
{
    m_Header.compressed = compressed;
    m_Header.version = version;
}

void WebStreamWriter::AddEntry(const std::string& name, const std::vector<uint8_t>& bytes)
{
    m_Entries.push_back({name, bytes});
}

void WebStreamWriter::SetLevels(uint32_t levelsBefore, const std::vector<uint32_t>& levelEnds)
{
    m_Header.levelsBeforeStreaming = levelsBefore;
    m_Header.levelEnds = levelEnds;
    // Kept apart from levelEnds because an empty table is a valid choice: without the flag,
    // Write() could not tell SetLevels(0, {}) from no call at all.
    m_LevelsSet = true;
}

void WebStreamWriter::SetEngineVersion(const std::string& version, const std::string& revision)
{
    m_Header.engineVersion = version;
    m_Header.engineRevision = revision;
}

// The first pass only measures, since the directory stands before the bytes it points to and its
// size must be known to fill in the first offset. When the limit is passed, out and layout stay
// untouched.
bool WebStreamWriter::WriteArchive(const std::vector<WebStreamWriterEntry>& entries, std::vector<uint8_t>& out,
                                   WebStreamLayout* layout, std::string* error)
{
    // Four bytes for the count, then per entry the name, its zero byte and two 32-bit fields. One
    // entry "a/b" of 10 bytes gives 4 + 3 + 1 + 8 = 16, so its bytes start at 16 and the archive
    // is 26 long.
    uint64_t directorySize = 4;
    uint64_t total = 0;
    for (const WebStreamWriterEntry& entry : entries)
    {
        directorySize += entry.name.size() + 1 + 8;
        total += entry.bytes.size();
    }
    // Offsets and sizes are 32-bit, and so is the decoded size the player takes from the LZMA header.
    if (directorySize + total > std::numeric_limits<uint32_t>::max())
    {
        SetError(error, "The packed archive passes 4 GiB.");
        return false;
    }
    // Past the check the 64-bit sums fit in 32 bits, so the narrowing casts below lose nothing.
    out.clear();
    out.reserve(size_t(directorySize + total));
    PutUInt32(out, uint32_t(entries.size()));
    uint32_t offset = uint32_t(directorySize);
    std::vector<WebStreamLayout::Entry> placed;
    for (const WebStreamWriterEntry& entry : entries)
    {
        WebStreamLayout::Entry where;
        where.name = out.size();
        PutString(out, entry.name);
        where.offset = out.size();
        PutUInt32(out, offset);
        where.size = out.size();
        PutUInt32(out, uint32_t(entry.bytes.size()));
        where.start = offset;
        placed.push_back(where);
        // An empty entry does not move the offset, so it shares its start with the next one.
        offset += uint32_t(entry.bytes.size());
    }
    const size_t directoryEnd = out.size();
    // The sum runs over the entries' bytes alone; the count and the directory do not enter it.
    uint32_t crc = Crc32Begin();
    for (const WebStreamWriterEntry& entry : entries)
    {
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
        crc = Crc32Update(crc, entry.bytes.data(), entry.bytes.size());
    }
    if (layout != nullptr)
    {
        layout->archiveSize = out.size();
        layout->directoryEnd = directoryEnd;
        layout->entries = std::move(placed);
        layout->crc = Crc32End(crc);
    }
    return true;
}

std::vector<uint8_t> WebStreamWriter::WriteHeader(const WebStreamWriterHeader& header, WebStreamLayout* layout)
{
    WebStreamLayout local;
    // The offsets are needed here for patching, even when the caller wants no layout.
    WebStreamLayout& where = layout != nullptr ? *layout : local;
    std::vector<uint8_t> out;
    PutString(out, header.compressed ? "OrvexWeb" : "OrvexRaw");
    where.versionOffset = out.size();
    PutUInt32(out, header.version);
    PutString(out, header.engineVersion);
    PutString(out, header.engineRevision);
    PutUInt32(out, header.minimumStreamedBytes);
    where.headerSizeOffset = out.size();
    // A placeholder: the texts and the level table vary in length, so the size is known only at
    // the end.
    PutUInt32(out, 0);
    where.levelsBeforeOffset = out.size();
    PutUInt32(out, header.levelsBeforeStreaming);
    where.levelCountOffset = out.size();
    PutUInt32(out, uint32_t(header.levelEnds.size()));
    where.levelTableOffset = out.size();
    for (size_t i = 0; i < header.levelEnds.size(); ++i)
    {
        // The compressed end comes first in the pair; where none is given the uncompressed end
        // stands in for it.
        PutUInt32(out, i < header.levelCompressedEnds.size() ? header.levelCompressedEnds[i] : header.levelEnds[i]);
        PutUInt32(out, header.levelEnds[i]);
    }
    where.fileSizeOffset = WebStreamLayout::kNone;
    where.reservedOffset = WebStreamLayout::kNone;
    if (header.version >= 2)
    {
        where.fileSizeOffset = out.size();
        PutUInt32(out, 0);
    }
    if (header.version >= 3)
    {
        where.reservedOffset = out.size();
        PutUInt32(out, header.reserved);
    }
    // With the default version 3, "3.x.x", "rev" and one level this is 9 + 4 + 6 + 4 + 4 + 4 + 4 +
    // 4 + 8 + 4 + 4 = 55, the size field lying at 27. With 100 data bytes the file size becomes
    // 155.
    const uint32_t headerSize = uint32_t(out.size());
    PatchUInt32(out, where.headerSizeOffset, headerSize);
    // The same condition as above: below version 2 the offset is kNone and there is nothing to
    // patch.
    if (header.version >= 2)
        PatchUInt32(out, where.fileSizeOffset, headerSize + header.dataSize);
    where.headerSize = headerSize;
    where.fileSize = size_t(headerSize) + header.dataSize;
    return out;
}

bool WebStreamWriter::LzmaCompress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level,
                                   std::string* error)
{
    CLzmaEncProps props;
    // Must come before the fields are set, as it resets them all to defaults.
    LzmaEncProps_Init(&props);
    props.level = level;
    // The player serves exactly this dictionary from one shared buffer; other sizes cost a fresh one.
    props.dictSize = kDictionarySize;
    // Incompressible data grows a little; the margin covers the range coder's worst case.
    out.assign(kLzmaHeaderSize + size + size / 2 + 1024, 0);
    // Holds the room available on entry and the length written on return.
    SizeT destLen = out.size() - kLzmaHeaderSize;
    SizeT propsSize = LZMA_PROPS_SIZE;
    // The encoder puts the property bytes at the front and the stream after the 13-byte header,
    // leaving a gap for the size. The 0 asks for no end mark, so that size tells a decoder where
    // to stop.
    const SRes result = LzmaEncode(out.data() + kLzmaHeaderSize, &destLen, data, size, &props, out.data(), &propsSize,
                                   0, nullptr, &g_EncoderAlloc, &g_EncoderAlloc);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
    {
        out.clear();
        SetError(error, "The LZMA encoder failed.");
        return false;
    }
    // Little-endian, unlike the stream's own header: 300 is stored as 2C 01 and six zeros. The
    // 64-bit copy keeps shifts of 32 and more defined where size_t is narrower.
    const uint64_t size64 = size;
    for (int i = 0; i < 8; ++i)
        out[LZMA_PROPS_SIZE + size_t(i)] = uint8_t(size64 >> (8 * i));
    out.resize(kLzmaHeaderSize + destLen);
    return true;
}

// Assigns out only after every check has passed, so a false return leaves it as it was; the layout
// may by then hold the archive's figures.
bool WebStreamWriter::Write(std::vector<uint8_t>& out, WebStreamLayout* layout, std::string* error) const
{
    WebStreamLayout local;
    WebStreamLayout& where = layout != nullptr ? *layout : local;
    std::vector<uint8_t> archive;
    if (!WriteArchive(m_Entries, archive, &where, error))
        return false;
    std::vector<uint8_t> compressed;
    if (m_Header.compressed && !LzmaCompress(archive.data(), archive.size(), compressed, m_CompressionLevel, error))
        return false;
    const std::vector<uint8_t>& data = m_Header.compressed ? compressed : archive;
    // Checked before the header exists, so its size is estimated: 8 bytes per level pair, the two
    // texts, and 4096 to cover the fixed fields.
    if (uint64_t(data.size()) + 4096 + m_Header.engineVersion.size() + m_Header.engineRevision.size() +
            8 * uint64_t(m_Header.levelEnds.size()) >
        std::numeric_limits<uint32_t>::max())
    {
        SetError(error, "The stream passes 4 GiB.");
        return false;
    }

    // A copy, so the defaults filled in here do not stick and a later Write() works them out
    // afresh for its own entries.
    WebStreamWriterHeader header = m_Header;
    if (!m_LevelsSet)
    {
        header.levelEnds = {uint32_t(archive.size())};
        header.levelsBeforeStreaming = 1;
    }
    // The player refuses both: a stream it could never call ready, and one that waits for ever.
    if (header.levelsBeforeStreaming > header.levelEnds.size())
    {
        SetError(error, "More levels before streaming than levels.");
        return false;
    }
    // Ends are measured in the decoded archive, even when the data is compressed; an end equal to
    // the archive's size is allowed.
    for (uint32_t end : header.levelEnds)
        if (end > archive.size())
        {
            SetError(error, "A level ends past the packed archive.");
            return false;
        }
    header.dataSize = uint32_t(data.size());
    // Where a level ends in the compressed data is not known; once the whole data has arrived it
    // surely has, and nothing in the player reads the figure anyway.
    header.levelCompressedEnds.clear();
    for (uint32_t end : header.levelEnds)
        header.levelCompressedEnds.push_back(m_Header.compressed ? uint32_t(data.size()) : end);
    // Read from the local layout when the caller passed none. WriteHeader() stores the word from
    // version 3 on.
    header.reserved = m_StoreCRC ? where.crc : 0;
    // Sets just the header's fields, so the archive's figures from WriteArchive() survive in the
    // same layout.
    out = WriteHeader(header, &where);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}
