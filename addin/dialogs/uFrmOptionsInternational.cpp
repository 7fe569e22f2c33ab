// The International page of the options dialog: the languages of the IDE
// and of SourceSafe, by which the add-in reads their texts.
#include "uFrmOptions.h"

#include "dialogs/uFrmOptionsControls.h"
#include "settings/uRegIntl.h"
#include "vcl/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace qgt::options;
using qgt::vcl::named;

QWidget *TFrmOptions::buildInternationalPage()
{
    // The object names given through named are what the tests use to reach these widgets, so
    // renaming one breaks those lookups.
    auto *page = named(new QWidget, "tsInternational");
    cboxIDELang = named(new QComboBox, "cboxIDELang");
    lblIDELang = labelFor("lblIDELang", QStringLiteral("&IDE Language:"), cboxIDELang);
    cboxSourceSafeLang = named(new QComboBox, "cboxSourceSafeLang");
    lblSourceSafeLang =
        labelFor("lblSourceSafeLang", QStringLiteral("Visual &SourceSafe Language:"), cboxSourceSafeLang);
    gbHelp = named(new QGroupBox(QStringLiteral("Help")), "gbHelp");
    auto *help = new QVBoxLayout(gbHelp);
    // Each help sentence becomes its own word-wrapped label, stacked in the group box's vertical
    // layout in the order given.
    for (const QString &line :
         {QStringLiteral("If one of the following features does not work, you should use the international settings:"),
          QStringLiteral("1. Automatic checkout of  checked in files ('Delphi language')"),
          QStringLiteral("2. Viewing differences on files ('SourceSafe language')")}) {
        auto *label = new QLabel(line);
        label->setWordWrap(true);
        help->addWidget(label);
    }
    auto *layout = new QGridLayout(page);
    layout->addWidget(lblIDELang, 0, 0);
    layout->addWidget(cboxIDELang, 0, 1);
    layout->addWidget(lblSourceSafeLang, 1, 0);
    layout->addWidget(cboxSourceSafeLang, 1, 1);
    // The help box spans both columns of row 2. Stretching the empty row 3 takes up any spare
    // height, so the controls stay packed at the top.
    layout->addWidget(gbHelp, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

void TFrmOptions::LoadInternational()
{
    // Fills the list, then selects the stored name, matched case-insensitively through
    // MatchFixedString. A stored name missing from the list selects the first entry: stored
    // "Klingon" among English and Francais shows English. An empty list leaves index -1.
    auto fill = [](QComboBox *list, QStringList languages, const QString &stored) {
        list->clear();
        list->addItems(languages);
        const int index = list->findText(stored, Qt::MatchFixedString);
        list->setCurrentIndex(index >= 0 ? index : (list->count() > 0 ? 0 : -1));
    };
    QStringList languages;
    m_intl->IdeLanguages(languages);
    fill(cboxIDELang, languages, m_intl->IdeLanguage());
    // The same list is reused, so it is cleared first; the SourceSafe names then start from an
    // empty list whatever IdeLanguages left in it.
    languages.clear();
    m_intl->SourceSafeLanguages(languages);
    fill(cboxSourceSafeLang, languages, m_intl->SourceSafeLanguage());
}

void TFrmOptions::SaveInternational()
{
    // Without any language table there is no choice to store; the setting
    // stays as it is rather than naming no language at all.
    if (cboxIDELang->currentIndex() >= 0)
        m_intl->SetIdeLanguage(cboxIDELang->currentText());
    // The same rule applies to SourceSafe: index -1 means the list was empty, and the stored
    // language is kept.
    if (cboxSourceSafeLang->currentIndex() >= 0)
        m_intl->SetSourceSafeLanguage(cboxSourceSafeLang->currentText());
}
