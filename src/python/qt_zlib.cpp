// SPDX-License-Identifier: MIT
// zlib as karvo-render sets it up (deflate/deflate_level.cpp), for Qt's PDF engine in a Python
// process: there the interpreter, which links zlib itself, comes first in the dynamic linker's
// search, so Qt's calls would reach zlib's own deflate and the PDF pages would be deflated
// otherwise than karvo-render deflates them. The calls of Qt's GUI library (the PDF engine, its
// page streams) and of its core library (qCompress, the embedded fonts) are pointed at the
// module's own definitions instead, as they are in karvo-render; every other library of the
// process, the interpreter's zlib module among them, keeps zlib's.
#include "python/qt_zlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace karvo::python {

namespace {

// The calls that deflate/deflate_level.cpp defines.
constexpr std::array<std::string_view, 11> kCalls = {
    "deflateInit_",         "deflate",     "deflateEnd",    "deflateReset", "deflateSetDictionary",
    "deflateGetDictionary", "deflateCopy", "deflateParams", "deflateTune",  "deflatePending",
    "deflatePrime"};

#if defined(__x86_64__)
constexpr std::uint32_t kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_X86_64_GLOB_DAT;
constexpr bool kKnownMachine = true;
#elif defined(__aarch64__)
constexpr std::uint32_t kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_AARCH64_GLOB_DAT;
constexpr bool kKnownMachine = true;
#else
constexpr std::uint32_t kJumpSlot = 0;
constexpr std::uint32_t kGlobalData = 0;
constexpr bool kKnownMachine = false;
#endif

// What lies at `address` in the process, for the tables of a loaded library.
template <class T>
T* at(ElfW(Addr) address) {
    return reinterpret_cast<T*>(address);  // NOLINT(performance-no-int-to-ptr)
}

struct Patch {
    void* self = nullptr;  // this module, as dlopen knows it
    int pointed = 0;       // slots pointed at the module's calls
};

// The module's own definition of `name` (dlsym on the module looks in it first).
void* ownCall(void* self, std::string_view name) { return dlsym(self, std::string(name).c_str()); }

// Writes `target` into the slot at `slot`; one that the dynamic linker made read-only after
// relocating (`readOnly`, in the library's RELRO segment) is made writable for the write.
bool writeSlot(void** slot, void* target, bool readOnly) {
    if (!readOnly) {
        *slot = target;
        return true;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* const start = at<void>(reinterpret_cast<std::uintptr_t>(slot) & ~(page - 1));
    if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0) return false;
    *slot = target;
    return mprotect(start, page, PROT_READ) == 0;
}

int patchLibrary(dl_phdr_info* info, std::size_t, void* data) {
    auto& patch = *static_cast<Patch*>(data);
    const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (name.find("/libQt6Gui.so") == std::string_view::npos &&
        name.find("/libQt6Core.so") == std::string_view::npos)
        return 0;
    const ElfW(Addr) base = info->dlpi_addr;
    const ElfW(Dyn)* dynamic = nullptr;
    ElfW(Addr) relroStart = 0;
    ElfW(Addr) relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_GNU_RELRO) {
            relroStart = base + info->dlpi_phdr[i].p_vaddr;
            relroEnd = relroStart + info->dlpi_phdr[i].p_memsz;
        }
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = at<const ElfW(Dyn)>(base + info->dlpi_phdr[i].p_vaddr);
    if (dynamic == nullptr) return 0;
    // The dynamic linker has made these addresses absolute where it may write the section;
    // elsewhere they are relative to the library's base.
    const auto address = [base](ElfW(Addr) value) { return value < base ? value + base : value; };
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    const ElfW(Rela) * tables[2] = {};
    std::size_t sizes[2] = {};
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB:
                symbols = at<const ElfW(Sym)>(address(d->d_un.d_ptr));
                break;
            case DT_STRTAB:
                strings = at<const char>(address(d->d_un.d_ptr));
                break;
            case DT_JMPREL:
                tables[0] = at<const ElfW(Rela)>(address(d->d_un.d_ptr));
                break;
            case DT_PLTRELSZ:
                sizes[0] = d->d_un.d_val;
                break;
            case DT_RELA:
                tables[1] = at<const ElfW(Rela)>(address(d->d_un.d_ptr));
                break;
            case DT_RELASZ:
                sizes[1] = d->d_un.d_val;
                break;
            default:
                break;
        }
    }
    if (symbols == nullptr || strings == nullptr) return 0;
    for (int t = 0; t < 2; ++t) {
        if (tables[t] == nullptr) continue;
        for (std::size_t k = 0; k < sizes[t] / sizeof(ElfW(Rela)); ++k) {
            const ElfW(Rela)& r = tables[t][k];
            const auto type = static_cast<std::uint32_t>(ELF64_R_TYPE(r.r_info));
            if (type != kJumpSlot && type != kGlobalData) continue;
            const std::string_view symbol = strings + symbols[ELF64_R_SYM(r.r_info)].st_name;
            for (const std::string_view call : kCalls) {
                if (symbol != call) continue;
                void* const own = ownCall(patch.self, call);
                const ElfW(Addr) place = base + r.r_offset;
                const bool readOnly = place >= relroStart && place < relroEnd;
                if (own != nullptr && writeSlot(at<void*>(place), own, readOnly)) ++patch.pointed;
            }
        }
    }
    return 0;
}

}  // namespace

bool useProgramZlibInQt() {
    if (!kKnownMachine) return false;
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&useProgramZlibInQt), &self) == 0 ||
        self.dli_fname == nullptr)
        return false;
    Patch patch;
    patch.self = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (patch.self == nullptr) return false;
    // The module's own definitions, not zlib's: a build that hid them has nothing to point at.
    if (ownCall(patch.self, "deflateInit_") == dlsym(RTLD_DEFAULT, "deflateInit_")) {
        dlclose(patch.self);
        return false;
    }
    dl_iterate_phdr(patchLibrary, &patch);
    dlclose(patch.self);
    return patch.pointed > 0;
}

}  // namespace karvo::python
