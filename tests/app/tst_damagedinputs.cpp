// Damaged files and frames found by fuzzing the readers, each kept under fixtures/damaged and
// fed to its reader: the reader tells what it refused (a box, a log line, a protocol line),
// throws nothing past itself and stores nothing. The sanitizer build turns any overflow or
// memory fault on the way into a failure. One row per input: a new reader is one more entry
// in readers() and its rows.
#include "analysis/ResultImports.h"
#include "analysis/TextResultImport.h"
#include "app/MainData.h"
#include "common/Product.h"
#include "common/SubUtil.h"
#include "courses/ControlOperations.h"
#include "courses/CourseImport.h"
#include "courses/ImportStage.h"
#include "courses/PunchPattern.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/LineRecord.h"
#include "entries/Protocol.h"
#include "entries/TeamVariantsOcad.h"
#include "finish/CardLogRereading.h"
#include "finish/ECardRecord.h"
#include "finish/FinishQueue.h"
#include "finish/FinishTicketsPrint.h"
#include "finish/SISimulator.h"
#include "finish/TimeMeasureDevices.h"
#include "maps/BMPViewState.h"
#include "maps/LineObjects.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/RunnerRoutes.h"
#include "net/AppSrv.h"
#include "platform/MyIniFile.h"
#include "reports/ReportTemplate.h"
#include "support/EventStore.h"
#include "support/FreePort.h"
#include "support/QueueEvent.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace {

// Ends in a slash because the test method appends the bare fixture name to it. TRELKIN_FIXTURES
// must be a string literal, since it is joined to the rest at compile time.
const QString Damaged = QStringLiteral(TRELKIN_FIXTURES "/damaged/");

// What a reader did with one input.
struct Outcome
{
    QStringList told; // boxes, log lines and protocol lines, in that order
    // What counts as kept is decided by each function below. A function that fails in its own
    // setup also sets this to true, with a text such as "no event", so a row cannot pass without
    // its reader having run.
    bool stored = false; // anything kept from the input
};

// Boxes and the run log while a reader runs.
class Listener
{
public:
    // Log capture lasts exactly as long as the object. Most functions therefore create it after
    // their event is open, so that messages from the setup are not taken for the reader's.
    Listener() { log.start(1); }
    ~Listener() { log.stop(); }
    // Returns a copy, so the lines outlive the Listener. They are grouped by source, boxes before
    // log lines, and do not show the order in which the two kinds appeared.
    QStringList told() const
    {
        QStringList lines;
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            lines << box.message;
        return lines + log.lines();
    }

private:
    ScriptedDialogs dialogs;
    RunLogCapture log;
};

// Stands in as the program's protocol window during its lifetime. The destructor sets the window
// to null instead of restoring an earlier one, so two of these must not overlap. Each call of
// ShowProtocol replaces the lines, which leaves the last protocol shown.
class RecordingProtocol : public TProtocolUi
{
public:
    RecordingProtocol() { SetProtocolUi(this); }
    ~RecordingProtocol() override { SetProtocolUi(nullptr); }
    QStringList lines;
    void ShowProtocol(const QStringList &shown, const QString &) override { lines = shown; }
};

// Puts one valid entry in the queue of stage 1 first and compares the whole queue before and
// after. A line wrongly accepted, or an existing entry changed or lost, thus shows equally.
Outcome finishTimes(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    AppendQueueEntry(1, 0, 1, 5, 1.00);
    const QStringList before = QueueEvent::queue(1);
    // The copy beside the current event carries the name that the expected message quotes,
    // EVENT11.FTL, and not the fixture's own.
    WriteFileBytes(QFileInfo(CurrentEventName).absolutePath() + QStringLiteral("/EVENT11.FTL"),
        ReadFileBytes(fixture));
    Outcome out;
    {
        Listener listener;
        LoadFinishTimes(1);
        out.told = listener.told();
    }
    out.stored = QueueEvent::queue(1) != before;
    return out;
}

// Passes on just the folder of the fixture, so the simulator picks the file name itself; the row's
// fixture has to keep the name dataauto.txt. A refused line shows as an empty frame.
Outcome simulatorAutosend(const QString &fixture)
{
    Listener listener;
    TSISimulator simulator;
    if (!simulator.OpenDataFile(true, QFileInfo(fixture).absolutePath()))
        return {{QStringLiteral("not opened")}, true};
    const QByteArray frame = simulator.NextAutosendFrame();
    return {listener.told(), !frame.isEmpty()};
}

// The device's line of the fixture's sibling ".txt", through the layout of `section`.
Outcome deviceLine(const QString &fixture, const QString &section)
{
    // Listens from before the layout is loaded, because one row expects its message from the
    // definition and the other from the line fed afterwards.
    Listener listener;
    const TMyIniFile ini(fixture);
    TDeviceLineReader reader;
    const bool loaded = LoadDeviceLayout(ini, section, reader.Layout);
    QString line = fixture;
    line.replace(QLatin1String(".cfg"), QLatin1String(".txt"));
    const QList<TDeviceTime> times = reader.Feed(ReadFileBytes(line));
    // In the section "Overlong" the layout is itself the damaged input, so loading it already
    // counts as kept. In "Nine digits" the layout may load, and just a time read from the line
    // counts.
    return {listener.told(), !times.isEmpty() || (loaded && section == QLatin1String("Overlong"))};
}

// A refusal needs both a false result and a null image: an image left half filled counts as stored
// even when the reader reports failure. The resolution is taken because the call needs it and is
// not checked.
Outcome templateBitmap(const QString &fixture)
{
    Listener listener;
    QImage image;
    qint32 pixelsPerMetre = 0;
    const bool read = ReadTemplateBitmap(fixture, image, pixelsPerMetre);
    return {listener.told(), read || !image.isNull()};
}

// The second argument is the name the messages give the template. The result goes into the global
// ReportTemplate, so a line break left there counts as stored; cleanup() empties it for the next
// row.
Outcome reportTemplate(const QString &fixture)
{
    Listener listener;
    const bool read = ReadReportTemplateFile(fixture, QStringLiteral("DAMAGED"));
    return {listener.told(), read || !ReportTemplate.LineBreaks.isEmpty()};
}

// Class REL is created before the import, as the row expects a refusal of the team number and not
// of the class.
Outcome relayVariants(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    EventStore::addClass(QStringLiteral("REL"));
    Listener listener;
    RecordingProtocol protocol;
    ImportTeamVariantsOcad(fixture);
    // The importer reports in the protocol, so its lines are added after boxes and log lines. The
    // pattern is anchored: a line that starts with "OK:" means an accepted team, while the same
    // letters further on do not count.
    return {listener.told() + protocol.lines,
        protocol.lines.filter(QRegularExpression(QStringLiteral("^OK:"))).size() > 0};
}

// The frame sent by one station to a running server; a second station listens. A good frame
// follows, so that everything the listener gets before its split was relayed from the fixture.
Outcome applicationServer(const QString &fixture)
{
    QTemporaryDir settings;
    SettingsFolder = settings.path();
    // Declared before the server, so it is destroyed after it, and the handler below has a valid
    // object to write to for as long as the server can emit lines.
    Outcome out;
    TAppServer server;
    // Lines starting with "receive:" are left out, so the expected refusal has to come from the
    // server's other lines.
    QObject::connect(&server, &TAppServer::ListLine, [&](const QString &line) {
        if (!line.startsWith(QLatin1String("receive:"))) out.told << line;
    });
    QTcpSocket sender, listener;
    QByteArray received;
    QObject::connect(&listener, &QTcpSocket::readyRead, [&] { received += listener.readAll(); });
    if (!StartOnFreePort(server)) return {{QStringLiteral("no server")}, true};
    for (QTcpSocket *socket : {&sender, &listener}) {
        socket->connectToHost(QHostAddress::LocalHost, quint16(server.Port()));
        if (!socket->waitForConnected(5000)) return {{QStringLiteral("no connection")}, true};
    }
    // waitForConnected() proves the client's side alone. Without waiting for the server to count
    // both stations, the frames could go out before the listener is among those it relays to, and
    // the listener would miss them.
    if (!QTest::qWaitFor([&] { return server.ConnectionCount() == 2; }, 5000))
        return {{QStringLiteral("not connected")}, true};
    // The same three numbers build both the frame sent here and the one expected at the listener,
    // so the two calls must be changed together.
    const QByteArray payload = FormatSplitPayload(999, 9, 99);
    // Damaged and good bytes go out in one write, so the server has to find the start of the good
    // frame right behind the damaged one. The checksum is the sum over the payload, cut to one
    // byte.
    sender.write(ReadFileBytes(fixture) + QByteArrayLiteral("STARTFINISH") + payload
        + char(SumBytes(payload, payload.size())) + QByteArrayLiteral("ENDFINISH"));
    sender.flush();
    const QByteArray good = BuildSplitFrame(999, 9, 99);
    // The good frame doubles as the end marker: once it has arrived, whatever was relayed from the
    // fixture has arrived before it, and no fixed delay is needed. The 5 seconds are an upper
    // limit.
    if (!QTest::qWaitFor([&] { return received.contains(good); }, 5000))
        out.told << QStringLiteral("the good frame after it was not relayed");
    // Exact equality is required. One extra byte from the fixture makes the two differ, and so
    // does a good frame that never came.
    out.stored = received != good;
    SettingsFolder.clear();
    return out;
}

// The route's points as the file gives them ("x,y" lines of the block), on one dashed line.
std::unique_ptr<TLinie> routeLine(const QString &fixture)
{
    auto line = std::make_unique<TLinie>();
    line->Rec.LineStyle = lsDashed;
    // Lengths are in tenths of a millimetre: a dash of 40 is 4 mm, and with the gap of 20 a new
    // dash starts every 6 mm. The counts in the route's row depend on both values.
    line->Rec.DashLength = 40;
    line->Rec.GapLength = 20;
    const QStringList lines = QString::fromLatin1(ReadFileBytes(fixture)).split(QLatin1Char('\n'));
    // Counts inserted points and not lines read, so the positions handed to InsertPoint run 1, 2,
    // 3 without gaps when a header or an empty line is skipped.
    int n = 0;
    for (const QString &text : lines) {
        const QStringList xy = text.trimmed().split(QLatin1Char(','));
        bool okX = false, okY = false;
        const double x = xy.value(0).toDouble(&okX);
        const double y = xy.value(1).toDouble(&okY);
        // The header has three or more fields; a point line has two.
        if (xy.size() == 2 && okX && okY) line->InsertPoint(++n, false, x, y);
    }
    return line;
}

// A dashed route whose segment runs far beyond the map is drawn on the screen and onto a
// print window; drawing must end, with dashes only where they can be seen: 4 mm dashes 6 mm
// apart over what the largest window shows at 10 pixels a millimetre (3283.1 mm) and over a
// print window 600 mm wide.
Outcome dashedRoute(const QString &fixture)
{
    const std::unique_ptr<TLinie> line = routeLine(fixture);
    QStringList dashes;
    for (const int type : {int(otScreen), int(otBmp)}) {
        // A new recorder for each output type, so the second count does not include the strokes of
        // the first.
        TRecordingDevice device;
        ResetOutputLayer();
        OutputLayer().OutputType = int16_t(type);
        OutputLayer().Screen = TScreenGeometry {0.1, 1.0, 0, 0};
        InstallOutputDevice(type, &device);
        ResetOutputState();
        OutputLayer().ClipRect = TRealRect {0, 600, 600, 0};
        DrawLineObject(line.get(), false, 0, 0, 0);
        // The recorder is a local of this pass, so it is taken out before the pass ends; otherwise
        // the output layer would keep a pointer to a destroyed object.
        InstallOutputDevice(type, nullptr);
        // Each LineTo call is counted as one dash. A change in how a dash is drawn, such as two
        // strokes for one dash, would alter the expected numbers.
        dashes << QString::number(device.Calls.filter(QStringLiteral("LineTo ")).size());
    }
    // Nothing can be stored by drawing, so this function reports false for it and the row is
    // judged by the counts in its text alone.
    ResetOutputLayer();
    return {{QStringLiteral("%1 points, dashes: screen %2, print window %3")
                    .arg(line->PointCount())
                    .arg(dashes.value(0), dashes.value(1))},
        false};
}

// Live records of a kind in the event.
int liveRecords(TRecordKind kind)
{
    // Ids start at 1 and the last one is included. An id whose record cannot be read is passed
    // over, so the result may be lower than the last id, and it is 0 for a kind without records.
    int count = 0;
    for (int32_t id = 1; id <= LastRecordNo(kind); ++id)
        count += ReadRecordById(kind, id) ? 1 : 0;
    return count;
}

// A reader that stores into a fresh event: anything it kept shows as a record.
Outcome intoEvent(const std::function<void()> &read)
{
    // The reader comes as a closure that already holds its file and options. As the event is new,
    // the test is simply whether the sum over these kinds is above zero. A reader that stores
    // another kind of record needs that kind added to the sum.
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    Listener listener;
    read();
    // The members of a braced list are evaluated from left to right, so the messages are taken
    // before the records are counted, and anything logged by the counting stays out of them.
    return {listener.told(),
        liveRecords(rkControl) + liveRecords(rkCourse) + liveRecords(rkLine)
                + liveRecords(rkLinePoint) + liveRecords(rkClass) + liveRecords(rkClub)
                + liveRecords(rkPerson) + liveRecords(rkRun)
            > 0};
}

// The fixture as the card log of port 4 (or as the radio system's file), read again into an
// event whose runners have no punches.
Outcome cardLog(const QString &fixture, bool radio)
{
    QueueEvent event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    CardLogSettings.RacomEPL = radio;
    CardLogSettings.RacomEPLFile = fixture;
    // The ordinary log must lie under the event's own log name, so the fixture is copied there.
    // The radio file is read in place through the setting above, which is why its message shows
    // the fixture's own name.
    if (!radio) WriteFileBytes(QueueEvent::logName(1, 4), ReadFileBytes(fixture));
    const QStringList before = QueueEvent::queue(1);
    Outcome out;
    {
        Listener listener;
        RereadCardLog(0, 4, false, 1);
        out.told = listener.told();
    }
    // Reading a log can leave traces in two places, as punch records or as queue entries, and
    // either one counts. The check comes before close(), while the event is still open.
    out.stored = liveRecords(rkPunch) > 0 || QueueEvent::queue(1) != before;
    event.close();
    return out;
}

Outcome ticketTemplate(const QString &fixture)
{
    Listener listener;
    const TTicketTemplate t
        = ParseTicketTemplate(QString::fromUtf8(ReadFileBytes(fixture)), true, fixture);
    // A refused attribute must leave its default: DefaultTicketCharsPerColumn for the characters
    // and 0 for the three measures. A further attribute with a range needs its own term here, or a
    // bad value kept in it would go unnoticed.
    return {listener.told(),
        t.CharsPerColumn != DefaultTicketCharsPerColumn || t.ChartOffsetYmm != 0
            || t.ChartBarWidthmm != 0 || t.LeftSideOffsetMM != 0};
}

// The club ABC looked up in the clubs file of the settings.
Outcome clubsFile(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    TrknConfig.ClubArchiveFile = fixture;
    EventSettingsBuf.ClubNameLength = 3;
    // Empties the buffer before the search, so that a name found in it afterwards can have come
    // from the clubs file alone.
    InitClubBuffer();
    Listener listener;
    const bool found = ImportClubsCsv(QStringLiteral("ABC"), true);
    return {listener.told(), found || !ClubBuf.Name.isEmpty()};
}

// The test runs without a GUI application, so the step that would show the window's caption is
// replaced by one that does nothing.
class HeadlessMainData : public TMainData
{
public:
    void ShowCaption() override { }
};

// The fixture as an event file opened as the program opens one, in own-file mode, and closed
// unsaved; stored: the event file on disk changed.
Outcome eventFile(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    // The EventStore is used for its folder and set-up state; its records are dropped here, before
    // the damaged file takes over as the current event.
    ResetRecordStore();
    // A global switch, remembered here and put back at the end so that later rows find it as it
    // was.
    const bool tables = UseDBTables;
    UseDBTables = false;
    // Walks over the enumerators from rkClub to rkTeam, both included, and so relies on their
    // order in TRecordKind. A kind placed outside that range would not be switched.
    for (int kind = rkClub; kind <= rkTeam; ++kind)
        KindUsesTable[kind] = false;
    const QString base = event.dataFolder() + QStringLiteral("/DAMAGED");
    const QByteArray bytes = ReadFileBytes(fixture);
    WriteFileBytes(base + Product::EventFileExt, bytes);
    CurrentEventName = base;
    Outcome out;
    {
        Listener listener;
        HeadlessMainData main;
        // DoneData runs only if both steps succeeded; an event refused by either of them was not
        // opened and is not closed. The argument false closes it without saving.
        if (main.CanIInitData(base + Product::EventFileExt) && main.InitData())
            main.DoneData(false);
        out.told = listener.told();
    }
    out.stored = ReadFileBytes(base + Product::EventFileExt) != bytes;
    UseDBTables = tables;
    return out;
}

// The fixture as the other event, its stage 1 brought into stage 1 of an event of two stages
// with every part overwriting; stored: a course-setting file of the event changed. Stage 2
// holds point 31, line 2 and team 1 of class 1, which a number beyond its key's width would
// reach.
Outcome stageImport(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles, 2)) return {{QStringLiteral("no event")}, true};
    InitControlBuffer();
    ControlBuf.Stage = 2;
    ControlBuf.Number = 31;
    ControlBuf.StageSet = 2;
    AppendCurrentRecord(rkControl);
    for (uint16_t stage : {1, 2}) {
        InitLineBuffer();
        LineBuf.Stage = stage;
        LineBuf.LineNo = stage;
        AppendCurrentRecord(rkLine);
    }
    InitTeamVariantBuffer();
    TeamVariantBuf.Stage = 2;
    TeamVariantBuf.ClassId = int16_t(EventStore::addClass(QStringLiteral("H21")));
    TeamVariantBuf.TeamNo = 1;
    AppendCurrentRecord(rkTeamVariant);
    const QString other = event.dataFolder() + QStringLiteral("/OTHER.QVR");
    WriteFileBytes(other, ReadFileBytes(fixture));
    // These are the files compared afterwards. The list `before` is filled in the same order, and
    // the last loop pairs the two by index.
    const TRecordKind kinds[]
        = {rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine, rkLinePoint};
    // Taken after the records above were written and before the import, so that the setup itself
    // does not count as a change.
    QList<QByteArray> before;
    for (TRecordKind kind : kinds)
        before << ReadFileBytes(RecordFileName(kind));
    TImportStageChoice choice;
    choice.FileName = other;
    // Switches on all six parts with overwriting, the setting under which a wrong number could do
    // the most damage. A part added to the choice must be added here as well to be tested.
    for (TImportStagePart *part : {&choice.Controls, &choice.Classes, &choice.Courses,
             &choice.Climb, &choice.Lines, &choice.Variants}) {
        part->Import = true;
        part->Overwrite = true;
    }
    CurrentStage = 1;
    Outcome out;
    {
        Listener listener;
        ImportStage(choice);
        out.told = listener.told();
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        out.stored = out.stored || ReadFileBytes(RecordFileName(kinds[i])) != before[i];
    return out;
}

// The fixture as the pattern text imported into stage 1, whose points 31 and 32 have the
// pattern Q; stored: a pattern changed.
Outcome controlPunches(const QString &fixture)
{
    EventStore event;
    if (!event.open(StoreMode::OwnFiles)) return {{QStringLiteral("no event")}, true};
    for (int number : {31, 32}) {
        InitControlBuffer();
        ControlBuf.Stage = 1;
        ControlBuf.Number = uint16_t(number);
        ControlBuf.StageSet = 1;
        ControlBuf.PunchPattern = QStringLiteral("Q");
        AppendCurrentRecord(rkControl);
    }
    CurrentStage = 1;
    Outcome out;
    {
        Listener listener;
        // Answers the importer's question for a file with the fixture, so it has to exist before
        // ImportControlPunches() is called.
        ScriptedFileDialog files;
        files.answers = {fixture};
        ImportControlPunches();
        out.told = listener.told();
    }
    // Both points are checked because the damage may lie in the second line: a refusal there must
    // also leave the first point's pattern alone. SeekControl fills ControlBuf, so the pattern is
    // compared only after it succeeded; a point that has vanished counts as changed.
    for (int number : {31, 32})
        out.stored = out.stored || !SeekControl(1, number) || ControlBuf.PunchPattern != "Q";
    return out;
}

using Reader = std::function<Outcome(const QString &)>;

// The keys are the names used in the "reader" column. Functions that take more than a path are
// wrapped in lambdas, and one function may serve several keys, as deviceLine does with its two
// sections. The table is built on the first call and shared by the rows after that.
const std::map<QString, Reader> &readers()
{
    static const std::map<QString, Reader> all = {
        {QStringLiteral("finish times"), finishTimes},
        {QStringLiteral("simulator autosend"), simulatorAutosend},
        {QStringLiteral("device definition"),
            [](const QString &f) { return deviceLine(f, QStringLiteral("Overlong")); }},
        {QStringLiteral("device line"),
            [](const QString &f) { return deviceLine(f, QStringLiteral("Nine digits")); }},
        {QStringLiteral("template bitmap"), templateBitmap},
        {QStringLiteral("report template"), reportTemplate},
        {QStringLiteral("relay variants"), relayVariants},
        {QStringLiteral("application server"), applicationServer},
        {QStringLiteral("dashed route"), dashedRoute},
        {QStringLiteral("coordinate file"),
            [](const QString &f) {
                // Capturing f by reference holds because intoEvent runs the closure before it
                // returns.
                return intoEvent([&] { ImportCoordinateFile(f, 0, 0, 0, false); });
            }},
        {QStringLiteral("course TXT"),
            [](const QString &f) { return intoEvent([&] { ReadCoursesTxt(f); }); }},
        {QStringLiteral("course XML"),
            [](const QString &f) { return intoEvent([&] { ReadCoursesIofXml(f); }); }},
        {QStringLiteral("OE2000 results"),
            [](const QString &f) { return intoEvent([&] { ImportOE2000Results(f, false); }); }},
        {QStringLiteral("SWE split times"),
            [](const QString &f) { return intoEvent([&] { ImportSWEFile(f); }); }},
        {QStringLiteral("routes"),
            [](const QString &f) { return intoEvent([&] { ImportRunnerRoutes(f, true); }); }},
        {QStringLiteral("ticket template"), ticketTemplate},
        {QStringLiteral("card log"), [](const QString &f) { return cardLog(f, false); }},
        {QStringLiteral("radio card log"), [](const QString &f) { return cardLog(f, true); }},
        {QStringLiteral("clubs file"), clubsFile},
        {QStringLiteral("event file"), eventFile},
        {QStringLiteral("stage import"), stageImport},
        {QStringLiteral("control punches"), controlPunches},
    };
    return all;
}

} // namespace

class TestDamagedInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row, failed ones included. It resets globals that a reader may
    // have filled, so that no row depends on the one before it.
    void cleanup()
    {
        ResetReportTemplate();
        ResetOutputLayer();
        // Each row reads its template afresh, as a new session would.
        ResetTicketTemplateWarnings();
    }

    void damagedInputIsRefused_data()
    {
        // The values of each row below must follow in the order of these three columns: fixture,
        // reader, told.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("told"); // a piece of what the reader tells
        QTest::newRow("finish-times line of 12 digits")
            << "finish-times-12-digits.ftl"
            << "finish times"
            << "EVENT11.FTL, line 1: time out of range, skipped";
        QTest::newRow("older card log line, punch time 199800")
            << "cardlog-older-punch-time-199800.EPL"
            << "card log"
            << "EVENT11COM4.EPL, line 1: a clock or time cannot be read, skipped";
        QTest::newRow("card log line of card 9999999999")
            << "cardlog-card-9999999999.EPL"
            << "card log"
            << "EVENT11COM4.EPL, line 1: card number out of range, skipped";
        QTest::newRow("radio-system card log, start hours -9")
            << "cardlog-radio-hours-minus-9.txt"
            << "radio card log"
            << "cardlog-radio-hours-minus-9.txt, line 1: a clock or time cannot be read, skipped";
        QTest::newRow("simulator time 7e59") << "dataauto.txt"
                                             << "simulator autosend"
                                             << "time out of range, line skipped: 7e59";
        QTest::newRow("device hours field of 17 digits")
            << "device-overlong-hours.cfg"
            << "device definition"
            << "Device definition Overlong: the field HoursLength is longer than 9 digits.";
        QTest::newRow("device time beyond the range")
            << "device-overlong-hours.cfg"
            << "device line"
            << "Device time out of range, line skipped: 12345678901234567";
        // The numbers are the limits of a signed 32-bit integer. The negated height no longer fits
        // one, and a row of 2147483647 pixels at 65535 bits comes to about 1.4e14 bits, so size
        // arithmetic in 32 bits would overflow.
        QTest::newRow("BMP header past 32 bits")
            << "template-header-overflow.bmp"
            << "template bitmap"
            << "width 2147483647, height -2147483648, 65535 bits per pixel are outside";
        QTest::newRow("report line break -9e99")
            << "report-linebreak-low.qer"
            << "report template"
            << "Report template DAMAGED: the line break -9e99 lies outside 1..255.";
        QTest::newRow("report line break 9e99")
            << "report-linebreak-high.qer"
            << "report template"
            << "Report template DAMAGED: the line break 9e99 lies outside 1..255.";
        QTest::newRow("relay team -2147483648")
            << "relay-variants-team-min.txt"
            << "relay variants"
            << "ERROR: line 1: team number -2147483648.1 is outside the event's range";
        QTest::newRow("finish frame with code 1e3") << "appsrv-finish-1e3.bin"
                                                    << "application server"
                                                    << "refused frame:";
        // A dash starts every 6 mm: 3283.1 / 6 is 547.2, which makes 548 dashes begun on the
        // screen, and 600 / 6 makes 100 in the print window. Drawn in full, the route would need
        // more than 3e11 dashes.
        QTest::newRow("dashed route 2e12 mm long")
            << "routes-dashed-2e12.rts"
            << "dashed route"
            << "2 points, dashes: screen 548, print window 100";
        // 1.1e39 fits a double but not a float, whose largest value is about 3.4e38. The number
        // can thus be parsed and still be impossible to store as a float; the rows with 1e39 rest
        // on the same limit.
        QTest::newRow("coordinate x 1.1e39") << "coordinates-1e39.txt"
                                             << "coordinate file"
                                             << "Value out of range";
        QTest::newRow("course length 1e39") << "course-length-1e39.txt"
                                            << "course TXT"
                                            << "Value out of range";
        QTest::newRow("XML controls at 1e39 and -1e39") << "iof-controls-1e39.xml"
                                                        << "course XML"
                                                        << "Value out of range";
        QTest::newRow("XML control code of 150000 lone ampersands")
            << "iof-code-150000-ampersands.xml"
            << "course XML"
            << "has not been imported";
        QTest::newRow("XML of 40000 comments, cut off") << "iof-40000-comments-cut-off.xml"
                                                        << "course XML"
                                                        << "Error reading XML file";
        QTest::newRow("OE2000 course length 1e39")
            << "resultimport-oe2000-course-length-1e39.csv"
            << "OE2000 results"
            << "Wrong value on line 2 of file resultimport-oe2000-course-length-1e39.csv: course "
               "length \"1e39\"";
        QTest::newRow("SWE line of 101 splits")
            << "swe-101-splits.txt"
            << "SWE split times"
            << "Wrong value on line 1 of file swe-101-splits.txt: number of splits \"101\"";
        QTest::newRow("route point 1e39") << "routes-1e39.rts"
                                          << "routes"
                                          << "cannot be stored";
        QTest::newRow("ticket 999999999 characters a column")
            << "ticket-chars-999999999.spf"
            << "ticket template"
            << "attribute charsPerColumn = \"999999999\" is not within 1..255";
        // Same fixture as the row before, with another of its messages. This works because a row
        // looks for a piece of the text and the warnings are reset between rows.
        QTest::newRow("ticket text at column 999999999")
            << "ticket-chars-999999999.spf"
            << "ticket template"
            << "attribute col = \"999999999\" is not within 1..29";
        QTest::newRow("ticket 200000000 characters a column")
            << "ticket-chars-200000000.spf"
            << "ticket template"
            << "attribute charsPerColumn = \"200000000\" is not within 1..255";
        QTest::newRow("ticket text 90910300 mm to the right")
            << "ticket-left-offset-90910300mm.spf"
            << "ticket template"
            << "attribute leftSideOffsetMM = \"90910300\" is not within -1000..1000";
        QTest::newRow("clubs file with a NUL in a name")
            << "clubs-nul-in-name.csv"
            << "clubs file"
            << "clubs-nul-in-name.csv cannot be read: line 1 holds a NUL byte";
        QTest::newRow("clubs file in two encodings") << "clubs-mixed-encoding.csv"
                                                     << "clubs file"
                                                     << "line 1 is UTF-8 text but line 2 is not";
        // The largest signed 32-bit number: adding one to it for a next id or a count would
        // overflow.
        QTest::newRow("event file with a run of id 2147483647")
            << "eventfile-run-id-2147483647.QVR"
            << "event file"
            << "Run id 2147483647 of stage 1 lies beyond the ids of the event's runs";
        QTest::newRow("stage import of point 1031")
            << "importstage-point-1031.QVR"
            << "stage import"
            << "Record 1: the point number 1031 is not within 1 to 1000.";
        QTest::newRow("stage import of line 10002")
            << "importstage-line-10002.QVR"
            << "stage import"
            << "Record 1: the line number 10002 is not within 1 to 9999.";
        QTest::newRow("stage import of team -999")
            << "importstage-team-minus-999.QVR"
            << "stage import"
            << "Record 1: the team number -999 is not within 1 to 999.";
        // The line break belongs to the expected piece. Messages are joined with the same
        // character, so the piece would also match across two neighbouring messages.
        QTest::newRow("control punches, NUL in the second pattern")
            << "punches-nul-in-pattern.PUN"
            << "control punches"
            << "punches-nul-in-pattern.PUN\nline 2 holds a NUL byte";
        QTest::newRow("control punches in two encodings")
            << "punches-mixed-encoding.PUN"
            << "control punches"
            << "line 1 is UTF-8 text but line 2 is not";
    }
    void damagedInputIsRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, reader);
        QFETCH(QString, told);
        // A misspelt reader name ends the row here with that name as the message, before anything
        // is run.
        const auto found = readers().find(reader);
        QVERIFY2(found != readers().end(), qPrintable(reader));
        Outcome out;
        // An exception that leaves a reader is a failure of this row and not of the whole run.
        // QFAIL returns from the method, so the checks below see a result that a reader really
        // returned.
        try {
            out = found->second(Damaged + fixture);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        } catch (...) {
            QFAIL("an exception left the reader");
        }
        const QString all = out.told.join(QLatin1Char('\n'));
        // Checked before `stored`, and the full text is printed on failure, so a failed setup
        // shows up by its own words, such as "no event" or "no server".
        QVERIFY2(all.contains(told), qPrintable(all));
        QVERIFY(!out.stored);
    }
};

// Runs with a core application and no GUI. The event loop this provides is needed by the sockets
// of the application server's row.
QTEST_GUILESS_MAIN(TestDamagedInputs)
#include "tst_damagedinputs.moc"
