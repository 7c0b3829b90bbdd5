#pragma once
// Drawing a mesh at once with the shader pass that is already set, outside the renderer scene (the
// deferred light volumes, terrain pieces): the current camera's view, the mesh's world matrix, the
// draw, and the device's view and world matrices as they were. Main thread only.

class Matrix4x4f;
class Mesh;
struct VertexChannelBindings;
struct Quaternionf;
struct Vector3f;

// The world matrix is the rotation with the position as translation (no scale), transform type 0.
// Sub-mesh -1 draws every sub-mesh in order.
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int subMeshIndex = -1);
// The given world matrix, transform type 1.
void DrawMeshNowWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                           int subMeshIndex = -1);
