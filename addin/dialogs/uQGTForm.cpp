#include "uQGTForm.h"

#include "dialogs/uQGTHintManager.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegWindow.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

constexpr int kStoredMaximised = 2;
// The house font's height: 8 points at 96 pixels per inch.
constexpr int kHouseFontPixels = 11;

} // namespace

void TQGTFormDeleter::operator()(TQGTForm *form) const
{
    if (!form)
        return;
    form->BeforeDestruction();
    delete form;
}

TQGTForm::TQGTForm(QWidget *owner) : QDialog(owner), m_regWindow(QGTRegFactory().CreateWindowSettings())
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(HouseFont());
    setSizeGripEnabled(false);
    m_showHints = QGTRegFactory().CreateOptionsSettings()->ReadShowHints();
}

TQGTForm::~TQGTForm()
{
    // Deleted without BeforeDestruction (by a Qt parent, or plainly): the
    // derived parts are gone already, so only the placement can be kept.
    if (!m_saved) {
        m_saved = true;
        try {
            TQGTForm::SaveWindowSettings();
        } catch (...) {
            // A destructor must not throw; losing a window position is harmless.
        }
    }
}

QFont TQGTForm::HouseFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kHouseFontPixels);
    return font;
}

void TQGTForm::AfterConstruction()
{
    if (m_loaded)
        return;
    m_loaded = true;
    LoadWindowSettings();
}

void TQGTForm::BeforeDestruction()
{
    if (!m_saved) {
        m_saved = true;
        SaveWindowSettings();
    }
    for (TQGTForm *owned : findChildren<TQGTForm *>())
        owned->BeforeDestruction();
}

void TQGTForm::Release()
{
    BeforeDestruction();
    deleteLater();
}

void TQGTForm::LoadWindowSettings()
{
    // A form stored as maximised gets its last normal size and position
    // first, so that restoring it brings back where the user had it.
    if (isWindow() && ReadWindowValue(QStringLiteral("State"), 0) == kStoredMaximised)
        restoreNormalGeometry();
    m_regWindow->LoadPlacement(*this);
}

void TQGTForm::restoreNormalGeometry()
{
    const int width = ReadWindowValue(QStringLiteral("Width"), this->width());
    const int height = ReadWindowValue(QStringLiteral("Height"), this->height());
    const int top = std::max(0, ReadWindowValue(QStringLiteral("Top"), y()));
    const int left = std::max(0, ReadWindowValue(QStringLiteral("Left"), x()));
    setGeometry(left, top, width, height);
}

void TQGTForm::SaveWindowSettings() { m_regWindow->SavePlacement(*this); }

int TQGTForm::ReadWindowValue(const QString &name, int defaultValue)
{
    return m_regWindow->ReadWindowValue(*this, name, defaultValue);
}

void TQGTForm::WriteWindowValue(const QString &name, int value) { m_regWindow->WriteWindowValue(*this, name, value); }

int TQGTForm::ShowModal() { return qgt::vcl::showModal(this); }

bool TQGTForm::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (TQGTHintManager::OwnerOf(info.hintControl) != this)
        return false;
    canShow = m_showHints;
    info.hintWindowClass = QStringLiteral("TQGTHelpHintWindow");
    info.hintMaxWidth = kHintMaxWidth;
    info.hideTimeout = qgt::vcl::Application::instance().hintHidePause() + kHintExtraMs;
    // Hints that are whole numbers (other than 0) are placeholders, not texts.
    bool isNumber = false;
    const qlonglong number = hintText.trimmed().toLongLong(&isNumber);
    if (isNumber && number != 0)
        hintText.clear();
    auto *statusBar = findChild<TStatusBar *>(QStringLiteral("sbarStatus"));
    if (statusBar && statusBar->simplePanel() && !hintText.isEmpty())
        statusBar->setSimpleText(hintText);
    return true;
}
