/*
 * Replaces the scene's lightmap list from a managed array of records. Records are read by field
 * position and not by name, so the order in which the script class declares its fields matters.
 * The whole list is built locally before the settings are touched.
 */
#include "ScriptApi/LightmapSettingsInternalCalls.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "ScriptApi/Internal/ScriptingArrayConversion.h"

#include <vector>

namespace
{
// The first two instance fields of the record's class, base class fields first.
void LightmapRecordFieldOffsets(const Managed::ClassRecord* klass, int32_t offsets[2])
{
    // Collected from the class up to its root and then walked backwards. A base with one instance
    // field and a derived class with two give the base's field and the derived class's first.
    std::vector<const Managed::ClassRecord*> chain;
    for (const Managed::ClassRecord* c = klass; c != nullptr; c = c->m_Parent)
        chain.push_back(c);
    int found = 0;
    // -1 marks a field that was not found and later becomes instance ID 0, so a record with one
    // field has a lightmap and no companion.
    offsets[0] = offsets[1] = -1;
    for (auto it = chain.rbegin(); it != chain.rend() && found < 2; ++it)
        for (const Managed::FieldRecord* field : (*it)->m_Fields)
        {
            if (field->IsStatic())
                continue;
            offsets[found++] = field->m_Offset;
            // Leaves the inner loop before a third field could be written past the end of offsets;
            // the outer loop then stops on found.
            if (found == 2)
                break;
        }
}

// The instance ID of a live engine object behind a reference field; 0 for null or a dead one.
int32_t LightmapTextureInstanceID(ScriptingObjectPtr record, int32_t offset)
{
    if (offset < 0)
        return 0;
    const auto* slot =
        reinterpret_cast<const ScriptingObjectPtr*>(reinterpret_cast<const char*>(record) + offset);
    const ScriptingObjectPtr wrapper = ScriptingReadRef(slot);
    if (wrapper == nullptr)
        return 0;
    const int32_t instanceID = ScriptingObjectInstanceID(wrapper);
    // A wrapper can outlive its engine object, so the ID is kept only if it still resolves.
    return PPtrDereference(instanceID) != nullptr ? instanceID : 0;
}

void LightmapSettings_set_lightmaps(ScriptingArrayPtr lightmaps)
{
    dynamic_array<LightmapData> list(kMemRenderer);
    ScriptingArrayToDynamicArray(
        lightmaps, list,
        [](int index, ScriptingObjectPtr element, LightmapData& out)
        {
            if (element == nullptr)
                RaiseNullReferenceExceptionFormat("Element %d is null", index);
            int32_t offsets[2];
            // Looked up for each element, because an array may hold instances of derived classes
            // with another layout.
            LightmapRecordFieldOffsets(ScriptingObjectGetClass(element), offsets);
            out.m_Lightmap.SetInstanceID(LightmapTextureInstanceID(element, offsets[0]));
            out.m_IndirectLightmap.SetInstanceID(LightmapTextureInstanceID(element, offsets[1]));
        });
    // A scene always has its settings; without them (data that has none) nothing changes.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(list);
}
} // namespace

void RegisterLightmapSettingsInternalCalls()
{
    AddInternalCall("OrvexEngine.LightmapSettings::set_lightmaps", &LightmapSettings_set_lightmaps);
}
