/*
 * Runs each test against real files in a folder of its own and records the log lines it causes.
 * SetUp redirects the process to that folder and installs the log hooks last; TearDown removes the
 * hooks first and deletes the folder only after the registry is gone. The recorded messages are
 * static, because the hooks are plain functions without a fixture pointer, so tests share the list
 * and SetUp clears it. In ScriptedFileSystem an open entry carries just a key and a position, and
 * reads and writes look the contents up in the map.
 */
#pragma once
// A registry over a fresh temporary folder: HOME, the folder root and the current directory all
// point into it, and everything is removed again afterwards. ScriptedFileSystem is a small file
// system under "fake:/" whose reads, writes and closes can be made to fail or fall short.

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Calls Register during static initialization. The constant is local to each source file that
// includes this header, so the call is made once for each of them.
const bool s_FileSystemTestEnvironment = MainThreadAllocatorsEnvironment::Register();
}

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        const char* home = std::getenv("HOME");
        // Copied before setenv, which may invalidate the pointer from getenv. m_HadHome tells an
        // unset HOME from an empty one, so that TearDown can restore either.
        m_OldHome = home ? home : "";
        m_HadHome = home != nullptr;
        setenv("HOME", m_Root.c_str(), 1);
        SetPlatformFolderRoot(m_Root);
        CreateFileSystemRegistry();
        SetCurrentDirectory(m_Root);
        Messages().clear();
        SetLogCallback(&RecordLog, true);
        SetPrintConsoleHook(&RecordConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SetLogCallback(nullptr, false);
        SetCurrentDirectory("");
        DestroyFileSystemRegistry();
        // FTW_DEPTH visits a folder after its contents, so it is empty when removed. FTW_PHYS does
        // not follow symbolic links: a link made by a test is removed itself and its target is
        // left alone.
        nftw(m_Root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
        if (m_HadHome)
            setenv("HOME", m_OldHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    // Joins text only; nothing on disk is checked or created.
    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }

    // Writes through stdio, not the registry, so a test's input does not depend on the code under
    // test. A failed ASSERT leaves only this helper; the calling test continues.
    void WriteFile(const std::string& name, const std::string& content)
    {
        FILE* stream = std::fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        if (!content.empty())
            std::fwrite(content.data(), 1, content.size(), stream);
        std::fclose(stream);
    }

    // Takes a full path, unlike WriteFile, which takes a name below the root. A file that cannot
    // be opened gives "<missing>", which keeps it distinct from an empty one.
    std::string ReadFile(const std::string& path)
    {
        std::string content;
        FILE* stream = std::fopen(path.c_str(), "rb");
        if (!stream)
            return "<missing>";
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), stream)) > 0)
            content.append(buffer, count);
        std::fclose(stream);
        return content;
    }

    void MakeDirectory(const std::string& name) { ASSERT_EQ(mkdir(PathOf(name).c_str(), 0755), 0); }

    bool ExistsOnDisk(const std::string& path)
    {
        // lstat looks at the link itself, so a dangling symbolic link counts as existing.
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }

    // Log entries and console lines seen since SetUp.
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static bool SawMessage(const std::string& text)
    {
        for (const std::string& message : Messages())
            if (message == text)
                return true;
        return false;
    }
    static bool SawMessageStartingWith(const std::string& text)
    {
        // A message shorter than the text compares unequal, so no length check is needed.
        for (const std::string& message : Messages())
            if (message.compare(0, text.size(), text) == 0)
                return true;
        return false;
    }

    std::string m_Root;

private:
    static void RecordLog(const std::string& message, const std::string&, int)
    {
        Messages().push_back(message);
    }
    static int RecordConsole(int, const char* format, va_list args)
    {
        // Longer console lines are recorded cut to 4095 characters.
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        Messages().push_back(buffer);
        return 0;
    }
    static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

    std::string m_OldHome;
    bool m_HadHome = false;
};

// Files held in a map under "fake:/"; reads, writes and closes obey the knobs below.
class ScriptedFileSystem : public FileSystemHandler
{
public:
    std::map<std::string, std::string> m_Files;
    int m_ReadCount = 0;
    // The default -1 never matches, because the count is at least 1 when compared.
    int m_FailReadNumber = -1;   // the n-th Read (from 1) fails
    uint64_t m_ShortWriteBy = 0; // writes report this many bytes fewer
    // Close still frees the handle and only then reports the failure.
    bool m_FailClose = false;

    // Allocated by Open and owned by the entry until Close deletes it.
    struct Handle
    {
        std::string key;
        uint64_t position = 0;
    };

    // Reading needs an existing key, while writing creates the file or empties it. Other
    // permissions do neither, and the key then appears in the map at the first read or write.
    bool Open(FileEntryData& entry, FilePermission permission, uint32_t) override
    {
        const std::string key = entry.m_Path;
        if (permission == kFilePermissionRead && !m_Files.count(key))
            return false;
        if (permission == kFilePermissionWrite)
            m_Files[key].clear();
        entry.m_OpenHandle = new Handle{key, 0};
        return true;
    }
    bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t& bytesRead) override
    {
        if (!entry.m_OpenHandle)
            return false;
        static_cast<Handle*>(entry.m_OpenHandle)->position = position;
        return Read(entry, size, buffer, bytesRead);
    }
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        Handle* handle = static_cast<Handle*>(entry.m_OpenHandle);
        if (!handle)
            return false;
        ++m_ReadCount;
        // The failing read counts too, and leaves bytesRead and the position as they were.
        if (m_ReadCount == m_FailReadNumber)
            return false;
        const std::string& data = m_Files[handle->key];
        // The end is tested first because the unsigned subtraction would wrap. In a file of
        // 200,000 bytes, a read of 65,536 at position 196,608 gives 3,392.
        bytesRead =
            handle->position >= data.size() ? 0 : std::min<uint64_t>(size, data.size() - handle->position);
        std::memcpy(buffer, data.data() + handle->position, bytesRead);
        handle->position += bytesRead;
        // Reaching the end also answers false, but with bytesRead set to 0.
        return bytesRead > 0;
    }
    bool WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override
    {
        if (!entry.m_OpenHandle)
            return false;
        static_cast<Handle*>(entry.m_OpenHandle)->position = position;
        return Write(entry, size, data, bytesWritten);
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override
    {
        Handle* handle = static_cast<Handle*>(entry.m_OpenHandle);
        if (!handle)
            return false;
        // The comparison keeps the subtraction from wrapping: with a shortfall of 1, a size of 10
        // becomes 9 and a size of 1 becomes 0. The call still returns true, so callers must
        // compare the byte count.
        bytesWritten = size > m_ShortWriteBy ? size - m_ShortWriteBy : 0;
        std::string& file = m_Files[handle->key];
        // Only ever grows the file, filling a gap with zeros. With 9 bytes stored, one byte
        // written at position 20 resizes it to 21, and bytes 9 to 19 are zero.
        if (file.size() < handle->position + bytesWritten)
            file.resize(handle->position + bytesWritten);
        std::memcpy(file.data() + handle->position, data, bytesWritten);
        handle->position += bytesWritten;
        return true;
    }
    bool Close(FileEntryData& entry) override
    {
        // Deleting null does nothing, so closing an unopened entry is allowed.
        delete static_cast<Handle*>(entry.m_OpenHandle);
        entry.m_OpenHandle = nullptr;
        return !m_FailClose;
    }
    bool Seek(FileEntryData&, int64_t, FileSeekOrigin) override { return false; }
    uint64_t Position(FileEntryData& entry) override
    {
        return entry.m_OpenHandle ? static_cast<Handle*>(entry.m_OpenHandle)->position : 0;
    }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override
    {
        // Looked up by path, so it needs no open handle and already counts writes made before
        // Close.
        auto found = m_Files.find(entry.m_Path);
        return found == m_Files.end() ? 0 : found->second.size();
    }
    bool CanHandlePath(const char* path) override { return std::strncmp(path, "fake:/", 6) == 0; }
    std::string ToAbsolutePath(const char* path) override { return path; }
    bool MatchesRoot(const char* path) override { return CanHandlePath(path); }
    void InitEntry(FileEntryData& entry) override
    {
        entry.m_FileSystem = this;
        entry.m_AccessorHandler = this;
    }
    const char* SchemeName() override { return "Scripted"; }
    bool ParentPath(const char*, std::string&) override { return false; }
    const char* LastPathComponent(const char* path) override
    {
        const char* slash = std::strrchr(path, '/');
        return slash ? slash + 1 : path;
    }
    // The map has no folders, so each entry is treated as a file.
    bool IsDirectory(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData&) override { return false; }
    FileDateTime LastModified(FileEntryData&) override { return FileDateTime{}; }
    bool IsLocked(FileEntryData&) override { return false; }
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntryData& entry) override
    {
        // operator[] adds an empty file if the key is new and keeps existing contents.
        m_Files[entry.m_Path];
        return true;
    }
    bool CreateAsDirectory(FileEntryData&) override { return false; }
    bool Delete(FileEntryData& entry, bool) override { return m_Files.erase(entry.m_Path) == 1; }
    bool DeleteRecursive(FileEntryData& entry) override
    {
        // Succeeds even if the key is absent, whereas Delete answers false then.
        m_Files.erase(entry.m_Path);
        return true;
    }
    bool Enumerate(FileEntryData&, FileEntryInfoList&, bool, int*, uint32_t) override { return false; }
    bool Exists(FileEntryData& entry) override { return m_Files.count(entry.m_Path) == 1; }
};
