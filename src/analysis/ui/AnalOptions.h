#pragma once
// The analysis options dialog: the loss thresholds and colours of the analysis table, the trail
// widths and colours of the animated runners and the animation's map movement, all kept in
// section Analysis of the program settings (TrknConfig). OK takes every field and writes the
// settings file; Cancel changes nothing. Colours are Windows colours 0x00BBGGRR.

#include "common/ui/KBXForms.h"

#include <array>
#include <cstdint>

class QDialogButtonBox;
class QFrame;
class QTabWidget;
class TMySpinEdit;

class TFAnalOptions : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAnalOptions(QWidget *parent = nullptr);

    // Page 2 shows the animation colours, any other the table colours.
    void OpenPage(int page);
    // Takes every field into TrknConfig and writes the settings file (OK).
    void BitBtn1Click();
    // The colour dialog for swatch n (1..10); on OK the swatch takes the colour.
    void ColorClick(int swatch);

    // Swatch n (1..10) as a Windows colour: 1..5 the table, 6..10 the animated runners.
    uint32_t SwatchColour(int swatch) const;

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    // Good split time, small mistake, mistake, big mistake (per cent).
    std::array<TMySpinEdit *, 4> seValue {};
    std::array<TMySpinEdit *, 5> seWidth {};
    std::array<QFrame *, 10> Shape {}; // Shape1..Shape10 at index 0..9
    TMySpinEdit *seRefreshRate;
    TMySpinEdit *sePartialMoveBorder;
    TMySpinEdit *seChangeFocusDelay; // hundredths of a second
    QDialogButtonBox *Buttons;

private:
    void buildTablePage();
    void buildAnimationColoursPage();
    void buildAnimationPage();
    void showSwatch(int swatch);

    std::array<uint32_t, 10> FColours {};
};

// Opens the dialog modally on that page (2 the animation colours, else the table colours);
// true when OK stored the options.
bool ShowAnalysisOptions(int page);
