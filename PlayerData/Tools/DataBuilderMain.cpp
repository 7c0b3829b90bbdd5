// orvex_data_builder <source folder> <data folder> [--big-endian] [--type-trees]
// Builds every JSON source of the folder into a serialized file of the data folder.
//
// orvex_data_builder --pack-stream <stream file> [--stored] [--version 1|2|3] [name=]<file>...
// Packs files into a downloadable bundle stream (LZMA unless --stored), one entry per file, named
// by the text before '=' or else by the file's last path component; the first entry names the
// stream's folder once downloaded, so it is usually the bundle's "CAB-" file.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "PlayerData/Writer/WebStreamWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int PackStream(int argc, char** argv)
{
    const char* output = nullptr;
    bool compressed = true;
    uint32_t version = 3;
    std::vector<std::string> inputs;
    bool unknown = false;
    for (int i = 2; i < argc && !unknown; ++i)
    {
        if (std::strcmp(argv[i], "--stored") == 0)
            compressed = false;
        else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc)
            version = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (argv[i][0] == '-')
            unknown = true;
        else if (output == nullptr)
            output = argv[i];
        else
            inputs.push_back(argv[i]);
    }
    if (unknown || output == nullptr || inputs.empty() || version < 1 || version > 3)
    {
        std::fprintf(stderr, "usage: orvex_data_builder --pack-stream <stream file> [--stored] [--version 1|2|3] "
                             "[name=]<file>...\n");
        return 2;
    }
    WebStreamWriter writer(compressed, version);
    for (const std::string& input : inputs)
    {
        const size_t equals = input.find('=');
        const std::string path = equals == std::string::npos ? input : input.substr(equals + 1);
        const size_t slash = path.rfind('/');
        const std::string name = equals != std::string::npos ? input.substr(0, equals)
                                 : slash == std::string::npos ? path
                                                              : path.substr(slash + 1);
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "orvex_data_builder: cannot read \"%s\"\n", path.c_str());
            return 1;
        }
        writer.AddEntry(name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    std::vector<uint8_t> stream;
    std::string error;
    if (!writer.Write(stream, nullptr, &error))
    {
        std::fprintf(stderr, "orvex_data_builder: %s\n", error.c_str());
        return 1;
    }
    // Through a temporary file: a failed write leaves any earlier stream as it was.
    if (!WriteFileReplacing(output, stream, &error))
    {
        std::fprintf(stderr, "orvex_data_builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", output);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--pack-stream") == 0)
        return PackStream(argc, argv);
    DataBuildOptions options;
    const char* folders[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--big-endian") == 0)
            options.bigEndian = true;
        else if (std::strcmp(argv[i], "--type-trees") == 0)
            options.typeTrees = true;
        else if (count < 2 && argv[i][0] != '-')
            folders[count++] = argv[i];
        else
        {
            std::fprintf(stderr, "orvex_data_builder: unknown argument \"%s\"\n", argv[i]);
            count = -1;
            break;
        }
    }
    if (count != 2)
    {
        std::fprintf(stderr, "usage: orvex_data_builder <source folder> <data folder> [--big-endian] [--type-trees]\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> written;
    if (!BuildDataFolder(folders[0], folders[1], options, error, &written))
    {
        std::fprintf(stderr, "orvex_data_builder: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& path : written)
        std::printf("wrote %s\n", path.c_str());
    return 0;
}
