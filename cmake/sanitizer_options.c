/* The sanitizer runtime's defaults, built into every program of a sanitizer
 * build; ASAN_OPTIONS still sets any flag over them.
 *
 * intercept_tls_get_addr=0: the __tls_get_addr hook of GCC's runtime (up to
 * GCC 13; LLVM's up to 16) takes a dynamic TLS block that starts 16 bytes into
 * a page for one with the header of glibc 2.18 and older, and reads the two
 * words before it as the block's start and size. Since glibc 2.25 those words
 * are the allocator's own chunk header, so the leak checker's tracer scans a
 * range that is not mapped and dies at exit ("Tracer caught signal 11").
 * Whether a block lands there depends only on how many small blocks were
 * allocated before it (the PostgreSQL driver's libgnutls block did, after
 * changes elsewhere). Without the hook the blocks are still not taken for leaks:
 * the leak checker counts what the dynamic linker allocated as reachable. */
__attribute__((visibility("default"))) const char* __asan_default_options(void);

const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
