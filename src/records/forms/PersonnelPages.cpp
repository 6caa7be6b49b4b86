#include "records/forms/PersonnelPages.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "records/Company.h"
#include "records/forms/TrainingWindow.h"
#include "records/reports/repHRNote.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lark::records {

namespace {

QPushButton* pageButton(const char* name, const char* caption, QWidget* parent, QBoxLayout* row)
{
    QPushButton* b = namedButton(parent, name, QLatin1String(caption));
    row->addWidget(b);
    return b;
}

// Asks `question` about a pending edit: Yes stores it, No drops it.
bool settleEdit(const QString& question, const std::function<bool()>& store, const std::function<void()>& drop)
{
    if (prompter().confirm(question, MessageKind::Warning))
        return store();
    drop();
    return true;
}

}  // namespace

QString openNoteDocument(const QString& path, const std::function<bool(const QString&)>& opener)
{
    auto fail = [](int code, const char* reason) {
        QString t = QStringLiteral("Error Loading File. Error #%1").arg(code);
        if (reason)
            t += QStringLiteral("\r\r") + QLatin1String(reason);
        return t;
    };
    const QFileInfo fi(path.trimmed());
    if (path.trimmed().isEmpty() || !fi.absoluteDir().exists())
        return fail(3, "Path not Found !");
    if (!fi.exists())
        return fail(2, "File not Found !");
    // Only documents: never a folder, a device or a program.
    if (!fi.isFile() || fi.isExecutable())
        return fail(5, nullptr);
    if (!opener || !opener(fi.canonicalFilePath()))
        return fail(31, "Windows has no associated program available to read this file !");
    return {};
}

// ================================================== additional information

namespace {

struct InfoSpec {
    const char* column;
    const char* caption;
    int length;
    QString AdditionalInfo::*field;
};
const InfoSpec kAddInfo[] = {{"NextofKin", "Next of Kin", 15, &AdditionalInfo::nextOfKin},
                             {"NextofKinNo", "Next of Kin No.", 50, &AdditionalInfo::nextOfKinNo},
                             {"NextOfKinAdd", "Next of Kin Address", 100, &AdditionalInfo::nextOfKinAdd},
                             {"Emergencynum1", "Emergency No.", 60, &AdditionalInfo::emergencyNum1},
                             {"BloodGroup", "Blood Group", 25, &AdditionalInfo::bloodGroup},
                             {"HealthInsName", "Health Insurance", 50, &AdditionalInfo::healthInsName},
                             {"HealthInsDesc", "Health Insurance Details", 150, &AdditionalInfo::healthInsDesc},
                             {"PrevEmployer", "Previous Employer", 50, &AdditionalInfo::prevEmployer},
                             {"PrevEmpPos", "Previous Position", 50, &AdditionalInfo::prevEmpPos},
                             {"prevEmpOther", "Other Previous Employment", 250, &AdditionalInfo::prevEmpOther},
                             {"Hobbies", "Hobbies", 150, &AdditionalInfo::hobbies},
                             {"specialHealthCond", "Health Conditions", 250, &AdditionalInfo::specialHealthCond}};
constexpr int kLeftColumnBoxes = 7;

}  // namespace

AdditionalInfoPage::AdditionalInfoPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsAddInfo"))
{
    auto* box = new QVBoxLayout(this);
    auto* cols = new QHBoxLayout;
    auto* left = groupBox(QStringLiteral("Next of Kin and Health"), this);
    auto* right = groupBox(QStringLiteral("Background"), this);
    auto* fl = formOf(left);
    auto* fr = formOf(right);
    int i = 0;
    for (const InfoSpec& s : kAddInfo) {
        const bool onLeft = i++ < kLeftColumnBoxes;
        auto* e = new QLineEdit(onLeft ? left : right);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(s.column));
        e->setMaxLength(s.length);
        connect(e, &QLineEdit::textEdited, this, [this] { setChanged(true); });
        (onLeft ? fl : fr)->addRow(QLatin1String(s.caption), e);
        m_boxes[QLatin1String(s.column)] = e;
    }
    cols->addWidget(left, 1);
    cols->addWidget(right, 1);
    box->addLayout(cols);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = pageButton("btnAddInfoSave", "Save", this, buttons);
    m_cancel = pageButton("btnAddInfoCancel", "Cancel", this, buttons);
    connect(m_save, &QPushButton::clicked, this, &AdditionalInfoPage::save);
    connect(m_cancel, &QPushButton::clicked, this, &AdditionalInfoPage::cancel);
    box->addLayout(buttons);
    box->addStretch();
}

void AdditionalInfoPage::loadRows()
{
    const auto info = m_model.hr().additionalInfo(m_model.empNo()).value_or(AdditionalInfo{});
    for (const InfoSpec& s : kAddInfo)
        m_boxes[QLatin1String(s.column)]->setText(info.*(s.field));
    setChanged(false);
}

void AdditionalInfoPage::applyMode()
{
    for (auto& [column, e] : m_boxes)
        e->setReadOnly(m_model.viewing());
}

void AdditionalInfoPage::updateControls()
{
    m_save->setEnabled(m_changed);
    m_cancel->setEnabled(m_changed);
}

void AdditionalInfoPage::setChanged(bool on)
{
    if (on && m_model.viewing())
        return;
    m_changed = on;
    Q_EMIT stateChanged();
}

bool AdditionalInfoPage::save()
{
    if (!m_changed || !m_model.hasEmployee())
        return true;
    AdditionalInfo a;
    a.empNo = m_model.empNo();
    for (const InfoSpec& s : kAddInfo)
        a.*(s.field) = m_boxes[QLatin1String(s.column)]->text().trimmed();
    try {
        m_model.hr().saveAdditionalInfo(a);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    setChanged(false);
    return true;
}

void AdditionalInfoPage::cancel()
{
    try {
        loadRows();
    } catch (const Error& e) {
        showError(e);
    }
}

bool AdditionalInfoPage::settle()
{
    return !m_changed || settleEdit(QStringLiteral("Save Employee HR Additional Info ?"), [this] { return save(); }, [this] { cancel(); });
}

// ===================================================================== notes

NotesPage::NotesPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsNotes"))
{
    auto* box = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvNotes"));
    m_tree->setHeaderLabel(QStringLiteral("Notes"));
    m_tree->setMinimumWidth(220);
    m_tree->setMaximumWidth(280);
    // Choosing a node whose text is a number (by mouse or keys) makes that note current.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        bool isId = false;
        const int id = item ? item->text(0).toInt(&isId) : 0;
        if (isId && m_editing == Editing::None && id != m_noteId)
            showNote(id);
    });
    box->addWidget(m_tree);

    auto* right = new QVBoxLayout;
    auto* g = groupBox(QStringLiteral("Note"), this);
    auto* f = formOf(g);
    m_type = new QComboBox(g);
    m_type->setObjectName(QStringLiteral("cmbNoteType"));
    for (const char* t : kNoteTypes)
        m_type->addItem(QLatin1String(t));
    m_type->setMaximumWidth(200);
    f->addRow(QStringLiteral("Note Type"), m_type);
    m_date = new DateBox(QStringLiteral("dteNDate"), g);
    m_date->setMinimumWidth(130);
    m_date->setMaximumWidth(150);
    f->addRow(QStringLiteral("Date"), m_date);
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QLineEdit(g);
        m_lines[i]->setObjectName(QStringLiteral("edtLine%1").arg(i + 1));
        m_lines[i]->setMaxLength(250);
        f->addRow(i == 0 ? QStringLiteral("Note") : QString(), m_lines[i]);
    }
    auto* doc = new QWidget(g);
    auto* dl = new QHBoxLayout(doc);
    dl->setContentsMargins(0, 0, 0, 0);
    m_docPath = new QLineEdit(doc);
    m_docPath->setObjectName(QStringLiteral("edtDocPath"));
    m_docPath->setMaxLength(255);
    dl->addWidget(m_docPath, 1);
    m_docPick = pageButton("btnDocPath", "...", doc, dl);
    m_docPick->setFixedWidth(30);
    m_viewDoc = pageButton("btnViewDoc", "View Document", doc, dl);
    f->addRow(QStringLiteral("Document"), doc);
    right->addWidget(g);
    auto* buttons = new QHBoxLayout;
    m_add = pageButton("btnNoteAdd", "Add", this, buttons);
    m_edit = pageButton("btnNoteEdit", "Edit", this, buttons);
    m_save = pageButton("btnNoteSave", "Save", this, buttons);
    m_cancel = pageButton("btnNoteCancel", "Cancel", this, buttons);
    m_delete = pageButton("btnNoteDelete", "Delete", this, buttons);
    buttons->addStretch();
    m_print = pageButton("btnNotePrint", "Print Note", this, buttons);
    right->addLayout(buttons);
    right->addStretch();
    box->addLayout(right, 1);

    connect(m_add, &QPushButton::clicked, this, &NotesPage::add);
    connect(m_edit, &QPushButton::clicked, this, &NotesPage::edit);
    connect(m_save, &QPushButton::clicked, this, &NotesPage::save);
    connect(m_cancel, &QPushButton::clicked, this, &NotesPage::cancel);
    connect(m_delete, &QPushButton::clicked, this, &NotesPage::remove);
    connect(m_print, &QPushButton::clicked, this, &NotesPage::print);
    connect(m_viewDoc, &QPushButton::clicked, this, &NotesPage::viewDocument);
    connect(m_docPick, &QPushButton::clicked, this, &NotesPage::chooseDocument);
}

void NotesPage::forgetRows()
{
    m_noteId = 0;
    if (m_editing != Editing::None)
        setEditing(Editing::None);
}

void NotesPage::updateControls()
{
    const bool browsing = m_editing == Editing::None;
    const bool mayChange = m_model.hasEmployee() && !m_model.viewing() && browsing;
    m_add->setEnabled(mayChange);
    m_edit->setEnabled(mayChange && m_noteId > 0);
    m_delete->setEnabled(mayChange);
    m_print->setEnabled(browsing);
    m_save->setEnabled(!browsing);
    m_cancel->setEnabled(!browsing);
    m_docPick->setEnabled(!browsing);
    m_viewDoc->setEnabled(browsing && !m_docPath->text().trimmed().isEmpty());
    m_type->setEnabled(!browsing);
    m_date->setReadOnly(browsing);
    m_docPath->setReadOnly(browsing);
    for (QLineEdit* l : m_lines)
        l->setReadOnly(browsing);
}

void NotesPage::rebuild(int selectId)
{
    m_notes = m_model.hr().notes(m_model.empNo());
    m_tree->clear();
    QTreeWidgetItem* selected = nullptr;
    for (const NoteTreeType& t : buildNoteTree(m_notes)) {
        auto* typeNode = new QTreeWidgetItem(m_tree, {t.type});
        for (const NoteTreeDate& d : t.dates) {
            auto* dateNode = new QTreeWidgetItem(typeNode, {Format::date(d.date)});
            for (int id : d.ids) {
                auto* idNode = new QTreeWidgetItem(dateNode, {QString::number(id)});
                if (id == selectId)
                    selected = idNode;
            }
        }
    }
    m_tree->expandAll();
    if (selected) {
        m_tree->setCurrentItem(selected);
        showNote(selectId);
    } else {
        showNote(0);
    }
}

void NotesPage::showNote(int id)
{
    m_noteId = 0;
    Note n;
    for (const Note& x : m_notes)
        if (x.id == id) {
            n = x;
            m_noteId = id;
        }
    const int t = m_type->findText(n.type);
    m_type->setCurrentIndex(t >= 0 ? t : 0);
    m_date->setDate(n.nDate);
    for (int i = 0; i < 4; ++i)
        m_lines[i]->setText(n.lines[i]);
    m_docPath->setText(n.docPath);
    updateControls();
}

void NotesPage::setEditing(Editing how)
{
    m_editing = how;
    Q_EMIT stateChanged();
}

void NotesPage::add()
{
    if (!m_model.hasEmployee() || editing())
        return;
    m_noteId = 0;
    m_type->setCurrentIndex(0);
    m_date->setDate(QDate::currentDate());
    for (QLineEdit* l : m_lines)
        l->clear();
    m_docPath->clear();
    setEditing(Editing::Adding);
    m_lines[0]->setFocus();
}

void NotesPage::edit()
{
    if (m_noteId <= 0 || editing())
        return;
    setEditing(Editing::Changing);
    m_lines[0]->setFocus();
}

bool NotesPage::save()
{
    if (!editing())
        return true;
    if (!m_date->isValidText()) {
        prompter().error(QStringLiteral("'%1' is not a valid date.").arg(m_date->text()));
        return false;
    }
    Note n;
    n.id = m_editing == Editing::Changing ? m_noteId : 0;
    n.empNo = m_model.empNo();
    n.type = m_type->currentText();
    n.nDate = m_date->date();
    for (int i = 0; i < 4; ++i)
        n.lines[i] = m_lines[i]->text();
    n.docPath = m_docPath->text().trimmed();
    try {
        const int id = m_model.hr().saveNote(n);
        setEditing(Editing::None);
        rebuild(id);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    return true;
}

void NotesPage::cancel()
{
    const int keep = m_noteId;
    setEditing(Editing::None);
    try {
        rebuild(keep);
    } catch (const Error& e) {
        showError(e);
    }
}

bool NotesPage::settle()
{
    return !editing() || settleEdit(QStringLiteral("Save Changes ?"), [this] { return save(); }, [this] { cancel(); });
}

void NotesPage::remove()
{
    if (m_notes.empty()) {
        prompter().warning(QStringLiteral("There are no records to Delete"));
        return;
    }
    if (m_noteId <= 0) {
        prompter().error(QStringLiteral("No Note selected !"));
        return;
    }
    if (!prompter().confirm(QStringLiteral("Confirm Delete ?")))
        return;
    try {
        m_model.hr().deleteNote(m_noteId);
        rebuild();
    } catch (const Error& e) {
        showError(e);
    }
}

void NotesPage::print()
{
    if (m_noteId <= 0) {
        prompter().error(QStringLiteral("No Note selected !"));
        return;
    }
    try {
        const auto rows = m_model.hr().notesForPrint({m_noteId});
        const QString company = CompanyRepository(m_model.db()).load().cmpName;
        m_viewer(buildNoteReport(rows, company, QDateTime::currentDateTime()));
    } catch (const Error& e) {
        showError(e);
    }
}

void NotesPage::viewDocument()
{
    const QString message = openNoteDocument(m_docPath->text(), m_opener);
    if (!message.isEmpty())
        prompter().error(message);
}

void NotesPage::chooseDocument()
{
    if (!editing())
        return;
    const QString start = QFileInfo(m_docPath->text()).absolutePath();
    if (const auto f = prompter().chooseFile(QStringLiteral("Choose a Document"), start, QStringLiteral("All Files (*)"), false))
        m_docPath->setText(*f);
}

// ================================================================== training

TrainingPage::TrainingPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsTraining"))
{
    auto* box = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("grdTraining"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Course Title"), QStringLiteral("Description"), QStringLiteral("Started"),
                                       QStringLiteral("Ended"), QStringLiteral("Results"), QStringLiteral("Remarks")});
    setBrowseGrid(m_grid);
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, c < 2 ? 180 : 110);
    box->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    m_add = pageButton("btnTrainAdd", "Add", this, buttons);
    m_edit = pageButton("btnTrainEdit", "Edit", this, buttons);
    m_delete = pageButton("btnTrainDelete", "Delete", this, buttons);
    buttons->addStretch();
    m_courses = pageButton("btnCourseCodes", "Course Codes", this, buttons);
    box->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &TrainingPage::add);
    connect(m_edit, &QPushButton::clicked, this, &TrainingPage::edit);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TrainingPage::edit);
    connect(m_delete, &QPushButton::clicked, this, &TrainingPage::remove);
    connect(m_courses, &QPushButton::clicked, this, &TrainingPage::maintainCourses);
}

void TrainingPage::updateControls()
{
    const bool mayChange = m_model.hasEmployee() && !m_model.viewing();
    m_add->setEnabled(mayChange);
    m_edit->setEnabled(mayChange && m_grid->currentRow() >= 0);
    m_delete->setEnabled(mayChange);
}

int TrainingPage::currentId() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < int(m_training.size()) ? m_training[size_t(r)].id : 0;
}

void TrainingPage::load(int keepId)
{
    const int keepRow = m_grid->currentRow();
    m_training = m_model.hr().training(m_model.empNo());
    m_grid->setRowCount(int(m_training.size()));
    int current = -1;
    for (size_t i = 0; i < m_training.size(); ++i) {
        const TrainingEntry& t = m_training[i];
        const QStringList cells{t.trnTitle, t.trnDescr, Format::date(t.dateFrom), Format::date(t.dateTo), t.results, t.remarks};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(int(i), c, new QTableWidgetItem(cells[c]));
        if (keepId && t.id == keepId)
            current = int(i);
    }
    if (current < 0 && !m_training.empty())
        current = keepId ? qBound(0, keepRow, int(m_training.size()) - 1) : 0;
    m_grid->setCurrentCell(current, 0);
    updateControls();
}

void TrainingPage::add()
{
    if (!m_model.hasEmployee())
        return;
    TrainingWindow w(m_model.db(), this);
    if (w.addTraining(QString::number(m_model.empNo())))
        load(w.savedId());
}

void TrainingPage::edit()
{
    const int id = currentId();
    if (id == 0)
        return;
    TrainingWindow w(m_model.db(), this);
    w.editTraining(id);
    load(id);
}

void TrainingPage::remove()
{
    const int id = currentId();
    if (id == 0) {
        prompter().warning(QStringLiteral("There are no records to Delete"));
        return;
    }
    if (!prompter().confirm(QStringLiteral("Confirm Delete ?")))
        return;
    try {
        m_model.hr().deleteTraining(id);
        load();
    } catch (const Error& e) {
        showError(e);
    }
}

void TrainingPage::maintainCourses()
{
    TrainingCodesWindow w(m_model.db(), this);
    w.exec();
    if (m_model.hasEmployee())
        load(currentId());
}

// ============================================== certification and skills

RecordGridPage::RecordGridPage(EmployeeModel& model, const QString& objectName, const QString& gridName,
                               std::vector<GridColumn> columns, QString saveQuestion)
    : EmployeePage(model, objectName),
      m_grid(new RecordGrid(gridName, std::move(columns), this)),
      m_saveQuestion(std::move(saveQuestion))
{
    auto* box = new QVBoxLayout(this);
    m_grid->autoEdit = true;
    m_grid->deleteQuestion = QStringLiteral("Confirm Delete ?");
    m_grid->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last, DbNavigator::Insert,
                        DbNavigator::Delete, DbNavigator::Edit, DbNavigator::Post, DbNavigator::Cancel});
    connect(m_grid, &RecordGrid::stateChanged, this, &EmployeePage::stateChanged);
    box->addWidget(m_grid);
}

bool RecordGridPage::settle()
{
    if (!m_grid->editing())
        return true;
    return settleEdit(m_saveQuestion, [this] { return m_grid->postEdit(); }, [this] { m_grid->cancelEdit(); });
}

RecordGridPage* certificationPage(EmployeeModel& model)
{
    auto* page = new RecordGridPage(model, QStringLiteral("tsCert"), QStringLiteral("grdCert"),
                                    {{QStringLiteral("Acquired"), QStringLiteral("edtAccdate"), true, 0, 110},
                                     {QStringLiteral("Certification"), QStringLiteral("edtCertif"), false, 75, 320},
                                     {QStringLiteral("Licence"), QStringLiteral("edtLicense"), false, 50, 200}},
                                    QStringLiteral("Save Employee Certification Details ?"));
    RecordGrid* grid = page->grid();
    grid->load = [&model] {
        std::vector<GridRow> rows;
        if (model.hasEmployee())
            for (const Certification& c : model.hr().certifications(model.empNo()))
                rows.push_back({c.id, {Format::date(c.accDate), c.certif, c.license}});
        return rows;
    };
    grid->post = [&model](const GridRow& row, bool inserting) -> QVariant {
        Certification c{inserting ? 0 : row.key.toInt(), model.empNo(), Format::parseDate(row.cells[0]).value_or(QDate()),
                        row.cells[1], row.cells[2]};
        return model.hr().saveCertification(c);
    };
    grid->remove = [&model](const GridRow& row) { model.hr().deleteCertification(row.key.toInt()); };
    return page;
}

RecordGridPage* skillsPage(EmployeeModel& model)
{
    auto* page = new RecordGridPage(model, QStringLiteral("tsSkills"), QStringLiteral("grdSkills"),
                                    {{QStringLiteral("Skill"), QStringLiteral("edtSkill"), false, 50, 260},
                                     {QStringLiteral("Remarks"), QStringLiteral("edtSkillRemarks"), false, 150, 400}},
                                    QStringLiteral("Save Employee Skills Details ?"));
    RecordGrid* grid = page->grid();
    grid->load = [&model] {
        std::vector<GridRow> rows;
        if (model.hasEmployee())
            for (const Skill& s : model.hr().skills(model.empNo()))
                rows.push_back({s.id, {s.skill, s.remarks}});
        return rows;
    };
    grid->post = [&model](const GridRow& row, bool inserting) -> QVariant {
        return model.hr().saveSkill({inserting ? 0 : row.key.toInt(), model.empNo(), row.cells[0], row.cells[1]});
    };
    grid->remove = [&model](const GridRow& row) { model.hr().deleteSkill(row.key.toInt()); };
    return page;
}

}  // namespace lark::records
