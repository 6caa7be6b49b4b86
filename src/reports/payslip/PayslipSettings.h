#pragma once
// The company's own payslip settings, kept in its database (the payslip
// module's tables):
//  - how payslips go by e-mail (tblPayslipSet, one row): a PDF or the grey
//    picture of the page, and the password that protects the PDF;
//  - which kind of hours each pay field counts on the payslip
//    (tblPayslipHrs): hours beyond the normal, Sunday hours, public-holiday
//    hours, or none.
// Throws DbError when the database fails.

#include "database/Database.h"

#include <QString>

#include <map>
#include <optional>

namespace lark::reports::payslip {

enum class MailAttachment { Pdf, Picture };

// What opens a protected payslip.
enum class PasswordRule {
    None,      // the PDF is not protected
    IdCard,    // the employee's identity card number (tblEmp.IDno), as stored, trimmed
    Kept,      // a password kept for him in the user's secret store
};

struct PayslipMailSettings {
    MailAttachment attachment = MailAttachment::Pdf;
    PasswordRule rule = PasswordRule::None;
    // Names the company's secrets in the secret store ("payslip/<key>/<emp>");
    // made once, at random, the first time the settings are saved.
    QString secretsKey;

    bool operator==(const PayslipMailSettings&) const = default;
};

// The stored words: "PDF"/"JPEG", "NONE"/"ID"/"KEPT".
QString attachmentWord(MailAttachment a);
QString ruleWord(PasswordRule r);
std::optional<MailAttachment> attachmentFromWord(const QString& word);
std::optional<PasswordRule> ruleFromWord(const QString& word);
// How the rule reads in the window and in messages.
QString ruleCaption(PasswordRule r);

// The kind of hours a pay field's units count as on the payslip.
enum class HoursKind {
    None,           // not hours of the payslip's hour lines
    BeyondNormal,   // overtime beyond the normal daily or weekly hours
    Sunday,
    PublicHoliday,
};
QString hoursKindWord(HoursKind k);  // "OT", "SUN", "PH", "NO"
std::optional<HoursKind> hoursKindFromWord(const QString& word);

// The kinds the company set, and the defaults for the others: fields of the
// overtime category ("OT") count beyond the normal hours, the field "SUN"
// (Sunday Work) as Sunday hours, every other field as none.
class HoursKinds {
public:
    HoursKinds() = default;
    explicit HoursKinds(std::map<QString, HoursKind> set) : m_set(std::move(set)) {}
    HoursKind of(const QString& fieldCode, const QString& fieldCategory) const;
    // Whether any field (set or by default) counts as `kind`.
    bool anySetTo(HoursKind kind) const;
    const std::map<QString, HoursKind>& set() const { return m_set; }

private:
    std::map<QString, HoursKind> m_set;  // field code (upper case) -> kind
};

class PayslipSettingsRepository {
public:
    explicit PayslipSettingsRepository(db::Database& db) : m_db(db) {}

    // The stored settings; the defaults (PDF, unprotected, no key yet) when
    // none are stored or a stored word is not known.
    PayslipMailSettings mailSettings();
    // Stores them, making the secrets key when there is none yet; returns
    // what was stored.
    PayslipMailSettings saveMailSettings(PayslipMailSettings s);

    HoursKinds hoursKinds();
    // Sets the kind of one field (upper case); None keeps a row that says
    // so (a field of the overtime category that is not overtime).
    void setHoursKind(const QString& fieldCode, HoursKind kind);

private:
    db::Database& m_db;
};

}  // namespace lark::reports::payslip
