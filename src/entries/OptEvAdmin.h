#pragma once
// The rules of the event-administration options apart from their window: the readout-station
// and ticket-printer ports and their collision, the import column layouts (".IEF" files in the
// formats folder) with their presets, and the options the dialog edits, taken from the event
// settings and put back on OK.

#include "data/EventSettings.h"
#include "data/RecordFields.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// Items of the ticket printer's port list.
inline constexpr int PrinterPortOther = 5;
inline constexpr int PrinterPortLpt1 = 6;
inline constexpr int PrinterWindows = 0;

// The port name an item of a station's port list stands for ("COM1".."COM8").
QString StationPortName(int item);
// The port name an item of the ticket printer's port list stands for; "other" is the typed name.
QString PrinterPortName(int item, const QString &otherName);
// The device a port name reaches: "COMn" and "LPT1" (also written "\\.\COMn") through the
// serial-port settings, or `chosen`[n] for a COMn whose device was chosen and is not written
// yet; anything else taken as a device path.
QString PortDevice(const QString &portName, const QHash<int, QString> &chosen = {});

// Whether the two stations share a device, or a ticket printer (other than the system printer)
// shares one with either station. Devices are compared, not list positions; `chosen` as for
// PortDevice.
bool PortsCollide(int station1Item, int station2Item, int printer, int printerPortItem,
    const QString &otherName, const QHash<int, QString> &chosen = {});

using TImportColumns = TArray1<TColumnSpan, 14>;

// The layout name of a typed text: a plain file name (any folder part dropped), without the
// ".IEF" extension, at most 15 characters; empty when nothing usable is left.
QString ImportLayoutName(const QString &typed);
// The layout file of a name inside the formats folder; empty when the name is not usable.
QString ImportLayoutFileName(const QString &typed);
// The layout names of the formats folder (created when missing), sorted.
QStringList ImportLayoutNames();
// False, with nothing changed, when the layout file does not exist. A missing key reads 0.
bool LoadImportLayout(const QString &name, TImportColumns &columns);
// Creates or overwrites the layout file; false when the name is not usable or the file cannot
// be written.
bool SaveImportLayout(const QString &name, const TImportColumns &columns);

enum TImportPreset { ipRegistration, ipEntry, ipRanking, ipResults, ipOE2000, ipFull };
// Sets the positions the preset lists and leaves the others as they are.
void ApplyImportPreset(TImportPreset preset, TImportColumns &columns);

// What the dialog edits, as its controls hold it.
struct TEventAdminOptions
{
    uint8_t ElectronicPunching = 0;
    uint8_t TicketPrinter = 0;
    uint8_t TicketPrinterPort = 0; // list item
    QString TicketPortName;
    // The devices chosen for COM ports in the dialog, written only on OK.
    QHash<int, QString> ChosenDevices;
    bool QueueRecalc = false;
    int StartGroupCount = 3;
    int SplitColumns = 16;
    int StartNoType = 0;
    int StartNoLength = 8;
    int FeeCount = 0;
    TArray1<QString, 10> FeeNames;
    TArray1<double, 10> FeeAmounts;
    uint8_t TimeFeeMode = 0;
    double EarlyEntry = 0;
    double NormalEntry = 0;
    double LateEntry = 0;
    double InPlaceEntry = 0;
    uint8_t EntryFeeStages = 0;
    uint8_t CardFeeMode = 0;
    uint8_t CardFeeStages = 0;
    double CardRentFee = 0;
    int32_t VisibleColumns = 0;
    TImportColumns ImportColumns;
    QString ImportFormatName;
    QString ExportFormatName;
    int StationPortItem1 = 0; // list items, COM1 = 0
    int StationPortItem2 = 0;
    uint8_t StationBaud1 = 0;
    uint8_t StationBaud2 = 0;
    QString BackupDrive;
    bool ReadStartTime = false;
    bool ReadFinishTime = false;
    bool CheckCheckTime = false;
    bool CheckStartTime = false;
    int CheckMinutes = 0;
    int StartMinutes = 0;
    uint8_t ECardAction = 0;
    int TimeOutTenths = 35; // program option SITimeOutPage
};

// The options as the event settings and program options hold them. The stored import layout is
// read first and the event's own positions take precedence.
TEventAdminOptions LoadEventAdminOptions();
// Refuses a port collision with an error; false then, and nothing is changed.
bool CheckEventAdminPorts(const TEventAdminOptions &options);
// Puts the options back into the event settings and the program options, and saves those.
void ApplyEventAdminOptions(const TEventAdminOptions &options);
