/*
 * Tests the editor's actions reader on built palettes and on files. It covers the command made for
 * an action, how a parsed palette replaces the nested sets of an Actions command set, what a
 * failed read keeps and the one trace line it writes, and the readers made for other applications.
 * It also covers palette files that are skipped before reading. Tracing goes to a RecordingTracer
 * so lines can be compared, and an Environment subclass points the reader at a chosen file.
 */
#include "PaletteBuilder.h"

#include "menus/ActionsPalette.h"

#include "menus/seams/Environment.h"
#include "testsupport/hostile_files.h"
#include "testsupport/recording_tracer.h"
#include "testsupport/temp_environment.h"

#include <standin/opentop/tracer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using palette_test::PaletteBuilder;

TEST(ActionsCommands, TheIdentifierIsTheCRCOfTheActionTextAsWideCharacters)
{
    // The fixed value pins the CRC of a three-letter wide string.
    EXPECT_EQ(Trelvo::ActionTextCRC(L"abc"), 126109511u);
    Trelvo::PSCS2Actions reader;
    CommandSet::c_CommandSet set;
    set.append_Command();
    // genCmd joins the set and action names with a comma for Action and uses that joined text's
    // CRC as AppCmdID. The action name alone becomes ShortName and Tooltip, and IconFile is set to
    // an empty string.
    reader.genCmd(L"A", L"B", set.back_Command());
    const CommandSet::c_CommandType& command = set.get_Command(0);
    EXPECT_EQ(command.get_Action(), L"A,B");
    EXPECT_EQ(command.get_AppCmdID(), std::to_wstring(Trelvo::ActionTextCRC(L"A,B")));
    EXPECT_EQ(command.get_Kind(), L"Action");
    EXPECT_EQ(command.get_ShortName(), L"B");
    EXPECT_EQ(command.get_Tooltip(), L"B");
    EXPECT_TRUE(command.isset_IconFile());
    EXPECT_TRUE(command.get_IconFile().empty());
    EXPECT_TRUE(command.is_occurs_ok());
}

TEST(ActionsCommands, PaletteFillsTheActionsSetReplacingLeadingNestedSets)
{
    PaletteBuilder b;
    b.Header(2).ActionSet(u"Default", 1).Action(0, u"Vignette", 0).ActionSet(u"Mine", 2).Action(0, u"Sepia", 0)
        .Action(1, u"Frame", 0);
    CommandSet::c_CommandSet actions;
    actions.set_SetName(L"Actions");
    actions.append_Command();
    actions.back_Command().set_AppCmdID(L"own");
    // The Actions set starts with one own command and three nested sets.
    for (const wchar_t* name : {L"old1", L"old2", L"old3"}) {
        actions.append_CommandSet();
        actions.back_CommandSet().set_SetName(name);
    }
    Trelvo::PSCS2Actions reader;
    reader.setBytes(b.bytes);
    // 0 is a complete read. The palette's two sets take the places of the first two nested sets in
    // order, "old3" stays after them, and the set's own command is untouched.
    EXPECT_EQ(reader.parseWithoutLoading(actions), 0);
    ASSERT_EQ(actions.size_CommandSet(), 3u);
    EXPECT_EQ(actions.get_CommandSet(0).get_SetName(), L"Default");
    EXPECT_EQ(actions.get_CommandSet(0).size_Command(), 1u);
    EXPECT_EQ(actions.get_CommandSet(1).get_SetName(), L"Mine");
    ASSERT_EQ(actions.get_CommandSet(1).size_Command(), 2u);
    EXPECT_EQ(actions.get_CommandSet(1).get_Command(1).get_Action(), L"Mine,Frame");
    EXPECT_EQ(actions.get_CommandSet(2).get_SetName(), L"old3");
    EXPECT_EQ(actions.size_Command(), 1u);
}

TEST(ActionsCommands, AFailedReadingKeepsWhatWasReadAndReportsOnce)
{
    auto tracer = ot::MakeRef<trelvo::test::RecordingTracer>(16, 20);
    ot::Tracer::SetTracer(tracer);
    // Level 20 with tracing enabled lets the reader's report reach the recording tracer.
    ot::Tracer::SetLevel(20);
    ot::Tracer::Enable(true);
    const std::vector<std::string>& traced = tracer->lines;
    PaletteBuilder b;
    // The second action claims one item whose identifier form "type" is unknown, so reading stops
    // there.
    b.Header(2).ActionSet(u"S", 2).Action(0, u"Good", 0).Action(1, u"Bad", 1).Raw(4).Code("type");
    CommandSet::c_CommandSet actions;
    Trelvo::PSCS2Actions reader;
    reader.setBytes(b.bytes);
    EXPECT_EQ(reader.parseWithoutLoading(actions), -1);
    // The tracer is detached right after the read, so nothing later is recorded into it.
    ot::Tracer::SetTracer(nullptr);
    ASSERT_EQ(actions.size_CommandSet(), 1u);
    // Both actions are kept, the failing one included.
    ASSERT_EQ(actions.get_CommandSet(0).size_Command(), 2u);
    EXPECT_EQ(actions.get_CommandSet(0).get_Command(1).get_Name(), L"Bad");
    ASSERT_EQ(traced.size(), 1u);
    // rfind with position 0 tests that the line starts with the message, and the action's "set /
    // action" label follows in parentheses.
    EXPECT_EQ(traced[0].rfind("Actions Parser [Photoshop CS2]: Unexpected unknown identifier found: 0x74797065", 0), 0u);
    EXPECT_NE(traced[0].find("(Action: S / Bad.)"), std::string::npos);
}

TEST(ActionsCommands, ReadersThatReadNothing)
{
    CommandSet::c_CommandSet set;
    set.set_SetName(L"Actions");
    std::unique_ptr<Trelvo::Actions> drawing(Trelvo::Actions::createFor(L"Illustrator"));
    std::unique_ptr<Trelvo::Actions> other(Trelvo::Actions::createFor(L"Finder"));
    // The Illustrator and Finder readers answer -1 and add no sets, and only the Photoshop request
    // gives a PSCS2Actions.
    EXPECT_EQ(drawing->parse(set), -1);
    EXPECT_EQ(other->parse(set), -1);
    EXPECT_EQ(set.size_CommandSet(), 0u);
    std::unique_ptr<Trelvo::Actions> editor(Trelvo::Actions::createFor(L"Photoshop"));
    EXPECT_NE(dynamic_cast<Trelvo::PSCS2Actions*>(editor.get()), nullptr);
}

class PaletteAt : public orbimenu::Environment {
public:
    explicit PaletteAt(std::string path) : mPath(std::move(path)) {}
    // parse looks for the palette at whatever path this Environment was given.
    PPx::FSObject ActionsPaletteFile() const override { return PPx::FSObject(mPath); }

private:
    std::string mPath;
};

// A named pipe or a huge file in the palette's place is skipped at once with a trace line naming
// it; the Actions set stays as it was.
TEST(HostileLocalPalette, APipeOrAHugePaletteIsSkippedWithATraceLine)
{
    trelvo::test::TempEnvironment env;
    auto tracer = ot::MakeRef<trelvo::test::RecordingTracer>(16, 20);
    ot::Tracer::SetTracer(tracer);
    ot::Tracer::SetLevel(20);
    ot::Tracer::Enable(true);
    const fs::path pipe = env.root() / "pipe.psp";
    const fs::path huge = env.root() / "huge.psp";
    // The file is sparse, 64 << 20 = 67108864 bytes, which is above the 8388608-byte limit named
    // in the message.
    trelvo::test::WriteSparseFile(huge, std::uintmax_t(64) << 20);
    struct Case {
        fs::path path;
        std::string reason;
    } cases[] = { { pipe, "it is not a regular file" }, { huge, "it is larger than 8388608 bytes (67108864)" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        tracer->lines.clear();
        orbimenu::SetEnvironment(std::make_unique<PaletteAt>(c.path.string()));
        CommandSet::c_CommandSet set;
        set.set_SetName(L"Actions");
        Trelvo::PSCS2Actions reader;
        int result = 0;
        // parse is wrapped in a lambda so the pipe case can hand it to ReturnsDespiteNamedPipe,
        // whose result must be true.
        const auto parse = [&] { result = reader.parse(set); };
        if (c.path == pipe)
            EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(pipe, parse));
        else
            parse();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(set.size_CommandSet(), 0u);
        // Each case writes exactly one trace line, giving the path and the reason it was skipped.
        EXPECT_EQ(tracer->lines, std::vector<std::string> { "Actions palette " + c.path.string() + " skipped: " + c.reason });
    }
    // The default environment and tracer are restored, so later tests see neither.
    orbimenu::SetEnvironment(nullptr);
    ot::Tracer::SetTracer(nullptr);
}

}
