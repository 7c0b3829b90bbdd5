// libFuzzer entry: the social network SDK's JSON codec over hostile Graph answers.

#include "Platform/SocialNetworkKit/fuzz/GraphAnswerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzGraphAnswerOneInput(data, size);
}
