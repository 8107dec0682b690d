#pragma once
// The windows of the start: the splash, the main window, bringing it to the front when another
// copy of the program is started, and the message loop.

#include "app/MyApp.h"

#include <QtCore/QPointer>

class QMainWindow;
class TAboutBox;

class TStartupWindows : public TStartupUi
{
public:
    void SetApplicationTitle(const QString &title) override;
    void ShowSplash() override;
    std::unique_ptr<TMyMainForm> CreateMainForm() override;
    void PlaceMainForm(TMyMainForm &form, const TMyIniFile &ini) override;
    void CreateMapWindow(TMyMainForm &form) override;
    void ReleaseSplash() override;
    void ShowFirstStartOptions(TMyMainForm &form) override;
    void ActivateMainForm() override;
    int RunMessageLoop() override;

private:
    QPointer<TAboutBox> splash;
    QPointer<QMainWindow> mainWindow;
};
