// Add: local files into the current project; a folder becomes a sub-project
// of the same name holding its files (-R: and its sub-folders, each a
// sub-project in turn), as SourceSafe's own Add does.
#include "SsCommands.h"

#include "WriteBatch.h"

#include <QDir>
#include <QFileInfo>

namespace qgt::ss {

namespace {

class Adder {
public:
    Adder(SsContext &c, WriteBatch &batch, int flags)
        : m_c(c), m_batch(batch), m_flags(flags), m_comment(c.options.comment()),
          m_recursive(c.options.isOn(QLatin1Char('R')))
    {
    }

    void file(IVSSItem &project, const QString &localPath)
    {
        auto added = project.AddWorkingFile(localPath, m_comment, m_flags);
        done(QStringLiteral("Added ") + added->ItemPath());
    }

    // The folder's files (and, with -R, its sub-folders) into the sub-project
    // of its name, made when missing. A file or sub-folder that fails is
    // reported and the others go on; false when anything failed.
    bool folder(IVSSItem &parent, const QDir &folder)
    {
        auto project = subproject(parent, folder.dirName());
        bool allAdded = true;
        const QFileInfoList entries =
            folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(QLatin1String(".~ss")))
                continue; // a temporary file of a get in progress (or killed)
            try {
                if (entry.isDir()) {
                    // A linked folder is not entered: it could lead in a circle.
                    if (m_recursive && !entry.isSymLink())
                        allAdded = this->folder(*project, QDir(entry.absoluteFilePath())) && allAdded;
                } else if (entry.isFile()) {
                    file(*project, entry.absoluteFilePath());
                }
            } catch (const EVSSAutomationError &e) {
                m_c.err << QDir::toNativeSeparators(entry.absoluteFilePath()) << ": " << e.message() << '\n';
                allAdded = false;
            }
        }
        return allAdded;
    }

private:
    std::shared_ptr<IVSSItem> subproject(IVSSItem &parent, const QString &name)
    {
        auto children = parent.ChildItems(false);
        for (int i = 1; i <= children->EntryCount(); ++i) {
            auto child = children->EntryAt(i);
            if (child->ShortName().compare(name, Qt::CaseInsensitive) == 0) {
                if (child->ItemKind() != VSSITEM_PROJECT)
                    throw EVSSAutomationError(
                        ESS_EXISTS, 1,
                        QStringLiteral("%1 is a file in %2, not a project").arg(child->ShortName(), parent.ItemPath()));
                return child;
            }
        }
        auto created = parent.CreateSubproject(name, m_comment);
        done(QStringLiteral("Created ") + created->ItemPath());
        return created;
    }

    void done(const QString &line)
    {
        SsContext &c = m_c;
        m_batch.operationDone([&c, line] { c.out << line << '\n'; });
    }

    SsContext &m_c;
    WriteBatch &m_batch;
    int m_flags;
    QString m_comment;
    bool m_recursive;
};

} // namespace

int ssAdd(SsContext &c)
{
    if (c.options.operands().isEmpty())
        throw SsFailure(SsExitError, QStringLiteral("Add: name the local files to add"));
    int flags = VSSFLAG_BINTEST;
    if (c.options.has(QLatin1Char('B')))
        flags = c.options.isOn(QLatin1Char('B')) ? VSSFLAG_BINBINARY : VSSFLAG_BINTEXT;
    auto project = c.item(c.database().ActiveProjectPath());
    WriteBatch batch(c.session());
    Adder adder(c, batch, flags);
    bool allAdded = true;
    const int code = forEachOperand(c, c.options.operands(), [&](const QString &operand) {
        const QFileInfo local(QDir::current().absoluteFilePath(operand));
        if (local.isDir()) {
            QDir folder(local.absoluteFilePath());
            if (folder.dirName().isEmpty() || local.isRoot())
                throw EVSSAutomationError(ESS_BAD_NAME, 1,
                                          QStringLiteral("%1 has no name to give a project").arg(operand));
            allAdded = adder.folder(*project, folder) && allAdded;
            return;
        }
        if (!local.isFile())
            throw EVSSAutomationError(ESS_FILE_MISSING, 1, QStringLiteral("%1 is not a file or folder").arg(operand));
        adder.file(*project, local.absoluteFilePath());
    });
    batch.commit(true);
    return allAdded ? code : SsExitError;
}

} // namespace qgt::ss
