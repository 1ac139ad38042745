#include "main/start_label.hpp"

#include "main/generated/permission_set.hpp"
#include "shell/permission_check.hpp"
#include "shell/permission_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The compiled-in grants name the first start's window; a later start's
// window shows the same service and gets no more than the service's pages
// could use in the first, which is nothing.
TEST(StartWindowLabel, OnlyTheFirstStartsWindowIsMain) {
    const shell::PermissionSet set = shell::make_permission_set(orvela::records::permissions);
    struct {
        std::uint64_t start;
        const char* label;
        bool local_page_granted;
    } cases[] = {
        {1, "main", true},
        {2, "main-2", false},
        {3, "main-3", false},
        {10, "main-10", false},
        {UINT64_MAX, "main-18446744073709551615", false},
    };
    for (const auto& c : cases) {
        std::string label = orvela::start_window_label(c.start);
        EXPECT_EQ(label, c.label) << "start " << c.start;
        shell::CommandRequest local{"plugin:app|version", label, label, "orvela://localhost/index.html", true};
        EXPECT_EQ(shell::authorize(set, local).ok(), c.local_page_granted) << label;
        shell::CommandRequest service{"plugin:app|version", label, label, "https://orvela.tarvik.com/", false};
        EXPECT_FALSE(shell::authorize(set, service).ok()) << label;
    }
}

} // namespace
