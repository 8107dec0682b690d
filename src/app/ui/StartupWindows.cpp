/*
 * Carries out the window steps of the program's start on the concrete main window. CreateMainForm
 * gives the window to its caller and keeps only a QPointer, which turns null when the window is
 * deleted; activation and the message loop go through it. Steps handed a form do nothing unless it
 * is a TMainForm.
 */
#include "app/ui/StartupWindows.h"

#include "app/ui/AboutBox.h"
#include "app/ui/Main.h"

#include <QtWidgets/QApplication>

void TStartupWindows::SetApplicationTitle(const QString &title)
{
    QApplication::setApplicationName(title);
}

void TStartupWindows::ShowSplash()
{
    splash = new TAboutBox();
    ShowAsSplash(splash);
}

std::unique_ptr<TMyMainForm> TStartupWindows::CreateMainForm()
{
    auto form = std::make_unique<TMainForm>();
    mainWindow = form.get();
    return form;
}

void TStartupWindows::PlaceMainForm(TMyMainForm &form, const TMyIniFile &ini)
{
    if (auto *main = dynamic_cast<TMainForm *>(&form)) {
        main->RestorePlacement(ini);
        main->CreateCourseBar(ini);
    }
}

void TStartupWindows::CreateMapWindow(TMyMainForm &form)
{
    if (auto *main = dynamic_cast<TMainForm *>(&form)) main->CreateMapForm();
}

void TStartupWindows::ReleaseSplash()
{
    if (splash) ::ReleaseSplash(splash);
}

void TStartupWindows::ShowFirstStartOptions(TMyMainForm &form)
{
    auto *main = dynamic_cast<TMainForm *>(&form);
    if (!main) return;
    // The dialog opens centred over the window it belongs to.
    main->show();
    main->OptApplication1Click();
}

void TStartupWindows::ActivateMainForm()
{
    if (auto *main = qobject_cast<TMainForm *>(mainWindow.data())) main->WMUser();
}

int TStartupWindows::RunMessageLoop()
{
    // Without a living main window the loop is never entered and the result is 1.
    if (!mainWindow) return 1;
    mainWindow->show();
    return QApplication::exec();
}
