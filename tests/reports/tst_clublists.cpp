/*
 * Checks the club start lists written to a text file and the account figures that writing them
 * stores in the club records. Each test builds the fixture event, sets the global list options,
 * writes a list through writeList or runs the fee recalculation, and then compares lines with a
 * golden file or reads figures back through account. Options, report sink and record buffers are
 * globals shared with the code under test, so init resets the options and the sink before each
 * test, and clearAccounts has to run after the event is built.
 */
#include "common/ProgramIni.h"
#include "data/ClubRecord.h"
#include "entries/EZavodni.h"
#include "platform/Folders.h"
#include "reports/AdminLists.h"
#include "reports/ClubLists.h"
#include "reports/ListBuilder.h"
#include "reports/ReportSink.h"
#include "support/ListEvent.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/clublists/");

struct ClubAccount
{
    int32_t count;
    double entry;
    double card;
    int cardNo;
    double payment;
};

// Copies the fields out of the global ClubBuf, which the next record read overwrites; that way the
// figures of one club stay valid while another is loaded. The id must belong to an existing club.
ClubAccount account(int32_t clubId)
{
    GetRecordById(rkClub, clubId);
    return {ClubBuf.Count, ClubBuf.EntryFee, ClubBuf.CardFee, ClubBuf.CardNo, ClubBuf.Payment};
}

// A failed QCOMPARE returns from this helper only, so by default the calling test runs on although
// it is already marked as failed.
void compareLines(const QStringList &lines, const QStringList &expected)
{
    // The common part is compared before the sizes, so a missing line is reported by the first
    // text that differs and not just by two counts.
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
}

} // namespace

class TestClubLists : public QObject
{
    Q_OBJECT

    ListEvent event;
    QTemporaryDir dir;
    // The third name holds path characters and the last is a null string, so both need a made-up
    // file name when each club gets its own file.
    const QStringList clubs {
        QStringLiteral("LPU"), QStringLiteral("SKV"), QStringLiteral("../E"), QString()};

    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    QStringList writeList(int total, bool perClubFiles)
    {
        // The old report goes first, otherwise a run that writes nothing would be read as the
        // previous result.
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        if (!WriteClubStartLists(rmTextFile, total, clubs, perClubFiles))
            return {QStringLiteral("<failed>")};
        return ListEvent::reportLines(reportFile());
    }

    void compareGolden(const QStringList &lines, const QString &file, const QString &golden)
    {
        // With the variable set, the golden is overwritten first and then compared with what was
        // just written, so such a run records goldens and checks little.
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(file));
        compareLines(lines, ListEvent::reportLines(Golden + golden));
    }

    // Zeroes in every club's account, as an event whose fees were never booked.
    static void clearAccounts()
    {
        for (int32_t id : EventStore::liveIds(rkClub)) {
            GetRecordById(rkClub, id);
            ClubBuf.Count = 0;
            ClubBuf.EntryFee = ClubBuf.CardFee = ClubBuf.Payment = 0;
            ClubBuf.CardNo = 0;
            // Writes back whatever ClubBuf holds, so the record has to be loaded before its fields
            // are zeroed.
            WriteRecord(rkClub);
        }
    }

private Q_SLOTS:
    // Number formats that follow the default locale would otherwise change with the machine and no
    // longer match the goldens.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init()
    {
        ResetListOptions();
        ResetClubListModes();
        ResetReportSink();
    }
    void cleanup()
    {
        ResetReportSink();
        event.store.close();
    }

    // The stage and total lists with fees equal their goldens in both stores; the fees are
    // stored in the clubs' records.
    void listsEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("golden");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "stage") << 0 << "club-stage.txt";
            EventStore::modeRow(name, mode, "total") << 1 << "club-total.txt";
        }
    }
    void listsEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, total);
        QFETCH(QString, golden);
        QVERIFY(event.build(mode));
        clearAccounts();
        // Stage rows keep the defaults that init restored.
        if (total == 1) {
            ListOptions.ClassesAllStages = true;
            ListOptions.StartNumAll = true;
            ListOptions.StartID = true;
        }
        compareGolden(writeList(total, false), reportFile(), golden);

        // Adam and Cyril run both stages: 100 + 80 each; LPU's three teams 300 + 240 each; the
        // lent card of leg 4 of the R4 team 40; named fees 2 x 250 + 3 x 90; penalty 50.
        const ClubAccount lpu = account(event.lpu);
        // The figures are the same for the stage and the total row. Only the two single runners
        // are in this count, not the three teams, whose fees do appear in the entry sum.
        QCOMPARE(lpu.count, 2);
        QCOMPARE(lpu.entry, 2 * 180.0 + 3 * 540.0);
        QCOMPARE(lpu.card, 40.0);
        QCOMPARE(lpu.cardNo, 1);
        // 770 is 2 x 250 + 3 x 90 and 1980 is 2 x 180 + 3 x 540; with 40 for the card and 50
        // penalty the club pays 2840.
        QCOMPARE(lpu.payment, 770 + 1980 + 40 + 50.0);
        // Bedřich's lent card of stage 1, Lenka who starts in stage 2 only.
        const ClubAccount skv = account(event.skv);
        QCOMPARE(skv.count, 2);
        QCOMPARE(skv.entry, 180.0 + 80.0 + 3 * 540.0);
        QCOMPARE(skv.card, 40.0);
        QCOMPARE(skv.cardNo, 1);
        QCOMPARE(skv.payment, 180.0 + 80.0 + 3 * 540.0 + 40.0);
    }

    // Each club's lines go to its own file in the Mail folder, named safely; the report keeps
    // only the titles.
    void perClubFilesAreNamedSafely()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        const QStringList report = writeList(0, true);
        for (const QString &line : report)
            QVERIFY2(line.trimmed().isEmpty() || line.startsWith(QStringLiteral("<B>")),
                qPrintable(line));
        const QString mail = GetMailFolder();
        // Hidden files are included, so a name that kept its leading dots would show up too.
        QStringList files = QDir(mail).entryList(QDir::Files | QDir::Hidden);
        // Plain code order puts "-" before the capitals and "_" after them, which is the order
        // expected below.
        files.sort();
        QCOMPARE(files, QStringList({"-x-.TXT", "LPU.TXT", "SKV.TXT", "___E.TXT"}));
        // Outer spaces are dropped and each dot and slash becomes an underscore: "../E" gives
        // "___E".
        QCOMPARE(ClubMailFileName(QStringLiteral(" ../E ")), mail + QStringLiteral("/___E.TXT"));
        const QString lpu = mail + QStringLiteral("/LPU.TXT");
        compareGolden(ListEvent::reportLines(lpu), lpu, QStringLiteral("LPU.TXT"));
        const QStringList nameless = ListEvent::reportLines(mail + QStringLiteral("/-x-.TXT"));
        QVERIFY(nameless.first().contains(QStringLiteral("Jana Vesel")));
    }

    // Only lent cards are listed, and no club's account changes.
    void lentCardsOnlyChangesNoClub()
    {
        QVERIFY(event.build(StoreMode::Tables));
        // Starting from zero, a fee booked by mistake would show as a nonzero figure at the end.
        clearAccounts();
        ListOptions.LentCardsOnly = true;
        const QStringList lines = writeList(0, false);
        QCOMPARE(lines.filter(QStringLiteral("Bedřich")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("Adam")).size(), 0);
        QCOMPARE(lines.filter(QStringLiteral("Lokomotiva 4")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("Lokomotiva A")).size(), 0);
        QVERIFY(lines.filter(QStringLiteral("To pay")).isEmpty());
        for (int32_t id : {event.lpu, event.skv}) {
            const ClubAccount a = account(id);
            QCOMPARE(a.count, 0);
            QCOMPARE(a.payment, 0.0);
        }
    }

    // The entries window's recalculation stores every club's fees, whatever the wizard's fee
    // options were, and shows nothing.
    void recalculationStoresEveryClubsFees()
    {
        QVERIFY(event.build(StoreMode::Tables));
        clearAccounts();
        // Both options are set against booking fees, and must still have these values after the
        // recalculation.
        ListOptions.Fees = false;
        ListOptions.LentCardsOnly = true;
        InstallEntryReports();
        QVERIFY(EntryReports().RecalculateClubFees);
        EntryReports().RecalculateClubFees();
        // The same 2840 that the list with fees stores for this club.
        QCOMPARE(account(event.lpu).payment, 2840.0);
        QCOMPARE(account(event.skv).count, 2);
        QCOMPARE(account(event.slash).count, 1);
        QCOMPARE(account(event.noName).entry, 180.0);
        QVERIFY(!ListOptions.Fees);
        QVERIFY(ListOptions.LentCardsOnly);
    }
};

QTEST_GUILESS_MAIN(TestClubLists)
#include "tst_clublists.moc"
