#include "fingerprint/fpmatch.h"

extern "C" {

int FL_Init(void) { return 0; }
int FL_CheckFinger(void) { return 0; }
void FL_ManTemplates(const char*, const char*) {}
void FL_Identify(char*, int, int, int*, char*) {}
int FL_IdentifyFromMem(void*, void*, void*, void*, void*, void*, void*, void*) { return 0; }
int FL_IdentifyFromAll(void*, void*, void*, void*, void*) { return 0; }
int FL_LoadAllTemplates(void*, void*, void*, void*, void*) { return 0; }
int FL_GetSerial(void*, void*, void*) { return 0; }

}
