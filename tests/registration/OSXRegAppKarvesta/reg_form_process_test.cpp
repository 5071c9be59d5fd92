// The form as a real process from the install tree, driven over its process socket as a person
// at the screen would.

#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>
#include <testsupport/wait.h>
#include <trelvo_helper/child_process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using trelvo_helper::testing::ChildProcess;

namespace {

constexpr const char* kName = "OSXRegAppKarvesta";
// The window's content origin on the screen plus the tab view's place in it (the nib).
constexpr int kLeft = 200 + 10;
constexpr int kTop = 120 + 10;

class Form {
public:
    explicit Form(const fs::path& tree) : mTree(tree)
    {
        mProcess = std::make_unique<ChildProcess>(
            std::vector<std::string> { (tree / REG_INSTALL_DIR / "Contents/MacOS/OSXRegAppKarvesta").string() },
            std::vector<std::string> {}, true);
        mStarted = trelvo::test::WaitUntil([] { return standin::FindProcessNamed(kName).has_value(); });
    }

    bool started() const { return mStarted; }

    // WindowControl's exit status and output.
    std::pair<int, std::string> Control(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv { (mTree / "Applications/Stand-ins/WindowControl").string(), kName };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess control(argv);
        std::string output;
        while (auto line = control.ReadLine())
            output += *line + "\n";
        return { control.Wait(false), output };
    }

    // A click at a point of the tab view.
    bool Click(int x, int y)
    {
        const std::string point = std::to_string(kLeft + x) + "," + std::to_string(kTop + y);
        return Control({ "press", std::to_string(kLeft + x), std::to_string(kTop + y), "up:" + point }).first == 0;
    }

    bool Type(const std::string& text) { return Control({ "type", text }).first == 0; }

    // Clicks the field and types into it.
    bool Fill(int x, int y, const std::string& text) { return Click(x, y) && Type(text); }

    // The form's output lines until one holds `text`.
    bool SaysSoon(const std::string& text)
    {
        while (auto line = mProcess->ReadLine(20.0)) {
            mOutput += *line + "\n";
            if (line->find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Quits unregistered: the quit question is answered "Remind me in 14 days", and the reminder
    // it writes is taken away again so that the next run opens the form.
    int Quit()
    {
        EXPECT_EQ(Control({ "alert", "-1" }).first, 0);
        ChildProcess quit({ (mTree / "Applications/Stand-ins/QuitApplication").string(), kName });
        EXPECT_EQ(quit.Wait(false), 0);
        const int status = mProcess->Wait(false);
        fs::remove(fs::path(std::getenv("HOME")) / "Library/Preferences/loginwindow.plist");
        return status;
    }

    const std::string& output() const { return mOutput; }

private:
    fs::path mTree;
    std::unique_ptr<ChildProcess> mProcess;
    bool mStarted = false;
    std::string mOutput;
};

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Field rows of the "Demo" page (the nib), a point inside each control.
constexpr int kFieldX = 200;
int Row(int index) { return 40 + 30 * index + 10; }
enum { FNAM, LNAM, COMP, ADD1, ADD2, CITY, STAT, ZIPC, CTRY, PHON, EMAL, NOFY, YSHW };

}

TEST(RegFormProcess, AUserFillsTheFormAndFindsTheAnswersAgain)
{
    trelvo::test::TempEnvironment env;
    const fs::path tree = env.system_root();
    // The install's listing would fill the pipe nobody reads while it runs.
    ChildProcess install({ "/bin/sh", "-c", "exec \"$0\" --install \"$1\" --prefix \"$2\" >/dev/null", CMAKE_PROGRAM,
        BUILD_DIR, tree.string() });
    ASSERT_EQ(install.Wait(false), 0);
    const fs::path defaults = env.home() / "Library/Preferences/com.karvesta.trelvo.registration.plist";
    {
        Form form(tree);
        ASSERT_TRUE(form.started());
        const fs::path pictures = env.root() / "pictures";
        fs::create_directories(pictures);
        auto [status, paths] = form.Control({ "snapshot", pictures.string() });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), '\n'), 1) << paths;

        // "Next" on the welcome page; the first field takes the typing once the page shows.
        ASSERT_TRUE(form.Click(520, 414));
        EXPECT_TRUE(trelvo::test::WaitUntil([&form] { return form.Type("Jane"); }));
        EXPECT_TRUE(form.Fill(kFieldX, Row(LNAM), "Doe"));
        EXPECT_TRUE(form.Fill(kFieldX, Row(ADD1), "1 Main St"));
        ASSERT_TRUE(form.Click(520, 424));
        EXPECT_TRUE(form.SaysSoon("alert: Required Field: Please enter your City.")) << form.output();

        EXPECT_TRUE(form.Fill(kFieldX, Row(CITY), "Springfield"));
        EXPECT_TRUE(form.Fill(kFieldX, Row(STAT), "Calif"));
        EXPECT_TRUE(form.Fill(kFieldX, Row(ZIPC), "90210"));
        EXPECT_TRUE(form.Fill(kFieldX, Row(EMAL), "jane"));
        // Leaving the field with a wrong address: the formatter's error, the field keeps the focus.
        EXPECT_TRUE(form.Click(kFieldX, Row(NOFY)));
        EXPECT_TRUE(form.SaysSoon("alert: Formatting Error: Please enter a valid Email")) << form.output();
        EXPECT_TRUE(form.Type("@example.com"));
        EXPECT_TRUE(form.Fill(kFieldX, Row(NOFY), "E-mail"));
        EXPECT_TRUE(form.Click(40, Row(YSHW)));
        ASSERT_TRUE(form.Click(520, 424));
        EXPECT_EQ(form.Quit(), 0);
    }
    struct stat info {};
    ASSERT_EQ(stat(defaults.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string saved = Read(defaults);
    for (const char* answer : { "<string>Jane</string>", "<string>1 Main St</string>", "<string>CA</string>",
             "<string>jane@example.com</string>", "<string>EMAIL</string>", "<string>Version 10.4.9" })
        EXPECT_NE(saved.find(answer), std::string::npos) << answer << "\n" << saved;

    // The next run shows the saved answers: quitting at once writes them back unchanged.
    {
        Form again(tree);
        ASSERT_TRUE(again.started());
        EXPECT_EQ(again.Quit(), 0);
    }
    const std::string second = Read(defaults);
    for (const char* answer : { "<string>Jane</string>", "<string>CA</string>", "<string>jane@example.com</string>" })
        EXPECT_NE(second.find(answer), std::string::npos) << answer << "\n" << second;
}
