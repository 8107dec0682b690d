#include "app/ui/AboutBox.h"

#include "common/Product.h"
#include "common/SubLan.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Long enough to be read once the main window stands.
constexpr int SplashCloseMs = 1500;

} // namespace

QString ReleaseStageText(int releaseStage)
{
    QString prefix;
    switch (releaseStage) {
    case Product::rsTest:
        prefix = QStringLiteral("TEST ");
        break;
    case Product::rsAlpha:
        prefix = QStringLiteral("ALPHA ");
        break;
    case Product::rsBeta:
        prefix = QStringLiteral("BETA ");
        break;
    default:
        return QString();
    }
    return prefix + LangText("VERZE", "VERSION");
}

TAboutBox::TAboutBox(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(LangText("O aplikaci", "About"));
    HelpContext = 3;

    ProductName = new QLabel(Product::Title, this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont titleFont = ProductName->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    ProductName->setFont(titleFont);
    Version = new QLabel(Product::VersionText, this);
    Version->setObjectName(QStringLiteral("Version"));
    VersionLabel = new QLabel(ReleaseStageText(Product::ReleaseStage), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setVisible(!VersionLabel->text().isEmpty());
    HomePage = new QLabel(GetHomePage(false), this);
    HomePage->setObjectName(QStringLiteral("HomePage"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    for (QLabel *label : {ProductName, Version, VersionLabel, HomePage}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(SplashCloseMs);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);

    FormCreate();
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

void TAboutBox::mousePressEvent(QMouseEvent *event)
{
    TKBXForm::mousePressEvent(event);
    close();
}

void ShowAsSplash(TAboutBox *box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not kept above the other windows: a question asked while the event opens comes in front.
    box->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    box->show();
    box->repaint();
    QApplication::processEvents();
}

void ReleaseSplash(TAboutBox *box)
{
    box->show();
    box->Timer1->start();
}
