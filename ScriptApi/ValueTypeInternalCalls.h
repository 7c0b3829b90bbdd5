#pragma once
// Registration of the natives behind the scripting API's value types: Quaternion, Matrix4x4,
// Bounds, Mathf, Rendering.SphericalHarmonicsL2, LayerMask and Gizmos (22 names). Pure functions
// over caller storage, except LayerMask's, which read the tag manager's layer names.

void RegisterValueTypeInternalCalls();
