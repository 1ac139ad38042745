#pragma once

#include "shell/context.hpp"
#include "shell/permissions.hpp"

#include <string>

namespace shell::bridge {

/// The engine's content rules (its JSON content-blocker format) that stop,
/// inside the page's own process, every request to the bridge from a
/// document that no grant of `permissions` could apply to: unless both the
/// requesting document and its view's top-level document are of an origin
/// that some allowed grant names. The bridge itself still decides on what
/// the rules let through; they only keep other pages' bodies out of the
/// client's process.
std::string content_rules(const BridgeNames& names, const PermissionSet& permissions);

} // namespace shell::bridge
