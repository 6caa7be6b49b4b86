#pragma once
// The training entry window: one training record of an employee, added or
// edited. "Save" stores it and closes; a failed save shows why and keeps
// everything typed. "Cancel" drops the edit and closes; closing with
// changes pending asks "Save Changes ?".
//
// Widgets by objectName: cmbCourse ("Course", the courses' descriptions),
// dteDatefrom ("Started"), dteDateto ("Ended"), edtResults, edtRemarks,
// edtId ("Sys. ID.", read only), btnSave, btnCancel.

#include "database/Database.h"
#include "records/Personnel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace lark {
class DateBox;
}

namespace lark::records {

using lark::DateBox;

class TrainingWindow : public QDialog {
    Q_OBJECT
public:
    explicit TrainingWindow(db::Database& db, QWidget* parent = nullptr);

    // Prepare the window for a new entry of the employee / for the stored
    // entry `id`; the Edit form shows "Cannot Locate Record !" and returns
    // false when the entry is gone.
    bool prepareAdd(int empNo);
    bool prepareEdit(int id);
    // The same, then shown modally; true when an entry was saved.
    bool addTraining(const QString& empNo);
    bool editTraining(int id);

    bool hasChanges() const;
    int savedId() const { return m_entry.id; }

public Q_SLOTS:
    bool btnSaveClick();
    void btnCancelClick();

protected:
    void done(int r) override;

private:
    void loadCourses();
    void showEntry(const TrainingEntry& t);
    TrainingEntry formEntry() const;

    PersonnelRepository m_repo;
    TrainingEntry m_entry;  // as stored (or blank for a new one)
    int m_empNo = 0;
    bool m_closing = false;
    QComboBox* m_course;
    DateBox* m_from;
    DateBox* m_to;
    QLineEdit* m_results;
    QLineEdit* m_remarks;
    QLineEdit* m_id;
};

// "Course Codes": the course list with first, prior, next, last, insert,
// edit, post and cancel (no deleting). Widgets: grdCourses (a RecordGrid
// with edtTRNcode, edttrnTitle, edttrnDescr), btnClose.
class RecordGrid;

class TrainingCodesWindow : public QDialog {
    Q_OBJECT
public:
    explicit TrainingCodesWindow(db::Database& db, QWidget* parent = nullptr);
    RecordGrid* grid() const { return m_grid; }

protected:
    void done(int r) override;

private:
    PersonnelRepository m_repo;
    RecordGrid* m_grid;
};

}  // namespace lark::records
