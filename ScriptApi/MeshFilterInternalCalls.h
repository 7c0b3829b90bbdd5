#pragma once
// The internal calls of OrvexEngine.MeshFilter (3): the mesh and shared-mesh setters, which also
// hand the mesh to the game object's mesh renderer, and the shared-mesh getter.

// Adds every MeshFilter internal call to the internal-call table.
void RegisterMeshFilterInternalCalls();
