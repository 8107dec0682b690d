#pragma once
// The photo window of the runner animation: five slots side by side, each with the competitor's
// photo, below it the flag of the club's country and a coloured strip with the country code.
// Pictures are ".bmp" files of the images folder, found without regard to letter case: the
// photo by FindCompetitorPicture (reports/WebNames.h), else the flag, else "event.bmp"; a box
// whose picture cannot be found or read stays blank, and nothing is reported. One window at a
// time: ShowCompetitorFace creates it when there is none, and closing it forgets it.

#include "common/ui/KBXForms.h"

#include <array>

class QFrame;
class QLabel;

class TFAnalFaces : public TKBXForm
{
    Q_OBJECT
public:
    static constexpr int Slots = 5;

    explicit TFAnalFaces(QWidget *parent = nullptr);
    ~TFAnalFaces() override;

    // Slot 1..5; anything else is ignored.
    void ShowFace(int slot, const QString &name, const QString &country);

    // At index slot - 1.
    std::array<QLabel *, Slots> Image {};
    std::array<QLabel *, Slots> Flag {};
    std::array<QFrame *, Slots> Shape {};
    std::array<QLabel *, Slots> Label {};

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Fills slot 1..5 with the competitor's photo, flag and country code, creating and showing the
// window when there is none; an empty name and country clear the slot's texts. A slot outside
// 1..5 is ignored.
void ShowCompetitorFace(int slot, const QString &name, const QString &country);
// Closes the window when there is one; the next ShowCompetitorFace makes a new one.
void CloseFacesWindow();
// The window while it exists, else nullptr.
TFAnalFaces *FacesWindow();
