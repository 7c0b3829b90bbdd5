/*
 * Turns a memory label into the name that reports print, by indexing a fixed table with the
 * label's value.
 */
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

namespace
{
// The position in this table is the label's numeric value, so the order must follow the label
// enumeration: a name inserted in one and not the other shifts every name after it. Too many names
// fail to compile, but too few leave null pointers at the end.
const char* const kLabelNames[kMemLabelCount] = {
    "Default", "Permanent", "NewDelete", "MallocFree", "Thread", "PVS", "Manager", "DynamicGeometry",
    "VertexData", "ImmediateGeometry", "Geometry", "BatchedGeometry", "Particles", "Texture", "Shader",
    "TextureCache", "GfxDevice", "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing",
    "AudioTemp", "FMOD", "FMODStream", "FMODSample", "FMODExtraDSP", "Font", "Physics", "Physics2D",
    "Serialization", "Input", "IO", "IO2", "ThreadStack", "JobScheduler", "TextAsset", "GarbageCollector",
    "GLib", "GLibImage", "Mono", "MonoCode", "BaseObject", "Resource", "Renderer", "Transform", "File",
    "Network", "WebCam", "Profiler", "MemoryProfiler", "MemoryProfilerString", "Culling", "Skinning",
    "Terrain", "TerrainPhysics", "Shadow", "STL", "String", "StaticString", "DynamicArray", "UTF16String",
    "Utility", "Curl", "PoolAlloc", "AI", "AssetServerCache", "TypeTree", "ScriptManager", "Substance",
    "Sprites", "GI", "Onet", "ClusterRenderer", "ClusterInput", "GPUMemory", "EditorGui", "EditorUtility",
    "VersionControl", "UndoBuffer", "Undo", "AssetDatabase", "StreamingManager", "PreviewImage",
    "AssetImporter", "FBXImporter", "EditorGi", "Yaml", "CADImporter", "TempAlloc", "TempJobAlloc",
    "TempOverflow", "PS3VideoMemory", "PS3RingBuffers", "PS3RSXBuffers", "PS3DelayedRelease",
    "PSP2GXMBuffers", "PSP2GXMVertexData", "WinRTTLS", "XboxOneGpuMemory", "GIS", "InvalidAlloc",
};
} // namespace

const char* GetMemLabelName(MemLabelIdentifier label)
{
    // Labels of registered custom allocators start at kMemLabelCount, so they end here, as do
    // negative values.
    if (label < 0 || label >= kMemLabelCount)
        return "Custom";
    return kLabelNames[label];
}
