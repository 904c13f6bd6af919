# Sourced by the scripts that run sanitized binaries (test.sh, .ci/run): the
# AddressSanitizer, UBSan and leak-checker options every such run uses.
# intercept_tls_get_addr=0: the GL driver reaches its thread-local data through
# TLS descriptors, which the interceptor records as bogus blocks that crash the
# leak checker at exit once the driver is unloaded (docs/build.md).
# max_free_fill_size, free_fill_byte: a freed block's first 4 KiB are filled,
# so code the sanitizer does not instrument (the GL driver) that reads a block
# after its free follows the fill and faults, instead of the old bytes the
# quarantine would keep.
vt_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0:max_free_fill_size=4096:free_fill_byte=165"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$vt_root/scripts/lsan.supp:print_suppressions=0"
export VT_SOURCE_DIR="$vt_root"
unset vt_root
