// The worked example, typed once in worked_example.h: the data files that the scripts run the
// packaged programs on hold its input and output, and every document that shows the session
// shows this one, screen line for screen line, as write_worked_example would write it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "man_text.h"
#include "read_file.h"
#include "worked_example_files.h"

namespace worked_example_files {

// A file by its name, in the test's name and its failures.
void PrintTo(const File& f, std::ostream* out) {
    *out << f.name;
}

}  // namespace worked_example_files

namespace {

using worked_example_files::File;

class WorkedExampleFile : public testing::TestWithParam<File> {};

TEST_P(WorkedExampleFile, HoldsTheSessionAsItIsWritten) {
    const File& f = GetParam();
    const std::string path = POLYNOM_SOURCE_DIR "/" + std::string(f.path);
    ASSERT_TRUE(file_exists(path)) << "cannot read " << path;
    const std::string text = read_file(path);
    try {
        EXPECT_EQ(f.follows(text), text)
            << f.path
            << " is not the worked example: build the target worked_example_files to "
               "write it from tests/worked_example.h, and read the change";
    } catch (const worked_example_files::no_session& e) {
        ADD_FAILURE() << f.path << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedExample, WorkedExampleFile,
                         testing::ValuesIn(worked_example_files::files),
                         [](const testing::TestParamInfo<File>& info) {
                             return std::string(info.param.name);
                         });

// The manual's session reads as the screen does: each line's escapes render as that line.
TEST(WorkedExampleFile, ManualLinesRenderAsTheScreenLines) {
    for (const std::string& line : worked_example_files::screen_lines()) {
        EXPECT_EQ(man_text(worked_example_files::manual_line(line)), line);
    }
    for (const char* line : {".dot first", "'quote first", "back\\slash", "say \"so\""}) {
        EXPECT_EQ(man_text(worked_example_files::manual_line(line)), line);
    }
}

}  // namespace
