// The XML runtime's own pieces: typed values, the file reader and the writer's layout.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "standin/lmx.h"
#include "testsupport/temp_environment.h"

namespace {

TEST(LmxValues, IntegersCollapseBlanksAndCheckTheirRange)
{
    struct Case {
        const char* text;
        int code;
        int value;
    };
    // Leading and trailing blanks are dropped and a plus sign is accepted. Values past INT_MAX
    // give 36 and values past INT_MIN give 37, whatever the digit count. Anything that is not a
    // plain decimal integer gives 35, including hex, a fraction and an inner blank.
    const Case cases[] = {
        {" 42\n", 0, 42},          {"+7", 0, 7},
        {"-2147483648", 0, INT_MIN}, {"2147483647", 0, INT_MAX},
        {"2147483648", 36, 0},     {"-2147483649", 37, 0},
        {"123456789012345678901234567890", 36, 0}, {"-123456789012345678901234567890", 37, 0},
        {"", 35, 0},               {"-", 35, 0},
        {"1 2", 35, 0},            {"0x10", 35, 0},
        {"1.0", 35, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        // The value is compared only when parsing succeeded.
        EXPECT_EQ(lmx::parse_int(c.text, value), c.code) << c.text;
        if (c.code == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(LmxValues, FloatsAndBooleans)
{
    float value = 0;
    // The last two arguments bound the value, and the bounds are inclusive, as 1 passes with a
    // maximum of 1.
    EXPECT_EQ(lmx::parse_float(" 0.5 ", value, 0, 1), 0);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(lmx::parse_float("1", value, 0, 1), 0);
    EXPECT_EQ(lmx::parse_float(".25E1", value), 0);
    EXPECT_EQ(value, 2.5f);
    // 1e999 overflows float and counts as past the maximum.
    EXPECT_EQ(lmx::parse_float("1e999", value, 0, 1), lmx::ELMX_VALUE_EXCEEDS_MAX);
    // -1e-999 underflows to negative zero, which compares equal to the minimum of 0 and passes.
    EXPECT_EQ(lmx::parse_float("-1e-999", value, 0, 1), 0);
    // Upper-case INF and NaN are read as infinity and NaN; the lower-case forms are bad format.
    EXPECT_EQ(lmx::parse_float("INF", value, 0, 1), lmx::ELMX_VALUE_EXCEEDS_MAX);
    EXPECT_EQ(lmx::parse_float("NaN", value), 0);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(lmx::parse_float("1.", value), 0);
    for (const char* bad : {"", ".", "e5", "1e", "inf", "nan", "0,5", "1.2.3"})
        EXPECT_EQ(lmx::parse_float(bad, value), lmx::ELMX_VALUE_BAD_FORMAT) << bad;

    bool flag = false;
    // Accepts 1 with surrounding blanks, and false; TRUE is rejected because case matters.
    EXPECT_EQ(lmx::parse_bool(" 1 ", flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(lmx::parse_bool("false", flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(lmx::parse_bool("TRUE", flag), lmx::ELMX_VALUE_BAD_FORMAT);

    EXPECT_EQ(lmx::format_float(0.25f), "0.25");
    // Large values switch to exponent form with six fraction digits.
    EXPECT_EQ(lmx::format_float(123456789.0f), "1.234568e+08");
    EXPECT_EQ(lmx::format_float(INFINITY), "INF");
    EXPECT_EQ(lmx::format_bool(true), "true");
}

TEST(LmxValues, WideStringsCarryEveryCharacter)
{
    std::wstring wide;
    // The input mixes one-, two-, three- and four-byte sequences. The last code point is above
    // 0xFFFF, yet it fits in one wchar_t, which needs wchar_t to be 32 bits wide.
    lmx::utf8_to_wide("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", wide);
    EXPECT_EQ(wide, L"a\u00E9\u20AC\U0001F600");
    std::string utf8;
    // A lone surrogate is not dropped: it is written as a three-byte sequence after the valid
    // text.
    lmx::wide_to_utf8(wide + static_cast<wchar_t>(0xD800), utf8);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(LmxReader, FileReaderTellsWhetherTheFileCouldBeRead)
{
    trelvo::test::TempEnvironment env;
    // A missing path, a directory and a FIFO all report not open.
    EXPECT_FALSE(lmx::c_xml_reader_file((env.root() / "absent").string()).is_open());
    EXPECT_FALSE(lmx::c_xml_reader_file(env.root().string()).is_open());
    const auto pipe = env.root() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(lmx::c_xml_reader_file(pipe.string()).is_open()) << "returns at once, without a writer";

    const auto path = env.root() / "doc.xml";
    // The file starts with a byte order mark and a declaration, which the reader gets past before
    // the first element.
    std::ofstream(path) << "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><a x='1'><b>t</b></a>";
    lmx::c_xml_reader_file reader(path.string());
    ASSERT_TRUE(reader.is_open());
    ASSERT_EQ(reader.first_element(), 0);
    EXPECT_EQ(reader.name(), "a");
    ASSERT_TRUE(reader.next_attribute());
    EXPECT_EQ(reader.attribute_name(), "x");
    EXPECT_FALSE(reader.next_attribute());
    // Attribute iteration must be closed before advancing into the element's content.
    reader.end_attributes();
    ASSERT_EQ(reader.advance(), 0);
    std::string text;
    ASSERT_EQ(reader.read_text(text), 0);
    EXPECT_EQ(text, "t");
    ASSERT_EQ(reader.advance(), 0);
    EXPECT_TRUE(reader.is_end());
    // Advancing past the last end tag reports the document as ended early.
    EXPECT_EQ(reader.advance(), lmx::ELMX_UNEXPECTED_END_OF_MESSAGE);
}

TEST(LmxReader, OtherEncodingsArriveAsUtf8)
{
    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>";
    lmx::c_xml_reader reader(latin1.data(), latin1.size());
    ASSERT_EQ(reader.first_element(), 0);
    std::string text;
    ASSERT_EQ(reader.read_text(text), 0);
    // The Latin-1 byte arrives in its two-byte UTF-8 form.
    EXPECT_EQ(text, "caf\xC3\xA9");
}

TEST(LmxReader, UnconvertibleDocumentsFailQuietly)
{
    const std::string bytes("\0\0\xFE\xFF<a/>", 8);
    testing::internal::CaptureStderr();
    lmx::c_xml_reader reader(bytes.data(), bytes.size());
    // The reader fails with a nonzero code and writes nothing to stderr.
    EXPECT_NE(reader.first_element(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LmxWriter, IndentsLevelsWithTheGivenStrings)
{
    std::ostringstream out;
    // Each level is indented by two spaces, and each line ends with CRLF.
    lmx::c_xml_writer writer(out, "  ", "\r\n");
    writer.start_element("a");
    writer.attribute("k", L"\"v\"");
    writer.end_start_tag();
    writer.simple_element("b", L"x<y");
    // The writer is still inside a, so it is one level deep.
    EXPECT_EQ(writer.level(), 1);
    writer.end_element("a");
    // Quotes in attribute values and < in text are escaped.
    EXPECT_EQ(out.str(), "<a k=\"&quot;v&quot;\">\r\n  <b>x&lt;y</b>\r\n</a>\r\n");
}

}
