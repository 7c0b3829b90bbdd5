#include "PlayerData/Builder/Internal/ClipMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimationData/AnimationClip.h"

bool MakeClip(AnimationClip& clip, const JsonValue& make, std::string& why)
{
    for (const auto& [key, value] : make.Members())
    {
        if ((key != "compressed" && key != "muscleClip") || !value.IsBool())
        {
            why = "a clip's \"make\" is {\"compressed\": true or false, \"muscleClip\": true or false}";
            return false;
        }
    }
    if (const JsonValue* compressed = make.Find("compressed"))
        clip.m_Compressed = compressed->AsBool();
    if (const JsonValue* muscle = make.Find("muscleClip"); muscle != nullptr && muscle->AsBool())
    {
        clip.m_MuscleClipSize = clip.MeasureMuscleClipSize();
        if (clip.m_MuscleClipSize == 0)
        {
            why = std::string("the muscle clip of \"") + clip.GetName() + "\" could not be measured";
            return false;
        }
    }
    return true;
}
