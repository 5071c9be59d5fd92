#pragma once

namespace standin::notification {

// Makes the shown alerts readable and dismissable over this process's socket (once).
void ServeOverProcessSocket();

}
