#pragma once
// Facebook.MiniJSON.Json: the SDK's JSON codec. Deserialize gives the class library's objects in
// document order: Dictionary (string keys, insertion order), List of objects, String, boxed Int64
// for integers that fit, boxed Double for other numbers, boxed Boolean, and null. A text that is
// not one JSON value, or that nests deeper than kMaxDepth, gives null. Serialize writes ASCII,
// every other character as a lower-case \u escape.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>

namespace Facebook::MiniJSON
{
struct Json : Managed::ObjectHeader
{
    static constexpr int kMaxDepth = 64;

    static Managed::ObjectHeader* Deserialize(Managed::StringObject* json);
    static Managed::StringObject* Serialize(Managed::ObjectHeader* obj);

    // The same over UTF-8 texts (the SDK's own callers).
    static Managed::ObjectHeader* DeserializeUTF8(const std::string& json);
    static std::string SerializeUTF8(Managed::ObjectHeader* obj);

    // The closed List<object> class the decoded lists have.
    static Managed::ClassRecord* ObjectListClass();

    static void RegisterManagedClass();
};
} // namespace Facebook::MiniJSON

constexpr const char* kSocialNetworkKitAssemblyFileName = "Facebook.dll";
