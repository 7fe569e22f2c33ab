// TRegWindow: placement of each window, stored under RegKey\Window\<class
// name of the window> as "State" (0 normal, 1 minimised, 2 maximised, forms
// only), "Width", "Height", "Top", "Left" (pixels, the normal-state geometry).
// A form is a top-level widget; for other widgets only size and position
// count, relative to their parent.
#pragma once

#include "uReg.h"

class QWidget;

class TRegWindow : public TReg {
public:
    TRegWindow();

    virtual void LoadPlacement(QWidget &window);
    virtual void SavePlacement(QWidget &window);
    virtual int ReadWindowValue(QWidget &window, const QString &name, int defaultValue);
    virtual void WriteWindowValue(QWidget &window, const QString &name, int value);

    static QString WindowClassName(const QWidget &window);

private:
    void SelectWindow(const QWidget &window);
};
