/*
 * Reads an "occlusion" description into an OckSource, has the occlusion kit's writer turn it into
 * a blob and stores the bytes in a scene's settings fields. MakeSceneSettingsFields checks the
 * fields, takes the length of the object array from them and calls MakeOcclusionBlob, which needs
 * that length to number the portals. The readers set `why` through OcclusionFail, and their
 * callers pass the failure straight up. The `where` text grows on the way down, so a message names
 * the exact spot, such as cells[2].visible[0].
 */
#include "PlayerData/Builder/Internal/OcclusionMaking.h"

#include "Platform/OcclusionKit/OckWriter.h"
#include "PlayerData/Builder/Internal/JsonValue.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
// Its result is always false, so a caller can set the reason and fail in one return statement.
bool OcclusionFail(std::string& why, const std::string& message)
{
    why = "\"occlusion\": " + message;
    return false;
}

// Guards against extra members only; a required member that is missing is reported by the reader
// that wants it.
bool OnlyMembers(const JsonValue& value, std::initializer_list<const char*> names, const std::string& where,
                 std::string& why)
{
    if (!value.IsObject())
        return OcclusionFail(why, where + " must be an object");
    for (const auto& member : value.Members())
    {
        bool known = false;
        for (const char* name : names)
            known = known || member.first == name;
        if (!known)
            return OcclusionFail(why, where + ": unknown member \"" + member.first + "\"");
    }
    return true;
}

bool ReadVector(const JsonValue* value, float* out, const std::string& where, std::string& why)
{
    // Null is refused here, so callers can pass the result of Find directly.
    if (value == nullptr || !value->IsArray() || value->Size() != 3)
        return OcclusionFail(why, where + " must be [x, y, z]");
    for (size_t i = 0; i < 3; ++i)
    {
        // The range is tested as a double, before the cast: 1e39 is finite as a double but above
        // the float maximum of about 3.4e38, so it is refused instead of being narrowed.
        if (!(*value)[i].IsNumber() || !std::isfinite((*value)[i].AsDouble()) ||
            std::fabs((*value)[i].AsDouble()) > double(std::numeric_limits<float>::max()))
            return OcclusionFail(why, where + " must be [x, y, z] of finite numbers");
        out[i] = float((*value)[i].AsDouble());
    }
    return true;
}

// Turns a centre and a full size into two corners: centre 1 and size 4 on an axis give -1..3.
// Other members of the object are ignored, because cells and objects carry more than a box; the
// callers check names with OnlyMembers.
bool ReadBox(const JsonValue& value, OckBox& box, const std::string& where, std::string& why)
{
    float centre[3], size[3];
    if (!ReadVector(value.Find("center"), centre, where + ".center", why) ||
        !ReadVector(value.Find("size"), size, where + ".size", why))
        return false;
    // A negative size would put min above max. Zero is allowed and gives a flat box.
    if (size[0] < 0 || size[1] < 0 || size[2] < 0)
        return OcclusionFail(why, where + ".size must not be negative");
    box.min = {centre[0] - size[0] * 0.5f, centre[1] - size[1] * 0.5f, centre[2] - size[2] * 0.5f};
    box.max = {centre[0] + size[0] * 0.5f, centre[1] + size[1] * 0.5f, centre[2] + size[2] * 0.5f};
    return true;
}

bool ReadIndex(const JsonValue* value, int& out, const std::string& where, std::string& why)
{
    // The upper limit is that of a signed 32-bit number, so the cast below keeps the value.
    if (value == nullptr || !value->IsInteger() || value->IsUnsignedHuge() || value->AsInt64() < 0 ||
        value->AsInt64() > std::numeric_limits<int32_t>::max())
        return OcclusionFail(why, where + " must be an integer from 0");
    out = int(value->AsInt64());
    return true;
}

bool ReadIndexList(const JsonValue* value, std::vector<int>& out, const std::string& where, std::string& why)
{
    if (value == nullptr || !value->IsArray())
        return OcclusionFail(why, where + " must be an array of cell numbers");
    // Keeps the order and any repeats of the source. An empty array succeeds and gives an empty
    // list.
    out.resize(value->Size());
    for (size_t i = 0; i < value->Size(); ++i)
        if (!ReadIndex(&(*value)[i], out[i], where + "[" + std::to_string(i) + "]", why))
            return false;
    return true;
}

// A null result with `ok` true means the member is absent, which is allowed. With the wrong type
// the member is still returned, so callers have to test `ok` before using it.
const JsonValue* ArrayMember(const JsonValue& value, const char* name, bool& ok, std::string& why)
{
    const JsonValue* member = value.Find(name);
    ok = member == nullptr || member->IsArray();
    if (!ok)
        OcclusionFail(why, std::string("\"") + name + "\" must be an array");
    return member;
}
} // namespace

bool MakeOcclusionBlob(const JsonValue& occlusion, size_t objectArrayLength, std::vector<uint8_t>& blob,
                       std::string& why)
{
    if (!OnlyMembers(occlusion, {"bounds", "cells", "objects", "portals"}, "the data", why))
        return false;
    OckSource source;
    if (const JsonValue* bounds = occlusion.Find("bounds"))
    {
        if (!OnlyMembers(*bounds, {"center", "size"}, "bounds", why) ||
            !ReadBox(*bounds, source.bounds, "bounds", why))
            return false;
        source.hasBounds = true;
    }
    bool ok = true;
    const JsonValue* cells = ArrayMember(occlusion, "cells", ok, why);
    // Each further lookup runs only while `ok` holds; otherwise it would set `ok` again and hide
    // the earlier error.
    const JsonValue* objects = ok ? ArrayMember(occlusion, "objects", ok, why) : nullptr;
    const JsonValue* portals = ok ? ArrayMember(occlusion, "portals", ok, why) : nullptr;
    if (!ok)
        return false;
    for (size_t i = 0; cells != nullptr && i < cells->Size(); ++i)
    {
        const std::string where = "cells[" + std::to_string(i) + "]";
        const JsonValue& cell = (*cells)[i];
        OckCellSource made;
        if (!OnlyMembers(cell, {"center", "size", "visible"}, where, why) ||
            !ReadBox(cell, made.box, where, why))
            return false;
        if (const JsonValue* visible = cell.Find("visible"))
        {
            // Giving "visible" at all turns off the see-everything default, so an empty list
            // differs from a missing one: it names no cells.
            made.seesAllCells = false;
            if (!ReadIndexList(visible, made.visibleCells, where + ".visible", why))
                return false;
        }
        source.cells.push_back(std::move(made));
    }
    for (size_t i = 0; objects != nullptr && i < objects->Size(); ++i)
    {
        const std::string where = "objects[" + std::to_string(i) + "]";
        const JsonValue& object = (*objects)[i];
        OckObjectSource made;
        if (!OnlyMembers(object, {"renderer", "center", "size", "cells"}, where, why) ||
            !ReadIndex(object.Find("renderer"), made.index, where + ".renderer", why) ||
            !ReadBox(object, made.box, where, why))
            return false;
        if (const JsonValue* inCells = object.Find("cells"))
        {
            if (!ReadIndexList(inCells, made.cells, where + ".cells", why))
                return false;
            // When "cells" is left out the list also stays empty, and nothing else records the
            // difference, so an explicit empty list could not be told from a missing one.
            if (made.cells.empty())
                return OcclusionFail(why,
                                     where + ".cells is empty (leave it out for the cells the box touches)");
        }
        source.objects.push_back(std::move(made));
    }
    for (size_t i = 0; portals != nullptr && i < portals->Size(); ++i)
    {
        const std::string where = "portals[" + std::to_string(i) + "]";
        const JsonValue& portal = (*portals)[i];
        int index = 0;
        std::vector<int> joined;
        if (!OnlyMembers(portal, {"portal", "cells"}, where, why) ||
            !ReadIndex(portal.Find("portal"), index, where + ".portal", why) ||
            !ReadIndexList(portal.Find("cells"), joined, where + ".cells", why))
            return false;
        if (joined.size() != 2)
            return OcclusionFail(why, where + ".cells must name two cells");
        // Portals are numbered after the objects: with 5 entries in the object array, portal 2
        // becomes 7. The sum is made in 64 bits so it cannot wrap before the limit is checked.
        const uint64_t userNumber = uint64_t(objectArrayLength) + uint64_t(index);
        if (userNumber > uint64_t(std::numeric_limits<int32_t>::max()))
            return OcclusionFail(why, where + ".portal is too large");
        source.portals.push_back({int(userNumber), joined[0], joined[1]});
    }
    std::string error;
    // The writer's own message gets the same prefix as the errors found while reading.
    if (!OckWriteData(source, blob, error))
        return OcclusionFail(why, error);
    return true;
}

bool MakeSceneSettingsFields(const JsonValue& make, const JsonValue* fields, JsonValue& out, std::string& why)
{
    const JsonValue* occlusion = make.Find("occlusion");
    if (occlusion == nullptr || make.Size() != 1)
    {
        why = "a SceneSettings' \"make\" is {\"occlusion\": {...}}";
        return false;
    }
    // Refused, because a blob given in the fields would compete with the one made here.
    if (fields != nullptr && fields->Find("m_PVSData") != nullptr)
    {
        why = "\"m_PVSData\" is made by \"make\"; leave it out of the fields";
        return false;
    }
    // Stays 0 when there are no fields or no object array, and the portal numbers then start at 0.
    size_t objectArrayLength = 0;
    if (const JsonValue* objects = fields != nullptr ? fields->Find("m_PVSObjectsArray") : nullptr)
    {
        if (!objects->IsArray())
        {
            why = "\"m_PVSObjectsArray\" must be an array";
            return false;
        }
        objectArrayLength = objects->Size();
    }
    std::vector<uint8_t> blob;
    // `out` is assigned only after this succeeds, so a failure leaves it as it was.
    if (!MakeOcclusionBlob(*occlusion, objectArrayLength, blob, why))
        return false;
    // A byte array's field takes a text of its bytes.
    out = JsonValue::WithTextMember(fields, "m_PVSData", std::string(blob.begin(), blob.end()));
    return true;
}
