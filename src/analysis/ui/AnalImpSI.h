#pragma once
// The SPORTident import dialog: a map picture for the stage's template, a controls file with
// coordinates and an OE2000 or OE2003 results file, each optional. OK imports what is named, in
// that order; the map picture reaches the map window through the loader the main window passes,
// since this window cannot reach it.

#include "common/ui/KBXForms.h"
#include "courses/CourseImport.h"

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFAnalImpSI : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAnalImpSI(QWidget *parent = nullptr);

    // Kind 1 the map, 2 the controls, 3 the results: the file dialog in the import folder; on
    // OK the file's folder is remembered and its name goes into the kind's edit.
    void ChooseImportFile(int kind);

    QGroupBox *gbMap;
    QGroupBox *gbControls;
    QGroupBox *gbResults;
    QLineEdit *edMap;
    QLineEdit *edControls;
    QLineEdit *edResults;
    QPushButton *btMap;
    QPushButton *btControls;
    QPushButton *btResults;
    QCheckBox *chbOE2003;
    QDialogButtonBox *Buttons;
};

// The map loader: loads the picture as the current stage's map template.
using TMapTemplateLoader = std::function<void(const QString &fileName)>;

// Shows the dialog; on OK loads the map, imports the controls and the results that are named.
// False when cancelled.
bool RunImportSIResultsDialog(
    QWidget *parent, const TCourseMapHooks &hooks, const TMapTemplateLoader &loadMap);
