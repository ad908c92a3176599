// Measures a program from outside, loaded with LD_PRELOAD: the time of every
// glfwSwapBuffers, and the allocations (malloc, calloc, realloc and every
// operator new) made directly by the program's own code, that is whose
// caller lies in the executable's own code, not in a library.
//
// SECTORWALK_BENCH_START: CLOCK_MONOTONIC nanoseconds at the launch (the
// driver's clock). SECTORWALK_BENCH_WARMUP and SECTORWALK_BENCH_FRAMES: after
// the FRAMES-th swap the figures go to SECTORWALK_BENCH_REPORT and the
// process ends at once. The steady figures cover the swaps after WARMUP;
// FRAMES 1 ends at the first swap, for the time to it alone (a program that
// draws only when something changes may draw no more), the steady figures
// then 0. The report is one line of key=value pairs; times in seconds.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);

enum { MAX_RANGES = 16 };
static uintptr_t code_start[MAX_RANGES];
static uintptr_t code_end[MAX_RANGES];
static int code_ranges;
static atomic_long own_allocations;

static long start_ns;
static long warmup = 60;
static long frames = 600;
static const char* report_path;
static long swaps;
static long first_swap_ns;
static long warmup_swap_ns;
static long warmup_allocations;

static long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000L + t.tv_nsec;
}

// The executable is the first object listed; its executable segments are
// its own code.
static int find_code(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    for (int i = 0; i < info->dlpi_phnum && code_ranges < MAX_RANGES; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        if (segment->p_type == PT_LOAD && (segment->p_flags & PF_X)) {
            code_start[code_ranges] = info->dlpi_addr + segment->p_vaddr;
            code_end[code_ranges] = code_start[code_ranges] + segment->p_memsz;
            ++code_ranges;
        }
    }
    return 1;
}

static long number(const char* name, long fallback) {
    const char* text = getenv(name);
    return text != NULL && *text != '\0' ? strtol(text, NULL, 10) : fallback;
}

__attribute__((constructor)) static void start(void) {
    dl_iterate_phdr(find_code, NULL);
    start_ns = number("SECTORWALK_BENCH_START", now_ns());
    warmup = number("SECTORWALK_BENCH_WARMUP", warmup);
    frames = number("SECTORWALK_BENCH_FRAMES", frames);
    if (warmup < 1) {
        warmup = 1;
    }
    if (frames != 1 && frames <= warmup) {
        frames = warmup + 1;
    }
    report_path = getenv("SECTORWALK_BENCH_REPORT");
}

static void count(const void* caller) {
    const uintptr_t at = (uintptr_t)caller;
    for (int i = 0; i < code_ranges; ++i) {
        if (at >= code_start[i] && at < code_end[i]) {
            atomic_fetch_add_explicit(&own_allocations, 1, memory_order_relaxed);
            return;
        }
    }
}

void* malloc(size_t size) {
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t count_, size_t size) {
    count(__builtin_return_address(0));
    return __libc_calloc(count_, size);
}

void* realloc(void* pointer, size_t size) {
    count(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

// Each operator new counts its caller and takes the memory from the C
// library, as the C++ library's own does, so that its operator delete frees
// it. The C++ library may not even be loaded yet where a driver brings it in
// later. A benchmark has no use for new-handlers: out of memory ends it.
static void* allocate(size_t size, size_t alignment, int may_fail) {
    if (size == 0) {
        size = 1;
    }
    void* pointer = NULL;
    if (alignment <= 16) {
        pointer = __libc_malloc(size);
    } else if (posix_memalign(&pointer, alignment, size) != 0) {
        pointer = NULL;
    }
    if (pointer == NULL && !may_fail) {
        abort();
    }
    return pointer;
}

void* _Znwm(size_t size) {
    count(__builtin_return_address(0));
    return allocate(size, 0, 0);
}
void* _Znam(size_t size) {
    count(__builtin_return_address(0));
    return allocate(size, 0, 0);
}
void* _ZnwmRKSt9nothrow_t(size_t size, const void* tag) {
    (void)tag;
    count(__builtin_return_address(0));
    return allocate(size, 0, 1);
}
void* _ZnamRKSt9nothrow_t(size_t size, const void* tag) {
    (void)tag;
    count(__builtin_return_address(0));
    return allocate(size, 0, 1);
}
void* _ZnwmSt11align_val_t(size_t size, size_t alignment) {
    count(__builtin_return_address(0));
    return allocate(size, alignment, 0);
}
void* _ZnamSt11align_val_t(size_t size, size_t alignment) {
    count(__builtin_return_address(0));
    return allocate(size, alignment, 0);
}

static void report_and_end(long end_ns, long allocations) {
    char line[512];
    const long steady_frames = frames > warmup ? frames - warmup : 0;
    const double steady_s = steady_frames > 0 ? (double)(end_ns - warmup_swap_ns) / 1e9 : 0.0;
    const int length = snprintf(line, sizeof line,
                                "first_frame=%.6f steady_frames=%ld steady_seconds=%.6f fps=%.3f "
                                "allocations_per_frame=%.6f own_allocations=%ld\n",
                                (double)(first_swap_ns - start_ns) / 1e9, steady_frames, steady_s,
                                steady_s > 0 ? (double)steady_frames / steady_s : 0.0,
                                steady_frames > 0 ? (double)(allocations - warmup_allocations) /
                                                        (double)steady_frames
                                                  : 0.0,
                                allocations);
    if (report_path != NULL) {
        const int fd = open(report_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (write(fd, line, (size_t)length) != length) {
                unlink(report_path);
            }
            close(fd);
        }
    }
    _exit(0);
}

typedef struct GLFWwindow GLFWwindow;

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*next)(GLFWwindow*);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "glfwSwapBuffers");
    }
    next(window);
    const long at = now_ns();
    const long allocations = atomic_load(&own_allocations);
    ++swaps;
    if (swaps == 1) {
        first_swap_ns = at;
    }
    if (swaps == warmup) {
        warmup_swap_ns = at;
        warmup_allocations = allocations;
    }
    if (swaps == frames) {
        report_and_end(at, allocations);
    }
}
