#include "common/DefPrint.h"

#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "platform/FileCase.h"
#include "platform/RecordCodec.h"

#include <QtCore/QFile>

using namespace RecordCodec;

namespace {

// Field offsets in the definition; strings take their capacity + 1 bytes.
constexpr size_t NameAt = 0, NameCapacity = 8;
constexpr size_t DescriptionAt = 9, DescriptionCapacity = 40;
constexpr size_t StepAt = 50;
constexpr size_t InitAt = 80, InitCapacity = 40;
constexpr size_t CircleAngleAt = 121;
constexpr size_t BufferAt = 132, BufferCapacity = 6;
constexpr size_t ExternalDriverAt = 170, ExternalDriverCapacity = 8;
constexpr size_t PensAt = 179;
constexpr size_t DoneAt = 181, DoneCapacity = 40;
constexpr size_t SerialAt = 222;
constexpr size_t AlwaysAt = 239;
constexpr size_t ConnectionAt = 241;
constexpr size_t DelayAt = 243;
constexpr size_t SerialControlAt = 249;
constexpr size_t RotateCommandAt = 251, RotateCommandCapacity = 6;
constexpr size_t RotateAt = 258;
constexpr size_t PenMoveAt = 259, PenMoveCapacity = 10;
constexpr size_t ForcePenMoveAt = 270;

constexpr size_t FileValueAt = PlotterFileHeadSize + PlotterDefinitionSize;

constexpr int BaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 10400, 14400, 19200, 28800,
    38400, 56000, 57600, 115200, 128000, 256000};

TPlotterDefinition buildDefault()
{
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
    writeShortBytes(rec, InitAt, InitCapacity,
        QByteArrayLiteral("\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;RO90;IP;IW;"));
    writeI16(rec, CircleAngleAt, 10);
    writeI16(rec, 123, 3);
    writeShortBytes(rec, 125, 6, QByteArrayLiteral("OA"));
    writeShortBytes(rec, BufferAt, BufferCapacity, QByteArrayLiteral("\x1b.B"));
    writeI16(rec, 139, 0);
    writeReal48(rec, 141, 10.0);
    writeI16(rec, 147, 1);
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
    if (position < 1 || position > int(std::size(BaudRates))) return 0;
    return BaudRates[position - 1];
}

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

TPlotterDefinition DefaultPlotterDefinition()
{
    static const TPlotterDefinition builtIn = buildDefault();
    return builtIn;
}

TPlotterDefinition &CurrentPlotterDefinition()
{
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
    QFile file(
        ResolveNoCase(GetDriversFolder() + QLatin1Char('/') + base + QStringLiteral(".PLT")));
    const QByteArray record
        = file.open(QIODevice::ReadOnly) ? file.read(PlotterFileSize) : QByteArray();
    if (record.size() < PlotterFileSize) {
        current = DefaultPlotterDefinition();
        return;
    }
    current.Bytes = record.mid(PlotterFileHeadSize, PlotterDefinitionSize);
    current.Value = readU16(bytesOf(record), FileValueAt);
}
