// A stand-in add-in for the host's tests, built in several forms (FAKE_KIND):
// 1 a well-made add-in that counts the employee types of the company it is
// given; 2 one whose work throws with a password in its message; 3 one
// without callAddinDAO; 4 one built to another contract version.
#include "addins/common/AddinFrame.h"
#include "core/Prompter.h"

#include <stdexcept>

namespace {

[[maybe_unused]] int g_calls = 0;  // starts again at 0 each time the library is loaded

[[maybe_unused]] void work(const lark::addins::AddinCall& call)
{
#if FAKE_KIND == 2
    throw std::runtime_error("cannot reach host=db.example password=hunter2 for " + call.connectionText.toStdString());
#else
    const int types = call.db.scalar(QStringLiteral("select count(*) from tblEmpType")).toInt();
    lark::prompter().information(QStringLiteral("call %1: %2 employee types").arg(++g_calls).arg(types));
#endif
}

}  // namespace

#if FAKE_KIND == 1 || FAKE_KIND == 2
LARK_EXPORT_ADDIN(work)
#elif FAKE_KIND == 3
extern "C" __attribute__((visibility("default"))) int larkAddinContractVersion(void) { return LARK_ADDIN_CONTRACT; }
extern "C" __attribute__((visibility("default"))) void callAddin(const LarkAddinOwner* owner, const char* text)
{
    lark::addins::runAddin(owner, lark::addins::AddinPath::Connection, text, work);
}
#elif FAKE_KIND == 4
extern "C" __attribute__((visibility("default"))) int larkAddinContractVersion(void) { return LARK_ADDIN_CONTRACT + 1; }
extern "C" __attribute__((visibility("default"))) void callAddin(const LarkAddinOwner* owner, const char* text)
{
    lark::addins::runAddin(owner, lark::addins::AddinPath::Connection, text, work);
}
#endif
