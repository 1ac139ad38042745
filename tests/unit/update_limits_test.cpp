#include "main/update_limits.hpp"
#include "main/update_redirect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using orvela::ReplyBudget;
using orvela::UpdateLimits;
using Clock = ReplyBudget::Clock;

namespace {

constexpr UpdateLimits limits{10s, 8};
constexpr Clock::time_point start = Clock::time_point{} + 1h;

// What the transport reports, in order: a response beginning, or the final
// response's headers complete at `at` after the start.
struct Step {
    enum { begins, final_headers } kind;
    Clock::duration at{};
};

ReplyBudget after(const std::vector<Step>& steps) {
    ReplyBudget budget(limits, start);
    for (const auto& step : steps) {
        if (step.kind == Step::begins)
            budget.response_begins();
        else
            budget.final_headers_in(start + step.at);
    }
    return budget;
}

std::string seconds(Clock::duration d) { return std::to_string(std::chrono::duration<double>(d).count()) + " s"; }

std::string describe(const std::vector<Step>& steps) {
    std::string text;
    for (const auto& step : steps)
        text += step.kind == Step::begins ? "begins; " : "final headers at " + seconds(step.at) + "; ";
    return text;
}

} // namespace

TEST(ReplyBudget, HeadersAndBodyEachGetOnePhase) {
    const Step begins{Step::begins};
    struct {
        std::vector<Step> steps;
        Clock::duration at;
        bool expired;
    } cases[] = {
        // The headers' phase runs from the start, to the nanosecond.
        {{}, 10s, false},
        {{}, 10s + 1ns, true},
        {{begins}, 10s + 1ns, true},
        // The body's phase runs from the final headers, past the first phase.
        {{begins, {Step::final_headers, 8s}}, 17s, false},
        {{begins, {Step::final_headers, 8s}}, 18s, false},
        {{begins, {Step::final_headers, 8s}}, 18s + 1ns, true},
        // A response after the final headers stops the body's clock: the
        // headers' phase, counted from the start, rules again.
        {{begins, {Step::final_headers, 8s}, begins}, 10s, false},
        {{begins, {Step::final_headers, 8s}, begins}, 10s + 1ns, true},
        {{begins, {Step::final_headers, 3s}, begins, {Step::final_headers, 9s}}, 19s, false},
        {{begins, {Step::final_headers, 3s}, begins, {Step::final_headers, 9s}}, 19s + 1ns, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(after(c.steps).expired(start + c.at), c.expired)
            << describe(c.steps) << "asked at " << seconds(c.at);
    }
}

TEST(ReplyBudget, BodyTakesPiecesUpToTheLimit) {
    struct {
        std::vector<std::string> pieces;
        std::vector<bool> taken;
        std::string body;
    } cases[] = {
        {{"abcd", "efgh"}, {true, true}, "abcdefgh"},
        {{"", "abcdefgh", ""}, {true, true, true}, "abcdefgh"},
        {{"abcdefghi"}, {false}, ""},
        {{"abcdefgh", "i"}, {true, false}, "abcdefgh"},
        // A refused piece leaves the body as it was.
        {{"abcde", "fghi", "fgh"}, {true, false, true}, "abcdefgh"},
    };
    for (const auto& c : cases) {
        ReplyBudget budget = after({{Step::final_headers, 1s}});
        std::vector<bool> taken;
        for (const auto& piece : c.pieces)
            taken.push_back(budget.take_body(piece));
        EXPECT_EQ(taken, c.taken) << "first piece: " << c.pieces.front();
        auto reply = std::move(budget).reply();
        ASSERT_TRUE(reply.ok()) << "first piece: " << c.pieces.front();
        EXPECT_EQ(reply.value().body, c.body) << "first piece: " << c.pieces.front();
    }
}

TEST(ReplyBudget, ReplyNeedsTheFinalHeaders) {
    const Step begins{Step::begins};
    struct {
        std::vector<Step> steps;
        bool ok;
        Clock::duration deadline;
    } cases[] = {
        {{}, false, {}},
        {{begins}, false, {}},
        {{begins, {Step::final_headers, 5s}, begins}, false, {}},
        {{begins, {Step::final_headers, 5s}}, true, 15s},
        {{begins, {Step::final_headers, 2s}, begins, {Step::final_headers, 7s}}, true, 17s},
    };
    for (const auto& c : cases) {
        auto reply = after(c.steps).reply();
        ASSERT_EQ(reply.ok(), c.ok) << describe(c.steps);
        if (c.ok) {
            EXPECT_EQ(reply.value().deadline, start + c.deadline) << describe(c.steps);
        } else {
            EXPECT_EQ(reply.error().kind, shell::ErrorKind::network) << describe(c.steps);
            EXPECT_EQ(reply.error().message, "no final response") << describe(c.steps);
        }
    }
}

// The check's own limits, written out: 30 s for the headers, 30 s more for
// the body, a reply of at most 1 MiB and 10 redirects.
TEST(ReplyBudget, TheChecksLimitsAreTheProducts) {
    ReplyBudget budget(orvela::update_check_limits, start);
    EXPECT_FALSE(budget.expired(start + 30s));
    EXPECT_TRUE(budget.expired(start + 30s + 1ns));
    budget.final_headers_in(start + 5s);
    EXPECT_FALSE(budget.expired(start + 35s));
    EXPECT_TRUE(budget.expired(start + 35s + 1ns));
    EXPECT_TRUE(budget.take_body(std::string(std::size_t{1} << 20, ' ')));
    EXPECT_FALSE(budget.take_body(" "));
    EXPECT_EQ(orvela::max_update_redirects, 10);
}
