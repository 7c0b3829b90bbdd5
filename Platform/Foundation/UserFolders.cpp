/*
 * Builds each folder's path by joining a fixed leaf to one root string held for the whole process,
 * with an optional override for Documents. The setters only store a trimmed string; the disk is
 * untouched until GetUserFolderPath asks for a folder. A changed root therefore applies to later
 * queries, while folders already made under the earlier root stay where they are.
 */
#include "Platform/Foundation/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace Foundation
{
namespace
{
// A relative or empty XDG_DATA_HOME is passed over and HOME is tried next; HOME only has to be
// non-empty.
std::string DefaultRoot()
{
    const char* data = getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/Orvex/Container";
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/Orvex/Container";
    return "/tmp/Orvex/Container";
}

std::string& Root()
{
    // Allocated once and never freed, so the string outlives static destructors that may still ask
    // for it. The environment is read on the first call only.
    static std::string* s_Root = new std::string(DefaultRoot());
    return *s_Root;
}

std::string& DocumentsFolder()
{
    static std::string* s_Folder = new std::string;
    return *s_Folder;
}

// mkdir -p; true when the folder exists afterwards.
bool MakeFolders(const std::string& path)
{
    // The search starts at 1 to skip the leading '/': "/a/b" makes "/a", then the npos pass makes
    // "/a/b".
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // mkdir also reports EEXIST for a plain file, so only this check proves that a folder is
    // there.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

void SetUserFoldersRoot(const std::string& root)
{
    std::string trimmed = root;
    // Stopping at one character keeps a bare "/" intact; "/data//" becomes "/data".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    Root() = trimmed;
}

void SetUserDocumentsFolder(const std::string& folder)
{
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    DocumentsFolder() = trimmed;
}

const std::string& GetUserFoldersRoot()
{
    return Root();
}

std::string GetUserFolderLocation(UserFolder folder)
{
    if (folder == UserFolder::kDocuments && !DocumentsFolder().empty())
        return DocumentsFolder();
    const char* leaf = "Documents";
    if (folder == UserFolder::kLibrary)
        leaf = "Library";
    else if (folder == UserFolder::kCaches)
        leaf = "Library/Caches";
    else if (folder == UserFolder::kApplicationSupport)
        leaf = "Library/Application Support";
    return Root() + "/" + leaf;
}

std::string GetUserFolderPath(UserFolder folder)
{
    const std::string path = GetUserFolderLocation(folder);
    return MakeFolders(path) ? path : std::string();
}
} // namespace Foundation
