// libFuzzer entry: the XML document reader over hostile text.

#include "Platform/ManagedRuntime/fuzz/XmlDocumentFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzXmlDocumentOneInput(data, size);
}
