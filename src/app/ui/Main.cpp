#include "app/ui/Main.h"

#include "app/Product.h"
#include "app/SubLan.h"
#include "app/ui/Gauge.h"
#include "finish/ECardRecord.h"
#include "finish/ui/FormComPort.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    resize(900, 600);
    Gauge1 = new QProgressBar(statusBar());
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setMaximumWidth(200);
    Gauge1->hide();
    statusBar()->addPermanentWidget(Gauge1);
    RegisterGauge(Gauge1, statusBar());

    QMenu *eventAdmin = menuBar()->addMenu(LangText("&Závod", "&Event administration"));
    eventAdmin->setObjectName(QStringLiteral("EventAdmin"));
    QAction *simulator
        = eventAdmin->addAction(LangText("SPORTident simulátor...", "Simulator of SPORTident..."));
    simulator->setObjectName(QStringLiteral("SimulatorofSPORTident1"));
    connect(simulator, &QAction::triggered, this, &TMainForm::SimulatorofSPORTident1Click);

    ShowCaption();
}

void TMainForm::SimulatorofSPORTident1Click()
{
    int hours = 0;
    int minutes = 0;
    CurrentZeroTime(hours, minutes);
    ShowSISimulator(hours, minutes);
}

bool TMainForm::TestDataFileName(const QString &)
{
    return true;
}

bool TMainForm::CanIInitData(const QString &)
{
    return false;
}

bool TMainForm::SaveData(const QString &)
{
    return false;
}

QString TMainForm::GetMainTempFileExt()
{
    return Product::WorkFileStem.left(3) + QLatin1Char('F');
}

void TMainForm::ShowCaption()
{
    setWindowTitle(Product::Title);
}
