/*
 * The search's worker thread. Its job is on the heap and belongs to the
 * thread; the only state shared with the window is the number of the
 * current search and the count of running workers, both changed with
 * interlocked calls.
 */
#include "search_worker.h"

#include "port_search.h"

namespace {

volatile LONG current_search = 0;
volatile LONG running_workers = 0;

struct search_job {
    HWND window;
    long number;
    std::vector<std::string> ports;
};

bool stale(long number) { return InterlockedCompareExchange(&current_search, 0, 0) != number; }

void post(const search_job& job, UINT message, LPARAM lparam)
{
    PostMessageW(job.window, message, static_cast<WPARAM>(job.number), lparam);
}

DWORD WINAPI search_thread(void* parameter)
{
    search_job* job = static_cast<search_job*>(parameter);
    bool cancelled = false;
    for (size_t i = 0; i < job->ports.size(); ++i) {
        if (stale(job->number)) {
            cancelled = true;
            break;
        }
        post(*job, search_message_probing, static_cast<LPARAM>(i));
        const long number = job->number;
        probe_result* r = new probe_result(probe_port(job->ports[i], [number] { return stale(number); }));
        cancelled = r->cancelled;   /* read before the post: then the window owns it */
        if (!PostMessageW(job->window, search_message_result, static_cast<WPARAM>(job->number),
                          reinterpret_cast<LPARAM>(r)))
            delete r;   /* the window is gone */
        if (cancelled)
            break;
    }
    post(*job, search_message_done, cancelled || stale(job->number) ? 1 : 0);
    delete job;
    InterlockedDecrement(&running_workers);
    return 0;
}

}

long search_start(HWND window, const std::vector<std::string>& ports)
{
    search_job* job = new search_job{window, InterlockedIncrement(&current_search), ports};
    const long number = job->number;
    InterlockedIncrement(&running_workers);
    HANDLE thread = CreateThread(nullptr, 0, search_thread, job, 0, nullptr);
    if (!thread) {
        InterlockedDecrement(&running_workers);
        delete job;
        return 0;
    }
    CloseHandle(thread);
    return number;
}

void search_cancel() { InterlockedIncrement(&current_search); }

bool search_is_current(long number) { return number != 0 && !stale(number); }

bool search_worker_running() { return InterlockedCompareExchange(&running_workers, 0, 0) != 0; }
