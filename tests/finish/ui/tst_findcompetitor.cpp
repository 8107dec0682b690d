#include "data/Clubs.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "finish/CompetitorForCard.h"
#include "finish/ui/FindCompetitorFrm.h"
#include "support/ModalDialog.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// The runner pick, answering with the line of the runner named.
class PickRunnerLine : public TRunnerPickerUi
{
public:
    PickRunnerLine() { SetRunnerPickerUi(this); }
    ~PickRunnerLine() override { SetRunnerPickerUi(nullptr); }
    PickRunnerLine(const PickRunnerLine &) = delete;
    PickRunnerLine &operator=(const PickRunnerLine &) = delete;

    QString name;
    QString askedClass;
    bool classChoice = false;
    bool several = true;

    bool SelectRunners(
        const QString &className, bool choice, bool severalRuns, QStringList &chosen) override
    {
        askedClass = className;
        classChoice = choice;
        several = severalRuns;
        FillClassRunnerList(className, false);
        for (const QString &line : std::as_const(AnalysisRunnerList))
            if (line.contains(name)) chosen << line;
        return !chosen.isEmpty();
    }
};

bool isRed(const QLabel *label)
{
    return label->styleSheet().contains(QStringLiteral("red"));
}

} // namespace

// The dialog that names the competitor of a card nobody has.
class TestFindCompetitor : public QObject
{
    Q_OBJECT

    QueueEvent event;

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup() { event.close(); }

    // A card the archive does not know: the caption names it, every box is empty and only the
    // way to a competitor (id, classes) is open.
    void unknownCardOpensEmpty()
    {
        TFindCompetitorFrm d;
        d.Prepare(-1, 4711);
        QCOMPARE(d.windowTitle(), QStringLiteral("Find competitor for card 4711"));
        QVERIFY(d.edID->text().isEmpty());
        QVERIFY(d.edName->text().isEmpty());
        QVERIFY(d.edClass->text().isEmpty());
        QVERIFY(d.edClub->text().isEmpty());
        QVERIFY(isRed(d.lbName));
        QVERIFY(isRed(d.lbClass));
        QVERIFY(!d.btOK->isEnabled());
        QVERIFY(!d.btNew->isEnabled());
        QVERIFY(!d.btVerify->isEnabled());
        QVERIFY(d.btFindFromClasses->isEnabled());
        QString name;
        QString club;
        QVERIFY(!ArchivedCardOwner(4711, name, club));
    }

    // "Zkontroluj ID" fills the competitor; typing another id takes him away again.
    void checkIdShowsCompetitor()
    {
        const TRunRecord run = QueueEvent::run(event.runOfCard[103]);
        TFindCompetitorFrm d;
        QTest::keyClicks(d.edID, QString::number(run.Id_Comp));
        QVERIFY(d.btVerify->isEnabled());
        QVERIFY(!d.btOK->isEnabled());
        d.btVerify->click();
        QCOMPARE(d.edName->text(), QStringLiteral("Runner 103"));
        QCOMPARE(d.edClass->text(), QStringLiteral("H21"));
        QVERIFY(!isRed(d.lbName));
        QVERIFY(d.btOK->isEnabled());
        QVERIFY(!d.btNew->isEnabled());
        QCOMPARE(d.CompetitorId(), int(run.Id_Comp));

        QTest::keyClick(d.edID, Qt::Key_Backspace);
        QVERIFY(d.edName->text().isEmpty());
        QVERIFY(d.edClass->text().isEmpty());
        QVERIFY(!d.btOK->isEnabled());
        // An id nobody has finds nothing.
        d.edID->setText(QStringLiteral("9999"));
        d.btVerify->click();
        QVERIFY(d.edName->text().isEmpty());
    }

    // "Najdi v kategoriích" takes the runner chosen in the class into the id and checks it.
    void findInClasses()
    {
        PickRunnerLine pick;
        pick.name = QStringLiteral("Runner 105");
        TFindCompetitorFrm d;
        d.Prepare(event.classId, 0);
        QCOMPARE(d.windowTitle(), QStringLiteral("Find competitor for card"));
        d.btFindFromClasses->click();
        QCOMPARE(pick.askedClass, QStringLiteral("H21"));
        QVERIFY(pick.classChoice);
        QVERIFY(!pick.several);
        QCOMPARE(d.edID->text(), QString::number(QueueEvent::run(event.runOfCard[105]).Id_Comp));
        QCOMPARE(d.edName->text(), QStringLiteral("Runner 105"));
        QVERIFY(d.btOK->isEnabled());
    }

    // "Vytvoř nového" with a class the event does not have says so and adds nobody.
    void createNewWithUnknownClass()
    {
        ScriptedDialogs dialogs;
        const int persons = RecordCount(rkPerson);
        TFindCompetitorFrm d;
        d.edName->setText(QStringLiteral("Nový Jan"));
        d.edClass->setText(QStringLiteral("X99"));
        QVERIFY(d.btNew->isEnabled());
        d.btNew->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("Class X99 not found"));
        QCOMPARE(RecordCount(rkPerson), persons);
        QVERIFY(d.edID->text().isEmpty());
        QVERIFY(d.btNew->isEnabled());
    }

    // The new competitor is in the event with his club, but Cancel still names nobody.
    void cancelAfterCreateNamesNobody()
    {
        const int club = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Club ABC"));
        const int persons = RecordCount(rkPerson);
        int created = 0;
        int answer = -1;
        const bool seen = WithModal<TFindCompetitorFrm>(
            [&] { answer = ShowFindCompetitor(event.classId, 555); },
            [&](TFindCompetitorFrm &d) {
                QCOMPARE(d.edClass->text(), QStringLiteral("H21"));
                d.edName->setText(QStringLiteral("Nový Jan"));
                d.edClub->setText(QStringLiteral("ABC"));
                d.btNew->click();
                created = d.CompetitorId();
                QVERIFY(!d.edName->isEnabled());
                d.btCancel->click();
            });
        QVERIFY(seen);
        QCOMPARE(answer, 0);
        QVERIFY(created > 0);
        QCOMPARE(RecordCount(rkPerson), persons + 1);
        QVERIFY(ReadDataBackCasEtaZav(CurrentStage, created));
        QCOMPARE(int(RunBuf.Id_Categ), event.classId);
        QVERIFY(LoadCompetitor(created, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Nový Jan"));
        QCOMPARE(int(PersonBuf.Id_Club), club);
    }
};

QTEST_MAIN(TestFindCompetitor)
#include "tst_findcompetitor.moc"
