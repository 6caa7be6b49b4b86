#include "records/forms/FormKit.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "database/Database.h"
#include "records/RecordError.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lark::records {

// -------------------------------------------------------------- DbNavigator

DbNavigator::DbNavigator(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    static const char* names[Count] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                                       "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
    static const char* glyphs[Count] = {"|◀", "◀", "▶", "▶|", "+", "−", "Edit", "✔", "✖", "⟳"};
    static const char* tips[Count] = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                                      "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int b = 0; b < Count; ++b) {
        auto* t = new QToolButton(this);
        t->setObjectName(QLatin1String(names[b]));
        t->setText(QString::fromUtf8(glyphs[b]));
        t->setToolTip(QLatin1String(tips[b]));
        t->setMinimumWidth(30);
        t->setAutoRaise(false);
        connect(t, &QToolButton::clicked, this, [this, b] { Q_EMIT clicked(Button(b)); });
        row->addWidget(t);
        m_buttons[b] = t;
    }
    row->addStretch();
}

void DbNavigator::setVisibleButtons(std::initializer_list<Button> buttons)
{
    for (QToolButton* t : m_buttons)
        t->setVisible(false);
    for (Button b : buttons)
        m_buttons[b]->setVisible(true);
}

void DbNavigator::setButtonEnabled(Button b, bool on) { m_buttons[b]->setEnabled(on); }

// --------------------------------------------------------------- RecordGrid

RecordGrid::RecordGrid(const QString& name, std::vector<GridColumn> columns, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns))
{
    setObjectName(name);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_nav = new DbNavigator(QStringLiteral("nav"), this);
    box->addWidget(m_nav);
    m_table = new QTableWidget(0, int(m_columns.size()), this);
    m_table->setObjectName(QStringLiteral("grid"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setAlternatingRowColors(true);
    QStringList titles;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        titles << m_columns[c].title;
        m_table->setColumnWidth(int(c), m_columns[c].width);
    }
    m_table->setHorizontalHeaderLabels(titles);
    m_table->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(m_table, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("strip"));
    auto* form = new QHBoxLayout(strip);
    form->setContentsMargins(0, 4, 0, 0);
    bool any = false;
    for (const GridColumn& c : m_columns) {
        if (c.editorName.isEmpty()) {
            m_editors.push_back(nullptr);
            continue;
        }
        any = true;
        auto* label = new QLabel(c.title, strip);
        QLineEdit* e = c.isDate ? new DateBox(c.editorName, strip) : new QLineEdit(strip);
        e->setObjectName(c.editorName);
        if (c.maxLength > 0 && !c.isDate)
            e->setMaxLength(c.maxLength);
        label->setBuddy(e);
        form->addWidget(label);
        form->addWidget(e, c.isDate ? 0 : 1);
        if (c.isDate)
            e->setFixedWidth(120);
        connect(e, &QLineEdit::textEdited, this, &RecordGrid::onTyped);
        m_editors.push_back(e);
    }
    strip->setVisible(any);
    box->addWidget(strip);

    connect(m_nav, &DbNavigator::clicked, this, &RecordGrid::onNavigator);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (m_filling || row == previous)
            return;
        if (editing() && row != previous) {
            // Moving away from a row being edited posts it first, as a
            // data-aware grid does; a refused post keeps the row.
            if (!postEdit()) {
                QSignalBlocker b(m_table);
                m_table->setCurrentCell(previous, 0);
                return;
            }
        }
        showCurrentInStrip();
        updateControls();
        if (rowEntered && current())
            rowEntered(*current());
        Q_EMIT currentChanged();
    });
    updateControls();
}

void RecordGrid::setButtons(std::initializer_list<DbNavigator::Button> buttons) { m_nav->setVisibleButtons(buttons); }

QLineEdit* RecordGrid::editor(const QString& name) const
{
    for (QLineEdit* e : m_editors)
        if (e && e->objectName() == name)
            return e;
    return nullptr;
}

void RecordGrid::clear()
{
    m_state = State::Browse;
    m_rows.clear();
    fillTable();
    showCurrentInStrip();
    updateControls();
}

void RecordGrid::reload(const QVariant& key)
{
    const QVariant keep = key.isValid() ? key : (current() ? current()->key : QVariant());
    m_state = State::Browse;
    try {
        m_rows = load ? load() : std::vector<GridRow>{};
    } catch (const Error& e) {
        m_rows.clear();
        prompter().error(e.message());
    }
    fillTable();
    int at = m_rows.empty() ? -1 : 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (keep.isValid() && m_rows[i].key == keep)
            at = int(i);
    setCurrentIndex(at);
    showCurrentInStrip();
    updateControls();
    Q_EMIT stateChanged();
}

void RecordGrid::fillTable()
{
    m_filling = true;
    m_table->setRowCount(int(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QString t = c < size_t(m_rows[r].cells.size()) ? m_rows[r].cells[int(c)] : QString();
            auto* item = m_table->item(int(r), int(c));
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(int(r), int(c), item);
            }
            item->setText(t);
        }
    m_filling = false;
}

void RecordGrid::setCurrentIndex(int row)
{
    m_filling = true;
    if (row >= 0 && row < m_table->rowCount()) {
        m_table->setCurrentCell(row, 0);
        m_table->selectRow(row);
    } else {
        m_table->setCurrentCell(-1, -1);
    }
    m_filling = false;
    showCurrentInStrip();
    updateControls();
    if (rowEntered && current())
        rowEntered(*current());
    Q_EMIT currentChanged();
}

int RecordGrid::currentIndex() const
{
    const int r = m_table->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? r : -1;
}

std::optional<GridRow> RecordGrid::current() const
{
    const int r = currentIndex();
    if (r < 0)
        return std::nullopt;
    return m_rows[size_t(r)];
}

void RecordGrid::showCurrentInStrip()
{
    const auto row = current();
    for (size_t c = 0; c < m_editors.size(); ++c) {
        QLineEdit* e = m_editors[c];
        if (!e)
            continue;
        e->setText(row && c < size_t(row->cells.size()) ? row->cells[int(c)] : QString());
    }
}

void RecordGrid::setReadOnly(bool on)
{
    if (editing())
        cancelEdit();
    m_readOnly = on;
    updateControls();
}

void RecordGrid::updateControls()
{
    const bool browsing = m_state == State::Browse;
    const int r = currentIndex();
    const int n = int(m_rows.size());
    using B = DbNavigator::Button;
    m_nav->setButtonEnabled(B::First, browsing && r > 0);
    m_nav->setButtonEnabled(B::Prior, browsing && r > 0);
    m_nav->setButtonEnabled(B::Next, browsing && r >= 0 && r < n - 1);
    m_nav->setButtonEnabled(B::Last, browsing && r >= 0 && r < n - 1);
    m_nav->setButtonEnabled(B::Insert, browsing && !m_readOnly);
    m_nav->setButtonEnabled(B::Delete, browsing && !m_readOnly && r >= 0);
    m_nav->setButtonEnabled(B::Edit, browsing && !m_readOnly && r >= 0);
    m_nav->setButtonEnabled(B::Post, !browsing);
    m_nav->setButtonEnabled(B::Cancel, !browsing);
    m_nav->setButtonEnabled(B::Refresh, browsing);
    m_table->setEnabled(true);
    const bool open = !browsing || (autoEdit && !m_readOnly);
    for (QLineEdit* e : m_editors)
        if (e)
            e->setReadOnly(!open);
}

void RecordGrid::onNavigator(DbNavigator::Button b)
{
    using B = DbNavigator::Button;
    const int n = int(m_rows.size());
    switch (b) {
    case B::First: setCurrentIndex(n ? 0 : -1); break;
    case B::Prior: setCurrentIndex(qMax(0, currentIndex() - 1)); break;
    case B::Next: setCurrentIndex(qMin(n - 1, currentIndex() + 1)); break;
    case B::Last: setCurrentIndex(n - 1); break;
    case B::Insert: startInsert(); break;
    case B::Delete: deleteCurrent(); break;
    case B::Edit: startEdit(); break;
    case B::Post: postEdit(); break;
    case B::Cancel: cancelEdit(); break;
    case B::Refresh: reload(); break;
    case B::Count: break;
    }
}

void RecordGrid::startEdit()
{
    if (m_readOnly || editing() || currentIndex() < 0)
        return;
    m_state = State::Edit;
    updateControls();
    for (QLineEdit* e : m_editors)
        if (e) {
            e->setFocus();
            e->selectAll();
            break;
        }
    Q_EMIT stateChanged();
}

void RecordGrid::startInsert()
{
    if (m_readOnly || editing())
        return;
    m_state = State::Insert;
    const QStringList defaults = newRow ? newRow() : QStringList();
    for (size_t c = 0; c < m_editors.size(); ++c)
        if (m_editors[c])
            m_editors[c]->setText(c < size_t(defaults.size()) ? defaults[int(c)] : QString());
    updateControls();
    for (QLineEdit* e : m_editors)
        if (e) {
            e->setFocus();
            break;
        }
    Q_EMIT stateChanged();
}

void RecordGrid::onTyped()
{
    if (!autoEdit || m_readOnly || editing())
        return;
    m_state = currentIndex() >= 0 ? State::Edit : State::Insert;
    updateControls();
    Q_EMIT stateChanged();
}

bool RecordGrid::postEdit()
{
    if (!editing())
        return true;
    GridRow row;
    const bool inserting = m_state == State::Insert;
    if (!inserting && current())
        row = *current();
    row.cells = QStringList();
    for (size_t c = 0; c < m_columns.size(); ++c) {
        QLineEdit* e = m_editors[c];
        if (e) {
            if (m_columns[c].isDate && !static_cast<DateBox*>(e)->isValidText()) {
                prompter().error(QStringLiteral("'%1' is not a valid date.").arg(e->text()));
                e->setFocus();
                return false;
            }
            row.cells << e->text().trimmed();
        } else {
            row.cells << (!inserting && current() && int(c) < current()->cells.size() ? current()->cells[int(c)]
                                                                                       : QString());
        }
    }
    if (inserting)
        row.key = QVariant();
    try {
        const QVariant key = post ? post(row, inserting) : row.key;
        m_state = State::Browse;
        reload(key);
        return true;
    } catch (const Error& e) {
        showError(e);
    }
    return false;
}

void RecordGrid::cancelEdit()
{
    if (!editing())
        return;
    m_state = State::Browse;
    showCurrentInStrip();
    updateControls();
    Q_EMIT stateChanged();
}

void RecordGrid::deleteCurrent()
{
    const auto row = current();
    if (m_readOnly || editing() || !row)
        return;
    if (!deleteQuestion.isEmpty() && !prompter().confirm(deleteQuestion))
        return;
    try {
        if (remove)
            remove(*row);
        const int at = currentIndex();
        reload();
        setCurrentIndex(qMin(at, int(m_rows.size()) - 1));
    } catch (const Error& e) {
        showError(e);
    }
}

// ------------------------------------------------------------------ helpers

void setEditable(QWidget* w, bool editable)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(!editable);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->setReadOnly(!editable);
    else
        w->setEnabled(editable);
}

void setStressed(QLabel* label, bool stressed)
{
    QFont f = label->font();
    f.setBold(stressed);
    f.setUnderline(stressed);
    label->setFont(f);
}

}  // namespace lark::records
