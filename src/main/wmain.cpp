#include "main/client.hpp"

// The Unicode entry point of the Windows build.
int wmain() { orvela::run_client(); }
