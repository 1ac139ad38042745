#include "toolkit.hpp"
#include "toolkit_fixture_input.hpp"

#include "generated/toolkit_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class GeneratorToolkit : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) / ("generator_toolkit_" + std::to_string(::getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

} // namespace

// The fixture header was written by the toolkit at build time; the compiler
// is the judge of what its literal and its array hold.
TEST(GeneratorToolkitOutput, CompiledLiteralAndArrayHoldExactlyTheBytes) {
    const std::string input = toolkit_fixture_input();
    EXPECT_EQ(fixture::text.size(), input.size());
    EXPECT_EQ(fixture::text, input);
    EXPECT_EQ(std::string(fixture::bytes.begin(), fixture::bytes.end()), input);
}

TEST_F(GeneratorToolkit, WriteCreatesTheFolderAndReplacesTheContents) {
    const fs::path file = m_dir / "a" / "b" / "out.hpp";
    tools::write_output("toolkit_test", file, std::string("first, longer contents\0!", 24));
    EXPECT_EQ(contents(file), std::string("first, longer contents\0!", 24));
    tools::write_output("toolkit_test", file, "second");
    EXPECT_EQ(contents(file), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "a file left beside the output";
}

TEST_F(GeneratorToolkit, FailuresNameTheToolThePathAndTheReason) {
    std::ofstream(m_dir / "plain-file") << "x";
    const fs::path under_file = m_dir / "plain-file" / "generated" / "out.hpp";
    EXPECT_EXIT(tools::write_output("toolkit_test", under_file, "text"), testing::ExitedWithCode(1),
                "^toolkit_test: cannot write " + under_file.string() + ": Not a directory\n$");

    const fs::path missing = m_dir / "missing.json";
    EXPECT_EXIT(tools::read_input("toolkit_test", missing), testing::ExitedWithCode(1),
                "^toolkit_test: cannot read " + missing.string() + ": No such file or directory\n$");
}
