// TRegDiffView: the difference viewer's settings (RegKey\DiffView) and the
// words SourceSafe's difference listing marks lines with in the chosen
// SourceSafe language. Colours are 0x00BBGGRR values.
#pragma once

#include "uReg.h"

class TRegDiffView : public TReg {
public:
    TRegDiffView();

    virtual bool ReadSyntax(); // "Syntax", true
    virtual void WriteSyntax(bool value);
    virtual bool ReadIgnoreSpaces(); // "IgnoreSpaces", false
    virtual void WriteIgnoreSpaces(bool value);
    virtual int ReadChangeColor(); // "Change", 255 (red)
    virtual void WriteChangeColor(int color);
    virtual int ReadInsertColor(); // "Insert", 65280 (lime)
    virtual void WriteInsertColor(int color);
    virtual int ReadDeleteColor(); // "Delete", 16776960 (aqua)
    virtual void WriteDeleteColor(int color);
    virtual bool ReadHighlightWords(); // "HighlightWords", true
    virtual void WriteHighlightWords(bool value);
    // From the SourceSafe language table, each with ":" appended.
    virtual QString ChangeLabel(); // "Change", default "Change"
    virtual QString DeleteLabel(); // "Del", default "Del"
    virtual QString InsertLabel(); // "Ins", default "Ins"

private:
    QString Label(const QString &name);
};
