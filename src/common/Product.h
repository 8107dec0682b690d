#pragma once
// The product identity: the names, version and file conventions that label the whole
// program. Fixed at compile time; nothing changes them at run time.

#include <QtCore/QString>
#include <cstdint>

namespace Product {

inline const QString BaseName = QStringLiteral("TRKNTEAM");
inline const QString SettingsFileName = QStringLiteral("trkn.ini");
inline const QString StartTemplate = QStringLiteral("Templates/TRKN-start.ini");
inline const QString Title = QStringLiteral("Trelkin");
inline const QString HomePageKey = QStringLiteral("_TRKNHomePage");
inline const QString UpdatePageKey = QStringLiteral("_TRKNUpdatePage");
inline const QString DataPageKey = QStringLiteral("_PrgDataPage");
inline const QString BuiltInHomePage = QStringLiteral("www.trelkin.org");

inline constexpr bool UseLangTable = true;
inline constexpr bool MessagesEnabled = true;
inline constexpr bool DatabaseAllowed = true;
inline constexpr bool UseHtmlHelp = true;

enum ReleaseStageKind : uint8_t { rsTest = 0, rsAlpha = 1, rsBeta = 2, rsRelease = 3 };
inline constexpr uint8_t ReleaseStage = rsBeta;

inline constexpr int16_t ProgramVersion = 1190;
// The version number / 100 with two decimals, then the build suffix.
inline const QString VersionText = QStringLiteral("11.90.09");
inline const QString CaptionVersionText = VersionText;
inline const QString ReleaseLabel = QStringLiteral("RELE ") + VersionText;
inline const QString YearText = QStringLiteral("2011");

inline constexpr int16_t OldestDataVersion = 600;
inline constexpr int16_t ConvertBelowVersion = 650;
inline constexpr uint8_t DataFormatGeneration = 2;

inline const QString EventFileExt = QStringLiteral(".QVR");
inline const QString BackupExt = QStringLiteral(".~VR");
inline const QString WorkFileStem = QStringLiteral(".$Q");
inline const QString EventFileFilter = QStringLiteral("Trelkin (*.qvr)");
inline const QString DataFolderName = QStringLiteral("DATA");

} // namespace Product
