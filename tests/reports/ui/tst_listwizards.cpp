/*
 * Drives the result and start list wizards, and the dialog that picks classes or clubs, by
 * clicking their real widgets and checking what comes out. The opener and a function that acts on
 * the dialog go to WithModal together, since the wizard call does not come back until its dialog
 * is closed. Finished reports land in a capturing sink instead of a window; award sheets bypass it
 * and are counted as top-level windows. Each test starts from a newly built event with reset list
 * options, so one test's clicks do not reach the next.
 */
#include "common/Pickers.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "common/ui/PrinterPage.h"
#include "reports/ListBuilder.h"
#include "reports/ReportSink.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/RepoAward.h"
#include "reports/ui/SelectReports.h"
#include "reports/ui/SelectResults.h"
#include "reports/ui/SelectStartlists.h"
#include "support/ListEvent.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

namespace {

// The report windows the wizards open, by caption and lines.
class CapturedReports : public TReportWindowUi
{
public:
    struct Report
    {
        QString caption;
        TReportLines lines;
    };
    // In the order the reports were opened. The relay and team row depends on that order, because
    // its two captions have the same expected text.
    QList<Report> reports;
    void ShowReport(
        const TReportLines &lines, const QString &caption, const QString &, bool) override
    {
        // Stores copies, so a report can still be read after the wizard has returned. The other
        // two arguments are not kept.
        reports.append({caption, lines});
    }
};

// A4 at 300 dots per inch: 2480 / 300 * 25.4 is about 210 mm and 3508 / 300 * 25.4 about 297 mm. A
// fixed page makes the tests independent of any printer.
TPrinterPage a4()
{
    return {2480, 3508, 300, 300};
}

// Award windows stay open after the wizard returns, so the test has to delete them. The loop walks
// its own copy of the window list, which a deletion does not change.
void deleteAwardWindows()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TFRepoAward *>(top)) delete top;
}

int awardWindows()
{
    int n = 0;
    // The comparison adds 1 for an award window and 0 for any other widget.
    for (QWidget *top : QApplication::topLevelWidgets())
        n += qobject_cast<TFRepoAward *>(top) != nullptr;
    return n;
}

} // namespace

// Qt Test runs init and cleanup around every data row, not just around every test function, so
// each row gets its own event.
class TestListWizards : public QObject
{
    Q_OBJECT

    ListEvent event;
    CapturedReports captured;

    // Runs the result wizard with the stage or total, type and class choice clicked.
    void runResults(int total, int type, int classes, int range = 0)
    {
        // A failed check in here leaves only this helper; the calling test goes on to its own
        // comparisons.
        QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
            [&](TFSelectResults &d) {
                // The stage goes first because clicking it can refill the type list: the total
                // offers "Classes" alone, so with total 1 the only type button is 0.
                d.rgResultStage->Button(total)->click();
                d.rgResultType->Button(type)->click();
                d.rgClasses->Button(classes)->click();
                d.rgPeopleRange->Button(range)->click();
                d.btOK->click();
            }));
    }
    QStringList captions() const
    {
        QStringList list;
        for (const auto &r : captured.reports)
            list.append(r.caption);
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallSelectReportsDialog();
        SetReportWindowUi(&captured);
        SetPrinterPageSource(a4);
    }
    void cleanupTestCase()
    {
        // The sink is a member of this object and was registered by address, so it is taken out
        // before the object goes.
        SetReportWindowUi(nullptr);
        SetSelectReportsUi(nullptr);
        SetPrinterPageSource(nullptr);
    }
    void init()
    {
        // The captions and window titles compared below are in the language this index selects.
        LanguageIndex = 2;
        ResetListOptions();
        QVERIFY(event.build(StoreMode::Tables));
        // Makes the relay type available: the result wizard then offers seven types instead of six
        // and preselects the relay one.
        EventSettingsBuf.TeamStage[1] = 1;
        // R3 is a relay, T2 a team class; R4 keeps the default team kind.
        GetRecordById(rkClass, event.r3);
        // The record is read into ClassBuf, changed there and written back whole, so the read has
        // to come first.
        ClassBuf.TeamMode[1] = 0;
        WriteRecord(rkClass);
        // The sink lives as long as the test object, so the reports of the previous row are
        // dropped here.
        captured.reports.clear();
    }
    void cleanup()
    {
        deleteAwardWindows();
        event.store.close();
    }

    // Every list type of the result wizard opens its report with its content.
    void resultTypesOpenTheirReport_data()
    {
        // Both numbers are button indexes for runResults: total 0 is the stage and 1 the total.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("type");
        // Its length is also the number of reports the row must open.
        QTest::addColumn<QStringList>("expected"); // caption starts, in order
        QTest::addColumn<QString>("content"); // a line of the first report holds it (null: none)
        QTest::newRow("classes") << 0 << 0 << QStringList {"Preliminary class results"}
                                 << "Adam Novák";
        // No individual has a total yet: the list is empty.
        QTest::newRow("total") << 1 << 0 << QStringList {"Preliminary total class results"}
                               << QString();
        QTest::newRow("split-times")
            << 0 << 1 << QStringList {"Results for classes with splittimes"} << "Adam Novák";
        QTest::newRow("IOF") << 0 << 2 << QStringList {"Results export in IOF format"}
                             << "<ResultList";
        // The name is looked for without its accent here, while the Czech export below must keep
        // it.
        QTest::newRow("WRE") << 0 << 3 << QStringList {"Results export in WRE format"} << "Novak";
        QTest::newRow("Czech") << 0 << 4 << QStringList {"Export of results for classes"}
                               << "Novák";
        QTest::newRow("Slovak") << 0 << 5 << QStringList {"Export of results for classes"} << "#";
        QTest::newRow("relay and team")
            << 0 << 6 << QStringList {"Class results for teams", "Class results for teams"}
            << "Lokomotiva A";
    }
    void resultTypesOpenTheirReport()
    {
        QFETCH(int, total);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        QFETCH(QString, content);
        ScriptedDialogs dialogs;
        runResults(total, type, 0);
        // Checked first, because the loop and the calls of first() below need that many reports.
        QCOMPARE(captured.reports.size(), expected.size());
        // The expected text may stand anywhere in the caption.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(captions().at(i).contains(expected.at(i)), qPrintable(captions().at(i)));
        // A null content skips the search; on failure the whole first report is printed.
        QVERIFY2(content.isNull() || !captured.reports.first().lines.filter(content).isEmpty(),
            qPrintable(captured.reports.first().lines.join(QLatin1Char('\n'))));
        QCOMPARE(ListOptions.ResultStage, total);
        QCOMPARE(ListOptions.ResultType, type);
        // Both captions match the same text, so only the content shows that the relay classes come
        // first and the team class second.
        if (type == 6) {
            // The team class gets the team results: its members' punched codes.
            QVERIFY(captured.reports.at(0).lines.filter("Pair One").isEmpty());
            QVERIFY(!captured.reports.at(1).lines.filter("Pair One").isEmpty());
        }
    }

    // The range "Prizes" of the class results opens the award sheets instead of a list.
    void prizesOpenTheAwardSheets()
    {
        ScriptedDialogs dialogs;
        runResults(0, 0, 0, 1);
        QVERIFY(captured.reports.isEmpty());
        // The count starts from zero because cleanup deletes the windows of earlier tests.
        QCOMPARE(awardWindows(), 1);
    }

    // Every start list type opens its report.
    void startTypesOpenTheirReport_data()
    {
        // Rows with total 1 use types 0 and 1 only, the two that the total offers for start lists.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("content");
        QTest::newRow("classes") << 0 << 0 << "Class start list"
                                 << "Adam Novák";
        QTest::newRow("classes, total") << 1 << 0 << "Classes start list for stages"
                                        << "Lenka Černá";
        QTest::newRow("clubs") << 0 << 1 << "Club start list"
                               << "SK Vysočina";
        QTest::newRow("clubs, total") << 1 << 1 << "Club start list"
                                      << "SK Vysočina";
        QTest::newRow("starter") << 0 << 2 << "Start list for start"
                                 << "Adam Novák";
        QTest::newRow("e-cards") << 0 << 3 << "Start list by e-cards"
                                 << "500001";
        QTest::newRow("relay") << 0 << 4 << "Start list for classes - teams"
                               << "Lokomotiva A";
    }
    void startTypesOpenTheirReport()
    {
        QFETCH(int, total);
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(QString, content);
        ScriptedDialogs dialogs;
        QVERIFY(WithModal<TFSelectStartlists>([] { RunStartListsWizard(); },
            [&](TFSelectStartlists &d) {
                // As with results, the stage is clicked before the type because it changes which
                // types there are.
                d.rgStartStage->Button(total)->click();
                d.rgStartType->Button(type)->click();
                d.btOK->click();
            }));
        QCOMPARE(captured.reports.size(), 1);
        QVERIFY2(captions().first().startsWith(caption), qPrintable(captions().first()));
        QVERIFY(!captured.reports.first().lines.filter(content).isEmpty());
        QCOMPARE(ListOptions.StartStage, total);
        QCOMPARE(ListOptions.StartType, type);
    }

    // On a relay stage the relay list is chosen, also after a visit to the total, which offers
    // the class lists only; without relays the remembered type comes back.
    void typesFollowTheStage()
    {
        QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
            [](TFSelectResults &d) {
                // Nothing has been clicked yet: the relay type, last of the seven, is preselected
                // by the stage alone.
                QCOMPARE(d.rgResultType->Count(), 7);
                QCOMPARE(d.rgResultType->ItemIndex(), 6);
                QVERIFY(d.gbRelay->isVisible());
                // The list shrinks to one entry, so index 6 cannot stay selected and has to be
                // restored on the way back to the stage.
                d.rgResultStage->Button(1)->click();
                QCOMPARE(d.rgResultType->Items(), QStringList {"Classes"});
                QVERIFY(d.gbTotal->isVisible() && !d.gbStage->isVisible());
                d.rgResultStage->Button(0)->click();
                QCOMPARE(d.rgResultType->ItemIndex(), 6);
                d.btCancel->click();
            }));
        QVERIFY(WithModal<TFSelectStartlists>([] { RunStartListsWizard(); },
            [](TFSelectStartlists &d) {
                QCOMPARE(d.rgStartType->ItemIndex(), 4);
                d.rgStartStage->Button(1)->click();
                // Classes and clubs remain; the relay list at index 4 is gone.
                QCOMPARE(d.rgStartType->Count(), 2);
                d.btCancel->click();
            }));
        QVERIFY(captured.reports.isEmpty());
        EventSettingsBuf.TeamStage[1] = 0;
        // Set directly, as an earlier OK would have left it. Type 3 lies within the six types that
        // remain without relays.
        ListOptions.ResultType = 3;
        QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
            [](TFSelectResults &d) {
                QCOMPARE(d.rgResultType->Count(), 6);
                QCOMPARE(d.rgResultType->ItemIndex(), 3);
                d.btCancel->click();
            }));
    }

    // The choices stay for the next opening; Cancel changes none.
    void choicesSurviveReopening()
    {
        ScriptedDialogs dialogs;
        QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
            [](TFSelectResults &d) {
                // The relay type is preselected on this stage, so the class results have to be
                // chosen explicitly.
                d.rgResultType->Button(0)->click();
                d.chbNewPages->setChecked(true);
                d.chbFinalResults->setChecked(true);
                // The last range takes a number of its own, so its spin box becomes enabled.
                d.rgPeopleRange->Button(3)->click();
                QVERIFY(d.seOther->isEnabled());
                // Clicked twice: the first click disables the stage options, the second brings
                // them back before OK.
                d.chbReportDef->click();
                QVERIFY(!d.gbStage->isEnabled());
                d.chbReportDef->click();
                d.btOK->click();
            }));
        QVERIFY(ListOptions.ResultNewPages);
        QCOMPARE(ListOptions.PeopleRange, 3);
        QVERIFY(FinalResultsSet());
        QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
            [](TFSelectResults &d) {
                QVERIFY(d.chbNewPages->isChecked());
                QVERIFY(d.chbFinalResults->isChecked());
                QCOMPARE(d.rgPeopleRange->ItemIndex(), 3);
                // Changed only to be thrown away: after Cancel the stored option must still be
                // true.
                d.chbNewPages->setChecked(false);
                d.btCancel->click();
            }));
        QVERIFY(ListOptions.ResultNewPages);
    }

    // "Selected" asks for the classes: a class added twice is listed twice, and a cancelled
    // pick builds nothing.
    void selectedClassesComeFromThePick()
    {
        ScriptedDialogs dialogs;
        const auto pickTwice = [](TFSelectReports &p) {
            QCOMPARE(p.windowTitle(), QStringLiteral("Select classes"));
            // Classes sit below group nodes, so the search must be recursive. value(0) gives null
            // when nothing is found, which the next check catches.
            QTreeWidgetItem *h21
                = p.TreeView1->findItems("H21", Qt::MatchExactly | Qt::MatchRecursive).value(0);
            QVERIFY(h21);
            p.TreeView1->setCurrentItem(h21);
            p.sb1->click();
            p.sb1->click();
            QCOMPARE(p.Chosen(), (QStringList {"H21", "H21"}));
            p.btOk->click();
        };
        // The pick opens while the wizard call is still running, so the wizard's own WithModal is
        // nested inside the one that serves the pick.
        QVERIFY(WithModal<TFSelectReports>(
            [&] {
                QVERIFY(WithModal<TFSelectResults>([] { RunResultListsWizard(); },
                    [](TFSelectResults &d) {
                        d.rgResultType->Button(0)->click();
                        d.rgClasses->Button(1)->click();
                        // With "Selected" the button announces a further step, the pick, instead
                        // of finishing.
                        QCOMPARE(d.btOK->text(), QStringLiteral("Next >>"));
                        d.btOK->click();
                    }));
            },
            pickTwice));
        QCOMPARE(captured.reports.size(), 1);
        QVERIFY(captured.reports.first().lines.filter("Klára Bílá").isEmpty());
        // One line for each time H21 was picked; duplicates are not merged.
        QCOMPARE(captured.reports.first().lines.filter("Adam Novák").size(), 2);

        // Emptied so that the last check speaks of the cancelled start list only.
        captured.reports.clear();
        QVERIFY(WithModal<TFSelectReports>(
            [&] {
                QVERIFY(WithModal<TFSelectStartlists>([] { RunStartListsWizard(); },
                    [](TFSelectStartlists &d) {
                        // The list type decides what is picked: the club list asks for clubs, not
                        // classes.
                        d.rgStartType->Button(1)->click();
                        d.rgClasses->Button(1)->click();
                        d.btOK->click();
                    }));
            },
            [](TFSelectReports &p) {
                QCOMPARE(p.windowTitle(), QStringLiteral("Select clubs"));
                p.btCancel->click();
            }));
        QVERIFY(captured.reports.isEmpty());
    }

    // The tree: classes of the stage under their group, clubs under their country; ">>" takes
    // all, a group node its classes, "<" and "<<" remove; OK only with a chosen item.
    void pickTree()
    {
        // Moving D21 to print group 2 gives the tree a second group node. The dialog fills its
        // tree when constructed, so the record is written before that.
        GetRecordById(rkClass, event.d21);
        ClassBuf.PrintGroup = 2;
        WriteRecord(rkClass);
        TFSelectReports classes(1, QStringLiteral("Classes"));
        QTreeWidget *tree = classes.TreeView1;
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("1"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 4); // H21 R3 R4 T2
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("D21"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(!classes.btOk->isEnabled());
        classes.sb1->click(); // nothing selected
        QVERIFY(classes.Chosen().isEmpty());
        // A group node adds the classes below it, not itself: group 2 gives just D21.
        classes.AddNode(tree->topLevelItem(1));
        QCOMPARE(classes.Chosen(), QStringList {"D21"});
        QVERIFY(classes.btOk->isEnabled());
        classes.sb2->click();
        // The D21 already chosen stays and all five classes are added, four of group 1 and one of
        // group 2: 1 + 5 = 6.
        QCOMPARE(classes.Chosen().size(), 6);
        // "<" removes the current row, so one has to be set; 6 items become 5.
        classes.ListBox1->setCurrentRow(0);
        classes.sb3->click();
        QCOMPARE(classes.Chosen().size(), 5);
        classes.sb4->click();
        QVERIFY(classes.Chosen().isEmpty());
        QVERIFY(!classes.btOk->isEnabled());
        // The groups start expanded, so the first click collapses them and the button then offers
        // the opposite.
        classes.btExpand->click();
        QVERIFY(!tree->topLevelItem(0)->isExpanded());
        QCOMPARE(classes.btExpand->text(), QStringLiteral("Expand tree"));

        GetRecordById(rkClub, event.skv);
        // One club moves to another country, which splits the four clubs into three and one.
        ClubBuf.Country = QStringLiteral("SVK");
        WriteRecord(rkClub);
        TFSelectReports clubs(2, QStringLiteral("Clubs"));
        QTreeWidget *clubTree = clubs.TreeView1;
        QCOMPARE(clubTree->topLevelItemCount(), 2);
        QCOMPARE(clubTree->topLevelItem(0)->text(0), QStringLiteral("CZE"));
        QCOMPARE(clubTree->topLevelItem(0)->childCount(), 3);
        QCOMPARE(clubTree->topLevelItem(0)->child(2)->text(0),
            QStringLiteral("LPU-OK Lokomotiva Pardubice"));
        QCOMPARE(clubTree->topLevelItem(1)->child(0)->text(0), QStringLiteral("SKV-SK Vysočina"));
        // The node shows code and name, "LPU-OK Lokomotiva Pardubice", but only the code "LPU" is
        // chosen.
        clubs.AddNode(clubTree->topLevelItem(0)->child(2));
        QCOMPARE(clubs.Chosen(), QStringList {"LPU"});
    }
};

// Supplies main with the QApplication the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestListWizards)
#include "tst_listwizards.moc"
