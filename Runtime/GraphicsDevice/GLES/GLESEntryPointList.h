/*
 * Two lists drive macro expansion: a user defines a macro taking five arguments, passes its name
 * as X, and gets one expansion for each GL function, so declarations, loaders or wrappers built
 * this way share one set of signatures. Neither list produces code by itself. The first holds the
 * functions of the main table and the second the extension functions, each with its own numbering
 * from 0. Parameters and argument names stay in parentheses, so their commas do not split the
 * macro's arguments and they can be pasted straight after a function name. The call filter wraps
 * six of the first list's functions in GLESEntryPoints.
 */
#pragma once
// Generated once from the Khronos headers: every GL function the OpenGL ES back end calls, in table
// slot order, as X(slot, member, return type, parameters, argument names). The member names of
// the version-dependent slots are the core names; the variants store extension functions of the
// same signature in them.

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

// Slots run from 0 to 129 without a gap, so a new function goes at the end as 130 unless users of
// the numbers change too. As an example, a macro body of "ret (*member) params;" turns slot 3 into
// "void (*glBindBuffer) (GLenum target, GLuint buffer);", and "member args" gives the matching
// call. Every line but the last needs its backslash, and a // comment inside would swallow the
// rest of the list, because lines are joined before comments are removed. Slot 114,
// glBindBufferBase, also changes the target's general binding in GL but is not wrapped by the call
// filter, hence NoteGLESBufferBaseBinding.
#define GLES_ENTRY_POINT_LIST(X) \
    X(0, glActiveTexture, void, (GLenum texture), (texture)) \
    X(1, glAttachShader, void, (GLuint program, GLuint shader), (program, shader)) \
    X(2, glBindAttribLocation, void, (GLuint program, GLuint index, const GLchar *name), (program, index, name)) \
    X(3, glBindBuffer, void, (GLenum target, GLuint buffer), (target, buffer)) \
    X(4, glBindFramebuffer, void, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
    X(5, glBindRenderbuffer, void, (GLenum target, GLuint renderbuffer), (target, renderbuffer)) \
    X(6, glBindTexture, void, (GLenum target, GLuint texture), (target, texture)) \
    X(7, glBlendEquationSeparate, void, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha)) \
    X(8, glBlendFuncSeparate, void, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha)) \
    X(9, glBufferData, void, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage)) \
    X(10, glBufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data), (target, offset, size, data)) \
    X(11, glCheckFramebufferStatus, GLenum, (GLenum target), (target)) \
    X(12, glClear, void, (GLbitfield mask), (mask)) \
    X(13, glClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(14, glClearDepthf, void, (GLfloat d), (d)) \
    X(15, glClearStencil, void, (GLint s), (s)) \
    X(16, glColorMask, void, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
    X(17, glCompileShader, void, (GLuint shader), (shader)) \
    X(18, glCompressedTexImage2D, void, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data), (target, level, internalformat, width, height, border, imageSize, data)) \
    X(19, glCompressedTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void *data), (target, level, xoffset, yoffset, width, height, format, imageSize, data)) \
    X(20, glCopyTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
    X(21, glCreateProgram, GLuint, (), ()) \
    X(22, glCreateShader, GLuint, (GLenum type), (type)) \
    X(23, glCullFace, void, (GLenum mode), (mode)) \
    X(24, glDeleteBuffers, void, (GLsizei n, const GLuint *buffers), (n, buffers)) \
    X(25, glDeleteFramebuffers, void, (GLsizei n, const GLuint *framebuffers), (n, framebuffers)) \
    X(26, glDeleteProgram, void, (GLuint program), (program)) \
    X(27, glDeleteRenderbuffers, void, (GLsizei n, const GLuint *renderbuffers), (n, renderbuffers)) \
    X(28, glDeleteShader, void, (GLuint shader), (shader)) \
    X(29, glDeleteTextures, void, (GLsizei n, const GLuint *textures), (n, textures)) \
    X(30, glDepthFunc, void, (GLenum func), (func)) \
    X(31, glDepthMask, void, (GLboolean flag), (flag)) \
    X(32, glDisable, void, (GLenum cap), (cap)) \
    X(33, glDisableVertexAttribArray, void, (GLuint index), (index)) \
    X(34, glDrawArrays, void, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(35, glDrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void *indices), (mode, count, type, indices)) \
    X(36, glEnable, void, (GLenum cap), (cap)) \
    X(37, glEnableVertexAttribArray, void, (GLuint index), (index)) \
    X(38, glFinish, void, (), ()) \
    X(39, glFlush, void, (), ()) \
    X(40, glFramebufferRenderbuffer, void, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer)) \
    X(41, glFramebufferTexture2D, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level)) \
    X(42, glFrontFace, void, (GLenum mode), (mode)) \
    X(43, glGenBuffers, void, (GLsizei n, GLuint *buffers), (n, buffers)) \
    X(44, glGenerateMipmap, void, (GLenum target), (target)) \
    X(45, glGenFramebuffers, void, (GLsizei n, GLuint *framebuffers), (n, framebuffers)) \
    X(46, glGenRenderbuffers, void, (GLsizei n, GLuint *renderbuffers), (n, renderbuffers)) \
    X(47, glGenTextures, void, (GLsizei n, GLuint *textures), (n, textures)) \
    X(48, glGetActiveAttrib, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name), (program, index, bufSize, length, size, type, name)) \
    X(49, glGetActiveUniform, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name), (program, index, bufSize, length, size, type, name)) \
    X(50, glGetAttribLocation, GLint, (GLuint program, const GLchar *name), (program, name)) \
    X(51, glGetError, GLenum, (), ()) \
    X(52, glGetFramebufferAttachmentParameteriv, void, (GLenum target, GLenum attachment, GLenum pname, GLint *params), (target, attachment, pname, params)) \
    X(53, glGetIntegerv, void, (GLenum pname, GLint *data), (pname, data)) \
    X(54, glGetProgramiv, void, (GLuint program, GLenum pname, GLint *params), (program, pname, params)) \
    X(55, glGetProgramInfoLog, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog)) \
    X(56, glGetShaderiv, void, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params)) \
    X(57, glGetShaderInfoLog, void, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog)) \
    X(58, glGetString, const GLubyte *, (GLenum name), (name)) \
    X(59, glGetTexParameteriv, void, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(60, glGetUniformLocation, GLint, (GLuint program, const GLchar *name), (program, name)) \
    X(61, glGetVertexAttribfv, void, (GLuint index, GLenum pname, GLfloat *params), (index, pname, params)) \
    X(62, glGetVertexAttribiv, void, (GLuint index, GLenum pname, GLint *params), (index, pname, params)) \
    X(63, glGetVertexAttribPointerv, void, (GLuint index, GLenum pname, void **pointer), (index, pname, pointer)) \
    X(64, glLinkProgram, void, (GLuint program), (program)) \
    X(65, glPixelStorei, void, (GLenum pname, GLint param), (pname, param)) \
    X(66, glPolygonOffset, void, (GLfloat factor, GLfloat units), (factor, units)) \
    X(67, glReadPixels, void, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels)) \
    X(68, glRenderbufferStorage, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height)) \
    X(69, glScissor, void, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(70, glShaderSource, void, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length)) \
    X(71, glStencilFunc, void, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
    X(72, glStencilFuncSeparate, void, (GLenum face, GLenum func, GLint ref, GLuint mask), (face, func, ref, mask)) \
    X(73, glStencilMask, void, (GLuint mask), (mask)) \
    X(74, glStencilOp, void, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
    X(75, glStencilOpSeparate, void, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass), (face, sfail, dpfail, dppass)) \
    X(76, glTexImage2D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
    X(77, glTexParameteri, void, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(78, glTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels)) \
    X(79, glUniform1fv, void, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(80, glUniform1i, void, (GLint location, GLint v0), (location, v0)) \
    X(81, glUniform1iv, void, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(82, glUniform2fv, void, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(83, glUniform2iv, void, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(84, glUniform3fv, void, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(85, glUniform3iv, void, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(86, glUniform4fv, void, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(87, glUniform4iv, void, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(88, glUniformMatrix3fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(89, glUniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(90, glUseProgram, void, (GLuint program), (program)) \
    X(91, glVertexAttrib4f, void, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w)) \
    X(92, glVertexAttribPointer, void, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer)) \
    X(93, glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(94, glMapBuffer, void *, (GLenum target, GLenum access), (target, access)) \
    X(95, glReadBuffer, void, (GLenum src), (src)) \
    X(96, glTexImage3D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, depth, border, format, type, pixels)) \
    X(97, glTexSubImage3D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels)) \
    X(98, glGenQueries, void, (GLsizei n, GLuint *ids), (n, ids)) \
    X(99, glDeleteQueries, void, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(100, glBeginQuery, void, (GLenum target, GLuint id), (target, id)) \
    X(101, glEndQuery, void, (GLenum target), (target)) \
    X(102, glGetQueryObjectuiv, void, (GLuint id, GLenum pname, GLuint *params), (id, pname, params)) \
    X(103, glUnmapBuffer, GLboolean, (GLenum target), (target)) \
    X(104, glDrawBuffers, void, (GLsizei n, const GLenum *bufs), (n, bufs)) \
    X(105, glBlitFramebuffer, void, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter), (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter)) \
    X(106, glRenderbufferStorageMultisample, void, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height)) \
    X(107, glMapBufferRange, void *, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access), (target, offset, length, access)) \
    X(108, glFlushMappedBufferRange, void, (GLenum target, GLintptr offset, GLsizeiptr length), (target, offset, length)) \
    X(109, glBindVertexArray, void, (GLuint array), (array)) \
    X(110, glDeleteVertexArrays, void, (GLsizei n, const GLuint *arrays), (n, arrays)) \
    X(111, glGenVertexArrays, void, (GLsizei n, GLuint *arrays), (n, arrays)) \
    X(112, glBeginTransformFeedback, void, (GLenum primitiveMode), (primitiveMode)) \
    X(113, glEndTransformFeedback, void, (), ()) \
    X(114, glBindBufferBase, void, (GLenum target, GLuint index, GLuint buffer), (target, index, buffer)) \
    X(115, glTransformFeedbackVaryings, void, (GLuint program, GLsizei count, const GLchar *const*varyings, GLenum bufferMode), (program, count, varyings, bufferMode)) \
    X(116, glVertexAttribIPointer, void, (GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer), (index, size, type, stride, pointer)) \
    X(117, glGetActiveUniformsiv, void, (GLuint program, GLsizei uniformCount, const GLuint *uniformIndices, GLenum pname, GLint *params), (program, uniformCount, uniformIndices, pname, params)) \
    X(118, glGetUniformBlockIndex, GLuint, (GLuint program, const GLchar *uniformBlockName), (program, uniformBlockName)) \
    X(119, glGetActiveUniformBlockiv, void, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint *params), (program, uniformBlockIndex, pname, params)) \
    X(120, glGetActiveUniformBlockName, void, (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei *length, GLchar *uniformBlockName), (program, uniformBlockIndex, bufSize, length, uniformBlockName)) \
    X(121, glUniformBlockBinding, void, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding), (program, uniformBlockIndex, uniformBlockBinding)) \
    X(122, glBindTransformFeedback, void, (GLenum target, GLuint id), (target, id)) \
    X(123, glDeleteTransformFeedbacks, void, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(124, glGenTransformFeedbacks, void, (GLsizei n, GLuint *ids), (n, ids)) \
    X(125, glGetProgramBinary, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLenum *binaryFormat, void *binary), (program, bufSize, length, binaryFormat, binary)) \
    X(126, glProgramBinary, void, (GLuint program, GLenum binaryFormat, const void *binary, GLsizei length), (program, binaryFormat, binary, length)) \
    X(127, glInvalidateFramebuffer, void, (GLenum target, GLsizei numAttachments, const GLenum *attachments), (target, numAttachments, attachments)) \
    X(128, glTexStorage2D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height), (target, levels, internalformat, width, height)) \
    X(129, glTexStorage3D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth), (target, levels, internalformat, width, height, depth))

// Numbering restarts at 0 and ends at 10, so a slot number identifies a function only together
// with its list: slot 3 is glGetObjectLabelEXT here and glBindBuffer above. A driver offers these
// functions only with the matching extension, so a caller has to know that an entry was found
// before calling through it. The debug callback type GLDEBUGPROCKHR comes from gl2ext.h, which
// must stay included wherever this list is expanded. glGetQueryObjectui64v writes a 64-bit result,
// so its params must point to a GLuint64, unlike glGetQueryObjectuiv in the first list, which
// writes a GLuint.
#define GLES_EXTENSION_FUNCTION_LIST(X) \
    X(0, glPushGroupMarkerEXT, void, (GLsizei length, const GLchar *marker), (length, marker)) \
    X(1, glPopGroupMarkerEXT, void, (), ()) \
    X(2, glLabelObjectEXT, void, (GLenum type, GLuint object, GLsizei length, const GLchar *label), (type, object, length, label)) \
    X(3, glGetObjectLabelEXT, void, (GLenum type, GLuint object, GLsizei bufSize, GLsizei *length, GLchar *label), (type, object, bufSize, length, label)) \
    X(4, glFramebufferTexture2DMultisample, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples), (target, attachment, textarget, texture, level, samples)) \
    X(5, glResolveMultisampleFramebufferAPPLE, void, (), ()) \
    X(6, glAlphaFuncQCOM, void, (GLenum func, GLclampf ref), (func, ref)) \
    X(7, glDebugMessageControl, void, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint *ids, GLboolean enabled), (source, type, severity, count, ids, enabled)) \
    X(8, glDebugMessageCallback, void, (GLDEBUGPROCKHR callback, const void *userParam), (callback, userParam)) \
    X(9, glQueryCounter, void, (GLuint id, GLenum target), (id, target)) \
    X(10, glGetQueryObjectui64v, void, (GLuint id, GLenum pname, GLuint64 *params), (id, pname, params))
