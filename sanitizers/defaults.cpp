// Sanitizer settings compiled into the sanitizer builds' programs. The
// end-to-end tests start the client with a clean environment, so options
// in the environment would not reach it; these do.

// NOLINTBEGIN(readability-identifier-naming): names the runtimes look up.
extern "C" {

// Stop at the first report, with a failing exit, on stderr where the tests look.
const char* __asan_default_options() { return "halt_on_error=1:exitcode=1:detect_leaks=1"; }

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

const char* __tsan_default_options() { return "halt_on_error=1:exitcode=66:second_deadlock_stack=1"; }

const char* __lsan_default_options() { return "suppressions=" ORVELA_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
}
// NOLINTEND(readability-identifier-naming)
