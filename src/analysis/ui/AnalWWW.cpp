/*
 * Shows a modal window that collects the choices for a web export and runs the export from it. The
 * constructor builds the widgets and ties their clicks to the methods. The widgets are the only
 * store of the choices: btExportClick reads them afresh through Options, passes them with MapForm
 * to ExportAnalysisForWeb, and uses the returned folder to offer the start page. Exporting does
 * not close the window, so several exports can follow one another until it is dismissed.
 */
#include "analysis/ui/AnalWWW.h"

#include "analysis/AnalysisTable.h"
#include "analysis/WebAnimation.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NamedWidgets.h"
#include "maps/ui/Map_form.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFAnalWWW::TFAnalWWW(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalWWW"));
    setWindowTitle(DesignText("Export pro Kinovex", "Export for Kinovex"));

    auto *animation = new QGroupBox(DesignText("Animace", "Animation"), this);
    animation->setObjectName(QStringLiteral("GroupBox1"));
    chbApplet = NamedCheckBox(animation, "chbApplet", DesignText("Animace", "Animation"), true);
    chbConnections = NamedCheckBox(
        animation, "chbConnections", DesignText("Zobrazit spojnice", "Show connections"), true);
    chbMovemap
        = NamedCheckBox(animation, "chbMovemap", DesignText("Posunovat úseky", "Move legs"), false);
    chbLegend = NamedCheckBox(
        animation, "chbLegend", DesignText("Zobrazit legendu", "Show legend"), false);
    chbOrienteering = NamedCheckBox(
        animation, "chbOrienteering", DesignText("Orientační běh", "Orienteering"), true);
    chbOneRoute = NamedCheckBox(animation, "chbOneRoute",
        DesignText("Postup vítěze pro celou kategorii", "Winner's route for the whole class"),
        false);
    edEventId = NamedEdit(animation, "edEventId");
    edEventSecCode = NamedEdit(animation, "edEventSecCode");
    auto *animationLayout = new QVBoxLayout(animation);
    for (QCheckBox *box :
        {chbApplet, chbConnections, chbMovemap, chbLegend, chbOrienteering, chbOneRoute})
        animationLayout->addWidget(box);
    auto *event = new QFormLayout;
    event->addRow(DesignText("ID závodu", "Event ID"), edEventId);
    event->addRow(DesignText("Bezpečnostní kód závodu", "Event security code"), edEventSecCode);
    animationLayout->addLayout(event);

    auto *tables = new QGroupBox(DesignText("Tabulky", "Tables"), this);
    tables->setObjectName(QStringLiteral("gb2"));
    chbLossMin = NamedCheckBox(
        tables, "chbLossMin", DesignText("Ztráta mezi kontrolami", "Splittimes loss"), true);
    chbPercent
        = NamedCheckBox(tables, "chbPercent", DesignText("Procenta ztráty", "Loss percent"), false);
    chbHours = NamedCheckBox(tables, "chbHours", QStringLiteral("H:MM:SS"), false);
    // Hidden, but still read by Options, so its state goes into every export; the user cannot
    // change it here.
    chbHours->setVisible(false);
    chbFlags = NamedCheckBox(tables, "chbFlags", DesignText("Vlajky", "Flags"), false);
    chbFaces = NamedCheckBox(tables, "chbFaces", DesignText("Tváře", "Faces"), false);
    auto *tablesLayout = new QVBoxLayout(tables);
    for (QCheckBox *box : {chbLossMin, chbPercent, chbHours, chbFlags, chbFaces})
        tablesLayout->addWidget(box);

    btExport = NamedPlainButton(this, "btExport", DesignText("Export", "Export"));
    BitBtn1 = NamedPlainButton(this, "BitBtn1", LangText("Nápověda", "Help"));
    BitBtn2 = NamedPlainButton(this, "BitBtn2", LangText("Zavřít", "Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btExport);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(animation);
    // Top alignment keeps this shorter group at its own height instead of stretching it to match
    // the animation group.
    groups->addWidget(tables, 0, Qt::AlignTop);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The clicked signal comes from user clicks, not from setChecked, so code that sets chbApplet
    // itself must also call chbAppletClick to bring the dependent boxes into line.
    connect(chbApplet, &QCheckBox::clicked, this, [this] { chbAppletClick(); });
    connect(btExport, &QPushButton::clicked, this, [this] { btExportClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    TranslateTexts = true;
    HelpContext = 548;
    // Runs last, when all the widgets exist and TranslateTexts and HelpContext are set; new
    // widgets belong above it.
    FormCreate();
}

// Only enables or disables the five boxes and leaves their check marks alone, so switching the
// animation off and on again brings back the same choices. The two event edits stay enabled either
// way.
void TFAnalWWW::chbAppletClick()
{
    const bool on = chbApplet->isChecked();
    for (QCheckBox *box : {chbConnections, chbMovemap, chbLegend, chbOrienteering, chbOneRoute})
        box->setEnabled(on);
}

// Takes each widget's value without checking it. Boxes greyed out by chbAppletClick are still
// reported as checked, so the reader of the result has to look at Animation first.
TWebExportOptions TFAnalWWW::Options() const
{
    TWebExportOptions o;
    o.Animation = chbApplet->isChecked();
    o.Player.ShowConnections = chbConnections->isChecked();
    o.Player.MoveLegs = chbMovemap->isChecked();
    o.Player.ShowLegend = chbLegend->isChecked();
    // The option is the negation of the box: a checked chbOrienteering gives NotOrienteering =
    // false.
    o.Player.NotOrienteering = !chbOrienteering->isChecked();
    o.Player.WinnerRoute = chbOneRoute->isChecked();
    o.Player.Hours = chbHours->isChecked();
    o.Player.EventId = edEventId->text();
    o.Player.SecurityCode = edEventSecCode->text();
    o.LossMinutes = chbLossMin->isChecked();
    o.LossPercent = chbPercent->isChecked();
    o.Flags = chbFlags->isChecked();
    o.Photos = chbFaces->isChecked();
    return o;
}

void TFAnalWWW::btExportClick()
{
    // The export lets the window's events through while it writes the tiles; a second click
    // would start another export over the same files.
    btExport->setEnabled(false);
    // Re-enables the button on every way out, the early returns below included. It stays disabled
    // while the questions that follow are open.
    const auto enable = qScopeGuard([this] { btExport->setEnabled(true); });
    const QString folder = ExportAnalysisForWeb(Options(), MapForm);
    // An empty folder name means there are no pages to offer, so the method ends here without a
    // message of its own.
    if (folder.isEmpty()) return;
    // Any answer but Yes ends the method, so the PHP notice below reaches only those who asked to
    // see the pages.
    if (MyMessageDlg(QString(), LangText("Zobrazit stránky?", "Show pages?"), mtConfirmation,
            mbYes | mbNo, 0)
        != mrYes)
        return;
    const QString index = QDir(folder).filePath(QStringLiteral("index.htm"));
    // The opener may give up after the dialog has closed: the box names the page either way.
    ShellOpenFileChecked(index, [index] {
        // This can run after btExportClick has returned, so it uses its own copy of the path and
        // touches no member of the window.
        MyMessageDlg(QString(),
            LangText("Stránky nelze zobrazit, nepodařilo se spustit webový prohlížeč. Otevřete "
                     "v prohlížeči soubor %1.",
                "The pages cannot be shown, no web browser could be started. Open the file %1 "
                "in a browser.")
                .arg(index),
            mtError, mbOK, 0);
    });
    if (AnalysisPagesArePhp())
        MyMessageDlg(QString(),
            LangText("Stránky kategorií jsou stránky PHP, zobrazí je jen webový server s PHP.",
                "The class pages are PHP pages, only a web server with PHP shows them."),
            mtInformation, mbOK, 0);
}

// The window lives on the stack: exec blocks until it is closed, and its choices are gone when
// this returns.
void ShowAnalysisWebExport()
{
    TFAnalWWW dialog(DialogParent());
    dialog.exec();
}
