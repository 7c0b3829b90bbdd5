#include "Runtime/PlayerAndLoading/Player/fuzz/WebStreamFuzzEntries.h"

#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamHeader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kArbitraryCRC = 0x5EED1234u;
constexpr size_t kLzmaHeaderSize = 13;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void QuietLog(const std::string&, const std::string&, int) {}

// A broken invariant is a finding: stop loudly, so libFuzzer keeps the input.
void RequireThat(bool condition, const char* text)
{
    if (condition)
        return;
    std::fprintf(stderr, "web stream fuzz: broken: %s\n", text);
    std::abort();
}
#define Require(condition) RequireThat(condition, #condition)

uint32_t BigEndianAt(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

uint32_t LittleEndianAt(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutLittleEndian(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// The decoded size an LZMA header names; the stream bounds the dictionary by it. A size that does
// not fit 32 bits (unknown included) is left for the stream to refuse. The cap does not change how
// the capped data decodes.
void CapLzmaHeader(uint8_t* lzma, size_t size)
{
    if (size < kLzmaHeaderSize || LittleEndianAt(lzma + 9) != 0)
        return;
    if (LittleEndianAt(lzma + 5) > kWebStreamFuzzSizeCap)
        PutLittleEndian(lzma + 5, kWebStreamFuzzSizeCap);
}

// No "." or ".." component and no leading separator: the entry's file lies inside the folder.
// Paths take '\\' for '/', so both separate components.
bool StaysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    size_t begin = 0;
    while (begin <= name.size())
    {
        size_t stop = name.find_first_of("/\\", begin);
        if (stop == std::string::npos)
            stop = name.size();
        const std::string component = name.substr(begin, stop - begin);
        if (component == "." || component == "..")
            return false;
        begin = stop + 1;
    }
    return true;
}

size_t CheckEntries(FileStream& stream)
{
    size_t complete = 0;
    const std::string& folder = stream.GetCacheDirectory();
    MutexAutoLock lock(stream.GetMutex());
    uint32_t previousEnd = 0;
    for (const WebStreamFileEntry& entry : stream.GetEntries())
    {
        // The directory was accepted only with ordered entries inside the archive.
        Require(entry.start >= previousEnd && entry.end >= entry.start && entry.end <= stream.GetTotalSize());
        previousEnd = entry.end;
        if (entry.path.empty())
            continue;
        Require(folder.rfind("mem:/", 0) == 0 && folder.find('/', 5) == std::string::npos);
        Require(StaysInside(entry.name));
        Require(entry.path == folder + "/" + entry.name);
        Require(FileSystemFileSize(entry.path) == entry.end - entry.start);
        ++complete;
    }
    return complete;
}
} // namespace

void InitializeWebStreamFuzzing(bool quietConsole)
{
    if (quietConsole)
    {
        SetPrintConsoleHook(&QuietConsole);
        SetLogCallback(&QuietLog, false);
    }
    if (GetFileSystem() == nullptr)
        CreateFileSystemRegistry();
}

int FuzzWebStreamOneInput(const uint8_t* data, size_t size)
{
    RunWebStreamFuzzInput(data, size);
    return 0;
}

WebStreamFuzzOutcome RunWebStreamFuzzInput(const uint8_t* data, size_t size)
{
    WebStreamFuzzOutcome outcome;
    if (size == 0)
        return outcome;
    const uint8_t selector = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    const int mode = selector & 3;
    bool compressed = false;
    size_t dataStart = 0;
    uint32_t expectedSize = 0;
    uint32_t crc = (selector & 4) ? kArbitraryCRC : 0;
    uint32_t required = 0; // the furthest level end, as the web stream passes it
    if (mode == 1 || mode == 2)
    {
        compressed = mode == 2;
        expectedSize = uint32_t(std::min<size_t>(bytes.size(), kWebStreamFuzzSizeCap));
    }
    else
    {
        WebStreamHeader header;
        const uint8_t* begin = bytes.data();
        // A cut header parses only when the cut keeps all of it.
        const WebStreamHeaderResult cut = WebStreamHeaderParse(header, begin, begin + bytes.size() / 2);
        header = WebStreamHeader();
        const WebStreamHeaderResult result = WebStreamHeaderParse(header, begin, begin + bytes.size());
        if (result != kWebStreamHeaderParsed)
            return outcome;
        Require(header.parsed && header.headerSize <= bytes.size());
        Require(header.levelsBeforeStreaming <= header.levels.size());
        Require(cut != kWebStreamHeaderParsed || header.headerSize <= bytes.size() / 2);
        dataStart = header.headerSize;
        compressed = header.compressed;
        for (const WebStreamLevel& level : header.levels)
            required = std::max(required, level.uncompressedEnd);
        if (!compressed)
        {
            // Below version 2 the size is what the download brought; above, the web stream refuses
            // a file size below the header before any data ("Bad file length.").
            if (header.version < 2)
                expectedSize = uint32_t(std::min<size_t>(bytes.size() - header.headerSize, kWebStreamFuzzSizeCap));
            else if (header.completeFileSize < header.headerSize)
                return outcome;
            else
                expectedSize = std::min(header.completeFileSize - header.headerSize, kWebStreamFuzzSizeCap);
        }
        if ((selector & 4) && header.version >= 3 && header.headerSize >= 4)
            crc = BigEndianAt(begin + header.headerSize - 4);
    }
    uint8_t* stream = bytes.data() + dataStart;
    const size_t streamSize = bytes.size() - dataStart;
    if (compressed)
        CapLzmaHeader(stream, streamSize);

    {
        std::unique_ptr<FileStream> file;
        if (compressed)
            file = std::make_unique<CompressedFileStreamMemory>();
        else
            file = std::make_unique<UncompressedFileStream>(expectedSize);
        file->SetExpectedCRC(crc);
        file->SetRequiredArchiveSize(required);
        const int shift = (selector >> 3) & 7;
        const size_t piece = shift == 7 ? std::max<size_t>(streamSize, 1) : size_t(1) << (2 * shift);
        const bool abortHalfway = (selector & 64) != 0;
        const size_t stop = abortHalfway ? streamSize / 2 : streamSize;
        size_t at = 0;
        while (at < stop)
        {
            // The web stream's first block always holds the whole LZMA header when there is one.
            size_t count = at == 0 ? std::max(piece, kLzmaHeaderSize) : piece;
            count = std::min(count, stop - at);
            file->FeedData(stream + at, uint32_t(count));
            at += count;
            Require(file->GetProcessedSize() <= file->GetTotalSize() || !compressed);
        }
        outcome.fed = true;
        if (abortHalfway)
            file->Abort();
        else if (file->GetError().empty() && file->GetProcessedSize() != file->GetTotalSize())
            file->Abort(); // the web stream's length check
        else
        {
            file->Finish();
            outcome.finished = true;
        }
        outcome.error = file->GetError();
        outcome.entriesComplete = CheckEntries(*file);
        if (outcome.finished && outcome.error.empty())
        {
            // A clean end: every level can complete, and the directory was read.
            Require(required <= file->GetTotalSize());
            Require(file->HasCacheDirectory());
        }
        if (compressed)
        {
            // The dictionary follows the data, whatever the header's field says.
            const uint32_t dictionary = static_cast<CompressedFileStream&>(*file).GetDictionarySize();
            Require(dictionary == kWebStreamDictionarySize ||
                    dictionary <= std::max(file->GetTotalSize(), kWebStreamMinimumDictionarySize));
        }
    }
    // The stream took its folder with it, whatever happened.
    MemoryFileSystem* memory = GetFileSystem()->GetMemoryFileSystem();
    if (memory != nullptr && !memory->IsEmpty())
    {
        FileEntryData root("mem:/");
        FileEntryInfoList left;
        memory->Enumerate(root, left, true, nullptr, 0);
        for (const FileEntryInfo& info : left)
            std::fprintf(stderr, "web stream fuzz: left behind (%zu characters): %s\n", std::strlen(info.m_Path),
                         info.m_Path);
        std::fprintf(stderr, "web stream fuzz: the stream's error: %s\n", outcome.error.c_str());
        Require(memory->IsEmpty());
    }
    return outcome;
}
