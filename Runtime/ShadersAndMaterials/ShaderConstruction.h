#pragma once
// Shader construction: shader text -> parsed tree -> run-time shader, with fallbacks, UsePass
// references and dependencies resolved and what the device cannot run removed. Build problems
// go to the caller's error list; what the device cannot run is printed to the console.

#include <cstddef>
#include <memory>

class ShaderErrors;
struct FixedFunctionStageBinding;

namespace ShaderLab
{
class CompiledShader;
class Pass;
class PropertySheet;
class ShaderLookup;
class SubShader;
struct ParserGrabPass;
struct ParserPass;
struct ParserShader;
struct ParserSubShader;

// Parses and builds. parsed receives the parsed tree (null after a parse failure); the result is
// null after parse errors or when no subshader can run (then the warning "No subshaders can run
// on this graphics card" unless the text switched the fallback off). lookup may be null.
CompiledShader* ParseAndCreateShader(const char* text, size_t length, ShaderLookup* lookup,
                                     std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors, int rendererType);

// Frees a run-time shader made here (null is ignored).
void DestroyCompiledShader(CompiledShader* shader);

// The run-time shader of a parsed one (never null; it may have no subshaders).
CompiledShader* ConvertShader(const ParserShader& parsed, ShaderLookup* lookup, ShaderErrors& errors);
// Null when a UsePass reference of the subshader resolves to nothing.
SubShader* ConvertSubShader(const ParserSubShader& parsed, ShaderLookup* lookup, ShaderErrors& errors);
// Null when the pass is dropped (a "Deferred" pass on a device without deferred shading).
Pass* ConvertPass(const ParserPass& parsed);
Pass* ConvertGrabPass(const ParserGrabPass& parsed);

// Removes the passes the device cannot run. False when the subshader cannot run at all (the
// caller destroys it). shadowPassSeen carries over the subshaders of one shader, last to first.
bool RemoveUnsupportedPasses(SubShader& subShader, const PropertySheet* defaults, bool& shadowPassSeen,
                             const char* shaderName);
// Fills the path mask, the lit/forward-add/shadow facts, the shadow caster pass and the queue.
void AnalyzeSubShader(SubShader& subShader);

// False only for a 3D texture on a device without volume textures.
bool TextureStageDimensionSupported(const FixedFunctionStageBinding& stage, int dimension);

// The render-state part of the pass check: programs usable and blending the device can do.
bool IsRenderStateSupported(const Pass& pass);

} // namespace ShaderLab
