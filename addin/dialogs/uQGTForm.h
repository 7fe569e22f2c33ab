// TQGTForm: the base of every window of the add-in. It gives all of them the
// same look (system-menu-only border, the house font), remembers where the
// user left each window (under the form's class name, through TRegWindow),
// and shows control hints in the house balloon unless the user switched
// hints off ("ShowHints", read once when the form is made).
//
// Two-step construction and destruction. C++ cannot call a derived class's
// override from a base constructor or destructor, so:
// - Make<TFrmX>(args...) constructs the form and then calls
//   AfterConstruction(), which runs LoadWindowSettings() once - the most
//   derived override, which reads its extra values after calling the
//   inherited one. A form constructed directly must have AfterConstruction()
//   called by its creator.
// - The TQGTFormPtr that Make returns calls BeforeDestruction() before it
//   deletes the form: SaveWindowSettings() runs once, most derived override
//   first, then the same for the add-in forms the form owns. A form deleted
//   any other way still saves its placement (the base part) in ~TQGTForm.
//   A form that frees itself when closed calls Release().
//
// Showing modally goes through the UI seam (ShowModal). The house font "MS
// Sans Serif" 8 pt does not exist here; the platform's default sans font at
// the same height (11 pixels) stands in for it.
#pragma once

#include "vcl/Application.h"

#include <QDialog>
#include <memory>
#include <utility>

class TRegWindow;
class TQGTForm;

struct TQGTFormDeleter {
    void operator()(TQGTForm *form) const;
};
template <class T>
using TQGTFormPtr = std::unique_ptr<T, TQGTFormDeleter>;

class TQGTForm : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uQGTForm")
public:
    // Widest text of the balloon hint, pixels.
    static constexpr int kHintMaxWidth = 300;
    // The balloon stays up this much longer than the application's hints.
    static constexpr int kHintExtraMs = 1000;

    // `owner`: nullptr for a window of its own (the usual case), or the form
    // this one will sit in.
    explicit TQGTForm(QWidget *owner = nullptr);
    ~TQGTForm() override;

    // Constructs T(args...) and runs its LoadWindowSettings.
    template <class T, class... Args>
    static TQGTFormPtr<T> Make(Args &&...args)
    {
        TQGTFormPtr<T> form(new T(std::forward<Args>(args)...));
        form->AfterConstruction();
        return form;
    }

    // Restores the placement; overrides read their extra values too.
    virtual void LoadWindowSettings();
    // Stores the placement; overrides write their extra values too.
    virtual void SaveWindowSettings();
    // The form's part in showing a control's hint; true when it took charge.
    virtual bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info);

    void AfterConstruction(); // LoadWindowSettings, once
    void BeforeDestruction(); // SaveWindowSettings, once, then of owned forms
    void Release();           // BeforeDestruction, then deleted by the event loop

    // Shows the form modally through the UI seam; returns the modal result.
    int ShowModal();

    bool ShowHints() const { return m_showHints; }
    // The placement section, for subclasses' extra values.
    TRegWindow &RegWindow() { return *m_regWindow; }
    int ReadWindowValue(const QString &name, int defaultValue);
    void WriteWindowValue(const QString &name, int value);

    // The house font.
    static QFont HouseFont();

private:
    void restoreNormalGeometry();

    std::unique_ptr<TRegWindow> m_regWindow; // placement section, owned
    bool m_showHints = true;                 // copy of the "ShowHints" option
    bool m_loaded = false;
    bool m_saved = false;
};
