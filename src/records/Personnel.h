#pragma once
// The personnel pages of an employee: additional information (tblHREmp),
// notes (tblHRNotes), certifications (tblHREmpCert), skills (tblHREmpskill),
// training entries (tblHRTrainInfo) and the course list (tblHRTrain).

#include "database/Database.h"
#include "records/RecordError.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace lark::records {

struct AdditionalInfo {
    int empNo = 0;
    QString nextOfKin, nextOfKinNo, nextOfKinAdd, emergencyNum1, bloodGroup;
    QString healthInsName, healthInsDesc, prevEmployer, prevEmpPos, prevEmpOther, hobbies, specialHealthCond;
    bool operator==(const AdditionalInfo&) const = default;
};

inline constexpr const char* kNoteTypes[] = {"General Notes", "Warnings", "Health", "Appraisals"};

struct Note {
    int id = 0;  // 0: a new note
    int empNo = 0;
    QDate nDate;
    QString type;
    QString lines[4];
    QString docPath;
    bool operator==(const Note&) const = default;
};

// A note as printed: with the employee's name.
struct NotePrintRow {
    Note note;
    QString name, surname;
};

// The notes tree: one node per type, under it one per date, under that the
// note ids, in the order the notes come (type, then date).
struct NoteTreeDate {
    QDate date;
    std::vector<int> ids;
};
struct NoteTreeType {
    QString type;
    std::vector<NoteTreeDate> dates;
};
// Notes sorted by type then date; a new type node whenever the type changes,
// a new date node whenever the date differs from the previous note's under
// the same type.
std::vector<NoteTreeType> buildNoteTree(const std::vector<Note>& sortedNotes);

struct Certification {
    int id = 0;
    int empNo = 0;
    QDate accDate;
    QString certif, license;
    bool operator==(const Certification&) const = default;
};

struct Skill {
    int id = 0;
    int empNo = 0;
    QString skill, remarks;
    bool operator==(const Skill&) const = default;
};

struct TrainingEntry {
    int id = 0;
    int empNo = 0;
    QString trnCode;
    QDate dateFrom, dateTo;
    QString results, remarks;
    // From the course list (read only).
    QString trnTitle, trnDescr;
    bool operator==(const TrainingEntry&) const = default;
};

struct Course {
    QString trnCode, trnTitle, trnDescr, trnArea;
    bool operator==(const Course&) const = default;
};

class PersonnelRepository {
public:
    explicit PersonnelRepository(db::Database& db) : m_db(db) {}

    // Additional information: one row per employee (none until saved).
    std::optional<AdditionalInfo> additionalInfo(int empNo);
    void saveAdditionalInfo(const AdditionalInfo& info);

    // Notes, by type then date.
    std::vector<Note> notes(int empNo);
    std::optional<Note> note(int id);
    // Inserts or updates; returns the id. Throws RecordError without a type
    // or a date.
    int saveNote(const Note& n);
    void deleteNote(int id);
    std::vector<NotePrintRow> notesForPrint(const std::vector<int>& ids);

    std::vector<Certification> certifications(int empNo);
    int saveCertification(const Certification& c);
    void deleteCertification(int id);

    std::vector<Skill> skills(int empNo);
    int saveSkill(const Skill& s);
    void deleteSkill(int id);

    // Training entries of an employee by start date, with their course.
    std::vector<TrainingEntry> training(int empNo);
    std::optional<TrainingEntry> trainingEntry(int id);
    // Inserts or updates; returns the id. Throws RecordError when the
    // course is missing or unknown, or the end is before the start.
    int saveTraining(const TrainingEntry& t);
    void deleteTraining(int id);

    std::vector<Course> courses();  // by code
    // Inserts a course (`originalCode` empty) or updates the one with
    // `originalCode`. Throws RecordError when the code is empty, longer than
    // four characters, or already taken.
    void saveCourse(const Course& c, const QString& originalCode = {});

private:
    db::Database& m_db;
};

}  // namespace lark::records
