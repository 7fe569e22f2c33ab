// A status bar with panels in the manner of the VCL's TStatusBar: each panel
// has an identifier that stays with it, a width in pixels, a text and a
// bevel; the bar can instead show one simple text across its whole width.
// The IDE host's editor windows use it, and add-ins find it by its class name
// "TStatusBar" and extend it with panels of their own, so the class lives in
// the global namespace as the VCL's classes do.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    explicit TStatusBar(QWidget *parent = nullptr);

    // Appends a panel; returns its index. Identifiers count up from 0 and are
    // never reused, so a panel keeps its identifier when others come and go.
    int addPanel(int width, Bevel bevel = Bevel::Lowered);
    int panelCount() const { return int(m_panels.size()); }
    int indexOfId(int id) const; // -1 when no panel has it

    // Index-based access; out-of-range indexes are ignored (getters answer
    // empty values), as a bar without that panel would.
    int panelId(int index) const;
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    Bevel panelBevel(int index) const;
    void setPanelBevel(int index, Bevel bevel);
    QRect panelRect(int index) const; // in bar coordinates

    bool simplePanel() const { return m_simplePanel; }
    void setSimplePanel(bool simple);
    QString simpleText() const { return m_simpleText; }
    void setSimpleText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Panel {
        int id = 0;
        int width = 50;
        QString text;
        Bevel bevel = Bevel::Lowered;
    };
    bool valid(int index) const { return index >= 0 && index < m_panels.size(); }

    QVector<Panel> m_panels;
    int m_nextId = 0;
    bool m_simplePanel = false;
    QString m_simpleText;
};
