#include "Runtime/PlayerAndLoading/Player/CacheLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

CacheLockFile::~CacheLockFile()
{
    Close(false);
}

bool CacheLockFile::Open(const std::string& folder)
{
    Close(false);
    m_Path = folder + "/__lock";
    m_Descriptor = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m_Descriptor < 0)
        return false;
    // Never block: a second holder in this process would wait on itself.
    m_HoldsLock = flock(m_Descriptor, LOCK_EX | LOCK_NB) == 0;
    return true;
}

void CacheLockFile::Close(bool deleteFile)
{
    if (m_Descriptor < 0)
        return;
    // Unlink while still holding the flock, so no prober sees the folder unlocked with the file there.
    if (deleteFile && m_HoldsLock)
        ::unlink(m_Path.c_str());
    if (m_HoldsLock)
        flock(m_Descriptor, LOCK_UN);
    ::close(m_Descriptor);
    m_Descriptor = -1;
    m_HoldsLock = false;
}

CacheLock::CacheLock(const std::string& folder, std::vector<std::string> fileNames)
    : m_FileNames(std::move(fileNames)), m_Folder(folder)
{
    m_LockFile.Open(folder);
}

CacheLock::~CacheLock()
{
    m_LockFile.Close(true);
}
