/*
 * Builds the modal employee picker: a search box over a grid whose model pulls rows in pages from
 * a SearchCursor. Every change of text, column or box goes through runSearch, which opens a cursor
 * on the window's SearchQuery, reads the first 100 rows and hands the cursor to the model; the
 * view then asks for more through canFetchMore and fetchMore as it scrolls. prepare must run
 * before the window is shown, since it creates the SearchQuery that runSearch and the model's
 * cursor both read through, and it is the only place that replaces it. One window, kept by
 * searchWindow, serves every SearchEmployee call and remembers the searched column per statement.
 */
#include "search/forms/SearchWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace lark::search {

namespace {
const QColor kTerminatedRow(0xd9, 0xd9, 0xd9);
const QColor kSelectedRow(0xcc, 0xf5, 0xcc);
const QColor kSearchTitle(0xff, 0xf2, 0xb3);

// Error messages are cut to their first line and trimmed, so "syntax error\nLINE 1: ..." is shown
// as "syntax error".
QString firstLine(const QString& text) { return text.section(u'\n', 0, 0).trimmed(); }
}  // namespace

// The grid's rows: the cells as shown, grey for terminated employees, the
// search column's title bold and highlighted.
class SearchModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows read at once after a search, and then per scroll.
    static constexpr int kFirstRows = 100;
    // runSearch reads the first 100; each fetchMore the view asks for adds up to 250, so reaching
    // row 600 takes two further fetches (100 + 250 + 250).
    static constexpr int kMoreRows = 250;

    // Also drops the cursor, so no fetch can run through a SearchQuery that prepare is about to
    // replace; the search column goes back to 0 until the window sets it.
    void setColumns(QStringList titles)
    {
        beginResetModel();
        m_cursor.reset();
        m_titles = std::move(titles);
        m_rows.clear();
        m_searchColumn = 0;
        endResetModel();
    }
    // Shows a search's first rows; `more` reads the rest as they are needed
    // (null when there is no more).
    void setResult(SearchRows first, std::unique_ptr<SearchCursor> more)
    {
        // The old rows and cursor are replaced in one reset, so the view never holds rows of two
        // searches.
        beginResetModel();
        m_rows = std::move(first);
        m_cursor = std::move(more);
        endResetModel();
    }
    // Ends because fetchMore drops the cursor both at the end of the rows and when a fetch throws.
    void fetchAll()
    {
        while (canFetchMore({}))
            fetchMore({});
    }

    // Only the top level has children; the cursor is kept only while the last fetch said rows were
    // left.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_cursor != nullptr; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !m_cursor)
            return;
        SearchRows more;
        // The cursor is dropped when it reports no more rows and when it throws; whatever `more`
        // holds afterwards is still inserted below.
        try {
            if (!m_cursor->fetch(kMoreRows, more))
                m_cursor.reset();
        } catch (const Error& e) {
            m_cursor.reset();
            prompter().error(QStringLiteral("ERROR: ") + firstLine(e.message()));
        }
        if (more.rowCount() == 0)
            return;
        // New rows go after the existing ones: with 100 shown and 250 fetched, rows 100 to 349 are
        // announced.
        const int first = m_rows.rowCount();
        beginInsertRows({}, first, first + more.rowCount() - 1);
        // The three vectors grow together so that row i's cells, key and terminated flag share an
        // index, which data, currentKey and rowTerminated rely on.
        for (int i = 0; i < more.rowCount(); ++i) {
            m_rows.cells.push_back(std::move(more.cells[std::size_t(i)]));
            m_rows.keys.push_back(std::move(more.keys[std::size_t(i)]));
            m_rows.terminated.push_back(more.terminated[std::size_t(i)]);
        }
        endInsertRows();
    }
    // Only the titles' font and background depend on the search column, so a header refresh is
    // enough here; the window re-runs the search itself.
    void setSearchColumn(int column)
    {
        m_searchColumn = column;
        if (!m_titles.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_titles.size()) - 1);
    }
    const SearchRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A row past what has been read gives an empty value rather than reading beyond the
        // vectors.
        if (!index.isValid() || index.row() >= m_rows.rowCount())
            return {};
        const std::size_t r = std::size_t(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // A row shorter than the titles shows empty cells in its missing columns; the tooltip
            // repeats the cell so a clipped value can be read whole.
            return index.column() < m_rows.cells[r].size() ? m_rows.cells[r].at(index.column()) : QString();
        case Qt::BackgroundRole:
            return m_rows.terminated[r] ? QVariant(kTerminatedRow) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and sections outside the titles fall back to the base class's answer.
        if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (role) {
        case Qt::DisplayRole:
            return m_titles.at(section);
        case Qt::FontRole: {
            QFont f;
            f.setBold(section == m_searchColumn);
            return f;
        }
        case Qt::BackgroundRole:
            return section == m_searchColumn ? QVariant(kSearchTitle) : QVariant();
        default:
            return {};
        }
    }

private:
    QStringList m_titles;
    SearchRows m_rows;
    std::unique_ptr<SearchCursor> m_cursor;
    int m_searchColumn = 0;
};

SearchWindow::SearchWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("LARK  ~  Employee Search Utility"));
    setModal(true);

    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Search Text"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edtSearchText"));
    m_text->setClearButtonEnabled(true);
    label->setBuddy(m_text);
    m_searchButton = new QPushButton(QStringLiteral("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("btnSearch"));
    // Kept from being a default button, so Enter in the dialog is left to the returnPressed
    // handler below.
    m_searchButton->setAutoDefault(false);
    m_immediate = new QCheckBox(QStringLiteral("Immediate Search"), this);
    m_immediate->setObjectName(QStringLiteral("chkImmediate"));
    m_immediate->setChecked(true);
    m_showTerminated = new QCheckBox(QStringLiteral("Show Terminated"), this);
    m_showTerminated->setObjectName(QStringLiteral("chkShowTerminated"));
    top->addWidget(label);
    top->addWidget(m_text, 1);
    top->addWidget(m_searchButton);
    top->addSpacing(12);
    top->addWidget(m_immediate);
    top->addWidget(m_showTerminated);
    box->addLayout(top);

    m_field = new QLabel(this);
    m_field->setObjectName(QStringLiteral("lblSearchField"));
    box->addWidget(m_field);

    m_model = new SearchModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdSearch"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);  // Tab goes on to OK; the arrows move in the grid
    m_grid->setAlternatingRowColors(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 6 pixels, fixed, with word wrap off, so every row has the same height.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setDefaultSectionSize(110);
    QPalette pal = m_grid->palette();
    // The pale green is set for the inactive state too, so the chosen row stays visible while
    // focus is in Search Text.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, kSelectedRow);
        pal.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    m_grid->setPalette(pal);
    box->addWidget(m_grid, 1);

    auto* ok = namedButton(this, "btnOK", QStringLiteral("OK"));
    auto* cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    box->addLayout(buttonRow({}, {ok, cancel}));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            accept();
    });
    // Enter on a row of the grid picks it, as a double click does.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex& i) {
        if (i.isValid())
            accept();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &SearchWindow::setSearchColumn);
    connect(m_searchButton, &QPushButton::clicked, this, &SearchWindow::runSearch);
    // Ticking Immediate re-runs the search at once, so the rows catch up with what was typed while
    // it was off.
    connect(m_immediate, &QCheckBox::toggled, this, &SearchWindow::runSearch);
    connect(m_showTerminated, &QCheckBox::toggled, this, &SearchWindow::runSearch);
    connect(m_text, &QLineEdit::textChanged, this, &SearchWindow::textEdited);
    // With Immediate off, Enter searches; with it on the rows already match the text, so Enter
    // picks the current row when there is one.
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        if (!m_immediate->isChecked())
            runSearch();
        else if (rowCount() > 0)
            accept();
    });
    m_text->installEventFilter(this);
    resize(900, 500);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow and page keys in "Search Text" move the grid's current row.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The key event itself goes to the grid and is swallowed, so the text cursor stays put
            // while the grid moves its current row.
            QCoreApplication::sendEvent(m_grid, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

SearchWindow::~SearchWindow() = default;

bool SearchWindow::prepare(db::Database& db, const QString& select, const QString& keyField)
{
    m_model->setColumns({});  // drops the last search's rows first: they read through m_query
    m_query.reset();
    if (!statementAllowed(select)) {
        prompter().error(QLatin1String(kGuardMessage));
        return false;
    }
    m_db = &db;
    try {
        m_query = std::make_unique<SearchQuery>(db, select, keyField);
    } catch (const Error& e) {
        prompter().error(QStringLiteral("ERROR: ") + firstLine(e.message()));
        return false;
    }
    QStringList titles;
    for (const SearchColumn& c : m_query->columns())
        titles << c.title;
    m_model->setColumns(titles);
    // The same statement is searched by the column searched last time.
    m_statementKey = select.simplified().toLower();
    const int remembered = m_lastColumn.value(m_statementKey, 0);
    // A remembered column beyond this statement's columns falls back to 0; setSearchColumn also
    // runs the first search, so the widths below are measured over real rows.
    setSearchColumn(remembered < int(titles.size()) ? remembered : 0);
    // Columns as wide as what they show (sampled), within reason.
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, std::clamp(m_grid->columnWidth(c) + 12, 90, 240));
    // The key is checked only after the search has run; when it is missing the rows and query are
    // dropped again before returning.
    if (m_query->keyColumn() < 0) {
        prompter().error(keyNotFoundMessage(keyField));
        m_model->setColumns({});
        m_query.reset();
        return false;
    }
    // Typing then replaces the previous search text at once.
    m_text->setFocus();
    m_text->selectAll();
    return true;
}

void SearchWindow::setSearchColumn(int column)
{
    // Ignored before prepare and for a column outside the statement.
    if (!m_query || column < 0 || column >= int(m_query->columns().size()))
        return;
    m_column = column;
    m_lastColumn.insert(m_statementKey, column);
    m_model->setSearchColumn(column);
    m_field->setText(QStringLiteral("Searching by Field: ") + m_query->columns()[std::size_t(column)].title);
    runSearch();
}

void SearchWindow::textEdited()
{
    if (m_immediate->isChecked())
        runSearch();
}

void SearchWindow::runSearch()
{
    if (!m_query)
        return;
    SearchRows first;
    std::unique_ptr<SearchCursor> more;
    try {
        // today() lets a test's set date stand in for the current date in the terminated filter.
        more = m_query->open(m_column, m_text->text(), m_showTerminated->isChecked(), today());
        // A fetch that leaves nothing more drops the cursor, so the model offers no further rows.
        if (!more->fetch(SearchModel::kFirstRows, first))
            more.reset();
    } catch (const Error& e) {
        // After a failed search the bare statement is read whole (count 0) so the grid still shows
        // rows; if that fails too, the grid is left empty and both errors are shown.
        prompter().error(QStringLiteral("ERROR: ") + firstLine(e.message()));
        first.clear();
        more.reset();
        try {
            m_query->openBare()->fetch(0, first);
        } catch (const db::DbError& bare) {
            prompter().error(QStringLiteral("ERROR: ") + firstLine(bare.message()));
        }
    }
    // The model now owns the cursor, which reads through m_query; this is why prepare clears the
    // model before replacing the query.
    m_model->setResult(std::move(first), std::move(more));
    // As a query re-opened: on its first row.
    if (rowCount() > 0) {
        // The current cell sits in the searched column, so it lines up with the highlighted title.
        const QModelIndex first = m_model->index(0, m_column);
        m_grid->setCurrentIndex(first);
        m_grid->scrollTo(first);
    }
}

void SearchWindow::fetchAll() { m_model->fetchAll(); }


QVariant SearchWindow::currentKey() const
{
    // No current row gives -1 as an int QVariant; otherwise the row's key as it was read.
    const QModelIndex i = m_grid->currentIndex();
    const SearchRows& rows = m_model->rows();
    if (!i.isValid() || i.row() >= rows.rowCount())
        return QVariant(-1);
    return rows.keys[std::size_t(i.row())];
}

// Counts the rows read so far, not every row found; fetchAll first gives the full count.
int SearchWindow::rowCount() const { return m_model->rows().rowCount(); }

QString SearchWindow::cellText(int row, int column) const
{
    const SearchRows& rows = m_model->rows();
    // Out-of-range rows or columns, and a column past a short row, give an empty string.
    if (row < 0 || row >= rows.rowCount() || column < 0 || column >= rows.cells[std::size_t(row)].size())
        return {};
    return rows.cells[std::size_t(row)].at(column);
}

bool SearchWindow::rowTerminated(int row) const
{
    const SearchRows& rows = m_model->rows();
    return row >= 0 && row < rows.rowCount() && rows.terminated[std::size_t(row)];
}

SearchWindow& searchWindow(QWidget* owner)
{
    // A QPointer, so if an owner deletes the window along with itself, the next call makes a new
    // one instead of using a dangling pointer.
    static QPointer<SearchWindow> window;
    if (!window) {
        window = new SearchWindow(owner);
    } else if (owner && window->parentWidget() != owner) {
        // A different owner takes the window over; passing its own flags keeps it a dialog window.
        window->setParent(owner, window->windowFlags());
    }
    return *window;
}

QVariant SearchEmployee(QWidget* owner, db::Database& db, const QString& select, const QString& keyField)
{
    SearchWindow& w = searchWindow(owner);
    // A refused statement and a cancelled dialog both give -1 as an int QVariant.
    if (!w.prepare(db, select, keyField))
        return QVariant(-1);
    if (w.exec() != QDialog::Accepted)
        return QVariant(-1);
    return w.currentKey();
}

EmployeeSearchFn employeeSearchOver(std::function<db::Database&()> database)
{
    // database() is called at each search, so the connection is the one open at that moment.
    return [database = std::move(database)](QWidget* owner, const QString& select, const QString& key) {
        const QVariant v = SearchEmployee(owner, database(), select, key);
        bool ok = false;
        // A key that does not convert to int, such as an invalid QVariant or non-numeric text,
        // becomes -1, as does the -1 of a cancel.
        const int n = v.toInt(&ok);
        return ok ? n : -1;
    };
}

}  // namespace lark::search
