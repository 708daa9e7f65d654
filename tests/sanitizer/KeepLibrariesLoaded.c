/* Preloaded into a process that runs the GL driver and has its leaks checked. The driver (swrast_dri, libLLVM,
 * the EGL vendor library) is otherwise unloaded before LeakSanitizer looks, and its allocations then show up as
 * leaks of "<unknown module>" that cannot be told from ours or suppressed by name. With every library kept
 * loaded, the driver's allocations stay reachable from its own globals, so only real leaks are reported. */
int dlclose(void* handle);

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
