#include "shell/Login.h"

#include "core/Prompter.h"

namespace lark::shell {

bool companyHasUsers(db::Database& pay)
{
    return pay.scalar(QStringLiteral("select count(*) from tblUsers")).toInt() > 0;
}

std::optional<UserRights> OpenAuthenticator::logIn(db::Database& pay)
{
    if (!companyHasUsers(pay))
        return UserRights::administrator();
    prompter().error(QStringLiteral("This company has users, and this program has no log-in to check them."));
    return std::nullopt;
}

}  // namespace lark::shell
