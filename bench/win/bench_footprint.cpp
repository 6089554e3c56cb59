/*
 * What each driver DLL brings into the host's process: its size on disk,
 * the DLLs its import table names, how long LoadLibrary and FreeLibrary
 * take, and how many heap allocations one exchange makes.
 *
 * Allocations are counted by walking the loaded DLL's import table and
 * pointing every allocation function it imports (from any DLL) at a
 * counting wrapper; whatever the DLL allocates through code linked into
 * it ends in one of these. The serial driver exchanges with the box
 * simulator (schalter 1 and sensor 0 in turn), the USB driver with the
 * recording stand-in of Zendro40.DLL next to it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "program_folder.h"
#include "message_catcher.h"
#include "sim_client.h"

namespace {

// The median of these loads is reported, so a slow first load from disk hardly moves the figure.
const int load_repeats = 40;
// Split evenly between digital and analog, 1000 of each. It is also the divisor in allocation_row,
// so both allocation runs have to loop exactly this often.
const int exchanges = 2000;

// Shared by all the wrappers below. It runs on until it is set back to 0, so whoever reads it must
// know what ran since the last reset.
long allocations;

/* one wrapper per allocation function, each calling on to what the DLL's
   import slot held before */
LPVOID (WINAPI* real_heap_alloc)(HANDLE, DWORD, SIZE_T);
// Like the other real_ pointers, this one is null until walk_imports patches a slot of that name.
// The USB run overwrites what the serial run stored.
LPVOID (WINAPI* real_heap_realloc)(HANDLE, DWORD, LPVOID, SIZE_T);
HLOCAL (WINAPI* real_local_alloc)(UINT, SIZE_T);
HLOCAL (WINAPI* real_local_realloc)(HLOCAL, SIZE_T, UINT);
HGLOBAL (WINAPI* real_global_alloc)(UINT, SIZE_T);
HGLOBAL (WINAPI* real_global_realloc)(HGLOBAL, SIZE_T, UINT);
PVOID (WINAPI* real_rtl_allocate_heap)(PVOID, ULONG, SIZE_T);
PVOID (WINAPI* real_rtl_reallocate_heap)(PVOID, ULONG, PVOID, SIZE_T);
void* (*real_malloc)(size_t);
void* (*real_calloc)(size_t, size_t);
void* (*real_realloc)(void*, size_t);
char* (*real_strdup)(const char*);
char* (*real_underscore_strdup)(const char*);
void* (*real_aligned_malloc)(size_t, size_t);
// Operator new and new[] are reached under their mangled names, whose final j stands for an
// unsigned int size, the size_t of a 32-bit build.
void* (*real_new)(size_t);
void* (*real_new_array)(size_t);

// The wrappers count before they call on, so a failed request counts as well. The Windows ones
// must keep WINAPI: on 32-bit x86 the callee clears the stack there, and another convention would
// leave it unbalanced.
LPVOID WINAPI counting_heap_alloc(HANDLE h, DWORD f, SIZE_T n) { ++allocations; return real_heap_alloc(h, f, n); }
// A reallocation counts as one allocation, whether or not the block moves or grows.
LPVOID WINAPI counting_heap_realloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) { ++allocations; return real_heap_realloc(h, f, p, n); }
HLOCAL WINAPI counting_local_alloc(UINT f, SIZE_T n) { ++allocations; return real_local_alloc(f, n); }
HLOCAL WINAPI counting_local_realloc(HLOCAL p, SIZE_T n, UINT f) { ++allocations; return real_local_realloc(p, n, f); }
HGLOBAL WINAPI counting_global_alloc(UINT f, SIZE_T n) { ++allocations; return real_global_alloc(f, n); }
HGLOBAL WINAPI counting_global_realloc(HGLOBAL p, SIZE_T n, UINT f) { ++allocations; return real_global_realloc(p, n, f); }
PVOID WINAPI counting_rtl_allocate_heap(PVOID h, ULONG f, SIZE_T n) { ++allocations; return real_rtl_allocate_heap(h, f, n); }
PVOID WINAPI counting_rtl_reallocate_heap(PVOID h, ULONG f, PVOID p, SIZE_T n) { ++allocations; return real_rtl_reallocate_heap(h, f, p, n); }
// From here on the C runtime's functions, which use the default C convention and so carry no
// WINAPI.
void* counting_malloc(size_t n) { ++allocations; return real_malloc(n); }
void* counting_calloc(size_t c, size_t n) { ++allocations; return real_calloc(c, n); }
void* counting_realloc(void* p, size_t n) { ++allocations; return real_realloc(p, n); }
char* counting_strdup(const char* s) { ++allocations; return real_strdup(s); }
char* counting_underscore_strdup(const char* s) { ++allocations; return real_underscore_strdup(s); }
void* counting_aligned_malloc(size_t n, size_t a) { ++allocations; return real_aligned_malloc(n, a); }
void* counting_new(size_t n) { ++allocations; return real_new(n); }
void* counting_new_array(size_t n) { ++allocations; return real_new_array(n); }

// Ties an import name to its wrapper and to the variable that takes the displaced address. The
// real field is a void** so that one loop can fill pointers of different types.
struct counted_function {
    const char* name;
    void* wrapper;
    void** real;
};

#define COUNTED(name, wrapper, real) {name, reinterpret_cast<void*>(wrapper), reinterpret_cast<void**>(&real)}
// The lookup compares the function name alone, in exact case, and ignores which DLL it comes from.
// A new entry needs its own wrapper and real_ pointer with the same signature and calling
// convention.
const counted_function counted_functions[] = {
    COUNTED("HeapAlloc", counting_heap_alloc, real_heap_alloc),
    COUNTED("HeapReAlloc", counting_heap_realloc, real_heap_realloc),
    COUNTED("LocalAlloc", counting_local_alloc, real_local_alloc),
    COUNTED("LocalReAlloc", counting_local_realloc, real_local_realloc),
    COUNTED("GlobalAlloc", counting_global_alloc, real_global_alloc),
    COUNTED("GlobalReAlloc", counting_global_realloc, real_global_realloc),
    COUNTED("RtlAllocateHeap", counting_rtl_allocate_heap, real_rtl_allocate_heap),
    COUNTED("RtlReAllocateHeap", counting_rtl_reallocate_heap, real_rtl_reallocate_heap),
    COUNTED("malloc", counting_malloc, real_malloc),
    COUNTED("calloc", counting_calloc, real_calloc),
    COUNTED("realloc", counting_realloc, real_realloc),
    COUNTED("strdup", counting_strdup, real_strdup),
    COUNTED("_strdup", counting_underscore_strdup, real_underscore_strdup),
    COUNTED("_aligned_malloc", counting_aligned_malloc, real_aligned_malloc),
    COUNTED("_Znwj", counting_new, real_new),          /* operator new(unsigned) */
    COUNTED("_Znaj", counting_new_array, real_new_array),  /* operator new[](unsigned) */
};
#undef COUNTED

// The names are copied into strings, so the table stays usable after the DLL has been unloaded.
struct import_table {
    std::vector<std::string> dlls;
    std::vector<std::string> counted;   /* allocation functions found, as DLL!name */
    void* calloc_slot_target = nullptr; /* after patching: what the DLL's calloc slot calls */
    void* heap_alloc_slot_target = nullptr;
};

/* Walks the import descriptors; with patch set, points every allocation
   import at its counting wrapper. */
import_table walk_imports(HMODULE module, bool patch)
{
    import_table table;
    // A module handle is the address at which the image is mapped. The offsets in the headers
    // count from there, hence base + offset throughout.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A DLL without an import directory gives an empty table, which joined prints as "none".
    if (dir.VirtualAddress == 0)
        return table;
    // The descriptor array has no count; an entry whose Name is 0 ends it.
    for (auto desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        const char* dll = reinterpret_cast<char*>(base + desc->Name);
        table.dlls.push_back(dll);
        // Two parallel arrays: the loader overwrites the FirstThunk entries with function
        // addresses, while OriginalFirstThunk still leads to the names. They must advance
        // together, since the nth name belongs to the nth slot.
        auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to compare, so it is neither listed nor patched.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name =
                reinterpret_cast<char*>(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (const counted_function& f : counted_functions) {
                if (strcmp(f.name, name) != 0)
                    continue;
                // Recorded with and without patch, so static_figures can list the allocation
                // imports of a DLL it leaves untouched.
                table.counted.push_back(std::string(dll) + "!" + name);
                if (!patch)
                    break;
                DWORD old;
                // The page with the import slots may be read-only, and writing to it would then
                // fault. The old protection is put back after the write.
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
                *f.real = reinterpret_cast<void*>(slots->u1.Function);
                // The previous address has to be stored first, as on the line above: a wrapper
                // reached through this slot calls on through that pointer.
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(f.wrapper);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
                // Read back from the slot, not taken from f.wrapper, so that check_counting calls
                // what the DLL itself would call.
                if (strcmp(name, "calloc") == 0)
                    table.calloc_slot_target = reinterpret_cast<void*>(slots->u1.Function);
                if (strcmp(name, "HeapAlloc") == 0)
                    table.heap_alloc_slot_target = reinterpret_cast<void*>(slots->u1.Function);
                break;
            }
        }
    }
    return table;
}

// True if every imported DLL is on the list, and so also for a DLL with no imports. Case is
// ignored, so "KERNEL32.dll" matches "kernel32.dll"; a null extra matches nothing.
bool only_system_dlls(const import_table& t, const char* extra)
{
    const char* allowed[] = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll", extra};
    for (const std::string& dll : t.dlls) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || (a && _stricmp(a, dll.c_str()) == 0);
        if (!ok)
            return false;
    }
    return true;
}

// Two items "a" and "b" become "a, b"; no items become "none".
std::string joined(const std::vector<std::string>& items)
{
    std::string all;
    for (const std::string& i : items)
        all += (all.empty() ? "" : ", ") + i;
    return all.empty() ? "none" : all;
}

/* size, imports, load and unload times; false if the DLL does not load */
bool static_figures(const char* name, const char* extra_import)
{
    // The same full path serves for the size and for loading, so both figures belong to one file.
    const std::string path = program_file(name);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) {
        result_row(format("%s", name), "missing", "-", "-");
        return false;
    }
    std::vector<double> load_ms, free_ms;
    import_table table;
    // Loading a DLL that is already in the process merely raises its reference count. The times
    // mean something only if nothing else holds the DLL, which is why main calls this before the
    // allocation runs.
    for (int i = 0; i < load_repeats; ++i) {
        const double start = clock_ms();
        HMODULE module = LoadLibraryA(path.c_str());
        const double loaded = clock_ms();
        if (!module) {
            result_row(format("%s", name), format("does not load (error %lu)", GetLastError()), "-", "-");
            return false;
        }
        // The imports are the same at every load, so one walk is enough. It does not patch, which
        // leaves the DLL as the loader made it.
        if (i == 0)
            table = walk_imports(module, false);
        FreeLibrary(module);
        load_ms.push_back(loaded - start);
        free_ms.push_back(clock_ms() - loaded);
    }
    const summary l = summarise(load_ms);
    const summary f = summarise(free_ms);
    printf("  %s: %lu bytes; imports %s; allocation imports %s\n", name, attributes.nFileSizeLow,
           joined(table.dlls).c_str(), joined(table.counted).c_str());
    printf("  %s: LoadLibrary median %.3f ms (min %.3f, max %.3f), FreeLibrary median %.3f ms (min %.3f, max %.3f)\n",
           name, l.median, l.min, l.max, f.median, f.min, f.max);
    result_row(format("%s: file size", name), format("%lu bytes", attributes.nFileSizeLow), "-", "-");
    const bool system_only = only_system_dlls(table, extra_import);
    result_row(format("%s: imported DLLs", name), joined(table.dlls),
               extra_import ? format("system DLLs and %s only", extra_import) : "system DLLs only",
               met(system_only));
    // With an extra import the load time covers that DLL too, as the loader brings it in along
    // with the driver.
    result_row(format("%s: LoadLibrary / FreeLibrary, median%s", name, extra_import ? " (with Zendro40.DLL)" : ""),
               format("%.3f / %.3f ms", l.median, f.median), "-", "-");
    return true;
}

/* A zero is only worth something if the counting works: one allocation
   made through the DLL's own (patched) import slot must count as one. */
void check_counting(const char* name, const import_table& table)
{
    // Cleared before the test call so that the printed count is that call's alone, and again
    // afterwards so that it does not enter the driver's figure.
    allocations = 0;
    if (table.calloc_slot_target) {
        free(reinterpret_cast<void* (*)(size_t, size_t)>(table.calloc_slot_target)(1, 16));
    } else if (table.heap_alloc_slot_target) {
        // The cast restores the exact signature, WINAPI included, that the slot's target is called
        // with.
        auto heap_alloc = reinterpret_cast<LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>(table.heap_alloc_slot_target);
        HeapFree(GetProcessHeap(), 0, heap_alloc(GetProcessHeap(), 0, 16));
    } else {
        // Without either slot the run goes on unchecked; its count is still reported.
        printf("  %s: imports no calloc or HeapAlloc to check the counting with\n", name);
        return;
    }
    printf("  %s: counting checked, one allocation through its import slot counted %ld\n", name, allocations);
    allocations = 0;
}

void allocation_row(const char* name, long count, const import_table& table)
{
    const double per = static_cast<double>(count) / exchanges;
    printf("  %s: %ld allocations in %d exchanges through %s\n", name, count, exchanges, joined(table.counted).c_str());
    result_row(format("%s: heap allocations per exchange", name), format("%g (%ld in %d)", per, count, exchanges),
               "0", met(count == 0));
}

void serial_allocations()
{
    serial_driver driver;
    if (!driver.prepare(false)) {
        result_row("comZendro.dll: heap allocations per exchange", "not measured: driver not prepared", "0", "-");
        return;
    }
    // Patched after prepare, so what the driver allocates while it gets ready is not counted.
    const import_table table = walk_imports(driver.module, true);
    check_counting("comZendro.dll", table);
    for (int i = 0; i < exchanges; ++i)
        driver.exchange(frame_cases[i % 2 ? 2 : 0]);   /* digital and analog, master only */
    const long count = allocations;
    allocation_row("comZendro.dll", count, table);
}

void usb_allocations()
{
    HMODULE module = LoadLibraryA("usbZendro40.dll");
    if (!module) {
        result_row("usbZendro40.dll: heap allocations per exchange", "not measured: does not load", "0", "-");
        return;
    }
    auto vorbereitung = export_of<vorbereitung_fn>(module, "vorbereitung");
    auto schalter = export_of<schalter_fn>(module, "schalter");
    auto sensor = export_of<sensor_fn>(module, "sensor");
    // Patched before vorbereitung, unlike in the serial run, so that its allocations can be
    // printed apart. The reset after that keeps them out of the figure per exchange.
    const import_table table = walk_imports(module, true);
    check_counting("usbZendro40.dll", table);
    {
        message_catcher boxes;   /* the stand-in opens; a failed open would show a box */
        vorbereitung();
    }
    printf("  usbZendro40.dll: %ld allocations in vorbereitung\n", allocations);
    allocations = 0;
    for (int i = 0; i < exchanges; ++i) {
        if (i % 2)
            sensor(0);
        else
            schalter(1);
    }
    // Taken before FreeLibrary, because the DLL's unload code still runs through the patched slots
    // and could add to the count.
    const long count = allocations;
    FreeLibrary(module);
    allocation_row("usbZendro40.dll", count, table);
}

}

// The simulator must answer even for the USB part, since without it nothing is measured. A missing
// DLL or a missed goal shows in the result rows and leaves the exit status at 0.
int main()
{
    if (!sim_open("COM6") || !sim_reset()) {
        fprintf(stderr, "box simulator not reachable on COM6\n");
        return 1;
    }
    // The allocation run follows only if the DLL was found and loaded; otherwise static_figures
    // has already written a row saying why.
    if (static_figures("comZendro.dll", nullptr))
        serial_allocations();
    if (static_figures("usbZendro40.dll", "Zendro40.DLL"))
        usb_allocations();
    sim_close();
    return 0;
}
