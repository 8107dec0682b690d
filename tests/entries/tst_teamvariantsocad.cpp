/*
 * Checks the import of relay team variants from an OCAD text export, from parsing one line up to
 * the variant stored in each team record. The import tests store a course and classes where they
 * need them, run ImportTeamVariantsOcad on a file, and compare the returned lines, the protocol
 * shown and the team records. RecordingProtocol stands in for the protocol window and has to exist
 * before the import runs. init builds a new store on its own files for each case and data row, and
 * cleanup destroys it.
 */
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/TeamRecords.h"
#include "entries/Protocol.h"
#include "entries/TeamVariantsOcad.h"
#include "entries/VariantDraw.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>
#include <memory>

namespace {

// Registers itself as the protocol display for as long as it lives, and the destructor unregisters
// it so that no pointer to a dead object remains. The lines are those of the last call, while the
// captions grow with each call and so also count the calls.
class RecordingProtocol : public TProtocolUi
{
public:
    RecordingProtocol() { SetProtocolUi(this); }
    ~RecordingProtocol() override { SetProtocolUi(nullptr); }
    QStringList lines;
    QStringList captions;
    void ShowProtocol(const QStringList &shown, const QString &caption) override
    {
        lines = shown;
        captions.append(caption);
    }
};

// A class on the three-leg RELAY course of the fixture (variant 8: legs S1 31 32 35 36 F21,
// S1 31 34 35 37 F21, S1 31 33 35 36 F21), its first team numbered 101, with four teams.
int32_t addRelayClass(const QString &name, int32_t course)
{
    const int32_t id = EventStore::addClass(name, {course});
    // Relies on addClass leaving the new class in ClassBuf. The number has to be written before
    // CreateById loads the class, or the object would not have it. Team n of the class then starts
    // as 100 + n, so the four teams are 101 to 104.
    ClassBuf.FirstStartNo[1] = 101;
    GotoRecord(rkClass, id);
    WriteRecord(rkClass);
    std::unique_ptr<TKategorie> cls(TKategorie::CreateById(id));
    SetClassTeamCount(*cls, 4);
    return id;
}

QList<int32_t> teamVariants(int32_t classId)
{
    QList<int32_t> list;
    for (int t = 1; t <= 4; ++t) {
        std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(1, classId, t)));
        // The -1 tells a missing record from a team that still has variant 1.
        list.append(team->Found ? team->Rec.VariantNo : -1);
    }
    return list;
}

} // namespace

class TestTeamVariantsOcad : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> event;

private Q_SLOTS:
    void init()
    {
        // A new object for every data row keeps classes, teams and ids of one row from reaching
        // the next.
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles));
        CourseFixture::addMap();
    }
    void cleanup() { event.reset(); }

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("teamNo");
        QTest::addColumn<int>("legNo");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("finish");
        // Counting fields from 0, field 2 is team.leg, field 5 the start, and the codes stand in
        // fields 7 and 9 with another value after each. The finish is the last field before the
        // closing semicolon.
        QTest::newRow("codes every second field")
            << "1;H21;12.2;x;x;S3;x;31;0.1;45;0.2;F2;"
            << "H21" << 12 << 2 << 3 << QList<int> {31, 45} << 2;
        // Nine fields: the start and the finish, no codes.
        QTest::newRow("fewer than 10 fields") << "1;D10;4.1;x;x;S1;x;31;F1"
                                              << "D10" << 4 << 1 << 1 << QList<int> {} << 1;
        // A part that is not a number becomes 0 and the line is still accepted: "3x" gives code 0
        // and keeps its place before 32.
        QTest::newRow("not numbers") << "1;H21;a.b;x;x;Sx;x;3x;0;32;0;Fz;"
                                     << "H21" << 0 << 0 << 0 << QList<int> {0, 32} << 0;
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QString className;
        // Starts at a value no row expects, so a team number of 0 must have been set by the
        // parser.
        int teamNo = -1;
        const std::optional<CLeg> leg = ParseVariantLine(line, className, teamNo);
        // Has to come before the leg is dereferenced below; QVERIFY leaves the function when there
        // is no leg.
        QVERIFY(leg);
        QTEST(className, "className");
        QTEST(teamNo, "teamNo");
        QTEST(leg->LegNo, "legNo");
        QTEST(leg->StartNo, "start");
        QTEST(leg->Codes, "codes");
        QTEST(leg->FinishNo, "finish");
        QVERIFY(!ParseVariantLine(QString(), className, teamNo));
    }

    // Every team ends in one line; only matched teams change their record. Team 102 runs leg 1
    // twice; team 104 lists the legs of variant 8 as legs 1, 3, 2, which are compared in file
    // order and so are the legs of variant 1; team 103 (class in lower case) has one code more
    // than its first leg. With more variants stored than the course tells apart, variant v + 18
    // builds the legs of v and, being higher, wins.
    void importsRelayExport_data()
    {
        QTest::addColumn<int>("courseVariants");
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("reordered");
        QTest::newRow("18 variants") << 18 << 8 << 1;
        // With 36 variants the expected numbers are 8 + 18 = 26 and 1 + 18 = 19.
        QTest::newRow("equal legs: the highest") << 36 << 26 << 19;
    }
    void importsRelayExport()
    {
        QFETCH(int, courseVariants);
        QFETCH(int, matched);
        QFETCH(int, reordered);
        TCourseRecord relay = CourseFixture::relay();
        const int32_t course = CourseFixture::store(relay);
        QVERIFY(ReadRecordById(rkCourse, course));
        QCOMPARE(CourseBuf.Variants, 18);
        // Only the count is changed; the controls and forks of the stored course stay as they
        // were.
        CourseBuf.Variants = courseVariants;
        GotoRecord(rkCourse, course);
        WriteRecord(rkCourse);
        const int32_t h21 = addRelayClass(QStringLiteral("H21"), course);
        // Course 0 leaves this class without a course, so its team in the file has no variants to
        // be matched with.
        const int32_t d21 = addRelayClass(QStringLiteral("D21"), 0);

        RecordingProtocol protocol;
        const QStringList lines
            = ImportTeamVariantsOcad(QStringLiteral(TRELKIN_FIXTURES "/variants/OCADRELAY.TXT"));
        const QString v = QString::number(matched);
        // The class name is printed as the file spells it, "h21" included, though it is found as
        // H21. Team 120 would be the 20th of a class that has four.
        const QStringList expected {"OK: H21 101 variant " + v,
            QStringLiteral("ERROR: H21 102  Variant not found"), "OK: h21 103 variant " + v,
            "OK: H21 104 variant " + QString::number(reordered),
            QStringLiteral("ERROR: Category H21 does not contain team 120"),
            QStringLiteral("ERROR: Category X99 for team 7 not found"),
            QStringLiteral("ERROR: D21 9  Variant not found")};
        QCOMPARE(lines, expected);
        QCOMPARE(protocol.lines, expected);
        QCOMPARE(protocol.captions,
            QStringList {QStringLiteral("Protokol - Import of team variants from OCAD")});
        // Team 102 failed and keeps the 1 it was created with. In the row with 18 variants team
        // 104 also ends at 1, so only the 19 of the other row shows that its record was written.
        QCOMPARE(teamVariants(h21), (QList<int32_t> {matched, 1, matched, reordered}));
        QCOMPARE(teamVariants(d21), (QList<int32_t> {1, 1, 1, 1}));
    }

    // Team 99 of a class numbered from 101 would be its team -1, whose key is that of team 999
    // of the class before it: it must not reach that record.
    void teamBeforeTheFirstNumberStaysOut()
    {
        const int32_t course = CourseFixture::store(CourseFixture::relay());
        const int32_t first = addRelayClass(QStringLiteral("A"), course);
        InitTeamVariantBuffer();
        TeamVariantBuf.ClassId = int16_t(first);
        // Number 99 in a class starting at 101 gives 99 - 101 + 1 = -1, and this record holds the
        // key that team -1 of the next class would produce.
        TeamVariantBuf.TeamNo = 999;
        QVERIFY(AppendCurrentRecord(rkTeamVariant));
        const int32_t second = addRelayClass(QStringLiteral("B"), course);
        // The two keys meet only if the class ids are neighbours, so this is checked before the
        // import.
        QCOMPARE(second, first + 1);
        QList<QByteArray> lines;
        // These are the legs of variant 8, so a wrong hit on the record would turn its variant
        // from 1 into 8.
        const QList<QList<int>> legs {{31, 32, 35, 36}, {31, 34, 35, 37}, {31, 33, 35, 36}};
        for (int leg = 1; leg <= 3; ++leg) {
            QByteArray line = "1;B;99." + QByteArray::number(leg) + ";x;x;S1;x";
            // Each code is followed by a filler field, as the parser takes every second one. Leg 1
            // becomes "1;B;99.1;x;x;S1;x;31;0;32;0;35;0;36;0;F1;".
            for (int code : legs[leg - 1])
                line += ';' + QByteArray::number(code) + ";0";
            lines.append(line + ";F1;");
        }
        const QString file = event->dataFolder() + QStringLiteral("/b.txt");
        WriteFileBytes(file, lines.join("\r\n"));
        RecordingProtocol protocol;
        QCOMPARE(ImportTeamVariantsOcad(file),
            QStringList {QStringLiteral("ERROR: Category B does not contain team 99")});
        std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(1, first, 999)));
        QVERIFY(team->Found);
        QCOMPARE(team->Rec.VariantNo, 1);
    }

    void nothingToImport_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        // Leg 2 alone, followed by an empty line, starts no team and so gives no result line, not
        // even an error.
        QTest::newRow("no leg 1") << QByteArray("1;H21;5.2;x;x;S1;x;31;0;F1;\r\n\r\n");
    }
    void nothingToImport()
    {
        QFETCH(QByteArray, content);
        const QString file = event->dataFolder() + QStringLiteral("/v.txt");
        WriteFileBytes(file, content);
        RecordingProtocol protocol;
        QVERIFY(ImportTeamVariantsOcad(file).isEmpty());
        // The protocol is shown once even when it has no lines.
        QCOMPARE(protocol.captions.size(), 1);
        QVERIFY(protocol.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTeamVariantsOcad)
#include "tst_teamvariantsocad.moc"
