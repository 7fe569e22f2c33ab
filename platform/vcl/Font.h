// A font as the VCL's TFont describes one: face name, point size, style and
// colour. A plain value; widgets take it through toQFont(). Colours of stored
// settings are 32-bit values with red in the low byte (the Windows COLORREF
// layout), converted here so every reader agrees on it.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace qgt::vcl {

struct Font {
    QString name = QStringLiteral("MS Sans Serif");
    int size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    QFont toQFont() const;
    bool operator==(const Font &other) const = default;
};

// 0x00BBGGRR <-> QColor; the top byte is ignored on reading.
QColor colorFromRgbValue(quint32 value);
quint32 rgbValueFromColor(const QColor &color);

} // namespace qgt::vcl
