#pragma once
// The failures the suite reports to its user, under one base. message() is
// the text the user is shown; what() the same in UTF-8.
//
//   Error            any failure told to the user
//   ├ db::DbError     the database could not do what was asked (database/)
//   ├ ValidationError input that cannot be taken as it stands; nothing written
//   ├ FileError       a file that cannot be read or written
//   └ RefusalError    an action refused in the state things are in
//
// Overflow in a computation is not an error of these kinds: Money throws
// std::overflow_error, a fault of the program, not of the data.

#include <QString>

#include <stdexcept>
#include <string>

namespace lark {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    explicit Error(const std::string& message) : Error(QString::fromStdString(message)) {}
    explicit Error(const char* message) : Error(QString::fromUtf8(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class ValidationError : public Error {
public:
    using Error::Error;
};

class FileError : public Error {
public:
    using Error::Error;
};

class RefusalError : public Error {
public:
    using Error::Error;
};

// The user's text of any exception: message() of ours, what() of others.
inline QString errorText(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Error*>(&e))
        return ours->message();
    return QString::fromUtf8(e.what());
}

}  // namespace lark
