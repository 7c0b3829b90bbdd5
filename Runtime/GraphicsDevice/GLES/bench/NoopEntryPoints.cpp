#include "Runtime/GraphicsDevice/GLES/bench/NoopEntryPoints.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"

#include <benchmark/benchmark.h>

#include <type_traits>

namespace
{
template <class R>
R NoResult()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define NOOP_SLOT(slot, name, ret, params, args) \
    ret GL_APIENTRY Noop_##name params           \
    {                                            \
        benchmark::ClobberMemory();              \
        return NoResult<ret>();                  \
    }
GLES_ENTRY_POINT_LIST(NOOP_SLOT)
#undef NOOP_SLOT
#pragma GCC diagnostic pop

GLuint GL_APIENTRY NoopCreateProgram() { return 1; }
GLuint GL_APIENTRY NoopCreateShader(GLenum) { return 2; }
void GL_APIENTRY NoopStatus(GLuint, GLenum pname, GLint* value)
{
    *value = pname == GL_COMPILE_STATUS || pname == GL_LINK_STATUS ? GL_TRUE : 0;
}
} // namespace

void InstallNoopGLESTable()
{
    ResetGLESEntryPoints();
#define NOOP_INSTALL(slot, name, ret, params, args) GLESEntryPoints.name = &Noop_##name;
    GLES_ENTRY_POINT_LIST(NOOP_INSTALL)
#undef NOOP_INSTALL
}

void InstallNoopGLESProgramTable()
{
    InstallNoopGLESTable();
    GLESEntryPoints.glCreateProgram = &NoopCreateProgram;
    GLESEntryPoints.glCreateShader = &NoopCreateShader;
    GLESEntryPoints.glGetShaderiv = &NoopStatus;
    GLESEntryPoints.glGetProgramiv = &NoopStatus;
}
