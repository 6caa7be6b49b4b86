#pragma once
// How the program logs a user in. The main window asks the installed
// Authenticator; the log-in dialog supplies one. Without users in tblUsers
// nobody is asked: the user is the administrator.

#include "database/Database.h"
#include "shell/Session.h"

#include <optional>

namespace lark::shell {

class Authenticator {
public:
    virtual ~Authenticator() = default;
    // The rights of the user who logged in, or nothing when the log-in did
    // not succeed (refused or cancelled).
    virtual std::optional<UserRights> logIn(db::Database& pay) = 0;
};

// True when the company has users, so a log-in is needed.
bool companyHasUsers(db::Database& pay);

// The Authenticator of a build without the log-in dialog: lets everyone in
// as administrator when the company has no users, and refuses otherwise.
class OpenAuthenticator : public Authenticator {
public:
    std::optional<UserRights> logIn(db::Database& pay) override;
};

}  // namespace lark::shell
