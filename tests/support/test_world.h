#pragma once

// Test support for the Steam, game and Documents searches: drive letters laid out as folders of a temp
// folder, since they mean nothing on Linux.

#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/file_view.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac::testing {

// Paths with `\` and `/` alike and repeated separators as one, so that expected Windows paths read the
// same on every host.
inline std::string slashed(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

// Drive X: is the folder X of a temp folder. Remembers every path whose kind it was asked, in order.
class FakeDrives : public FileView {
  public:
    explicit FakeDrives(const platform::TempFolder& root) : root_(root) {}

    platform::FileKind kind(std::string_view path) const override {
        asked.push_back(slashed(path));
        return FileView::kind(locate(path));
    }
    std::optional<std::string> read_text(std::string_view path, std::size_t limit) const override {
        return FileView::read_text(locate(path), limit);
    }

    mutable std::vector<std::string> asked;

  private:
    std::string locate(std::string_view path) const {
        std::string p = slashed(path);
        // On Windows the temp folder's own paths start with a drive letter too: they are real already.
        if (p.starts_with(slashed(root_.path()))) return p;
        if (p.size() >= 2 && p[1] == ':') return root_.path() + "/" + p[0] + p.substr(2);
        return p;
    }
    const platform::TempFolder& root_;
};

}  // namespace vd::ac::testing
