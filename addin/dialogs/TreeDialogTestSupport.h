// Shared by the tree dialogs' tests: a real stand-in database (ModelTest)
// with a small project tree, a recording UI responder, and helpers to find
// nodes and drive the tree as a user would.
#pragma once

#include "sourcesafe/ModelTestSupport.h"
#include "TestSupport.h"
#include "dialogs/uFrmTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace qgt::tree::test {

class TreeDialogTest : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        db = openAsAdmin();
    }

    // $/Alpha (files a.pas, b.pas), $/Alpha/Sub, $/Beta (no sub-projects),
    // $/Gamma/Deep/Deeper, and a file at the root.
    void makeSampleTree()
    {
        makeProject(db, QStringLiteral("$/Alpha"));
        makeProject(db, QStringLiteral("$/Alpha/Sub"));
        makeProject(db, QStringLiteral("$/Beta"));
        makeProject(db, QStringLiteral("$/Gamma"));
        makeProject(db, QStringLiteral("$/Gamma/Deep"));
        makeProject(db, QStringLiteral("$/Gamma/Deep/Deeper"));
        addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("a.pas"), "unit a;");
        addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("b.pas"), "unit b;");
        addFile(db, QStringLiteral("$/"), QStringLiteral("root.txt"), "root");
    }

    // Texts of a node's children, in tree order.
    static QStringList childTexts(QTreeWidgetItem *node)
    {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }

    // The node of `path` (without "$") among the nodes loaded so far, or none.
    static QTreeWidgetItem *loadedNode(TFrmTree &form, const QString &path)
    {
        for (QTreeWidgetItemIterator it(form.tvProjects); *it; ++it)
            if (form.NodePath(*it) == path)
                return *it;
        return nullptr;
    }

    static void pressKey(QWidget *widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    // The form on screen (off screen), laid out.
    static void showForm(QWidget &form)
    {
        form.show();
        QApplication::processEvents();
    }

    std::shared_ptr<IVSSDatabase> db;
    qgt::test::RecordingResponder ui;
};

} // namespace qgt::tree::test
