// A downloaded bundle of 8 MiB (four entries, LZMA with the 8 MiB dictionary) decoded through the
// compressed file stream in 16 KiB pieces (and in the worker's 128 KiB blocks), against one
// LzmaDec_DecodeToBuf of the same data into one buffer, in the same run; the stored stream's copy
// for comparison. Then the memory one stream holds, through the whole web stream (blocks in flight,
// decoder, output buffer, dictionary), sampled after every 16 KiB the download hands over, against
// the bound the design gives: 9 blocks of 128 KiB + the 256 KiB output buffer + the 8 MiB
// dictionary. The bundle's own files are the result, not overhead: for the memory figures the
// entries go to a local temporary folder (a stream made through the disk-cache seam), so the heap
// holds only the stream's own parts. Allocations (global operator new) per stream are counted too.

#include "PlayerData/Writer/WebStreamWriter.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

#include <benchmark/benchmark.h>

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kEntrySize = 2u << 20;
constexpr int kEntryCount = 4;
constexpr size_t kDownloadPiece = 16384;
constexpr double kBoundBytes = 9.0 * 131072 + 262144 + 8388608;

std::vector<uint8_t> Pattern(size_t count, uint32_t seed)
{
    // Bundle-like: stretches of noise between repeated runs, so LZMA works for its ratio.
    std::vector<uint8_t> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        out[i] = (i / 256) % 3 == 0 ? uint8_t(state >> 16) : uint8_t((seed + i / 256) * 31 + (i % 7));
    }
    return out;
}

void QuietLog(const std::string&, const std::string&, int) {}

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The decoded entries go below a local folder instead of "mem:/": off the heap.
class LocalFolderStream : public CompressedFileStream
{
public:
    explicit LocalFolderStream(std::string folder) : m_Folder(std::move(folder)) {}
    ~LocalFolderStream() override { DeleteCacheDirectory(); }
    int GetCacheKind() override { return kWebStreamCompressedDisk; }

protected:
    bool CreateCacheDirectory() override
    {
        m_CacheDirectory = m_Folder;
        m_CacheDirectoryCreated = GetFileSystem()->CreateDirectoryRecursive(m_Folder.c_str());
        if (!m_CacheDirectoryCreated)
            SetError("Couldn't create cache directory!");
        return m_CacheDirectoryCreated;
    }

private:
    std::string m_Folder;
};

std::string g_LocalRoot;
int g_LocalStreams = 0;

std::string NextLocalFolder()
{
    return g_LocalRoot + "/stream-" + std::to_string(++g_LocalStreams);
}

FileStream* MakeLocalFolderStream(bool compressed, const std::string&, const uint32_t*, uint32_t)
{
    return compressed ? new LocalFolderStream(NextLocalFolder()) : nullptr;
}

void* DecoderAlloc(void*, size_t size)
{
    return std::malloc(size);
}

void DecoderFree(void*, void* address)
{
    std::free(address);
}

ISzAlloc g_DecoderAlloc = {DecoderAlloc, DecoderFree};

struct BenchData
{
    BenchData()
    {
        InitializeMainThreadAllocators();
        CreateFileSystemRegistry();
        SetPrintConsoleHook(&QuietConsole);
        SetLogCallback(&QuietLog, false);
        for (bool compressed : {true, false})
        {
            WebStreamWriter writer(compressed, 3);
            for (int i = 0; i < kEntryCount; ++i)
                writer.AddEntry((i == 0 ? "CAB-bench" : "entry" + std::to_string(i)), Pattern(kEntrySize, uint32_t(i + 1)));
            WebStreamLayout layout;
            std::string error;
            std::vector<uint8_t>& stream = compressed ? lzmaStream : storedStream;
            if (!writer.Write(stream, &layout, &error))
                std::abort();
            headerSize = layout.headerSize;
            archiveSize = layout.archiveSize;
        }
        char pattern[] = "/tmp/orvex-webstream-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        g_LocalRoot = pattern;
        SetWebStreamDiskCacheFactory(&MakeLocalFolderStream);
        // Before any stream ran: the shared dictionary, once allocated, counts against every stream.
        baseline = HeapInUse();
    }
    ~BenchData() { rmdir(g_LocalRoot.c_str()); }

    // The heap held beyond the baseline.
    size_t Held() const
    {
        const size_t heap = HeapInUse();
        return heap > baseline ? heap - baseline : 0;
    }

    const uint8_t* LzmaData() const { return lzmaStream.data() + headerSize; }
    size_t LzmaSize() const { return lzmaStream.size() - headerSize; }

    std::vector<uint8_t> lzmaStream;
    std::vector<uint8_t> storedStream;
    size_t headerSize = 0;
    size_t archiveSize = 0;
    size_t baseline = 0;
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

// The memory figures first: their baseline is the heap before any stream ran.
// The file stream alone, fed 16 KiB at a time: decoder, output buffer and dictionary (bound 8 MiB
// + 256 KiB), sampled after every piece; the entries go to a local folder.
void BM_CompressedFileStreamPeakMemory(benchmark::State& state)
{
    BenchData& data = Data();
    size_t peak = 0;
    for (auto _ : state)
    {
        LocalFolderStream stream(NextLocalFolder());
        for (size_t at = 0; at < data.LzmaSize(); at += kDownloadPiece)
        {
            stream.FeedData(data.LzmaData() + at, uint32_t(std::min(kDownloadPiece, data.LzmaSize() - at)));
            peak = std::max(peak, data.Held());
        }
        stream.Finish();
        if (!stream.GetError().empty())
            state.SkipWithError(stream.GetError().c_str());
    }
    const double bound = 262144.0 + 8388608.0;
    state.counters["peak_held_bytes"] = double(peak);
    state.counters["bound_bytes"] = bound;
    state.counters["peak_over_bound"] = double(peak) / bound;
}
BENCHMARK(BM_CompressedFileStreamPeakMemory)->Unit(benchmark::kMillisecond);

// The whole web stream: the download hands over 16 KiB at a time (as a network read would), the
// worker decodes. The held memory is sampled after every piece.
void BM_WebStreamPeakMemory(benchmark::State& state)
{
    BenchData& data = Data();
    const uint32_t noVersion[4] = {0, 0, 0, 0};
    size_t peak = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = BenchAllocationCount();
        // A URL asks for the disk-cache seam: the local-folder stream.
        auto* stream = new WebStream("bench://bundle", noVersion, 0);
        const size_t size = data.lzmaStream.size();
        for (size_t at = 0; at < size; at += kDownloadPiece)
        {
            const size_t count = std::min(kDownloadPiece, size - at);
            stream->QueueData(data.lzmaStream.data() + at, count, at + count == size);
            peak = std::max(peak, data.Held());
        }
        stream->WaitForCompletion();
        if (stream->GetError() != nullptr)
            state.SkipWithError(stream->GetError());
        stream->Release();
        allocations += BenchAllocationCount() - before;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.archiveSize));
    state.counters["peak_held_bytes"] = double(peak);
    state.counters["bound_bytes"] = kBoundBytes;
    state.counters["peak_over_bound"] = double(peak) / kBoundBytes;
    state.counters["allocs_per_stream"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_WebStreamPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
// The baseline: one decoder call over the whole LZMA data into one 8 MiB buffer.
class OneDecode
{
public:
    explicit OneDecode(const BenchData& data) : m_Data(data), m_Out(data.archiveSize)
    {
        LzmaDec_Construct(&m_Decoder);
        if (LzmaDec_Allocate(&m_Decoder, data.LzmaData(), LZMA_PROPS_SIZE, &g_DecoderAlloc) != SZ_OK)
            std::abort();
    }
    ~OneDecode() { LzmaDec_Free(&m_Decoder, &g_DecoderAlloc); }

    bool Run()
    {
        LzmaDec_Init(&m_Decoder);
        SizeT produced = m_Out.size();
        SizeT consumed = m_Data.LzmaSize() - WebStreamWriter::kLzmaHeaderSize;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(&m_Decoder, m_Out.data(), &produced,
                                                m_Data.LzmaData() + WebStreamWriter::kLzmaHeaderSize, &consumed,
                                                LZMA_FINISH_END, &status);
        benchmark::DoNotOptimize(m_Out.data());
        return result == SZ_OK && produced == m_Out.size();
    }

private:
    const BenchData& m_Data;
    std::vector<uint8_t> m_Out;
    CLzmaDec m_Decoder;
};

bool ChunkedDecode(const BenchData& data, size_t piece)
{
    CompressedFileStreamMemory stream;
    for (size_t at = 0; at < data.LzmaSize(); at += piece)
        stream.FeedData(data.LzmaData() + at, uint32_t(std::min(piece, data.LzmaSize() - at)));
    stream.Finish();
    return stream.GetError().empty() && stream.GetProcessedSize() == data.archiveSize;
}

void BM_OneDecodeToBuf(benchmark::State& state)
{
    BenchData& data = Data();
    OneDecode decode(data);
    for (auto _ : state)
        if (!decode.Run())
            state.SkipWithError("the data did not decode");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.archiveSize));
}
BENCHMARK(BM_OneDecodeToBuf)->Unit(benchmark::kMillisecond);

// The compressed file stream fed in pieces of the argument's size, as the worker feeds it.
void BM_CompressedFileStreamChunked(benchmark::State& state)
{
    BenchData& data = Data();
    const size_t piece = size_t(state.range(0));
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = BenchAllocationCount();
        if (!ChunkedDecode(data, piece))
            state.SkipWithError("the stream did not decode");
        allocations += BenchAllocationCount() - before;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.archiveSize));
    state.counters["allocs_per_stream"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_CompressedFileStreamChunked)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);

// Both in turn, iteration by iteration, so a machine that is busy now and then weighs on both
// alike: the time is the chunked decode's, the counter the ratio of the two sums.
void BM_ChunkedOverOneDecode(benchmark::State& state)
{
    BenchData& data = Data();
    OneDecode decode(data);
    double chunked = 0;
    double one = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool chunkedOk = ChunkedDecode(data, kDownloadPiece);
        const auto middle = std::chrono::steady_clock::now();
        const bool oneOk = decode.Run();
        const auto end = std::chrono::steady_clock::now();
        if (!chunkedOk || !oneOk)
            state.SkipWithError("the data did not decode");
        const double chunkedSeconds = std::chrono::duration<double>(middle - start).count();
        chunked += chunkedSeconds;
        one += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(chunkedSeconds);
    }
    state.counters["chunked_over_one_decode"] = one > 0 ? chunked / one : 0;
}
BENCHMARK(BM_ChunkedOverOneDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The stored stream's copy into its entry files, for scale.
void BM_StoredFileStreamChunked(benchmark::State& state)
{
    BenchData& data = Data();
    const uint8_t* bytes = data.storedStream.data() + data.headerSize;
    const size_t size = data.storedStream.size() - data.headerSize;
    for (auto _ : state)
    {
        UncompressedFileStream stream{uint32_t(size)};
        for (size_t at = 0; at < size; at += kDownloadPiece)
            stream.FeedData(bytes + at, uint32_t(std::min(kDownloadPiece, size - at)));
        stream.Finish();
        if (!stream.GetError().empty())
            state.SkipWithError("the stream did not copy");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_StoredFileStreamChunked)->Unit(benchmark::kMillisecond);

} // namespace
