/*
 * Keeps plotter definitions as raw byte images and moves them between memory, the drivers folder
 * and the editor's text. The getters and setters decode and encode single fields straight in the
 * image at the offsets below, so no second copy of a field can disagree with it. Loading, saving
 * and resetting all work on the one object behind CurrentPlotterDefinition. A load replaces it
 * only with a record that passed the checks, otherwise with the built-in definition. A save wraps
 * its image in the file's head and trailing value.
 */
#include "common/DefPrint.h"

#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "platform/FileCase.h"
#include "platform/RecordCodec.h"
#include "platform/WholeFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

using namespace RecordCodec;

namespace {

// Field offsets in the definition; strings take their capacity + 1 bytes.
constexpr size_t NameAt = 0, NameCapacity = 8;
// Each offset follows from the field before it: the length byte and 40 characters from 9 on end at
// 49, so the step starts at 50.
constexpr size_t DescriptionAt = 9, DescriptionCapacity = 40;
constexpr size_t StepAt = 50;
constexpr size_t InitAt = 80, InitCapacity = 40;
constexpr size_t CircleAngleAt = 121;
constexpr size_t BufferAt = 132, BufferCapacity = 6;
constexpr size_t ExternalDriverAt = 170, ExternalDriverCapacity = 8;
constexpr size_t PensAt = 179;
constexpr size_t DoneAt = 181, DoneCapacity = 40;
// The port number takes four bytes and the five settings one each, at 226 to 230; with 17 bytes
// for the block, the next field starts at 239.
constexpr size_t SerialAt = 222;
constexpr size_t AlwaysAt = 239;
constexpr size_t ConnectionAt = 241;
constexpr size_t DelayAt = 243;
constexpr size_t SerialControlAt = 249;
constexpr size_t RotateCommandAt = 251, RotateCommandCapacity = 6;
constexpr size_t RotateAt = 258;
constexpr size_t PenMoveAt = 259, PenMoveCapacity = 10;
constexpr size_t ForcePenMoveAt = 270;

// 23 + 328 = 351, which leaves the last two bytes of the 353-byte record for the value.
constexpr size_t FileValueAt = PlotterFileHeadSize + PlotterDefinitionSize;

// Definitions store a position in this list, not the rate, so inserting or reordering entries
// would change the meaning of files already saved.
constexpr int BaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 10400, 14400, 19200, 28800,
    38400, 56000, 57600, 115200, 128000, 256000};

TPlotterDefinition buildDefault()
{
    // Starts with every byte 0, so fields not written below read as zero or empty: no pens, no
    // delay, no external driver, no done command, no flow control.
    TPlotterDefinition d;
    const Bytes rec = bytesOf(d.Bytes);
    writeShortString(rec, NameAt, NameCapacity, QStringLiteral("DEFAULT"));
    writeShortString(
        rec, DescriptionAt, DescriptionCapacity, QStringLiteral("defined in program (HPGL) "));
    writeReal48(rec, StepAt, 0.0249);
    // Four values no field reads any more; kept so the image is the one the program always had.
    writeReal48(rec, 56, 306);
    writeReal48(rec, 62, 397);
    writeReal48(rec, 68, 10306);
    writeReal48(rec, 74, 15597);
    // Written as bytes because commands hold control codes. The dot after \x1b also ends the hex
    // escape; a hex digit in its place would be taken into it.
    writeShortBytes(rec, InitAt, InitCapacity,
        QByteArrayLiteral("\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;RO90;IP;IW;"));
    writeI16(rec, CircleAngleAt, 10);
    writeI16(rec, 123, 3);
    writeShortBytes(rec, 125, 6, QByteArrayLiteral("OA"));
    writeShortBytes(rec, BufferAt, BufferCapacity, QByteArrayLiteral("\x1b.B"));
    writeI16(rec, 139, 0);
    writeReal48(rec, 141, 10.0);
    writeI16(rec, 147, 1);
    // These four are list positions: 57600 baud, 8 data bits, no parity, one stop bit.
    writeU8(rec, SerialAt + 4, 14);
    writeU8(rec, SerialAt + 5, 5);
    writeU8(rec, SerialAt + 6, 1);
    writeU8(rec, SerialAt + 7, 1);
    writeI16(rec, AlwaysAt, 1);
    writeI16(rec, ConnectionAt, pmLPT1);
    writeShortBytes(rec, RotateCommandAt, RotateCommandCapacity, QByteArrayLiteral("RO90;"));
    return d;
}

} // namespace

int BaudRateAtPosition(int position)
{
    // Position 1 is the first entry, so 17 is the last valid one and 18 gives 0 like 0 itself.
    if (position < 1 || position > int(std::size(BaudRates))) return 0;
    return BaudRates[position - 1];
}

// The image has its full size from the start, since the getters and setters work at fixed offsets
// and never enlarge it.
TPlotterDefinition::TPlotterDefinition() : Bytes(PlotterDefinitionSize, '\0') { }

QString TPlotterDefinition::Name() const
{
    return readShortString(bytesOf(Bytes), NameAt, NameCapacity);
}

QString TPlotterDefinition::Description() const
{
    return readShortString(bytesOf(Bytes), DescriptionAt, DescriptionCapacity);
}

double TPlotterDefinition::Step() const
{
    return readReal48(bytesOf(Bytes), StepAt);
}

QByteArray TPlotterDefinition::InitCommand() const
{
    return readShortBytes(bytesOf(Bytes), InitAt, InitCapacity);
}

int TPlotterDefinition::CircleAngle() const
{
    return readI16(bytesOf(Bytes), CircleAngleAt);
}

QByteArray TPlotterDefinition::BufferCommand() const
{
    return readShortBytes(bytesOf(Bytes), BufferAt, BufferCapacity);
}

QString TPlotterDefinition::ExternalDriver() const
{
    return readShortString(bytesOf(Bytes), ExternalDriverAt, ExternalDriverCapacity);
}

int TPlotterDefinition::Pens() const
{
    return readI16(bytesOf(Bytes), PensAt);
}

QByteArray TPlotterDefinition::DoneCommand() const
{
    return readShortBytes(bytesOf(Bytes), DoneAt, DoneCapacity);
}

TSerialPortSettings TPlotterDefinition::SerialSettings() const
{
    const ConstBytes rec = bytesOf(Bytes);
    TSerialPortSettings s;
    // Port number first, as four bytes; the line settings follow as single bytes, passed on
    // without a range check. BaudRate is thus a position for BaudRateAtPosition, not a rate.
    s.PortNumber = readI32(rec, SerialAt);
    s.BaudRate = readU8(rec, SerialAt + 4);
    s.DataBits = readU8(rec, SerialAt + 5);
    s.Parity = readU8(rec, SerialAt + 6);
    s.StopBits = readU8(rec, SerialAt + 7);
    s.FlowControl = readU8(rec, SerialAt + 8);
    return s;
}

bool TPlotterDefinition::Always() const
{
    // This flag takes two bytes, while Rotate and ForcePenMove take one; in all three any nonzero
    // value counts as on.
    return readI16(bytesOf(Bytes), AlwaysAt) != 0;
}

int TPlotterDefinition::Connection() const
{
    return readI16(bytesOf(Bytes), ConnectionAt);
}

double TPlotterDefinition::Delay() const
{
    return readReal48(bytesOf(Bytes), DelayAt);
}

int TPlotterDefinition::SerialControl() const
{
    return readI16(bytesOf(Bytes), SerialControlAt);
}

QByteArray TPlotterDefinition::RotateCommand() const
{
    return readShortBytes(bytesOf(Bytes), RotateCommandAt, RotateCommandCapacity);
}

bool TPlotterDefinition::Rotate() const
{
    return readU8(bytesOf(Bytes), RotateAt) != 0;
}

QByteArray TPlotterDefinition::PenMoveCommand() const
{
    return readShortBytes(bytesOf(Bytes), PenMoveAt, PenMoveCapacity);
}

bool TPlotterDefinition::ForcePenMove() const
{
    return readU8(bytesOf(Bytes), ForcePenMoveAt) != 0;
}

void TPlotterDefinition::SetName(const QString &name)
{
    writeShortString(bytesOf(Bytes), NameAt, NameCapacity, name);
}

void TPlotterDefinition::SetDescription(const QString &text)
{
    writeShortString(bytesOf(Bytes), DescriptionAt, DescriptionCapacity, text);
}

void TPlotterDefinition::SetStep(double mm)
{
    writeReal48(bytesOf(Bytes), StepAt, mm);
}

void TPlotterDefinition::SetInitCommand(const QByteArray &command)
{
    writeShortBytes(bytesOf(Bytes), InitAt, InitCapacity, command);
}

void TPlotterDefinition::SetCircleAngle(int degrees)
{
    // The field holds 16 bits, so the caller must stay within -32768 to 32767; the same goes for
    // the pens, the connection and the serial control.
    writeI16(bytesOf(Bytes), CircleAngleAt, int16_t(degrees));
}

void TPlotterDefinition::SetBufferCommand(const QByteArray &command)
{
    writeShortBytes(bytesOf(Bytes), BufferAt, BufferCapacity, command);
}

void TPlotterDefinition::SetExternalDriver(const QString &name)
{
    writeShortString(bytesOf(Bytes), ExternalDriverAt, ExternalDriverCapacity, name);
}

void TPlotterDefinition::SetPens(int pens)
{
    writeI16(bytesOf(Bytes), PensAt, int16_t(pens));
}

void TPlotterDefinition::SetDoneCommand(const QByteArray &command)
{
    writeShortBytes(bytesOf(Bytes), DoneAt, DoneCapacity, command);
}

void TPlotterDefinition::SetSerialSettings(const TSerialPortSettings &s)
{
    // The qualified name is needed here: inside the class, plain Bytes means the member, not the
    // codec's type.
    const RecordCodec::Bytes rec = bytesOf(Bytes);
    // Must mirror SerialSettings offset by offset. Only the first 9 of the block's 17 bytes are
    // written; the other 8 keep what the file had.
    writeI32(rec, SerialAt, s.PortNumber);
    writeU8(rec, SerialAt + 4, s.BaudRate);
    writeU8(rec, SerialAt + 5, s.DataBits);
    writeU8(rec, SerialAt + 6, s.Parity);
    writeU8(rec, SerialAt + 7, s.StopBits);
    writeU8(rec, SerialAt + 8, s.FlowControl);
}

void TPlotterDefinition::SetAlways(bool on)
{
    writeI16(bytesOf(Bytes), AlwaysAt, on ? 1 : 0);
}

void TPlotterDefinition::SetConnection(int mode)
{
    writeI16(bytesOf(Bytes), ConnectionAt, int16_t(mode));
}

void TPlotterDefinition::SetDelay(double seconds)
{
    writeReal48(bytesOf(Bytes), DelayAt, seconds);
}

void TPlotterDefinition::SetSerialControl(int control)
{
    writeI16(bytesOf(Bytes), SerialControlAt, int16_t(control));
}

void TPlotterDefinition::SetRotateCommand(const QByteArray &command)
{
    writeShortBytes(bytesOf(Bytes), RotateCommandAt, RotateCommandCapacity, command);
}

void TPlotterDefinition::SetRotate(bool on)
{
    writeU8(bytesOf(Bytes), RotateAt, on ? 1 : 0);
}

void TPlotterDefinition::SetPenMoveCommand(const QByteArray &command)
{
    writeShortBytes(bytesOf(Bytes), PenMoveAt, PenMoveCapacity, command);
}

void TPlotterDefinition::SetForcePenMove(bool on)
{
    writeU8(bytesOf(Bytes), ForcePenMoveAt, on ? 1 : 0);
}

TPlotterDefinition DefaultPlotterDefinition()
{
    // Built once, at the first call; callers get copies, so changing one leaves the built-in
    // definition as it is.
    static const TPlotterDefinition builtIn = buildDefault();
    return builtIn;
}

TPlotterDefinition &CurrentPlotterDefinition()
{
    // One object for the whole program, handed out by reference: an edit through it is what
    // SavePlotterDefinition writes, and a later load or reset overwrites it.
    static TPlotterDefinition current = DefaultPlotterDefinition();
    return current;
}

void ResetPlotterDefinition()
{
    CurrentPlotterDefinition() = DefaultPlotterDefinition();
}

void LoadPlotterDefinition(const QString &name)
{
    TPlotterDefinition &current = CurrentPlotterDefinition();
    const QString base = StripExtension(name);
    // The name comes from the settings file: it may only name a file of the drivers folder.
    if (base.isEmpty() || base.contains(QLatin1Char('/'))) {
        current = DefaultPlotterDefinition();
        return;
    }
    // The lookup ignores letter case, so HP.PLT also finds a file stored as hp.plt.
    QFile file(
        ResolveNoCase(GetDriversFolder() + QLatin1Char('/') + base + QStringLiteral(".PLT")));
    // A file that doesn't open yields an empty record, so the size test below covers a missing
    // file and a short one alike. Bytes past the first 353 are not read.
    const QByteArray record
        = file.open(QIODevice::ReadOnly) ? file.read(PlotterFileSize) : QByteArray();
    if (record.size() < PlotterFileSize) {
        current = DefaultPlotterDefinition();
        return;
    }
    // Filled apart from the current definition, which therefore never holds values that fail the
    // checks below.
    TPlotterDefinition read;
    read.Bytes = record.mid(PlotterFileHeadSize, PlotterDefinitionSize);
    read.Value = readU16(bytesOf(record), FileValueAt);
    const double step = read.Step();
    const double delay = read.Delay();
    // Written so that NaN fails too.
    if (!(step > 0) || !(delay >= 0 && delay <= 1)) {
        current = DefaultPlotterDefinition();
        return;
    }
    current = read;
}

QString PlotterFileBaseName(const QString &name)
{
    QString base = name;
    // Backslashes become slashes first, so one search finds the last separator of either kind:
    // C:\plot\hp.plt gives hp. Without a separator lastIndexOf returns -1, and the + 1 keeps the
    // whole name.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    return StripExtension(base).trimmed();
}

QByteArray PlotterFileRecord(const TPlotterDefinition &definition)
{
    // Bytes is public and may have been given another length; cutting and then padding makes it
    // exactly 328 bytes, which the value's offset relies on.
    QByteArray image = definition.Bytes.left(PlotterDefinitionSize);
    image.resize(PlotterDefinitionSize, '\0');
    QByteArray record = QByteArray(PlotterFileHeadSize, '\0') + image + QByteArray(2, '\0');
    const Bytes rec = bytesOf(record);
    // The number takes bytes 0 and 1, and the title its length byte and 20 characters from 2 on: 2
    // + 21 = 23, the size of the head.
    writeI16(rec, 0, 102);
    writeShortString(rec, 2, 20, QStringLiteral("Define plotter file"));
    writeU16(rec, FileValueAt, definition.Value);
    return record;
}

bool SavePlotterDefinition(const QString &name)
{
    // The name only chooses the file; the name stored inside the definition is not changed to
    // match.
    const QString base = PlotterFileBaseName(name);
    const QString folder = GetDriversFolder();
    // With an empty folder the path would start at the root directory, so nothing is written then.
    if (base.isEmpty() || base == QLatin1String("..") || folder.isEmpty()) return false;
    WholeFile file(ResolveNoCase(folder + QLatin1Char('/') + base + QStringLiteral(".PLT")));
    if (!file.open()) return false;
    file.write(PlotterFileRecord(CurrentPlotterDefinition()));
    return file.finish();
}

QString CodesToText(const QByteArray &command)
{
    QStringList codes;
    // The cast matters where char is signed: byte 200 would otherwise come out as -56. The bytes
    // of ESC . B give "27 46 66".
    for (const char c : command)
        codes.append(QString::number(uint8_t(c)));
    return codes.join(QLatin1Char(' '));
}

QByteArray TextToCodes(const QString &text, bool *ok)
{
    // Collects digits into a number and adds a byte when the run ends: "27, 46" gives the bytes 27
    // and 46, while "27 300 66" gives 27 alone with ok false.
    if (ok) *ok = true;
    QByteArray command;
    int code = -1; // -1: not inside a run
    // Without an open run there is nothing to add, so several separators in a row produce no extra
    // byte. False tells the loop to stop.
    auto endRun = [&]() {
        if (code < 0) return true;
        if (code > 255) {
            if (ok) *ok = false;
            return false;
        }
        command.append(char(code));
        code = -1;
        return true;
    };
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            // Capped so that a long run cannot overflow; anything above 255 is refused anyway.
            code = qMin((code < 0 ? 0 : code) * 10 + (ch.unicode() - '0'), 1000);
        } else if (!endRun()) {
            return command;
        }
    }
    // A text that ends in a digit has no separator to close its last run. The result can be
    // ignored: a code too large has already set ok and was not added.
    endRun();
    return command;
}
