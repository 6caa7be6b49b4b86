#pragma once
// What the record repositories throw when a row cannot be written as it
// stands: the message is the one the window shows, and nothing has been
// written when it is thrown.

#include <QString>

#include <stdexcept>

namespace lark::records {

class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A termination date earlier than the engagement date.
class EInvalidDOTs : public RecordError {
public:
    using RecordError::RecordError;
};

// What the logged-in user may not see or change (the salary and the
// direct-credit restrictions of the user's role).
struct AccessRights {
    bool salaryRestricted = false;
    bool directCreditRestricted = false;
};

}  // namespace lark::records
