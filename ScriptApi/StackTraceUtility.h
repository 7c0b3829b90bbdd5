#pragma once
// OrvexEngine.StackTraceUtility: the texts the engine's log puts beside a message. Scripts are
// C++, so a captured call stack is the invoker's per-thread stack of entered methods, without file
// or line; frames that carry a file print it as " (at file:line)".

#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>
#include <vector>

namespace OrvexEngine
{
struct StackTraceUtility : Managed::ObjectHeader
{
    static void RegisterManagedClass();

    // Keeps the folder that traces drop from the start of file names.
    static void SetProjectFolder(Managed::StringObject* folder);
    // The current call stack from the caller's frame outwards, one "Type:Method(Params)" per line.
    static Managed::StringObject* ExtractStackTrace();
    // True when the text starts with one of the engine's or the runtime's namespaces.
    static bool IsSystemStacktraceType(Managed::StringObject* name);
    // Message, "\n", then the trace (ExtractStringFromExceptionInternal).
    static Managed::StringObject* ExtractStringFromException(Managed::ObjectHeader* exception);
    // "<type name>: <message>" of the innermost error, and the traces of the whole chain joined by
    // "Rethrow as ..." lines, then the current call stack. Raises ArgumentException for null or a
    // non-exception.
    static void ExtractStringFromExceptionInternal(Managed::ObjectHeader* exception,
                                                   Managed::StringObject** message,
                                                   Managed::StringObject** stackTrace);
    // Cleans a runtime trace: drops wrapper and engine lines (when stripping), blanks and address
    // marks, and rewrites "  in file:line" as " (at file:line)". Null gives "".
    static Managed::StringObject* PostprocessStacktrace(Managed::StringObject* oldString,
                                                        bool stripEngineInternalInformation);

    // The formatted text of captured frames (innermost first); frames without a method are skipped.
    static Managed::StringObject* ExtractFormattedStackTrace(const std::vector<Managed::StackFrame>& frames);
    static void FormatStackFrames(const std::vector<Managed::StackFrame>& frames, std::string& out);
    static bool IsSystemStacktraceText(const std::string& name);
    static void Postprocess(const std::string& oldString, bool strip, std::string& out);

    // The folder SetProjectFolder kept, null when none.
    static Managed::StringObject* ProjectFolder();
};
} // namespace OrvexEngine
