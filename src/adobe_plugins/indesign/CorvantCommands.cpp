/*
 * Defines the request texts the header declares: a kind and its argument joined by "=", a dynamic
 * begin's tool and attribute joined by ",", and "Abort" for dynamic ends.
 */
#include "CorvantCommands.h"

const CFStringRef kCorvantCommandSeparatorCF = CFSTR("=");
const CFStringRef kCorvantCommandParamSeparatorCF = CFSTR(",");
const CFStringRef kCorvantCommandKindMenuCF = CFSTR("Menu");
const CFStringRef kCorvantCommandKindToolCF = CFSTR("Tool");
const CFStringRef kCorvantCommandKindDynBeginCF = CFSTR("DynamicBegin");
const CFStringRef kCorvantCommandKindDynChangeCF = CFSTR("DynamicChange");
const CFStringRef kCorvantCommandKindDynEndCF = CFSTR("DynamicEnd");
const CFStringRef kCorvantDynCmdEndAbortCF = CFSTR("Abort");
