#include "shell/load_retry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using shell::LoadRetry;
using std::chrono::seconds;

constexpr const char* service = "https://orvela.tarvik.com/";

// The engine's events for a load of `address` that fails before committing,
// up to the request for the error page.
seconds fail(LoadRetry& retry, const char* address) {
    retry.started();
    auto delay = retry.failed(address);
    retry.finished();
    return delay;
}

// The error page's own load: it commits under the address it stands for.
void show_page(LoadRetry& retry, const char* address) {
    retry.started();
    retry.committed(address);
    retry.finished();
}

TEST(LoadRetry, DelaysDoubleFromThreeSecondsToAMinute) {
    struct {
        unsigned failures;
        seconds delay;
    } cases[] = {{1, seconds(3)},  {2, seconds(6)},  {3, seconds(12)}, {4, seconds(24)},
                 {5, seconds(48)}, {6, seconds(60)}, {7, seconds(60)}, {1000, seconds(60)}};
    for (const auto& c : cases)
        EXPECT_EQ(shell::retry_delay(c.failures), c.delay) << "failures: " << c.failures;
}

TEST(LoadRetry, RetriesOnceTheErrorPageShowsAndOneLoadAtATime) {
    LoadRetry retry;
    EXPECT_EQ(fail(retry, service), seconds(3));
    EXPECT_TRUE(retry.showing());
    EXPECT_EQ(retry.retry(), std::nullopt) << "the error page has not loaded yet";
    show_page(retry, service);
    EXPECT_EQ(retry.retry(), service);
    EXPECT_EQ(retry.retry(), std::nullopt) << "the retry is still loading";

    EXPECT_EQ(fail(retry, service), seconds(6));
    show_page(retry, service);
    EXPECT_EQ(retry.retry(), service);
}

TEST(LoadRetry, APageThatLoadsEndsTheRetriesAndTheBackOff) {
    LoadRetry retry;
    fail(retry, service);
    show_page(retry, service);
    fail(retry, service);
    show_page(retry, service);
    ASSERT_EQ(retry.retry(), service);
    retry.started();
    retry.committed(service); // the service itself this time
    retry.finished();
    EXPECT_FALSE(retry.showing());
    EXPECT_EQ(retry.retry(), std::nullopt);
    EXPECT_EQ(retry.network_available(), std::nullopt);
    EXPECT_EQ(fail(retry, service), seconds(3));
}

TEST(LoadRetry, NetworkBackRetriesAtOnceAndRestartsTheBackOff) {
    LoadRetry retry;
    EXPECT_EQ(retry.network_available(), std::nullopt) << "no error page";
    for (int i = 0; i < 4; ++i) {
        fail(retry, service);
        show_page(retry, service);
    }
    EXPECT_EQ(retry.network_available(), service);
    EXPECT_EQ(fail(retry, service), seconds(3));

    // While a retry is loading, the network's return only shortens the next wait.
    fail(retry, service);
    show_page(retry, service);
    ASSERT_EQ(retry.retry(), service);
    EXPECT_EQ(retry.network_available(), std::nullopt);
    EXPECT_EQ(fail(retry, service), seconds(3));
}

TEST(LoadRetry, ANavigationThatCutsOffTheErrorPageEndsTheRetries) {
    LoadRetry retry;
    fail(retry, service);
    retry.interrupted(service); // the page's own navigation cancels ours
    retry.started();
    retry.committed("https://orvela.tarvik.com/next");
    retry.finished();
    EXPECT_FALSE(retry.showing());
    EXPECT_EQ(retry.retry(), std::nullopt);
}

TEST(LoadRetry, ANavigationCutOffByTheErrorPageKeepsTheRetries) {
    LoadRetry retry;
    fail(retry, service);
    retry.interrupted("https://orvela.tarvik.com/next"); // ours cancels the page's
    show_page(retry, service);
    EXPECT_TRUE(retry.showing());
    EXPECT_EQ(retry.retry(), service);
}

TEST(LoadRetry, AReloadLoadsTheFailedAddressWhileItsErrorPageShows) {
    LoadRetry retry;
    EXPECT_EQ(retry.reload(), std::nullopt) << "no error page: an ordinary reload";
    fail(retry, service);
    show_page(retry, service);
    ASSERT_EQ(retry.retry(), service);
    EXPECT_EQ(retry.reload(), service) << "the user does not wait for a retry";
    EXPECT_EQ(retry.retry(), std::nullopt) << "the reload is loading";

    retry.started();
    retry.committed(service);
    retry.finished();
    EXPECT_EQ(retry.reload(), std::nullopt) << "the page itself is back";
}

} // namespace
