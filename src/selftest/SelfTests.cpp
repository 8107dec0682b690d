#include "selftest/SelfTests.h"

#include "common/Development.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Times.h"
#include "finish/CardReadout.h"
#include "finish/ECardRecord.h"
#include "finish/TicketPrinting.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "reports/IofResults.h"
#include "reports/ListBuilder.h"
#include "reports/RelayLists.h"
#include "reports/ReportSink.h"
#include "selftest/SelfTestCards.h"
#include "selftest/SelfTestEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <exception>

const QString SelfTestMarker = QStringLiteral(".trkn-selftest");

namespace {

QStringList reports;
bool settingsSet = false;
TSelfTestSettings presetSettings;
// The settings of the run in progress, the test folder resolved.
TSelfTestSettings runSettings;
int testCounter = 0;

void report(const QString &text)
{
    reports.append(text);
}

bool near(TMinSec value, TMinSec expected, double tolerance)
{
    return qAbs(value - expected) <= tolerance;
}

TCardDecodeContext testContext(int year, int month, int day)
{
    TCardDecodeContext context;
    context.ZeroHours = 10;
    context.ZeroMinutes = 0;
    context.StageYear = year;
    context.StageMonth = month;
    context.StageDay = day;
    // The dated records of the test cards are of 2011: the era before 2016.
    context.CurrentYear = 2011;
    return context;
}

// The decoder on a card-8 family card: the first read buffer holds `first`, the second
// `second` or, when none is given, the byte EE in all 256 entries.
TECardRecord decodeCard(int32_t cardNo, TSelfTestCard first, const QByteArray &second,
    const TCardDecodeContext &context)
{
    TCardData data;
    data.DataOffset = 6;
    data.StoreBlock(1, SelfTestCardFrame(first));
    data.StoreBlock(2, second.isEmpty() ? QByteArray(CardDataRows, char(0xEE)) : second);
    TECardRecord card;
    card.CardNo = cardNo;
    DecodeCardData(data, 8, card, context);
    return card;
}

bool punchIs(const TECardRecord &card, int p, int code, TMinSec time, double tolerance)
{
    if (p < 1 || p > card.PunchCount) return false;
    const TECardPunch &punch = card.Punches[size_t(p - 1)];
    return punch.Code == code && near(punch.Time, time, tolerance);
}

QString testFolderFile(const QString &name)
{
    return runSettings.TestFolder + QLatin1Char('/') + name;
}

// The read position stored for the current stage's card log of reader 1 on port 1; 0 when the
// file is missing, -1 when it holds no number.
qint64 cardLogReadPosition()
{
    const QString name = ReadPointerFileName(CurrentEventName, 1, 1, true, false);
    if (!QFileInfo::exists(name)) return 0;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 position = file.readAll().trimmed().toLongLong(&ok);
    return ok ? position : -1;
}

qint64 cardLogSize()
{
    return QFileInfo(ReadoutLogFileName(CurrentEventName, 1, 1, true, false)).size();
}

// Makes the folder ready for an event test: created with the marker when missing or empty,
// emptied of its plain files (the marker kept) when it holds the marker; false for a folder
// that holds anything else and no marker.
bool prepareTestFolder(const QString &folder)
{
    QDir dir(folder);
    const QString marker = dir.filePath(SelfTestMarker);
    if (!dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!QDir().mkpath(folder)) return false;
        QFile file(marker);
        return file.open(QIODevice::WriteOnly);
    }
    return QFileInfo::exists(marker);
}

void deletePlainFiles(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name != SelfTestMarker) QFile::remove(dir.filePath(name));
    }
}

// The test's tickets go through the user's ticket buffer: a batch would print the tickets the
// user's finish left waiting against the test event and delete them, and tickets a failed test
// leaves would print with the user's next batch. The user's buffer waits beside it on disk, so a
// run that never ends, or a buffer that cannot be put back, loses none of its tickets; a buffer
// left aside by such a run comes back at the end of the next one.
QString ticketBufferAsideFileName()
{
    return TicketBufferFileName() + QStringLiteral(".selftest");
}

bool setTicketBufferAside()
{
    const QString name = TicketBufferFileName();
    if (QFileInfo::exists(name) && !QFile::rename(name, ticketBufferAsideFileName())) return false;
    RecountTicketBuffer();
    return true;
}

void putTicketBufferBack()
{
    const QString name = TicketBufferFileName();
    const QString aside = ticketBufferAsideFileName();
    DeleteTicketBuffer();
    if (QFileInfo::exists(aside) && !QFile::rename(aside, name)) {
        report(FormatS(LangText("Buffer lístečků nelze obnovit, jeho lístečky jsou v %s.",
                           "The ticket buffer cannot be restored; its tickets are in %s."),
            {aside}));
    }
    RecountTicketBuffer();
}

} // namespace

TSelfTestSettings ReadSelfTestSettings()
{
    const TMyIniFile ini(ProgramIniReadFileName());
    const QString section = QStringLiteral("Development");
    TSelfTestSettings s;
    s.TestFolder = ini.ReadString(section, QStringLiteral("SelfTestFolder"), QString());
    s.TestCases = ini.ReadString(section, QStringLiteral("SelfTestCases"),
        ProgramFolder + QStringLiteral("/Test/TestCases"));
    s.CompareProgram = ini.ReadString(section, QStringLiteral("CompareProgram"), QString());
    return s;
}

void SetSelfTestSettings(const TSelfTestSettings &settings)
{
    presetSettings = settings;
    settingsSet = true;
}

void ResetSelfTestSettings()
{
    presetSettings = TSelfTestSettings();
    settingsSet = false;
    runSettings = TSelfTestSettings();
    reports.clear();
}

QStringList SelfTestReports()
{
    return reports;
}

// ---- Decoder and formatting tests

bool TestSI9Card()
{
    const TECardRecord card
        = decodeCard(1100021, TSelfTestCard::SI9, QByteArray(), testContext(0, 0, 0));
    return card.PunchCount == 14 && near(card.StartEntry.Time, 60.01, 0.05)
        && punchIs(card, 1, 101, 60.39, 0.005);
}

bool TestTCard2Controls()
{
    const TECardRecord card
        = decodeCard(6000001, TSelfTestCard::TCard2, QByteArray(), testContext(2011, 2, 16));
    return card.PunchCount == 2 && near(card.StartEntry.Time, 60.01, 0.005)
        && punchIs(card, 1, 101, 60.39, 0.005) && punchIs(card, 2, 102, 61.22, 0.055);
}

bool TestTCard5Controls()
{
    const TECardRecord card
        = decodeCard(6000001, TSelfTestCard::TCard5, QByteArray(), testContext(2011, 2, 17));
    return card.PunchCount == 3 && punchIs(card, 1, 103, 30.00, 0.005)
        && punchIs(card, 2, 104, 32.00, 0.055) && punchIs(card, 3, 105, 155.01, 0.055);
}

bool TestTCard25Controls()
{
    const TECardRecord card = decodeCard(6000001, TSelfTestCard::TCard25,
        SelfTestCardFrame(TSelfTestCard::TCard25Block1), testContext(2011, 2, 18));
    return card.PunchCount == 7 && punchIs(card, 1, 101, 70.01, 0.005)
        && punchIs(card, 7, 107, 70.07, 0.005);
}

bool FormatujCasTest()
{
    struct Case
    {
        int precision;
        TMinSec time;
        const char *expected;
    };
    static const Case cases[] = {
        {0, 0.23, "0.23"},
        {0, -0.23, "-0.23"},
        {0, 111.59, "111.59"},
        {0, -111.59, "-111.59"},
        {1, 0.231, "0.23,1"},
        {1, -0.231, "-0.23,1"},
        {1, 111.599, "111.59,9"},
        {1, -111.599, "-111.59,9"},
        {2, 0.2311, "0.23,11"},
        {2, -0.2311, "-0.23,11"},
        {2, 111.5999, "111.59,99"},
        {2, -111.5999, "-111.59,99"},
    };
    bool ok = true;
    for (const Case &c : cases) {
        const QString expected = PadLeft(QLatin1String(c.expected), 10);
        if (MinSecToStrPrec(c.precision, c.time) == expected) continue;
        report(LangText("Chyba v  FormatujCasTest ", "Error in  FormatujCasTest ") + expected);
        ok = false;
    }
    return ok;
}

// ---- Files

void RunCompareProgram(const QString &program, const QString &a, const QString &b)
{
    if (program.isEmpty()) return;
    if (!QProcess::startDetached(program, {a, b}))
        report(FormatS(
            LangText("Program %s nelze spustit.", "Program %s cannot be started."), {program}));
}

bool CompareFiles(const QString &a, const QString &b)
{
    for (const QString &name : {a, b}) {
        if (QFileInfo(name).isFile()) continue;
        report(FormatS(LangText("Soubor %s neexistuje.", "File %s does not exist."), {name}));
        return false;
    }
    if (QFileInfo(a).size() != QFileInfo(b).size()) {
        report(FormatS(LangText("Soubory %s a %s mají různou velikost",
                           "Files %s and %s have different sizes"),
            {a, b}));
        RunCompareProgram(runSettings.CompareProgram, a, b);
        return false;
    }
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        report(FormatS(
            LangText("Soubory %s a %s nelze číst", "Files %s and %s cannot be read"), {a, b}));
        return false;
    }
    while (!fa.atEnd()) {
        if (fa.readLine() != fb.readLine()) {
            // Without a compare program this line is all the user learns of where to look.
            report(FormatS(LangText("Soubory %s a %s se liší", "Files %s and %s differ"), {a, b}));
            RunCompareProgram(runSettings.CompareProgram, a, b);
            return false;
        }
    }
    return true;
}

bool CardLogPending()
{
    const qint64 position = cardLogReadPosition();
    return position >= 0 && position < cardLogSize();
}

// ---- Event tests

TRKNTestClass1::TRKNTestClass1(TSelfTestHost &host, const QString &name)
    : Host(host), TestName(name), TestFolder(runSettings.TestFolder),
      CaseFolder(runSettings.TestCases + QLatin1Char('/') + name)
{
}

bool TRKNTestClass1::Run()
{
    // Making the test event writes records too: a failure there must also end in TearDown, or
    // every later message box of the session would answer itself.
    try {
        if (SetUp()) Result = Execute();
    } catch (const std::exception &e) {
        report(LangText("Chyba v ", "Error in ") + TestName + QStringLiteral(": ")
            + QString::fromUtf8(e.what()));
        Result = false;
    }
    ++testCounter;
    TearDown();
    return Result;
}

bool TRKNTestClass1::SetUp()
{
    AutoAnswerDialogs = true;
    SelfTestRun = true;
    Result = false;
    if (!prepareTestFolder(TestFolder)) {
        report(FormatS(LangText("Složka %s není složkou testů a nebude vyprázdněna.",
                           "Folder %s is not a test folder and will not be emptied."),
            {TestFolder}));
        return false;
    }
    if (!setTicketBufferAside()) {
        report(FormatS(LangText("Buffer lístečků %s nelze odložit do %s.",
                           "The ticket buffer %s cannot be set aside as %s."),
            {TicketBufferFileName(), ticketBufferAsideFileName()}));
        return false;
    }
    TicketBufferAside = true;
    // The open event is closed into an empty one that lies apart from the files to delete.
    const QString noName = TestFolder + QStringLiteral("/NoName");
    QDir().mkpath(noName);
    if (!Host.NewEvent(noName + QStringLiteral("/NoName"), false)) return false;
    deletePlainFiles(TestFolder);
    return true;
}

void TRKNTestClass1::TearDown()
{
    if (!Result) report(FormatS(LangText("Test %s selhal", "Test %s failed"), {TestName}));
    if (TicketBufferAside) {
        putTicketBufferBack();
        TicketBufferAside = false;
    }
    AutoAnswerDialogs = false;
    SelfTestRun = false;
}

bool FinishQueueTestClass::SetUp()
{
    if (!TRKNTestClass1::SetUp()) return false;
    // The test event logs its cards in a card log of its own: with the radio system's fixed
    // log chosen, the queue would read that one instead and never the test's cards.
    UserRacomEPL = CardLogSettings.RacomEPL;
    CardLogSettings.RacomEPL = false;
    const QString base = TestFolder + QLatin1Char('/') + TestName;
    if (!Host.NewEvent(base, false)) return false;
    if (!FillSelfTestEvent(TestName)) return false;
    if (!Host.SaveEvent(base, 0)) return false;
    if (!WriteSelfTestCardLog(TestName)) return false;
    Host.OpenEvent(base + QStringLiteral(".QVR"), false, false, false);
    return CurrentEventName == base;
}

void FinishQueueTestClass::TearDown()
{
    if (UserRacomEPL) {
        CardLogSettings.RacomEPL = *UserRacomEPL;
        UserRacomEPL.reset();
    }
    TRKNTestClass1::TearDown();
}

bool FinishQueueTestClass::Execute()
{
    const QString cardFile = TestFolder + QLatin1Char('/') + TestName + QStringLiteral(".card");
    QFile::remove(cardFile);
    Host.ShowFinishQueueWindow();
    QElapsedTimer stalled;
    stalled.start();
    qint64 last = cardLogReadPosition();
    while (CardLogPending()) {
        WaitSeconds(0.02);
        const qint64 position = cardLogReadPosition();
        if (position != last) {
            last = position;
            stalled.restart();
        } else if (stalled.elapsed() > runSettings.CardLogStallMs) {
            report(LangText("Log čipů se nečte.", "The card log is not being read."));
            Host.CloseFinishQueueWindow();
            return false;
        }
    }
    PrintFinishTicket();
    Host.CloseFinishQueueWindow();

    const QStringList classes = GetClassOrClubList(1, 0, 0);
    if (IsValidStage(CurrentStage) && EventSettingsBuf.TeamStage[CurrentStage] != 0)
        WriteRelayResults(rmTextFile, classes);
    else
        ExportResultsIofXml(rmTextFile, classes);

    const QString expected = CaseFolder + QLatin1Char('/') + TestName;
    return CompareFiles(testFolderFile(QStringLiteral("results.txt")),
               expected + QStringLiteral("_ExpResult1.txt"))
        && CompareFiles(cardFile, expected + QStringLiteral(".card"));
}

// ---- The whole set

namespace {

// The test event lies in the folder: the event that was open before the run comes back (a new
// one of its name when it was never saved) before the folder goes.
void removeMadeTestFolder(TSelfTestHost &host, const QString &userEvent)
{
    const QString folder = runSettings.TestFolder;
    const QString userFile = EventFileName(userEvent);
    if (!userEvent.isEmpty() && QFileInfo::exists(userFile))
        host.OpenEvent(userFile, false, false, false);
    else
        host.NewEvent(userEvent.isEmpty() ? QStringLiteral("NoName") : userEvent, false);
    // An event that could not be left keeps its files.
    const QString inside = QDir(folder).absolutePath() + QLatin1Char('/');
    if (QDir(CurrentEventName).absolutePath().startsWith(inside)) return;
    QDir(folder).removeRecursively();
}

} // namespace

int RunSelfTests(TSelfTestHost &host)
{
    reports.clear();
    if (MyMessageDlg(QString(),
            LangText("Spustit testy? Spustili jste TRKN v anglické verzi?",
                "Start tests? Did you start TRKN as English version?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return -1;
    if (!host.QuerySaveData()) return -1;

    runSettings = settingsSet ? presetSettings : ReadSelfTestSettings();
    const QString userEvent = CurrentEventName;
    // A folder made for this run alone is the harness's to remove; a folder the user set is
    // kept with the test event open in it.
    const bool madeFolder = runSettings.TestFolder.isEmpty();
    if (madeFolder) {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/trkn-selftest-XXXXXX"));
        made.setAutoRemove(false);
        runSettings.TestFolder = made.path();
    }
    testCounter = 0;
    int failed = 0;
    const QString savedReportFile = ReportFileName();
    SetReportFileName(testFolderFile(QStringLiteral("results.txt")));

    struct Decoder
    {
        const char *name;
        bool (*test)();
    };
    static const Decoder decoders[] = {
        {"TestSI9Card", &TestSI9Card},
        {"TestTCard2Controls", &TestTCard2Controls},
        {"TestTCard5Controls", &TestTCard5Controls},
        {"TestTCard25Controls", &TestTCard25Controls},
    };
    for (const Decoder &d : decoders) {
        if (!d.test()) {
            report(LangText("Chyba v ", "Error in ") + QLatin1String(d.name));
            ++failed;
        }
        ++testCounter;
    }
    if (!FormatujCasTest()) ++failed;
    ++testCounter;
    FinishQueueTestClass queueTest(host, QStringLiteral("TeamGerman"));
    if (!queueTest.Run()) ++failed;

    SetReportFileName(savedReportFile);
    if (madeFolder) {
        // The files of a failed test are what the developer looks at next.
        if (failed == 0)
            removeMadeTestFolder(host, userEvent);
        else
            report(FormatS(LangText("Soubory testů zůstaly ve složce %s.",
                               "The files of the tests are kept in the folder %s."),
                {runSettings.TestFolder}));
    }
    const QString summary = FormatS(LangText("%s testů, %s chybných", "%s tests, %s failed"),
        {QString::number(testCounter), QString::number(failed)});
    reports.append(summary);
    MyMessageDlg(QString(), reports.join(QLatin1Char('\n')),
        failed == 0 ? mtInformation : mtWarning, mbOK, 0);
    return failed;
}
