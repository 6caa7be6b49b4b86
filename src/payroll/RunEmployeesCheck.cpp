#include "payroll/RunEmployeesCheck.h"

#include "core/Format.h"
#include "core/Prompter.h"

namespace lark::payroll {

std::vector<StrayRunEmployee> strayRunEmployees(db::Database& db, const RunContext& run)
{
    db::Query q = db.query(QStringLiteral(
        "select t1.EmpNo as EmpNo, t2.Name as Name, t2.Surname as Surname, t2.DOE as DOE, t2.DOT as DOT "
        "from tblRuns t1 left join tblEmp t2 on t1.EmpNo = t2.EmpNo "
        "where t1.RunNo = ? and t1.RunYear = ? and t1.Frq = ? and t1.FieldCode = 'NET' "
        "and t1.EmpNo not in (select EmpNo from tblEmp where %1) "
        "order by t1.EmpNo").arg(QString::fromLatin1(kRunMembership)));
    q.bind(run.runNo).bind(run.year).bind(run.frq).bind(run.to).bind(run.from).bind(run.frq).exec();
    std::vector<StrayRunEmployee> out;
    while (q.next()) {
        StrayRunEmployee e;
        e.empNo = q.integer(QStringLiteral("EmpNo"));
        if (!out.empty() && out.back().empNo == e.empNo)
            continue;  // one NET line each, but never ask twice
        e.name = q.text(QStringLiteral("Name"));
        e.surname = q.text(QStringLiteral("Surname"));
        e.doe = q.date(QStringLiteral("DOE"));
        e.dot = q.date(QStringLiteral("DOT"));
        out.push_back(e);
    }
    return out;
}

void clearRunForEmployee(db::Database& db, const RunContext& run, int empNo)
{
    db::Transaction tx(db);
    const QVariantList keys{empNo, run.year, run.runNo};
    db.exec(QStringLiteral("delete from tblRuns where EmpNo = ? and RunYear = ? and RunNo = ?"), keys);
    db.exec(QStringLiteral("delete from tblRunsEmpSet where EmpNo = ? and RunYear = ? and RunNo = ?"), keys);
    db.exec(QStringLiteral("delete from tblRunsFBV where EmpNo = ? and RYear = ? and RunNo = ?"), keys);
    db.exec(QStringLiteral("delete from tblRunsFixedData where EmpNo = ? and RYear = ? and RunNo = ?"), keys);
    db.exec(QStringLiteral("delete from tblRunsNi where EmpNo = ? and RYear = ? and RunNo = ?"), keys);
    tx.commit();
}

int checkRunEmployees(db::Database& db, const RunContext& run)
{
    const QString caption = QString::fromLatin1(kCheckingRunEmployees);
    int cleared = 0;
    for (const StrayRunEmployee& e : strayRunEmployees(db, run)) {
        const QString first =
            QStringLiteral("LARK Detected that Employee No.%1 (%2 %3) does not apply anymore for Run No.%4 Year %5 "
                           "which has already been processed.\r\rRun Start Date : %6\rRun End Date   : %7\r\r"
                           "Date of Engagement Detected : %8\rDate of Termination Detected : %9\r\r"
                           "Do you want to CLEAR this Run for this Employee ?")
                .arg(QString::number(e.empNo), e.name, e.surname, QString::number(run.runNo),
                     QString::number(run.year), Format::date(run.from), Format::date(run.to), Format::date(e.doe),
                     Format::date(e.dot));
        if (prompter().ask(MessageKind::Warning, first, Buttons::YesNo, caption) != Answer::Yes) {
            prompter().information(QString::fromLatin1(kDeletionAborted), caption);
            continue;
        }
        const QString second = QStringLiteral("PLEASE CONFIRM DELETION for Employee No.%1 FOR RUN NO.%2 YEAR %3\r\r"
                                              "CONFIRM ?")
                                   .arg(e.empNo)
                                   .arg(run.runNo)
                                   .arg(run.year);
        if (prompter().ask(MessageKind::Warning, second, Buttons::YesNo, caption) != Answer::Yes) {
            prompter().information(QString::fromLatin1(kDeletionAborted), caption);
            continue;
        }
        try {
            clearRunForEmployee(db, run, e.empNo);
            ++cleared;
        } catch (const db::DbError& err) {
            showError(err, caption);
        }
    }
    return cleared;
}

}  // namespace lark::payroll
