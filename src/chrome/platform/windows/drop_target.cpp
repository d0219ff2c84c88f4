#include "chrome/platform/windows/drop_target.h"

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <shellapi.h>

#include <atomic>
#include <utility>

#include "platform/windows/wide.h"

namespace vd::chrome {

namespace {

// At most this many paths are taken from one drop; a drop of more is a mistake, not content.
constexpr UINT k_most_paths = 4096;

// The files a drag carries: their number, and their paths when asked for.
struct Offered {
    UINT count = 0;
    std::vector<std::string> paths;
};

Offered offered_files(IDataObject* data, bool with_paths) {
    Offered offered;
    if (!data) return offered;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return offered;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        offered.count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; with_paths && i < offered.count && i < k_most_paths; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(length, L'\0');
            if (length > 0 && DragQueryFileW(drop, i, path.data(), length + 1) == length)
                offered.paths.push_back(platform::win::narrow(path));
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return offered;
}

class DropTarget final : public IDropTarget {
  public:
    explicit DropTarget(DropHoverEvents events) : events_(std::move(events)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        files_ = static_cast<int>(offered_files(data, false).count);
        report(files_);
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return answer(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        files_ = 0;
        report(0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        Offered offered = offered_files(data, true);
        files_ = 0;
        report(0);
        if (offered.paths.empty()) {
            if (effect) *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        if (events_.dropped) events_.dropped(std::move(offered.paths));
        if (effect) *effect = DROPEFFECT_COPY;
        return S_OK;
    }

  private:
    ~DropTarget() = default;

    HRESULT answer(DWORD* effect) const {
        if (effect) *effect = files_ > 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    void report(int files) {
        if (events_.hovering) events_.hovering(files);
    }

    std::atomic<ULONG> references_ = 1;
    DropHoverEvents events_;
    int files_ = 0;
};

// The target registered for the window while the watch lives; the window library's own file drop
// (which it asks for with the older message) is not used while a target is registered.
class WindowsDropHover final : public DropHover {
  public:
    WindowsDropHover(HWND window, IDropTarget* target, bool ole)
        : window_(window), target_(target), ole_(ole) {}
    ~WindowsDropHover() override {
        RevokeDragDrop(window_);
        target_->Release();
        if (ole_) OleUninitialize();
    }

  private:
    HWND window_;
    IDropTarget* target_;
    bool ole_;
};

}  // namespace

IDropTarget* new_drop_target(DropHoverEvents events) {
    return new DropTarget(std::move(events));
}

std::unique_ptr<DropHover> watch_drop_hover(GLFWwindow* window, DropHoverEvents events) {
    HWND native = window ? glfwGetWin32Window(window) : nullptr;
    if (!native) return nullptr;
    // Drop targets need OLE on the window's thread.
    const HRESULT ole = OleInitialize(nullptr);
    const bool ole_started = SUCCEEDED(ole);
    IDropTarget* target = new_drop_target(std::move(events));
    if (RegisterDragDrop(native, target) != S_OK) {
        // The window library's drop still works; only the hover is missing.
        target->Release();
        if (ole_started) OleUninitialize();
        return nullptr;
    }
    return std::make_unique<WindowsDropHover>(native, target, ole_started);
}

}  // namespace vd::chrome
