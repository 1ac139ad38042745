#pragma once

#include "shell/context.hpp"
#include "shell/result.hpp"

#include <string>

// The app scheme's files as pages receive them. One of two sources builds
// it: asset_decoding.cpp where the Brotli decoder is, asset_stored.cpp
// where the files are stored as they are.
namespace shell {

/// The asset's bytes, as the file was before it was compressed.
Result<std::string> decompress(const Asset& asset);

} // namespace shell
