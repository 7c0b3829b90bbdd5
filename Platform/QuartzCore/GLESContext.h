#pragma once
// OpenGL ES rendering contexts over EGL (surfaceless, Mesa's llvmpipe when headless).
//
// A context is made for one API (2 or 3) and belongs to a share group: contexts of one group see
// each other's textures, buffers and programs. It answers the API it was asked for, whatever
// version the driver actually gives (Mesa gives 3.2 for a request for 2). Each thread has its own
// current context. Contexts and groups are reference counted; the creator holds one reference.
//
// Tests that need no GL at all switch the kit to the recording backend: contexts are then plain
// records and making one current touches no driver (a context current on one thread is still
// refused to another, as the driver does).

namespace QuartzCore
{
class GLESContext;

// The API identifiers a context can be made for.
enum : int
{
    kGLESAPI2 = 2,
    kGLESAPI3 = 3,
};

enum class GLESBackend
{
    kEGL,      // Mesa's EGL on the surfaceless platform
    kRecording // no driver; contexts are records (tests)
};

// Selects the backend; only while no context exists.
void SetGLESBackend(GLESBackend backend);
GLESBackend GetGLESBackend();
// Which APIs the system can make, as bits (1 << api); tests take some away to see the fallbacks.
// The default is both 2 and 3.
void SetSupportedGLESAPIs(unsigned mask);
unsigned GetSupportedGLESAPIs();
// Contexts alive now, of either backend (tests check that holders release what they replace).
int GetLiveGLESContextCount();

// Keeps the GL drivers that EGL has loaded in the process until it exits. Terminating a display
// unloads its driver; the driver's own allocations that outlive it would then be reported with no
// module to name them (and to suppress them by).
void KeepLoadedGLDrivers();

class GLESShareGroup
{
public:
    void Retain();
    void Release();
    // Contexts of the group alive now.
    int GetContextCount() const;

private:
    friend class GLESContext;
    GLESShareGroup();
    ~GLESShareGroup();
    GLESShareGroup(const GLESShareGroup&) = delete;
    GLESShareGroup& operator=(const GLESShareGroup&) = delete;

    struct State;
    State* m_State;
};

class GLESContext
{
public:
    // A new context of that API (2 or 3) in shareGroup, or in a new group when it is null.
    // Null when the API is not one of those, the system cannot make it, or EGL is unavailable.
    static GLESContext* Create(int api, GLESShareGroup* shareGroup = nullptr);

    void Retain();
    void Release();

    // The API the context was asked for.
    int GetAPI() const { return m_API; }
    GLESShareGroup* GetShareGroup() const { return m_ShareGroup; }
    // The EGL context handle (EGLContext); null with the recording backend.
    void* GetNativeHandle() const { return m_Native; }

    // Makes the context current on the calling thread (null: none); the thread holds a reference
    // while it is current. False, with the previous context kept, when the system refuses (the
    // context is current on another thread).
    static bool SetCurrent(GLESContext* context);
    static GLESContext* GetCurrent();

private:
    GLESContext(int api, GLESShareGroup* group, void* native);
    ~GLESContext();
    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;

    int m_API;
    GLESShareGroup* m_ShareGroup;
    void* m_Native;
    int m_RefCount; // touched atomically
    int m_Bound;    // touched atomically: current on some thread (recording backend)
};
} // namespace QuartzCore
