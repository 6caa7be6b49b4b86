#pragma once
// What the record repositories throw when a row cannot be written as it
// stands: the message is the one the window shows, and nothing has been
// written when it is thrown.

#include "core/Errors.h"

#include <QString>

namespace lark::records {

class RecordError : public ValidationError {
public:
    explicit RecordError(const QString& message) : ValidationError(message) {}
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
