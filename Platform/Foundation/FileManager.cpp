/*
 * Wraps the system's file calls so that a failure comes back as false with a readable reason. The
 * copy and the atomic write share a pattern: create a new file, write it in a loop, flush it, and
 * unlink it if a step fails. They differ at the target, which the copy must create itself and the
 * atomic write replaces by a rename.
 */
#include "Platform/Foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Foundation
{
namespace
{
const char kExcludedFromBackupAttribute[] = "user.orvex.excluded-from-backup";

// Answers false in every case, so a caller can report and return in one statement. The code is
// passed in because cleanup calls may change errno.
bool Fail(std::string* error, const std::string& what, int code)
{
    if (error != nullptr)
        *error = what + ": " + strerror(code);
    return false;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// write may take fewer bytes than asked, so the loop moves on by what was taken; an interrupted
// call is simply repeated.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

bool FileExistsAtPath(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool CreateDirectoryAtPath(const std::string& path, bool withIntermediates, std::string* error)
{
    if (path.empty())
        return Fail(error, "Cannot create a folder at an empty path", ENOENT);
    if (withIntermediates)
    {
        // The search starts at 1 to skip the root slash: "/a/b/c" makes "/a" and "/a/b" here, and
        // the last folder below.
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        {
            const std::string part = path.substr(0, slash);
            // An existing item passes without a check of its kind; if it is a file, the next mkdir
            // beneath it fails.
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return Fail(error, "Cannot create folder \"" + part + "\"", errno);
        }
    }
    // Without intermediates an existing folder is an error. With them it passes, but an existing
    // file of that name does not.
    if (mkdir(path.c_str(), 0755) != 0 && !(withIntermediates && errno == EEXIST && IsFolder(path)))
        return Fail(error, "Cannot create folder \"" + path + "\"", errno);
    return true;
}

bool CopyItemAtPath(const std::string& from, const std::string& to, std::string* error)
{
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Fail(error, "Cannot open \"" + from + "\"", errno);
    struct stat info;
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode))
    {
        const int code = errno != 0 ? errno : EISDIR;
        close(source);
        return Fail(error, "\"" + from + "\" is not a file", code);
    }
    // O_EXCL: an item already at the target is an error, never overwritten
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (target < 0)
    {
        // Saved first, since close may overwrite errno.
        const int code = errno;
        close(source);
        return Fail(error, "Cannot create \"" + to + "\"", code);
    }
    char buffer[65536];
    bool ok = true;
    int code = 0;
    for (;;)
    {
        const ssize_t n = read(source, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(target, buffer, size_t(n))))
        {
            ok = false;
            code = errno;
            break;
        }
        if (n == 0)
            break;
    }
    // Flushing here brings out delayed write errors while the copy can still be reported as
    // failed.
    if (ok && fsync(target) != 0)
    {
        ok = false;
        code = errno;
    }
    // The target is closed in either case, but its error counts only when nothing failed earlier,
    // so the first cause is the one reported.
    if (close(target) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    close(source);
    if (!ok)
    {
        // O_EXCL proved that this call created the target, so no earlier file is lost by removing
        // it.
        unlink(to.c_str());
        return Fail(error, "Cannot copy \"" + from + "\" to \"" + to + "\"", code);
    }
    return true;
}

bool WriteDataToFileAtomically(const std::string& path, const void* data, size_t size, std::string* error)
{
    // Reads errno itself, before unlink can change it, which is why the callers below restore
    // errno after closing.
    auto fail = [error](const std::string& temporary) {
        if (error != nullptr)
            *error = std::strerror(errno);
        if (!temporary.empty())
            unlink(temporary.c_str());
        return false;
    };
    // A temporary file in the same folder is on the same file system, which rename needs in order
    // to replace the target in one step.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return fail(std::string());
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size)
    {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of zero bytes sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = EIO;
            const int saved = errno;
            close(fd);
            errno = saved;
            return fail(temporary);
        }
        written += static_cast<size_t>(n);
    }
    // mkstemp makes the file private to its owner, so the mode is widened. The flush comes before
    // the rename, so that the final name does not come to stand for data not yet written out.
    if (fchmod(fd, 0644) != 0 || fsync(fd) != 0)
    {
        const int saved = errno;
        close(fd);
        errno = saved;
        return fail(temporary);
    }
    // A failed close skips the rename, leaving the old file in place.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        return fail(temporary);
    return true;
}

bool RemoveItemAtPath(const std::string& path, std::string* error)
{
    // rmdir takes only empty folders, so a folder with contents is refused and nothing is deleted
    // recursively.
    if (IsFolder(path) ? rmdir(path.c_str()) != 0 : unlink(path.c_str()) != 0)
        return Fail(error, "Cannot remove \"" + path + "\"", errno);
    return true;
}

bool SetExcludedFromBackup(const std::string& path, bool excluded, std::string* error)
{
    if (!FileExistsAtPath(path))
        return Fail(error, "No file at \"" + path + "\"", ENOENT);
    // Removing a mark that was never set counts as success: ENODATA is let through below.
    if (excluded)
    {
        const char value = '1';
        if (setxattr(path.c_str(), kExcludedFromBackupAttribute, &value, 1, 0) != 0)
            return Fail(error, "Cannot mark \"" + path + "\"", errno);
    }
    else if (removexattr(path.c_str(), kExcludedFromBackupAttribute) != 0 && errno != ENODATA)
        return Fail(error, "Cannot unmark \"" + path + "\"", errno);
    return true;
}

bool IsExcludedFromBackup(const std::string& path)
{
    char value = 0;
    // The buffer holds one byte, so a longer value makes the call fail and reads as not excluded,
    // as do a missing attribute and a missing file.
    return getxattr(path.c_str(), kExcludedFromBackupAttribute, &value, 1) == 1 && value == '1';
}
} // namespace Foundation
