#pragma once
// The memory image of a resource file whose bytes objects reference by offset. The streamed kind
// keeps only the path: its objects read their bytes from the file themselves.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ResourceImage
{
public:
    // Reads the whole file (16-byte aligned, resource label) unless streamed. A file that cannot be
    // read leaves the image without data; the reads that need it report that.
    ResourceImage(std::string_view path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::string m_Path;
};
