// Until the command unit joins the plug-in: every request is answered 0 (nothing done).
#include "TrelvoPlugIn.h"

int WPICallback(unsigned char*) { return 0; }
