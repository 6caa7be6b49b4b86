#pragma once
// The two small questions the leave reports put before printing: the
// department chooser (kChooseDepartmentCaption: a list of departments and
// an "All" box) and the date prompt (a question and one date).

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace lark {
class DateBox;
}

namespace lark::leave {

inline constexpr int kAllDepartments = -1;
inline constexpr int kNoDepartmentChosen = -99;

// Widgets: chkAll (checked at start), cboDep (enabled when All is
// unchecked, at its first department), btnOK, btnCancel.
class DepartmentChooser : public QDialog {
    Q_OBJECT
public:
    DepartmentChooser(const std::vector<std::pair<int, QString>>& departments, QWidget* parent = nullptr);
    // The chosen DepId, kAllDepartments for "All"; meaningful once accepted.
    int chosen() const;

    // Shows the chooser; kNoDepartmentChosen when cancelled.
    static int choose(const std::vector<std::pair<int, QString>>& departments, QWidget* parent);

private:
    QCheckBox* m_all;
    QComboBox* m_list;
};

// Widgets: lblQuestion, dtDate (dd/mm/yyyy), btnOK, btnCancel.
class DatePrompt : public QDialog {
    Q_OBJECT
public:
    DatePrompt(const QString& question, const QDate& initial, QWidget* parent = nullptr);
    QDate date() const;

    // Shows the prompt; nullopt when cancelled.
    static std::optional<QDate> ask(const QString& question, const QDate& initial, QWidget* parent);

    // OK takes only a date: an empty box or a text that is no date is told
    // and the prompt stays.
    void accept() override;

private:
    DateBox* m_date;
};

}  // namespace lark::leave
