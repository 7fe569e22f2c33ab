// TFrmAdvanced: the fold-out panel of advanced SourceSafe options under a
// file-list dialog (caption "Advanced", no border of its own). It edits the
// flag set of the dialog's operation: after every choice of the user the
// panel writes the chosen value into the flag set at once and calls its
// change notification. Nothing is written until the user picks something, so
// the operation keeps the values of the settings otherwise.
//
// Made by the form factory with the file-list dialog as owner, which holds
// it through the widget tree; the flag set is the operation's (not owned).
#pragma once

#include "dialogs/uQGTForm.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class TFlags;

class TFrmAdvanced : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAdvanced")
public:
    using ChangeEvent = std::function<void(TFlags *flags)>;

    explicit TFrmAdvanced(QWidget *owner = nullptr);
    ~TFrmAdvanced() override;

    // The flag set to edit (none: the choices write nothing); the lists go
    // back to their first choice.
    virtual void SetFlags(TFlags *flags);
    TFlags *Flags() const { return FFlags; }

    void setOnChange(ChangeEvent handler) { FOnChange = std::move(handler); }

protected:
    // Calls the change notification with the flag set.
    void Changed();
    // A labelled drop-down list with fixed choices, on the next row of the
    // panel's grid.
    QComboBox *AddChoiceList(const char *name, const QString &label, const QString &hint, const QStringList &choices,
                             QLabel *&labelOut);
    QGridLayout *Grid() const { return m_grid; }

    TFlags *FFlags = nullptr; // the dialog's flag set; not owned
    ChangeEvent FOnChange;

private:
    QGridLayout *m_grid = nullptr;
};
