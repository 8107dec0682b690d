#pragma once
// The application options dialog: folders, backup and last-file behaviour, report margins and
// fonts, the font of the description symbols, the language, the country of new clubs, the
// map-editing sensitivity, the grid and window fonts and the data-entry options. The controls
// are copied back on OK only, except the grid and window fonts, which apply at once. The four
// lengths of names and codes go into the open event too, which then counts as changed.
//
// The main window owns the dialog and hands it its language refresh and its coordinate label.

#include "common/ui/KBXForms.h"

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMySpinEdit;

// The font dialog of the font buttons: true, with the chosen font in `font`, on OK. Tests
// install their own; nullptr restores the platform's dialog.
using TFontChooser = std::function<bool(QFont &font, QWidget *parent)>;
void SetFontChooser(TFontChooser chooser);

class TFOptApp : public TKBXForm
{
    Q_OBJECT
public:
    // `applyLanguage` runs on OK after the language is stored; `coordinateLabel` is shown or
    // hidden with the option that shows co-ordinates. Either may be empty.
    TFOptApp(QWidget *parent, std::function<void()> applyLanguage, QWidget *coordinateLabel);

    void BitBtn1Click();
    void btFontClick();
    void btFontArialClick();
    void btFontCourierClick();
    void btFontGridClick();
    void btFontScreenClick();
    // The folder buttons; `edit` is the edit the button belongs to.
    void SelectDirClick(QLineEdit *edit, const QString &title);

    QTabWidget *PageControl1;
    QWidget *tbData;
    QWidget *tbReports;
    QWidget *tbLanguage;
    QWidget *tbEditor;
    QWidget *tbOther;

    QCheckBox *chbCreateBackup;
    QCheckBox *chbLoadLastFile;
    QLabel *lbDefaultDir;
    QLineEdit *edDirDat;
    QPushButton *btSelectDataDir;
    QLineEdit *edDirMap;
    QPushButton *btSelectMapDir;
    QLineEdit *edDirImport;
    QPushButton *btSelectImportDir;
    QCheckBox *chbSaveImport;
    QLineEdit *edDirExport;
    QPushButton *btSelectExportDir;
    QCheckBox *chbSaveExport;
    QLineEdit *edDirImage;
    QPushButton *btSelectImageDir;
    QLineEdit *edDirReport;
    QPushButton *btSelectReportDir;
    QLabel *lbDefaultWorkDir;

    TMySpinEdit *seLeftMargin;
    TMySpinEdit *seRightMargin;
    QPushButton *btFontArial;
    QLineEdit *edFontArial;
    QPushButton *btFontCourier;
    QLineEdit *edFontCourier;
    QCheckBox *chbPictFont;
    QPushButton *btFont;
    QLineEdit *edPiktFont;
    QRadioButton *rbVector;
    QRadioButton *rbRaster;

    QListWidget *ListBox1;
    QLineEdit *edCountry;

    QCheckBox *chbShowCoor;
    TMySpinEdit *seDistance;
    TMySpinEdit *seSmooth;

    QPushButton *btFontGrid;
    QLineEdit *edFontGrid;
    QPushButton *btFontScreen;
    QLineEdit *edFontScreen;
    QCheckBox *chbCopyClass;
    QCheckBox *chbCopyClub;
    TMySpinEdit *seClasslength;
    TMySpinEdit *seClubLength;
    TMySpinEdit *seNatCodeLength;
    QCheckBox *chbNatCodeNumeric;
    TMySpinEdit *seNameLength;
    QCheckBox *chbMultiCardUsage;
    QRadioButton *rbSearchClub;
    QRadioButton *rbSearchCard;

    QDialogButtonBox *Buttons;

    // The language index when the dialog opened.
    int OpenedLanguage = 0;

private:
    void buildDataPage();
    void buildReportsPage();
    void buildLanguagePage();
    void buildEditorPage();
    void buildOtherPage();
    void loadControls();
    // The face name of a font chosen starting from `font`; empty when cancelled.
    QString chooseFaceName(const QString &face);

    std::function<void()> FApplyLanguage;
    QWidget *FCoordinateLabel;
};
