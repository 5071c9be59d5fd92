// The image editor's document view in the real host process: its state lines, the input it took,
// its commands (a title without "@", the host's zoom-with-scroll-wheel preference file) and the
// action-control suite's get, asked by the probe plug-in.

#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"

#include <standin/graphics.h>
#include <standin/process/socket.h>
#include <standin/toolkit/remote.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using standin::events::KeyInput;
using standin::events::MouseInput;
using suitehost::testing::HostProcess;

// The document's content spans global x 100 to 900 and y 120 to 720; the scroll bars are 15 thick.
constexpr Point kInDocument {300, 400};
// Points are QuickDraw {v, h}, so events log them back as "h,v". This is the middle of the
// horizontal thumb at the left end of its track. The range 0..770 is 800 less the 15-pixel
// vertical bar less the 15-pixel thumb; the vertical 0..570 is 600 less 15 less 15.
constexpr Point kHorizontalThumb {712, 107};

// Each test gets a fresh host process. host is declared after env, so env's folders exist by the
// time Start runs.
class DocumentViewTest : public ::testing::Test {
protected:
    // The profile picks which application the host plays: "image-editor" by default, "consumer"
    // for the other edition.
    std::unique_ptr<HostProcess> Start(const std::string& profile = "image-editor")
    {
        return std::make_unique<HostProcess>(env.system_root().string() + "/Applications",
            std::vector<std::string> {PROBE_BUNDLE}, std::vector<std::string> {}, profile);
    }
    void Mouse(EventKind kind, Point where, UInt32 clicks = 1)
    {
        // An ASSERT inside a helper returns only from the helper, so a failed input lets the test
        // go on to its later checks.
        ASSERT_EQ(host->Input(MouseInput {kind, where, 0, 1, clicks}), noErr);
    }
    void Click(Point where, UInt32 clicks = 1)
    {
        Mouse(kEventMouseDown, where, clicks);
        Mouse(kEventMouseUp, where, clicks);
    }
    void Wheel(Point where, UInt16 axis, SInt32 delta)
    {
        ASSERT_EQ(host->Input(MouseInput {kEventMouseWheelMoved, where, 0, 0, 0, axis, delta}), noErr);
    }
    void Key(UInt32 keyCode, char character, UInt32 modifiers = 0)
    {
        ASSERT_EQ(host->Input(KeyInput {kEventRawKeyDown, keyCode, character, modifiers}), noErr);
        ASSERT_EQ(host->Input(KeyInput {kEventRawKeyUp, keyCode, character, modifiers}), noErr);
    }
    // Reads prefix0, prefix1 and so on, stopping at the first missing index; a gap hides every
    // later line.
    std::vector<std::string> Lines(const std::string& prefix)
    {
        auto state = host->State();
        std::vector<std::string> lines;
        for (int i = 0; state.count(prefix + std::to_string(i)); ++i)
            lines.push_back(state[prefix + std::to_string(i)]);
        return lines;
    }
    std::string LastAlert()
    {
        const auto alerts = Lines("alert.");
        return alerts.empty() ? "<none>" : alerts.back();
    }
    fs::path Preferences() const { return env.home() / "Library" / "Preferences"; }
    // A picture of the document window, taken by the host as a demo's WindowControl asks for it.
    CGImageRef DocumentPicture(const std::string& name)
    {
        const fs::path folder = env.root() / name;
        fs::create_directories(folder);
        // Asks the host over its process channel to snapshot into the folder and waits up to 10 s
        // for the reply. It returns the first PNG whose name starts with "Untitled-1", or null on
        // any failure; the caller releases the image.
        auto channel = standin::ProcessChannel::Open(host->pid());
        if (!channel)
            return nullptr;
        standin::Frame request;
        request.kind = standin::toolkit::kSnapshotFrame;
        const std::string path = folder.string();
        request.payload.assign(path.begin(), path.end());
        if (!channel->Send(request) || !channel->Receive(standin::Clock::Now() + 10.0))
            return nullptr;
        for (const auto& file : fs::directory_iterator(folder))
            if (file.path().filename().string().rfind("Untitled-1", 0) == 0)
                return standin::graphics::LoadPNGFile(file.path().c_str());
        return nullptr;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The whole file as bytes, or empty when it cannot be opened.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<HostProcess> host = Start();
};

TEST_F(DocumentViewTest, StateShowsTheDocumentAndTheInputItTook)
{
    auto state = host->State();
    EXPECT_EQ(state["document.0.title"], "Untitled-1 @ 100%");
    EXPECT_EQ(state["document.0.zoom"], "100");
    // One pixel of thumb travel is one unit: the track less the square thumb.
    EXPECT_EQ(state["document.0.scroll.horizontal"], "0|0..770");
    EXPECT_EQ(state["document.0.scroll.vertical"], "0|0..570");
    EXPECT_EQ(state["document.zoomwheel"], "off");
    EXPECT_EQ(state.count("event.0"), 0u);

    // Axis 1 with delta -1 scrolls the view down by one unit, without the command key.
    Wheel(kInDocument, 1, -1);
    EXPECT_EQ(host->WaitForState("document.0.scroll.vertical", "1|0..570"), "1|0..570");
    Mouse(kEventMouseDown, kHorizontalThumb);
    // Dragging the thumb 10 pixels to the right moves the horizontal scroll by 10 units.
    Mouse(kEventMouseDragged, Point {712, 117});
    Mouse(kEventMouseUp, Point {712, 117});
    EXPECT_EQ(host->WaitForState("document.0.scroll.horizontal", "10|0..770"), "10|0..770");
    // Key code 24 with "=" and cmdKey (256) zooms in, from 100 to 200.
    Key(24, '=', cmdKey);
    EXPECT_EQ(host->WaitForState("document.0.zoom", "200"), "200");
    EXPECT_EQ(host->State()["document.0.title"], "Untitled-1 @ 200%");
    // What a plug-in posts carries its marker.
    EXPECT_EQ(host->Command("call Probe|Marked Click"), "ok");
    // The probe's click makes a down and an up, so the up is event.6, the seventh line: wheel, the
    // three drag lines, the key, then the down and the up. The key gives one line for its down/up
    // pair.
    EXPECT_EQ(host->WaitForState("event.6", "up 400,300 TrLe"), "up 400,300 TrLe");
    EXPECT_EQ(Lines("event."), (std::vector<std::string> {"wheel 400,300 axis 1 delta -1 mods 0", "down 107,712",
                                   "dragged 117,712", "up 117,712", "key = mods 256", "down 400,300 TrLe",
                                   "up 400,300 TrLe"}));
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(DocumentViewTest, TheDocumentWindowDrawsItsPictureWhereTheScrollBarsPutIt)
{
    CGImageRef before = DocumentPicture("before");
    ASSERT_NE(before, nullptr);
    // The picture fills the document area but the margin, which shows the host's grey.
    const UInt32 margin = standin::graphics::PixelAt(before, 5, 300) & 0xFFFFFF;
    EXPECT_NE(margin, standin::graphics::PixelAt(before, 300, 300) & 0xFFFFFF);
    Wheel(kInDocument, 1, -2);
    EXPECT_EQ(host->WaitForState("document.0.scroll.vertical", "2|0..570"), "2|0..570");
    CGImageRef after = DocumentPicture("after");
    ASSERT_NE(after, nullptr);
    // Two units down: the picture moved up by 32 pixels, and only that.
    int moved = 0;
    int kept = 0;
    // Samples every 7th row and 11th column. moved counts pixels that changed. kept demands that
    // every sample equal the old pixel 32 rows lower, so one wheel unit is 16 pixels here.
    for (std::size_t y = 100; y < 500; y += 7)
        for (std::size_t x = 20; x < 760; x += 11) {
            const UInt32 now = standin::graphics::PixelAt(after, x, y);
            moved += now != standin::graphics::PixelAt(before, x, y);
            kept += now == standin::graphics::PixelAt(before, x, y + 32);
        }
    EXPECT_GT(moved, 0);
    // Ceiling division gives the sample counts: rows 100..499 in steps of 7 are 406 / 7 = 58, and
    // columns 20..759 in steps of 11 are 750 / 11 = 68, so 3944 samples.
    const int samples = ((500 - 100 + 6) / 7) * ((760 - 20 + 10) / 11);
    EXPECT_EQ(kept, samples);
    CGImageRelease(before);
    CGImageRelease(after);
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(DocumentViewTest, TitleWithoutAtAndBack)
{
    const std::pair<std::string, std::string> cases[] {
        {"document-title without-at", "Untitled-1 (100%)"},
        {"document-title with-at", "Untitled-1 @ 100%"},
    };
    for (const auto& [command, title] : cases) {
        EXPECT_EQ(host->Command(command), "ok");
        EXPECT_EQ(host->State()["document.0.title"], title) << command;
    }
    // An unknown argument gets an error and leaves the title as it was.
    EXPECT_EQ(host->Command("document-title at"), "error document-title needs with-at or without-at");
    // Without "@" the zoom keys still zoom and the title follows.
    EXPECT_EQ(host->Command("document-title without-at"), "ok");
    Key(27, '-', cmdKey);
    // Key code 27 with "-" and cmdKey zooms out from 100 to 66.67, which the title shows rounded
    // to 66.7.
    EXPECT_EQ(host->WaitForState("document.0.title", "Untitled-1 (66.7%)"), "Untitled-1 (66.7%)");
}

TEST_F(DocumentViewTest, FocusFollowsAClickIntoAField)
{
    auto state = host->State();
    EXPECT_EQ(state["focus.keyboard"], "");
    ASSERT_EQ(host->Command("select-tool paintbrushTool"), "ok");
    // The paintbrush's opacity field, the bar's second control.
    Click(Point {27, 161});
    // Keyboard focus is given as the window and the control index, 1 being the second control.
    EXPECT_EQ(host->WaitForState("focus.keyboard", "Options|1"), "Options|1");
    EXPECT_EQ(host->State()["focus.user"], "Options");
}

TEST_F(DocumentViewTest, WheelPreferenceModesWriteTheHostsFile)
{
    const fs::path file = Preferences() / "Adobe Photoshop CS2 Settings" / "Adobe Photoshop CS2 Prefs.psp";
    const std::string key = "zoomWithScrollWheelbool";
    struct Case {
        const char* mode;
        const char* zoomwheel;
        bool exists;
        std::string::size_type keyAt; // npos: no key
        std::string after;            // the bytes after the key
    };
    // The key sits at byte 26, after the "8BPF" signature. The byte after it is the value (1 or
    // 0), followed by the next key. The "off" bytes need an explicit length of 18 because they
    // start with a NUL that would otherwise end the string. A missing key, a key at the end with
    // no value byte, and a missing file all read as off.
    const Case cases[] {
        {"on", "on", true, 26, std::string("\x01showToolTipsbool\x01")},
        {"off", "off", true, 26, std::string("\0showToolTipsbool\x01", 18)},
        {"key-missing", "off", true, std::string::npos, ""},
        {"key-at-end", "off", true, 26, ""},
        {"no-file", "off", false, std::string::npos, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host->Command(std::string("wheel-preference ") + c.mode), "ok") << c.mode;
        EXPECT_EQ(host->State()["document.zoomwheel"], c.zoomwheel) << c.mode;
        ASSERT_EQ(fs::exists(file), c.exists) << c.mode;
        if (!c.exists)
            continue;
        const std::string bytes = Read(file);
        EXPECT_EQ(bytes.substr(0, 4), "8BPF") << c.mode;
        EXPECT_EQ(bytes.find(key), c.keyAt) << c.mode;
        if (c.keyAt != std::string::npos) {
            EXPECT_EQ(bytes.substr(c.keyAt + key.size()), c.after) << c.mode;
        }
    }
    // None of the writes leaves a ".tmp" file behind.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // A file where the settings folder belongs: the host cannot write its preferences and says so.
    fs::remove_all(file.parent_path());
    // A plain file where the settings folder belongs makes the next write fail.
    std::ofstream(file.parent_path()) << "not a folder";
    EXPECT_EQ(host->Command("wheel-preference off"), "error the preferences file could not be written");
    // The blocking file is removed so the later writes succeed.
    fs::remove(file.parent_path());
    EXPECT_EQ(host->Command("wheel-preference maybe"),
        "error wheel-preference needs on, off, key-missing, key-at-end or no-file");
    // The host follows its setting: on, the wheel zooms (delta -1 out); off, it scrolls.
    EXPECT_EQ(host->Command("wheel-preference on"), "ok");
    Wheel(kInDocument, 1, -1);
    // With the setting on, one wheel step out zooms from 100 to 66.67 instead of scrolling.
    EXPECT_EQ(host->WaitForState("document.0.zoom", "66.67"), "66.67");
    EXPECT_EQ(host->Command("wheel-preference off"), "ok");
    Wheel(kInDocument, 1, -1);
    EXPECT_EQ(host->WaitForState("document.0.scroll.vertical", "1|0..570"), "1|0..570");
    // Scrolling with the setting off leaves the zoom as it was.
    EXPECT_EQ(host->State()["document.0.zoom"], "66.67");
}

TEST_F(DocumentViewTest, GetOnTheTargetBrushAnswersItsProperties)
{
    EXPECT_EQ(host->Command("call Probe|Brush"), "ok");
    EXPECT_EQ(LastAlert(), "probe brush masterDiameter #Pxl 13; hardness #Prc 100; spacing #Prc 25; angle #Ang 0; "
                           "roundness #Prc 100");
    // The user types 42 into the brush panel's diameter field.
    Click(Point {30, 100});
    // The first click opens the brush panel and is logged as windowlog.0.
    ASSERT_EQ(host->WaitForState("windowlog.0", "panel shown"), "panel shown");
    Click(Point {70, 230});
    // A single click and then a double click on the diameter field select its text. Forward delete
    // (key code 117) clears it, 4 and 2 are typed, and Return (36) commits the value.
    Click(Point {70, 230}, 2);
    Key(117, 0x7F);
    Key(21, '4');
    Key(19, '2');
    Key(36, '\r');
    ASSERT_EQ(host->WaitForState("brush.masterDiameter", "#Pxl 42"), "#Pxl 42");
    EXPECT_EQ(host->Command("call Probe|Brush"), "ok");
    EXPECT_EQ(LastAlert(), "probe brush masterDiameter #Pxl 42; hardness #Prc 100; spacing #Prc 25; angle #Ang 0; "
                           "roundness #Prc 100");
    EXPECT_EQ(host->Command("call Probe|Version"), "ok");
    // The image-editor profile answers version 9.0; the consumer profile answers 4.0.
    EXPECT_EQ(LastAlert(), "probe version 9.0");
}

TEST_F(DocumentViewTest, ConsumerEditionHasItsOwnVersionAndPreferencesFile)
{
    // Its plug-ins live one folder down, in "Plug-Ins/Trelvo/".
    const fs::path folder = env.system_root() / "Applications" / "Adobe Photoshop Elements 4.0" / "Plug-Ins" / "Trelvo";
    fs::create_directories(folder);
    // The probe is copied into the edition's own plug-in folder, and the new host is given no
    // plug-in list, so it must find the probe by scanning.
    fs::copy(PROBE_BUNDLE, folder / "Probe.plugin", fs::copy_options::recursive);
    // The new host is built before the assignment destroys the default one, so both exist for a
    // moment.
    host = std::make_unique<HostProcess>(env.system_root().string() + "/Applications", std::vector<std::string> {},
        std::vector<std::string> {}, "consumer");
    EXPECT_NE(host->State()["plugin.0"].find("/Plug-Ins/Trelvo/Probe.plugin loaded"), std::string::npos);
    EXPECT_EQ(host->Command("call Probe|Version"), "ok");
    EXPECT_EQ(LastAlert(), "probe version 4.0");
    EXPECT_EQ(host->State()["document.0.title"], "Untitled-1 @ 100%");
    EXPECT_EQ(host->Command("wheel-preference on"), "ok");
    const std::string bytes
        = Read(Preferences() / "Adobe Photoshop Elements 4 Settings" / "Adobe Photoshop Elements 4 Prefs.psp");
    // The key is at byte 26 here too, and its value byte is 1 for on.
    EXPECT_EQ(bytes.substr(26, 24), "zoomWithScrollWheelbool\x01");
    // The consumer edition writes only its own settings folder, never the other edition's.
    EXPECT_FALSE(fs::exists(Preferences() / "Adobe Photoshop CS2 Settings"));
    EXPECT_EQ(host->Command("call Probe|Brush"), "ok");
    // Only the diameter, the first 34 characters, is compared.
    EXPECT_EQ(LastAlert().substr(0, 34), "probe brush masterDiameter #Pxl 13");
}

}
