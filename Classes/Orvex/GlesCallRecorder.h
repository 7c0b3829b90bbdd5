#pragma once
// The GL functions the shell's OpenGL ES surface uses, as one table. The shell calls GL only
// through it: with the kit's EGL backend it holds the driver's functions; with the recording
// backend (and in tests that ask for it) it holds recorders that hand out names and keep every
// call, so the surface's GL traffic can be checked without a context. Main thread.

#include <cstdint>
#include <string>
#include <vector>

struct GlesSurfaceFunctions
{
    void (*genRenderbuffers)(int n, uint32_t* names);
    void (*deleteRenderbuffers)(int n, const uint32_t* names);
    void (*bindRenderbuffer)(uint32_t target, uint32_t name);
    void (*renderbufferStorage)(uint32_t target, uint32_t format, int width, int height);
    // Null when the API has no such function (then multisample storage is skipped).
    void (*renderbufferStorageMultisample)(uint32_t target, int samples, uint32_t format, int width, int height);
    void (*renderbufferStorageMultisampleAPPLE)(uint32_t target, int samples, uint32_t format, int width, int height);
    void (*genFramebuffers)(int n, uint32_t* names);
    void (*deleteFramebuffers)(int n, const uint32_t* names);
    void (*bindFramebuffer)(uint32_t target, uint32_t name);
    void (*framebufferRenderbuffer)(uint32_t target, uint32_t attachment, uint32_t rbTarget, uint32_t name);
    void (*framebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t texTarget, uint32_t name, int level);
    void (*genTextures)(int n, uint32_t* names);
    void (*deleteTextures)(int n, const uint32_t* names);
    void (*bindTexture)(uint32_t target, uint32_t name);
    void (*texParameteri)(uint32_t target, uint32_t name, int value);
    void (*texImage2D)(uint32_t target, int level, int internalFormat, int width, int height, int border,
                       uint32_t format, uint32_t type, const void* pixels);
    void (*invalidateFramebuffer)(uint32_t target, int count, const uint32_t* attachments);
    void (*discardFramebufferEXT)(uint32_t target, int count, const uint32_t* attachments);
    void (*blitFramebuffer)(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1,
                            uint32_t mask, uint32_t filter);
    void (*resolveMultisampleFramebufferAPPLE)();
    uint32_t (*getError)();
};

// One recorded call: its GL name ("glBindFramebuffer") and its integer arguments in order.
struct GlesRecordedCall
{
    std::string name;
    std::vector<int64_t> args;
};

// The table in use. The first use picks the driver's or the recorder's functions by the kit's
// backend; SetGlesSurfaceFunctions overrides that (null: pick again at the next use).
const GlesSurfaceFunctions& GetGlesSurfaceFunctions();
void SetGlesSurfaceFunctions(const GlesSurfaceFunctions* functions);

// The driver's functions (optional ones looked up through EGL, null when missing).
const GlesSurfaceFunctions& GetDriverGlesSurfaceFunctions();
// The recorder's functions: names count up from 1 per kind; getError answers the scripted error
// once (then 0).
const GlesSurfaceFunctions& GetRecordingGlesSurfaceFunctions();
std::vector<GlesRecordedCall>& GlesRecordedCalls();
// Calls of that name since the last clear.
int CountGlesRecordedCalls(const char* name);
// The next getError of the recorder answers error (once).
void ScriptGlesRecorderError(uint32_t error);
// Forgets the calls, the scripted error and the name counters.
void ResetGlesRecorder();
