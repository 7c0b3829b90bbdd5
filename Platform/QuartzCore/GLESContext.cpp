/*
 * Creates reference-counted OpenGL ES contexts, groups them so that they share objects, and tracks
 * which one is current on each thread. With the EGL backend a context wraps a native one used
 * without a surface; otherwise only the bookkeeping runs. A context holds one reference on its
 * group, and a thread's slot holds one on its current context, so either can outlive the caller's
 * own release. Reference counts change atomically, while a group's member list and context count
 * change under its mutex.
 */
#include "Platform/QuartzCore/GLESContext.h"

#include "Platform/QuartzCore/Internal/EGLDisplayConnection.h"

#include <EGL/eglext.h>
#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace QuartzCore
{
namespace
{
std::atomic<GLESBackend> g_Backend{GLESBackend::kEGL};
// Bit n stands for API number n; Create refuses an API whose bit is clear.
std::atomic<unsigned> g_SupportedAPIs{(1u << kGLESAPI2) | (1u << kGLESAPI3)};
std::atomic<int> g_LiveContexts{0};

int AtomicAdd(int& value, int delta)
{
    // Returns the value after the change, so exactly one releasing thread sees 0 and does the
    // delete.
    return std::atomic_ref<int>(value).fetch_add(delta, std::memory_order_acq_rel) + delta;
}

// The calling thread's current context; the reference it holds is given back when the thread ends.
struct CurrentContextSlot
{
    GLESContext* context = nullptr;

    ~CurrentContextSlot()
    {
        if (context == nullptr)
            return;
        // Unbinds first, which also drops the slot's reference, and only then lets EGL discard its
        // state for the thread.
        GLESContext::SetCurrent(nullptr);
        if (GetGLESBackend() == GLESBackend::kEGL)
            eglReleaseThread();
    }
};

thread_local CurrentContextSlot t_Current;
} // namespace

void SetGLESBackend(GLESBackend backend)
{
    // Create, SetCurrent and the thread-exit code each read the backend anew, so a switch with
    // contexts alive would run one backend's steps on the other's contexts.
    assert(g_LiveContexts.load() == 0 && "the GLES backend changes only while no context exists");
    g_Backend.store(backend);
}

GLESBackend GetGLESBackend()
{
    return g_Backend.load();
}

void SetSupportedGLESAPIs(unsigned mask)
{
    g_SupportedAPIs.store(mask);
}

unsigned GetSupportedGLESAPIs()
{
    return g_SupportedAPIs.load();
}

int GetLiveGLESContextCount()
{
    return g_LiveContexts.load();
}

// The mutex guards members and contexts; refCount is atomic and stays outside it. contexts counts
// under both backends, whereas members stays empty without EGL.
struct GLESShareGroup::State
{
    mutable std::mutex mutex;
    std::vector<EGLContext> members; // native contexts alive in the group (EGL backend)
    int contexts = 0;
    int refCount = 1;
};

GLESShareGroup::GLESShareGroup() : m_State(new State) {}

GLESShareGroup::~GLESShareGroup()
{
    delete m_State;
}

void GLESShareGroup::Retain()
{
    AtomicAdd(m_State->refCount, 1);
}

void GLESShareGroup::Release()
{
    if (AtomicAdd(m_State->refCount, -1) == 0)
        delete this;
}

int GLESShareGroup::GetContextCount() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->contexts;
}

// Takes over the group reference and the native context from Create, which has already counted
// this context in the group.
GLESContext::GLESContext(int api, GLESShareGroup* group, void* native)
    : m_API(api), m_ShareGroup(group), m_Native(native), m_RefCount(1), m_Bound(0)
{
    g_LiveContexts.fetch_add(1);
}

GLESContext::~GLESContext()
{
    {
        // The inner scope ends the lock before the group is released below: that release may
        // delete the state, and the mutex with it.
        std::lock_guard<std::mutex> lock(m_ShareGroup->m_State->mutex);
        std::vector<EGLContext>& members = m_ShareGroup->m_State->members;
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (members[i] == m_Native)
            {
                members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        --m_ShareGroup->m_State->contexts;
    }
    // Objects of the group outlive this context while another member is alive: EGL keeps them
    // for the whole share list.
    if (m_Native != nullptr)
        eglDestroyContext(GetSurfacelessDisplay(), static_cast<EGLContext>(m_Native));
    m_ShareGroup->Release();
    g_LiveContexts.fetch_sub(1);
}

GLESContext* GLESContext::Create(int api, GLESShareGroup* shareGroup)
{
    if (api != kGLESAPI2 && api != kGLESAPI3)
        return nullptr;
    if ((g_SupportedAPIs.load() & (1u << api)) == 0)
        return nullptr;

    // A new group is born with one reference, which becomes the context's own; a group passed in
    // gets an extra one and the caller keeps theirs.
    const bool ownGroup = shareGroup == nullptr;
    GLESShareGroup* group = ownGroup ? new GLESShareGroup : shareGroup;
    if (!ownGroup)
        group->Retain();

    void* native = nullptr;
    if (g_Backend.load() == GLESBackend::kEGL)
    {
        EGLDisplay display = GetSurfacelessDisplay();
        EGLContext created = EGL_NO_CONTEXT;
        if (display != EGL_NO_DISPLAY && eglBindAPI(EGL_OPENGL_ES_API))
        {
            // The group lock spans the creation: a member that dies meanwhile must not be the one
            // we share with.
            std::lock_guard<std::mutex> lock(group->m_State->mutex);
            // One member is enough to join the share list. If the group's contexts have all died,
            // the new one starts with no shared objects.
            EGLContext shareWith = group->m_State->members.empty() ? EGL_NO_CONTEXT : group->m_State->members.front();
            const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
            created = eglCreateContext(display, GetContextConfig(api), shareWith, attributes);
            if (created != EGL_NO_CONTEXT)
            {
                group->m_State->members.push_back(created);
                ++group->m_State->contexts;
            }
        }
        if (created == EGL_NO_CONTEXT)
        {
            // Gives back the reference taken above, which deletes the group if it was made for
            // this call.
            group->Release();
            return nullptr;
        }
        native = created;
    }
    else
    {
        std::lock_guard<std::mutex> lock(group->m_State->mutex);
        ++group->m_State->contexts;
    }
    return new GLESContext(api, group, native);
}

void GLESContext::Retain()
{
    AtomicAdd(m_RefCount, 1);
}

void GLESContext::Release()
{
    if (AtomicAdd(m_RefCount, -1) == 0)
        delete this;
}

bool GLESContext::SetCurrent(GLESContext* context)
{
    GLESContext* previous = t_Current.context;
    if (previous == context)
        return true;
    if (g_Backend.load() == GLESBackend::kEGL)
    {
        EGLDisplay display = GetSurfacelessDisplay();
        if (display == EGL_NO_DISPLAY)
            return context == nullptr;
        EGLContext native = context != nullptr ? static_cast<EGLContext>(context->m_Native) : EGL_NO_CONTEXT;
        // A failure returns before the slot or any count is touched, so the previous context stays
        // current.
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, native))
            return false;
    }
    else
    {
        int unbound = 0;
        // Mirrors EGL's rule that a context is current on one thread at a time: only a change from
        // 0 to 1 succeeds. It is tried before the previous context is unbound, so a refusal
        // changes nothing.
        if (context != nullptr && !std::atomic_ref<int>(context->m_Bound).compare_exchange_strong(unbound, 1))
            return false;
        if (previous != nullptr)
            std::atomic_ref<int>(previous->m_Bound).store(0);
    }
    if (context != nullptr)
        context->Retain();
    t_Current.context = context;
    // This may be the last reference and destroy the previous context, so it comes after the slot
    // has moved on and the context is no longer bound.
    if (previous != nullptr)
        previous->Release();
    return true;
}

GLESContext* GLESContext::GetCurrent()
{
    // Adds no reference: a caller that keeps the pointer beyond the next SetCurrent must retain
    // it.
    return t_Current.context;
}
} // namespace QuartzCore
