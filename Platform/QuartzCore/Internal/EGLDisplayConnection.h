#pragma once
// The process's one EGL display on Mesa's surfaceless platform, opened on first use.

#include <EGL/egl.h>

namespace QuartzCore
{
// The initialised display, or EGL_NO_DISPLAY when EGL cannot give one (no Mesa, no driver).
EGLDisplay GetSurfacelessDisplay();
// The config to make a context of that API with: none where the display takes contexts without
// one (EGL_KHR_no_config_context), else its first OpenGL ES config of that API.
EGLConfig GetContextConfig(int api);
} // namespace QuartzCore
