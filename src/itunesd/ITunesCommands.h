#pragma once
// The media-player helper's command parser: the command protocol's requests ("kind=argument")
// turned into volume steps and value-adjustment sessions.

#include <standin/cf.h>

extern const CFStringRef kCorvantCmdSeparatorCF;
extern const CFStringRef kCorvantCmdKindDynBeginCF;
extern const CFStringRef kCorvantCmdKindDynChangeCF;
extern const CFStringRef kCorvantCmdKindDynEndCF;
extern const CFStringRef kCorvantDynCmdEndAbortCF;
extern const CFStringRef kCorvantCommandKindToolCF;
extern const CFStringRef kCorvantCmdParamSeparatorCF;
extern const CFStringRef kCorvantCmdITunesVolIncrCF;
extern const CFStringRef kCorvantCmdITunesVolDecrCF;

// The result code for the reply: 0 done (also for kinds not acted on and for bytes that are not
// UTF-8), 2 not decodable, 4 failed, -1 a volume step whose script failed.
int WPICallback(unsigned char* request);
