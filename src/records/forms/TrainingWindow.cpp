/*
 * Provides two modal dialogs: one that adds or edits a single training entry of an employee, and
 * one that maintains the course codes. For an entry, prepareAdd or prepareEdit loads the course
 * list and sets m_entry to the stored state. showEntry writes an entry into the widgets, and
 * formEntry reads the widgets back on top of m_entry. hasChanges compares the two. done() catches
 * every way of closing, and m_closing lets Save and Cancel close without the "Save Changes ?"
 * prompt. The course dialog gives a RecordGrid load and post callbacks that go through the
 * repository.
 */
#include "records/forms/TrainingWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "records/forms/FormKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::records {

TrainingWindow::TrainingWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_repo(db)
{
    setObjectName(QStringLiteral("frmTrainInp"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_course = new QComboBox(this);
    m_course->setObjectName(QStringLiteral("cmbCourse"));
    m_course->setMinimumWidth(240);
    m_from = new DateBox(QStringLiteral("dteDatefrom"), this);
    m_to = new DateBox(QStringLiteral("dteDateto"), this);
    m_results = new QLineEdit(this);
    m_results->setObjectName(QStringLiteral("edtResults"));
    m_results->setMaxLength(10);
    m_remarks = new QLineEdit(this);
    m_remarks->setObjectName(QStringLiteral("edtRemarks"));
    m_remarks->setMaxLength(20);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("edtId"));
    m_id->setReadOnly(true);
    m_id->setMaximumWidth(100);
    form->addRow(QStringLiteral("Course"), m_course);
    form->addRow(QStringLiteral("Started"), m_from);
    form->addRow(QStringLiteral("Ended"), m_to);
    form->addRow(QStringLiteral("Results"), m_results);
    form->addRow(QStringLiteral("Remarks"), m_remarks);
    form->addRow(QStringLiteral("Sys. ID."), m_id);
    box->addLayout(form);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    box->addLayout(buttonRow({}, {save, cancel}));
    connect(save, &QPushButton::clicked, this, &TrainingWindow::btnSaveClick);
    connect(cancel, &QPushButton::clicked, this, &TrainingWindow::btnCancelClick);
    resize(420, 240);
}

void TrainingWindow::loadCourses()
{
    m_course->clear();
    // A blank first item with empty data, so an entry with no course or an unknown course shows
    // blank and is saved with an empty code.
    m_course->addItem(QString(), QString());
    for (const Course& c : m_repo.courses())
        m_course->addItem(c.trnDescr.isEmpty() ? c.trnCode : c.trnDescr, c.trnCode);
}

void TrainingWindow::showEntry(const TrainingEntry& t)
{
    const int at = m_course->findData(t.trnCode);
    // A code missing from the list selects the blank item.
    m_course->setCurrentIndex(at >= 0 ? at : 0);
    m_from->setDate(t.dateFrom);
    m_to->setDate(t.dateTo);
    m_results->setText(t.results);
    m_remarks->setText(t.remarks);
    // Id 0, a new entry, shows an empty "Sys. ID.".
    m_id->setText(t.id ? QString::number(t.id) : QString());
}

TrainingEntry TrainingWindow::formEntry() const
{
    // Starts from m_entry, so the id and any fields not on the form carry over unchanged.
    TrainingEntry t = m_entry;
    t.empNo = m_empNo;
    t.trnCode = m_course->currentData().toString();
    t.dateFrom = m_from->date();
    t.dateTo = m_to->date();
    t.results = m_results->text().trimmed();
    t.remarks = m_remarks->text().trimmed();
    return t;
}

bool TrainingWindow::hasChanges() const
{
    TrainingEntry typed = formEntry();
    TrainingEntry stored = m_entry;
    stored.empNo = m_empNo;
    // The stored copy gets m_empNo so the employee number never counts as a difference. Unparsable
    // date text counts as a change even if the parsed dates are equal, so closing then still asks.
    return !(typed == stored) || !m_from->isValidText() || !m_to->isValidText();
}

bool TrainingWindow::prepareAdd(int empNo)
{
    setWindowTitle(QStringLiteral("LARK HR - Inserting New Training Details"));
    loadCourses();
    // Resets the stored state to a blank entry, so a window used before starts clean.
    m_entry = TrainingEntry();
    m_entry.empNo = empNo;
    m_empNo = empNo;
    showEntry(m_entry);
    return true;
}

bool TrainingWindow::prepareEdit(int id)
{
    setWindowTitle(QStringLiteral("LARK HR - Editing Training Details"));
    loadCourses();
    const auto t = m_repo.trainingEntry(id);
    // On a missing entry, the dialog returns before it is ever shown.
    if (!t) {
        prompter().error(QStringLiteral("Cannot Locate Record !"));
        return false;
    }
    m_entry = *t;
    m_empNo = t->empNo;
    showEntry(m_entry);
    return true;
}

bool TrainingWindow::addTraining(const QString& empNo)
{
    bool ok = false;
    // " 42 " gives 42; empty or non-numeric text returns false without showing the dialog.
    const int n = empNo.trimmed().toInt(&ok);
    if (!ok || !prepareAdd(n))
        return false;
    return exec() == QDialog::Accepted;
}

bool TrainingWindow::editTraining(int id)
{
    if (!prepareEdit(id))
        return false;
    return exec() == QDialog::Accepted;
}

bool TrainingWindow::btnSaveClick()
{
    // Both dates are checked before saving; the first invalid one gets the focus and nothing is
    // stored.
    for (DateBox* d : {m_from, m_to})
        if (!d->isValidText()) {
            prompter().error(QStringLiteral("'%1' is not a valid date.").arg(d->text()));
            d->setFocus();
            return false;
        }
    try {
        const TrainingEntry t = formEntry();
        // The repository returns the entry's id, new or existing. Copying it into m_entry makes
        // savedId() return it and makes the form match the stored state.
        const int id = m_repo.saveTraining(t);
        m_entry = t;
        m_entry.id = id;
        m_id->setText(QString::number(id));
    } catch (const Error& e) {
        showError(e);  // what was typed stays
        return false;
    }
    // m_closing is set around accept() so done() skips the prompt, and reset so later closes ask
    // again.
    m_closing = true;
    accept();
    m_closing = false;
    return true;
}

void TrainingWindow::btnCancelClick()
{
    // Puts the widgets back to the stored entry before closing without saving.
    showEntry(m_entry);
    m_closing = true;
    reject();
    m_closing = false;
}

void TrainingWindow::done(int r)
{
    // Reached by Esc or the window's close button as well. Answering yes runs the save, which
    // closes through accept() itself on success; on a failed save it returns here and the dialog
    // stays open. Answering no reverts the widgets and closes.
    if (!m_closing && hasChanges()) {
        if (prompter().confirm(QStringLiteral("Save Changes ?"), MessageKind::Warning)) {
            btnSaveClick();
            return;
        }
        showEntry(m_entry);
    }
    QDialog::done(r);
}

// ------------------------------------------------------------ course codes

TrainingCodesWindow::TrainingCodesWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_repo(db)
{
    setObjectName(QStringLiteral("frmHrCodes"));
    setWindowTitle(QStringLiteral("Course Codes"));
    auto* box = new QVBoxLayout(this);
    m_grid = new RecordGrid(QStringLiteral("grdCourses"),
                            {{QStringLiteral("Course Code"), QStringLiteral("edtTRNcode"), false, 4, 90},
                             {QStringLiteral("Title"), QStringLiteral("edttrnTitle"), false, 20, 170},
                             {QStringLiteral("Description"), QStringLiteral("edttrnDescr"), false, 20, 170}},
                            this);
    m_grid->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                        DbNavigator::Insert, DbNavigator::Edit, DbNavigator::Post, DbNavigator::Cancel});
    m_grid->load = [this] {
        std::vector<GridRow> rows;
        for (const Course& c : m_repo.courses())
            rows.push_back({c.trnCode, {c.trnCode, c.trnTitle, c.trnDescr}});
        return rows;
    };
    m_grid->post = [this](const GridRow& row, bool inserting) -> QVariant {
        // The code is stored in upper case. trnArea is not on the grid: a new course gets it
        // empty, and an edit copies it from the stored course with the old code.
        Course c{row.cells.value(0).toUpper(), row.cells.value(1), row.cells.value(2), {}};
        QString original;
        if (!inserting) {
            original = row.key.toString();
            for (const Course& stored : m_repo.courses())
                if (stored.trnCode == original)
                    c.trnArea = stored.trnArea;
        }
        // `original` is empty when inserting and holds the row's old key when editing, which lets
        // the code itself be changed.
        m_repo.saveCourse(c, original);
        // The saved code becomes the row's key.
        return c.trnCode;
    };
    box->addWidget(m_grid);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(close, 0, Qt::AlignRight);
    m_grid->reload();
    resize(560, 400);
}

void TrainingCodesWindow::done(int r)
{
    // A pending grid edit is posted before closing; if posting fails, the dialog stays open.
    if (m_grid->editing() && !m_grid->postEdit())
        return;
    QDialog::done(r);
}

}  // namespace lark::records
