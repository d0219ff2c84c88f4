// The system's own open-file and pick-folder dialog.

#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shobjidl.h>

#include <optional>
#include <string>

#include "platform/windows/wide.h"

namespace vd::platform::win {

namespace {

template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T** out() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

}  // namespace

// Runs on a thread of its own that waits while the dialog is open. Every failure is an answer of none,
// as a cancel is.
std::optional<std::string> choose_with_dialog(bool folder, std::string_view title) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::string> answer;
    [&] {
        ComPtr<IFileOpenDialog> dialog;
        if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                    reinterpret_cast<void**>(dialog.out()))))
            return;
        FILEOPENDIALOGOPTIONS options = 0;
        if (FAILED(dialog->GetOptions(&options))) return;
        options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
        options |= folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
        if (FAILED(dialog->SetOptions(options))) return;
        if (!folder) {
            const COMDLG_FILTERSPEC all[] = {{L"All Files", L"*.*"}};
            if (FAILED(dialog->SetFileTypes(1, all))) return;
        }
        std::wstring wide_title = widen(title);
        dialog->SetTitle(wide_title.c_str());
        if (FAILED(dialog->Show(nullptr))) return;  // cancelled, or no dialog could be shown
        ComPtr<IShellItem> item;
        if (FAILED(dialog->GetResult(item.out()))) return;
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) answer = narrow(path);
        CoTaskMemFree(path);
    }();
    if (SUCCEEDED(init)) CoUninitialize();
    return answer;
}

}  // namespace vd::platform::win
