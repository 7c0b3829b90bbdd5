/*
 * Maps normalized path keys to nodes in a sorted map, where a node holds either one reference to
 * file data or none, which makes it a directory. Open finds or creates a node and wraps its data
 * in a MemoryFile stored in the entry; reads, writes and seeks then go through that handle, and
 * Close destroys it. The data's reference count tells whether files are still open, so a node
 * returns to idle only when its own reference is the last. Sorting by key keeps everything below a
 * directory in one contiguous run, which enumeration and deletion walk. Where both locks are
 * needed, the file system's mutex is taken before the data's own.
 */
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/MemoryFile.h"
#include "Runtime/PlatformServices/Files/MemoryFileData.h"
#include "Runtime/PlatformServices/PathNameUtility.h"

#include <cstring>
#include <functional>
#include <map>

namespace
{
enum NodeOpenState : int
{
    kNodeOpenForRead = 1,
    kNodeOpenForWrite = 2,
    kNodeIdle = 8,
};

// Copying a node does not add a reference, and destroying one does not release it; the code that
// removes or replaces a node does so by hand. Null data is the only mark of a directory, so a file
// node must never be stored without data.
struct Node
{
    MemoryFileData* m_Data = nullptr; // one reference; null for a directory
    FileDateTime m_LastModified;
    int m_OpenState = kNodeIdle;

    bool IsDirectory() const { return m_Data == nullptr; }
};

// The cast is unchecked: the handle must be one that Open of this file system stored. Close resets
// it to null, which the callers test for.
MemoryFile* OpenFileOf(FileEntryData& entry)
{
    return static_cast<MemoryFile*>(entry.m_OpenHandle);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

struct MemoryFileSystem::NodeMap
{
    using Map = std::map<std::string, Node, std::less<>,
                         stl_allocator<std::pair<const std::string, Node>, MemoryFileSystem::kMemoryLabel>>;
    Map m_Map;

    Node* Find(const std::string& key)
    {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }

    // Keys below a directory: "<key>/..." (every key but the root's when the key is the root).
    template <typename Visit> void ForEachDescendant(const std::string& key, bool recursive, Visit visit)
    {
        const std::string prefix = key.empty() ? std::string() : key + "/";
        // The search starts at the prefix and not at the bare key, because '-' and '.' sort before
        // '/': "data-x" lies between "data" and "data/a" and would end the walk at once. The
        // visitor must not erase nodes, as the loop still advances from the current one.
        for (auto it = m_Map.lower_bound(prefix); it != m_Map.end() && StartsWith(it->first, prefix); ++it)
        {
            if (it->first.size() == prefix.size())
                continue; // the root itself (or a key that ends in '/': never the directory's own node)
            // A further '/' means a deeper level: below "data", the key "data/a.bin" is a child
            // and "data/sub/a.bin" is not.
            if (!recursive && it->first.find('/', prefix.size()) != std::string::npos)
                continue;
            visit(it->first, it->second);
        }
    }

    bool HasDescendants(const std::string& key)
    {
        bool any = false;
        ForEachDescendant(key, true, [&](const std::string&, Node&) { any = true; });
        return any;
    }

    // Gives up only the node's reference. A file that is still open holds its own, so its data
    // outlives the node.
    void Erase(Map::iterator it)
    {
        if (it->second.m_Data)
            it->second.m_Data->Release();
        m_Map.erase(it);
    }
};

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root ? root : "")
{
    // KeyOf skips the slashes after the root and Enumerate puts one back, so the stored root must
    // not end in the separator itself.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    m_Nodes = ORVEX_NEW(NodeMap, kMemoryLabel);
    // The empty key is the root directory. AddFileFromMemory and Delete both refuse that key, so
    // this node lasts as long as the map and IsEmpty can compare against 1.
    m_Nodes->m_Map.emplace(std::string(), Node());
}

MemoryFileSystem::~MemoryFileSystem()
{
    // Nodes do not release their data when the map is destroyed, so it has to happen first.
    for (auto& item : m_Nodes->m_Map)
        if (item.second.m_Data)
            item.second.m_Data->Release();
    ORVEX_DELETE(m_Nodes, kMemoryLabel);
}

std::string MemoryFileSystem::KeyOf(const char* path) const
{
    const char* rest = path;
    if (!m_Root.empty())
        if (const char* at = std::strstr(path, m_Root.c_str()))
            rest = at + m_Root.size();
    while (*rest == '/')
        ++rest;
    std::string key(rest);
    // Only the ASCII letters are folded, independent of the locale; other bytes, such as those of
    // UTF-8 names, must match exactly.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

bool MemoryFileSystem::AddFileFromMemory(const char* path, void* data, uint64_t size, bool takeOwnership)
{
    const std::string key = KeyOf(path);
    // Once this object exists it answers for the bytes: with takeOwnership, releasing it on the
    // refusal below frees them as well.
    MemoryFileData* fileData =
        ORVEX_NEW(SingleBlockMemoryFileData, kMemoryLabel, kMemoryLabel, data, size, takeOwnership);
    if (!fileData)
        return false;
    MutexAutoLock lock(m_Mutex);
    if (key.empty())
    {
        // The root stays a directory: everything else hangs off it.
        fileData->Release();
        return false;
    }
    // Creates the node if the path is new. The node takes over the reference the new object was
    // created with, so none is added.
    Node& node = m_Nodes->m_Map[key];
    if (node.m_Data)
        node.m_Data->Release();
    node.m_Data = fileData;
    return true;
}

bool MemoryFileSystem::IsEmpty()
{
    MutexAutoLock lock(m_Mutex);
    return m_Nodes->m_Map.size() == 1;
}

// ---- Open files ----

bool MemoryFileSystem::Open(FileEntryData& entry, FilePermission permission, uint32_t)
{
    const std::string key = KeyOf(entry.m_Path);
    MemoryFile* file = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (permission == kFilePermissionRead)
        {
            Node* node = m_Nodes->Find(key);
            // Readers may share a file with each other; only a file open for writing turns them
            // away.
            if (!node || (!node->IsDirectory() && node->m_OpenState == kNodeOpenForWrite))
                return false;
            node->m_OpenState = kNodeOpenForRead;
            file = ORVEX_NEW(MemoryFile, kMemoryLabel, node->m_Data, kFilePermissionRead, kMemoryLabel);
            if (!file)
                return false;
        }
        else if (permission == kFilePermissionWrite || permission == kFilePermissionReadWrite ||
                 permission == kFilePermissionAppend)
        {
            Node* node = m_Nodes->Find(key);
            if (!node)
            {
                // The data is allocated before the node is inserted. The other way round, a failed
                // allocation would leave a node without data, which counts as a directory.
                MemoryFileData* data = ORVEX_NEW(MultiBlocksMemoryFileData, kMemoryLabel, kMemoryLabel);
                if (!data)
                    return false;
                node = &m_Nodes->m_Map[key];
                node->m_Data = data;
            }
            // Only another writer blocks this open. Files open for reading do not, and they work
            // on the same data object, so they see the changes.
            if (node->IsDirectory() || node->m_OpenState == kNodeOpenForWrite)
                return false;
            node->m_OpenState = kNodeOpenForWrite;
            file = ORVEX_NEW(MemoryFile, kMemoryLabel, node->m_Data, permission, kMemoryLabel);
            if (!file)
                return false;
            bool ready = true;
            // Write empties the file and append starts at its end, while read-write keeps the
            // content as it is.
            if (permission == kFilePermissionWrite)
                ready = file->SetLength(0);
            else if (permission == kFilePermissionAppend)
                ready = file->Seek(0, kFileSeekEnd);
            if (!ready)
            {
                file->Close();
                // Nobody else holds the data: the node is not in use after all.
                if (node->m_Data->GetRefCount() == 1)
                    node->m_OpenState = kNodeIdle;
            }
        }
        else
            return false;
    }

    // The entry is filled in only after success, so a failed open leaves its handle untouched.
    if (file->IsOpen())
    {
        entry.m_FileSystem = this;
        entry.m_AccessorHandler = this;
        entry.m_OpenHandle = file;
        return true;
    }
    ORVEX_DELETE(file, kMemoryLabel);
    entry.m_LastError = -1;
    return false;
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    MemoryFile* file = OpenFileOf(entry);
    if (!file)
        return false;
    // Must come before the reference count is tested below, because the open file's own reference
    // would otherwise still be counted.
    ORVEX_DELETE(file, kMemoryLabel);
    entry.m_OpenHandle = nullptr;
    entry.m_LastError = 0;

    MutexAutoLock lock(m_Mutex);
    // The path may have been deleted while the file was open, so a missing node is normal and the
    // close still succeeds.
    Node* node = m_Nodes->Find(KeyOf(entry.m_Path));
    // The node only holds its own reference once the last open file is gone.
    if (node && (node->IsDirectory() || node->m_Data->GetRefCount() == 1))
        node->m_OpenState = kNodeIdle;
    return true;
}

bool MemoryFileSystem::ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                              uint64_t& bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->ReadAt(position, size, buffer, &bytesRead);
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Read(size, buffer, &bytesRead);
}

bool MemoryFileSystem::WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                               uint64_t& bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->WriteAt(position, size, data, &bytesWritten);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Write(size, data, &bytesWritten);
}

bool MemoryFileSystem::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntryData& entry)
{
    MemoryFile* file = OpenFileOf(entry);
    return file ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntryData& entry, uint64_t length)
{
    MemoryFile* file = OpenFileOf(entry);
    return file && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntryData& entry)
{
    // An open file answers for the data it holds, even if its path has since been deleted or given
    // new content. Only a closed entry is looked up by path; a missing file and a directory both
    // give 0.
    if (MemoryFile* file = OpenFileOf(entry))
        return file->Size();
    MutexAutoLock lock(m_Mutex);
    Node* node = m_Nodes->Find(KeyOf(entry.m_Path));
    return node && node->m_Data ? node->m_Data->Size() : 0;
}

// ---- Name space ----

bool MemoryFileSystem::CanHandlePath(const char* path)
{
    // An empty root is found in every string, so such a file system accepts every path.
    return std::strstr(path, m_Root.c_str()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return PathAppend(m_Root, path);
}

bool MemoryFileSystem::MatchesRoot(const char* path)
{
    // Compares case as it stands, unlike the part of the path that becomes the key.
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::InitEntry(FileEntryData& entry)
{
    entry.m_FileSystem = this;
    entry.m_AccessorHandler = this;
}

bool MemoryFileSystem::ParentPath(const char* path, std::string& parent)
{
    const char* slash = std::strrchr(path, '/');
    // Without a '/' the parent is the empty string, whose key is the root, so the answer is true.
    // For "mem:/a/b.bin" the parent is "mem:/a", and the answer is true only if "a" has a node of
    // its own. The text is filled in either way.
    parent.assign(path, slash ? size_t(slash - path) : 0);
    MutexAutoLock lock(m_Mutex);
    return m_Nodes->Find(KeyOf(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    // A backslash counts only when there is no '/' at all: "a/b\c" gives "b\c". The result points
    // into the given path and lives only as long as it does.
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(FileEntryData& entry)
{
    MutexAutoLock lock(m_Mutex);
    Node* node = m_Nodes->Find(KeyOf(entry.m_Path));
    return node && node->IsDirectory();
}

bool MemoryFileSystem::IsSymLink(FileEntryData&)
{
    return false;
}

FileDateTime MemoryFileSystem::LastModified(FileEntryData& entry)
{
    MutexAutoLock lock(m_Mutex);
    Node* node = m_Nodes->Find(KeyOf(entry.m_Path));
    return node ? node->m_LastModified : FileDateTime();
}

bool MemoryFileSystem::IsLocked(FileEntryData& entry)
{
    MutexAutoLock lock(m_Mutex);
    Node* node = m_Nodes->Find(KeyOf(entry.m_Path));
    return node && !node->IsDirectory() && node->m_OpenState == kNodeOpenForWrite;
}

bool MemoryFileSystem::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    const std::string key = KeyOf(entry.m_Path);
    MutexAutoLock lock(m_Mutex);
    if (m_Nodes->Find(key))
        return false;
    // Allocated before the insertion, so that a failure leaves no node behind that would pass for
    // a directory.
    MemoryFileData* data = ORVEX_NEW(MultiBlocksMemoryFileData, kMemoryLabel, kMemoryLabel);
    if (!data)
        return false;
    m_Nodes->m_Map[key].m_Data = data;
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntryData& entry)
{
    // Leading '/' characters never reach the key, so "/x" and "x" name one directory.
    const std::string key = KeyOf(entry.m_Path);
    MutexAutoLock lock(m_Mutex);
    if (m_Nodes->Find(key))
        return false;
    m_Nodes->m_Map.emplace(key, Node());
    return true;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    const std::string key = KeyOf(entry.m_Path);
    if (key.empty())
        return false;
    MutexAutoLock lock(m_Mutex);
    auto it = m_Nodes->m_Map.find(key);
    if (it == m_Nodes->m_Map.end())
        return false;
    if (!it->second.IsDirectory())
    {
        // Works for a file that is open too: its handle keeps the data alive, and only the name
        // disappears.
        m_Nodes->Erase(it);
        return true;
    }
    const std::string prefix = key + "/";
    auto first = m_Nodes->m_Map.lower_bound(prefix);
    const bool hasDescendants = first != m_Nodes->m_Map.end() && StartsWith(first->first, prefix);
    // Checked before anything is erased, so a refused delete changes nothing.
    if (hasDescendants && !recursive)
        return false;
    // Only "<key>/..." keys: a sibling such as "<key>b" sorts elsewhere and stays.
    while (first != m_Nodes->m_Map.end() && StartsWith(first->first, prefix))
        m_Nodes->Erase(first++);
    // The directory's own key lacks the trailing '/', so the loop above has not removed it.
    m_Nodes->Erase(m_Nodes->m_Map.find(key));
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntryData& entry)
{
    // The result of Delete is not used because it is also false for a path that was never there,
    // which counts as success here.
    Delete(entry, true);
    return !Exists(entry);
}

bool MemoryFileSystem::ReadLink(FileEntryData&, FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::CopyFile(FileEntryData&, FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::Move(FileEntryData&, FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::ExistsUnlessFlag(FileEntryData&, bool)
{
    return false;
}

bool MemoryFileSystem::Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive, int*,
                                 uint32_t filterFlags)
{
    MutexAutoLock lock(m_Mutex);
    std::string key = KeyOf(entry.m_Path);
    // "mem:/data/" yields the key "data/", while the directory's node is stored as "data".
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    // Results take the form the caller used: "mem:/data" lists "mem:/data/a.bin", and plain "data"
    // lists "data/a.bin". Names come from the keys, so they appear in lower case.
    const bool withRoot = MatchesRoot(entry.m_Path);

    Node* self = m_Nodes->Find(key);
    // Parents need no node here, so a directory exists when it has a node or anything below it.
    if (self ? !self->IsDirectory() : !m_Nodes->HasDescendants(key))
        return false;

    std::string recordPath;
    m_Nodes->ForEachDescendant(
        key, recursive,
        [&](const std::string& childKey, Node& node)
        {
            if (withRoot)
            {
                recordPath.assign(m_Root);
                recordPath.push_back('/');
                recordPath.append(childKey);
            }
            else
                recordPath.assign(childKey);
            const bool isDirectory = node.IsDirectory();
            if (IsFilteredOut(filterFlags, isDirectory, false, LastPathComponent(recordPath.c_str())))
                return;
            // The slot is added first and filled in place, which is why a record that cannot be
            // set has to be popped again. If no slot can be had, this entry is skipped and the
            // walk goes on.
            FileEntryInfo* record = list.push_back_slot();
            if (!record)
                return;
            // A path that does not fit a record is left out rather than cut to another path.
            if (!record->Set(recordPath.c_str(), recordPath.size(), isDirectory, false, false,
                             node.m_LastModified))
                list.pop_back();
        });
    return true;
}

bool MemoryFileSystem::Exists(FileEntryData& entry)
{
    MutexAutoLock lock(m_Mutex);
    return m_Nodes->Find(KeyOf(entry.m_Path)) != nullptr;
}
