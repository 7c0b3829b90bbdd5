#pragma once
// Turns a source object's JSON fields into its stream bytes without a second layout: the class's
// own type tree is walked over the bytes its default object writes, and each leaf is taken from
// the JSON where the JSON names it, else copied from the defaults. Arrays and texts take their
// length from the JSON; references go through the caller's resolver.

#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <functional>
#include <string>
#include <vector>

class JsonValue;
class TypeTree;

// Resolves a reference value of the sources (a name, a path ID, null, {"file", "pathID"}).
using JsonReferenceResolver = std::function<bool(const JsonValue& value, SerializedIdentifier& out, std::string& error)>;

// `fields` may be null (all defaults). The bytes are little-endian, as the defaults are. False with
// `error` naming the field path when the JSON does not fit the tree (unknown field, wrong kind,
// value out of range).
bool EncodeObjectFromJson(const TypeTree& tree, const std::vector<unsigned char>& defaults, const JsonValue* fields,
                          const JsonReferenceResolver& resolver, std::vector<unsigned char>& out, std::string& error);

// The same, leaving out the object's own fields the tree does not have (a script component's
// script fields before its script is set); their fields still must fit the tree.
bool EncodeObjectFromJsonKnownFields(const TypeTree& tree, const std::vector<unsigned char>& defaults,
                                     const JsonValue* fields, const JsonReferenceResolver& resolver,
                                     std::vector<unsigned char>& out, std::string& error);

// The same walk without JSON, reversing every multi-byte value by its width (counts included):
// little-endian stream bytes of the tree's class become the big-endian ones.
bool SwapObjectBytesByTree(const TypeTree& tree, const std::vector<unsigned char>& littleEndian,
                           std::vector<unsigned char>& out, std::string& error);
