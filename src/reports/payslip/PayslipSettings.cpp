#include "reports/payslip/PayslipSettings.h"

#include <QUuid>

namespace lark::reports::payslip {

QString attachmentWord(MailAttachment a) { return a == MailAttachment::Pdf ? QStringLiteral("PDF") : QStringLiteral("JPEG"); }

QString ruleWord(PasswordRule r)
{
    switch (r) {
    case PasswordRule::IdCard:
        return QStringLiteral("ID");
    case PasswordRule::Kept:
        return QStringLiteral("KEPT");
    case PasswordRule::None:
        break;
    }
    return QStringLiteral("NONE");
}

std::optional<MailAttachment> attachmentFromWord(const QString& word)
{
    const QString w = word.trimmed().toUpper();
    if (w == u"PDF")
        return MailAttachment::Pdf;
    if (w == u"JPEG" || w == u"JPG")
        return MailAttachment::Picture;
    return std::nullopt;
}

std::optional<PasswordRule> ruleFromWord(const QString& word)
{
    const QString w = word.trimmed().toUpper();
    if (w == u"NONE")
        return PasswordRule::None;
    if (w == u"ID")
        return PasswordRule::IdCard;
    if (w == u"KEPT")
        return PasswordRule::Kept;
    return std::nullopt;
}

QString ruleCaption(PasswordRule r)
{
    switch (r) {
    case PasswordRule::IdCard:
        return QStringLiteral("the employee's ID card number");
    case PasswordRule::Kept:
        return QStringLiteral("a password kept for each employee");
    case PasswordRule::None:
        break;
    }
    return QStringLiteral("no password");
}

QString hoursKindWord(HoursKind k)
{
    switch (k) {
    case HoursKind::BeyondNormal:
        return QStringLiteral("OT");
    case HoursKind::Sunday:
        return QStringLiteral("SUN");
    case HoursKind::PublicHoliday:
        return QStringLiteral("PH");
    case HoursKind::None:
        break;
    }
    return QStringLiteral("NO");
}

std::optional<HoursKind> hoursKindFromWord(const QString& word)
{
    const QString w = word.trimmed().toUpper();
    if (w == u"OT")
        return HoursKind::BeyondNormal;
    if (w == u"SUN")
        return HoursKind::Sunday;
    if (w == u"PH")
        return HoursKind::PublicHoliday;
    if (w == u"NO" || w == u"NONE")
        return HoursKind::None;
    return std::nullopt;
}

HoursKind HoursKinds::of(const QString& fieldCode, const QString& fieldCategory) const
{
    const QString code = fieldCode.trimmed().toUpper();
    if (const auto it = m_set.find(code); it != m_set.end())
        return it->second;
    if (fieldCategory.trimmed().compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0)
        return HoursKind::BeyondNormal;
    if (code == u"SUN")
        return HoursKind::Sunday;
    return HoursKind::None;
}

bool HoursKinds::anySetTo(HoursKind kind) const
{
    for (const auto& [code, k] : m_set)
        if (k == kind)
            return true;
    // The defaults: overtime fields and "SUN", unless set otherwise.
    if (kind == HoursKind::Sunday)
        return m_set.find(QStringLiteral("SUN")) == m_set.end();
    return kind == HoursKind::BeyondNormal;
}

PayslipMailSettings PayslipSettingsRepository::mailSettings()
{
    auto q = m_db.query(QStringLiteral("select Attach, PwdRule, SecretsKey from tblPayslipSet order by Id"));
    q.exec();
    PayslipMailSettings s;
    if (q.next()) {
        s.attachment = attachmentFromWord(q.text(QStringLiteral("Attach"))).value_or(MailAttachment::Pdf);
        s.rule = ruleFromWord(q.text(QStringLiteral("PwdRule"))).value_or(PasswordRule::None);
        s.secretsKey = q.text(QStringLiteral("SecretsKey")).trimmed();
    }
    return s;
}

PayslipMailSettings PayslipSettingsRepository::saveMailSettings(PayslipMailSettings s)
{
    db::Transaction tx(m_db);
    auto q = m_db.query(QStringLiteral("select Id, SecretsKey from tblPayslipSet order by Id") + m_db.forUpdate());
    q.exec();
    const bool have = q.next();
    const qint64 id = have ? q.integer64(QStringLiteral("Id")) : 0;
    const QString storedKey = have ? q.text(QStringLiteral("SecretsKey")).trimmed() : QString();
    // The key never changes once made: the secrets kept under it stay found.
    s.secretsKey = !storedKey.isEmpty() ? storedKey
                                         : QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (have)
        m_db.exec(QStringLiteral("update tblPayslipSet set Attach = ?, PwdRule = ?, SecretsKey = ? where Id = ?"),
                  {attachmentWord(s.attachment), ruleWord(s.rule), s.secretsKey, id});
    else
        m_db.exec(QStringLiteral("insert into tblPayslipSet (Attach, PwdRule, SecretsKey) values (?, ?, ?)"),
                  {attachmentWord(s.attachment), ruleWord(s.rule), s.secretsKey});
    tx.commit();
    return s;
}

HoursKinds PayslipSettingsRepository::hoursKinds()
{
    auto q = m_db.query(QStringLiteral("select FieldCode, HrsKind from tblPayslipHrs order by FieldCode"));
    q.exec();
    std::map<QString, HoursKind> set;
    while (q.next())
        if (const auto k = hoursKindFromWord(q.text(QStringLiteral("HrsKind"))))
            set[q.text(QStringLiteral("FieldCode")).trimmed().toUpper()] = *k;
    return HoursKinds(std::move(set));
}

void PayslipSettingsRepository::setHoursKind(const QString& fieldCode, HoursKind kind)
{
    const QString code = fieldCode.trimmed().toUpper();
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from tblPayslipHrs where FieldCode = ?"), {code});
    m_db.exec(QStringLiteral("insert into tblPayslipHrs (FieldCode, HrsKind) values (?, ?)"), {code, hoursKindWord(kind)});
    tx.commit();
}

}  // namespace lark::reports::payslip
