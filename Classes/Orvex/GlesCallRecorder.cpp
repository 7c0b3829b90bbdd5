/*
 * Fills the shell's GL table in two ways, with forwards to the driver or with recorders that log
 * the calls, and decides which table a caller gets. The recording entries are captureless lambdas,
 * so they share one state: the call list, the name counters and a pending error.
 * GetGlesSurfaceFunctions answers the override when one is set and otherwise asks the kit's
 * backend. Both tables are built at their first use and then stay unchanged, while the recorder's
 * state lives until ResetGlesRecorder replaces it.
 */
#include "Classes/Orvex/GlesCallRecorder.h"

#include "Platform/QuartzCore/GLESContext.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

namespace
{
// --- the driver ---

template <typename Function>
Function LookUp(const char* name)
{
    // The cast is unchecked, so Function must match the signature of the entry point named.
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// Captureless lambdas convert to the table's plain function pointers and let the compiler convert
// the arguments to GL's own types. The APPLE and EXT functions are not declared by gl3.h, so they
// are looked up by name instead of being called directly.
GlesSurfaceFunctions MakeDriverFunctions()
{
    GlesSurfaceFunctions f = {};
    f.genRenderbuffers = [](int n, uint32_t* names) { glGenRenderbuffers(n, names); };
    f.deleteRenderbuffers = [](int n, const uint32_t* names) { glDeleteRenderbuffers(n, names); };
    f.bindRenderbuffer = [](uint32_t target, uint32_t name) { glBindRenderbuffer(target, name); };
    f.renderbufferStorage = [](uint32_t target, uint32_t format, int w, int h) {
        glRenderbufferStorage(target, format, w, h);
    };
    f.renderbufferStorageMultisample = [](uint32_t target, int samples, uint32_t format, int w, int h) {
        glRenderbufferStorageMultisample(target, samples, format, w, h);
    };
    f.renderbufferStorageMultisampleAPPLE =
        LookUp<void (*)(uint32_t, int, uint32_t, int, int)>("glRenderbufferStorageMultisampleAPPLE");
    f.genFramebuffers = [](int n, uint32_t* names) { glGenFramebuffers(n, names); };
    f.deleteFramebuffers = [](int n, const uint32_t* names) { glDeleteFramebuffers(n, names); };
    f.bindFramebuffer = [](uint32_t target, uint32_t name) { glBindFramebuffer(target, name); };
    f.framebufferRenderbuffer = [](uint32_t target, uint32_t attachment, uint32_t rbTarget, uint32_t name) {
        glFramebufferRenderbuffer(target, attachment, rbTarget, name);
    };
    f.framebufferTexture2D = [](uint32_t target, uint32_t attachment, uint32_t texTarget, uint32_t name, int level) {
        glFramebufferTexture2D(target, attachment, texTarget, name, level);
    };
    f.genTextures = [](int n, uint32_t* names) { glGenTextures(n, names); };
    f.deleteTextures = [](int n, const uint32_t* names) { glDeleteTextures(n, names); };
    f.bindTexture = [](uint32_t target, uint32_t name) { glBindTexture(target, name); };
    f.texParameteri = [](uint32_t target, uint32_t name, int value) { glTexParameteri(target, name, value); };
    f.texImage2D = [](uint32_t target, int level, int internalFormat, int w, int h, int border, uint32_t format,
                      uint32_t type, const void* pixels) {
        glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
    };
    f.invalidateFramebuffer = [](uint32_t target, int count, const uint32_t* attachments) {
        glInvalidateFramebuffer(target, count, attachments);
    };
    f.discardFramebufferEXT = LookUp<void (*)(uint32_t, int, const uint32_t*)>("glDiscardFramebufferEXT");
    f.blitFramebuffer = [](int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, uint32_t mask,
                           uint32_t filter) { glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter); };
    f.resolveMultisampleFramebufferAPPLE = LookUp<void (*)()>("glResolveMultisampleFramebufferAPPLE");
    f.getError = [] { return static_cast<uint32_t>(glGetError()); };
    return f;
}

// --- the recorder ---

struct RecorderState
{
    std::vector<GlesRecordedCall> calls;
    // Counting starts at 1 because 0 means no object in GL. Each kind has its own counter, so
    // renderbuffer 1 and texture 1 can exist together; deleting a name does not give it back.
    uint32_t nextRenderbuffer = 1;
    uint32_t nextFramebuffer = 1;
    uint32_t nextTexture = 1;
    uint32_t scriptedError = 0;
};

RecorderState& Recorder()
{
    static RecorderState s_State;
    return s_State;
}

// The 64-bit arguments hold both int and uint32_t values unchanged: 0xFFFFFFFF stays 4294967295
// and -1 stays -1.
void Record(const char* name, std::initializer_list<int64_t> args)
{
    Recorder().calls.push_back(GlesRecordedCall{name, std::vector<int64_t>(args)});
}

// The list is copied behind the target and the count, since the caller's array may be gone when
// the record is read. Two attachments 0x8D00 and 0x8D20 on target 0x8D40 give the arguments
// 0x8D40, 2, 0x8D00, 0x8D20.
void RecordList(const char* name, uint32_t target, int count, const uint32_t* list)
{
    GlesRecordedCall call{name, {target, count}};
    for (int i = 0; i < count; ++i)
        call.args.push_back(list[i]);
    Recorder().calls.push_back(call);
}

// Takes the counter by reference and moves it past the names handed out. From a counter at 1, a
// request for two names writes 1 and 2, leaves the counter at 3 and records the arguments 2, 1:
// the count and the first name. A count of 0 records 0 in place of a name.
void Generate(const char* name, int n, uint32_t* names, uint32_t& next)
{
    for (int i = 0; i < n; ++i)
        names[i] = next++;
    Record(name, {n, n > 0 ? names[0] : 0});
}

GlesSurfaceFunctions MakeRecordingFunctions()
{
    GlesSurfaceFunctions f = {};
    f.genRenderbuffers = [](int n, uint32_t* names) {
        Generate("glGenRenderbuffers", n, names, Recorder().nextRenderbuffer);
    };
    f.deleteRenderbuffers = [](int n, const uint32_t* names) { Record("glDeleteRenderbuffers", {n, names[0]}); };
    f.bindRenderbuffer = [](uint32_t target, uint32_t name) { Record("glBindRenderbuffer", {target, name}); };
    f.renderbufferStorage = [](uint32_t target, uint32_t format, int w, int h) {
        Record("glRenderbufferStorage", {target, format, w, h});
    };
    f.renderbufferStorageMultisample = [](uint32_t target, int samples, uint32_t format, int w, int h) {
        Record("glRenderbufferStorageMultisample", {target, samples, format, w, h});
    };
    f.renderbufferStorageMultisampleAPPLE = [](uint32_t target, int samples, uint32_t format, int w, int h) {
        Record("glRenderbufferStorageMultisampleAPPLE", {target, samples, format, w, h});
    };
    f.genFramebuffers = [](int n, uint32_t* names) {
        Generate("glGenFramebuffers", n, names, Recorder().nextFramebuffer);
    };
    f.deleteFramebuffers = [](int n, const uint32_t* names) { Record("glDeleteFramebuffers", {n, names[0]}); };
    f.bindFramebuffer = [](uint32_t target, uint32_t name) { Record("glBindFramebuffer", {target, name}); };
    f.framebufferRenderbuffer = [](uint32_t target, uint32_t attachment, uint32_t rbTarget, uint32_t name) {
        Record("glFramebufferRenderbuffer", {target, attachment, rbTarget, name});
    };
    f.framebufferTexture2D = [](uint32_t target, uint32_t attachment, uint32_t texTarget, uint32_t name, int level) {
        Record("glFramebufferTexture2D", {target, attachment, texTarget, name, level});
    };
    f.genTextures = [](int n, uint32_t* names) { Generate("glGenTextures", n, names, Recorder().nextTexture); };
    f.deleteTextures = [](int n, const uint32_t* names) { Record("glDeleteTextures", {n, names[0]}); };
    f.bindTexture = [](uint32_t target, uint32_t name) { Record("glBindTexture", {target, name}); };
    f.texParameteri = [](uint32_t target, uint32_t name, int value) {
        Record("glTexParameteri", {target, name, value});
    };
    f.texImage2D = [](uint32_t target, int level, int internalFormat, int w, int h, int border, uint32_t format,
                      uint32_t type, const void*) {
        // The pixel pointer is the one argument left out, so the record has eight entries.
        Record("glTexImage2D", {target, level, internalFormat, w, h, border, format, type});
    };
    f.invalidateFramebuffer = [](uint32_t target, int count, const uint32_t* attachments) {
        RecordList("glInvalidateFramebuffer", target, count, attachments);
    };
    f.discardFramebufferEXT = [](uint32_t target, int count, const uint32_t* attachments) {
        RecordList("glDiscardFramebufferEXT", target, count, attachments);
    };
    f.blitFramebuffer = [](int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, uint32_t mask,
                           uint32_t filter) {
        Record("glBlitFramebuffer", {sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter});
    };
    f.resolveMultisampleFramebufferAPPLE = [] { Record("glResolveMultisampleFramebufferAPPLE", {}); };
    // Reading clears the error, as glGetError does with its flag. This call leaves no record, so
    // error checks made between GL calls do not show up in the list.
    f.getError = [] {
        const uint32_t error = Recorder().scriptedError;
        Recorder().scriptedError = 0;
        return error;
    };
    return f;
}

// Borrowed: the caller's table must outlive its time as the override.
const GlesSurfaceFunctions* s_Override = nullptr;
} // namespace

const GlesSurfaceFunctions& GetDriverGlesSurfaceFunctions()
{
    static const GlesSurfaceFunctions s_Driver = MakeDriverFunctions();
    return s_Driver;
}

const GlesSurfaceFunctions& GetRecordingGlesSurfaceFunctions()
{
    static const GlesSurfaceFunctions s_Recording = MakeRecordingFunctions();
    return s_Recording;
}

const GlesSurfaceFunctions& GetGlesSurfaceFunctions()
{
    // The override wins over the backend, so a test can get the recorder even with the EGL
    // backend.
    if (s_Override)
        return *s_Override;
    // Chosen per call: tests switch the kit's backend between fixtures.
    return QuartzCore::GetGLESBackend() == QuartzCore::GLESBackend::kRecording ? GetRecordingGlesSurfaceFunctions()
                                                                               : GetDriverGlesSurfaceFunctions();
}

void SetGlesSurfaceFunctions(const GlesSurfaceFunctions* functions)
{
    s_Override = functions;
}

// This is the live list: the next recorded call may move its elements, so references into it
// should not be kept across GL calls.
std::vector<GlesRecordedCall>& GlesRecordedCalls()
{
    return Recorder().calls;
}

int CountGlesRecordedCalls(const char* name)
{
    int count = 0;
    for (const GlesRecordedCall& call : Recorder().calls)
        if (call.name == name)
            ++count;
    return count;
}

// There is one slot: a second script before the next getError replaces the first.
void ScriptGlesRecorderError(uint32_t error)
{
    Recorder().scriptedError = error;
}

// The fresh state sets the counters back to 1, so names handed out earlier come up again. An
// override set by SetGlesSurfaceFunctions stays in force.
void ResetGlesRecorder()
{
    Recorder() = RecorderState();
}
