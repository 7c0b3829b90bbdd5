#pragma once
// Fixed render state whose values may name material properties, on its way to the device: a
// device recording a display list keeps the unresolved values (the list resolves them again at
// each playback), any other device gets the values of the block (first), the sheet, then the
// global sheet.

#include <cstdint>

struct DeviceBlendState;
class MaterialPropertyBlock;

namespace ShaderLab
{
class PropertySheet;
struct FloatVal;
struct VectorVal;
} // namespace ShaderLab

void ApplyBlendStateWithProperties(const DeviceBlendState* state, const ShaderLab::FloatVal& alphaRef,
                                   const ShaderLab::PropertySheet* sheet, const MaterialPropertyBlock* block);
void ApplyMaterialStateWithProperties(const ShaderLab::VectorVal& ambient, const ShaderLab::VectorVal& diffuse,
                                      const ShaderLab::VectorVal& specular, const ShaderLab::VectorVal& emission,
                                      const ShaderLab::FloatVal& shininess, const ShaderLab::PropertySheet* sheet,
                                      const MaterialPropertyBlock* block);
void ApplyColorWithProperties(const ShaderLab::VectorVal& color, const ShaderLab::PropertySheet* sheet,
                              const MaterialPropertyBlock* block);
// Mode 0 disables fog; the three values are start, end and density.
void ApplyFogWithProperties(int32_t mode, const ShaderLab::FloatVal& start, const ShaderLab::FloatVal& end,
                            const ShaderLab::FloatVal& density, const ShaderLab::VectorVal& color,
                            const ShaderLab::PropertySheet* sheet, const MaterialPropertyBlock* block);
