#pragma once

#include "shell/context.hpp"
#include "shell/result.hpp"

namespace orvela {

/// The application context from the compiled-in records.
shell::Result<shell::Context> build_context();

} // namespace orvela
