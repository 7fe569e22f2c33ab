// TRegIDE: reads the IDE's own settings (the editor font and the syntax
// colours) below the IDE's key, and the IDE's read-only word from the
// language table. Every operation points the section at the foreign key for
// its one read and puts the section's own path back afterwards.
//
// Highlight text: seven comma-separated fields: foreground colour, background
// colour, style letters (B, I, U), default-foreground flag, default-background
// flag and two unused fields. Colours are 0x00BBGGRR values; a set default
// flag (anything but "0") means the system's window-text or window colour.
#pragma once

#include "uReg.h"
#include "vcl/Font.h"

#include <QColor>

class TRegIDE : public TReg {
public:
    TRegIDE();

    virtual QString ReadHighlight(const QString &element);
    virtual QString ReadOnlyText();
    // Set the font's style and colour from the element; return its background.
    virtual QColor IdentifierFont(qgt::vcl::Font &font);
    virtual QColor ReservedWordFont(qgt::vcl::Font &font);
    virtual QColor CommentFont(qgt::vcl::Font &font);
    virtual QString EditorFontName();
    virtual int EditorFontSize();
    virtual QColor IdentifierBackground();
    virtual QColor IdentifierForeground();

    // The pieces of a highlight text, as the font operations apply them.
    struct THighlight {
        QColor foreground;
        QColor background;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    static THighlight ParseHighlight(const QString &text);
    // Field n (1-based): the text between the (n-1)th and the nth comma;
    // a field with no comma after it is empty.
    static QString HighlightField(const QString &text, int n);
    static QString DefaultHighlight();

protected:
    explicit TRegIDE(const char *className);

    QString IdeKey() const; // the IDE's own key under the current user
    QColor ElementFont(const QString &element, qgt::vcl::Font &font);
    virtual QString ReservedWordElement() const;
};
