#pragma once
// The benchmarks' OpenGL ES table whose functions do nothing, so a figure holds the device's own
// work and no driver's.

// Every entry point does nothing and answers zero.
void InstallNoopGLESTable();

// The same, but objects get names and every compile and link succeeds, so programs can be made.
void InstallNoopGLESProgramTable();
