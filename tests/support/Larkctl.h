#pragma once
// larkctl run as a user would run it from a shell: a program folder and a
// configuration of its own under one folder, the C locale, and the drawing
// platform left for larkctl to choose.

#include "database/DataSources.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace lark::test {

struct LarkctlResult {
    int code = -1;
    QString out;
    QString err;
    bool finished = false;  // it started and ended within the wait
};

class Larkctl {
public:
    // `code`: the company the company() commands name.
    Larkctl(const QString& dir, const QString& code) : m_home(dir + "/home"), m_cfg(dir + "/cfg"), m_code(code)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_CONFIG_HOME", m_cfg);
        m_env.insert("LANG", "C");
        m_env.insert("LC_ALL", "C");
        m_env.remove("QT_QPA_PLATFORM");
        QDir().mkpath(m_home);
    }

    // Runs larkctl and waits up to `wait` ms for it to end.
    LarkctlResult run(const QStringList& args, int wait = 120000) const { return runIn(m_home, args, wait); }
    // The same with another program folder (which may not exist).
    LarkctlResult runIn(const QString& home, const QStringList& args, int wait = 120000) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program(), QStringList{"--home", home} + args);
        return finish(p, wait);
    }
    // Starts larkctl and returns at once, for a test that stops it on the way.
    std::unique_ptr<QProcess> start(const QStringList& args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(program(), QStringList{"--home", m_home} + args);
        p->waitForStarted();
        return p;
    }
    static QString program() { return QCoreApplication::applicationDirPath() + "/larkctl"; }
    // The same with "--company CODE" first.
    LarkctlResult company(const QStringList& args) const { return run(QStringList{"--company", m_code} + args); }

    // Starts "larkctl --company CODE args" and leaves it running: for two
    // clerks at once.
    std::unique_ptr<QProcess> startCompany(const QStringList& args) const
    {
        return start(QStringList{"--company", m_code} + args);
    }
    // Waits for a started larkctl and tells how it ended.
    static LarkctlResult finish(QProcess& p, int wait = 300000)
    {
        p.waitForFinished(wait);
        const bool finished = p.state() == QProcess::NotRunning && p.error() != QProcess::FailedToStart;
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
                finished};
    }

    // "company create CODE NAME": a file in the program folder on SQLite; on
    // PostgreSQL a fresh database of `dbs` named by a data source of the
    // same code. Returns the company's location; `result` says how larkctl
    // ended.
    db::ConnectionSpec createCompany(const QString& name, db::Backend backend, TestDatabases& dbs,
                                     LarkctlResult& result) const
    {
        db::ConnectionSpec location;
        if (backend == db::Backend::SQLite) {
            result = run({"company", "create", m_code, name});
            location.database = m_home + "/db/" + m_code + "/lark.db";
        } else {
            location = dbs.fresh(backend);
            db::DataSourceRegistry(m_cfg + "/lark/datasources.ini").write({m_code, location});
            result = run({"company", "create", m_code, name, "--datasource", m_code});
        }
        return location;
    }

    QString home() const { return m_home; }
    QString cfg() const { return m_cfg; }

private:
    QString m_home;
    QString m_cfg;
    QString m_code;
    QProcessEnvironment m_env;
};

}  // namespace lark::test
