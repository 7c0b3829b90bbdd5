#pragma once
// PreloadData (class ID 150): the asset a level's shared-assets file stores to say which assets to
// load before the level's own objects, and the bundles those assets depend on. Its list never
// keeps an asset alive in the unused-asset collection.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>
#include <vector>

class PreloadData : public NamedObject
{
    ORVEX_OBJECT_CLASS(PreloadData, NamedObject, 150, false)
    ORVEX_DECLARE_TRANSFER
public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PreloadData() override;

    bool SkipInUnusedAssetScan() const override { return true; }

    // The object when it is a PreloadData, else null (also for null). Defined beside the class's
    // registration, so that every user links the registration in.
    static PreloadData* Cast(Object* object);

    std::vector<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
