/* One thread-local variable in a library loaded at run time, so that its block
 * is allocated on the first access. */
static __thread long probe_value;

__attribute__((visibility("default"))) long* kvtest_tls_probe_address(void);

long* kvtest_tls_probe_address(void) { return &probe_value; }
