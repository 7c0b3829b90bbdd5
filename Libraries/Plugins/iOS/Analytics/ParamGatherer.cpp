/*
 * Turns a flat null-ended list into a JSON object of texts.
 */
#include "Libraries/Plugins/iOS/Analytics/ParamGatherer.h"

namespace Analytics
{
cParamGatherer::cParamGatherer(const char* const* list)
{
    if (list == nullptr)
        return;
    // Only keys are tested, so a null value does not end the list: "a", "1", "b", null, null gives
    // a=1, b=b.
    size_t count = 0;
    while (list[count] != nullptr)
        count += 2;
    for (size_t i = 0; i < count; i += 2)
    {
        const char* key = list[i];
        if (key[0] == '\0')
            continue;
        const char* value = list[i + 1];
        m_Dictionary[key] = value != nullptr && value[0] != '\0' ? value : key;
    }
}
} // namespace Analytics
