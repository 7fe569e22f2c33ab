// A popup menu in the manner of the VCL's TPopupMenu: a QMenu with an
// OnPopup event that runs just before the menu shows. The event is a
// replaceable handler (not a signal) so that an add-in can put its own in
// front and still call the one it replaced. Global namespace, as the VCL's
// classes are, because add-ins find it by class name "TPopupMenu".
#pragma once

#include <QMenu>
#include <functional>

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    using PopupEvent = std::function<void(TPopupMenu *sender)>;

    explicit TPopupMenu(QWidget *owner = nullptr);

    PopupEvent onPopup() const { return m_onPopup; }
    void setOnPopup(PopupEvent handler) { m_onPopup = std::move(handler); }

    // Runs the OnPopup event as showing the menu would (also used by
    // scripted hosts that never show the menu on screen).
    void doPopup();

private:
    PopupEvent m_onPopup;
};
