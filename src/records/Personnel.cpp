/*
 * Reads and writes an employee's personnel records (additional information, notes, certifications,
 * skills, training entries and the course list) through m_db using positional "?" parameters. Read
 * helpers map each result row to a struct by column name. Each save checks its input first and
 * throws RecordError before any statement runs. It then inserts when the id is 0, returning the
 * generated key, or updates by id. buildNoteTree groups the notes that notes() returns, which
 * arrive already sorted by type, date and id.
 */
#include "records/Personnel.h"

#include <QVariant>

namespace lark::records {
namespace {
// An empty string becomes a null QVariant, so an empty field is written as NULL rather than as an
// empty text.
QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// An invalid (unset) date is likewise written as NULL.
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Maps one tblHRNotes row to a Note; the four text lines come from columns Line1 to Line4, so
// lines[0] holds Line1.
Note readNote(const db::Query& q)
{
    Note n;
    n.id = q.integer(QStringLiteral("id"));
    n.empNo = q.integer(QStringLiteral("EmpNo"));
    n.nDate = q.date(QStringLiteral("NDate"));
    n.type = q.text(QStringLiteral("Type"));
    for (int i = 0; i < 4; ++i)
        n.lines[i] = q.text(QStringLiteral("Line%1").arg(i + 1));
    n.docPath = q.text(QStringLiteral("docPath"));
    return n;
}

// Maps a row of the training queries to a TrainingEntry; trnTitle and trnDescr come from the
// joined tblHRTrain columns, so every query using this must select them.
TrainingEntry readTraining(const db::Query& q)
{
    TrainingEntry t;
    t.id = q.integer(QStringLiteral("Id"));
    t.empNo = q.integer(QStringLiteral("Empno"));
    t.trnCode = q.text(QStringLiteral("TRNcode"));
    t.dateFrom = q.date(QStringLiteral("Datefrom"));
    t.dateTo = q.date(QStringLiteral("Dateto"));
    t.results = q.text(QStringLiteral("Results"));
    t.remarks = q.text(QStringLiteral("Remarks"));
    t.trnTitle = q.text(QStringLiteral("trnTitle"));
    t.trnDescr = q.text(QStringLiteral("trnDescr"));
    return t;
}
}  // namespace

// Works in one pass by comparing each note only with the last type node and that node's last date
// node, so the input must be sorted by type then date. Example: (Health, d1, id 5), (Health, d1,
// 7), (Warnings, d1, 9) gives Health → d1 → [5, 7] and Warnings → d1 → [9]. Unsorted input such as
// Health, Warnings, Health would give two Health nodes.
std::vector<NoteTreeType> buildNoteTree(const std::vector<Note>& sortedNotes)
{
    std::vector<NoteTreeType> tree;
    for (const Note& n : sortedNotes) {
        if (tree.empty() || tree.back().type != n.type)
            tree.push_back({n.type, {}});
        auto& dates = tree.back().dates;
        // Dates are compared only within the current type, so the same date under a new type
        // starts a fresh date node.
        if (dates.empty() || dates.back().date != n.nDate)
            dates.push_back({n.nDate, {}});
        dates.back().ids.push_back(n.id);
    }
    return tree;
}

// ------------------------------------------------------- additional info

std::optional<AdditionalInfo> PersonnelRepository::additionalInfo(int empNo)
{
    // Reads the one tblHREmp row for the employee; no row gives nullopt.
    db::Query q = m_db.query(QStringLiteral("select * from tblHREmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    // Reads a text column of the current row by name, once for each of the twelve fields below.
    auto t = [&](const char* c) { return q.text(QLatin1String(c)); };
    AdditionalInfo a;
    a.empNo = empNo;
    a.nextOfKin = t("NextofKin");
    a.nextOfKinNo = t("NextofKinNo");
    a.nextOfKinAdd = t("NextOfKinAdd");
    a.emergencyNum1 = t("Emergencynum1");
    a.bloodGroup = t("BloodGroup");
    a.healthInsName = t("HealthInsName");
    a.healthInsDesc = t("HealthInsDesc");
    a.prevEmployer = t("PrevEmployer");
    a.prevEmpPos = t("PrevEmpPos");
    a.prevEmpOther = t("prevEmpOther");
    a.hobbies = t("Hobbies");
    a.specialHealthCond = t("specialHealthCond");
    return a;
}

void PersonnelRepository::saveAdditionalInfo(const AdditionalInfo& a)
{
    // cols and vals must stay in the same order, because the i-th column is bound to the i-th
    // value in both the update and the insert below.
    const QStringList cols{"NextofKin", "NextofKinNo", "NextOfKinAdd", "Emergencynum1", "BloodGroup",
                           "HealthInsName", "HealthInsDesc", "PrevEmployer", "PrevEmpPos", "prevEmpOther",
                           "Hobbies", "specialHealthCond"};
    QVariantList vals{text(a.nextOfKin), text(a.nextOfKinNo), text(a.nextOfKinAdd), text(a.emergencyNum1),
                      text(a.bloodGroup), text(a.healthInsName), text(a.healthInsDesc), text(a.prevEmployer),
                      text(a.prevEmpPos), text(a.prevEmpOther), text(a.hobbies), text(a.specialHealthCond)};
    // The existence check and the write run inside one transaction, and commit is reached only
    // after the update or insert returns without throwing.
    db::Transaction tx(m_db);
    const QVariant n = m_db.scalar(QStringLiteral("select count(*) from tblHREmp where EmpNo = ?"), {a.empNo});
    if (n.toInt() > 0) {
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral(" = ?");
        // empNo goes last because it binds the "where EmpNo = ?" after the twelve set clauses,
        // giving 13 parameters.
        vals << a.empNo;
        m_db.exec(QStringLiteral("update tblHREmp set %1 where EmpNo = ?").arg(sets.join(QStringLiteral(", "))), vals);
    } else {
        // A new row adds EmpNo as the thirteenth column, and one "?" is built per column, so the
        // marks always match the 13 values.
        QStringList c = cols;
        c << QStringLiteral("EmpNo");
        vals << a.empNo;
        QStringList marks;
        for (qsizetype i = 0; i < c.size(); ++i)
            marks << QStringLiteral("?");
        m_db.exec(QStringLiteral("insert into tblHREmp (%1) values (%2)").arg(c.join(u','), marks.join(u',')), vals);
    }
    tx.commit();
}

// ------------------------------------------------------------------ notes

std::vector<Note> PersonnelRepository::notes(int empNo)
{
    // The order by type, ndate, id is what buildNoteTree relies on.
    db::Query q = m_db.query(QStringLiteral("select * from tblHRNotes where empno = ? order by type, ndate, id"));
    q.bind(empNo).exec();
    std::vector<Note> out;
    while (q.next())
        out.push_back(readNote(q));
    return out;
}

std::optional<Note> PersonnelRepository::note(int id)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblHRNotes where id = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return readNote(q);
}

int PersonnelRepository::saveNote(const Note& n)
{
    // A type made only of whitespace counts as empty; both checks throw before anything is
    // written.
    if (n.type.trimmed().isEmpty())
        throw RecordError(QStringLiteral("Field 'Note Type' must have a value."));
    if (!n.nDate.isValid())
        throw RecordError(QStringLiteral("Field 'Date' must have a value."));
    const QVariantList vals{n.empNo, date(n.nDate), text(n.type), text(n.lines[0]), text(n.lines[1]),
                            text(n.lines[2]), text(n.lines[3]), text(n.docPath)};
    // An id of 0 means a new note: the insert returns the generated "id" value, narrowed to int.
    if (n.id == 0)
        return int(m_db.insert(QStringLiteral("tblHRNotes"),
                               {"EmpNo", "NDate", "Type", "Line1", "Line2", "Line3", "Line4", "docPath"}, vals,
                               QStringLiteral("id")));
    // The update rewrites all eight columns, EmpNo included, and appends the id for the where
    // clause.
    QVariantList v = vals;
    v << n.id;
    m_db.exec(QStringLiteral("update tblHRNotes set EmpNo = ?, NDate = ?, Type = ?, Line1 = ?, Line2 = ?, Line3 = ?, "
                             "Line4 = ?, docPath = ? where id = ?"),
              v);
    return n.id;
}

void PersonnelRepository::deleteNote(int id) { m_db.exec(QStringLiteral("delete from tblHRNotes where Id = ?"), {id}); }

std::vector<NotePrintRow> PersonnelRepository::notesForPrint(const std::vector<int>& ids)
{
    std::vector<NotePrintRow> out;
    // One prepared query is run again for each id, so the output follows the order of ids. An id
    // with no note adds nothing, and the left join keeps a note whose employee has no tblemp row.
    db::Query q = m_db.query(QStringLiteral("select t1.*, Name, Surname from tblHrNotes t1 "
                                            "left join tblemp t2 on t1.empno = t2.empno where t1.id = ?"));
    for (int id : ids) {
        q.bind(id).exec();
        while (q.next())
            out.push_back({readNote(q), q.text(QStringLiteral("Name")), q.text(QStringLiteral("Surname"))});
    }
    return out;
}

// --------------------------------------------------------- certifications

std::vector<Certification> PersonnelRepository::certifications(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblHREmpCert where Empno = ? order by id"));
    q.bind(empNo).exec();
    std::vector<Certification> out;
    // The braced values follow the Certification field order: id, empNo, accDate, certif, license.
    while (q.next())
        out.push_back({q.integer(QStringLiteral("id")), q.integer(QStringLiteral("Empno")),
                       q.date(QStringLiteral("Accdate")), q.text(QStringLiteral("Certif")),
                       q.text(QStringLiteral("License"))});
    return out;
}

int PersonnelRepository::saveCertification(const Certification& c)
{
    if (c.certif.trimmed().isEmpty())
        throw RecordError(QStringLiteral("Field 'Certification' must have a value."));
    // The update below leaves Empno unchanged, so this call cannot move a certification to another
    // employee. An empty accDate is stored as NULL.
    if (c.id == 0)
        return int(m_db.insert(QStringLiteral("tblHREmpCert"), {"Empno", "Accdate", "Certif", "License"},
                               {c.empNo, date(c.accDate), text(c.certif), text(c.license)}, QStringLiteral("id")));
    m_db.exec(QStringLiteral("update tblHREmpCert set Accdate = ?, Certif = ?, License = ? where id = ?"),
              {date(c.accDate), text(c.certif), text(c.license), c.id});
    return c.id;
}

void PersonnelRepository::deleteCertification(int id)
{
    m_db.exec(QStringLiteral("delete from tblHREmpCert where id = ?"), {id});
}

// ----------------------------------------------------------------- skills

std::vector<Skill> PersonnelRepository::skills(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblHREmpskill where EmpNo = ? order by id"));
    q.bind(empNo).exec();
    std::vector<Skill> out;
    while (q.next())
        out.push_back({q.integer(QStringLiteral("id")), q.integer(QStringLiteral("EmpNo")),
                       q.text(QStringLiteral("Skill")), q.text(QStringLiteral("Remarks"))});
    return out;
}

int PersonnelRepository::saveSkill(const Skill& s)
{
    if (s.skill.trimmed().isEmpty())
        throw RecordError(QStringLiteral("Field 'Skill' must have a value."));
    // Same insert-or-update pattern; as in saveCertification, the update does not touch EmpNo.
    if (s.id == 0)
        return int(m_db.insert(QStringLiteral("tblHREmpskill"), {"EmpNo", "Skill", "Remarks"},
                               {s.empNo, text(s.skill), text(s.remarks)}, QStringLiteral("id")));
    m_db.exec(QStringLiteral("update tblHREmpskill set Skill = ?, Remarks = ? where id = ?"),
              {text(s.skill), text(s.remarks), s.id});
    return s.id;
}

void PersonnelRepository::deleteSkill(int id) { m_db.exec(QStringLiteral("delete from tblHREmpskill where id = ?"), {id}); }

// --------------------------------------------------------------- training

std::vector<TrainingEntry> PersonnelRepository::training(int empNo)
{
    // The left join keeps entries whose code has no course row. Entries are ordered by start date,
    // with the id breaking ties.
    db::Query q = m_db.query(QStringLiteral("select t1.*, t2.trnTitle, t2.trnDescr from tblHRTrainInfo t1 "
                                            "left join tblHRTrain t2 on t1.trncode = t2.trncode "
                                            "where empno = ? order by DateFrom, t1.Id"));
    q.bind(empNo).exec();
    std::vector<TrainingEntry> out;
    while (q.next())
        out.push_back(readTraining(q));
    return out;
}

std::optional<TrainingEntry> PersonnelRepository::trainingEntry(int id)
{
    db::Query q = m_db.query(QStringLiteral("select t1.*, t2.trnTitle, t2.trnDescr from tblHRTrainInfo t1 "
                                            "left join tblHRTrain t2 on t1.trncode = t2.trncode where t1.Id = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return readTraining(q);
}

int PersonnelRepository::saveTraining(const TrainingEntry& t)
{
    if (t.trnCode.trimmed().isEmpty())
        throw RecordError(QStringLiteral("Field 'Course' must have a value."));
    // The code must already exist in tblHRTrain; it is looked up exactly as given, without
    // trimming.
    if (m_db.scalar(QStringLiteral("select count(*) from tblHRTrain where TRNcode = ?"), {t.trnCode}).toInt() == 0)
        throw RecordError(QStringLiteral("Course %1 is not in the course list !").arg(t.trnCode));
    // Date order is checked only when both dates are set. An end a day before the start throws,
    // while an entry with no end date passes.
    if (t.dateFrom.isValid() && t.dateTo.isValid() && t.dateTo < t.dateFrom)
        throw RecordError(QStringLiteral("The training cannot end before it started !"));
    // Lengths are counted in QString characters, so an 11-character Results value throws.
    if (t.results.size() > 10)
        throw RecordError(QStringLiteral("Results may have at most 10 characters."));
    if (t.remarks.size() > 20)
        throw RecordError(QStringLiteral("Remarks may have at most 20 characters."));
    const QVariantList vals{t.empNo, text(t.trnCode), date(t.dateFrom), date(t.dateTo), text(t.results), text(t.remarks)};
    if (t.id == 0)
        return int(m_db.insert(QStringLiteral("tblHRTrainInfo"), {"Empno", "TRNcode", "Datefrom", "Dateto", "Results", "Remarks"},
                               vals, QStringLiteral("Id")));
    QVariantList v = vals;
    v << t.id;
    // The update binds each value on its own query so that rowsAffected can be read. Zero rows, as
    // for an id that no longer exists, throws "Cannot Locate Record !".
    db::Query q = m_db.query(QStringLiteral("update tblHRTrainInfo set Empno = ?, TRNcode = ?, Datefrom = ?, "
                                            "Dateto = ?, Results = ?, Remarks = ? where Id = ?"));
    for (const QVariant& x : v)
        q.bind(x);
    q.exec();
    if (q.rowsAffected() == 0)
        throw RecordError(QStringLiteral("Cannot Locate Record !"));
    return t.id;
}

void PersonnelRepository::deleteTraining(int id)
{
    m_db.exec(QStringLiteral("delete from tblHRTrainInfo where id = ?"), {id});
}

// ---------------------------------------------------------------- courses

std::vector<Course> PersonnelRepository::courses()
{
    db::Query q = m_db.query(QStringLiteral("select * from tblHRTrain order by TRNcode"));
    q.exec();
    std::vector<Course> out;
    while (q.next())
        out.push_back({q.text(QStringLiteral("TRNcode")), q.text(QStringLiteral("trnTitle")),
                       q.text(QStringLiteral("trnDescr")), q.text(QStringLiteral("trnArea"))});
    return out;
}

void PersonnelRepository::saveCourse(const Course& c, const QString& originalCode)
{
    // The code is trimmed before every check and stored trimmed, while the title and description
    // lengths are checked as given.
    const QString code = c.trnCode.trimmed();
    if (code.isEmpty())
        throw RecordError(QStringLiteral("Field 'Course Code' must have a value."));
    if (code.size() > 4)
        throw RecordError(QStringLiteral("The Course Code may have at most 4 characters."));
    if (c.trnTitle.size() > 20 || c.trnDescr.size() > 20)
        throw RecordError(QStringLiteral("The Title and the Description may have at most 20 characters."));
    // All checks above run before the transaction opens; the duplicate check and the writes run
    // inside it.
    db::Transaction tx(m_db);
    // renaming is true for a new course, or when the code changed other than in letter case.
    // Example: originalCode "ab12" with code "AB12" gives false. The duplicate check is then
    // skipped, since it would find the course itself, and tblHRTrainInfo is left alone, while the
    // update still writes "AB12" to the row matched by "ab12".
    const bool renaming = originalCode.isEmpty() || originalCode.compare(code, Qt::CaseInsensitive) != 0;
    if (renaming && m_db.scalar(QStringLiteral("select count(*) from tblHRTrain where TRNcode = ?"), {code}).toInt() > 0)
        throw RecordError(QStringLiteral("Course Code %1 already exists !").arg(code));
    if (originalCode.isEmpty()) {
        m_db.exec(QStringLiteral("insert into tblHRTrain (TRNcode, trnTitle, trnDescr, trnArea) values (?, ?, ?, ?)"),
                  {code, text(c.trnTitle), text(c.trnDescr), text(c.trnArea)});
    } else {
        m_db.exec(QStringLiteral("update tblHRTrain set TRNcode = ?, trnTitle = ?, trnDescr = ?, trnArea = ? "
                                 "where TRNcode = ?"),
                  {code, text(c.trnTitle), text(c.trnDescr), text(c.trnArea), originalCode});
        // Entries follow their course to its new code.
        if (renaming)
            m_db.exec(QStringLiteral("update tblHRTrainInfo set TRNcode = ? where TRNcode = ?"), {code, originalCode});
    }
    // Commit follows both the course update and any re-pointing of entries, so the two are written
    // together.
    tx.commit();
}

}  // namespace lark::records
