#pragma once
// Small pieces the record windows share: the date box (of the shared
// widgets), the record navigator, and a browse grid with an edit strip under it that
// edits the current row only when the navigator says so.

#include "core/forms/DateBox.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;
class QToolButton;
class QLabel;
class QFormLayout;

namespace lark::records {

using lark::DateBox;

// The record navigator: first, prior, next, last, insert, delete, edit,
// post, cancel, refresh. Buttons are named nbFirst ... nbRefresh.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, Count };
    explicit DbNavigator(const QString& name, QWidget* parent = nullptr);
    void setVisibleButtons(std::initializer_list<Button> buttons);
    void setButtonEnabled(Button b, bool on);
    QToolButton* button(Button b) const { return m_buttons[b]; }

Q_SIGNALS:
    void clicked(lark::records::DbNavigator::Button b);

private:
    QToolButton* m_buttons[Count] = {};
};

struct GridColumn {
    QString title;
    QString editorName;  // objectName of its box in the edit strip; empty: shown only
    bool isDate = false;
    int maxLength = 0;
    int width = 120;
};

struct GridRow {
    QVariant key;       // null for a row not yet stored
    QStringList cells;  // shown texts, dates as dd/mm/yyyy
};

// A read-only grid over rows the owner supplies, a navigator, and an edit
// strip with one box per editable column. "Edit" and "Insert" open the
// strip for the current / a new row, "Post" hands the row to `post`, which
// stores it (throwing RecordError or DbError with the message to show) and
// returns its key; "Cancel" drops the edit. With autoEdit, typing in the
// strip starts editing the current row (or a new one when there are none).
class RecordGrid : public QWidget {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    RecordGrid(const QString& name, std::vector<GridColumn> columns, QWidget* parent = nullptr);

    std::function<std::vector<GridRow>()> load;
    std::function<QVariant(const GridRow& row, bool inserting)> post;
    std::function<void(const GridRow& row)> remove;      // throws to refuse
    std::function<QStringList()> newRow;                 // defaults of a new row
    std::function<void(const GridRow& row)> rowEntered;  // after moving to a row
    QString deleteQuestion = QStringLiteral("Delete record?");
    bool autoEdit = false;

    void setButtons(std::initializer_list<DbNavigator::Button> buttons);
    // Re-reads the rows, keeping the row with `key` current when given.
    void reload(const QVariant& key = {});
    void setReadOnly(bool on);
    void clear();

    State state() const { return m_state; }
    bool editing() const { return m_state != State::Browse; }
    int currentIndex() const;
    std::optional<GridRow> current() const;
    const std::vector<GridRow>& rows() const { return m_rows; }
    void setCurrentIndex(int row);

    // Posts a pending edit; false (message shown) when it cannot be stored.
    bool postEdit();
    void cancelEdit();
    void startEdit();
    void startInsert();
    void deleteCurrent();

    QTableWidget* table() const { return m_table; }
    DbNavigator* navigator() const { return m_nav; }
    QLineEdit* editor(const QString& name) const;

Q_SIGNALS:
    void stateChanged();
    void currentChanged();

private:
    void fillTable();
    void showCurrentInStrip();
    void updateControls();
    void onNavigator(DbNavigator::Button b);
    void onTyped();

    std::vector<GridColumn> m_columns;
    std::vector<GridRow> m_rows;
    std::vector<QLineEdit*> m_editors;  // one per column, null when shown only
    QTableWidget* m_table;
    DbNavigator* m_nav;
    State m_state = State::Browse;
    bool m_readOnly = false;
    bool m_filling = false;
};

// Turns a box into a read-only one (line edits, date boxes, spin boxes) or
// disables it (lists, ticks).
void setEditable(QWidget* w, bool editable);
// Bold and underlined, or plain.
void setStressed(QLabel* label, bool stressed);

}  // namespace lark::records
