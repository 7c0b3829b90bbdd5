#pragma once
// A GL stand-in for tests without a context: every entry point records its call with its
// arguments; queries answer from a script. Hand Source() to GLESExtensionEntryPoints (or call
// InstallDevice) to run the whole set-up on it, or InstallTable() for a bare table.
//
// Functions looked up by name (the optional ones) are found only when the test adds the name; a
// name with a vendor suffix is recorded under the name of the slot it fills (glDrawBuffersNV is
// recorded as "glDrawBuffers", glDiscardFramebufferEXT as "glInvalidateFramebuffer").

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct GraphicsCaps;

struct GLESRecordedArgument
{
    long long i; // integers, enums, booleans; pointers as their address; floats truncated
    double f;    // floats; integers converted
};

struct GLESRecordedCall
{
    std::string name;
    std::vector<GLESRecordedArgument> args;
    // What an array argument pointed at during the call (the buffers of glDrawBuffers, the
    // attachments of glInvalidateFramebuffer); empty for every other call.
    std::vector<long long> values;

    long long Int(size_t k) const { return k < args.size() ? args[k].i : 0; }
    double Float(size_t k) const { return k < args.size() ? args[k].f : 0.0; }
};

class GLESRecordingEntryPoints
{
public:
    static GLESRecordingEntryPoints& Get();

    // Forgets the calls and puts the script back to a Mesa-like OpenGL ES 3.2 (ScriptDefaults(3)).
    void Reset();
    // A Mesa-like script for API 2 ("OpenGL ES 2.0") or 3 ("OpenGL ES 3.2 Mesa 22.3.6").
    void ScriptDefaults(int api);

    // glGetString(name) answers text; null makes it answer null.
    void SetString(GLenum name, const char* text);
    // glGetIntegerv(pname) and glGetTexParameteriv(target, pname) write value; unscripted names
    // write 0.
    void SetInteger(GLenum pname, GLint value);
    // glCheckFramebufferStatus answers this (GL_FRAMEBUFFER_COMPLETE until set).
    void SetFramebufferStatus(GLenum status);
    // The next glGetError answers error once, then GL_NO_ERROR again.
    void PushError(GLenum error);
    // Lets the name lookup find name (an optional function); every other name answers null.
    void AddFunction(const char* name);
    // Lets the name lookup find every name that has a recording function.
    void AddAllFunctions();

    // Off: calls run (and answer) but are not kept; benchmarks use it as a no-op table.
    void SetRecording(bool recording) { m_Recording = recording; }

    // The function source for GLESExtensionEntryPoints.
    const GLESFunctionSource& Source() const;
    // Fills every slot of both tables with recording functions; no caps, no filter.
    void InstallTable();
    // Resets the caps record, the extension cache and the tables, then runs the set-up for renderer
    // 8 or 11 and the version's InitExtensionCaps on the script; forgets the calls it made.
    void InstallDevice(int rendererType, GraphicsCaps& caps);

    // Makes the recording the source of device creation (SetDefaultGLESFunctionSource); Reset()
    // and ResetGLESTestState() give the GL library back.
    void UseForDeviceCreation();

    const std::vector<GLESRecordedCall>& GetCalls() const { return m_Calls; }
    int CountCalls(const char* name) const;
    // The last call of that name, null when there was none.
    const GLESRecordedCall* FindLast(const char* name) const;
    // Names of the calls in order (a compact view for assertions).
    std::vector<std::string> CallNames() const;
    void ClearCalls() { m_Calls.clear(); }

    // Used by the recording functions.
    void Record(const char* name, std::vector<GLESRecordedArgument>&& args);
    void Record(const char* name, std::vector<GLESRecordedArgument>&& args, std::vector<long long>&& values);
    const GLubyte* AnswerString(GLenum name) const;
    GLint AnswerInteger(GLenum pname) const;
    GLenum AnswerFramebufferStatus() const { return m_FramebufferStatus; }
    GLenum TakeError();
    GLuint NewName(const char* kind);
    void FreeName(const char* kind, GLuint name);
    void* Lookup(const char* name) const;

private:
    GLESRecordingEntryPoints();

    std::vector<GLESRecordedCall> m_Calls;
    std::map<GLenum, std::string> m_Strings;
    std::map<GLenum, GLint> m_Integers;
    std::vector<GLenum> m_Errors;
    std::set<std::string> m_Available;
    std::map<std::string, GLuint> m_NextName;
    std::map<std::string, std::set<GLuint>> m_FreeNames;
    GLenum m_FramebufferStatus;
    bool m_AllAvailable;
    bool m_Recording;
};

// The test reset of the back end's module state: the capability record, the extension cache, both
// tables with the filter, the default function source and the recording itself.
void ResetGLESTestState();
