#include "addins/common/Companions.h"

#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace lark::addins {
namespace {

const QString kDataSourcePrefix = QStringLiteral("ODBC DSN=");

// A pipe holding `bytes` and already closed for writing, whose reading end
// becomes the standard input of a started program; closed when it goes.
class InputPipe {
public:
    explicit InputPipe(const QByteArray& bytes)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_read = fds[0];
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fds[1]);
        if (done != bytes.size())
            throw std::runtime_error("cannot write to a pipe");
    }
    ~InputPipe() { ::close(m_read); }
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;
    QString path() const { return QStringLiteral("/dev/fd/%1").arg(m_read); }

private:
    int m_read = -1;
};

}  // namespace

const CompanionProgram& companionProgram(Companion c)
{
    static const CompanionProgram programs[] = {
        {"LeaveManagementSystem1", "larkleave", "Leave Management System not Installed !"},
        {"mnuPunch", "clockcard", "Punch Card Processor Module not Installed !"},
        {"mnuTS1", "LarkSpica", "Time && Space Payroll Interface Module not Installed !"},
        {"EuroDataConversionUtility1", "eurofix", "Euro Data Conversion Utility not Installed !"},
    };
    return programs[int(c)];
}

std::optional<TextKey> companionProgramKey(Companion c)
{
    switch (c) {
    case Companion::PunchCards: return TextKey{"Programs", "PunchCards", "clockcard"};
    case Companion::TimeAndSpace: return TextKey{"Programs", "Attendance", "LarkSpica"};
    case Companion::Leave:
    case Companion::Euro: return std::nullopt;
    }
    return std::nullopt;
}

void CompanionLauncher::setProgramName(Companion c, const QString& fileName) { m_names[c] = fileName; }

void CompanionLauncher::takeProgramNames(const Settings& settings)
{
    for (Companion c : {Companion::PunchCards, Companion::TimeAndSpace})
        if (const auto key = companionProgramKey(c))
            setProgramName(c, settings.get(*key).trimmed());
}

db::ConnectionSpec companionCompanyLocation(const QString& argument)
{
    db::DataSourceRegistry sources;
    if (sources.exists(argument))
        return db::ConnectionText::resolve(db::ConnectionText::forDataSource(argument), sources);
    QString path = argument;
    if (QFileInfo(path).isRelative())
        path = ProgramFolder::path() + u'/' + path;
    return db::ConnectionText::resolve(db::ConnectionText::forFile(path), sources);
}

QString connectionValue(const QString& connectionText)
{
    const qsizetype eq = connectionText.indexOf(u'=');
    return eq < 0 ? connectionText : connectionText.mid(eq + 1);
}

QStringList companionArguments(Companion c, const QString& connectionText)
{
    switch (c) {
    case Companion::Leave:
    case Companion::PunchCards:
        if (connectionText.startsWith(kDataSourcePrefix, Qt::CaseInsensitive))
            return {connectionValue(connectionText), QStringLiteral("--handover")};
        return {connectionValue(connectionText)};
    case Companion::TimeAndSpace:
        return {connectionValue(connectionText)};
    case Companion::Euro:
        return {};
    }
    return {};
}

CompanionLauncher::CompanionLauncher(QString installFolder, LoginHandover handover)
    : m_folder(std::move(installFolder)), m_handover(std::move(handover))
{
    if (m_folder.isEmpty())
        m_folder = QCoreApplication::applicationDirPath();
}

QString CompanionLauncher::start(Companion c, const QString& connectionText, const QString& workingFolder,
                                 const QString& user)
{
    const CompanionProgram& p = companionProgram(c);
    const auto named = m_names.find(c);
    const QString name = named != m_names.end() && !named->second.isEmpty() ? named->second : QLatin1String(p.program);
    // A setting names a file of the installation folder, never a path or a command.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (!plain.match(name).hasMatch())
        return QStringLiteral("The program name \"%1\" in larkset.ini is not a file name of the installation folder.")
            .arg(name);
    const QString program = QDir(m_folder).filePath(name);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return QString::fromLatin1(p.missing);
    const QStringList arguments = companionArguments(c, connectionText);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    try {
        QByteArray input;
        if (arguments.contains(QStringLiteral("--handover")))
            input = LoginHandover::tokenLine(m_handover.issue(connectionValue(connectionText), user));
        // Standard input is the token, then its end: nothing else can be read there.
        InputPipe pipe(input);
        process.setStandardInputFile(pipe.path());
        if (!process.startDetached())
            return QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
    } catch (const std::exception& e) {
        return QStringLiteral("%1 could not be started: %2").arg(program, QString::fromLocal8Bit(e.what()));
    }
    return {};
}

}  // namespace lark::addins
