/*
 * Builds archives, headers and whole web streams as byte vectors, and plays them into streams the
 * way a download would. The builders hand the format work to WebStreamWriter, and BuildWebStream
 * joins a header and its data. RunDownload lets the bytes arrive in pieces and updates all web
 * streams between them until the download reports that it is done. Piece sizes and patterns come
 * from seeds, so a failing case can be repeated.
 */
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include "PlayerData/Writer/WebStreamWriter.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

#include <algorithm>
#include <cassert>
#include <random>

namespace WebStreamTest
{
// Big-endian, highest byte first: 0x01020304 is appended as 01 02 03 04.
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries)
{
    std::vector<WebStreamWriterEntry> packed;
    for (const Entry& entry : entries)
        packed.push_back({entry.name, entry.bytes});
    std::vector<uint8_t> out;
    // The call stands outside the assert because a build with NDEBUG drops the assert's whole
    // expression, and the archive would never be written.
    const bool written = WebStreamWriter::WriteArchive(packed, out);
    assert(written);
    (void)written;
    return out;
}

void FeedInPieces(FileStream& stream, const uint8_t* data, size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    size_t at = 0;
    while (at < size)
    {
        // Picking the power of two first favours small pieces: shift 0 always gives 1 byte, shift
        // 16 gives 1 to 65536.
        const int shift = int(random() % 17);
        size_t piece = 1 + random() % (size_t(1) << shift);
        if (at == 0)
            piece = std::max<size_t>(piece, WebStreamWriter::kLzmaHeaderSize);
        // Clamping comes last, so data shorter than an LZMA header still goes in as one piece
        // without reading past its end.
        piece = std::min(piece, size - at);
        stream.FeedData(data + at, uint32_t(piece));
        at += piece;
    }
}

void PiecewiseDownload::Arrive(size_t count, bool finished)
{
    // Both members are set before FeedStream runs, so the feed sees the new state. A count beyond
    // the end stops at the last byte.
    m_Arrived = std::min(m_Bytes.size(), m_Arrived + count);
    m_Finished = finished;
    FeedStream(finished);
}

bool RunDownload(PiecewiseDownload& download, uint32_t seed, bool mountFiles)
{
    std::mt19937 random(seed);
    const size_t size = download.GetExpectedSize();
    // The body runs once even for an empty download, which then gets its single Arrive with 0
    // bytes and the finished flag.
    do
    {
        size_t piece = size;
        // Seed 0 keeps the whole size as one piece; other seeds cut the data into pieces of at
        // most 65536 bytes.
        if (seed != 0)
            piece = 1 + random() % (size_t(1) << (random() % 17));
        piece = std::min(piece, size - download.GetArrived());
        download.Arrive(piece, download.GetArrived() + piece == size);
        // The web stream may still be null after a piece, so this is tried again after each one.
        if (mountFiles && download.GetWebStream() != nullptr)
            download.GetWebStream()->SetMountFiles(true);
        UpdateAllWebStreams();
    } while (download.GetArrived() < size);
    // Bounded only so that a stream that never ends fails the test instead of hanging it.
    for (int frame = 0; frame < 20000 && !download.IsDone(); ++frame)
    {
        UpdateAllWebStreams();
        Thread::Sleep(0.002);
    }
    // False means that the download never ended. True says only that it is done, so callers check
    // for errors themselves.
    if (!download.IsDone())
        return false;
    download.BlockUntilDone();
    UpdateAllWebStreams();
    return true;
}

// The initializers save the seam and the update callback before the body installs the web streams;
// the destructor puts both back, so nested scopes must end in reverse order.
ScopedWebStreams::ScopedWebStreams()
    : m_Seam(GetWebStreamSeam()), m_Update(GetPlayerLoopNeighbours().updateAllWebStreams)
{
    InstallWebStreams();
}

ScopedWebStreams::~ScopedWebStreams()
{
    GetWebStreamSeam() = m_Seam;
    GetPlayerLoopNeighbours().updateAllWebStreams = m_Update;
}

std::vector<uint8_t> ReadWhole(const std::string& path)
{
    const uint32_t size = FileSystemFileSize(path);
    std::vector<uint8_t> bytes(size);
    // Empty when unreadable, which no compared contents equal (the benchmark links no test library).
    if (size > 0 && !ReadFromFile(path, bytes.data(), 0, size))
        bytes.clear();
    return bytes;
}

std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    // The unsigned arithmetic wraps, so a count and seed give the same bytes on every platform.
    // With seed 1, bytes 0 to 63 are noise and bytes 64 to 127 are all 2.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Half noise, half runs: compresses somewhat, still shows every misplaced byte.
        out[i] = (i / 64) % 2 == 0 ? uint8_t(state >> 16) : uint8_t(seed + i / 64);
    }
    return out;
}

std::vector<uint8_t> BuildHeader(const HeaderFields& fields)
{
    WebStreamWriterHeader header;
    header.compressed = fields.compressed;
    header.version = fields.version;
    header.levelsBeforeStreaming = fields.levelsBefore;
    header.levelEnds = fields.levelEnds;
    header.dataSize = fields.dataSize;
    return WebStreamWriter::WriteHeader(header);
}

std::vector<uint8_t> LzmaCompress(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    const bool compressed = WebStreamWriter::LzmaCompress(data.data(), data.size(), out);
    assert(compressed);
    (void)compressed;
    return out;
}

std::vector<uint8_t> BuildWebStream(const std::vector<uint8_t>& archive, bool compressed, uint32_t version)
{
    const std::vector<uint8_t> data = compressed ? LzmaCompress(archive) : archive;
    HeaderFields fields;
    fields.compressed = compressed;
    fields.version = version;
    // Level ends count uncompressed bytes while dataSize counts stored ones: a 1000-byte archive
    // packed to 400 gives a level end of 1000 and a dataSize of 400.
    fields.levelEnds = {uint32_t(archive.size())};
    fields.dataSize = uint32_t(data.size());
    std::vector<uint8_t> out = BuildHeader(fields);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
} // namespace WebStreamTest
