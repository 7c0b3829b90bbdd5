#pragma once
// The "__lock" file that marks a cache folder as in use. On Linux an open file is no lock and
// POSIX record locks never conflict inside one process, so a holder takes flock(LOCK_EX) on its
// own open of "__lock"; the local file system's IsLocked probes with flock(LOCK_EX | LOCK_NB),
// which fails against any other open file description, ours included.

#include <string>
#include <vector>

class CacheLockFile
{
public:
    CacheLockFile() = default;
    ~CacheLockFile();
    CacheLockFile(const CacheLockFile&) = delete;
    CacheLockFile& operator=(const CacheLockFile&) = delete;

    // Creates (or opens) folder/"__lock" for writing and takes the flock. False when the file
    // cannot be opened. A flock another holder has already is left to it: the folder reads as
    // locked either way, but then Close never deletes the other holder's file.
    bool Open(const std::string& folder);
    // Releases the flock and closes the file; with deleteFile, removes "__lock" when we held it.
    void Close(bool deleteFile);

    bool IsOpen() const { return m_Descriptor >= 0; }
    bool HoldsLock() const { return m_HoldsLock; }
    const std::string& GetPath() const { return m_Path; }

private:
    std::string m_Path;
    int m_Descriptor = -1;
    bool m_HoldsLock = false;
};

// Held by an asset bundle loaded from a cache folder: while it lives, the folder reads as locked
// and FreeSpace skips it. Destroying it closes and deletes the folder's "__lock".
class CacheLock
{
public:
    CacheLock(const std::string& folder, std::vector<std::string> fileNames);
    ~CacheLock();
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

    const std::string& GetFolder() const { return m_Folder; }
    const std::vector<std::string>& GetFileNames() const { return m_FileNames; }
    bool IsHeld() const { return m_LockFile.IsOpen(); }

private:
    std::vector<std::string> m_FileNames;
    std::string m_Folder;
    CacheLockFile m_LockFile;
};
