// orvex_data_dump [--trees] [--builtin] <file>...
// Prints each serialized file's header, types, objects and references, or why it was refused.
// Exit status 1 when any file was refused or could not be read.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Dump/SerializedFileDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    SerializedFileDumpOptions options;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--trees") == 0)
            options.typeTrees = true;
        else if (std::strcmp(argv[i], "--builtin") == 0)
            options.builtinResources = true;
        else if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "orvex_data_dump: unknown option \"%s\"\n", argv[i]);
            return 2;
        }
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty())
    {
        std::fprintf(stderr, "usage: orvex_data_dump [--trees] [--builtin] <file>...\n");
        return 2;
    }
    // Class names for the listing.
    EnsureDataBuilderClassesRegistered();
    int status = 0;
    for (const char* path : paths)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "orvex_data_dump: cannot open \"%s\"\n", path);
            status = 1;
            continue;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        if (!DumpSerializedFile(bytes, path, options, text))
            status = 1;
        std::fputs(text.c_str(), stdout);
    }
    return status;
}
