#pragma once
// The binary contract between larkmain and an add-in library (lkafs5.so, ...).
//
// Every add-in exports, with C linkage:
//   larkAddinContractVersion  the contract it was built to (kLarkAddinContract);
//                             the host calls nothing else when it differs
//   callAddin(owner, text)    text: the company's connection text,
//                             "ODBC DSN=" + data source name
//   callAddinDAO(owner, path, unused)
//                             path: the company's database file in double quotes
//
// Texts are zero-terminated UTF-8 owned by the host; the add-in only reads
// them during the call. Nothing is returned, no C++ exception leaves an
// entry point, and when an entry point returns the add-in has nothing left
// alive (windows, connections, timers), so the host can unload it.
//
// The owner is the host's LarkAddinOwner: the window the add-in's window is
// modal over, and the prompter its messages go through. Host and add-ins are
// built by one build of the suite, with one compiler and one Qt.

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever the meaning of an entry point or of LarkAddinOwner changes.
#define LARK_ADDIN_CONTRACT 1

struct LarkAddinOwner {
    int contract;    // LARK_ADDIN_CONTRACT of the host
    void* window;    // QWidget* of the host's main window; may be null
    void* prompter;  // lark::Prompter* the add-in shows its messages through; may be null
};

typedef int (*LarkAddinContractFn)(void);
typedef void (*LarkCallAddinFn)(const struct LarkAddinOwner* owner, const char* connectionText);
typedef void (*LarkCallAddinDaoFn)(const struct LarkAddinOwner* owner, const char* databasePath, const char* unused);

#ifdef __cplusplus
}
#endif

// The names the host resolves.
#define LARK_ADDIN_CONTRACT_SYMBOL "larkAddinContractVersion"
#define LARK_ADDIN_CALL_SYMBOL "callAddin"
#define LARK_ADDIN_CALL_DAO_SYMBOL "callAddinDAO"

// Exports the three entry points of an add-in whose work is
// `run(const lark::addins::AddinCall&)` (see AddinFrame.h).
#define LARK_EXPORT_ADDIN(run)                                                                              \
    extern "C" __attribute__((visibility("default"))) int larkAddinContractVersion(void)                   \
    {                                                                                                       \
        return LARK_ADDIN_CONTRACT;                                                                         \
    }                                                                                                       \
    extern "C" __attribute__((visibility("default"))) void callAddin(const struct LarkAddinOwner* owner,   \
                                                                     const char* connectionText)           \
    {                                                                                                       \
        lark::addins::runAddin(owner, lark::addins::AddinPath::Connection, connectionText, run);            \
    }                                                                                                       \
    extern "C" __attribute__((visibility("default"))) void callAddinDAO(                                   \
        const struct LarkAddinOwner* owner, const char* databasePath, const char* /*unused*/)               \
    {                                                                                                       \
        lark::addins::runAddin(owner, lark::addins::AddinPath::DatabaseFile, databasePath, run);            \
    }
