#include "app/ui/Main.h"

#include "app/Product.h"
#include "app/ui/Gauge.h"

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
    ShowCaption();
}

void TMainForm::ShowCaption()
{
    setWindowTitle(Product::Title);
}
