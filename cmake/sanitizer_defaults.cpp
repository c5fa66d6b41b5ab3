// Linked into every program of a sanitized build, the program under test included, so that the
// sanitizers act the same however the program is started: by a test, in a terminal emulator or
// by hand. ASAN_OPTIONS and UBSAN_OPTIONS in the environment still override these.
//
// A finding ends the process with status 86: the program's own endings are 0 and 1 (output
// lost), and a finding must never pass for either of them.

extern "C" {

// NOLINTBEGIN: the sanitizer runtimes look these hooks up by these names.
__attribute__((used)) const char* __asan_default_options() {
  return "exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

__attribute__((used)) const char* __ubsan_default_options() {
  return "exitcode=86:halt_on_error=1:print_stacktrace=1";
}
// NOLINTEND

}  // extern "C"
