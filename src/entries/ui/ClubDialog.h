#pragma once
// The club dialog: one club's names, address, fee counts and account. It shows ClubBuf; on OK
// the edits go back into ClubBuf, and a dialog opened for an existing club writes it itself.

#include "common/ui/KBXForms.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TMySpinEdit;

class TFOddil : public TKBXForm
{
    Q_OBJECT
public:
    TFOddil(QWidget *parent, bool writesClub);

    void RecalcClubPayment();
    void edNameEnter();
    void edShortNameChange();
    void BitBtn1Click();

    QLineEdit *edShortName;
    QLineEdit *edName;
    QLineEdit *edCountry;
    QLineEdit *edPerson;
    QLineEdit *edStreet;
    QLineEdit *edZip;
    QLineEdit *edTown;
    QLineEdit *edCountryName;
    QLineEdit *edEmail;
    std::array<TMySpinEdit *, 10> seFee {};
    std::array<QLabel *, 10> lbFeeName {};
    std::array<QLabel *, 10> lbFee {};
    QLineEdit *edEntryFee;
    QLineEdit *edCardFee;
    QLineEdit *edPenalty;
    QLineEdit *edPayment;
    QLineEdit *edPaid;
    QLabel *lbDiffAmount;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FWritesClub;
    bool FFilling = true;
};

// The club dialog of NewClub and the clubs editor; installed at start-up.
void InstallClubDialog();
// Opens the dialog on ClubBuf; true when it was closed with OK and its edits were taken.
bool ShowClubDialog(const QString &shortName, bool writesClub);
