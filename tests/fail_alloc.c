/* Test-only allocator shim, loaded with LD_PRELOAD into the program under
 * test: with HUEWEAVER_FAIL_ALLOC_AFTER=N in the environment, the first N
 * allocations succeed and every later one fails with ENOMEM, as when memory
 * runs out for good. Without the variable nothing fails.
 *
 * The real allocator is found with dlsym(RTLD_NEXT); dlsym itself may
 * allocate before that lookup is done, so those first requests are served
 * from a small static arena that is never released.
 *
 * Allocations made inside dlopen never fail: the C library's dynamic loader
 * crashes when its own allocations fail, which is not the program's to
 * handle. (The task scheduler dlopens its memory allocator once, when the
 * program starts it, long before the graph takes any memory.) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

static void *(*real_malloc)(size_t);
static void *(*real_calloc)(size_t, size_t);
static void *(*real_realloc)(void *, size_t);
static void (*real_free)(void *);
static int (*real_posix_memalign)(void **, size_t, size_t);
static void *(*real_aligned_alloc)(size_t, size_t);

static _Alignas(16) unsigned char arena[16384];
static size_t arena_used;
static int resolving;
static long limit = -1; /* -1: never fail */
static long made;
static _Thread_local int in_loader; /* inside dlopen on this thread */
static void *(*real_dlopen)(const char *, int);

static void *from_arena(size_t size)
{
    size = (size + 15) & ~(size_t)15;
    if (arena_used + size > sizeof arena)
        return NULL;
    void *p = arena + arena_used;
    arena_used += size;
    return p;
}

static int in_arena(const void *p)
{
    return (const unsigned char *)p >= arena && (const unsigned char *)p < arena + sizeof arena;
}

/* POSIX guarantees that dlsym's object pointer converts to a function
 * pointer; ISO C does not, hence the copy. */
#define LOOK_UP(target, name)                     \
    do {                                          \
        void *symbol = dlsym(RTLD_NEXT, name);    \
        memcpy(&(target), &symbol, sizeof symbol); \
    } while (0)

static void resolve(void)
{
    if (real_malloc != NULL || resolving)
        return;
    resolving = 1;
    LOOK_UP(real_malloc, "malloc");
    LOOK_UP(real_calloc, "calloc");
    LOOK_UP(real_realloc, "realloc");
    LOOK_UP(real_free, "free");
    LOOK_UP(real_posix_memalign, "posix_memalign");
    LOOK_UP(real_aligned_alloc, "aligned_alloc");
    LOOK_UP(real_dlopen, "dlopen");
    const char *setting = getenv("HUEWEAVER_FAIL_ALLOC_AFTER");
    if (setting != NULL)
        limit = strtol(setting, NULL, 10);
    resolving = 0;
}

/* 1 when this allocation is to fail. */
static int refuse(void)
{
    if (in_loader)
        return 0;
    if (limit >= 0 && made >= limit) {
        errno = ENOMEM;
        return 1;
    }
    ++made;
    return 0;
}

void *malloc(size_t size)
{
    resolve();
    if (real_malloc == NULL)
        return from_arena(size);
    return refuse() ? NULL : real_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    resolve();
    if (real_calloc == NULL) {
        if (size != 0 && count > (size_t)-1 / size)
            return NULL;
        return from_arena(count * size); /* static memory is already zero */
    }
    return refuse() ? NULL : real_calloc(count, size);
}

void *realloc(void *old, size_t size)
{
    resolve();
    if (in_arena(old)) {
        /* The old block's length is unknown; it ends at the arena's end at
         * the latest, and whatever lies between is the arena's own bytes. */
        size_t room = (size_t)(arena + sizeof arena - (unsigned char *)old);
        void *p = malloc(size);
        if (p != NULL)
            memcpy(p, old, size < room ? size : room);
        return p;
    }
    return refuse() ? NULL : real_realloc(old, size);
}

void free(void *p)
{
    resolve();
    if (p == NULL || in_arena(p))
        return;
    real_free(p);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    resolve();
    return refuse() ? ENOMEM : real_posix_memalign(out, alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    resolve();
    return refuse() ? NULL : real_aligned_alloc(alignment, size);
}

void *dlopen(const char *file, int mode)
{
    resolve();
    ++in_loader;
    void *handle = real_dlopen(file, mode);
    --in_loader;
    return handle;
}
