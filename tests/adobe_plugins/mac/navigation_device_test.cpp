// Device navigation in an image-editor process of its own against a real, separate TrelvoHelper.

#include "device_probe.h"

namespace {

using NavigationDevice = DeviceProbe;

TEST_F(NavigationDevice, TheImageEditorRegistersAndAPanRecordMovesTheDocument)
{
    const auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=8BIM"), std::string::npos) << clients[0];
    // Pan down with y 1920 reaches the plug-in as 120: 120² / 7200 = 2 units, by a thumb drag.
    Inject({"15", "1", "0", "1920", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 0 2");
    Inject({"17", "1", "1920", "0", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 2 2");
    // A ring step while the value adjustment is off reaches nothing.
    Inject({"11", "3", "0", "0", "0", "0"});
    Inject({"14", "1", "0", "1920", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 2 0");
    Inject({"14", "0", "0", "0", "0", "0"});
}

}
