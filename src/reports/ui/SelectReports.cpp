/*
 * Lets the user collect names from a two-level tree into a flat list and hands that list back to
 * the caller. The constructor fills the tree from SelectReportsTree, and the add buttons and a
 * double click all go through AddNode. ListBox1 itself holds the choice, so each change to it must
 * be followed by updateOk. SelectReports runs the window modally and copies the rows out through
 * Chosen when it is accepted.
 */
#include "reports/ui/SelectReports.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NamedWidgets.h"
#include "reports/ListSelect.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Child rows keep the string to hand back under this role, apart from the text shown in the tree.
constexpr int ItemRole = Qt::UserRole;

} // namespace

TFSelectReports::TFSelectReports(int kind, const QString &caption, QWidget *parent)
    : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FSelectReports"));
    setWindowTitle(caption);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click adds the node, so it must not also fold or unfold a group.
    TreeView1->setExpandsOnDoubleClick(false);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    sb1 = NamedPlainButton(this, "sb1", QStringLiteral(">"));
    sb2 = NamedPlainButton(this, "sb2", QStringLiteral(">>"));
    sb3 = NamedPlainButton(this, "sb3", QStringLiteral("<"));
    sb4 = NamedPlainButton(this, "sb4", QStringLiteral("<<"));
    btExpand = NamedPlainButton(this, "btExpand");
    btOk = NamedPlainButton(this, "btOk", LangText("Dokončit", "Finish"));
    btCancel = NamedPlainButton(this, "btCancel", LangText("Storno", "Cancel"));

    // Only children get ItemRole data; a root has none, which is why AddNode reads a root's
    // children instead.
    for (const TSelectTreeRoot &root : SelectReportsTree(kind)) {
        auto *rootItem = new QTreeWidgetItem(TreeView1, {root.Text});
        for (const TSelectTreeNode &node : root.Children) {
            auto *child = new QTreeWidgetItem(rootItem, {node.Text});
            child->setData(0, ItemRole, node.Item);
        }
    }
    TreeView1->expandAll();
    btExpand->setText(LangText("Sbalit strom", "Collapse tree"));

    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { AddNode(item); });
    connect(sb1, &QPushButton::clicked, this, [this] { AddNode(TreeView1->currentItem()); });
    connect(sb2, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
            AddNode(TreeView1->topLevelItem(i));
    });
    connect(sb3, &QPushButton::clicked, this, [this] {
        // Deleting a list item also takes it out of its QListWidget, and with no current row the
        // pointer is null and the delete does nothing.
        delete ListBox1->currentItem();
        updateOk();
    });
    connect(sb4, &QPushButton::clicked, this, [this] {
        ListBox1->clear();
        updateOk();
    });
    connect(btExpand, &QPushButton::clicked, this, [this] {
        expanded = !expanded;
        if (expanded)
            TreeView1->expandAll();
        else
            TreeView1->collapseAll();
        btExpand->setText(expanded ? LangText("Sbalit strom", "Collapse tree")
                                   : LangText("Rozbalit strom", "Expand tree"));
    });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton *b : {sb1, sb2, sb3, sb4})
        middle->addWidget(b);
    middle->addStretch(1);
    auto *lists = new QHBoxLayout;
    lists->addWidget(TreeView1, 1);
    lists->addLayout(middle);
    lists->addWidget(ListBox1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btExpand);
    bottom->addStretch(1);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(560, 400);
    FormCreate();
    updateOk();
}

QStringList TFSelectReports::Chosen() const
{
    QStringList items;
    // AddNode puts the ItemRole string in as the row's text, so the text read here is the item
    // itself and not the tree's caption.
    for (int i = 0; i < ListBox1->count(); ++i)
        items.append(ListBox1->item(i)->text());
    return items;
}

// A null node, as when the tree has no current item, is ignored. A node without a parent is a root
// and adds its children in tree order: a root with three children adds three rows, one without
// children adds none. An item added twice is listed twice.
void TFSelectReports::AddNode(QTreeWidgetItem *node)
{
    if (node == nullptr) return;
    if (node->parent() == nullptr) {
        for (int i = 0; i < node->childCount(); ++i)
            ListBox1->addItem(node->child(i)->data(0, ItemRole).toString());
    } else {
        ListBox1->addItem(node->data(0, ItemRole).toString());
    }
    updateOk();
}

// The constructor calls this once too, so the window opens with OK disabled over an empty list.
void TFSelectReports::updateOk()
{
    btOk->setEnabled(ListBox1->count() > 0);
}

bool TQtSelectReports::SelectReports(QStringList &list, int kind, const QString &caption)
{
    QWidget *owner = DialogParent();
    TFSelectReports dialog(kind, caption, owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's list is replaced, not appended to; on cancel it keeps what it held.
    list = dialog.Chosen();
    return true;
}

void InstallSelectReportsDialog()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static TQtSelectReports dialog;
    SetSelectReportsUi(&dialog);
}
