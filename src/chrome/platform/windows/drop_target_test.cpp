/*
 * Calls the OLE drop target's methods directly, in the order the system would during a drag, with
 * a fake data object in place of the shell's. The first two tests build a target whose callbacks
 * append to a recorder, then check the effects written back, the hover counts and the dropped
 * paths. The recorder is captured by reference, so it must outlive the target, which goes with its
 * one reference at the test's end. The last test registers a real hidden window and is skipped
 * where none can be made.
 */
#include "chrome/platform/windows/drop_target.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace vd::chrome {
namespace {

// What the shell hands a drop target for a drag of files (or, with no paths, a drag of something else).
class Dragged final : public IDataObject {
  public:
    explicit Dragged(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        *out = IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The tests keep this object on the stack, so the counts are constant and nothing deletes it;
    // QueryInterface can hand out the pointer without adding a reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // The medium types are a bit mask, so a caller that also takes other media still gets
        // global memory.
        if (paths_.empty() || format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        // Each path ends in a null and one more null ends the list: "ab" and "c" make 6 wide
        // characters, so 12 bytes after the 20-byte header.
        std::wstring list;
        for (const std::wstring& path : paths_)
            list += path + L'\0';
        list += L'\0';
        const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
        // Offset from the block's start to the first path, here right behind the header; fWide
        // marks the paths as UTF-16.
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        std::memcpy(header + 1, list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no release object, ReleaseStgMedium frees the memory itself, so ownership passes to
        // the caller.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return !paths_.empty() && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  private:
    std::vector<std::wstring> paths_;
};

struct Heard {
    std::vector<int> hovering;
    std::vector<std::vector<std::string>> dropped;
};

IDropTarget* target_for(Heard& heard) {
    DropHoverEvents events;
    events.hovering = [&heard](int files) { heard.hovering.push_back(files); };
    events.dropped = [&heard](std::vector<std::string> paths) { heard.dropped.push_back(std::move(paths)); };
    return new_drop_target(std::move(events));
}

TEST(DropTarget, FilesHoverWithTheirCountAndTheDropIsPassedOn) {
    Heard heard;
    IDropTarget* target = target_for(heard);
    Dragged files({L"C:\\mods\\vd_one.zip", L"C:\\mods\\\u0424\u0435\u0440\u0440\u0430\u0440\u0438",
                   L"C:\\mods\\spa.7z"});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(&files, MK_LBUTTON, {10, 10}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // Set back to both effects so the next check sees what DragOver wrote, not DragEnter's answer.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, {20, 20}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target->DragLeave(), S_OK);
    // DragOver reports nothing, so this pass gives just the 3 on entry and the 0 on leaving.
    EXPECT_EQ(heard.hovering, (std::vector<int>{3, 0}));
    EXPECT_TRUE(heard.dropped.empty()) << "leaving dropped something";

    target->DragEnter(&files, MK_LBUTTON, {10, 10}, &effect);
    EXPECT_EQ(target->Drop(&files, 0, {30, 30}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // Drop reports the second 0 itself, so the hover ends without a DragLeave.
    EXPECT_EQ(heard.hovering, (std::vector<int>{3, 0, 3, 0}));
    ASSERT_EQ(heard.dropped.size(), 1u);
    EXPECT_EQ(heard.dropped[0],
              (std::vector<std::string>{"C:\\mods\\vd_one.zip", "C:\\mods\\Феррари", "C:\\mods\\spa.7z"}));
    target->Release();
}

TEST(DropTarget, ADragOfSomethingElseIsRefused) {
    Heard heard;
    IDropTarget* target = target_for(heard);
    Dragged text({});
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(&text, MK_LBUTTON, {10, 10}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    target->DragOver(MK_LBUTTON, {10, 10}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    target->Drop(&text, 0, {10, 10}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // One 0 comes from DragEnter and one from Drop; DragOver adds none.
    EXPECT_EQ(heard.hovering, (std::vector<int>{0, 0}));
    EXPECT_TRUE(heard.dropped.empty());
    target->Release();
}

// The system takes the launcher's window as a drop target (where it can make a window at all).
TEST(DropTarget, TheWindowIsRegistered) {
    if (!glfwInit()) GTEST_SKIP() << "no window system here";
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(200, 150, "drop target test", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        GTEST_SKIP() << "no window could be made here";
    }
    {
        // The inner scope ends the watch before the window is destroyed, because its destructor
        // revokes the drop target by window handle.
        const auto watch = watch_drop_hover(window, {});
        EXPECT_NE(watch, nullptr);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
}

}  // namespace
}  // namespace vd::chrome
