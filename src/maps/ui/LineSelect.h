#pragma once
// The choice of the kind of the next line object, popped up under the bar's line button, and
// the choice of the runners' routes the map shows.

#include "common/ui/KBXForms.h"

#include <QtCore/QList>

class QListWidget;
class QToolButton;
struct TShownRouteItem;

class TFLineSelect : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFLineSelect(QWidget *parent = nullptr);

    // 1..6 for the button pressed; 0 while none was.
    int Choice = 0;
    QToolButton *sb1, *sb2, *sb3, *sb4, *sb5, *sb6;
};

// Shows the chooser under the bar's line button; the choice sets the style of NewLineStyle.
bool ChooseLineKind();

class TFSelectRoutes : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSelectRoutes(QWidget *parent = nullptr);
    ~TFSelectRoutes() override;

    // Writes the choice; the number of routes changed.
    int StoreChoice();

    QListWidget *ListBox1;
    QList<TShownRouteItem> *Items;
};

// Shows the routes of the current stage and stores which of them the map draws.
void SelectShownRoutes();
