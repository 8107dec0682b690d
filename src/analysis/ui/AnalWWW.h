#pragma once
// The web export dialog of the animation ("Export pro Kinovex"): the player's options, the
// event id and security code of its "e" line, and what the statistics pages carry. Export
// runs ExportAnalysisForWeb (analysis/WebAnimation.h) on the map window's template and offers
// to open the pages.

#include "common/ui/KBXForms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
struct TWebExportOptions;

class TFAnalWWW : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAnalWWW(QWidget *parent = nullptr);

    // The options as the check boxes and edits give them.
    TWebExportOptions Options() const;
    void chbAppletClick();
    void btExportClick();

    QCheckBox *chbApplet;
    QCheckBox *chbConnections;
    QCheckBox *chbMovemap;
    QCheckBox *chbLegend;
    QCheckBox *chbOrienteering;
    QCheckBox *chbOneRoute;
    QLineEdit *edEventId;
    QLineEdit *edEventSecCode;
    QCheckBox *chbLossMin;
    QCheckBox *chbPercent;
    QCheckBox *chbHours;
    QCheckBox *chbFlags;
    QCheckBox *chbFaces;
    QPushButton *btExport;
    QPushButton *BitBtn1; // help
    QPushButton *BitBtn2; // close
};

void ShowAnalysisWebExport();
