#pragma once
// One page of the employee window over the shared EmployeeModel.
//
// Pages of the master row (personal, employment, direct credits, and the
// window's header) hold boxes named for their columns (edt + column for
// texts and amounts, dte + column for dates, chk + column for ticks); the
// page shows a row in them and reads the typed row back. Pages with rows of
// their own (notes, training, ...) read them when first shown for an
// employee and keep their own pending edit, which closing the window
// settles.

#include "records/forms/EmployeeModel.h"
#include "records/forms/FormKit.h"

#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace lark::records {

// A box whose text cannot be taken, and what to tell the user.
struct FieldProblem {
    QWidget* box = nullptr;
    QString message;
};

// The boxes of master-row columns, by column, and the moves between them
// and an EmployeeRecord.
class EmployeeFields {
public:
    explicit EmployeeFields(EmployeeModel& model) : m_model(model) {}

    // Each box is named for its column and marks the row changed when typed in.
    QLineEdit* text(const QString& column, int maxLength, QWidget* parent);
    QLineEdit* amount(const QString& column, QWidget* parent);
    DateBox* date(const QString& column, QWidget* parent);
    QCheckBox* tick(const QString& column, const QString& caption, QWidget* parent);

    QLineEdit* textBox(const QString& column) const { return find(m_text, column); }
    QLineEdit* amountBox(const QString& column) const { return find(m_money, column); }
    DateBox* dateBox(const QString& column) const { return find(m_dates, column); }
    QCheckBox* tickBox(const QString& column) const { return find(m_ticks, column); }

    void show(const EmployeeRecord& r);
    // False with the problem when a box holds no valid date or amount.
    bool read(EmployeeRecord& r, FieldProblem& problem) const;
    // Editable outside view mode, less what the user's rights withhold.
    void applyMode();

private:
    template <class Map>
    static typename Map::mapped_type find(const Map& m, const QString& column)
    {
        const auto it = m.find(column);
        return it == m.end() ? nullptr : it->second;
    }
    bool withheld(const QString& column) const;
    QLineEdit* lineBox(const QString& column, int maxLength, QWidget* parent);

    EmployeeModel& m_model;
    std::map<QString, QLineEdit*> m_text;
    std::map<QString, QLineEdit*> m_money;
    std::map<QString, DateBox*> m_dates;
    std::map<QString, QCheckBox*> m_ticks;
};

class EmployeePage : public QWidget {
    Q_OBJECT
public:
    EmployeePage(EmployeeModel& model, const QString& objectName);

    // Master-row pages.
    virtual void showRecord(const EmployeeRecord& r) { m_fields.show(r); }
    virtual bool readRecord(EmployeeRecord& r, FieldProblem& problem) const { return m_fields.read(r, problem); }
    virtual void applyMode() { m_fields.applyMode(); }
    EmployeeFields& fields() { return m_fields; }

    // Pages with rows of their own: whether it has any, reading them for
    // the model's employee (throws on a failed read), forgetting them when
    // the employee changes, and their pending edit.
    virtual bool hasOwnRows() const { return false; }
    virtual void loadRows() {}
    virtual void forgetRows() {}
    virtual bool editing() const { return false; }
    // Closing the window: asks whether to store a pending edit and does as
    // told; false when it could not be stored (the window stays open).
    virtual bool settle() { return true; }
    // Buttons brought up to date with the mode and pending edits.
    virtual void updateControls() {}

Q_SIGNALS:
    // The page's own edit began or ended.
    void stateChanged();

protected:
    EmployeeModel& m_model;
    EmployeeFields m_fields;
};

// Layout pieces the pages share.
QGroupBox* groupBox(const QString& title, QWidget* parent);
QFormLayout* formOf(QGroupBox* g);
QComboBox* listBox(EmployeeModel& model, const QString& name, const QStringList& items, QWidget* parent);
void setComboText(QComboBox* c, const QString& text);
void setComboData(QComboBox* c, const std::optional<int>& id);
std::optional<int> comboData(const QComboBox* c);
QString money2(Money m);
// A grid of whole rows, one chosen at a time, not edited in place.
void setBrowseGrid(QTableWidget* grid);

}  // namespace lark::records
