#include "Platform/QuartzCore/Internal/EGLDisplayConnection.h"

#include "Platform/QuartzCore/GLESContext.h"

#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>
#include <cstdlib>
#include <cstring>

namespace QuartzCore
{
namespace
{
bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + length, name))
    {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

struct DisplayState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool configless = false;

    DisplayState()
    {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
            return;
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return;
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor))
            return;
        const char* extensions = eglQueryString(candidate, EGL_EXTENSIONS);
        // Without surfaceless contexts nothing can be made current here.
        if (!HasExtension(extensions, "EGL_KHR_surfaceless_context"))
        {
            eglTerminate(candidate);
            return;
        }
        configless = HasExtension(extensions, "EGL_KHR_no_config_context");
        display = candidate;
        KeepLoadedGLDrivers();
    }

    // At exit, after the threads' own releases (thread-local slots end before exit handlers): the
    // driver's screen and its render threads end with the display, so none is left running for
    // the leak checker's walk. Contexts still alive then are freed by the termination; a later
    // release of one only gets an error back.
    static void TerminateAtExit();
};

DisplayState& State()
{
    // Never destroyed: contexts may be released by static destructors in any order.
    static DisplayState* state = [] {
        auto* made = new DisplayState;
        if (made->display != EGL_NO_DISPLAY)
            std::atexit(&DisplayState::TerminateAtExit);
        return made;
    }();
    return *state;
}

void DisplayState::TerminateAtExit()
{
    DisplayState& state = State();
    if (eglGetCurrentDisplay() == state.display)
        eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(state.display);
    eglReleaseThread();
    state.display = EGL_NO_DISPLAY;
}
} // namespace

void KeepLoadedGLDrivers()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t length = name != nullptr ? std::strlen(name) : 0;
            constexpr char kSuffix[] = "_dri.so";
            constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
            if (length > kSuffixLength && std::strcmp(name + length - kSuffixLength, kSuffix) == 0)
            {
                // Loaded already: this only marks it never to be unloaded; the reference is kept.
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

EGLDisplay GetSurfacelessDisplay()
{
    return State().display;
}

EGLConfig GetContextConfig(int api)
{
    DisplayState& state = State();
    if (state.configless || state.display == EGL_NO_DISPLAY)
        return EGL_NO_CONFIG_KHR;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, api >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT,
                                 EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint count = 0;
    if (!eglChooseConfig(state.display, attributes, &config, 1, &count) || count < 1)
        return EGL_NO_CONFIG_KHR;
    return config;
}
} // namespace QuartzCore
