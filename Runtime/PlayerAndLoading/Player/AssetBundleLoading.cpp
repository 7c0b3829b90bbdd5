#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"

#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

namespace
{
class WebStreamBundleSource : public AssetBundleSource
{
public:
    explicit WebStreamBundleSource(WebStream& stream) : m_Stream(stream) { m_Stream.Retain(); }
    ~WebStreamBundleSource() override { m_Stream.Release(); }
    WebStreamBundleSource(const WebStreamBundleSource&) = delete;
    WebStreamBundleSource& operator=(const WebStreamBundleSource&) = delete;

    std::string GetFirstFileName() const override
    {
        FileStream* files = m_Stream.GetFileStream();
        return files != nullptr && !files->GetEntries().empty() ? files->GetEntries()[0].name : std::string();
    }
    void GetFiles(std::vector<std::pair<std::string, std::string>>& outFiles) const override
    {
        outFiles.clear();
        if (FileStream* files = m_Stream.GetFileStream())
        {
            for (const WebStreamFileEntry& entry : files->GetEntries())
                outFiles.emplace_back(entry.name, entry.path);
        }
    }
    bool KeepsFilesInMemory() const override
    {
        FileStream* files = m_Stream.GetFileStream();
        if (files == nullptr)
            return false;
        const int kind = files->GetCacheKind();
        return kind == kWebStreamCompressedMemory || kind == kWebStreamStoredMemory;
    }

private:
    WebStream& m_Stream;
};
} // namespace

std::unique_ptr<AssetBundleSource> MakeWebStreamBundleSource(WebStream& stream)
{
    return std::make_unique<WebStreamBundleSource>(stream);
}

bool IsSerializedFileName(std::string_view path)
{
    const std::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

std::string ArchivePathPrefix(std::string_view firstEntryName)
{
    if (firstEntryName.starts_with("CustomAssetBundle") || firstEntryName.starts_with("CAB"))
        return "archive:/" + std::string(firstEntryName) + "/";
    if (firstEntryName.starts_with("BuildPlayer"))
        return "archive:/" + DeletePathNameExtension(GetLastPathNameComponent(firstEntryName)) + "/";
    return std::string();
}
