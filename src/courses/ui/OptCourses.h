#pragma once
// The courses options dialog: the current stage's map scale and corner, the distances from the
// start points to the map start, automatic length and climb, the first control code, the
// description sheet options, the drawing layout on the map and the plotter, the course colour
// and the control-card layout. It works on EventSettingsBuf: OK copies every field in and marks
// the event changed, Cancel stores nothing. A real-valued field whose text was not touched keeps
// its stored value exactly, so OK never rounds what the user did not change.
//
// The map window and the example control card belong to the map subsystem; the main window
// hands the dialog its map and refresh calls, and the card example comes from a factory that the
// map subsystem installs.

#include "common/ui/KBXForms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QColor;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TMySpinEdit;

// What the example card shows: the card fields as the dialog holds them.
struct TCardPreviewValues
{
    int Fields = 0;
    int FieldsInRow = 0;
    int Width = 0; // mm
    int Height = 0; // mm
    bool LeftToRight = true;
    bool TopToBottom = true;
    int Pages = 0; // 0 both sides, 1 front, 2 back
    bool ShowCodes = false;
    bool ShowNumbers = false;
};

// The example control card on the card page.
class TCardExample
{
public:
    virtual ~TCardExample() = default;
    // The view placed on the page; it is parented to the page by the factory.
    virtual QWidget *Widget() = 0;
    // Lays the page out again for cards of a new size.
    virtual void CardsAcrossEven(int widthMM, int heightMM) = 0;
    // Takes the values and repaints.
    virtual void ShowCard(const TCardPreviewValues &values) = 0;
};
// Builds the example on `page`; it reads the card settings of EventSettingsBuf when it is built.
// Without a factory the page shows no example.
using TCardExampleFactory = std::function<std::unique_ptr<TCardExample>(QWidget *page)>;
void SetCardExampleFactory(TCardExampleFactory factory);

// The colour dialog of the course colour: true, with the choice in `colour`, when confirmed.
// Tests install their own; nullptr restores the platform's dialog.
using TColourChooser = std::function<bool(QColor &colour, QWidget *parent)>;
void SetColourChooser(TColourChooser chooser);

// What OK asks of the windows that show these settings. Either may be empty.
struct TOptCoursesHooks
{
    // Places the map picture with its bottom-left corner there (mm).
    std::function<void(double x, double y)> MovePicture;
    // Coordinate label, menus, map and course-setting bar from the settings just stored.
    std::function<void()> RefreshWindows;
};

class TFOptCourses : public TKBXForm
{
    Q_OBJECT
public:
    TFOptCourses(QWidget *parent, TOptCoursesHooks hooks);
    ~TFOptCourses() override;

    // Stores every field (OK).
    void BitBtn1Click();
    void btColorClick();
    void ChangeCardProperties();
    void ChangeCardSize();
    void UpdateCardPreview();

    // The course colour as stored: red in the low byte, then green, then blue.
    uint32_t CourseColour() const { return FCourseColour; }
    TCardExample *CardExample() const { return FExample.get(); }
    bool Loaded = false;

    QTabWidget *PageControl1;
    QWidget *tbCourses;
    QWidget *tbDescriptions;
    QWidget *tbDrawing;
    QWidget *tbCard;

    QLabel *lbStageNo;
    TMySpinEdit *seMerMapy;
    TMySpinEdit *seBMPx;
    TMySpinEdit *seBMPy;
    QCheckBox *chbAutomDelek;
    QCheckBox *chbAutomStoup;
    QCheckBox *chbKontDuplKodu;
    TMySpinEdit *seFirstCode;
    std::array<TMySpinEdit *, 10> seKMapam {}; // start k at index k - 1

    TMySpinEdit *sePiktoX;
    TMySpinEdit *sePiktoY;
    QButtonGroup *rgColor;
    QCheckBox *chbPictColor;
    QCheckBox *chbPictText;
    QCheckBox *chbBigCodes;

    TMySpinEdit *sePrumKon;
    TMySpinEdit *seVelPismaV;
    QCheckBox *chbDot;
    TMySpinEdit *sePrumTra;
    TMySpinEdit *seVelPisma;
    TMySpinEdit *seTloustka;
    TMySpinEdit *seMezera;
    QCheckBox *chbDot689;
    QCheckBox *chbSki;
    QCheckBox *chbScoreNum;
    QCheckBox *chbAdjust;
    TMySpinEdit *sePoints;
    QButtonGroup *rgSklonPisma;
    TMySpinEdit *sePredKresbouX;
    TMySpinEdit *sePredKresbouY;
    TMySpinEdit *sePoKresbeX;
    TMySpinEdit *sePoKresbeY;
    QFrame *Shape1;

    QSpinBox *sedPolicek;
    QSpinBox *sedRadku;
    QSpinBox *sedSirka;
    QSpinBox *sedVyska;
    QCheckBox *chbNumbers;
    QCheckBox *chbCodes;
    QButtonGroup *rgPages;
    QButtonGroup *rgHorzOrientation;
    QButtonGroup *rgVertOrientation;

    QDialogButtonBox *Buttons;

private:
    void buildCoursesPage();
    void buildDescriptionsPage();
    void buildDrawingPage();
    void buildCardPage();
    void loadFields();
    void showColour();
    // The number of a real-valued field: the stored `value` while its text is the one loaded.
    double realOf(const TMySpinEdit *edit, double value) const;

    TOptCoursesHooks FHooks;
    uint32_t FCourseColour = 0;
    std::unique_ptr<TCardExample> FExample;
};
