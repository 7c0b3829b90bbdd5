#pragma once
// Scratch files and folders of a benchmark program. The worlds that use them live for the whole
// process and are never destroyed, so each path is removed when the program exits instead.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace BenchScratch
{
inline std::vector<std::string>& Paths()
{
    static std::vector<std::string> paths;
    return paths;
}

inline void RemoveAll()
{
    std::error_code ignored;
    for (const std::string& path : Paths())
        std::filesystem::remove_all(path, ignored);
}

inline const std::string& Keep(const std::string& path)
{
    Paths().push_back(path);
    // Registered after the list is made, so it runs before the list goes.
    static const bool registered = std::atexit(RemoveAll) == 0;
    (void)registered;
    return Paths().back();
}

inline std::string Pattern(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/" + name + "-XXXXXX";
}

// A new folder of the temporary folder, named after the benchmark; removed at exit.
inline std::string MakeFolder(const char* name)
{
    std::string pattern = Pattern(name);
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("mkdtemp");
        std::abort();
    }
    return Keep(pattern);
}

// A new empty file of the temporary folder; removed at exit.
inline std::string MakeFile(const char* name)
{
    std::string pattern = Pattern(name);
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
    {
        std::perror("mkstemp");
        std::abort();
    }
    close(fd);
    return Keep(pattern);
}
} // namespace BenchScratch
