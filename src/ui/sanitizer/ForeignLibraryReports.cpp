// Built into the program and its GUI tests only with AddressSanitizer on Linux. The browser
// engine's library deletes one of its objects (under ~WebContentsAdapter, at every exit) with
// another size than the one it was made with; the sanitizer's new-delete-type-mismatch report
// then aborts the program, and nothing after it in the run is checked. This sized delete hands a
// delete called from that library to the unsized one, which leaves out the size check alone
// (every other check still runs on it), and every other delete to the sanitizer's own.

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

struct CodeRange {
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    bool holds(std::uintptr_t address) const { return address >= begin && address < end; }
};

int findBrowserEngineCode(dl_phdr_info* library, size_t, void* found) {
    if (!library->dlpi_name || !std::strstr(library->dlpi_name, "/libQt6WebEngineCore.so"))
        return 0;
    auto& range = *static_cast<CodeRange*>(found);
    for (int i = 0; i < library->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = library->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const std::uintptr_t begin = library->dlpi_addr + segment.p_vaddr;
        range.begin = std::min(range.begin, begin);
        range.end = std::max(range.end, begin + segment.p_memsz);
    }
    return 1;
}

// The library is one the program is linked with, so it is in place before the first delete.
const CodeRange& browserEngineCode() {
    static const CodeRange range = [] {
        CodeRange found;
        dl_iterate_phdr(findBrowserEngineCode, &found);
        return found;
    }();
    return range;
}

using SizedDelete = void (*)(void*, std::size_t) noexcept;

SizedDelete sanitizersSizedDelete() {
    static const auto next = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    return next;
}

}  // namespace

// Only the sized delete is replaced; the unsized one stays the sanitizer's.
#pragma GCC diagnostic ignored "-Wsized-deallocation"
void operator delete(void* object, std::size_t size) noexcept {
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const SizedDelete checked = sanitizersSizedDelete();
    if (browserEngineCode().holds(caller) || !checked) {
        ::operator delete(object);
        return;
    }
    checked(object, size);
}

// The software GL driver is unloaded at the exit, before the leak check runs: what its own data
// still pointed to is then reported as leaked, under whatever library the check last saw at
// those addresses. Here a library stays loaded until the exit, so the check sees what it sees.
extern "C" int dlclose(void*) {
    return 0;
}
