/* The posix-threads runtime (libwinpthread) calls GetTickCount64, which
 * Windows XP's kernel32 does not have: a program importing it would not start
 * there. Its import slot is defined here instead, so the linker takes it from
 * this object and not from kernel32's import library; the function uses the
 * real call where the system has one.
 *
 * Compiled into every program that links platform_win32 (an interface source
 * of that library), since the linker would not come back to an archive for
 * it once the runtime asks. */
#include <windows.h>

typedef ULONGLONG(WINAPI* TickCount64Function)(void);

static ULONGLONG WINAPI TickCount64(void) {
    static TickCount64Function real;
    static int looked;
    if (!looked) {
        real = (TickCount64Function)(void (*)(void))GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                  "GetTickCount64");
        looked = 1;
    }
    if (real) return real();
    /* XP: the 32-bit count. It wraps after 49.7 days; the runtime uses it only
     * for time-outs of waits, which our single-threaded programs do not make. */
    return GetTickCount();
}

TickCount64Function imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = TickCount64;
