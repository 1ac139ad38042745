// A bridge request as a page can shape it: method, wire name, origin and
// arguments. Every request must be answered exactly once.
#include "shell/bridge/args.hpp"
#include "shell/bridge/dispatch.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* local_origin = "app://localhost";

shell::PermissionSet make_permissions() {
    using shell::CommandGrant;
    using shell::OriginKind;
    shell::PermissionSet set;
    set.allowed["plugin:test|echo"] = {
        CommandGrant{"plugin:test|echo", OriginKind{}, {"main"}, {}, std::nullopt},
        CommandGrant{"plugin:test|echo",
                     OriginKind{OriginKind::Kind::remote, "https://*.example.com/*"},
                     {"*"},
                     {},
                     std::nullopt},
    };
    set.allowed["plugin:test|later"] = {CommandGrant{"plugin:test|later", OriginKind{}, {"*"}, {}, std::nullopt}};
    set.allowed["plugin:test|unknown"] = {CommandGrant{"plugin:test|unknown", OriginKind{}, {"*"}, {}, std::nullopt}};
    set.denied["plugin:test|echo"] = {CommandGrant{"plugin:test|echo", OriginKind{}, {"secondary"}, {}, std::nullopt}};
    return set;
}

shell::bridge::CommandTable make_commands() {
    using namespace shell::bridge;
    CommandTable table;
    table.add("test", "echo", [](Invocation& call) {
        auto text = required<std::string>(call.args, "text");
        auto times = optional<int>(call.args, "times").value_or(1);
        call.responder.resolve({{"text", text}, {"times", times}});
    });
    // Keeps the responder and drops it unanswered: the drop must reject.
    table.add("test", "later", [](Invocation& call) { Responder kept = std::move(call.responder); });
    return table;
}

const char* pick(FuzzedDataProvider& input, std::initializer_list<const char*> choices) {
    return *(choices.begin() + input.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const shell::PermissionSet permissions = make_permissions();
    static const shell::bridge::CommandTable commands = make_commands();

    FuzzedDataProvider input(data, size);
    shell::bridge::BridgeRequest request;
    request.method = pick(input, {"POST", "GET", "post"});
    request.window_label = pick(input, {"main", "secondary", "other"});
    request.webview_label = request.window_label;
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: break;
    case 1: request.origin = local_origin; break;
    case 2: request.origin = "null"; break;
    default: request.origin = input.ConsumeRandomLengthString(128); break;
    }
    request.path = input.ConsumeRandomLengthString(256);
    std::string body = input.ConsumeRemainingBytesAsString();
    // As the engine's stream does: a body over the limit is never handed over.
    auto read_body = [&body](std::size_t limit) -> std::optional<std::string> {
        if (body.size() > limit) return std::nullopt;
        return body;
    };

    int answers = 0;
    shell::bridge::serve(commands, permissions, local_origin, std::move(request), read_body,
                         shell::bridge::Responder([&](bool, std::string) { ++answers; }));
    if (answers != 1) std::abort();
    return 0;
}
