#pragma once

#include "shell/context.hpp"
#include "shell/result.hpp"

#include <string>

// Built where the Brotli decoder is: the backends that serve the app scheme.
namespace shell {

/// The asset's bytes, as the file was before it was compressed.
Result<std::string> decompress(const Asset& asset);

} // namespace shell
