#pragma once
// GLSL text of the programs that stand in for the fixed-function pipeline: a vertex and a
// fragment shader per configuration key. The same key and feature level always give the same
// text, byte for byte (the caches and the program-binary cache rely on it).

#include <iosfwd>
#include <string>

struct FixedFunctionKeyGLES;

// featureLevel 300 and above: GLSL ES 3.00 spellings; below: GLSL ES 1.00.
void GenerateFixedFunctionVertexShader(std::string& out, const FixedFunctionKeyGLES& key, int featureLevel);
void GenerateFixedFunctionFragmentShader(std::string& out, const FixedFunctionKeyGLES& key, int featureLevel);

// target 0 whole colour, 1 colour only, 2 alpha only. Unknown operations and sources log an
// error and write white, so the text still compiles.
void WriteCombinerStatement(std::ostream& out, int stage, unsigned combinerWord, int target);
void WriteCombinerSource(std::ostream& out, int stage, int target, int operand, int source);
