// Preloaded by scripts/thread-census.sh into every suite of a build: each
// pthread_create is recorded in the file $VT_THREAD_CENSUS as "binary<TAB>
// starter<TAB>symbol", the starter being "product" when the first caller
// outside the C and C++ runtimes is the binary itself (the product's code
// and the tests', linked in), else the library that started it (the GL
// driver's rasterisers, the audio library's mixer). C, no dependency.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static int passThrough(const char* name) {
    return !name || strstr(name, "libc.so") || strstr(name, "libstdc++") || strstr(name, "libgcc") ||
           strstr(name, "thread-census") || strstr(name, "libpthread");
}

int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
    static create_fn real;
    if (!real) real = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    const char* out = getenv("VT_THREAD_CENSUS");
    if (out) {
        void* frames[64];
        int n = backtrace(frames, 64);
        char exe[512] = {0};
        ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (len < 0) len = 0;
        exe[len] = 0;
        const char* who = "?";
        const char* sym = "?";
        for (int i = 1; i < n; ++i) {
            Dl_info info;
            if (!dladdr(frames[i], &info)) continue;
            if (passThrough(info.dli_fname)) continue;
            {
                const char* a = strrchr(info.dli_fname, '/');
                const char* b = strrchr(exe, '/');
                a = a ? a + 1 : info.dli_fname;
                b = b ? b + 1 : exe;
                who = (strcmp(a, b) == 0 || strcmp(info.dli_fname, "/proc/self/exe") == 0) ? "product"
                                                                                           : info.dli_fname;
            }
            sym = info.dli_sname ? info.dli_sname : "?";
            break;
        }
        char line[1200];
        const char* base = strrchr(exe, '/');
        int m = snprintf(line, sizeof line, "%s\t%s\t%s\n", base ? base + 1 : exe, who, sym);
        int fd = open(out, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd >= 0) {
            write(fd, line, (size_t)m);
            close(fd);
        }
    }
    return real(t, a, f, arg);
}
