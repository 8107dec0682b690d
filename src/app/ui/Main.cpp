#include "app/ui/Main.h"

#include "app/Product.h"

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    resize(900, 600);
    ShowCaption();
}

void TMainForm::ShowCaption()
{
    setWindowTitle(Product::Title);
}
