#include "punch/forms/OvertimePanel.h"

#include "core/Prompter.h"
#include "punch/PunchRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lark::punch {

OvertimePanel::OvertimePanel(db::Database& db, std::function<std::pair<QDate, QDate>()> period, QWidget* parent)
    : QGroupBox(QStringLiteral("Overtime"), parent), m_allocations(db), m_period(std::move(period))
{
    setObjectName(QStringLiteral("pnlAllocate"));
    auto* ga = new QGridLayout(this);
    const std::pair<const char*, const char*> bands[] = {
        {"edtOt1", "O/T 1.0"}, {"edtOt15", "O/T 1.5"}, {"edtOt20", "O/T 2.0"}, {"edtOt30", "O/T 3.0"}, {"edtOtLm", "O/T Flat Rate"}};
    for (int i = 0; i < 5; ++i) {
        ga->addWidget(new QLabel(QLatin1String(bands[i].second), this), 0, i, Qt::AlignCenter);
        QLineEdit* box = m_ot[i] = new QLineEdit(this);
        box->setObjectName(QLatin1String(bands[i].first));
        box->setMaximumWidth(60);
        box->setAlignment(Qt::AlignRight);
        connect(box, &QLineEdit::textEdited, this, [this, box] { edited(box); });
        ga->addWidget(box, 1, i);
    }
    auto* postButton = new QPushButton(QStringLiteral("Post"), this);
    postButton->setObjectName(QStringLiteral("btnPostOT"));
    connect(postButton, &QPushButton::clicked, this, &OvertimePanel::post);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancelOT"));
    connect(cancelButton, &QPushButton::clicked, this, &OvertimePanel::cancel);
    ga->addWidget(postButton, 0, 5);
    ga->addWidget(cancelButton, 1, 5);
    hide();
}

bool OvertimePanel::open(const OpenRun& run, int empNo)
{
    const auto [from, to] = m_period();
    try {
        m_allocation = m_allocations.open(run, empNo, from, to);
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Cannot Initialize OT Group !\r\r") + e.message());
        close();
        return false;
    }
    showBands();
    m_allowed = false;
    show();
    return true;
}

void OvertimePanel::close()
{
    m_allocation.reset();
    m_allowed = false;
    hide();
    Q_EMIT closed();
}

std::array<double, 5> OvertimePanel::storedBands() const
{
    return {m_allocation->ot1, m_allocation->ot15, m_allocation->ot20, m_allocation->ot30, m_allocation->otLm};
}

void OvertimePanel::showBands()
{
    const auto values = storedBands();
    for (int i = 0; i < 5; ++i)
        m_ot[i]->setText(hoursText(values[std::size_t(i)]));
}

void OvertimePanel::edited(QLineEdit* box)
{
    if (!m_allocation || m_allowed)
        return;
    auto restore = [&] {
        const auto values = storedBands();
        for (int i = 0; i < 5; ++i)
            if (m_ot[i] == box)
                box->setText(hoursText(values[std::size_t(i)]));
    };
    if (m_allocation->taken) {
        prompter().error(kAlreadyTaken);
        restore();
        return;
    }
    const auto [from, to] = m_period();
    const QString mismatch = periodMismatchQuestion(*m_allocation, from, to);
    if (!mismatch.isEmpty() && !prompter().confirm(mismatch, MessageKind::Warning)) {
        restore();
        return;
    }
    m_allowed = true;
}

void OvertimePanel::post()
{
    if (!m_allocation)
        return;
    double* bands[] = {&m_allocation->ot1, &m_allocation->ot15, &m_allocation->ot20, &m_allocation->ot30,
                       &m_allocation->otLm};
    for (int i = 0; i < 5; ++i) {
        const QString typed = m_ot[i]->text().trimmed();
        bool ok = false;
        const double v = typed.isEmpty() ? 0.0 : typed.toDouble(&ok);
        if (!ok && !typed.isEmpty()) {
            prompter().error(QStringLiteral("'%1' is not a number of hours.").arg(m_ot[i]->text()));
            return;
        }
        *bands[i] = round4(v);
    }
    const auto [from, to] = m_period();
    try {
        if (!m_allocations.save(*m_allocation, from, to)) {
            prompter().error(kAlreadyTaken);
        } else {
            const auto hours = [this](int i) {
                const QString t = m_ot[i]->text().trimmed();
                return t.isEmpty() ? QStringLiteral("0") : t;
            };
            prompter().information(QStringLiteral("Overtime posted: O/T 1.0 %1, O/T 1.5 %2, O/T 2.0 %3, O/T 3.0 %4, "
                                                  "O/T Flat Rate %5 hours. The payroll pays them when the run is "
                                                  "next processed.")
                                       .arg(hours(0), hours(1), hours(2), hours(3), hours(4)));
        }
    } catch (const Error& e) {
        showError(e);
        return;
    }
    close();
}

void OvertimePanel::cancel()
{
    if (prompter().confirm(QStringLiteral("This will cancel your Overtime Edits. Continue ?")))
        close();
}

}  // namespace lark::punch
