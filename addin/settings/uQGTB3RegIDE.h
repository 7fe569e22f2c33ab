// TQGTB3RegIDE: the IDE section for C++Builder 3, which keeps one key per
// highlight element (numbered standard colours, flags as text) and its editor
// font below Editor\Options. ReadHighlight converts an element to the same
// highlight text the Delphi 3 IDE stores, so everything after it is shared.
#pragma once

#include "uRegIDE.h"

class TQGTB3RegIDE : public TRegIDE {
public:
    TQGTB3RegIDE();

    QString ReadHighlight(const QString &element) override;
    QString EditorFontName() override;
    int EditorFontSize() override;

    // The 0x00BBGGRR value of standard colour `index` (0 black .. 15 white);
    // any other number gives black.
    static quint32 StandardColour(int index);

protected:
    QString ReservedWordElement() const override;
};
