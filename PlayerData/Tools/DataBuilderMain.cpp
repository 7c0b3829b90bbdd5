// orvex_data_builder <source folder> <data folder> [--big-endian] [--type-trees]
// Builds every JSON source of the folder into a serialized file of the data folder.

#include "PlayerData/Builder/DataBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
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
