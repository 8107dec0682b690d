/*
 * Moves the event administration options between the shared EventSettingsBuf and an editable
 * TEventAdminOptions, and handles import column layouts kept as ini files. LoadEventAdminOptions
 * fills the copy, CheckEventAdminPorts tests its ports, and ApplyEventAdminOptions writes it back,
 * fitting many values to the stored fields and mirroring the station settings into TrknConfig.
 * Applying makes no port check itself, so the check has to come before it. Layouts pass through
 * TImportColumns: a file or a preset fills it, and it reaches the event with the other options.
 */
#include "entries/OptEvAdmin.h"

#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "platform/FileCase.h"
#include "platform/MyIniFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const QString LayoutSection = QStringLiteral("Columns");
const QString LayoutExt = QStringLiteral(".IEF");

// The layout keys in the order of TImportColumn.
const char *const LayoutKeys[14] = {"Class", "Name", "Club", "Reg", "Lic", "StartTime", "Result",
    "ECard", "StartNum", "StartSeq", "Ranking", "RankPoints", "WREid", "Country"};

// The same device also when one name is a link to the other.
QString canonicalDevice(const QString &device)
{
    // canonicalFilePath is empty for a path that doesn't exist. The name itself then serves, so
    // that two different absent devices don't compare equal.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

uint8_t byteOf(int value)
{
    // A plain cast would wrap, turning 300 into 44; clamping gives 255, and a negative value gives
    // 0.
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

// ---- Ports

QString StationPortName(int item)
{
    return ComPortName(item + 1);
}

QString PrinterPortName(int item, const QString &otherName)
{
    if (item == PrinterPortOther) return otherName.trimmed();
    if (item == PrinterPortLpt1) return QStringLiteral("LPT1");
    return ComPortName(item + 1);
}

QString PortDevice(const QString &portName, const QHash<int, QString> &chosen)
{
    QString name = portName.trimmed();
    // The Windows form of a port name, as old events keep it.
    if (name.startsWith(QStringLiteral("\\\\.\\"))) name = name.mid(4);
    // Takes COM with one to three digits in any letter case, so com7 gives 7. A name that doesn't
    // fit, such as COM1234, is returned unchanged as the device.
    static const QRegularExpression com(
        QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(name);
    if (match.hasMatch()) {
        const int n = match.captured(1).toInt();
        // A device in chosen takes precedence over the one ComPortDevice gives for the number, so
        // a caller can test a choice without storing it first.
        const auto it = chosen.constFind(n);
        return it != chosen.cend() ? *it : ComPortDevice(n);
    }
    if (name.compare(QStringLiteral("LPT1"), Qt::CaseInsensitive) == 0) return LptPortDevice();
    return name;
}

bool PortsCollide(int station1Item, int station2Item, int printer, int printerPortItem,
    const QString &otherName, const QHash<int, QString> &chosen)
{
    // Ports are compared as devices, not as names, since two COM numbers can lead to the same
    // device.
    const QString station1 = canonicalDevice(PortDevice(StationPortName(station1Item), chosen));
    const QString station2 = canonicalDevice(PortDevice(StationPortName(station2Item), chosen));
    if (station1 == station2) return true;
    // The Windows printer has no port to compare, so only the two stations can clash.
    if (printer == PrinterWindows) return false;
    const QString ticket
        = canonicalDevice(PortDevice(PrinterPortName(printerPortItem, otherName), chosen));
    return ticket == station1 || ticket == station2;
}

// ---- Import layouts

QString ImportLayoutName(const QString &typed)
{
    QString name = typed.trimmed();
    // Both kinds of slash count as separators, so forms\club.ief and forms/club.ief both end as
    // club.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the last part: a typed folder never takes the file out of the formats folder.
    name = name.section(QLatin1Char('/'), -1).trimmed();
    // The extension goes before the cut, so its four characters don't use up the 15. The cut can
    // leave a blank at the end, hence the second trim.
    if (name.endsWith(LayoutExt, Qt::CaseInsensitive)) name.chop(LayoutExt.size());
    name = name.left(15).trimmed();
    // These would name a folder, not a layout. The empty result makes ImportLayoutFileName return
    // an empty path, on which loading and saving return false.
    if (name == QStringLiteral(".") || name == QStringLiteral("..")) return QString();
    return name;
}

QString ImportLayoutFileName(const QString &typed)
{
    const QString name = ImportLayoutName(typed);
    if (name.isEmpty()) return QString();
    return ResolveNoCase(GetFormatsFolder() + QLatin1Char('/') + name + LayoutExt);
}

QStringList ImportLayoutNames()
{
    const QString folder = GetFormatsFolder();
    QDir().mkpath(folder);
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().endsWith(LayoutExt, Qt::CaseInsensitive))
            names << file.fileName().chopped(LayoutExt.size());
    }
    return names;
}

bool LoadImportLayout(const QString &name, TImportColumns &columns)
{
    const QString fileName = ImportLayoutFileName(name);
    // columns isn't touched on this return, so the caller keeps its former spans.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return false;
    const TMyIniFile ini(fileName);
    // The columns count from 1 and LayoutKeys from 0. Each field has two entries, such as Class0
    // for the begin and Class1 for the end. A missing entry reads as 0, so loading replaces all 14
    // spans.
    for (int i = 1; i <= 14; ++i) {
        const QString key = QString::fromLatin1(LayoutKeys[i - 1]);
        columns[i].Begin = byteOf(ini.ReadInteger(LayoutSection, key + QLatin1Char('0'), 0));
        columns[i].End = byteOf(ini.ReadInteger(LayoutSection, key + QLatin1Char('1'), 0));
    }
    return true;
}

bool SaveImportLayout(const QString &name, const TImportColumns &columns)
{
    const QString fileName = ImportLayoutFileName(name);
    if (fileName.isEmpty()) return false;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TMyIniFile ini(fileName);
    // The loop below writes the entries of all 14 fields again, so erasing first only drops other
    // keys left in the section.
    ini.EraseSection(LayoutSection);
    for (int i = 1; i <= 14; ++i) {
        const QString key = QString::fromLatin1(LayoutKeys[i - 1]);
        ini.WriteInteger(LayoutSection, key + QLatin1Char('0'), columns[i].Begin);
        ini.WriteInteger(LayoutSection, key + QLatin1Char('1'), columns[i].End);
    }
    return ini.UpdateFile();
}

void ApplyImportPreset(TImportPreset preset, TImportColumns &columns)
{
    // Columns of the table, in this order; -1 leaves a field as it is.
    static const TImportColumn order[12] = {icClass, icName, icClub, icRegistration, icLicence,
        icStartTime, icStartSequence, icStartNumber, icResult, icECard, icRanking, icRankingPoints};
    static const int presets[6][12][2] = {
        // Registration
        {{0, 0}, {22, 50}, {3, 5}, {6, 9}, {73, 73}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {88, 93},
            {0, 0}, {-1, -1}},
        // e-entry
        {{9, 18}, {31, 55}, {1, 3}, {4, 7}, {57, 57}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 29},
            {0, 0}, {0, 0}},
        // Ranking
        {{0, 0}, {8, 32}, {1, 3}, {4, 7}, {33, 33}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {46, 51},
            {35, 38}, {40, 44}},
        // Results
        {{1, 10}, {11, 35}, {36, 38}, {39, 42}, {43, 43}, {0, 0}, {0, 0}, {0, 0}, {44, 49}, {0, 0},
            {0, 0}, {0, 0}},
        // OE2000
        {{124, 129}, {19, 49}, {11, 13}, {14, 17}, {18, 18}, {51, 53}, {0, 0}, {1, 5}, {0, 0},
            {6, 10}, {0, 0}, {0, 0}},
        // Full
        {{1, 10}, {11, 35}, {36, 38}, {39, 42}, {44, 44}, {65, 70}, {0, 0}, {58, 63}, {0, 0},
            {51, 56}, {46, 49}, {0, 0}},
    };
    for (int i = 0; i < 12; ++i) {
        // preset indexes the rows directly, so their order must follow the values of
        // TImportPreset. The Results row, for example, sets the name to columns 11 to 35.
        const int *span = presets[preset][i];
        // A span of 0, 0 is written like a real one and clears the field, unlike -1. Fields that
        // order doesn't list keep their spans under every preset.
        if (span[0] < 0) continue;
        columns[order[i]].Begin = uint8_t(span[0]);
        columns[order[i]].End = uint8_t(span[1]);
    }
}

// ---- The options

TEventAdminOptions LoadEventAdminOptions()
{
    const TEventSettings &s = EventSettingsBuf;
    TEventAdminOptions o;
    o.ElectronicPunching = s.ElectronicPunching;
    o.TicketPrinter = s.TicketPrinter;
    o.TicketPrinterPort = s.TicketPrinterPort;
    o.TicketPortName = s.TicketPortName;
    o.QueueRecalc = s.QueueRecalc != 0;
    o.StartGroupCount = s.StartGroupCount;
    o.SplitColumns = s.SplitColumns;
    o.StartNoType = s.StartNoType;
    o.StartNoLength = s.StartNoLength;
    o.FeeCount = s.FeeCount;
    for (int i = 1; i <= 10; ++i) {
        o.FeeNames[i] = s.FeeNames[i];
        o.FeeAmounts[i] = s.FeeAmounts[i];
    }
    o.TimeFeeMode = s.TimeFeeMode;
    o.EarlyEntry = s.EarlyEntry;
    o.NormalEntry = s.NormalEntry;
    o.LateEntry = s.LateEntry;
    o.InPlaceEntry = s.InPlaceEntry;
    o.EntryFeeStages = s.EntryFeeStages;
    o.CardFeeMode = s.CardFeeMode;
    o.CardFeeStages = s.CardFeeStages;
    o.CardRentFee = s.CardRentFee;
    o.VisibleColumns = s.VisibleColumns;
    // The stored layout would be read here only to be overwritten: the event's positions win.
    o.ImportColumns = s.ImportColumns;
    o.ImportFormatName = s.ImportFormatName;
    o.ExportFormatName = s.ExportFormatName;
    // Stored ports are limited to 1 to 8 and items run from 0 to 7: port 3 gives item 2, and a
    // stored 0 is raised to 1 and gives item 0. ApplyEventAdminOptions adds the 1 again.
    o.StationPortItem1 = std::clamp(int(s.StationPort1), 1, 8) - 1;
    o.StationPortItem2 = std::clamp(int(s.StationPort2), 1, 8) - 1;
    o.StationBaud1 = s.StationBaud1;
    o.StationBaud2 = s.StationBaud2;
    o.BackupDrive = s.BackupDrive;
    o.ReadStartTime = s.ReadStartTime != 0;
    o.ReadFinishTime = s.ReadFinishTime != 0;
    o.CheckCheckTime = s.CheckCheckTime != 0;
    o.CheckStartTime = s.CheckStartTime != 0;
    o.CheckMinutes = s.CheckMinutes;
    o.StartMinutes = s.StartMinutes;
    o.ECardAction = s.ECardAction;
    // The timeout comes from TrknConfig, not from the event settings, and ApplyEventAdminOptions
    // puts it back there.
    o.TimeOutTenths = TrknConfig.SITimeOutPage;
    return o;
}

bool CheckEventAdminPorts(const TEventAdminOptions &o)
{
    if (!PortsCollide(o.StationPortItem1, o.StationPortItem2, o.TicketPrinter, o.TicketPrinterPort,
            o.TicketPortName, o.ChosenDevices))
        return true;
    MyMessageDlg(QString(), LangText("Kolize portů", "Port colision"), mtError, mbOK, 0);
    return false;
}

void ApplyEventAdminOptions(const TEventAdminOptions &o)
{
    TEventSettings &s = EventSettingsBuf;
    // Set on each call, even if no option differs from the stored one.
    DataChanged = true;
    s.ImportColumns = o.ImportColumns;
    // The same length to which ImportLayoutName cuts a layout name.
    s.ImportFormatName = o.ImportFormatName.left(15);
    s.ExportFormatName = o.ExportFormatName.left(15);
    s.ElectronicPunching = o.ElectronicPunching;
    s.StartGroupCount = byteOf(o.StartGroupCount);
    s.StartNoType = int16_t(o.StartNoType);
    s.StartNoLength = byteOf(o.StartNoLength);
    s.TicketPrinter = o.TicketPrinter;
    s.TicketPortName = o.TicketPortName.left(10);
    s.TicketPrinterPort = o.TicketPrinterPort;
    s.QueueRecalc = o.QueueRecalc ? 1 : 0;
    s.SplitColumns = byteOf(o.SplitColumns);
    s.StationPort1 = byteOf(o.StationPortItem1 + 1);
    // TrknConfig takes the stored byte, after limiting, so that both hold the same port.
    TrknConfig.SIPortStation1 = s.StationPort1;
    s.StationPort2 = byteOf(o.StationPortItem2 + 1);
    TrknConfig.SIPortStation2 = s.StationPort2;
    s.StationBaud1 = o.StationBaud1;
    TrknConfig.SIBaudRateStation1 = s.StationBaud1;
    s.StationBaud2 = o.StationBaud2;
    TrknConfig.SIBaudRateStation2 = s.StationBaud2;
    // Keeps the first character that isn't blank, so "D:" becomes "D".
    s.BackupDrive = o.BackupDrive.trimmed().left(1);
    TrknConfig.SITimeOutPage = o.TimeOutTenths;
    s.ReadStartTime = o.ReadStartTime ? 1 : 0;
    s.ReadFinishTime = o.ReadFinishTime ? 1 : 0;
    s.CheckCheckTime = o.CheckCheckTime ? 1 : 0;
    s.CheckStartTime = o.CheckStartTime ? 1 : 0;
    s.CheckMinutes = byteOf(o.CheckMinutes);
    s.StartMinutes = byteOf(o.StartMinutes);
    s.ECardAction = o.ECardAction;
    s.FeeCount = byteOf(o.FeeCount);
    // All ten fees are stored, whatever FeeCount says, so those beyond the count keep their names
    // and amounts.
    for (int i = 1; i <= 10; ++i) {
        s.FeeNames[i] = o.FeeNames[i].left(20);
        s.FeeAmounts[i] = float(o.FeeAmounts[i]);
    }
    s.TimeFeeMode = o.TimeFeeMode;
    s.EarlyEntry = float(o.EarlyEntry);
    s.NormalEntry = float(o.NormalEntry);
    s.LateEntry = float(o.LateEntry);
    s.InPlaceEntry = float(o.InPlaceEntry);
    s.EntryFeeStages = o.EntryFeeStages;
    s.CardFeeMode = o.CardFeeMode;
    s.CardFeeStages = o.CardFeeStages;
    s.CardRentFee = float(o.CardRentFee);
    s.VisibleColumns = o.VisibleColumns;
    // Comes last, when the TrknConfig fields set above have their new values.
    SaveProgramOptions();
}
