/*
 * Shows one club in a modal dialog over the shared ClubBuf, so the caller must load that buffer
 * before opening it. The constructor builds the controls, fills them from the buffer and only then
 * lets the change handlers act. Each change of a fee count or amount runs one recalculation, which
 * refreshes the derived figures. Two lookups can fill in an unnamed club: the club archive while
 * the short name is typed, and the clubs file when the empty name field gets the focus. OK
 * collects the fields into a copy of ClubBuf and passes it to StoreClubDialog, whose answer
 * decides between accept and reject.
 */
#include "entries/ui/ClubDialog.h"

#include "archive/ArchiveU.h"
#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/EventSettings.h"
#include "entries/ClubEdit.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// A maxLength of 0 leaves Qt's default limit in place, which is how the amount fields are created.
QLineEdit *namedEdit(const char *name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

class TQtClubDialog : public TClubDialogUi
{
public:
    bool ShowClubDialog(const QString &shortName, bool writesClub) override
    {
        // The leading :: picks the free function; without it the name would find this method again
        // and recurse without end.
        return ::ShowClubDialog(shortName, writesClub);
    }
};

} // namespace

TFOddil::TFOddil(QWidget *parent, bool writesClub) : TKBXForm(parent), FWritesClub(writesClub)
{
    setObjectName(QStringLiteral("FOddil"));
    setWindowTitle(LangText("Oddíl", "Club"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Text fields span columns 1 to 3, while a fee row puts its count in column 1 and its amount
    // in column 2. Both advance the same row counter, so the creation order is the order on
    // screen.
    auto addRow = [&](const QString &caption, QWidget *edit) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row++, 1, 1, 3);
    };
    edShortName = namedEdit("edShortName", ClubShortNameEditLength(), this);
    addRow(LangText("Zkratka", "Short name"), edShortName);
    edName = namedEdit("edName", 40, this);
    addRow(LangText("Název", "Name"), edName);
    edCountry = namedEdit("edCountry", 3, this);
    addRow(LangText("Zěmě", "Country"), edCountry);
    edPerson = namedEdit("edPerson", 22, this);
    addRow(LangText("Kontaktní osoba", "Contact person"), edPerson);
    edStreet = namedEdit("edStreet", 25, this);
    addRow(LangText("Ulice", "Street"), edStreet);
    edZip = namedEdit("edZip", 11, this);
    addRow(LangText("PSČ", "Zip code"), edZip);
    edTown = namedEdit("edTown", 20, this);
    addRow(LangText("Město", "Town"), edTown);
    edCountryName = namedEdit("edCountryName", 20, this);
    addRow(LangText("Jméno země", "Country name"), edCountryName);
    edEmail = namedEdit("edEmail", 35, this);
    addRow(LangText("el.adresa", "e-mail"), edEmail);

    for (int i = 0; i < 10; ++i) {
        // The widget arrays count from 0, but FeeNames and Fee count from 1: index 0 holds the
        // spin box seFee1, which shows Fee[1].
        lbFeeName[size_t(i)] = new QLabel(EventSettingsBuf.FeeNames[i + 1], this);
        auto *spin = new TMySpinEdit(this);
        spin->setObjectName(QStringLiteral("seFee%1").arg(i + 1));
        spin->SetDecimal(0);
        spin->SetMinValue(0);
        spin->SetMaxValue(99999);
        spin->SetValue(ClubBuf.Fee[i + 1]);
        // With a FeeCount of 4 the counts 1 to 4 can be edited and 5 to 10 are greyed out. A
        // disabled count keeps its value and still goes into the recalculation.
        spin->setEnabled(i + 1 <= EventSettingsBuf.FeeCount);
        seFee[size_t(i)] = spin;
        lbFee[size_t(i)] = new QLabel(this);
        lbFee[size_t(i)]->setObjectName(QStringLiteral("lb%1").arg(i + 1));
        grid->addWidget(lbFeeName[size_t(i)], row, 0);
        grid->addWidget(spin, row, 1);
        grid->addWidget(lbFee[size_t(i)], row++, 2);
        connect(spin, &QLineEdit::textChanged, this, &TFOddil::RecalcClubPayment);
    }

    edEntryFee = namedEdit("edEntryFee", 0, this);
    addRow(LangText("Vklad", "Entry fee"), edEntryFee);
    edCardFee = namedEdit("edCardFee", 0, this);
    addRow(LangText("Průkazy", "Cards"), edCardFee);
    edPenalty = namedEdit("edPenalty", 0, this);
    addRow(LangText("Pokuta", "Penalty"), edPenalty);
    edPayment = namedEdit("edPayment", 0, this);
    // The payment is a result, never typed: RecalcClubPayment writes it from the counts and
    // amounts.
    edPayment->setEnabled(false);
    addRow(LangText("Zaplatit", "To pay"), edPayment);
    edPaid = namedEdit("edPaid", 0, this);
    addRow(LangText("Zaplaceno", "Paid"), edPaid);
    lbDiffAmount = new QLabel(this);
    lbDiffAmount->setObjectName(QStringLiteral("lbDiffAmount"));
    lbDiffAmount->setStyleSheet(QStringLiteral("color: red"));
    addRow(LangText("Rozdíl", "Difference"), lbDiffAmount);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(LangText("Storno", "Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFOddil::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    edShortName->setText(ClubBuf.ShortName);
    edName->setText(ClubBuf.Name);
    edCountry->setText(ClubBuf.Country);
    edPerson->setText(ClubBuf.AddrName);
    edStreet->setText(ClubBuf.AddrStreet);
    edZip->setText(ClubBuf.AddrZip);
    edTown->setText(ClubBuf.AddrTown);
    edCountryName->setText(ClubBuf.AddrCountry);
    edEmail->setText(ClubBuf.AddrEmail);
    edEntryFee->setText(ClubAmountText(ClubBuf.EntryFee, 8));
    edCardFee->setText(ClubAmountText(ClubBuf.CardFee, 8));
    edPenalty->setText(ClubAmountText(ClubBuf.Penalty, 8));
    edPayment->setText(ClubAmountText(ClubBuf.Payment, 8));
    edPaid->setText(ClubAmountText(ClubBuf.Paid, 8));
    for (QLineEdit *edit : {edEntryFee, edCardFee, edPenalty, edPaid, edPayment})
        connect(edit, &QLineEdit::textChanged, this, &TFOddil::RecalcClubPayment);
    // Connected after the fields are filled, so showing the club's own short name does not start
    // an archive search.
    connect(edShortName, &QLineEdit::textChanged, this, &TFOddil::edShortNameChange);
    edName->installEventFilter(this);
    // Until here RecalcClubPayment returned at once, so the fee amounts, the payment and the
    // difference get their first values from the call below.
    FFilling = false;
    RecalcClubPayment();
    FormCreate();
}

bool TFOddil::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the base class, so the name field takes the focus as usual after
    // the lookup.
    if (watched == edName && event->type() == QEvent::FocusIn) edNameEnter();
    return TKBXForm::eventFilter(watched, event);
}

void TFOddil::RecalcClubPayment()
{
    if (FFilling) return;
    std::array<int32_t, 10> counts {};
    for (int i = 0; i < 10; ++i) {
        counts[size_t(i)] = seFee[size_t(i)]->GetValue();
        // The counts go straight into ClubBuf, and BitBtn1Click relies on that: its copy of the
        // buffer already carries them.
        ClubBuf.Fee[i + 1] = counts[size_t(i)];
    }
    const TClubPaymentFigures figures = ::RecalcClubPayment(counts,
        ClubAmountOfText(edEntryFee->text()), ClubAmountOfText(edCardFee->text()),
        ClubAmountOfText(edPenalty->text()), ClubAmountOfText(edPaid->text()));
    for (int i = 0; i < 10; ++i)
        lbFee[size_t(i)]->setText(ClubAmountText(figures.FeeAmount[size_t(i)], 8));
    // edPayment reports its changes to this same method, so without the flag setting its text
    // would start a nested recalculation.
    FFilling = true;
    edPayment->setText(ClubAmountText(figures.Payment, 8));
    FFilling = false;
    lbDiffAmount->setText(ClubAmountText(figures.Difference, 10));
}

void TFOddil::edNameEnter()
{
    if (!edName->text().isEmpty()) return;
    // The clubs file fills a scratch copy; the dialog's club stays as the edits hold it.
    const TClubRecord saved = ClubBuf;
    // Cleared first, so that a name taken over below comes from the import and not from what the
    // buffer held before.
    ClubBuf.Name.clear();
    if (ImportClubsCsv(TOddil::MakeKey(edShortName->text()), false)) edName->setText(ClubBuf.Name);
    ClubBuf = saved;
}

void TFOddil::edShortNameChange()
{
    // An existing name stops the lookup, so data already entered is not overwritten. Once a found
    // name is set, further edits of the short name change nothing else until the name is emptied.
    if (FFilling || !edName->text().isEmpty()) return;
    // The search waits for the full configured length: with ClubNameLength 3, typing AB searches
    // nothing and ABC does.
    if (edShortName->text().size() != EventSettingsBuf.ClubNameLength) return;
    TClubArchiveRecord found;
    if (!FindClubInArchive(QStringLiteral("clubShort"), edShortName->text(), found)) return;
    edName->setText(found.Name);
    edPerson->setText(found.ContactPerson);
    edStreet->setText(found.Street);
    edZip->setText(found.ZipCode);
    edTown->setText(found.Town);
    edEmail->setText(found.Email);
    edCountry->setText(found.Country);
}

void TFOddil::BitBtn1Click()
{
    // Brings ClubBuf.Fee and the payment field up to date before both are read below.
    RecalcClubPayment();
    // Starting from a copy of ClubBuf keeps the values that have no field in this dialog, and
    // takes along the fee counts.
    TClubRecord edited = ClubBuf;
    edited.ShortName = edShortName->text();
    edited.Name = edName->text();
    edited.Country = edCountry->text();
    edited.AddrName = edPerson->text();
    edited.AddrStreet = edStreet->text();
    edited.AddrZip = edZip->text();
    edited.AddrTown = edTown->text();
    edited.AddrCountry = edCountryName->text();
    edited.AddrEmail = edEmail->text();
    edited.EntryFee = ClubAmountOfText(edEntryFee->text());
    edited.CardFee = ClubAmountOfText(edCardFee->text());
    edited.Penalty = ClubAmountOfText(edPenalty->text());
    edited.Paid = ClubAmountOfText(edPaid->text());
    edited.Payment = ClubAmountOfText(edPayment->text());
    // Nothing stored is no success: the caller must not go on as if the club were saved.
    if (StoreClubDialog(edited, FWritesClub))
        accept();
    else
        reject();
}

void InstallClubDialog()
{
    // Static because only its address is handed over: the object has to outlive this call.
    static TQtClubDialog dialog;
    SetClubDialogUi(&dialog);
}

bool ShowClubDialog(const QString &shortName, bool writesClub)
{
    TFOddil dialog(DialogParent(), writesClub);
    // The change handler is live by now, so a short name that differs from the one in ClubBuf can
    // already bring in the archive data, provided the name field is empty and the length fits.
    dialog.edShortName->setText(shortName);
    // A club opened by its short name keeps it; the field can be typed in only when the dialog
    // starts with a blank one.
    dialog.edShortName->setEnabled(shortName.trimmed().isEmpty());
    return dialog.exec() == QDialog::Accepted;
}
