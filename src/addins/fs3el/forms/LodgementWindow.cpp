#include "addins/fs3el/forms/LodgementWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "payroll/PayrollCalendar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::fs3el {

void showCheckScreen(const Verification& v, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlgCheck"));
    d.setWindowTitle(QStringLiteral("Check Screen"));
    auto* box = new QVBoxLayout(&d);
    auto* heading = new QLabel(QStringLiteral("ELECTRIONIC LODGEMENT DATA VERIFIER"), &d);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    heading->setAlignment(Qt::AlignCenter);
    box->addWidget(heading);
    const auto rows = [](const Totals& t) {
        return std::vector<QString>{QString::number(t.statements), t.grossFt.toString(2), t.grossPt.toString(2),
                                    t.grossTotal.toString(2),     t.taxFt.toString(2),   t.taxPt.toString(2),
                                    t.taxTotal.toString(2),       t.atax.toString(2),    t.fbva.toString(2),
                                    t.fbvb.toString(2),           t.fbvc.toString(2),    t.carCash.toString(2),
                                    (t.niEmployees + t.niEmployers).toString(2), t.niEmployees.toString(2),
                                    t.niEmployers.toString(2)};
    };
    const QStringList captions{"Total FS3s",          "Emoluments (Full-time)", "Emoluments (Part-Time)",
                               "Total Emoluments",    "FSS Tax (Full-Time)",    "FSS Tax (Part-Time)",
                               "Total FSS Tax",       "Arrears Tax",            "FBV Category A",
                               "FBV Category B",      "FBV Category C",         "Car Cash FBV (No Tax)",
                               "Total N.I.",          "Employees N.I.",         "Employer's N.I."};
    auto* grid = new QTableWidget(int(captions.size()), 2, &d);
    grid->setObjectName(QStringLiteral("grdTotals"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Memory"), QStringLiteral("Disk")});
    grid->setVerticalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const std::vector<QString> memory = rows(v.memory), disk = rows(v.disk);
    for (int r = 0; r < int(captions.size()); ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? memory[std::size_t(r)] : disk[std::size_t(r)]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setMinimumHeight(grid->verticalHeader()->length() + grid->horizontalHeader()->height() + 4);
    box->addWidget(grid);
    box->addWidget(new QLabel(QStringLiteral("Verification Report"), &d));
    auto* report = new QListWidget(&d);
    report->setObjectName(QStringLiteral("lstReport"));
    for (const QString& line : v.report)
        report->addItem(QString(line).replace(u'\r', u'\n'));
    box->addWidget(report);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    box->addWidget(buttons);
    d.resize(460, 640);
    d.exec();
}

LodgementWindow::LodgementWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LARK FS3 Electronic Lodgement"));
    setModal(true);
    showVerification = [this](const Verification& v) { showCheckScreen(v, this); };

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (int y : payroll::payrollYears())
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(-1);
    m_destination = new QLineEdit(QDir::homePath(), this);
    m_destination->setObjectName(QStringLiteral("edtDestination"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setFixedWidth(30);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumWidth(320);
    m_create = new QPushButton(QStringLiteral("Create"), this);
    m_create->setObjectName(QStringLiteral("btnCreate"));
    m_create->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_advanced = new QPushButton(QStringLiteral(">>"), this);
    m_advanced->setObjectName(QStringLiteral("btnAdvanced"));
    m_advanced->setFixedWidth(40);
    m_advancedBox = new QGroupBox(QStringLiteral("Advanced Options"), this);
    m_advancedBox->setObjectName(QStringLiteral("grpAdvanced"));
    auto* adv = new QVBoxLayout(m_advancedBox);
    m_ignoreSurname = new QCheckBox(QStringLiteral("Ignore Surname Validations"), m_advancedBox);
    m_ignoreSurname->setObjectName(QStringLiteral("chkIgnoreSurname"));
    m_ignoreId = new QCheckBox(QStringLiteral("Ignore  I.D. Card No. Validations"), m_advancedBox);
    m_ignoreId->setObjectName(QStringLiteral("chkIgnoreIDCard"));
    m_ignoreNi = new QCheckBox(QStringLiteral("Ignore N.I. No Validations"), m_advancedBox);
    m_ignoreNi->setObjectName(QStringLiteral("chkIgnoreNINo"));
    adv->addWidget(m_ignoreSurname);
    adv->addWidget(m_ignoreId);
    adv->addWidget(m_ignoreNi);
    m_advancedBox->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Year"), this), 0, 0);
    grid->addWidget(m_year, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Destination"), this), 1, 0);
    auto* dest = new QHBoxLayout;
    dest->addWidget(m_destination, 1);
    dest->addWidget(browse);
    grid->addLayout(dest, 1, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(m_status);
    box->addLayout(buttonRow({m_advanced}, {m_create, cancel}));
    box->addWidget(m_advancedBox);

    connect(m_year, &QComboBox::currentIndexChanged, this, [this](int i) { m_create->setEnabled(i >= 0); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::optional<QString> folder = prompter().chooseFolder(QStringLiteral("Destination"), m_destination->text());
        if (folder)
            m_destination->setText(*folder);
    });
    connect(m_advanced, &QPushButton::clicked, this, [this] {
        const bool show = m_advancedBox->isHidden();
        m_advancedBox->setVisible(show);
        m_advanced->setText(show ? QStringLiteral("<<") : QStringLiteral(">>"));
        adjustSize();
    });
    connect(m_create, &QPushButton::clicked, this, &LodgementWindow::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString LodgementWindow::status() const { return m_status->text(); }

void LodgementWindow::setStatus(const QString& text)
{
    m_status->setText(text);
    QApplication::processEvents();
}

void LodgementWindow::create()
{
    if (m_year->currentIndex() < 0)
        return;
    const int year = m_year->currentData().toInt();
    const QString folder = m_destination->text().trimmed();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        prompter().error(QStringLiteral("Folder %1 does not exist !").arg(folder));
        return;
    }
    LodgementOptions options;
    options.ignoreSurname = m_ignoreSurname->isChecked();
    options.ignoreIdCard = m_ignoreId->isChecked();
    options.ignoreNiNo = m_ignoreNi->isChecked();
    options.includeWithoutEmoluments = [](const QString& question) {
        return prompter().ask(MessageKind::Warning, question, Buttons::YesNo, {}) == Answer::Yes;
    };
    options.progress = [this](const QString& line) { setStatus(line); };
    LodgementResult r;
    try {
        r = writeLodgement(m_db, year, folder, options);
        // Files of an earlier lodgement are replaced only when the clerk says so.
        if (r.existing && prompter().confirm(QStringLiteral("The lodgement files %1 and %2 already exist.\r\r"
                                                            "Do you want to replace them?")
                                                 .arg(r.statementsPath, r.contributionsPath))) {
            options.replace = true;
            r = writeLodgement(m_db, year, folder, options);
        } else if (r.existing) {
            return;
        }
    } catch (const Error& e) {
        r.ok = false;
        r.error = QStringLiteral("Error: ") + e.message();
    }
    if (!r.ok) {
        setStatus(QStringLiteral("!!! ERROR Compiling Data !!!"));
        prompter().error(r.error);
        return;
    }
    setStatus(QStringLiteral("Ready !"));
    Verification v;
    v.memory = r.memory;
    v.report = verify(r.statementsPath, r.contributionsPath, r.memory, &v.disk);
    showVerification(v);
}

}  // namespace lark::fs3el
