// The redundant-call filter. It sits in GLESEntryPoints, so every caller of the back end shares one
// view of the bound buffers and attribute state. Module state, unlocked: it belongs to the thread
// that holds the GL context.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct AttributeRecord
{
    const void* pointer;
    GLsizei stride;
    GLuint buffer; // array buffer bound when the pointer was set
    GLint size;
    GLenum type;
    GLboolean normalized;
};

enum
{
    kArrayBufferEntry = 0,
    kBindingCacheSize = 5,
};

struct CallFilter
{
    GLuint bindings[kBindingCacheSize];
    AttributeRecord* attributes;
    unsigned char* enabled;
    int attributeCount;
    unsigned* dirtyFlags;
    bool installed;
    // The entry points the wrappers call through.
    decltype(GLESEntryPointTable::glBindBuffer) bindBuffer;
    decltype(GLESEntryPointTable::glVertexAttribPointer) vertexAttribPointer;
    decltype(GLESEntryPointTable::glEnableVertexAttribArray) enableVertexAttribArray;
    decltype(GLESEntryPointTable::glDisableVertexAttribArray) disableVertexAttribArray;
    decltype(GLESEntryPointTable::glDeleteBuffers) deleteBuffers;
    decltype(GLESEntryPointTable::glBindVertexArray) bindVertexArray;
};

CallFilter s_Filter;

// The cache entry of a target; -1 for targets the cache does not follow (copy-read, pixel pack
// and unpack, ...): sharing the array-buffer entry with them would drop a real bind of either.
int BindingEntry(GLenum target)
{
    switch (target)
    {
    case GL_ARRAY_BUFFER: return kArrayBufferEntry;
    case GL_ELEMENT_ARRAY_BUFFER: return 1;
    case GL_UNIFORM_BUFFER: return 2;
    case GL_TRANSFORM_FEEDBACK_BUFFER: return 3;
    case GL_COPY_WRITE_BUFFER: return 4;
    default: return -1;
    }
}

bool ValidAttribute(GLuint index)
{
    return index < static_cast<GLuint>(s_Filter.attributeCount);
}

void GL_APIENTRY FilteredBindBuffer(GLenum target, GLuint buffer)
{
    const int index = BindingEntry(target);
    if (index >= 0)
    {
        GLuint& entry = s_Filter.bindings[index];
        // Binding 0 always reaches GL: the cache may not know what GL has bound.
        if (buffer != 0 && buffer == entry)
            return;
        entry = buffer;
    }
    s_Filter.bindBuffer(target, buffer);
    if (s_Filter.dirtyFlags)
        *s_Filter.dirtyFlags |= 0x7u;
}

void GL_APIENTRY FilteredVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                             GLsizei stride, const void* pointer)
{
    if (ValidAttribute(index))
    {
        AttributeRecord record;
        std::memset(&record, 0, sizeof(record)); // compared bytewise, padding included
        record.pointer = pointer;
        record.stride = stride;
        record.buffer = s_Filter.bindings[kArrayBufferEntry];
        record.size = size;
        record.type = type;
        record.normalized = normalized;
        if (std::memcmp(&record, &s_Filter.attributes[index], sizeof(record)) == 0)
            return;
        s_Filter.attributes[index] = record;
    }
    s_Filter.vertexAttribPointer(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY FilteredEnableVertexAttribArray(GLuint index)
{
    if (ValidAttribute(index))
    {
        if (s_Filter.enabled[index] == 1)
            return;
        s_Filter.enabled[index] = 1;
    }
    s_Filter.enableVertexAttribArray(index);
}

void GL_APIENTRY FilteredDisableVertexAttribArray(GLuint index)
{
    if (ValidAttribute(index))
    {
        if (s_Filter.enabled[index] == 0)
            return;
        s_Filter.enabled[index] = 0;
    }
    s_Filter.disableVertexAttribArray(index);
}

void GL_APIENTRY FilteredDeleteBuffers(GLsizei count, const GLuint* names)
{
    // GL recycles deleted names; forgetting them makes a later bind of the new buffer reach GL.
    for (GLsizei n = 0; names && n < count; ++n)
    {
        if (names[n] == 0)
            continue;
        for (int a = 0; a < s_Filter.attributeCount; ++a)
            if (s_Filter.attributes[a].buffer == names[n])
                std::memset(&s_Filter.attributes[a], 0, sizeof(AttributeRecord));
        for (GLuint& entry : s_Filter.bindings)
            if (entry == names[n])
                entry = 0;
    }
    s_Filter.deleteBuffers(count, names);
}

void GL_APIENTRY FilteredBindVertexArray(GLuint array)
{
    // A vertex array object carries its own bindings and pointers (its enables stay filtered).
    std::memset(s_Filter.bindings, 0, sizeof(s_Filter.bindings));
    if (s_Filter.attributeCount > 0)
        std::memset(s_Filter.attributes, 0, sizeof(AttributeRecord) * s_Filter.attributeCount);
    s_Filter.bindVertexArray(array);
}

template <class Function>
void Wrap(Function& slot, Function& underlying, Function wrapper)
{
    underlying = slot;
    if (slot)
        slot = wrapper;
}

void RemoveFilter()
{
    if (!s_Filter.installed)
        return;
    // Put the underlying entries back wherever a wrapper still sits, then free the records.
    auto restore = [](auto& slot, auto underlying, auto wrapper) {
        if (slot == wrapper)
            slot = underlying;
    };
    restore(GLESEntryPoints.glBindBuffer, s_Filter.bindBuffer, &FilteredBindBuffer);
    restore(GLESEntryPoints.glVertexAttribPointer, s_Filter.vertexAttribPointer, &FilteredVertexAttribPointer);
    restore(GLESEntryPoints.glEnableVertexAttribArray, s_Filter.enableVertexAttribArray,
            &FilteredEnableVertexAttribArray);
    restore(GLESEntryPoints.glDisableVertexAttribArray, s_Filter.disableVertexAttribArray,
            &FilteredDisableVertexAttribArray);
    restore(GLESEntryPoints.glDeleteBuffers, s_Filter.deleteBuffers, &FilteredDeleteBuffers);
    restore(GLESEntryPoints.glBindVertexArray, s_Filter.bindVertexArray, &FilteredBindVertexArray);
    std::free(s_Filter.attributes);
    std::free(s_Filter.enabled);
    unsigned* dirtyFlags = s_Filter.dirtyFlags;
    std::memset(&s_Filter, 0, sizeof(s_Filter));
    s_Filter.dirtyFlags = dirtyFlags;
}
} // namespace

void InstallGLESCallFilter(int attributeCount)
{
    // Installing twice would wrap the wrappers and leak the first records.
    RemoveFilter();
    if (attributeCount < 0)
        attributeCount = 0;
    s_Filter.attributeCount = attributeCount;
    const size_t count = attributeCount > 0 ? static_cast<size_t>(attributeCount) : 1;
    s_Filter.attributes = static_cast<AttributeRecord*>(std::calloc(count, sizeof(AttributeRecord)));
    s_Filter.enabled = static_cast<unsigned char*>(std::calloc(count, 1));
    if (!s_Filter.attributes || !s_Filter.enabled)
    {
        // Out of memory: no attribute filtering, buffer binds still filtered.
        std::free(s_Filter.attributes);
        std::free(s_Filter.enabled);
        s_Filter.attributes = nullptr;
        s_Filter.enabled = nullptr;
        s_Filter.attributeCount = 0;
    }
    Wrap(GLESEntryPoints.glBindBuffer, s_Filter.bindBuffer, &FilteredBindBuffer);
    Wrap(GLESEntryPoints.glVertexAttribPointer, s_Filter.vertexAttribPointer, &FilteredVertexAttribPointer);
    Wrap(GLESEntryPoints.glEnableVertexAttribArray, s_Filter.enableVertexAttribArray,
         &FilteredEnableVertexAttribArray);
    Wrap(GLESEntryPoints.glDisableVertexAttribArray, s_Filter.disableVertexAttribArray,
         &FilteredDisableVertexAttribArray);
    Wrap(GLESEntryPoints.glDeleteBuffers, s_Filter.deleteBuffers, &FilteredDeleteBuffers);
    Wrap(GLESEntryPoints.glBindVertexArray, s_Filter.bindVertexArray, &FilteredBindVertexArray);
    s_Filter.installed = true;
}

void NoteGLESBufferBaseBinding(GLenum target, GLuint buffer)
{
    const int index = BindingEntry(target);
    if (index >= 0)
        s_Filter.bindings[index] = buffer;
}

void ResetGLESCallFilter()
{
    std::memset(s_Filter.bindings, 0, sizeof(s_Filter.bindings));
    if (s_Filter.attributeCount > 0)
    {
        std::memset(s_Filter.attributes, 0, sizeof(AttributeRecord) * s_Filter.attributeCount);
        std::memset(s_Filter.enabled, 0, s_Filter.attributeCount);
    }
}

void SetGLESCallFilterDirtyFlags(unsigned* dirtyFlags)
{
    s_Filter.dirtyFlags = dirtyFlags;
}

void ResetGLESEntryPoints()
{
    RemoveFilter();
    std::memset(&GLESEntryPoints, 0, sizeof(GLESEntryPoints));
    std::memset(&GLESExtensionFunctions, 0, sizeof(GLESExtensionFunctions));
}
