#pragma once
// Plotter definitions: the built-in "DEFAULT" and the ".PLT" files of the drivers folder.
//
// A ".PLT" file holds one record of 353 bytes: a 23-byte head (the number 102 and the title
// "Define plotter file"), the 328-byte definition, and a 16-bit value kept with it. The
// definition is kept as its byte image, so every byte of a file that was read, the unused
// ones and those past a string's length included, stays as it was; the getters read its
// fields at their offsets (little-endian, length-prefixed strings, 6-byte reals). Commands
// are device bytes, never converted through the code page.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

inline constexpr int PlotterDefinitionSize = 328;
inline constexpr int PlotterFileSize = 353;
// Where the definition begins in the file.
inline constexpr int PlotterFileHeadSize = 23;

// How the plotter is reached (the definition's "Connection").
enum TPlotterPortMode : int16_t { pmLPT1 = 0, pmFile = 1, pmCOM1 = 2, pmCOM2 = 3 };

// The 17-byte serial settings of a definition. The four line settings are 1-based positions
// in the lists of the serial settings dialog; 0 (or a value past the list) means the default.
struct TSerialPortSettings
{
    int32_t PortNumber = 0; // stored only: the connection chooses the port
    uint8_t BaudRate = 0; // 110, 300, 600, 1200, 2400, 4800, 9600, 10400, 14400, 19200, ...
    uint8_t DataBits = 0; // 4, 5, 6, 7, 8
    uint8_t Parity = 0; // 1 none, 2 odd, 3 even
    uint8_t StopBits = 0; // 1 one, 2 one and a half, 3 two
    uint8_t FlowControl = 0; // 0 none, 1 DTR/DSR handshake, 2 buffer query before each block
};

// The rate at a 1-based position of the baud list (14 is 57600); 0 when there is none.
int BaudRateAtPosition(int position);

class TPlotterDefinition
{
public:
    // Every byte 0.
    TPlotterDefinition();

    QByteArray Bytes; // PlotterDefinitionSize bytes
    uint16_t Value = 0; // carried with the definition, not used

    QString Name() const;
    QString Description() const;
    double Step() const; // mm per plotter unit
    QByteArray InitCommand() const;
    int CircleAngle() const; // degrees
    QByteArray BufferCommand() const; // empty: no buffer query
    QString ExternalDriver() const; // the output file name of the connection "File"
    int Pens() const;
    QByteArray DoneCommand() const;
    TSerialPortSettings SerialSettings() const;
    bool Always() const; // the init command before every plot, not only the first
    int Connection() const; // TPlotterPortMode
    double Delay() const; // seconds
    int SerialControl() const;
    QByteArray RotateCommand() const;
    bool Rotate() const;
    QByteArray PenMoveCommand() const;
    bool ForcePenMove() const;

    // Texts and commands longer than their field are cut to it.
    void SetName(const QString &name); // 8
    void SetDescription(const QString &text); // 40
    void SetStep(double mm);
    void SetInitCommand(const QByteArray &command); // 40
    void SetCircleAngle(int degrees);
    void SetBufferCommand(const QByteArray &command); // 6
    void SetExternalDriver(const QString &name); // 8
    void SetPens(int pens);
    void SetDoneCommand(const QByteArray &command); // 40
    void SetSerialSettings(const TSerialPortSettings &settings);
    void SetAlways(bool on);
    void SetConnection(int mode);
    void SetDelay(double seconds);
    void SetSerialControl(int control);
    void SetRotateCommand(const QByteArray &command); // 6
    void SetRotate(bool on);
    void SetPenMoveCommand(const QByteArray &command); // 10
    void SetForcePenMove(bool on);
};

TPlotterDefinition DefaultPlotterDefinition();

// The definition in use: "DEFAULT" until LoadPlotterDefinition reads a file.
TPlotterDefinition &CurrentPlotterDefinition();
// Back to "DEFAULT" (for tests).
void ResetPlotterDefinition();

// Makes the definition of the file name + ".PLT" in the drivers folder current (any
// extension of the name is dropped; letter case is ignored). A file that is missing, shorter
// than one record or unreadable, one whose step is not above 0 or whose delay lies outside 0
// to 1 s (the plotter output would divide by the one and wait on the other), and a name that
// holds a folder, make "DEFAULT" current instead. Nothing is reported.
void LoadPlotterDefinition(const QString &name);

// The file name, without ".PLT", under which a typed definition name is saved: only its last
// path component (either slash) and without extension, so a save never leaves the drivers
// folder. Empty when nothing is left.
QString PlotterFileBaseName(const QString &name);

// The 353-byte file record of a definition and its carried value.
QByteArray PlotterFileRecord(const TPlotterDefinition &definition);

// Writes the current definition to PlotterFileBaseName(name) + ".PLT" in the drivers folder
// (an existing file of that name in another letter case is replaced). The file is replaced
// whole or not at all. False when the name is empty or the file could not be written.
bool SavePlotterDefinition(const QString &name);

// The editor's text of a command: the decimal code of each byte, separated by single spaces.
QString CodesToText(const QByteArray &command);
// The command of an editor text: each run of decimal digits is the code of one byte; anything
// else only ends a run. A code above 255 does not fit a byte: `ok` is then false and the
// result holds the codes before it.
QByteArray TextToCodes(const QString &text, bool *ok = nullptr);
