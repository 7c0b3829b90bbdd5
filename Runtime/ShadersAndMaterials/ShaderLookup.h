#pragma once
// How shader construction finds other shaders by name (fallbacks, UsePass references,
// dependencies). The Shader asset implements it over its registry; tests use a map.

#include <map>
#include <string>

namespace ShaderLab
{
class CompiledShader;

class ShaderLookup
{
public:
    virtual ~ShaderLookup() = default;
    // False when no shader has that name; otherwise compiled receives its run-time form, or null
    // when the shader has none (it failed to build).
    virtual bool FindShader(const std::string& name, CompiledShader** compiled) = 0;
};

// A lookup over a map from name to run-time form (null: found but not built). Owns nothing.
class ShaderMapLookup : public ShaderLookup
{
public:
    bool FindShader(const std::string& name, CompiledShader** compiled) override;
    std::map<std::string, CompiledShader*> shaders;
};

} // namespace ShaderLab
