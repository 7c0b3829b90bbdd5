#include "Platform/QuartzCore/Internal/EGLDisplayConnection.h"

#include <EGL/eglext.h>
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
        // The display stays open for the life of the process: contexts may be released by static
        // destructors in any order.
    }
};

DisplayState& State()
{
    static DisplayState state;
    return state;
}
} // namespace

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
