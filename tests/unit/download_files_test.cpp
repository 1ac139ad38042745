/*
 * Checks the file side of a download on a real disk, with a new temporary folder for each test. A
 * download is written to a hidden partial file in the target folder, then published under its
 * wanted name or the first free numbered one. The two ways of publishing share one signature, so
 * the tests run both through the same cases and also let them compete for a name from several
 * threads. The remaining tests cover creating folders and removing files.
 */
#include "shell/download_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DownloadFiles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "download-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // Runs after a failed test as well, so partial files left by a failure go too.
    void TearDown() override { fs::remove_all(folder); }

    // Replaces earlier content. The temporary stream closes at the end of the statement, so the
    // data can be read back at once.
    static void write(const fs::path& path, const std::string& content) { std::ofstream(path) << content; }
    // A file that cannot be opened reads as an empty string, so existence has to be checked
    // separately.
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every file in the folder and its content.
    std::map<std::string, std::string> files() const {
        // Hidden files are listed too, so a partial file left behind appears as an extra entry.
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found[entry.path().filename().string()] = read(entry.path());
        return found;
    }
    fs::path partial_with(const std::string& content) {
        auto partial = shell::create_partial_file(folder);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(partial.ok()) << to_string(partial.error());
        write(partial.value(), content);
        return partial.value();
    }

    fs::path folder;
};

using Publish = shell::Result<fs::path> (*)(const fs::path&, std::string_view);

// The name goes into failure messages, to tell which of the two ways failed.
struct Strategy {
    const char* name;
    Publish publish;
};

// Both ways of taking a name must keep every file that is already there.
const Strategy strategies[] = {
    {"rename without replacing", shell::publish_file},
    {"placeholder", shell::detail::publish_file_over_placeholder},
};

} // namespace

TEST_F(DownloadFiles, PartialFilesAreEmptyHiddenAndFresh) {
    auto first = shell::create_partial_file(folder);
    // Made while the first still exists, so the two names have to differ.
    auto second = shell::create_partial_file(folder);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.value(), second.value());
    for (const auto& path : {first.value(), second.value()}) {
        EXPECT_EQ(path.parent_path(), folder);
        EXPECT_TRUE(path.filename().string().starts_with(".")) << path;
        EXPECT_EQ(fs::file_size(path), 0U) << path;
    }
}

TEST_F(DownloadFiles, PartialFileNeedsItsFolder) {
    // The missing folder is reported as an error; it is not created on the way.
    auto partial = shell::create_partial_file(folder / "missing");
    ASSERT_FALSE(partial.ok());
    EXPECT_EQ(partial.error().kind, shell::ErrorKind::file);
}

TEST_F(DownloadFiles, PublishingTakesTheFirstFreeNameAndKeepsEveryExistingFile) {
    for (const auto& strategy : strategies) {
        SCOPED_TRACE(strategy.name);
        // Each way starts with an empty folder, since names taken in the previous pass would shift
        // the numbers.
        fs::remove_all(folder);
        fs::create_directory(folder);
        write(folder / "报告.csv", "mine");
        // With the plain name and (1) in use, the first export gets (2) and the second (3). The
        // number goes before the extension.
        write(folder / "报告 (1).csv", "mine too");

        auto first = strategy.publish(partial_with("export 1"), "报告.csv");
        auto second = strategy.publish(partial_with("export 2"), "报告.csv");
        auto other = strategy.publish(partial_with("export 3"), "other.csv");
        ASSERT_TRUE(first.ok() && second.ok() && other.ok());
        EXPECT_EQ(first.value(), folder / "报告 (2).csv");
        EXPECT_EQ(second.value(), folder / "报告 (3).csv");
        EXPECT_EQ(other.value(), folder / "other.csv");
        // No partial file is left, and nothing was replaced.
        EXPECT_EQ(files(), (std::map<std::string, std::string>{{"other.csv", "export 3"},
                                                               {"报告 (1).csv", "mine too"},
                                                               {"报告 (2).csv", "export 1"},
                                                               {"报告 (3).csv", "export 2"},
                                                               {"报告.csv", "mine"}}));
    }
}

TEST_F(DownloadFiles, AFolderOfTheNameIsInUseToo) {
    for (const auto& strategy : strategies) {
        SCOPED_TRACE(strategy.name);
        fs::remove_all(folder);
        // Creates the folder again together with the subfolder that occupies the name.
        fs::create_directories(folder / "data");
        auto published = strategy.publish(partial_with("x"), "data");
        ASSERT_TRUE(published.ok()) << to_string(published.error());
        // Without an extension the number goes at the end.
        EXPECT_EQ(published.value(), folder / "data (1)");
        EXPECT_TRUE(fs::is_directory(folder / "data"));
    }
}

TEST_F(DownloadFiles, PublishingRefusesAnythingButAPlainName) {
    for (const auto& strategy : strategies) {
        // Empty and dot names are refused, and so is any name with a slash, which would lead out
        // of the folder or below it.
        for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
            auto partial = partial_with("x");
            auto published = strategy.publish(partial, name);
            ASSERT_FALSE(published.ok()) << strategy.name << " name: " << name;
            EXPECT_EQ(published.error().kind, shell::ErrorKind::file);
            EXPECT_TRUE(fs::exists(partial)) << "the partial file is the caller's to remove";
            // Removed here so that the final check finds an empty folder unless publishing left
            // something, such as a placeholder, behind.
            shell::remove_file(partial);
        }
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(DownloadFiles, DownloadsFinishingTogetherNeverShareAName) {
    constexpr int threads = 8;
    constexpr int per_thread = 10;
    // All partial files are made before the threads start, so the threads compete over publishing
    // alone, and each reads only its own list.
    std::vector<std::vector<fs::path>> partials(threads);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < per_thread; ++i)
            partials[t].push_back(partial_with("download " + std::to_string(t) + "/" + std::to_string(i)));
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Even threads rename and odd ones use the placeholder, four of each, so both ways meet
        // over the same name.
        const Publish publish = strategies[t % 2].publish;
        workers.emplace_back([&, t, publish]() {
            for (const auto& partial : partials[t])
                (void)publish(partial, "report.pdf");
        });
    }
    for (auto& worker : workers)
        worker.join();

    // Every download has its own text, so one replaced by another would leave fewer than 8 * 10 =
    // 80 entries.
    std::set<std::string> contents;
    for (const auto& [name, content] : files()) {
        // Partial names begin with a dot, so an unpublished one fails here.
        EXPECT_TRUE(name.starts_with("report")) << "left behind: " << name;
        contents.insert(content);
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(threads * per_thread)) << "a download was lost";
}

TEST_F(DownloadFiles, MakeFolderCreatesParentsAndRefusesAFileInTheWay) {
    EXPECT_TRUE(shell::make_folder(folder / "a" / "b").ok());
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b"));
    EXPECT_TRUE(shell::make_folder(folder / "a" / "b").ok()) << "an existing folder is fine";

    write(folder / "file", "x");
    // Tries the file itself and a path below it; neither can become a folder, and the file must
    // keep its content.
    for (const auto& path : {folder / "file", folder / "file" / "below"}) {
        auto made = shell::make_folder(path);
        ASSERT_FALSE(made.ok()) << path;
        EXPECT_EQ(made.error().kind, shell::ErrorKind::file);
    }
    EXPECT_EQ(read(folder / "file"), "x");
}

TEST_F(DownloadFiles, RemovingAMissingFileIsFine) {
    auto partial = partial_with("x");
    shell::remove_file(partial);
    EXPECT_FALSE(fs::exists(partial));
    // The second call finds nothing to remove and must return normally.
    shell::remove_file(partial);
}
