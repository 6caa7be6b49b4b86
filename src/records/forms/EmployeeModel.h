#pragma once
// The employee the employee window shows, shared by its pages: the mode,
// the user's rights, the row as stored, and whether the master row has
// unsaved changes. Pages read and write the database through the
// repositories it holds; none keeps its own copy of the employee.

#include "database/Database.h"
#include "records/Employee.h"
#include "records/Personnel.h"

#include <QDate>
#include <QObject>

namespace lark::records {

enum class EmpMode { Insert, Edit, View };

class EmployeeModel : public QObject {
    Q_OBJECT
public:
    EmployeeModel(db::Database& db, AccessRights rights, QObject* parent = nullptr)
        : QObject(parent), m_db(db), m_repo(db), m_hr(db), m_rights(rights)
    {
    }

    db::Database& db() { return m_db; }
    EmployeeRepository& repo() { return m_repo; }
    PersonnelRepository& hr() { return m_hr; }
    const AccessRights& rights() const { return m_rights; }

    EmpMode mode() const { return m_mode; }
    void setMode(EmpMode mode) { m_mode = mode; }
    bool inserting() const { return m_mode == EmpMode::Insert; }
    bool editing() const { return m_mode == EmpMode::Edit; }
    bool viewing() const { return m_mode == EmpMode::View; }

    // The employee shown (-1: none yet, or a new one not yet stored), his
    // row as stored (the blank row when inserting), and the end of the last
    // finalised run of his frequency.
    int empNo() const { return m_empNo; }
    bool hasEmployee() const { return m_empNo >= 0; }
    const EmployeeRecord& stored() const { return m_stored; }
    const QDate& finalisedUpTo() const { return m_finalisedUpTo; }
    void setEmployee(int empNo, EmployeeRecord stored, QDate finalisedUpTo)
    {
        m_empNo = empNo;
        m_stored = std::move(stored);
        m_finalisedUpTo = finalisedUpTo;
    }
    void setEmpNo(int empNo) { m_empNo = empNo; }

    // While the window fills its boxes, their signals are not edits.
    bool loading() const { return m_loading; }
    class Loading {
    public:
        explicit Loading(EmployeeModel& m) : m_model(m), m_was(m.m_loading) { m.m_loading = true; }
        ~Loading() { m_model.m_loading = m_was; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

    private:
        EmployeeModel& m_model;
        bool m_was;
    };

    // Unsaved changes of the master row. An edit while loading or in view
    // mode is none; the first one tells the window (changed()).
    bool dirty() const { return m_dirty; }
    void markDirty()
    {
        if (m_loading || m_mode == EmpMode::View || m_dirty)
            return;
        m_dirty = true;
        Q_EMIT changed();
    }
    void setClean() { m_dirty = false; }

Q_SIGNALS:
    // Something pending changed (an edit began, a page's own edit started or
    // ended): the window brings its buttons up to date.
    void changed();

private:
    db::Database& m_db;
    EmployeeRepository m_repo;
    PersonnelRepository m_hr;
    AccessRights m_rights;
    EmpMode m_mode = EmpMode::View;
    int m_empNo = -1;
    EmployeeRecord m_stored;
    QDate m_finalisedUpTo;
    bool m_loading = false;
    bool m_dirty = false;
};

}  // namespace lark::records
