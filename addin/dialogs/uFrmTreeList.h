// TFrmTreeList: the project tree with the files of the selected project
// beside it. Each file row shows the file's check-out state as its image
// (0 checked in, 1 checked out by another user, 2 checked out by the
// logged-in user) and keeps that state as its row data. A title bar above
// the tree shows the selected project's path, shortened to fit; a file name
// cut off by the list's width shows whole in a hint over its row.
//
// The other-files browser, the share dialog and the open-from dialog build on
// it. Errors: a project whose files cannot be read leaves the list empty
// without a message.
#pragma once

#include "dialogs/uFrmTree.h"

class QSplitter;
class TQGTListBox;

class TFrmTreeList : public TFrmTree {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmTreeList")
public:
    // Width of the file images; the name starts this far plus 6 pixels in.
    static constexpr int kFileImageWidth = 16;

    TFrmTreeList(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmTreeList() override;

    // Title bar: the selected project's path, shortened to the tree's width.
    void UpdateTitle();
    // Reads the selected project's files into the list.
    void LoadFileList();

    void Resized(int widthChange, int heightChange) override;
    void LoadWindowSettings() override;
    void SaveWindowSettings() override;
    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // The file names of the rows now selected, in row order.
    QStringList SelectedFileNames() const;
    // The file list's width as the user left it.
    int FileListWidth() const;

    QList<QIcon> imglFiles; // check-out states 0..2
    TStatusBar *sbarTitle;
    QSplitter *Splitter;
    TQGTListBox *lbFileList;

protected:
    void TreeSelectionChanged() override;

private:
    void buildControls();
    void drawRow(QPainter &canvas, const QRect &rect, int row);
    void applyFileListWidth(int width);
};
