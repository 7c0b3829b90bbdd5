#pragma once
// Replaying a fuzzer's committed corpus under the normal test build, and rewriting it from fresh
// seeds: shared by every reader's corpus test.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// Writes each seed ({name, bytes}) into the folder, creating it.
template <class Seed> void WriteFuzzCorpus(const std::filesystem::path& folder, const std::vector<Seed>& seeds)
{
    std::filesystem::create_directories(folder);
    for (const Seed& seed : seeds)
    {
        std::ofstream out(folder / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
    }
}

// Runs every file of the folder through the entry, expecting 0 for each; answers how many ran.
inline int ReplayFuzzCorpus(const std::filesystem::path& folder, FuzzEntry entry)
{
    int replayed = 0;
    std::error_code error;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder, error))
    {
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    return replayed;
}
