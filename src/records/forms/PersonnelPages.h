#pragma once
// The employee window's personnel pages, each with rows of its own read
// when the page is first shown for an employee: "Additional Info."
// (tsAddInfo), "Notes" (tsNotes), "Training" (tsTraining), and
// "Certification" (tsCert) and "Skills" (tsSkills) over a RecordGrid.

#include "records/forms/EmployeePage.h"
#include "reports/PageModel.h"

#include <functional>

class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace lark::records {

class AdditionalInfoPage : public EmployeePage {
    Q_OBJECT
public:
    explicit AdditionalInfoPage(EmployeeModel& model);

    bool hasOwnRows() const override { return true; }
    void loadRows() override;
    void forgetRows() override { setChanged(false); }
    bool editing() const override { return m_changed; }
    bool settle() override;
    void applyMode() override;
    void updateControls() override;

    // "Save": stores the boxes; false (the user told) when they cannot be.
    bool save();
    // "Cancel": the stored values again.
    void cancel();

private:
    void setChanged(bool on);

    std::map<QString, QLineEdit*> m_boxes;  // by column
    QPushButton *m_save = nullptr, *m_cancel = nullptr;
    bool m_changed = false;
};

class NotesPage : public EmployeePage {
    Q_OBJECT
public:
    explicit NotesPage(EmployeeModel& model);

    // Shows a built report (the note print) and opens a note's document.
    void setReportViewer(std::function<void(reports::PageModel)> viewer) { m_viewer = std::move(viewer); }
    void setDocumentOpener(std::function<bool(const QString&)> opener) { m_opener = std::move(opener); }

    bool hasOwnRows() const override { return true; }
    void loadRows() override { rebuild(); }
    void forgetRows() override;
    bool editing() const override { return m_editing != Editing::None; }
    bool settle() override;
    void updateControls() override;

    void add();
    void edit();
    bool save();
    void cancel();
    void remove();
    void print();
    void viewDocument();
    void chooseDocument();

private:
    enum class Editing { None, Adding, Changing };
    void rebuild(int selectId = 0);
    void showNote(int id);
    void setEditing(Editing how);

    std::function<void(reports::PageModel)> m_viewer;
    std::function<bool(const QString&)> m_opener;
    std::vector<Note> m_notes;
    int m_noteId = 0;
    Editing m_editing = Editing::None;

    QTreeWidget* m_tree = nullptr;
    QComboBox* m_type = nullptr;
    DateBox* m_date = nullptr;
    QLineEdit* m_lines[4] = {};
    QLineEdit* m_docPath = nullptr;
    QPushButton *m_docPick = nullptr, *m_add = nullptr, *m_edit = nullptr, *m_save = nullptr;
    QPushButton *m_cancel = nullptr, *m_delete = nullptr, *m_print = nullptr, *m_viewDoc = nullptr;
};

class TrainingPage : public EmployeePage {
    Q_OBJECT
public:
    explicit TrainingPage(EmployeeModel& model);

    bool hasOwnRows() const override { return true; }
    void loadRows() override { load(); }
    void updateControls() override;

    void add();
    void edit();
    void remove();
    void maintainCourses();

private:
    // Reads the rows again, keeping the entry `keepId` current (or the row
    // at the same place).
    void load(int keepId = 0);
    int currentId() const;

    std::vector<TrainingEntry> m_training;
    QTableWidget* m_grid = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_courses = nullptr;
};

// A page of one RecordGrid over rows of the employee: the certifications
// or the skills.
class RecordGridPage : public EmployeePage {
    Q_OBJECT
public:
    // `saveQuestion` is asked when the window closes on a pending edit.
    RecordGridPage(EmployeeModel& model, const QString& objectName, const QString& gridName,
                   std::vector<GridColumn> columns, QString saveQuestion);
    // The owner gives the grid its load, post and remove.
    RecordGrid* grid() const { return m_grid; }

    bool hasOwnRows() const override { return true; }
    void loadRows() override { m_grid->reload(); }
    bool editing() const override { return m_grid->editing(); }
    bool settle() override;
    void applyMode() override { m_grid->setReadOnly(m_model.viewing()); }

private:
    RecordGrid* m_grid;
    QString m_saveQuestion;
};

RecordGridPage* certificationPage(EmployeeModel& model);
RecordGridPage* skillsPage(EmployeeModel& model);

// Opens a note's document: only an existing regular file that is not
// executable, through `opener`. Returns the message to show, empty when it
// was opened ("Error Loading File. Error #2\r\rFile not Found !", ...).
QString openNoteDocument(const QString& path, const std::function<bool(const QString&)>& opener);

}  // namespace lark::records
