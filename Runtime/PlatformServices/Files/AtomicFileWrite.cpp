/*
 * Replaces a whole file in one step: the bytes go to a temporary file, which is flushed and closed
 * before it is renamed over the target. Once that file exists, the first step to fail is kept in
 * `step` and `failure`; the later steps are skipped except the close, and one exit removes the
 * temporary file and reports.
 */
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Fail(std::string* error, const char* what, int code)
{
    if (error != nullptr)
        *error = std::string(what) + ": " + std::strerror(code);
    return false;
}
} // namespace

bool WriteBytesToFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error)
{
    if (path.empty())
        return Fail(error, "no file name", EINVAL);
    // beside the target, so the rename stays inside one file system
    std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so this string then holds the real name
    // that the rename and the unlink need.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file", errno);
    int failure = 0;
    const char* step = nullptr;
    // mkstemp makes the file private; these are ordinary documents
    if (::fchmod(fd, 0644) != 0)
    {
        failure = errno;
        step = "cannot set the file's mode";
    }
    size_t written = 0;
    while (step == nullptr && written < size)
    {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is not a failure: if 4096 of 10000 bytes are taken, the next pass writes
        // the remaining 5904. Zero bytes would repeat for ever, so that counts as EIO.
        if (n <= 0)
        {
            failure = n < 0 ? errno : EIO;
            step = "cannot write";
        }
        else
            written += static_cast<size_t>(n);
    }
    // the bytes reach the disk before the name points at them
    if (step == nullptr && ::fsync(fd) != 0)
    {
        failure = errno;
        step = "cannot flush";
    }
    // Runs after a failure too, so the descriptor is not leaked; an earlier error is not replaced.
    if (::close(fd) != 0 && step == nullptr)
    {
        failure = errno;
        step = "cannot close";
    }
    if (step == nullptr && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        failure = errno;
        step = "cannot rename the temporary file";
    }
    if (step != nullptr)
    {
        ::unlink(temporary.c_str());
        return Fail(error, step, failure);
    }
    return true;
}
