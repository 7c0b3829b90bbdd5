// A GI file's small reads: 1 MB of alternating 2- and 4-byte fields (how the kit's readers read a
// system core) through OrvexGeoStream's window, against the same reads straight through
// FileAccessor::Read. Good is the stream under a tenth of the direct time.
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Both loops take 6 bytes a round (2 + 4) and stop before a round that would pass the end:
// 1,048,576 bytes give 174,762 rounds, and the last 4 bytes stay unread.
constexpr size_t kFileSize = 1 << 20;

const std::string& BenchFile()
{
    // The static's initialiser runs on the first call alone, so both benchmarks read the same file
    // and writing it falls outside the timed loops.
    static const std::string path = [] {
        if (GetFileSystem() == nullptr)
            CreateFileSystemRegistry();
        const std::string file = (std::filesystem::temp_directory_path() / "orvex-gi-bench.rsc.neo").string();
        std::vector<char> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31u);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before an accessor opens it.
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }();
    return path;
}

void BM_GIStreamSmallReads(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state)
    {
        // Made anew each iteration, so opening the file is part of the time here and in the direct
        // benchmark, and the stream starts with nothing left over from the last pass. The stream
        // holds a pointer to the accessor, so it is declared second and destroyed first.
        FileAccessor accessor;
        accessor.Open(path, kFilePermissionRead, 3);
        OrvexGeoStream stream(&accessor);
        uint32_t sum = 0;
        for (size_t read = 0; read + 6 <= kFileSize; read += 6)
        {
            uint16_t small = 0;
            uint32_t large = 0;
            stream.Read(&small, 2, 1);
            stream.Read(&large, 4, 1);
            sum += small + large;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_GIStreamSmallReads)->Unit(benchmark::kMillisecond);

void BM_FileAccessorSmallReads(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state)
    {
        FileAccessor accessor;
        accessor.Open(path, kFilePermissionRead, 3);
        uint32_t sum = 0;
        // The same bounds and field sizes as the stream loop; keep the two in step, or the times
        // no longer compare equal work.
        for (size_t read = 0; read + 6 <= kFileSize; read += 6)
        {
            uint16_t small = 0;
            uint32_t large = 0;
            uint64_t got = 0;
            accessor.Read(2, &small, got);
            accessor.Read(4, &large, got);
            sum += small + large;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_FileAccessorSmallReads)->Unit(benchmark::kMillisecond);
} // namespace
