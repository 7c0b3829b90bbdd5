/*
 * Answers GL ES calls without a context: the functions built here append their name and arguments
 * to one process-wide recorder, then return a zero value or an answer scripted on it. Two tables
 * hold these functions, and a function source pairs the main table with a by-name lookup that
 * yields only names a test has made available. Scripts, queued errors, object names and the call
 * list are shared state in the recorder, so a test resets it first, scripts its answers next, and
 * creates or installs a device last.
 */
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
template <class T>
GLESRecordedArgument ToArgument(T value)
{
    // A static_cast to an integer would not compile for a pointer, so pointers take their own
    // branch and keep just the address, not what it points at. Numbers are kept twice because the
    // integer half truncates: 0.5f becomes {0, 0.5}.
    if constexpr (std::is_pointer_v<T>)
        return {static_cast<long long>(reinterpret_cast<intptr_t>(value)), 0.0};
    else
        return {static_cast<long long>(value), static_cast<double>(value)};
}

template <class Tuple>
std::vector<GLESRecordedArgument> ToArguments(const Tuple& tuple)
{
    // The braced list is evaluated left to right, so the arguments keep the GL parameter order; an
    // empty tuple gives an empty vector.
    return std::apply(
        [](const auto&... values) { return std::vector<GLESRecordedArgument>{ToArgument(values)...}; }, tuple);
}

// Ret must be named by the caller, since nothing in the parameters lets it be deduced. A non-void
// function answers Ret{}, such as 0 or a null pointer, and memory passed in by pointer is left
// untouched.
template <class Ret, class Tuple>
Ret RecordAndAnswer(const char* name, const Tuple& tuple)
{
    GLESRecordingEntryPoints::Get().Record(name, ToArguments(tuple));
    if constexpr (!std::is_void_v<Ret>)
        return Ret{};
}

// params and args arrive with their own parentheses, so args placed after std::make_tuple forms
// the call: (target, buffer) gives std::make_tuple(target, buffer).
#define GLES_RECORDING_FUNCTION(slot, name, ret, params, args)                                               \
    ret GL_APIENTRY Record_##name params { return RecordAndAnswer<ret>(#name, std::make_tuple args); }
// Both lists expand to Record_ functions in one namespace, so a name belongs in just one of them.
// Names with a scripted version get a plain function here too, which MakeRecordingTable then
// replaces in the slot.
GLES_ENTRY_POINT_LIST(GLES_RECORDING_FUNCTION)
GLES_EXTENSION_FUNCTION_LIST(GLES_RECORDING_FUNCTION)
#undef GLES_RECORDING_FUNCTION

GLESRecordingEntryPoints& R()
{
    return GLESRecordingEntryPoints::Get();
}

// Functions with scripted answers; they record first like every other one.
const GLubyte* GL_APIENTRY Scripted_glGetString(GLenum name)
{
    R().Record("glGetString", {ToArgument(name)});
    return R().AnswerString(name);
}

// One integer is written whatever pname is, so for a query that GL answers with several, such as
// GL_VIEWPORT, the rest of the caller's array keeps its old contents. A null data pointer is still
// recorded.
void GL_APIENTRY Scripted_glGetIntegerv(GLenum pname, GLint* data)
{
    R().Record("glGetIntegerv", {ToArgument(pname), ToArgument(data)});
    if (data)
        *data = R().AnswerInteger(pname);
}

// Texture parameters answer from the integer script too (GL_TEXTURE_IMMUTABLE_FORMAT).
void GL_APIENTRY Scripted_glGetTexParameteriv(GLenum target, GLenum pname, GLint* data)
{
    R().Record("glGetTexParameteriv", {ToArgument(target), ToArgument(pname), ToArgument(data)});
    if (data)
        *data = R().AnswerInteger(pname);
}

GLenum GL_APIENTRY Scripted_glCheckFramebufferStatus(GLenum target)
{
    R().Record("glCheckFramebufferStatus", {ToArgument(target)});
    return R().AnswerFramebufferStatus();
}

// Each call uses up one queued error and is itself recorded, so error checks show up in the call
// list.
GLenum GL_APIENTRY Scripted_glGetError()
{
    R().Record("glGetError", {});
    return R().TakeError();
}

GLuint GL_APIENTRY Scripted_glCreateProgram()
{
    R().Record("glCreateProgram", {});
    return R().NewName("program");
}

GLuint GL_APIENTRY Scripted_glCreateShader(GLenum type)
{
    R().Record("glCreateShader", {ToArgument(type)});
    return R().NewName("program"); // programs and shaders share one name space in GL
}

// Compile status reads as success, and the log length of 0 tells callers there is no log to fetch.
void GL_APIENTRY Scripted_glGetShaderiv(GLuint shader, GLenum pname, GLint* params)
{
    R().Record("glGetShaderiv", {ToArgument(shader), ToArgument(pname), ToArgument(params)});
    if (params)
        *params = pname == GL_INFO_LOG_LENGTH ? 0 : GL_TRUE;
}

// GL_TRUE is 1, so count queries such as GL_ACTIVE_UNIFORMS also answer 1, not just the link
// status.
void GL_APIENTRY Scripted_glGetProgramiv(GLuint program, GLenum pname, GLint* params)
{
    R().Record("glGetProgramiv", {ToArgument(program), ToArgument(pname), ToArgument(params)});
    if (params)
        *params = pname == GL_INFO_LOG_LENGTH ? 0 : GL_TRUE;
}

// The arrays are kept by value: the caller's storage is gone once the call returns.
std::vector<long long> ArrayValues(GLsizei n, const GLenum* values)
{
    // A null array or a count of zero or less gives an empty vector, so a bad call can still be
    // recorded.
    std::vector<long long> kept;
    for (GLsizei k = 0; values && k < n; ++k)
        kept.push_back(static_cast<long long>(values[k]));
    return kept;
}

void GL_APIENTRY Scripted_glDrawBuffers(GLsizei n, const GLenum* bufs)
{
    R().Record("glDrawBuffers", {ToArgument(n), ToArgument(bufs)}, ArrayValues(n, bufs));
}

void GL_APIENTRY Scripted_glInvalidateFramebuffer(GLenum target, GLsizei numAttachments, const GLenum* attachments)
{
    R().Record("glInvalidateFramebuffer", {ToArgument(target), ToArgument(numAttachments), ToArgument(attachments)},
               ArrayValues(numAttachments, attachments));
}

// Generated names come from one counter per kind; deleted names are handed out again first, as
// GL may do, so tests can see a recycled name.
#define GLES_SCRIPTED_NAMES(kind, gen, del)                                                                 \
    void GL_APIENTRY Scripted_##gen(GLsizei n, GLuint* names)                                                \
    {                                                                                                        \
        for (GLsizei k = 0; names && k < n; ++k)                                                             \
            names[k] = R().NewName(kind);                                                                    \
        R().Record(#gen, {ToArgument(n), ToArgument(names)});                                                \
    }                                                                                                        \
    void GL_APIENTRY Scripted_##del(GLsizei n, const GLuint* names)                                          \
    {                                                                                                        \
        R().Record(#del, {ToArgument(n), ToArgument(names)});                                                \
        for (GLsizei k = 0; names && k < n; ++k)                                                             \
            R().FreeName(kind, names[k]);                                                                    \
    }
// For example, generating two textures gives 1 and 2; after 1 is deleted, the next two generated
// are 1 and 3. Kinds count separately, so the first buffer is also 1.
GLES_SCRIPTED_NAMES("buffer", glGenBuffers, glDeleteBuffers)
GLES_SCRIPTED_NAMES("framebuffer", glGenFramebuffers, glDeleteFramebuffers)
GLES_SCRIPTED_NAMES("renderbuffer", glGenRenderbuffers, glDeleteRenderbuffers)
GLES_SCRIPTED_NAMES("texture", glGenTextures, glDeleteTextures)
GLES_SCRIPTED_NAMES("query", glGenQueries, glDeleteQueries)
GLES_SCRIPTED_NAMES("vertexarray", glGenVertexArrays, glDeleteVertexArrays)
GLES_SCRIPTED_NAMES("transformfeedback", glGenTransformFeedbacks, glDeleteTransformFeedbacks)
#undef GLES_SCRIPTED_NAMES

GLESEntryPointTable MakeRecordingTable()
{
    GLESEntryPointTable table;
// Fill every listed slot with its plain recorder first; the scripted assignments below must come
// after, because they overwrite some of these. A new Scripted_ function needs its own line there,
// or the slot keeps the plain one that answers zero.
#define GLES_RECORDING_SLOT(slot, name, ret, params, args) table.name = &Record_##name;
    GLES_ENTRY_POINT_LIST(GLES_RECORDING_SLOT)
#undef GLES_RECORDING_SLOT
#define GLES_SCRIPTED_SLOT(name) table.name = &Scripted_##name;
    GLES_SCRIPTED_SLOT(glGetString)
    GLES_SCRIPTED_SLOT(glGetIntegerv)
    GLES_SCRIPTED_SLOT(glGetTexParameteriv)
    GLES_SCRIPTED_SLOT(glCheckFramebufferStatus)
    GLES_SCRIPTED_SLOT(glGetError)
    GLES_SCRIPTED_SLOT(glCreateProgram)
    GLES_SCRIPTED_SLOT(glCreateShader)
    GLES_SCRIPTED_SLOT(glGetShaderiv)
    GLES_SCRIPTED_SLOT(glGetProgramiv)
    GLES_SCRIPTED_SLOT(glDrawBuffers)
    GLES_SCRIPTED_SLOT(glInvalidateFramebuffer)
    GLES_SCRIPTED_SLOT(glGenBuffers)
    GLES_SCRIPTED_SLOT(glDeleteBuffers)
    GLES_SCRIPTED_SLOT(glGenFramebuffers)
    GLES_SCRIPTED_SLOT(glDeleteFramebuffers)
    GLES_SCRIPTED_SLOT(glGenRenderbuffers)
    GLES_SCRIPTED_SLOT(glDeleteRenderbuffers)
    GLES_SCRIPTED_SLOT(glGenTextures)
    GLES_SCRIPTED_SLOT(glDeleteTextures)
    GLES_SCRIPTED_SLOT(glGenQueries)
    GLES_SCRIPTED_SLOT(glDeleteQueries)
    GLES_SCRIPTED_SLOT(glGenVertexArrays)
    GLES_SCRIPTED_SLOT(glDeleteVertexArrays)
    GLES_SCRIPTED_SLOT(glGenTransformFeedbacks)
    GLES_SCRIPTED_SLOT(glDeleteTransformFeedbacks)
#undef GLES_SCRIPTED_SLOT
    return table;
}

// No slot here has a scripted version, so extension functions just record and return a zero value.
GLESExtensionFunctionTable MakeRecordingExtensionTable()
{
    GLESExtensionFunctionTable table;
#define GLES_RECORDING_SLOT(slot, name, ret, params, args) table.name = &Record_##name;
    GLES_EXTENSION_FUNCTION_LIST(GLES_RECORDING_SLOT)
#undef GLES_RECORDING_SLOT
    return table;
}

// Built once, on first use, and then kept at a fixed address, which Source() relies on because it
// stores a pointer to this table.
const GLESEntryPointTable& RecordingTable()
{
    static const GLESEntryPointTable table = MakeRecordingTable();
    return table;
}

const GLESExtensionFunctionTable& RecordingExtensionTable()
{
    static const GLESExtensionFunctionTable table = MakeRecordingExtensionTable();
    return table;
}

// The recording function for a GL name: the slot of that name, or of the name without its vendor
// suffix.
void* RecordingFunctionFor(const std::string& name)
{
    for (int slot = 0; slot < kGLESEntryPointCount; ++slot)
        if (name == GetGLESEntryPointName(slot))
        {
            // Reads the table as an array of pointers, so the slot numbers must follow the member
            // order and each member must be one pointer wide. Going through the table rather than
            // Record_ means a looked-up glGetString is the scripted one.
            void* function;
            std::memcpy(&function, reinterpret_cast<const char*>(&RecordingTable()) + slot * sizeof(void*),
                        sizeof(void*));
            return function;
        }
    for (int slot = 0; slot < kGLESExtensionFunctionCount; ++slot)
        if (name == GetGLESExtensionFunctionName(slot))
        {
            void* function;
            std::memcpy(&function,
                        reinterpret_cast<const char*>(&RecordingExtensionTable()) + slot * sizeof(void*),
                        sizeof(void*));
            return function;
        }
    // The one slot whose two sources have different names.
    if (name == "glDiscardFramebufferEXT")
        return RecordingFunctionFor("glInvalidateFramebuffer");
    // The shortened name goes through the whole search again: glGenVertexArraysOES can end at the
    // slot of glGenVertexArrays. Recursion ends because each step shortens the name, and the size
    // check keeps a bare suffix from becoming an empty name.
    for (const char* suffix : {"EXT", "OES", "NV", "KHR", "APPLE", "IMG", "ANGLE", "QCOM"})
    {
        const size_t length = std::strlen(suffix);
        if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0)
            return RecordingFunctionFor(name.substr(0, name.size() - length));
    }
    return nullptr;
}

// The function source holds a plain function pointer, which cannot carry an object, so this
// forwards to the shared recorder.
void* LookupThroughRecording(const char* name)
{
    return R().Lookup(name);
}
} // namespace

// GL functions have no parameter for user data, so the recording functions can reach their state
// only through a single shared instance.
GLESRecordingEntryPoints& GLESRecordingEntryPoints::Get()
{
    static GLESRecordingEntryPoints recording;
    return recording;
}

GLESRecordingEntryPoints::GLESRecordingEntryPoints()
    : m_FramebufferStatus(GL_FRAMEBUFFER_COMPLETE), m_AllAvailable(false), m_Recording(true)
{
    ScriptDefaults(3);
}

void GLESRecordingEntryPoints::Reset()
{
    // Withdraws the default source only if it is this recorder's own, so a source set by someone
    // else survives the reset.
    if (&GetDefaultGLESFunctionSource() == &Source())
        SetDefaultGLESFunctionSource(nullptr);
    m_Calls.clear();
    m_Errors.clear();
    m_Available.clear();
    m_NextName.clear();
    m_FreeNames.clear();
    m_AllAvailable = false;
    m_Recording = true;
    ScriptDefaults(3);
}

// Drops earlier SetString and SetInteger overrides, so call it before them. An api of 2 selects
// the ES 2.0 version strings and any other value the ES 3.2 ones; extensions and limits are the
// same for both. Recorded calls, queued errors and names are left alone.
void GLESRecordingEntryPoints::ScriptDefaults(int api)
{
    m_Strings.clear();
    m_Integers.clear();
    m_FramebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    m_Strings[GL_RENDERER] = "llvmpipe (LLVM 15.0.6, 256 bits)";
    m_Strings[GL_VENDOR] = "Mesa";
    m_Strings[GL_VERSION] = api == 2 ? "OpenGL ES 2.0" : "OpenGL ES 3.2 Mesa 22.3.6";
    m_Strings[GL_SHADING_LANGUAGE_VERSION] = api == 2 ? "OpenGL ES GLSL ES 1.0.16" : "OpenGL ES GLSL ES 3.20";
    m_Strings[GL_EXTENSIONS] = "GL_EXT_color_buffer_float GL_EXT_color_buffer_half_float GL_OES_depth24 "
                               "GL_OES_packed_depth_stencil GL_OES_depth_texture GL_EXT_texture_rg "
                               "GL_EXT_blend_minmax GL_OES_texture_npot";
    const std::pair<GLenum, GLint> integers[] = {
        {GL_MAX_VERTEX_ATTRIBS, 16},
        {GL_MAX_VARYING_VECTORS, 32},
        {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
        {GL_MAX_TEXTURE_SIZE, 8192},
        {GL_MAX_CUBE_MAP_TEXTURE_SIZE, 8192},
        {GL_MAX_RENDERBUFFER_SIZE, 8192},
        {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 96},
        {GL_MAX_SAMPLES, 4},
        {GL_MAX_COLOR_ATTACHMENTS, 8},
        {GL_MAX_UNIFORM_BLOCK_SIZE, 65536},
        {GL_MAX_VERTEX_UNIFORM_COMPONENTS, 4096},
        {GL_MAX_VERTEX_UNIFORM_VECTORS, 1024},
    };
    for (const auto& [pname, value] : integers)
        m_Integers[pname] = value;
}

// A null text removes the entry, after which glGetString answers null for that name.
void GLESRecordingEntryPoints::SetString(GLenum name, const char* text)
{
    if (text)
        m_Strings[name] = text;
    else
        m_Strings.erase(name);
}

void GLESRecordingEntryPoints::SetInteger(GLenum pname, GLint value)
{
    m_Integers[pname] = value;
}

void GLESRecordingEntryPoints::SetFramebufferStatus(GLenum status)
{
    m_FramebufferStatus = status;
}

void GLESRecordingEntryPoints::PushError(GLenum error)
{
    m_Errors.push_back(error);
}

// Availability is matched on the exact name: adding a name with a vendor suffix does not make the
// plain name available.
void GLESRecordingEntryPoints::AddFunction(const char* name)
{
    m_Available.insert(name);
}

// Lookup still returns null for a name that no recording function matches.
void GLESRecordingEntryPoints::AddAllFunctions()
{
    m_AllAvailable = true;
}

const GLESFunctionSource& GLESRecordingEntryPoints::Source() const
{
    static const GLESFunctionSource source = {&RecordingTable(), &LookupThroughRecording};
    return source;
}

// Stays in force until Reset() withdraws it.
void GLESRecordingEntryPoints::UseForDeviceCreation()
{
    SetDefaultGLESFunctionSource(&Source());
}

void ResetGLESTestState()
{
    // The recorder is reset last so that anything recorded while the device state is torn down is
    // cleared too.
    ResetGLESDeviceProcessState();
    GLESRecordingEntryPoints::Get().Reset();
}

// Copies both tables whole, so every listed function is callable whatever AddFunction has made
// available.
void GLESRecordingEntryPoints::InstallTable()
{
    ResetGLESEntryPoints();
    GLESEntryPoints = RecordingTable();
    GLESExtensionFunctions = RecordingExtensionTable();
}

// Starts from default caps and a fresh extension query, so nothing carries over from an earlier
// device. Strings, integers and available functions must be scripted before this call for the
// setup to see them.
void GLESRecordingEntryPoints::InstallDevice(int rendererType, GraphicsCaps& caps)
{
    caps = GraphicsCaps();
    ResetGfxExtensionQuery();
    GLESExtensionEntryPoints(rendererType, caps, Source());
    if (rendererType == 11)
        InitExtensionCapsGLES30(caps);
    else
        InitExtensionCapsGLES20(caps);
    // Forgets the calls made during setup; scripted answers, queued errors and generated names
    // stay.
    m_Calls.clear();
}

// Calls are stored under the recording function's name, so one reached through
// glDiscardFramebufferEXT is counted as glInvalidateFramebuffer.
int GLESRecordingEntryPoints::CountCalls(const char* name) const
{
    int count = 0;
    for (const GLESRecordedCall& call : m_Calls)
        count += call.name == name;
    return count;
}

// The pointer leads into m_Calls, so use it before the next GL call: another recorded call may
// move the storage, and clearing the list ends it. Null means no such call.
const GLESRecordedCall* GLESRecordingEntryPoints::FindLast(const char* name) const
{
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

std::vector<std::string> GLESRecordingEntryPoints::CallNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Calls.size());
    for (const GLESRecordedCall& call : m_Calls)
        names.push_back(call.name);
    return names;
}

void GLESRecordingEntryPoints::Record(const char* name, std::vector<GLESRecordedArgument>&& args)
{
    Record(name, std::move(args), {});
}

void GLESRecordingEntryPoints::Record(const char* name, std::vector<GLESRecordedArgument>&& args,
                                      std::vector<long long>&& values)
{
    // With recording off, just the log stops: scripted answers, errors and name counters go on
    // working.
    if (m_Recording)
        m_Calls.push_back({name, std::move(args), std::move(values)});
}

// The text belongs to m_Strings, so the pointer lasts only until that string is changed or the
// script is reset.
const GLubyte* GLESRecordingEntryPoints::AnswerString(GLenum name) const
{
    auto it = m_Strings.find(name);
    return it == m_Strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}

// An unscripted query reads as 0 and adds no entry to the script.
GLint GLESRecordingEntryPoints::AnswerInteger(GLenum pname) const
{
    auto it = m_Integers.find(pname);
    return it == m_Integers.end() ? 0 : it->second;
}

// Errors come out in the order they were pushed, then GL_NO_ERROR for good, so a loop that drains
// glGetError ends.
GLenum GLESRecordingEntryPoints::TakeError()
{
    if (m_Errors.empty())
        return GL_NO_ERROR;
    const GLenum error = m_Errors.front();
    m_Errors.erase(m_Errors.begin());
    return error;
}

// The set is ordered, so the lowest freed name is reused first. Otherwise the counter is raised
// before it is returned, which makes the first name 1 and keeps 0 free for GL's meaning of no
// object.
GLuint GLESRecordingEntryPoints::NewName(const char* kind)
{
    std::set<GLuint>& freeNames = m_FreeNames[kind];
    if (!freeNames.empty())
    {
        const GLuint name = *freeNames.begin();
        freeNames.erase(freeNames.begin());
        return name;
    }
    return ++m_NextName[kind];
}

// Zero and names never handed out are ignored: with the counter at 3, freeing 7 does nothing.
// Freeing a name twice stores it once, so it cannot be given to two objects.
void GLESRecordingEntryPoints::FreeName(const char* kind, GLuint name)
{
    if (name != 0 && name <= m_NextName[kind])
        m_FreeNames[kind].insert(name);
}

// Availability is checked on the name as asked for, before any vendor suffix is stripped.
void* GLESRecordingEntryPoints::Lookup(const char* name) const
{
    if (!name || (!m_AllAvailable && m_Available.count(name) == 0))
        return nullptr;
    return RecordingFunctionFor(name);
}
