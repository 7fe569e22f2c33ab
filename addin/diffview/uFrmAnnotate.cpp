#include "uFrmAnnotate.h"

#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegIDE.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

TQGTFormPtr<TFrmAnnotate> TQGTFormFactory::CreateAnnotate(const QString &itemPath, int version,
                                                          const std::vector<TAnnotateLine> &lines)
{
    return CreateForm<TFrmAnnotate>(ApplicationOwner(), itemPath, version, lines);
}

namespace {

enum Column { ColLine, ColVersion, ColUser, ColDate, ColText, ColumnCount };

class TAnnotateModel : public QAbstractTableModel {
public:
    explicit TAnnotateModel(const TFrmAnnotate &form, QObject *parent) : QAbstractTableModel(parent), m_form(form) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_form.Lines().size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_form.CellText(index.row(), index.column());
        case Qt::BackgroundRole:
            return m_form.RowShaded(index.row()) ? QVariant(QColor(0xE8, 0xEE, 0xF8)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() <= ColVersion ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const names[] = {"Line", "Version", "User", "Date", "Text"};
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QString();
    }

private:
    const TFrmAnnotate &m_form;
};

} // namespace

TFrmAnnotate::TFrmAnnotate(QWidget *owner, const QString &itemPath, int version, std::vector<TAnnotateLine> lines)
    : TQGTForm(owner), m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("FrmAnnotate"));
    setWindowTitle(version > 0 ? QStringLiteral("Annotate - %1 (version %2)").arg(itemPath).arg(version)
                               : QStringLiteral("Annotate - %1").arg(itemPath));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(720, 480);

    m_shaded.resize(m_lines.size());
    bool shaded = false;
    QSet<int> versions;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0 && m_lines[i].Version != m_lines[i - 1].Version)
            shaded = !shaded;
        m_shaded[i] = shaded;
        versions.insert(m_lines[i].Version);
    }

    lvLines = new QTableView(this);
    lvLines->setObjectName(QStringLiteral("lvLines"));
    lvLines->setModel(new TAnnotateModel(*this, lvLines));
    lvLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLines->setShowGrid(false);
    lvLines->setWordWrap(false);
    lvLines->verticalHeader()->hide();
    lvLines->horizontalHeader()->setStretchLastSection(true);
    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    QFont font(ide->EditorFontName());
    font.setPointSize(std::max(1, ide->EditorFontSize()));
    font.setStyleHint(QFont::TypeWriter);
    lvLines->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 2;
    lvLines->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvLines->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Columns as wide as their widest entry, measured on the longest texts
    // rather than on every row of a long file.
    const QFontMetrics metrics(font);
    auto widest = [&](int column, const QString &header) {
        int width = metrics.horizontalAdvance(header);
        QSet<QString> seen;
        for (int row = 0; row < int(m_lines.size()); ++row) {
            const QString text = CellText(row, column);
            if (!seen.contains(text)) {
                seen.insert(text);
                width = std::max(width, metrics.horizontalAdvance(text));
            }
        }
        return width + 12;
    };
    lvLines->setColumnWidth(ColLine, metrics.horizontalAdvance(QString::number(m_lines.size())) + 16);
    lvLines->setColumnWidth(ColVersion, widest(ColVersion, QStringLiteral("Version")));
    lvLines->setColumnWidth(ColUser, widest(ColUser, QStringLiteral("User")));
    lvLines->setColumnWidth(ColDate, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 12);

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setPanelText(
        StatusBar->addPanel(400),
        QStringLiteral("%1 lines, last changed in %2 versions").arg(m_lines.size()).arg(versions.size()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lvLines, 1);
    layout->addWidget(StatusBar);
}

TFrmAnnotate::~TFrmAnnotate() = default;

QString TFrmAnnotate::CellText(int row, int column) const
{
    if (row < 0 || row >= int(m_lines.size()))
        return {};
    const TAnnotateLine &line = m_lines[size_t(row)];
    switch (column) {
    case ColLine:
        return QString::number(line.Number);
    case ColVersion:
        return QString::number(line.Version);
    case ColUser:
        return line.User;
    case ColDate:
        return line.Date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case ColText:
        return line.Text;
    default:
        return {};
    }
}

bool TFrmAnnotate::RowShaded(int row) const { return row >= 0 && row < int(m_shaded.size()) && m_shaded[size_t(row)]; }

void ShowAnnotate(const QString &itemPath, int version)
{
    std::vector<TAnnotateLine> lines;
    {
        qgt::vcl::HourglassGuard hourglass;
        lines = RunSourceSafeAnnotate(itemPath, version);
    }
    auto form = TQGTFormFactory::_Instance().CreateAnnotate(itemPath, version, lines);
    form->ShowModal();
}
