/*
 * Keeps a key-value store in memory and mirrors it to one checksummed text file. The constructor
 * loads the file through Decode; setters change a map under a mutex and mark the change with a
 * generation number; a background thread, started by the first change, waits out a delay and then
 * writes. Synchronize and the destructor reach the same write routine, which copies the map under
 * the lock, encodes it and replaces the file with the lock released. Comparing the current
 * generation with the written one tells whether anything is pending. A file that can be neither
 * read nor moved away blocks writing for the life of the store.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserFolders.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Foundation
{
namespace
{
constexpr const char* kIntegerCodes = "cCiIsSlLqQ";
constexpr const char* kHeader = "OrvexUserDefaults 1\n";
// Small pieces give the write probe several stops within one file; 2500 bytes go out as 1024, 1024
// and 452 when each write is taken whole.
constexpr size_t kWritePiece = 1024;

std::atomic<UserDefaults*> s_StandardOverride{nullptr};
std::atomic<UserDefaults::WriteProbe> s_WriteProbe{nullptr};

// Allocated once and not freed, so code that runs during static destruction can still lock it.
std::mutex& StandardPathMutex()
{
    static std::mutex* s_Mutex = new std::mutex;
    return *s_Mutex;
}

std::string& StandardPathSlot()
{
    static std::string* s_Path = new std::string;
    return *s_Path;
}

bool IsIntegerCode(char code)
{
    // strchr also finds the terminating zero of the list, so '\0', the code of strings and data,
    // has to be ruled out first.
    return code != '\0' && std::strchr(kIntegerCodes, code) != nullptr;
}

// FNV-1a over the file's body: a flipped byte that still parses is caught too.
uint64_t Checksum(const char* bytes, size_t length)
{
    // This start value and the multiplier below are part of the file format: with others, files
    // already on disk would fail the checksum and be set aside as damaged.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i)
    {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed,
        // and the sum would differ between platforms.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The length goes in front, so the bytes may hold spaces, colons, newlines or zeros without
// escaping: "a b" becomes "3:a b". Reader::Sized reads it back.
void AppendSized(std::string& out, const std::string& bytes)
{
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}

// A cursor over the file's text; every read fails past the end.
class Reader
{
public:
    // Keeps a reference to the text, which must outlive the reader. Decode passes the end of the
    // body as `end`, so no entry can read into the trailer.
    Reader(const std::string& text, size_t end) : m_Text(text), m_End(end) {}

    bool AtEnd() const { return m_Position >= m_End; }

    bool Literal(const char* literal)
    {
        const size_t length = std::strlen(literal);
        // The subtraction cannot wrap, because no read moves the position past m_End. On a
        // mismatch the cursor stays where it was.
        if (m_End - m_Position < length || m_Text.compare(m_Position, length, literal) != 0)
            return false;
        m_Position += length;
        return true;
    }

    bool Char(char& out)
    {
        if (AtEnd())
            return false;
        out = m_Text[m_Position++];
        return true;
    }

    // Decimal digits (at most 19), optionally after a '-'.
    bool Integer(int64_t& out, bool allowSign)
    {
        bool negative = false;
        if (allowSign && m_Position < m_End && m_Text[m_Position] == '-')
        {
            negative = true;
            ++m_Position;
        }
        uint64_t value = 0;
        int digits = 0;
        while (m_Position < m_End && m_Text[m_Position] >= '0' && m_Text[m_Position] <= '9')
        {
            // Nineteen digits reach at most 9999999999999999999, which still fits in 64 unsigned
            // bits, so the sum below cannot overflow before the range checks.
            if (++digits > 19)
                return false;
            value = value * 10 + static_cast<uint64_t>(m_Text[m_Position++] - '0');
        }
        if (digits == 0)
            return false;
        if (negative)
        {
            if (value > 9223372036854775808ull)
                return false;
            // The magnitude 9223372036854775808 has no positive int64_t, so negating it after the
            // cast would overflow; the smallest value is answered directly.
            out = value == 9223372036854775808ull ? INT64_MIN : -static_cast<int64_t>(value);
        }
        else
        {
            if (value > static_cast<uint64_t>(INT64_MAX))
                return false;
            out = static_cast<int64_t>(value);
        }
        return true;
    }

    // Takes exactly 16 lowercase digits, the form HexText writes; uppercase is refused. A failure
    // may leave the cursor part way, so the caller has to give up on the text, as Decode does.
    bool Hex64(uint64_t& out)
    {
        if (m_End - m_Position < 16)
            return false;
        uint64_t value = 0;
        for (int i = 0; i < 16; ++i)
        {
            const char c = m_Text[m_Position++];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return false;
            value = (value << 4) | static_cast<uint64_t>(digit);
        }
        out = value;
        return true;
    }

    // "<length>:<bytes>"
    bool Sized(std::string& out)
    {
        int64_t length = 0;
        // The order matters: the room left is measured after the colon has been consumed. Integer
        // refuses a sign here, so the length is not negative and the cast keeps its value.
        if (!Integer(length, false) || !Literal(":") || static_cast<uint64_t>(length) > m_End - m_Position)
            return false;
        out.assign(m_Text, m_Position, static_cast<size_t>(length));
        m_Position += static_cast<size_t>(length);
        return true;
    }

private:
    const std::string& m_Text;
    size_t m_End;
    size_t m_Position = 0;
};

std::string HexText(uint64_t value)
{
    // Sixteen digits and the terminating zero. Leading zeros are kept because Hex64 and the
    // trailer's fixed size depend on the width.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Creates each missing folder from the top down: for "/a/b/c.defaults" it makes "/a", then "/a/b".
// A bare file name or one directly under the root needs none. On failure errno is left for the
// caller to report.
bool MakeParentFolders(const std::string& path)
{
    const size_t lastSlash = path.rfind('/');
    if (lastSlash == std::string::npos || lastSlash == 0)
        return true;
    const std::string folder = path.substr(0, lastSlash);
    // The search starts at 1 to skip a leading slash, which would otherwise give an empty first
    // part.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        // EEXIST is the usual case. It also covers a plain file of that name, which then shows up
        // as a failure when the temporary file is opened.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Temporary file, flushed to the disk, then renamed over the old one: a crash at any point leaves
// either the old file or the new one, never a mix.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    if (!MakeParentFolders(path))
    {
        error = std::strerror(errno);
        return false;
    }
    // Placed beside the target so that the rename stays within one file system, where it can
    // replace the old file in one step.
    const std::string temporary = path + ".tmp";
    // O_TRUNC drops what an interrupted earlier write left under this name; mode 0600 lets the
    // owner alone read a newly made file.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size())
    {
        const size_t piece = std::min(kWritePiece, text.size() - written);
        const ssize_t n = write(fd, text.data() + written, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The reason is taken before close and unlink, since either may change errno.
            error = n < 0 ? std::strerror(errno) : "nothing written";
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        // write may take fewer bytes than offered; the loop goes on from what was really taken.
        written += static_cast<size_t>(n);
        if (UserDefaults::WriteProbe probe = s_WriteProbe.load())
            probe(written, text.size());
    }
    // Flushed before the rename, or the new name could reach the disk ahead of the bytes it stands
    // for.
    if (fsync(fd) != 0)
    {
        error = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // A failed close skips the rename, so the old file stays in place.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// lstat: a dangling link still takes the name.
bool EntryExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// "<path>.damaged", or the first free "<path>.damaged-N": an earlier damaged copy is kept too.
std::string SetAsideName(const std::string& path)
{
    std::string name = path + ".damaged";
    for (int n = 2; EntryExists(name) && n < 10000; ++n)
        name = path + ".damaged-" + std::to_string(n);
    return name;
}
} // namespace

// --- DefaultsValue ---

DefaultsValue DefaultsValue::Integer(char typeCode, int64_t value)
{
    assert(IsIntegerCode(typeCode));
    DefaultsValue v;
    v.m_Kind = Kind::kNumber;
    v.m_TypeCode = typeCode;
    v.m_Integer = value;
    v.m_Floating = static_cast<double>(value);
    return v;
}

DefaultsValue DefaultsValue::Floating(char typeCode, double value)
{
    assert(typeCode == 'f' || typeCode == 'd');
    DefaultsValue v;
    v.m_Kind = Kind::kNumber;
    v.m_TypeCode = typeCode;
    // An 'f' value is rounded to float precision at once, so 0.1 is held as about 0.100000001. The
    // stored value then equals the one read back from the file.
    v.m_Floating = typeCode == 'f' ? static_cast<double>(static_cast<float>(value)) : value;
    v.m_Integer = 0;
    return v;
}

DefaultsValue DefaultsValue::String(std::string text)
{
    DefaultsValue v;
    v.m_Kind = Kind::kString;
    // Replaces the default code 'q'. IsFloatingNumber looks at the code alone, so strings and data
    // must carry neither 'f' nor 'd'.
    v.m_TypeCode = '\0';
    v.m_Bytes = std::move(text);
    return v;
}

DefaultsValue DefaultsValue::Data(std::string bytes)
{
    DefaultsValue v;
    v.m_Kind = Kind::kData;
    v.m_TypeCode = '\0';
    v.m_Bytes = std::move(bytes);
    return v;
}

int32_t DefaultsValue::IntValue() const
{
    if (m_Kind != Kind::kNumber)
        return 0;
    // Going through unsigned types keeps the low 32 bits: 4294967301 is 2^32 + 5 and gives 5.
    if (!IsFloatingNumber())
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_Integer)));
    // Out of range has no defined conversion; answer 0 rather than whatever the hardware gives.
    if (!(m_Floating > -2147483649.0 && m_Floating < 2147483648.0))
        return 0;
    return static_cast<int32_t>(m_Floating);
}

int64_t DefaultsValue::LongLongValue() const
{
    if (m_Kind != Kind::kNumber)
        return 0;
    if (!IsFloatingNumber())
        return m_Integer;
    // Written as a negated range test so that NaN, for which every comparison is false, also
    // answers 0.
    if (!(m_Floating > -9223372036854775808.0 && m_Floating < 9223372036854775808.0))
        return 0;
    return static_cast<int64_t>(m_Floating);
}

double DefaultsValue::DoubleValue() const
{
    if (m_Kind != Kind::kNumber)
        return 0.0;
    return IsFloatingNumber() ? m_Floating : static_cast<double>(m_Integer);
}

bool DefaultsValue::operator==(const DefaultsValue& other) const
{
    if (m_Kind != other.m_Kind || m_TypeCode != other.m_TypeCode)
        return false;
    if (m_Kind != Kind::kNumber)
        return m_Bytes == other.m_Bytes;
    // Compares bits rather than values: 0.0 and -0.0 differ, while a NaN equals another with the
    // same bits. This matches what the file keeps.
    if (IsFloatingNumber())
        return std::memcmp(&m_Floating, &other.m_Floating, sizeof(double)) == 0;
    return m_Integer == other.m_Integer;
}

// --- The file's text ---

std::string UserDefaults::Encode(const std::vector<Entry>& entries)
{
    // One line per entry after the header and the count. The number 42 with code 'q' under
    // "volume" becomes "i q 6:volume 42", and the string "hi" under "name" becomes "s 4:name
    // 2:hi". Decode accepts just this layout, so the two must change together.
    std::string out = kHeader;
    out += std::to_string(entries.size());
    out += '\n';
    for (const Entry& entry : entries)
    {
        const DefaultsValue& value = entry.value;
        switch (value.GetKind())
        {
        case DefaultsValue::Kind::kNumber:
            out += value.IsFloatingNumber() ? "f " : "i ";
            out += value.TypeCode();
            out += ' ';
            AppendSized(out, entry.key);
            out += ' ';
            if (value.IsFloatingNumber())
            {
                // Floating numbers are stored as their 64 bits in hex, so no digits are lost in
                // decimal text; 1.0 is written as 3ff0000000000000.
                const double d = value.DoubleValue();
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof(bits));
                out += HexText(bits);
            }
            else
                out += std::to_string(value.LongLongValue());
            break;
        case DefaultsValue::Kind::kString:
        case DefaultsValue::Kind::kData:
            out += value.IsString() ? "s " : "x ";
            AppendSized(out, entry.key);
            out += ' ';
            AppendSized(out, value.Bytes());
            break;
        }
        out += '\n';
    }
    // The sum covers everything so far, header and count included, but not the trailer that
    // carries it.
    const uint64_t sum = Checksum(out.data(), out.size());
    out += "end ";
    out += HexText(sum);
    out += '\n';
    return out;
}

bool UserDefaults::Decode(const std::string& text, std::vector<Entry>& entries, std::string* error)
{
    // Each failure empties the result, so a caller does not see the entries read before the
    // damage.
    auto fail = [&](const char* why)
    {
        if (error != nullptr)
            *error = why;
        entries.clear();
        return false;
    };
    entries.clear();
    // The trailer: "end " + 16 hex digits + "\n", checked first so that a cut file is caught.
    constexpr size_t kTrailer = 4 + 16 + 1;
    if (text.size() < kTrailer || text.back() != '\n')
        return fail("the file is cut short");
    const size_t bodyEnd = text.size() - kTrailer;
    {
        const std::string tail = text.substr(bodyEnd);
        Reader t(tail, tail.size());
        uint64_t sum = 0;
        if (!t.Literal("end ") || !t.Hex64(sum) || !t.Literal("\n"))
            return fail("the file is cut short");
        // Checked before any parsing, so the failures further down concern text whose sum is right
        // but whose content breaks the format.
        if (sum != Checksum(text.data(), bodyEnd))
            return fail("the checksum does not match");
    }

    Reader r(text, bodyEnd);
    int64_t count = 0;
    if (!r.Literal(kHeader))
        return fail("the header is not a defaults file's");
    if (!r.Integer(count, false) || !r.Literal("\n"))
        return fail("the entry count is unreadable");
    std::map<std::string, size_t> seen;
    // The count is not used to reserve memory. One that is too large ends at the first entry that
    // is missing, one that is too small at the AtEnd check after the loop.
    for (int64_t i = 0; i < count; ++i)
    {
        char kind = 0;
        if (!r.Char(kind) || !r.Literal(" "))
            return fail("an entry is unreadable");
        Entry entry;
        if (kind == 'i' || kind == 'f')
        {
            char code = 0;
            if (!r.Char(code) || !r.Literal(" ") || !r.Sized(entry.key) || !r.Literal(" "))
                return fail("an entry is unreadable");
            if (kind == 'i')
            {
                int64_t value = 0;
                if (!IsIntegerCode(code) || !r.Integer(value, true))
                    return fail("a number is unreadable");
                entry.value = DefaultsValue::Integer(code, value);
            }
            else
            {
                uint64_t bits = 0;
                if ((code != 'f' && code != 'd') || !r.Hex64(bits))
                    return fail("a number is unreadable");
                double d;
                std::memcpy(&d, &bits, sizeof(d));
                entry.value = DefaultsValue::Floating(code, d);
            }
        }
        else if (kind == 's' || kind == 'x')
        {
            std::string bytes;
            if (!r.Sized(entry.key) || !r.Literal(" ") || !r.Sized(bytes))
                return fail("an entry is unreadable");
            if (kind == 's' && !IsValidUTF8(bytes.data(), bytes.size()))
                return fail("a string is not UTF-8");
            entry.value = kind == 's' ? DefaultsValue::String(std::move(bytes)) : DefaultsValue::Data(std::move(bytes));
        }
        else
            return fail("an entry has an unknown kind");
        if (!r.Literal("\n"))
            return fail("an entry is unreadable");
        // emplace copies the key, so this has to come before the entry is moved into the list.
        if (!seen.emplace(entry.key, entries.size()).second)
            return fail("a key is stored twice");
        entries.push_back(std::move(entry));
    }
    if (!r.AtEnd())
        return fail("there is more than the entry count says");
    return true;
}

// --- The store ---

struct UserDefaults::State
{
    // Guards the fields below down to writeBlocked once the constructor is done. Methods ending in
    // Locked expect it to be held already.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, DefaultsValue> entries;
    uint64_t generation = 0;        // one more per change
    uint64_t writtenGeneration = 0; // what the file holds
    std::chrono::steady_clock::time_point pendingSince;
    double delaySeconds = 2.0;
    bool stop = false;
    // A file that could not be set aside is never overwritten: the store keeps its changes in memory.
    bool writeBlocked = false;
    std::thread writer;
    // Taken before `mutex`, not while holding it; the reverse order could deadlock with a write in
    // progress.
    std::mutex writeMutex; // one write of the file at a time

    bool Pending() const { return generation != writtenGeneration; }
};

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path)), m_State(new State)
{
    Load();
}

UserDefaults::~UserDefaults()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Set under the lock, so the writer cannot test the flag, miss the notification and then
        // sleep for good.
        m_State->stop = true;
    }
    m_State->changed.notify_all();
    // The thread exists only if something was changed. A write it has begun is finished first;
    // joining also ensures that it no longer touches the state deleted below.
    if (m_State->writer.joinable())
        m_State->writer.join();
    bool pending;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        pending = m_State->Pending() && !m_State->writeBlocked;
    }
    // The writer leaves its loop on stop without waiting out the delay, so changes still pending
    // are written here.
    if (pending)
        WritePending();
    delete m_State;
}

// Called from the constructor, before another thread can know the store, so it takes no lock.
void UserDefaults::Load()
{
    const int fd = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // A missing file or folder means an empty store that may be written. Other errors, such as
        // denied access, mean that a file may be there, so writing is blocked to keep it.
        if (errno != ENOENT && errno != ENOTDIR)
        {
            SystemLog("UserDefaults: could not read '%s' (%s); it is left as it is and changes are not written",
                      m_Path.c_str(), std::strerror(errno));
            m_State->writeBlocked = true;
        }
        return;
    }
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            SystemLog("UserDefaults: could not read '%s' (%s); it is left as it is and changes are not written",
                      m_Path.c_str(), std::strerror(errno));
            m_State->writeBlocked = true;
            close(fd);
            return;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);

    std::vector<Entry> entries;
    std::string why;
    // An empty file counts as damaged too: it is shorter than the 21 bytes of the trailer.
    if (!Decode(text, entries, &why))
    {
        const std::string aside = SetAsideName(m_Path);
        if (rename(m_Path.c_str(), aside.c_str()) == 0)
        {
            SystemLog("UserDefaults: '%s' is damaged (%s); set aside as '%s', starting empty", m_Path.c_str(),
                      why.c_str(), aside.c_str());
            m_SetAsideDamagedFile = true;
        }
        else
        {
            SystemLog("UserDefaults: '%s' is damaged (%s) and could not be set aside (%s); it is left as it is and "
                      "changes are not written",
                      m_Path.c_str(), why.c_str(), std::strerror(errno));
            m_State->writeBlocked = true;
        }
        return;
    }
    // Fills the map without MarkChangedLocked, so both generations stay 0 and a freshly loaded
    // store has nothing pending.
    for (Entry& entry : entries)
        m_State->entries.emplace(std::move(entry.key), std::move(entry.value));
}

UserDefaults& UserDefaults::Standard()
{
    // The acquire pairs with the release in SetStandardForTesting: a thread that sees the pointer
    // also sees the store built behind it.
    if (UserDefaults* override = s_StandardOverride.load(std::memory_order_acquire))
        return *override;
    // Never destroyed: its writer may be waiting when the process ends; the player syncs at quit.
    static UserDefaults* s_Standard = []
    {
        // Runs once, on the first call that finds no override. A path set later has no effect on
        // the store already made.
        std::string path;
        {
            std::lock_guard<std::mutex> lock(StandardPathMutex());
            path = StandardPathSlot();
        }
        if (path.empty())
        {
            std::string library = GetUserFolderPath(UserFolder::kLibrary);
            if (library.empty())
                library = GetUserFoldersRoot() + "/Library";
            path = library + "/Preferences/standard.defaults";
        }
        return new UserDefaults(path);
    }();
    return *s_Standard;
}

void UserDefaults::SetStandardPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(StandardPathMutex());
    StandardPathSlot() = path;
}

void UserDefaults::SetStandardForTesting(UserDefaults* defaults)
{
    s_StandardOverride.store(defaults, std::memory_order_release);
}

void UserDefaults::SetWriteProbeForTesting(WriteProbe probe)
{
    s_WriteProbe.store(probe);
}

std::optional<DefaultsValue> UserDefaults::ObjectForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    auto it = m_State->entries.find(key);
    if (it == m_State->entries.end())
        return std::nullopt;
    // Returns a copy made under the lock, so the caller can use it while other threads change the
    // store.
    return it->second;
}

// The caller holds the mutex and has already changed the map.
void UserDefaults::MarkChangedLocked()
{
    // Tested before the generation goes up, so the clock starts at the first pending change and
    // later ones do not push the write back. With the default delay, changes at 0, 1 and 1.5
    // seconds are written together at about 2.
    if (!m_State->Pending())
        m_State->pendingSince = std::chrono::steady_clock::now();
    ++m_State->generation;
    // A store that is only read has no thread. The new thread first waits for the mutex that the
    // caller still holds.
    if (!m_State->writer.joinable() && !m_State->stop)
        m_State->writer = std::thread(&UserDefaults::WriterLoop, this);
    m_State->changed.notify_all();
}

void UserDefaults::SetObject(const DefaultsValue& value, const std::string& key)
{
    // One string of invalid UTF-8 in the file would make Decode reject the whole file at the next
    // load, not just that entry.
    assert(!value.IsString() || IsValidUTF8(value.Bytes().data(), value.Bytes().size()));
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Storing an equal value again still counts as a change and leads to a write.
    m_State->entries.insert_or_assign(key, value);
    MarkChangedLocked();
}

void UserDefaults::SetInteger(int64_t value, const std::string& key)
{
    SetObject(DefaultsValue::Integer('q', value), key);
}

void UserDefaults::SetString(const std::string& text, const std::string& key)
{
    SetObject(DefaultsValue::String(text), key);
}

void UserDefaults::RemoveObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->entries.erase(key) != 0)
        MarkChangedLocked();
}

bool UserDefaults::Synchronize()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Asked before the block: a store whose file is blocked still answers true while nothing
        // has been changed.
        if (!m_State->Pending())
            return true;
        if (m_State->writeBlocked)
        {
            SystemLog("UserDefaults: not writing '%s': the file there could not be read or set aside",
                      m_Path.c_str());
            return false;
        }
    }
    // Called after the lock is released, because WritePending takes the same mutex, which is not
    // recursive.
    return WritePending();
}

// Copies the entries under the mutex, then encodes and writes without it, so readers and setters
// do not wait for the disk. True means the snapshot reached the file; changes made meanwhile may
// still be pending.
bool UserDefaults::WritePending()
{
    std::lock_guard<std::mutex> writing(m_State->writeMutex);
    std::vector<Entry> snapshot;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Asked again because another thread may have written everything while this one waited for
        // writeMutex; that counts as success. Blocked with changes pending gives false.
        if (!m_State->Pending() || m_State->writeBlocked)
            return !m_State->Pending();
        generation = m_State->generation;
        snapshot.reserve(m_State->entries.size());
        for (const auto& [key, value] : m_State->entries)
            snapshot.push_back(Entry{key, value});
    }
    std::string error;
    const bool ok = WriteFileAtomically(m_Path, Encode(snapshot), error);
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Records the generation of the snapshot, not the current one. If the copy was taken at 5
        // and a setter made it 6 during the write, 5 is recorded and the store stays pending.
        if (ok && generation > m_State->writtenGeneration)
            m_State->writtenGeneration = generation;
        // Still pending (a failure, or changes made meanwhile): the writer tries again after the delay.
        if (m_State->Pending())
            m_State->pendingSince = std::chrono::steady_clock::now();
    }
    if (!ok)
        SystemLog("UserDefaults: could not write '%s' (%s); the changes stay pending", m_Path.c_str(), error.c_str());
    return ok;
}

// Holds the mutex except while waiting or writing, and judges the state afresh after each wake-up,
// so spurious ones do no harm.
void UserDefaults::WriterLoop()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    while (!m_State->stop)
    {
        if (!m_State->Pending() || m_State->writeBlocked)
        {
            // With writing blocked this sleeps until stop, however many changes arrive.
            m_State->changed.wait(lock);
            continue;
        }
        // Worked out anew on each round, so a delay changed during the wait takes effect.
        const auto due = m_State->pendingSince + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(m_State->delaySeconds));
        if (std::chrono::steady_clock::now() < due)
        {
            m_State->changed.wait_until(lock, due);
            continue; // re-checks stop, pending and the (possibly new) due time
        }
        // Released because WritePending locks the mutex itself. After a failed write pendingSince
        // has been moved on, so the next attempt waits the full delay.
        lock.unlock();
        WritePending();
        lock.lock();
    }
}

// The keys come in the map's sorted order, not in the order they were set.
std::vector<std::string> UserDefaults::Keys() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    std::vector<std::string> keys;
    keys.reserve(m_State->entries.size());
    for (const auto& entry : m_State->entries)
        keys.push_back(entry.first);
    return keys;
}

bool UserDefaults::HasPendingChanges() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->Pending();
}

void UserDefaults::SetAutomaticWriteDelay(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->delaySeconds = seconds < 0.0 ? 0.0 : seconds;
    }
    // Wakes a writer that is sleeping toward the old due time; a shorter delay would otherwise not
    // count until that time had passed.
    m_State->changed.notify_all();
}
} // namespace Foundation
