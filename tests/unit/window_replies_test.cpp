#include "shell/bridge/window_replies.hpp"

#include <gtest/gtest.h>

#include <map>

using nlohmann::json;
using shell::UserFolder;

TEST(WindowReplies, SizesAndPositionsAreInPhysicalPixels) {
    struct {
        shell::Size logical;
        double scale;
        json size;
        json position; // of the same numbers as a point
    } cases[] = {
        {{1500, 900}, 1, {{"width", 1500}, {"height", 900}}, {{"x", 1500}, {"y", 900}}},
        {{1500, 900}, 2, {{"width", 3000}, {"height", 1800}}, {{"x", 3000}, {"y", 1800}}},
        {{800, 600}, 1.25, {{"width", 1000}, {"height", 750}}, {{"x", 1000}, {"y", 750}}},
        {{333, 1}, 1.5, {{"width", 500}, {"height", 2}}, {{"x", 500}, {"y", 2}}},
        {{-20, 0}, 2, {{"width", -40}, {"height", 0}}, {{"x", -40}, {"y", 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::bridge::size_reply(c.logical, c.scale), c.size) << "scale " << c.scale;
        EXPECT_EQ(shell::bridge::position_reply({c.logical.width, c.logical.height}, c.scale), c.position)
            << "scale " << c.scale;
    }
    EXPECT_EQ(shell::bridge::scale_reply(2).dump(), "2") << "a whole scale reads as an integer";
    EXPECT_EQ(shell::bridge::scale_reply(1.5).dump(), "1.5");
}

TEST(WindowReplies, MonitorIsScaledByItsOwnFactor) {
    EXPECT_EQ(shell::bridge::monitor_reply(std::nullopt), json(nullptr));

    auto monitor = [](std::optional<std::string> name) {
        return shell::Monitor{
            .name = std::move(name),
            .bounds = {1920, 0, 1920, 1080},
            .work_area = {1920, 32, 1920, 1048},
            .scale = 2,
        };
    };
    json expected = {
        {"name", "DELL U2720Q"},
        {"size", {{"width", 3840}, {"height", 2160}}},
        {"position", {{"x", 3840}, {"y", 0}}},
        {"workArea", {{"size", {{"width", 3840}, {"height", 2096}}}, {"position", {{"x", 3840}, {"y", 64}}}}},
        {"scaleFactor", 2},
    };
    EXPECT_EQ(shell::bridge::monitor_reply(monitor("DELL U2720Q")), expected);
    EXPECT_EQ(shell::bridge::monitor_reply(monitor(std::nullopt))["name"], json(nullptr))
        << "a monitor without a model";
}

TEST(WindowReplies, DirectoriesByTheNamesPagesUse) {
    const std::map<UserFolder, std::string> desktop{
        {UserFolder::home, "/home/ana"},           {UserFolder::data, "/home/ana/.local/share"},
        {UserFolder::config, "/home/ana/.config"}, {UserFolder::cache, "/home/ana/.cache"},
        {UserFolder::runtime, "/run/user/1000"},   {UserFolder::temp, "/tmp"},
        {UserFolder::downloads, "/home/ana/下载"}, {UserFolder::pictures, "/home/ana/Pictures"},
    };
    auto lookup = [&desktop](UserFolder folder) -> std::optional<std::string> {
        auto it = desktop.find(folder);
        return it == desktop.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    struct {
        const char* name;
        std::optional<std::string> path;
        const char* expected; // the folder, or the error's message
        bool ok;
    } cases[] = {
        {"home", std::nullopt, "/home/ana", true},
        {"data", std::nullopt, "/home/ana/.local/share", true},
        {"local_data", std::nullopt, "/home/ana/.local/share", true},
        {"config", "", "/home/ana/.config", true},
        {"cache", "a/b", "/home/ana/.cache/a/b", true},
        {"runtime", std::nullopt, "/run/user/1000", true},
        {"temp", std::nullopt, "/tmp", true},
        {"download", "报告.csv", "/home/ana/下载/报告.csv", true},
        {"picture", std::nullopt, "/home/ana/Pictures", true},
        {"app_data", std::nullopt, "/home/ana/.local/share/com.tarvik.orvela2", true},
        {"app_local_data", std::nullopt, "/home/ana/.local/share/com.tarvik.orvela2", true},
        {"app_config", "x.json", "/home/ana/.config/com.tarvik.orvela2/x.json", true},
        {"app_cache", std::nullopt, "/home/ana/.cache/com.tarvik.orvela2", true},
        {"app_log", std::nullopt, "/home/ana/.local/share/com.tarvik.orvela2/logs", true},
        {"desktop", std::nullopt, "the directory `desktop` is not set for this user", false},
        {"video", "clip.mp4", "the directory `video` is not set for this user", false},
        {"downloads", std::nullopt, "unknown directory `downloads`", false},
        {"", std::nullopt, "unknown directory ``", false},
    };
    for (const auto& c : cases) {
        auto dir = shell::bridge::resolve_directory(c.name, c.path, "com.tarvik.orvela2", lookup);
        ASSERT_EQ(dir.ok(), c.ok) << "name: " << c.name;
        EXPECT_EQ(c.ok ? dir.value() : dir.error().message, c.expected) << "name: " << c.name;
    }
}
