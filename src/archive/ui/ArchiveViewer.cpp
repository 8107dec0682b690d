#include "archive/ui/ArchiveViewer.h"

#include "archive/Archive.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QFileInfo>
#include <QtCore/QStringMatcher>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

// The values of the archive's lines one after another in one text, with the start of each:
// a string per value would make opening (and closing) a register of 200,000 lines take
// seconds. Every line has a value for every field, so value v of the table (line * fields +
// field) is Text[Starts[v] .. Starts[v + 1]). The starts take 32 bits, half the memory to
// fill: an archive of more characters is refused like any other that cannot be shown.
struct ArchiveRows
{
    explicit ArchiveRows(int fields = 0) : Fields(fields) { }

    void addValue(QStringView value)
    {
        if (Text.size() + value.size() > qsizetype(UINT32_MAX))
            throw std::length_error("archive too large to view");
        Text.append(value);
        Starts.push_back(uint32_t(Text.size()));
    }
    void endLine() { ++Lines; }
    // Drops the values of a line that was not ended.
    void dropOpenLine()
    {
        Starts.resize(size_t(Lines) * size_t(Fields) + 1);
        Text.truncate(qsizetype(Starts.back()));
    }
    QStringView value(int line, int field) const
    {
        const size_t at = size_t(line) * size_t(Fields) + size_t(field);
        return QStringView(Text).mid(qsizetype(Starts[at]), qsizetype(Starts[at + 1] - Starts[at]));
    }

    int Fields;
    int Lines = 0;
    QString Text;
    std::vector<uint32_t> Starts {0};
};

} // namespace

// The rows of the archive: column 0 numbers them, column i + 1 holds field i. A model, not an
// item per cell: a register of 200,000 lines must open in a moment.
class ArchiveRowModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Rows.Lines;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(Headings.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
        if (index.column() == 0) return QString::number(index.row() + 1);
        return cell(index.row(), index.column() - 1);
    }
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QVariant();
        return section > 0 ? Headings.value(section - 1) : QString();
    }

    QString cell(int row, int field) const
    {
        return field >= 0 && field < Rows.Fields ? Rows.value(row, field).toString() : QString();
    }

    void reset(QStringList headings, ArchiveRows rows)
    {
        beginResetModel();
        Headings = std::move(headings);
        Rows = std::move(rows);
        endResetModel();
    }

    QStringList Headings;
    ArchiveRows Rows;
};

TArchiveViewer::TArchiveViewer(const QString &fileName, std::function<void()> copy,
    const QString &definitionFileName, QWidget *parent)
    : TKBXForm(parent), FFileName(fileName), FDefinitionFileName(definitionFileName),
      FCopy(std::move(copy)), FModel(new ArchiveRowModel(this))
{
    setObjectName(QStringLiteral("ArchiveViewer"));
    setWindowTitle(DesignText("Prohlížeč archivu", "Archive viewer"));
    resize(675, 475);

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(FModel);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // Rows of one height: a long club name stays on its line, cut, rather than wrapping.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setWordWrap(false);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    btFind = new QPushButton(DesignText("&Hledat", "&Find"), this);
    btFind->setObjectName(QStringLiteral("btFind"));
    btFind->setDefault(true);
    btFindNext = new QPushButton(DesignText("Hledat další", "Find next"), this);
    btFindNext->setObjectName(QStringLiteral("btFindNext"));
    btCopyToDb = new QPushButton(DesignText("Kopírovat do databáze", "Copy to database"), this);
    btCopyToDb->setObjectName(QStringLiteral("btCopyToDb"));
    btCopyToDb->setVisible(bool(FCopy));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(edFind, 1);
    bottom->addWidget(btFind);
    bottom->addWidget(btFindNext);
    bottom->addStretch();
    bottom->addWidget(btCopyToDb);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bottom);

    connect(btFind, &QPushButton::clicked, this, [this] { Search(1); });
    connect(btFindNext, &QPushButton::clicked, this, [this] { Search(LastFound + 1); });
    connect(btCopyToDb, &QPushButton::clicked, this, &TArchiveViewer::runCopy);
    connect(StringGrid1, &QTableView::doubleClicked, this, &TArchiveViewer::runCopy);
    connect(edFind, &QLineEdit::textChanged, this, &TArchiveViewer::updateButtons);

    TranslateTexts = true;
    FormCreate();
    fill();
    updateButtons();
}

TArchiveViewer *TArchiveViewer::CreateReadOnly(
    const QString &fileName, const QString &definitionFileName, QWidget *parent)
{
    return new TArchiveViewer(fileName, nullptr, definitionFileName, parent);
}

TArchiveViewer::~TArchiveViewer() = default;

void TArchiveViewer::fill()
{
    QStringList headings;
    ArchiveRows rows;
    try {
        Archive archive(FFileName, FDefinitionFileName, TRecordKind(0));
        for (const TArchiveField &field : archive.Definition().Fields)
            headings.append(field.Name);
        rows = ArchiveRows(int(headings.size()));
        // The values take no more characters than the file has bytes, and the lines are about
        // as long as the first: room for both at once spares copying them again and again as
        // they grow. Room never written to costs no memory.
        const qint64 fileSize = qMin(QFileInfo(FFileName).size(), qint64(1) << 28);
        rows.Text.reserve(fileSize);
        DataProvider &provider = *archive.Provider;
        const DataProvider::ValueSink take
            = [&rows](qsizetype, QStringView value) { rows.addValue(value); };
        provider.IterateLineTexts(FFileName, [&](const QString &line) {
            if (rows.Lines == 0) {
                const qint64 lines = 2 * fileSize / (line.size() + 2) + 1;
                rows.Starts.reserve(size_t(qMin(lines * rows.Fields + 1, qint64(1) << 26)));
            }
            provider.LineValues(line, take);
            rows.endLine();
        });
    } catch (const std::exception &error) {
        rows.dropOpenLine();
        // The cause (a line too long, UTF-16 text, a missing format) tells what to mend.
        MyMessageDlg(QString(),
            LangText("Chyba zobrzení archivu. Zkontroluj zda nastavený formát odpovídá archivu",
                "Error while displaying archive. Check if the default archive format matches the "
                "opened archive file")
                + QLatin1Char('\n') + QString::fromUtf8(error.what()),
            mtError, mbOK, 0);
    }
    FModel->reset(headings, std::move(rows));
    for (qsizetype i = 0; i < headings.size(); ++i)
        if (headings.at(i) == QLatin1String("EmptyField"))
            StringGrid1->setColumnWidth(int(i) + 1, 5);
    if (RowCount() > 0) StringGrid1->selectRow(0);
}

int TArchiveViewer::RowCount() const
{
    return FModel->rowCount();
}

TItemList TArchiveViewer::GetSelectedItems() const
{
    const int row = StringGrid1->currentIndex().row();
    TItemList items;
    for (qsizetype field = 0; field < FModel->Headings.size(); ++field)
        items.append({FModel->Headings.at(field),
            row >= 0 && row < RowCount() ? FModel->cell(row, int(field)) : QString()});
    return items;
}

void TArchiveViewer::Search(int fromRow)
{
    const QString text = edFind->text();
    const QStringMatcher matcher(text, Qt::CaseSensitive);
    const int count = RowCount();
    LastFound = -1;
    for (int row = qMax(fromRow, 1); row <= count && !text.isEmpty(); ++row) {
        bool hit = false;
        for (int field = 0; field < FModel->Rows.Fields && !hit; ++field)
            hit = matcher.indexIn(FModel->Rows.value(row - 1, field)) >= 0;
        if (!hit) continue;
        LastFound = row;
        StringGrid1->selectRow(row - 1);
        StringGrid1->scrollTo(FModel->index(row - 1, 0));
        break;
    }
    updateButtons();
}

void TArchiveViewer::updateButtons()
{
    btFind->setEnabled(!edFind->text().isEmpty());
    btFindNext->setEnabled(LastFound > 0);
}

void TArchiveViewer::runCopy()
{
    if (FCopy) FCopy();
}

void ShowArchiveViewer(const QString &fileName, const QString &definitionFileName)
{
    TArchiveViewer viewer(fileName, nullptr, definitionFileName, DialogParent());
    viewer.exec();
}

void InstallArchiveViewerHook()
{
    SetArchiveViewerHook([](const QString &fileName, const QString &definitionFileName,
                             const std::function<void(const TItemList &)> &copy) {
        if (!copy) {
            ShowArchiveViewer(fileName, definitionFileName);
            return;
        }
        TArchiveViewer *shown = nullptr;
        TArchiveViewer viewer(
            fileName, [&] { copy(shown->GetSelectedItems()); }, definitionFileName, DialogParent());
        shown = &viewer;
        viewer.exec();
    });
}
