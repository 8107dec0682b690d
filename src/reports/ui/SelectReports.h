#pragma once
// The pick of classes or clubs: the event's classes by group (or clubs by country) in a tree
// on the left, the chosen items on the right, buttons between them to add and remove.

#include "common/Pickers.h"
#include "common/ui/KBXForms.h"

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFSelectReports : public TKBXForm
{
    Q_OBJECT
public:
    TFSelectReports(int kind, const QString &caption, QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QListWidget *ListBox1;
    QPushButton *sb1; // ">"
    QPushButton *sb2; // ">>"
    QPushButton *sb3; // "<"
    QPushButton *sb4; // "<<"
    QPushButton *btExpand;
    QPushButton *btOk;
    QPushButton *btCancel;

    // The items chosen, in the order added.
    QStringList Chosen() const;
    // Adds the node: a class or club, or every child of a group or country.
    void AddNode(QTreeWidgetItem *node);

private:
    void updateOk();
    bool expanded = true;
};

class TQtSelectReports : public TSelectReportsUi
{
public:
    bool SelectReports(QStringList &list, int kind, const QString &caption) override;
};

// Installs the window for the rest of the run; called once by main().
void InstallSelectReportsDialog();
