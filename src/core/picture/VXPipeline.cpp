/*
 * Lowers the calling thread's priority on Linux; does nothing elsewhere.
 */
#include "VXPipeline.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void VXYieldToTheWindow() {
#if defined(__linux__)
    thread_local bool done = false;
    if (done) return;
    done = true;
    // Linux keeps nice values per thread, so the thread id spares the others.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
#endif
}
