/*
 * Builds the trace text that goes beside log messages. Captured frames go through
 * FormatStackFrames, which writes one line for each usable frame; exceptions go through
 * ExtractStringFromExceptionInternal, which joins the traces of the inner-exception chain and
 * appends the current stack. Postprocess is a separate pass that splits an existing trace into
 * lines, then filters and rewrites them. These paths share the project folder, used to shorten
 * file names, and two cached method records that let a captured stack leave out the extracting
 * method. Registration fills those records, and the folder has to be set before a trace is
 * post-processed.
 */
#include "ScriptApi/StackTraceUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstring>
#include <string>
#include <string_view>

namespace OrvexEngine
{
namespace
{
// Registered as a static field, so the collector keeps the string alive.
Managed::StringObject* s_ProjectFolder = nullptr;
// Both records are filled by RegisterManagedClass. While they are null, CaptureAbove skips no
// frame.
const Managed::MethodRecord* s_ExtractStackTraceMethod = nullptr;
const Managed::MethodRecord* s_ExtractStringMethod = nullptr;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal and needs no size test.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: for a shorter text the subtraction would wrap round and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string_view TrimWhite(std::string_view text)
{
    const char* const kWhite = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kWhite);
    // Both positions are inclusive, hence the + 1: in "\tat A\r" first is 1 and last is 4, which
    // gives the four characters "at A".
    return text.substr(first, last - first + 1);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty: it would match at once at every
    // position and, with an empty replacement, the loop would never move on.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The simple name of a parameter type, as the runtime's Type.Name gives it.
void AppendSimpleTypeName(const Managed::TypeRecord* type, std::string& out)
{
    const Managed::ClassRecord* c = type->m_Class;
    if (c->m_Kind == Managed::ClassKind::Array && c->m_ElementClass != nullptr)
    {
        // The element's name is written first, so an array of Int32 arrays gives "Int32[][]"; the
        // by-reference mark follows the brackets, as in "Int32[]&".
        AppendSimpleTypeName(&c->m_ElementClass->m_Type, out);
        out += "[]";
    }
    else
        out += c->m_Name;
    if (type->m_ByRef)
        out += '&';
}

// The stack as the caller of `self` sees it: `self`'s own frame goes when it was invoked.
void CaptureAbove(const Managed::MethodRecord* self, std::vector<Managed::StackFrame>& frames)
{
    // One frame is skipped only when the innermost entered method is the extractor itself. When
    // C++ code calls the extractor directly, the top frame belongs to another method and has to
    // stay.
    const int skip = (self != nullptr && Managed::EnteredMethod(0) == self) ? 1 : 0;
    Managed::CaptureStackFrames(skip, frames);
}

std::string ProjectFolderText()
{
    return Managed::StringToUTF8(s_ProjectFolder);
}
} // namespace

void StackTraceUtility::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    const uint16_t privateStatic = kMethodPrivate | kMethodStatic;
    ClassRecord* klass =
        ClassBuilder<StackTraceUtility>(kEngineAssemblyFileName, "OrvexEngine", "StackTraceUtility", nullptr,
                                        kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
            .StaticField("projectFolder", &s_ProjectFolder, kFieldPrivate)
            .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder", privateStatic)
            .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace", publicStatic)
            .Method<&StackTraceUtility::IsSystemStacktraceType>("IsSystemStacktraceType", privateStatic)
            .Method<&StackTraceUtility::ExtractStringFromException>("ExtractStringFromException", privateStatic)
            .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                                            privateStatic)
            .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace", privateStatic)
            .Done();
    // The records exist once the class is built, so they are looked up here. Whole names are
    // compared because "ExtractStringFromException" is also the beginning of the second name
    // wanted.
    for (const MethodRecord* m : klass->m_Methods)
    {
        if (std::strcmp(m->m_Name, "ExtractStackTrace") == 0)
            s_ExtractStackTraceMethod = m;
        else if (std::strcmp(m->m_Name, "ExtractStringFromExceptionInternal") == 0)
            s_ExtractStringMethod = m;
    }
}

void StackTraceUtility::SetProjectFolder(Managed::StringObject* folder)
{
    s_ProjectFolder = folder;
}

Managed::StringObject* StackTraceUtility::ProjectFolder()
{
    return s_ProjectFolder;
}

Managed::StringObject* StackTraceUtility::ExtractStackTrace()
{
    std::vector<Managed::StackFrame> frames;
    CaptureAbove(s_ExtractStackTraceMethod, frames);
    return ExtractFormattedStackTrace(frames);
}

void StackTraceUtility::FormatStackFrames(const std::vector<Managed::StackFrame>& frames, std::string& out)
{
    // Whatever the caller had in the string is dropped, so text to be kept must be joined on
    // afterwards.
    out.clear();
    out.reserve(255);
    const std::string folder = ProjectFolderText();
    for (const Managed::StackFrame& frame : frames)
    {
        const Managed::MethodRecord* method = frame.m_Method;
        if (method == nullptr || method->m_Parent == nullptr)
            continue;
        const Managed::ClassRecord* type = method->m_Parent;
        // A type without a namespace gets no leading dot: "Player:Update()" beside
        // "OrvexEngine.Foo:Bar(Int32, String[])".
        if (type->m_Namespace != nullptr && type->m_Namespace[0] != '\0')
        {
            out += type->m_Namespace;
            out += '.';
        }
        out += type->m_Name;
        out += ':';
        out += method->m_Name;
        out += '(';
        for (size_t p = 0; p < method->m_ParamTypes.size(); ++p)
        {
            if (p != 0)
                out += ", ";
            AppendSimpleTypeName(method->m_ParamTypes[p], out);
        }
        out += ')';
        // Frames of OrvexEngine.Debug keep their line but show no file position. Both names must
        // match, so a Debug class in another namespace still shows one.
        const bool isDebug = std::strcmp(type->m_Name, "Debug") == 0 && type->m_Namespace != nullptr &&
                             std::strcmp(type->m_Namespace, "OrvexEngine") == 0;
        if (frame.m_FileName != nullptr && !isDebug)
        {
            std::string_view file = frame.m_FileName;
            if (!folder.empty() && StartsWith(file, folder))
                file.remove_prefix(folder.size());
            out += " (at ";
            out += file;
            out += ':';
            out += std::to_string(frame.m_LineNumber);
            out += ')';
        }
        out += '\n';
    }
}

Managed::StringObject* StackTraceUtility::ExtractFormattedStackTrace(const std::vector<Managed::StackFrame>& frames)
{
    std::string text;
    FormatStackFrames(frames, text);
    return Managed::StringNew(text.c_str());
}

bool StackTraceUtility::IsSystemStacktraceText(const std::string& name)
{
    // The dot at the end of a prefix matters: "System.Int32:Parse" matches and "SystemTools:Run"
    // does not. The comparison is case-sensitive.
    for (const char* prefix : {"OrvexEditor.", "OrvexEngine.", "System.", "OrvexScript.Lang.", "Boo.Lang.",
                               "OrvexEngine.SetupCoroutine"})
        if (StartsWith(name, prefix))
            return true;
    return false;
}

bool StackTraceUtility::IsSystemStacktraceType(Managed::StringObject* name)
{
    // A null name raises NullReferenceException rather than counting as a non-system type.
    if (name == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    return IsSystemStacktraceText(Managed::StringToUTF8(name));
}

Managed::StringObject* StackTraceUtility::ExtractStringFromException(Managed::ObjectHeader* exception)
{
    Managed::StringObject* message = nullptr;
    Managed::StringObject* trace = nullptr;
    ExtractStringFromExceptionInternal(exception, &message, &trace);
    const std::string text = Managed::StringToUTF8(message) + "\n" + Managed::StringToUTF8(trace);
    return Managed::StringNew(text.c_str());
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Managed::ObjectHeader* exception,
                                                           Managed::StringObject** message,
                                                           Managed::StringObject** stackTrace)
{
    using namespace Managed;
    if (exception == nullptr)
        Raise(ExceptionNew(Corlib().m_ArgumentException,
                           "ExtractStringFromExceptionInternal called with null exception"));
    if (!ClassIsSubclassOf(exception->m_Class, Corlib().m_Exception))
        Raise(ExceptionNew(Corlib().m_ArgumentException,
                           "ExtractStringFromExceptionInternal called with an exceptoin that was not of type "
                           "System.Exception"));
    // The subclass test above is what makes this cast valid.
    ExceptionObject* error = static_cast<ExceptionObject*>(exception);
    const std::string outerTrace = StringToUTF8(error->m_StackTrace);
    std::string traceText;
    // The reserved size is only an estimate to save reallocations; the text can grow past it.
    traceText.reserve(error->m_StackTrace != nullptr ? outerTrace.size() * 2 : 512);
    std::string name;
    // Walks from the outer error inwards, putting each inner trace above the text so far. For an
    // error A with message "x" that wraps B with message "y", the result is B's trace, "Rethrow as
    // A: x", then A's trace, and name ends as "B: y".
    for (ExceptionObject* e = error; e != nullptr; e = e->m_InnerException)
    {
        const std::string own = StringToUTF8(e->m_StackTrace);
        if (traceText.empty())
            traceText = own;
        else
            traceText = own + "\n" + traceText;
        name = e->m_Class->m_Name;
        const std::string text = StringToUTF8(e->m_Message);
        // A message of nothing but white space counts as none, leaving the bare type name.
        // Otherwise the message is added untrimmed.
        if (!TrimWhite(text).empty())
        {
            name += ": ";
            name += text;
        }
        if (e->m_InnerException != nullptr)
            traceText = "Rethrow as " + name + "\n" + traceText;
    }
    // The stack at the time of this call goes below the exception traces, separated by a line
    // break.
    std::vector<StackFrame> frames;
    CaptureAbove(s_ExtractStringMethod, frames);
    std::string current;
    FormatStackFrames(frames, current);
    traceText += "\n";
    traceText += current;
    // Either output pointer may be null when the caller does not want that text.
    if (message != nullptr)
        *message = StringNew(name.c_str());
    if (stackTrace != nullptr)
        *stackTrace = StringNew(traceText.c_str());
}

void StackTraceUtility::Postprocess(const std::string& oldString, bool strip, std::string& out)
{
    // The output is cleared before the input is read, so the two must be different strings. The
    // lines below are views into the input, which must stay unchanged until the end.
    out.clear();
    std::vector<std::string_view> lines;
    std::string_view rest = oldString;
    for (;;)
    {
        const size_t end = rest.find('\n');
        // With no line break left, end is npos and substr takes the remainder, so the last piece
        // is stored before the loop stops. A text ending in a line break yields one empty last
        // line, which is dropped later.
        lines.push_back(TrimWhite(rest.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    const std::string folder = ProjectFolderText();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string_view view = lines[i];
        if (view.empty() || StartsWith(view, "in (unmanaged)"))
            continue;
        // Ends the whole output, not just this line: nothing from here down is kept.
        if (strip && StartsWith(view, "OrvexEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        // Of a run of system lines only the last is kept, without its file position.
        // "System.A:B()", "OrvexEngine.Debug:Log(Object) (at D.cs:5)", "Player:Update()" become
        // "OrvexEngine.Debug:Log(Object)" and "Player:Update()". The final line of the text has no
        // following line to compare with, so this test leaves it alone.
        if (strip && i + 1 < lines.size() && IsSystemStacktraceText(std::string(view)))
        {
            if (IsSystemStacktraceText(std::string(lines[i + 1])))
                continue;
            const size_t at = view.find(" (at");
            if (at != std::string_view::npos)
                view = view.substr(0, at);
        }
        // These lines are dropped whether or not stripping is on.
        if (Contains(view, "(wrapper managed-to-native)") || Contains(view, "(wrapper delegate-invoke)") ||
            Contains(view, "at <0x00000> <unknown method>"))
            continue;
        if (strip && StartsWith(view, "[") && EndsWith(view, "]"))
            continue;
        if (StartsWith(view, "at "))
            view.remove_prefix(3);
        std::string line(view);
        // Erasing the offset leaves the spaces on both sides of it: "Foo.Bar () [0x0001a] in
        // /proj/A.cs:12" becomes "Foo.Bar ()  in /proj/A.cs:12". The steps below search for that
        // double space, so this one must come first.
        const size_t mark = line.find("[0x");
        if (mark != std::string::npos)
        {
            const size_t close = line.find(']', mark);
            if (close != std::string::npos)
                line.erase(mark, close - mark + 1);
        }
        // Must run before the " (at " rewrite, so that a line with an unknown file ends up with no
        // position at all.
        ReplaceAll(line, "  in <filename unknown>:0", "");
        // Removing an empty text is the class library's argument error; the engine sets the
        // folder before its first post-processing.
        if (folder.empty())
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                                 "String cannot be of zero length.\nParameter name: oldValue"));
        // Removes the folder wherever it occurs in the line, not just at the start of a file name.
        // Backslashes are turned only afterwards, so the folder has to use the same separators as
        // the trace.
        ReplaceAll(line, folder, "");
        for (char& c : line)
            if (c == '\\')
                c = '/';
        // The last match is taken, so an earlier "  in " stays as it is. With the folder "/proj/",
        // the line above ends as "Foo.Bar () (at A.cs:12)".
        const size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ')';
        }
        out += line;
        out += '\n';
    }
}

Managed::StringObject* StackTraceUtility::PostprocessStacktrace(Managed::StringObject* oldString,
                                                                bool stripEngineInternalInformation)
{
    if (oldString == nullptr)
        return Managed::StringNew("");
    std::string text;
    // The converted text is a temporary that lives until this call returns, which is long enough
    // for the line views taken from it.
    Postprocess(Managed::StringToUTF8(oldString), stripEngineInternalInformation, text);
    return Managed::StringNew(text.c_str());
}
} // namespace OrvexEngine
