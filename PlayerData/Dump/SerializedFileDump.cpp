/*
 * Turns a serialized asset file held in memory into readable text, appended to the caller's
 * string: header, types, objects, script types and external references in turn. While the file is
 * being read, a log callback collects messages other than plain log lines into one static list,
 * which is printed last, or right after the reason when the file is refused. That list is shared
 * by all dumps, so two running at once would mix their messages. The file object is released on
 * both ways out.
 */
#include "PlayerData/Dump/SerializedFileDump.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
// One call adds at most 1023 characters, as vsnprintf cuts what does not fit in the buffer. The
// engine version, external paths and logged messages are appended with += instead and keep their
// full length. The attribute lets the compiler check the arguments against the format.
void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

// The range is checked before the lookup, and an ID that is out of range or has no class info
// still gives a printable text.
std::string ClassName(int classID)
{
    const ClassInfo* info = classID >= 0 && classID < kClassIDCount ? ClassInfoById(classID) : nullptr;
    return info != nullptr ? info->name : "unknown class";
}

std::string Hex(const UInt32 words[4])
{
    // Four words of eight digits and the terminator take 33 bytes.
    char text[40];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

// Texts stored in files may hold anything: show them quoted with control bytes escaped.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        // The loop variable is unsigned so that bytes from 0x80 up reach the escape branch as 128
        // to 255 and print as two digits. A newline becomes \x0a, and a UTF-8 character is escaped
        // byte by byte.
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20 || c >= 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Holds the messages between the callback, which takes no context argument, and the dump that
// prints them.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> logged;
    return logged;
}

void RecordLog(const std::string& message, const std::string&, int logType)
{
    if (logType != kLogTypeLog)
        Logged().push_back(message);
}

// Prints one line per node in stored order, with the level shown as indentation: "%*s" pads an
// empty text to twice the level, so level 3 adds six spaces to the fixed six. A string that cannot
// be found shows as "?".
void DumpTree(const TypeTree& tree, std::string& out)
{
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        const char* type = tree.GetString(node.m_TypeStrOffset);
        const char* name = tree.GetString(node.m_NameStrOffset);
        Appendf(out, "      %*s%s %s size %d%s flags 0x%x\n", int(node.m_Level) * 2, "", type != nullptr ? type : "?",
                name != nullptr ? name : "?", node.m_ByteSize, node.m_IsArray != 0 ? " array" : "", node.m_MetaFlag);
    }
}
} // namespace

bool DumpSerializedFile(const std::vector<uint8_t>& bytes, const std::string& name,
                        const SerializedFileDumpOptions& options, std::string& out)
{
    // The list outlives a dump, so it is emptied before the callback goes in; otherwise the
    // previous file's messages would be printed again.
    Logged().clear();
    SetLogCallback(&RecordLog, true);
    auto* file = new SerializedAssetFile;
    const SerializedFileOptions fileOptions = options.builtinResources ? kSerializedFileBuiltinResources : 0;
    const bool ok =
        file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 7168, name), nullptr, fileOptions);
    SetLogCallback(nullptr, true);

    Appendf(out, "file: %s (%zu bytes)\n", name.c_str(), bytes.size());
    const SerializedFileHeader& header = file->GetHeader();
    // Printed before the result is looked at, so a refused file still shows its header if those
    // fields were filled.
    if (header.formatVersion != 0 || header.fileSize != 0)
        Appendf(out, "header: metadata size %u, file size %u, format %u, data offset %u, endianness %u\n",
                header.metadataSize, header.fileSize, header.formatVersion, header.dataOffset, header.endianness);
    if (!ok)
    {
        Appendf(out, "refused: %s\n", SerializedFileFailureName(file->GetFailure()));
        // A newline is added only where the message lacks one. The empty test comes first because
        // back() on an empty string is undefined.
        for (const std::string& message : Logged())
            out += "logged: " + message + (message.empty() || message.back() != '\n' ? "\n" : "");
        file->Release();
        return false;
    }

    Appendf(out, "byte order: %s\n", file->IsByteSwapped() ? "big-endian" : "little-endian");
    out += "engine version: " + Quoted(file->GetEngineVersion()) + "\n";
    Appendf(out, "target platform: %d\n", file->GetTargetPlatform());
    Appendf(out, "type trees: %s\n", file->HasTypeTrees() ? "yes" : "no");

    Appendf(out, "types: %zu\n", file->GetTypeRecords().size());
    // A negative type ID marks a script type: it is labelled "script" without a class lookup and
    // gets a second hash. The tree may be null, so both uses check it.
    for (const auto& [typeID, record] : file->GetTypeRecords())
    {
        Appendf(out, "  type %d (%s) hash %s", typeID, typeID >= 0 ? ClassName(typeID).c_str() : "script",
                Hex(record.typeHash).c_str());
        if (typeID < 0)
            Appendf(out, " script hash %s", Hex(record.scriptIdentifierHash).c_str());
        if (record.storedTypeTree != nullptr)
            Appendf(out, " tree %zu nodes", record.storedTypeTree->NodeCount());
        out += "\n";
        if (options.typeTrees && record.storedTypeTree != nullptr)
            DumpTree(*record.storedTypeTree, out);
    }

    Appendf(out, "objects: %zu\n", file->GetObjectTable().size());
    for (const SerializedObjectEntry& entry : file->GetObjectTable())
        Appendf(out, "  path %lld class %d (%s) type %d at %d size %d script %d%s\n", (long long)entry.pathID,
                entry.classID, ClassName(entry.classID).c_str(), entry.typeID, entry.byteStart, entry.byteSize,
                entry.scriptTypeIndex, entry.stripped != 0 ? " stripped" : "");

    Appendf(out, "script types: %zu\n", file->GetScriptTypeRefs().size());
    for (size_t i = 0; i < file->GetScriptTypeRefs().size(); ++i)
        Appendf(out, "  [%zu] file %d path %lld\n", i, file->GetScriptTypeRefs()[i].fileIndex,
                (long long)file->GetScriptTypeRefs()[i].pathID);

    const ExternalFileReferenceList& externals = file->GetExternalRefs();
    Appendf(out, "externals: %zu\n", externals.size());
    // The file number shown is the index plus one: entry [0] is file 1.
    for (size_t i = 0; i < externals.size(); ++i)
        out += "  [" + std::to_string(i) + "] file " + std::to_string(i + 1) + " " + Quoted(externals[i].pathName) +
               " type " + std::to_string(externals[i].type) + " guid " + Hex(externals[i].guid) + "\n";
    // A file that loads can still have logged warnings or errors, so they are listed here as well.
    for (const std::string& message : Logged())
        out += "logged: " + message + (message.empty() || message.back() != '\n' ? "\n" : "");
    file->Release();
    return true;
}
