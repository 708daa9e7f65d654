/* Linked into every suite and the game of the ThreadSanitizer build. The sanitizer keeps its own record of the
 * calls being run and unwinds it in its longjmp interceptor, but it does not intercept glibc's fortified
 * __longjmp_chk, which the system's Lua library calls to raise every script error. An error raised from one of our
 * C functions then left that function's frames on the record for good: reports named callers long returned, and
 * each later stack the sanitizer stored was deeper, so a suite that raises thousands of script errors grew by
 * gigabytes. Defined here, this symbol is found before glibc's and hands the jump to the intercepted longjmp. */
#undef _FORTIFY_SOURCE
#include <setjmp.h>

__attribute__((noreturn)) void __longjmp_chk(jmp_buf env, int value);

void __longjmp_chk(jmp_buf env, int value)
{
    longjmp(env, value);
}
