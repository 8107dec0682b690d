#include "archive/ArchiveU.h"
#include "archive/TeamArchive.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

namespace {

// A delimited team definition "<name>.taf" in the Formats folder.
bool installFormat(const QString &name, const QStringList &fields)
{
    return InstallDelimitedFormat(name, QStringLiteral(".taf"), fields);
}

QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing>")};
    QStringList lines = FromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A class whose course has `legs` legs in stage 1.
int32_t addRelayClass(const QString &name, int legs)
{
    return EventStore::addClass(name, {EventStore::addCourse(1, name, legs)});
}

int32_t teamOfName(const QString &name)
{
    const QList<int32_t> ids
        = LiveRecordIds(rkTeam, [&] { return TeamBuf.TeamName.trimmed() == name; });
    return ids.size() == 1 && ReadRecordById(rkTeam, ids.first()) ? ids.first() : -1;
}

// The members of the team's legs as "name/card/club short/national code".
QStringList members(int32_t teamId)
{
    QStringList texts;
    for (int leg = 1; FindTeamRun(1, teamId, leg); ++leg) {
        const int32_t card = RunBuf.ChipNo;
        ReadRecordById(rkPerson, RunBuf.Id_Comp);
        const QString code = PersonBuf.NatCode;
        const QString name = PersonBuf.Name;
        QString club;
        if (PersonBuf.Id_Club > 0 && ReadRecordById(rkClub, PersonBuf.Id_Club))
            club = ClubBuf.ShortName;
        texts << QStringLiteral("%1/%2/%3/%4").arg(name).arg(card).arg(club, code);
    }
    return texts;
}

const QStringList memberFields(int count)
{
    QStringList fields;
    for (int n = 1; n <= count; ++n)
        for (const char *base : {"fullName", "eCard", "clubShort", "nationalCode", "licence"})
            fields << QLatin1String(base) + QString::number(n);
    return fields;
}

} // namespace

class TestTeamArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importBuildsRelayTeams_data() { EventStore::modeRows(); }
    void importBuildsRelayTeams()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t d = addRelayClass(QStringLiteral("D"), 3);
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Klub ABC"));
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(QStringLiteral("relay"),
            QStringList {"teamName", "className", "clubShort", "clubName", "countryShort"}
                + memberFields(4)));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(file,
            {"Alfa;D;ABC;Klub ABC;SVK;Jan A;101;;N1;A;Petr B;  4 025 ;XYZ;N2;;Karel C;303;ABC;;;"
             "Extra D;404;;;",
                ";D;KLM;Klub KLM;POL;;;;;;;;;;;;;;;;;;;;", ";D;;;;;;;;;;;;;;;;;;;;;;;",
                "Beta;D;XYZ;Klub XYZ;CZE;;;;;;;;;;;;;;;;;;;;"}));

        QCOMPARE(ImportTeamsFromArchive(file), 4);

        const int32_t alfa = teamOfName(QStringLiteral("Alfa"));
        QVERIFY(alfa > 0);
        QCOMPARE(TeamBuf.Id_Club, abc);
        QCOMPARE(TeamBuf.Id_Categ, d);
        // Member 4 is beyond the class's legs.
        QCOMPARE(members(alfa),
            QStringList({"Jan A/101/ABC/N1", "Petr B/4025/XYZ/N2", "Karel C/303/ABC/"}));
        // A member's own club is made under its short name, not the team's club name; the
        // club's own team line names it later.
        const int32_t xyz = FindClubId(QStringLiteral("XYZ"));
        QVERIFY(xyz > 0 && ReadRecordById(rkClub, xyz));
        QCOMPARE(ClubBuf.Name, QStringLiteral("Klub XYZ"));
        QVERIFY(ClubBuf.Country != QLatin1String("SVK"));

        // An empty team name takes the club short name; the missing club is created.
        const int32_t klm = teamOfName(QStringLiteral("KLM"));
        QVERIFY(klm > 0);
        const int32_t klmClub = FindClubId(QStringLiteral("KLM"));
        QVERIFY(klmClub > 0 && ReadRecordById(rkClub, klmClub));
        QCOMPARE(ClubBuf.Name, QStringLiteral("Klub KLM"));
        QCOMPARE(ClubBuf.Country, QStringLiteral("POL"));
        QCOMPARE(members(klm).size(), 3);

        // Neither name nor club: "Team" and its number, and a club of its own named by its id.
        const QString third = LangText("Štafeta", "Team") + QStringLiteral(" 3");
        const int32_t unnamed = teamOfName(third);
        QVERIFY2(unnamed > 0, qPrintable(third));
        QVERIFY(ReadRecordById(rkClub, TeamBuf.Id_Club));
        QCOMPARE(ClubBuf.ShortName, QString::number(TeamBuf.Id_Club));
    }

    // A definition without "teamName" and "clubShort" numbers its teams after those the event
    // has, and the event's only team while it has no name takes the first line.
    void teamsWithoutNamesAreNumbered_data() { EventStore::modeRows(); }
    void teamsWithoutNamesAreNumbered()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t d = addRelayClass(QStringLiteral("D"), 2);
        const int32_t empty = EventStore::addTeam(1, d, 0);
        TrknConfig.TeamArchiveFormat = QStringLiteral("bare");
        QVERIFY(installFormat(QStringLiteral("bare"), {"className", "fullName1"}));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        // Blank lines and separators alone, as spreadsheets leave them, make no team.
        QVERIFY(WriteArchiveLines(file, {"D;Eva", "", "D;Ota", ";"}));

        QCOMPARE(ImportTeamsFromArchive(file), 2);

        const QString team = LangText("Štafeta", "Team") + QLatin1Char(' ');
        QCOMPARE(teamOfName(team + QStringLiteral("1")), empty);
        QVERIFY(teamOfName(team + QStringLiteral("2")) > 0);
        QCOMPARE(EventStore::liveIds(rkTeam).size(), 2);
    }

    // The only nameless team, of another class than the line's, is left as it is: the line
    // makes a team of its own class with all its members.
    void aNamelessTeamOfAnotherClassStays_data() { EventStore::modeRows(); }
    void aNamelessTeamOfAnotherClassStays()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t d = addRelayClass(QStringLiteral("D"), 3);
        const int32_t h = addRelayClass(QStringLiteral("H"), 4);
        const int32_t empty = EventStore::addTeam(1, d, 0);
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(
            QStringLiteral("relay"), QStringList {"teamName", "className"} + memberFields(4)));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(file, {"Alfa;H;A1;11;;;;A2;12;;;;A3;13;;;;A4;14;;;"}));

        QCOMPARE(ImportTeamsFromArchive(file), 1);

        const int32_t alfa = teamOfName(QStringLiteral("Alfa"));
        QVERIFY(alfa > 0 && alfa != empty);
        QCOMPARE(TeamBuf.Id_Categ, h);
        QCOMPARE(members(alfa).size(), 4);
        QVERIFY(ReadRecordById(rkTeam, empty));
        QCOMPARE(TeamBuf.TeamName, QString());
        QCOMPARE(TeamBuf.Id_Categ, d);
    }

    // A club short name longer than the record holds finds the club the first line made.
    // A line without a class is refused with its line, not put into the event's first class;
    // a class without legs is asked for once in an import, not once per team.
    void linesWithoutAClassAndLegsAskedOnce_data() { EventStore::modeRows(); }
    void linesWithoutAClassAndLegsAskedOnce()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t d = addRelayClass(QStringLiteral("D"), 2);
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(QStringLiteral("relay"),
            QStringList {"teamName", "className", "clubShort"} + memberFields(1)));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(
            file, {"Alfa;NEW;ABC;Jan;;;;", "Bez kategorie;;ABC;Eva;;;;", "Beta;NEW;ABC;Ota;;;;"}));
        ScriptedDialogs dialogs;
        dialogs.inputs = {QStringLiteral("3")};

        QCOMPARE(ImportTeamsFromArchive(file), 2);

        QCOMPARE(dialogs.queries.size(), 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).type, mtWarning);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Imported: 2, not imported: 1. line 2: a team line needs a class"));
        QCOMPARE(teamOfName(QStringLiteral("Bez kategorie")), -1);
        QVERIFY(EventStore::liveIds(rkTeam).size() == 2);
        const int32_t beta = teamOfName(QStringLiteral("Beta"));
        QVERIFY(beta > 0 && TeamBuf.Id_Categ != d);
        QCOMPARE(members(beta).size(), 3);
    }

    // A member's national code longer than the event's length is not taken, as a person
    // import takes none such, and the box names the member.
    void tooLongMemberNationalCodeIsRefused_data() { EventStore::modeRows(); }
    void tooLongMemberNationalCodeIsRefused()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        EventSettingsBuf.NatCodeLength = 4;
        addRelayClass(QStringLiteral("D"), 2);
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(QStringLiteral("relay"),
            {"teamName", "className", "fullName1", "nationalCode1", "fullName2", "nationalCode2"}));
        QVERIFY(event.copyFixture(QStringLiteral("damaged/teamarchive-member-code-too-long.csv"),
            event.importFolder(), QStringLiteral("teams.csv")));
        ScriptedDialogs dialogs;
        QCOMPARE(ImportTeamsFromArchive(event.importFolder() + QStringLiteral("/teams.csv")), 1);
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("A national code longer than 4 characters (Options > Application) was "
                           "not taken:\nJan A: CKR8203"));
        QCOMPARE(members(teamOfName(QStringLiteral("Alfa"))),
            QStringList({"Jan A/0/1/", "Eva B/0/1/8502"}));
    }

    void longClubShortNameMakesOneClub()
    {
        EventStore event;
        QVERIFY(event.open(StoreMode::Tables));
        addRelayClass(QStringLiteral("D"), 2);
        TrknConfig.TeamArchiveFormat = QStringLiteral("clubbed");
        QVERIFY(installFormat(QStringLiteral("clubbed"), {"className", "clubShort", "fullName1"}));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(file, {"D;LONGSHORT12;Eva", "D;LONGSHORT12;Ota"}));
        QCOMPARE(ImportTeamsFromArchive(file), 2);
        QCOMPARE(EventStore::liveIds(rkClub).size(), 1);
        QVERIFY(FindClubId(QStringLiteral("LONGSHORT1")) > 0);
    }

    // A class the import makes has no course: the legs asked for when its team is made are its
    // members, on the way in and out.
    void aClassWithoutACourseKeepsEveryMember_data() { EventStore::modeRows(); }
    void aClassWithoutACourseKeepsEveryMember()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Klub ABC"));
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(QStringLiteral("relay"),
            QStringList {"teamName", "className", "clubShort"} + memberFields(3)));
        const QString line
            = QStringLiteral("Alfa;NEW;ABC;Jan A;101;ABC;N1;;Petr B;202;ABC;;;Karel C;303;ABC;N3;");
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(file, {line}));
        ScriptedDialogs dialogs;
        dialogs.inputs = {QStringLiteral("3")};

        QCOMPARE(ImportTeamsFromArchive(file), 1);

        QCOMPARE(dialogs.queries.size(), 1);
        const int32_t alfa = teamOfName(QStringLiteral("Alfa"));
        QVERIFY(alfa > 0);
        QCOMPARE(TeamBuf.Id_Club, abc);
        QCOMPARE(members(alfa),
            QStringList({"Jan A/101/ABC/N1", "Petr B/202/ABC/", "Karel C/303/ABC/N3"}));
        const QString out = event.importFolder() + QStringLiteral("/out.csv");
        ExportTeamsToTeamArchive(out, {alfa});
        QCOMPARE(readLines(out), QStringList {line});
    }

    // The event's only team, nameless and without a class, takes the line with the members of
    // the legs it runs.
    void aTeamWithoutAClassTakesTheMembers_data() { EventStore::modeRows(); }
    void aTeamWithoutAClassTakesTheMembers()
    {
        QFETCH(StoreMode, mode);
        EventStore event;
        QVERIFY(event.open(mode));
        addRelayClass(QStringLiteral("D"), 2);
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t team = EventStore::addTeam(1, 0, 0);
        QVERIFY(team > 0);
        for (int leg = 1; leg <= 2; ++leg)
            QVERIFY(EventStore::addRun(1, team, leg, EventStore::addPerson(QString(), abc)) > 0);
        TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
        QVERIFY(installFormat(QStringLiteral("relay"),
            QStringList {"teamName", "className", "clubShort"} + memberFields(2)));
        const QString file = event.importFolder() + QStringLiteral("/teams.csv");
        QVERIFY(WriteArchiveLines(file, {"Alfa;D;ABC;Jan A;101;ABC;N1;;Petr B;202;ABC;;"}));

        QCOMPARE(ImportTeamsFromArchive(file), 1);

        QCOMPARE(teamOfName(QStringLiteral("Alfa")), team);
        QCOMPARE(members(team), QStringList({"Jan A/101/ABC/N1", "Petr B/202/ABC/"}));
    }

    // Teams of a 4-leg and a 3-leg class exported in that order, then read into a new event
    // and exported again, give the same lines.
    void exportWritesEachTeamsOwnMembers_data() { EventStore::modeRows(); }
    void exportWritesEachTeamsOwnMembers()
    {
        QFETCH(StoreMode, mode);
        const QStringList fields = QStringList {"teamName", "bibNumber", "variant", "className",
                                       "clubShort", "clubName", "countryShort"}
            + memberFields(4);
        const QStringList lines {
            "Four;100;2;D4;ABC;Klub ABC;CZE;A1;11;ABC;N1;;A2;12;XYZ;N2;;A3;13;ABC;;;A4;14;ABC;;",
            "Three;;0;D3;ABC;Klub ABC;CZE;B1;21;ABC;;;B2;;ABC;;;B3;23;ABC;;;;;;;"};
        QStringList written;
        for (int round = 0; round < 2; ++round) {
            EventStore event;
            QVERIFY(event.open(mode));
            addRelayClass(QStringLiteral("D4"), 4);
            addRelayClass(QStringLiteral("D3"), 3);
            TrknConfig.TeamArchiveFormat = QStringLiteral("relay");
            QVERIFY(installFormat(QStringLiteral("relay"), fields));
            const QString in = event.importFolder() + QStringLiteral("/in.csv");
            QVERIFY(WriteArchiveLines(in, round == 0 ? lines : written));
            QCOMPARE(ImportTeamsFromArchive(in), 2);
            const int32_t four = teamOfName(QStringLiteral("Four"));
            const int32_t three = teamOfName(QStringLiteral("Three"));
            QVERIFY(four > 0 && three > 0);

            // Team 1 of its class runs variant 2; the class numbers its teams from 100.
            QVERIFY(GetRecordById(rkTeam, four));
            TeamBuf.NoInCateg = 1;
            WriteRecord(rkTeam);
            const int32_t d4 = FindClassId(QStringLiteral("D4"));
            QVERIFY(GetRecordById(rkClass, d4));
            ClassBuf.FirstStartNo[1] = 100;
            WriteRecord(rkClass);
            InitTeamVariantBuffer();
            TeamVariantBuf.ClassId = int16_t(d4);
            TeamVariantBuf.Stage = 1;
            TeamVariantBuf.TeamNo = 1;
            TeamVariantBuf.VariantNo = 2;
            QVERIFY(AppendCurrentRecord(rkTeamVariant));

            const QString out = event.importFolder() + QStringLiteral("/out.csv");
            ExportTeamsToTeamArchive(out, {four, three, 999});
            written = readLines(out);
            QCOMPARE(written, lines);
        }
    }

    void catalogueNamesMembersByNumber()
    {
        const QStringList names = TeamFieldCatalogue();
        QCOMPARE(names.size(), 58);
        QCOMPARE(names.at(8), QStringLiteral("fullName1"));
        QCOMPARE(names.last(), QStringLiteral("licence10"));
    }
};

QTEST_GUILESS_MAIN(TestTeamArchive)
#include "tst_teamarchive.moc"
