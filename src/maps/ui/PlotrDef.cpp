/*
 * Provides two dialogs, one for serial port settings and one for plotter driver definitions. The
 * definition dialog works on the single definition returned by CurrentPlotterDefinition: a driver
 * is loaded into it, ShowDefinition copies it to the fields, and saving runs StoreDefinition to
 * copy the fields back before the file is written. Serial settings travel beside the fields in
 * SerialSettings, which the port dialog changes only on OK and StoreDefinition puts into the
 * definition. Most choices are stored as positions in their lists, so the order of the list
 * entries is part of the stored data.
 */
#include "maps/ui/PlotrDef.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/NamedWidgets.h"

#include <QtCore/QDir>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// The settings keep the place in this list, counted from 1, not the speed itself: 9600 is stored
// as 7. Inserting or reordering entries would change the meaning of settings already saved.
const char *const BaudTexts[] = {"110", "300", "600", "1200", "2400", "4800", "9600", "10400",
    "14400", "19200", "28800", "38400", "56000", "57600", "115200", "128000", "256000"};

QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// A 1-based stored position as a box index; a position the list does not have shows the first.
void setPosition(QComboBox *box, int position)
{
    // With the 17 baud rates, a stored 7 selects index 6, while 0 or 18 falls back to index 0.
    box->setCurrentIndex(position >= 1 && position <= box->count() ? position - 1 : 0);
}

QGroupBox *radioGroup(QWidget *parent, const QString &title, const QStringList &items,
    QButtonGroup *&group, const char *name, bool horizontal = false)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name) + QStringLiteral("Box"));
    // The box owns both the group and the buttons; the caller gets the group through the reference
    // and the box as the result.
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    // The casts give both branches one common type, which the conditional operator needs.
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), box);
        // A button's id is its index in `items`, and the dialog stores and compares these ids. No
        // button is checked here, so checkedId is -1 until one is set.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

// What a command sends, readable: control characters as <code>.
QString CommandPreview(const QByteArray &command)
{
    QString text;
    for (const char c : command) {
        // Plain char may be signed; without the cast, codes above 127 would turn negative and
        // count as control characters. The bytes 27 and 80 come out as "<27>P".
        const uint8_t code = uint8_t(c);
        if (code < 32 || code == 127)
            text += QLatin1Char('<') + QString::number(code) + QLatin1Char('>');
        else
            text += QChar(code);
    }
    return text;
}

} // namespace

// The settings passed in are copied to `kept`, which Settings later uses as its base, so fields
// without a control here pass through unchanged.
TFSerPort::TFSerPort(int portIndex, const TSerialPortSettings &settings, QWidget *parent)
    : TKBXForm(parent), kept(settings)
{
    setObjectName(QStringLiteral("FSerPort"));
    setWindowTitle(LangText("Sériový port", "Serial port"));

    QStringList ports;
    for (int i = 1; i <= 9; ++i)
        ports.append(QStringLiteral("COM %1").arg(i));
    QStringList bauds;
    for (const char *text : BaudTexts)
        bauds.append(QLatin1String(text));
    cbPort = comboBox(this, "cbPort", ports);
    cbBaud = comboBox(this, "cbBaud", bauds);
    cbDataBits = comboBox(this, "cbDataBits",
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
            QStringLiteral("8")});
    cbParity = comboBox(this, "cbParity",
        {LangText("Žádná", "None"), LangText("Lichá", "Odd"), LangText("Sudá", "Even")});
    cbStopBits = comboBox(
        this, "cbStopBits", {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    cbFlow = comboBox(this, "cbFlow",
        {QStringLiteral("None"), QStringLiteral("Hardware"), QStringLiteral("Software")});

    // A nonzero portIndex fixes the port: 2 selects "COM 2" and locks the box. With 0 the user
    // chooses, starting from the stored number.
    if (portIndex != 0) {
        cbPort->setCurrentIndex(qBound(0, portIndex - 1, cbPort->count() - 1));
        cbPort->setEnabled(false);
    } else {
        setPosition(cbPort, settings.PortNumber);
    }
    setPosition(cbBaud, settings.BaudRate);
    setPosition(cbDataBits, settings.DataBits);
    setPosition(cbParity, settings.Parity);
    setPosition(cbStopBits, settings.StopBits);
    // Flow control is stored from 0, unlike the other choices, which count from 1; a value above 2
    // shows "None".
    cbFlow->setCurrentIndex(settings.FlowControl <= 2 ? settings.FlowControl : 0);

    btOK = NamedPlainButton(this, "btOK", QStringLiteral("OK"));
    btOK->setDefault(true);
    btCancel = NamedPlainButton(this, "btCancel", LangText("Storno", "Cancel"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Port"), cbPort);
    form->addRow(LangText("Bitů za sekundy", "Baud rate"), cbBaud);
    form->addRow(LangText("Datových bitů", "Data bits"), cbDataBits);
    form->addRow(LangText("Parita", "Parity"), cbParity);
    form->addRow(LangText("Stop bitů", "Stop bits"), cbStopBits);
    form->addRow(LangText("Řízení toku", "Flow control"), cbFlow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    FormCreate();
}

TSerialPortSettings TFSerPort::Settings() const
{
    // The reverse of setPosition: index 6 in the baud box is stored as 7. A stored position that
    // its list did not have comes back as 1, the entry shown in its place.
    TSerialPortSettings s = kept;
    s.PortNumber = cbPort->currentIndex() + 1;
    s.BaudRate = uint8_t(cbBaud->currentIndex() + 1);
    s.DataBits = uint8_t(cbDataBits->currentIndex() + 1);
    s.Parity = uint8_t(cbParity->currentIndex() + 1);
    s.StopBits = uint8_t(cbStopBits->currentIndex() + 1);
    s.FlowControl = uint8_t(cbFlow->currentIndex());
    return s;
}

bool ShowSerialPortDialog(int portIndex, TSerialPortSettings &settings, QWidget *parent)
{
    TFSerPort dialog(portIndex, settings, parent);
    // On Cancel the caller's settings stay as they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = dialog.Settings();
    return true;
}

TFPlotrDef::TFPlotrDef(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FPlotrDef"));
    setWindowTitle(LangText("Interní ovladač plotru", "Internal plotter driver"));
    HelpContext = 978;

    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // A maxLength of 0 leaves the field at its default limit; the command fields use this
        // because their codes are written out as text.
        if (maxLength > 0) e->setMaxLength(maxLength);
        // Room for an init command of 40 codes.
        e->setMinimumWidth(maxLength > 0 && maxLength <= 8 ? 100 : 280);
        return e;
    };
    auto preview = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(160);
        return l;
    };
    cbDrivers = new QComboBox(this);
    cbDrivers->setObjectName(QStringLiteral("cbDrivers"));
    meName = edit("meName", 8);
    edDescr = edit("edDescr", 40);
    edInit = edit("edInit", 0);
    lbInit = preview("lbInit");
    edDone = edit("edDone", 0);
    lbDone = preview("lbDone");
    chbAlways = new QCheckBox(LangText("Použij vždy", "Use always"), this);
    chbAlways->setObjectName(QStringLiteral("chbAlways"));
    seStep = new QDoubleSpinBox(this);
    seStep->setObjectName(QStringLiteral("seStep"));
    seStep->setRange(0.001, 1.0);
    seStep->setSingleStep(0.001);
    seStep->setDecimals(4);
    sePens = new QSpinBox(this);
    sePens->setObjectName(QStringLiteral("sePens"));
    sePens->setRange(0, 10);
    seAngle = new QSpinBox(this);
    seAngle->setObjectName(QStringLiteral("seAngle"));
    seAngle->setRange(2, 30);
    seDelay = new QDoubleSpinBox(this);
    seDelay->setObjectName(QStringLiteral("seDelay"));
    seDelay->setRange(0.0, 1.0);
    seDelay->setSingleStep(0.01);
    seDelay->setDecimals(2);
    edBuffer = edit("edBuffer", 0);
    lbBuffer = preview("lbBuffer");
    edRotate = edit("edRotate", 0);
    lbRotate = preview("lbRotate");
    rgRotateBox = radioGroup(this, LangText("Otočení kresby plotru", "Plotter drawing rotation"),
        {LangText("Neotáčet", "Without rotate"), LangText("Otočit o 90°", "Rotate 90°")}, rgRotate,
        "rgRotate");
    chbUseMovePen = new QCheckBox(LangText("Vynucení posunu pera", "Force pen move"), this);
    chbUseMovePen->setObjectName(QStringLiteral("chbUseMovePen"));
    edMovePen = edit("edMovePen", 0);
    lbMovePen = preview("lbMovePen");
    // The order of these names is the stored connection number, from 0 for LPT1 to 3 for COM2, and
    // btCommClick calculates with it.
    rgConnectBox = radioGroup(this, LangText("Připojení", "Connection"),
        {QStringLiteral("LPT1"), LangText("Soubor", "File"), QStringLiteral("COM1"),
            QStringLiteral("COM2")},
        rgConnect, "rgConnect");
    btComm = NamedPlainButton(this, "btComm", QStringLiteral("Comm"));
    edExtDrv = edit("edExtDrv", 8);
    rgUARTBox = radioGroup(this, LangText("Sériová komun.", "Serial commun."),
        {QStringLiteral("UART"), QStringLiteral("Win API")}, rgUART, "rgUART", true);
    // The group is hidden but still filled and read, so the loaded value survives a save.
    rgUARTBox->hide();
    lbDefDriver = new QLabel(LangText("Vychozí ovladač", "Default driver:"), this);
    lbDefDriver->setObjectName(QStringLiteral("lbDefDriver"));
    lbDefName = new QLabel(this);
    lbDefName->setObjectName(QStringLiteral("lbDefName"));
    btSetDefault = NamedPlainButton(
        this, "btSetDefault", LangText("Nastavit jako výchozí", "Set as default"));
    btSave = NamedPlainButton(this, "btSave", LangText("Uložit", "Save"));
    btClose = NamedPlainButton(this, "btClose", LangText("Zavřít", "Close"));

    auto *grid = new QGridLayout;
    int row = 0;
    // `row` is captured by reference, so rows added through this helper and those added directly
    // share one counter.
    auto addRow = [&](const QString &label, QWidget *field, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(field, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    grid->setColumnStretch(1, 1);
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addWidget(lbDefDriver);
    defaultRow->addWidget(lbDefName, 1);
    grid->addLayout(defaultRow, row++, 0, 1, 3);
    grid->addWidget(cbDrivers, row++, 0, 1, 3);
    addRow(LangText("Jméno", "Name"), meName);
    addRow(LangText("Popis", "Description"), edDescr);
    addRow(LangText("Inicializace", "Init"), edInit, lbInit);
    grid->addWidget(chbAlways, row++, 1);
    addRow(LangText("Ukončení", "Done"), edDone, lbDone);
    addRow(LangText("Příkaz \"volno v bufferu\"", "Send buffer command"), edBuffer, lbBuffer);
    addRow(LangText("Příkaz \"otočení 90°\"", "Rotate 90° command"), edRotate, lbRotate);
    // These three widgets share a row, so the counter moves on only with the last of them.
    grid->addWidget(chbUseMovePen, row, 0);
    grid->addWidget(edMovePen, row, 1);
    grid->addWidget(lbMovePen, row++, 2);
    addRow(LangText("Krok plotru (mm)", "Plotter step (mm)"), seStep);
    addRow(LangText("Počet per", "Number of pens"), sePens);
    addRow(LangText("Úhel kružnice", "Angle of circle (deg)"), seAngle);
    addRow(LangText("Zpoždění", "Delay") + QStringLiteral(" [s]"), seDelay);
    addRow(LangText("Externí ovladač", "Name of external driver"), edExtDrv);

    auto *connect1 = new QVBoxLayout;
    connect1->addWidget(rgConnectBox);
    connect1->addWidget(btComm);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgRotateBox);
    groups->addLayout(connect1);
    groups->addWidget(rgUARTBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSetDefault);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    auto watch = [this](QLineEdit *field, QLabel *label) {
        // The inner lambda copies the two pointers, because the parameters of `watch` are gone by
        // the time the signal arrives. textChanged is also sent for setText, so loading a
        // definition refreshes the previews too.
        connect(field, &QLineEdit::textChanged, this, [field, label] {
            bool ok = true;
            const QByteArray command = TextToCodes(field->text(), &ok);
            label->setText(
                ok ? CommandPreview(command) : LangText("Kód nad 255", "Code above 255"));
        });
    };
    // The fields are connected before the first ShowDefinition below, which is what fills the
    // previews when the dialog opens.
    watch(edInit, lbInit);
    watch(edDone, lbDone);
    watch(edBuffer, lbBuffer);
    watch(edRotate, lbRotate);
    watch(edMovePen, lbMovePen);
    // The signal `activated` comes only from a choice by the user, so refilling the list or
    // setting its index from code does not reload a driver over the fields.
    connect(cbDrivers, &QComboBox::activated, this, &TFPlotrDef::DriverChosen);
    connect(btSave, &QPushButton::clicked, this, &TFPlotrDef::btSaveClick);
    connect(btSetDefault, &QPushButton::clicked, this, &TFPlotrDef::btSetDefaultClick);
    connect(btComm, &QPushButton::clicked, this, &TFPlotrDef::btCommClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(chbUseMovePen, &QCheckBox::toggled, this, &TFPlotrDef::UpdateControls);
    connect(rgConnect, &QButtonGroup::idToggled, this, [this] { UpdateControls(); });

    RememberPosition = true;
    FormCreate();

    const QString driver = StartupSettings.PlotterDriverName;
    // The definition has to be loaded before it is shown, and the list filled before the driver is
    // looked up in it.
    LoadPlotterDefinition(driver);
    ShowDefinition();
    ListDefinitions();
    // If the default driver is not in the list, findText returns -1 and the box shows no selection
    // instead of the first entry.
    cbDrivers->setCurrentIndex(
        cbDrivers->findText(driver, Qt::MatchExactly | Qt::MatchCaseSensitive));
    lbDefName->setText(driver);
    UpdateControls();
}

void TFPlotrDef::ShowDefinition()
{
    // Setting the buttons and check boxes emits their toggled signals. The flag holds
    // UpdateControls back until all the values are in, and then it runs once at the end.
    showing = true;
    const TPlotterDefinition &d = CurrentPlotterDefinition();
    meName->setText(d.Name());
    edDescr->setText(d.Description());
    edInit->setText(CodesToText(d.InitCommand()));
    edDone->setText(CodesToText(d.DoneCommand()));
    edBuffer->setText(CodesToText(d.BufferCommand()));
    edRotate->setText(CodesToText(d.RotateCommand()));
    edMovePen->setText(CodesToText(d.PenMoveCommand()));
    chbAlways->setChecked(d.Always());
    // The spin boxes limit what they are given to their ranges, so a stored value outside them is
    // shown, and later saved, as the nearest limit.
    seStep->setValue(d.Step());
    sePens->setValue(d.Pens());
    seAngle->setValue(d.CircleAngle());
    seDelay->setValue(d.Delay());
    rgRotate->button(d.Rotate() ? 1 : 0)->setChecked(true);
    chbUseMovePen->setChecked(d.ForcePenMove());
    edExtDrv->setText(d.ExternalDriver());
    // A stored number without a button gives nullptr here; the group then keeps the choice it had.
    if (QAbstractButton *b = rgUART->button(d.SerialControl())) b->setChecked(true);
    if (QAbstractButton *b = rgConnect->button(d.Connection())) b->setChecked(true);
    // This is a working copy: changes made in the port dialog reach the definition only through
    // StoreDefinition.
    SerialSettings = d.SerialSettings();
    showing = false;
    UpdateControls();
}

bool TFPlotrDef::StoreDefinition()
{
    struct Command
    {
        QLineEdit *Field;
        QByteArray Bytes;
    };
    // The order matters: the setters below take the bytes by index, 0 for init up to 4 for the pen
    // move.
    Command commands[]
        = {{edInit, {}}, {edDone, {}}, {edBuffer, {}}, {edRotate, {}}, {edMovePen, {}}};
    // All five commands are converted before anything is written, so one bad code leaves the
    // definition untouched. The field at fault gets the focus.
    for (Command &c : commands) {
        bool ok = true;
        c.Bytes = TextToCodes(c.Field->text(), &ok);
        if (!ok) {
            MyMessageDlg({},
                LangText(
                    "Kód znaku nad 255 nelze uložit", "A character code above 255 cannot be saved"),
                mtError, mbOK, 0);
            c.Field->setFocus();
            return false;
        }
    }
    TPlotterDefinition &d = CurrentPlotterDefinition();
    d.SetName(PlotterFileBaseName(meName->text()).left(8));
    d.SetDescription(edDescr->text());
    d.SetInitCommand(commands[0].Bytes);
    d.SetDoneCommand(commands[1].Bytes);
    d.SetBufferCommand(commands[2].Bytes);
    d.SetRotateCommand(commands[3].Bytes);
    d.SetPenMoveCommand(commands[4].Bytes);
    d.SetAlways(chbAlways->isChecked());
    d.SetStep(seStep->value());
    d.SetPens(sePens->value());
    d.SetCircleAngle(seAngle->value());
    d.SetDelay(seDelay->value());
    d.SetRotate(rgRotate->checkedId() == 1);
    d.SetForcePenMove(chbUseMovePen->isChecked());
    d.SetExternalDriver(edExtDrv->text());
    // With no button checked the id is -1, which is stored as 0.
    d.SetSerialControl(qMax(0, rgUART->checkedId()));
    d.SetConnection(qMax(0, rgConnect->checkedId()));
    d.SetSerialSettings(SerialSettings);
    return true;
}

void TFPlotrDef::ListDefinitions()
{
    QStringList names;
    const QDir folder(GetDriversFolder());
    for (const QString &file :
        folder.entryList({QStringLiteral("*.PLT")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names.append(StripExtension(file));
    // Stripping the extension can change the order. "AB-1.PLT" sorts before "AB.PLT" because '-'
    // precedes '.', but "AB" belongs before "AB-1".
    names.sort(Qt::CaseInsensitive);
    // Clearing also drops the selection, so callers look up and set the current entry again
    // afterwards.
    cbDrivers->clear();
    cbDrivers->addItems(names);
}

void TFPlotrDef::DriverChosen(int index)
{
    if (index < 0) return;
    const QString name = cbDrivers->itemText(index);
    LoadPlotterDefinition(name);
    ShowDefinition();
    // The name stored inside the definition may differ from its file's name; the field takes the
    // chosen entry's, because btSaveClick derives the file name from this field.
    meName->setText(name);
}

void TFPlotrDef::btSaveClick()
{
    // On a bad code StoreDefinition has already told the user, so nothing more is shown. If the
    // save below fails, the definition in memory already holds the new values.
    if (!StoreDefinition()) return;
    const QString name = PlotterFileBaseName(meName->text());
    if (!SavePlotterDefinition(name)) {
        MyMessageDlg({}, LangText("Chybné jméno", "Invalid name"), mtError, mbOK, 0);
        return;
    }
    MyMessageDlg(
        {}, LangText("Ovladač byl uložen", "Driver has been saved"), mtInformation, mbOK, 0);
    // The save may have created a new file, so the list is read again before the name is looked
    // up.
    ListDefinitions();
    // MatchFixedString ignores case, so the entry is found even if the typed name and the file
    // name differ in it.
    cbDrivers->setCurrentIndex(cbDrivers->findText(name, Qt::MatchFixedString));
}

void TFPlotrDef::btSetDefaultClick()
{
    StartupSettings.PlotterDriverName = meName->text().left(20);
    SaveStartupSettings();
    // This replaces the definition in memory with the stored one of that name. The fields are not
    // refreshed, so edits not yet saved stay visible and go into the definition at the next save.
    LoadPlotterDefinition(StartupSettings.PlotterDriverName);
    lbDefName->setText(cbDrivers->currentText());
}

void TFPlotrDef::btCommClick()
{
    // COM1 has id 2 and COM2 id 3, which gives ports 1 and 2. Any other choice gives 0, with which
    // the port dialog would leave the port open.
    const int portIndex = qMax(0, rgConnect->checkedId() - 1);
    ShowSerialPortDialog(portIndex, SerialSettings, this);
}

void TFPlotrDef::UpdateControls()
{
    // ShowDefinition calls this itself once it has finished filling the controls.
    if (showing) return;
    const int connection = rgConnect->checkedId();
    btComm->setEnabled(connection == pmCOM1 || connection == pmCOM2);
    const bool movePen = chbUseMovePen->isChecked();
    // The command field is disabled but not emptied: its text comes back when the box is ticked
    // again, and StoreDefinition checks and stores it either way.
    edMovePen->setEnabled(movePen);
    lbMovePen->setVisible(movePen);
}

void ShowPlotterDefinition(QWidget *parent)
{
    {
        // The inner block destroys the dialog before the parent is raised and activated, so the
        // focus goes back to a window with no dialog left over it.
        TFPlotrDef dialog(parent);
        dialog.exec();
    }
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
}
