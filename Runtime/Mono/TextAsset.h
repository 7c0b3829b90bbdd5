#pragma once
// TextAsset (class ID 49): a plain text or byte asset of the player data, and the base of script
// assets (MonoScript), which keep their class name where a text asset has none.

#include "Runtime/ObjectModel/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    ORVEX_OBJECT_CLASS(TextAsset, NamedObject, 49, false)
    ORVEX_DECLARE_TRANSFER
public:
    TextAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TextAsset() override;

    // A text asset needs nothing after load.
    void AfterLoad(int mode) override;

    // Copies the text into the asset; the flag is for derived assets. Returns true.
    virtual bool SetScriptText(const char* text, int flag);
    virtual bool SetScriptText(const char* text);
    // Empty for a plain text asset (one shared string); script assets answer their class name.
    virtual const std::string& GetScriptClassName() const;

    // The text, or the bytes, of the asset.
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const char* pathName) { m_PathName = pathName ? pathName : ""; }

private:
    std::string m_PathName;
    std::string m_Script;
};
