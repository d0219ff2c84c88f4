/*
 * Shows the system's file dialog through COM and turns the chosen item into a narrow string. Each
 * COM call that can leave nothing to read is checked before the next, so a cancel or a failure
 * falls through to the empty result.
 */
#include "platform/windows/dialog.h"

#include <shobjidl.h>

#include "platform/windows/wide.h"

namespace vd::platform::win {

namespace {

// Owns one COM reference and releases it at the end of its scope; copying is deleted because two
// owners would release it twice.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    // For calls that store a new reference here. Use it only while empty: an earlier pointer would
    // be overwritten without a Release.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

}  // namespace

std::optional<std::string> choose_path(FileDialogKind kind, std::string_view title) {
    // The dialog runs on its own thread, which needs COM of its own.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::string> chosen;
    {
        ComPtr<IFileOpenDialog> dialog;
        if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
            FILEOPENDIALOGOPTIONS options = 0;
            // The dialog's default options are read first so that the flags below add to them
            // instead of replacing them.
            dialog->GetOptions(&options);
            options |= FOS_FORCEFILESYSTEM;
            if (kind == FileDialogKind::Folder) {
                options |= FOS_PICKFOLDERS;
            } else {
                const COMDLG_FILTERSPEC all{L"All Files", L"*.*"};
                dialog->SetFileTypes(1, &all);
            }
            dialog->SetOptions(options);
            std::wstring wide_title = widen(title);
            dialog->SetTitle(wide_title.c_str());
            ComPtr<IShellItem> item;
            if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(item.out()))) {
                PWSTR path = nullptr;
                if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
                    chosen = narrow(path);
                    // The shell allocated this string for the caller, so it is freed once its text
                    // has been taken over.
                    CoTaskMemFree(path);
                }
            }
        }
    }
    // S_FALSE, COM already set up on this thread, also counts as success and needs its own
    // matching call; a failed start must not be undone.
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

}  // namespace vd::platform::win
