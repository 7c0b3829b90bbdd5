/*
 * Stores a named object's text and path name as two strings and moves both through the transfer
 * functions. Registration happens during static initialisation, when the lambda behind
 * s_TextAssetProvided hands the class to the engine's class table, before main runs. After that,
 * text enters through SetScriptText and both strings leave through Transfer.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(TextAsset)

namespace
{
// The object model cannot see this class: this module provides the class table's line 49.
const bool s_TextAssetProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TextAsset));
    return true;
}();
} // namespace

TextAsset::TextAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

void TextAsset::AfterLoad(int) {}

bool TextAsset::SetScriptText(const char* text, int)
{
    // Null becomes an empty text, since assigning a null char pointer to a std::string is
    // undefined.
    m_Script = text ? text : "";
    return true;
}

bool TextAsset::SetScriptText(const char* text)
{
    return SetScriptText(text, 0);
}

const std::string& TextAsset::GetScriptClassName() const
{
    static const std::string s_Empty;
    return s_Empty;
}

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // texts hold no references
    else
    {
        // The order of these calls sets the order of the data, not the declaration order in the
        // class.
        transfer.Transfer(m_Script, "m_Script", TransferMetaFlags(0x4000001));
        transfer.Transfer(m_PathName, "m_PathName", TransferMetaFlags(1));
    }
}

ORVEX_IMPLEMENT_TRANSFER(TextAsset)
