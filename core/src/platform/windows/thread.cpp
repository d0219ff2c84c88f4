#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace vd::platform {

void set_thread_name(std::string_view name) {
    // SetThreadDescription arrived in Windows 10 1607; look it up so older systems still start.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description) set_description(GetCurrentThread(), win::widen(name).c_str());
}

}  // namespace vd::platform
