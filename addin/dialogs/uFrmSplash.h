// TFrmSplash: the borderless picture strip the add-in shows under the IDE's
// main window when the IDE loads it. It spans the main window's width, sits
// flush under it and stores no placement. TSplashPanel, the panel between
// the window and its picture, draws its bevel in two colours taken from the
// picture, so the frame matches whatever the picture shows.
//
// Made by the form factory (CreateSplash) with the host's main form as owner
// and shown by the entry function (ShowSplash). The window frees itself when
// it is closed; without an owner it closes as soon as it is shown. Its code
// lives in the add-in's library while its owner lives on in the IDE, so the
// client closes any splash still open before the library goes (CloseSplash).
#pragma once

#include "dialogs/uQGTForm.h"

#include <QColor>
#include <QFrame>
#include <QImage>

class QLabel;

class TSplashPanel : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmSplash")
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };

    explicit TSplashPanel(QWidget *owner);

    QColor LightColor;  // top and left edges of a raised bevel
    QColor ShadowColor; // bottom and right edges of a raised bevel
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;

    // The panel's own colour (the frame between the bevels and the fill).
    QColor PanelColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TFrmSplash : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmSplash")
public:
    // The picture's size, pixels.
    static constexpr int kPictureWidth = 436;
    static constexpr int kPictureHeight = 55;

    // `owner`: the host's main form, or none.
    explicit TFrmSplash(QWidget *owner);
    ~TFrmSplash() override;

    // Under the owner, as wide as it; no stored placement is read.
    void LoadWindowSettings() override;
    // The splash never stores a placement.
    void SaveWindowSettings() override;

    // Shows the window and paints it at once; without an owner it closes
    // (and so frees) itself instead.
    void ShowSplash();

    // Closes the splash still open, if any (the add-in is going away).
    static void CloseSplash();

    QWidget *Owner() const { return m_owner; }

    TSplashPanel *SplashPanel = nullptr;
    QLabel *ImgSplash = nullptr;
    QImage Picture; // what ImgSplash shows

private:
    void PlaceUnderOwner();

    QWidget *m_owner; // not owned
};
