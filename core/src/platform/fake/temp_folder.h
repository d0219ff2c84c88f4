#pragma once

// A fresh, empty folder of its own for one test, removed with everything in it when the test is done.

#include <string>
#include <string_view>

namespace vd::platform {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The folder joined with a relative name ("a/b.txt").
    std::string operator/(std::string_view name) const;

    // Writes a file, making its folders first; a test that cannot set up its fixture stops at once.
    std::string write(std::string_view name, std::string_view bytes) const;
    std::string make_folder(std::string_view name) const;
    // A named pipe (its folders made first); false where the system has none in its file system.
    bool make_pipe(std::string_view name) const;

  private:
    std::string path_;
};

}  // namespace vd::platform
