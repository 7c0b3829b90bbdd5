/*
 * Fills a LightProbes object from positions, tetrahedra, hull rays and lighting coefficients, with
 * optional probe sets. The geometry is gathered in a LightProbeSource, BuildLightProbeCells turns
 * it into LightProbeData, and SetData hands that over with the coefficient records as the last
 * step, so a failure leaves the probes unchanged. Positions, hull rays and coefficients are
 * parallel lists: entry i of each belongs to probe i.
 */
#include "PlayerData/Builder/Internal/ProbeMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/LightProbeCells/LightProbeCells.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/SceneLighting/LightProbes.h"

namespace
{
bool ReadProbeVector(const JsonValue& value, Vector3f& out)
{
    if (!value.IsArray() || value.Size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
    {
        if (!value[i].IsNumber())
            return false;
        out[int(i)] = float(value[i].AsDouble());
    }
    return true;
}

bool ReadProbeVectors(const JsonValue* list, std::vector<Vector3f>& out)
{
    // Null fails, which makes both lists read through this function required; an empty array is
    // accepted.
    if (list == nullptr || !list->IsArray())
        return false;
    out.resize(list->Size());
    for (size_t i = 0; i < list->Size(); ++i)
        if (!ReadProbeVector((*list)[i], out[i]))
            return false;
    return true;
}
} // namespace

bool MakeLightProbes(LightProbes& probes, const JsonValue& make, std::string& why)
{
    static const char* const kForm =
        "a LightProbes' \"make\" is {\"positions\": [[x, y, z], ...], \"tetrahedra\": [[i, j, k, l], ...], "
        "\"hullRays\": [[x, y, z], ...], \"coefficients\": [[27 floats] or [r, g, b], ...], "
        "\"probeSets\" (optional): [{\"hash\": \"<32 hex digits>\", \"offset\": n, \"size\": n}, ...]}";
    const JsonValue* tetrahedra = make.Find("tetrahedra");
    const JsonValue* coefficients = make.Find("coefficients");
    LightProbeSource source;
    const JsonValue* probeSets = make.Find("probeSets");
    // The member count refuses unknown names: four required members, or five when "probeSets" is
    // present.
    if (make.Size() != (probeSets != nullptr ? 5u : 4u) || !ReadProbeVectors(make.Find("positions"), source.positions) ||
        !ReadProbeVectors(make.Find("hullRays"), source.hullRays) || tetrahedra == nullptr ||
        !tetrahedra->IsArray() || coefficients == nullptr || !coefficients->IsArray())
    {
        why = kForm;
        return false;
    }
    for (size_t i = 0; i < tetrahedra->Size(); ++i)
    {
        const JsonValue& corners = (*tetrahedra)[i];
        if (!corners.IsArray() || corners.Size() != 4)
        {
            why = kForm;
            return false;
        }
        std::array<int, 4> cell{};
        for (size_t k = 0; k < 4; ++k)
        {
            if (!corners[k].IsInteger())
            {
                why = kForm;
                return false;
            }
            cell[k] = int(corners[k].AsInt64());
        }
        source.tetrahedra.push_back(cell);
    }
    // Checked before the records are read, since the lists are matched by position alone.
    if (source.hullRays.size() != source.positions.size() || coefficients->Size() != source.positions.size())
    {
        why = "a LightProbes source needs one hull ray and one coefficient record per position";
        return false;
    }
    dynamic_array<SphericalHarmonicsL2> records;
    for (size_t i = 0; i < coefficients->Size(); ++i)
    {
        const JsonValue& record = (*coefficients)[i];
        SphericalHarmonicsL2 sh;
        // The short [r, g, b] form writes just three of the floats, so the rest must be zero
        // beforehand.
        sh.SetZero();
        const bool constantOnly = record.IsArray() && record.Size() == 3;
        if (!record.IsArray() ||
            (record.Size() != 3 && record.Size() != size_t(SphericalHarmonicsL2::kFloats)))
        {
            why = kForm;
            return false;
        }
        for (size_t k = 0; k < record.Size(); ++k)
        {
            if (!record[k].IsNumber())
            {
                why = kForm;
                return false;
            }
            // Each colour channel takes nine floats in a row. A full record is copied straight
            // through, while [r, g, b] lands in slots 0, 9 and 18, the constant term of each
            // channel.
            sh.sh[constantOnly ? 9 * k : k] = float(record[k].AsDouble());
        }
        records.push_back(sh);
    }
    LightProbeData data;
    // The probe sets are appended to `data` after this call has built it.
    if (!BuildLightProbeCells(source, data, why))
        return false;
    // The realtime-GI probe sets: runs of the probes, in the order given.
    if (probeSets != nullptr)
    {
        if (!probeSets->IsArray())
        {
            why = kForm;
            return false;
        }
        for (size_t i = 0; i < probeSets->Size(); ++i)
        {
            const JsonValue& set = (*probeSets)[i];
            // A set that is not an object yields three nulls and so ends in the same refusal as
            // one with missing members.
            const JsonValue* hash = set.IsObject() ? set.Find("hash") : nullptr;
            const JsonValue* offset = set.IsObject() ? set.Find("offset") : nullptr;
            const JsonValue* size = set.IsObject() ? set.Find("size") : nullptr;
            ProbeSetIndex index;
            // The length is tested before the conversion, as 16 bytes need exactly 32 digits. The
            // run must lie inside the probes: with 8 probes, offset 6 and size 2 pass, but size 3
            // does not. Sets are not compared with each other, so they may overlap.
            if (hash == nullptr || !hash->IsString() || hash->AsString().size() != 32 ||
                !HexToBytes(hash->AsString().c_str(), 16, index.m_Hash.hashData.bytes) || offset == nullptr ||
                !offset->IsInteger() || size == nullptr || !size->IsInteger() || offset->AsInt64() < 0 ||
                size->AsInt64() < 1 || offset->AsInt64() + size->AsInt64() > int64_t(source.positions.size()))
            {
                why = "a probe set is {\"hash\": 32 hex digits, \"offset\", \"size\"} inside the probes";
                return false;
            }
            index.m_Offset = int32_t(offset->AsInt64());
            index.m_Size = int32_t(size->AsInt64());
            data.m_ProbeSets.push_back(index);
        }
    }
    probes.SetData(data, records);
    return true;
}
