#pragma once

namespace orvela {

/// The whole client: builds the application and runs it until it ends.
/// Takes no arguments: nothing on the command line may change the program.
[[noreturn]] void run_client();

} // namespace orvela
