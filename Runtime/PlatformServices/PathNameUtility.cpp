/*
 * Edits slash-separated path text purely as strings, without looking at the file system. The
 * std::string_view helpers return new strings, while ConvertBackslashes rewrites its argument and
 * SkipPathPrefix answers a pointer into it. Separator searches look for "/" only, so text holding
 * "\" has to go through ConvertBackslashes first. Both functions that look for an extension use
 * ExtensionDot, so they agree on where it starts.
 */
#include "Runtime/PlatformServices/PathNameUtility.h"

#include <cstring>

namespace
{
// Position of the "." that starts the extension of the last component, or npos.
size_t ExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension. A component
    // such as ".x" is all extension.
    size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

std::string PathAppend(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    bool aEnds = a.back() == '/';
    bool bBegins = b.front() == '/';
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    // At most one slash is dropped: "a/" and "/b" give "a/b", but "a//" and "/b" give "a//b".
    if (!aEnds && !bBegins)
        result.push_back('/');
    else if (aEnds && bBegins)
        b.remove_prefix(1);
    result.append(b);
    return result;
}

std::string AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    std::string result(path);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

std::string GetPathNameExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return std::string();
    return std::string(path.substr(dot + 1));
}

std::string DeletePathNameExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string GetLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string DeleteLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    return std::string(path.substr(0, slash));
}

std::string StripLeadingSlash(std::string_view path)
{
    // Two leading slashes are kept: "/a" becomes "a", while "//a" and "/" stay as they are.
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return std::string(path.substr(1));
    return std::string(path);
}

void ConvertBackslashes(std::string& path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool exact)
{
    const char* rest;
    if (exact)
    {
        // strnlen stops at the terminator, so memcmp does not read beyond the end of a path
        // shorter than the prefix.
        if (strnlen(path, prefixLength) < prefixLength || std::memcmp(path, prefix, prefixLength) != 0)
            return path;
        rest = path + prefixLength;
    }
    else
    {
        std::string_view text(path);
        size_t found = text.find(std::string_view(prefix, prefixLength));
        if (found == std::string_view::npos)
            return path;
        rest = path + found + prefixLength;
    }
    while (*rest == '/')
        ++rest;
    return rest;
}
