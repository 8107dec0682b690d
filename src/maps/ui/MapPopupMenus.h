#pragma once
// The map window's four pop-up menus: a point of the stage (PopupMenu1), a control of the
// selected course (PopupMenu2), a leg or forked section of it (PopupMenu3) and the selected
// line or area object (pmRoute). The map window owns one and, on a right press, calls Popup
// with the menu that the press chose; the items are prepared from the window's selection
// first. The commands themselves are the functions of maps/MapCommands.h; what they need of
// other windows comes through the hooks, which app or the map window install.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QWidget;

class TMapPopupMenus : public QObject
{
    Q_OBJECT
public:
    enum TMenu { pmPoint = 1, pmCourseControl = 2, pmLeg = 3, pmLine = 4 };

    explicit TMapPopupMenus(QWidget *parent = nullptr);
    ~TMapPopupMenus() override;

    // Prepares the menu's items from MapForm's selection and opens it at the screen point.
    void Popup(int menu, const QPoint &globalPos);
    // The item states for the selection, without opening the menu.
    void Prepare(int menu);
    // The item texts in the current language.
    void ApplyLanguage();
    QMenu *Menu(int menu) const;
    // The item of that name in any of the menus; nullptr when there is none.
    QAction *Item(const QString &name) const;

    // The leg saved by the marked-route item gets the route kind (the line object's number
    // for a marked route); the mouse editing calls it once the line has been picked.
    void SetLegRouteKind(int value);

    // The selection (kind, id, five details) kept while a marked route is being picked.
    std::array<qint32, 7> SavedSelection {};

    // ---- Hooks
    // The description editor on the point of that number.
    std::function<void(int)> ShowDescriptionEditor;
    // Asks for a new code of the point; without a hook the course operations' own asking runs.
    std::function<void(int)> ChangeCode;
    // The line mode of the mouse editing (2: the next line replaces a part of the selected one).
    std::function<void(int)> SetLineMode;

private:
    void preparePointMenu();
    void prepareControlMenu();
    void prepareLegMenu();

    void pointCommand(const QString &name);
    void controlCommand(const QString &name);
    void legCommand(const QString &name);
    void lineCommand(const QString &name);
    void courseChanged();
    void routeClick(int kind);

    // The menus live on the map window, which may go first.
    QPointer<QMenu> FMenus[5];
};
