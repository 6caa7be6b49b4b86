#pragma once
// fpmatch: fingerprint enrolment and identification for the log-in.
//
// This build carries no reader driver: every entry point returns at once
// and touches nothing. FL_Init returns 0 ("no reader"), which tells the
// callers that no fingerprint can be checked.

#ifdef __cplusplus
extern "C" {
#endif

#define FPMATCH_EXPORT __attribute__((visibility("default")))

// Greater than 0 when a reader is ready.
FPMATCH_EXPORT int FL_Init(void);
FPMATCH_EXPORT int FL_CheckFinger(void);
// Enrols or manages the template named by the two texts.
FPMATCH_EXPORT void FL_ManTemplates(const char* name, const char* other);
// Identifies the person against the template `name`; the caller sets
// *result to 0 first: 0 or more afterwards means identified.
FPMATCH_EXPORT void FL_Identify(char* name, int tries, int timeoutMs, int* result, char* message);
FPMATCH_EXPORT int FL_IdentifyFromMem(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8);
FPMATCH_EXPORT int FL_IdentifyFromAll(void* a1, void* a2, void* a3, void* a4, void* a5);
FPMATCH_EXPORT int FL_LoadAllTemplates(void* a1, void* a2, void* a3, void* a4, void* a5);
FPMATCH_EXPORT int FL_GetSerial(void* a1, void* a2, void* a3);

#ifdef __cplusplus
}
#endif
