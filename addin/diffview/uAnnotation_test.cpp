// Reading SS Annotate's answer, and the annotate window on what was read.
#include "diffview/uAnnotation.h"
#include "diffview/uFrmAnnotate.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTException.h"
#include "dialogs/uQGTFormFactory.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTableView>

namespace {

TEST(ParseAnnotation, ReadsVersionUserDateAndTheTextAsStored)
{
    const QByteArray answer = " 3 ann       2026-12-01 09:05 | unit a; // a | b\n"
                              "12 bob smith 2026-12-02 17:40 | \tx := 1;\n"
                              " 3 ann       2026-12-01 09:05 | \n"
                              "12 bob smith 2026-12-02 17:40 | caf\xc3\xa9\n";
    const std::vector<TAnnotateLine> lines = ParseAnnotation(answer);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Number, 1);
    EXPECT_EQ(lines[0].Version, 3);
    EXPECT_EQ(lines[0].User, QStringLiteral("ann"));
    EXPECT_EQ(lines[0].Date, QDateTime(QDate(2026, 12, 1), QTime(9, 5)));
    EXPECT_EQ(lines[0].Text, QStringLiteral("unit a; // a | b")) << "a bar in the text stays";
    EXPECT_EQ(lines[1].User, QStringLiteral("bob smith")) << "user names may hold blanks";
    // The single blank after the bar is dropped first; then the TAB becomes two blanks.
    EXPECT_EQ(lines[1].Text, QStringLiteral("  x := 1;")) << "a TAB is shown as two blanks";
    // Only the blank follows the bar, so the text is empty rather than an error.
    EXPECT_EQ(lines[2].Text, QString());
    EXPECT_EQ(lines[3].Number, 4);
    EXPECT_EQ(lines[3].Text, QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(ParseAnnotation(QByteArray()).empty()) << "an empty file has no lines";
}

TEST(ParseAnnotation, AnAnswerOfAnotherShapeIsRefusedNamingTheLine)
{
    // Each answer fails a different check: no bar at all; a second line whose version is not a
    // number, after a good first line; month 13, which gives an invalid date; and no user, which
    // leaves the heading at 18 characters, too short for version, blank, user and date.
    const char *const bad[] = {
        "Unknown command: Annotate\n",
        "3 ann 2026-12-01 09:05 | ok\nx ann 2026-12-01 09:05 | no number\n",
        "3 ann 2026-13-45 09:05 | bad date\n",
        "3 2026-12-01 09:05 | no user\n",
    };
    for (const char *answer : bad) {
        try {
            ParseAnnotation(answer);
            ADD_FAILURE() << "accepted: " << answer;
        } catch (const EQGTException &e) {
            // Only the wording is checked here, not the line number the message names.
            EXPECT_TRUE(e.message().contains(QStringLiteral("can not be read"))) << e.message().toStdString();
        }
    }
}

TEST(SourceSafeAnnotateArguments, NameTheItemAndTheVersionWhenOneIsAsked)
{
    // An item name with a blank stays one argument, and version 0 adds no -V.
    EXPECT_EQ(SourceSafeAnnotateArguments(QStringLiteral("$/P/a b.pas"), 0), (QStringList{"Annotate", "$/P/a b.pas"}));
    EXPECT_EQ(SourceSafeAnnotateArguments(QStringLiteral("$/P/a.pas"), 7),
              (QStringList{"Annotate", "$/P/a.pas", "-V7"}));
}

class AnnotateFormTest : public FreshSingletonsTest {};

TEST_F(AnnotateFormTest, ListsEveryLineReadOnlyAndShadesRunsOfOneVersionAlternately)
{
    const std::vector<TAnnotateLine> lines = ParseAnnotation(" 1 ann 2026-12-01 09:05 | unit a;\n"
                                                             " 1 ann 2026-12-01 09:05 | interface\n"
                                                             " 4 cy  2026-12-03 11:00 | uses b;\n"
                                                             " 1 ann 2026-12-01 09:05 | end.\n");
    // The version passed in appears in the title; it is not taken from the lines.
    auto form = TQGTFormFactory::_Instance().CreateAnnotate(QStringLiteral("$/P/a.pas"), 4, lines);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Annotate - $/P/a.pas (version 4)"));
    QAbstractItemModel *model = form->lvLines->model();
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Text"));
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("3"));
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("4"));
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), QStringLiteral("cy"));
    // The date is shown in the same format it was read in.
    EXPECT_EQ(model->data(model->index(2, 3)).toString(), QStringLiteral("2026-12-03 11:00"));
    EXPECT_EQ(model->data(model->index(2, 4)).toString(), QStringLiteral("uses b;"));
    EXPECT_FALSE(model->flags(model->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_EQ(form->lvLines->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Shading flips at each run of one version. Rows 0–1 (version 1) are plain, row 2 (version 4)
    // is shaded, and row 3, back to version 1, starts a new plain run.
    EXPECT_EQ((std::vector<bool>{form->RowShaded(0), form->RowShaded(1), form->RowShaded(2), form->RowShaded(3)}),
              (std::vector<bool>{false, false, true, false}));
}

} // namespace
