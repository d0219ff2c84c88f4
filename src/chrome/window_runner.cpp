#include "chrome/window_runner.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "base/thread.h"
#include "chrome/drop_hover.h"
#include "chrome/frame_schedule.h"
#include "instance/crash_note.h"
#include "kit/context_memory.h"
#include "kit/fonts.h"
#include "kit/toolkit_setup.h"
#include "platform/platform.h"

namespace vd::chrome {

// ---- WindowHandle ----

void WindowHandle::request_repaint() {
    request_repaint_after(std::chrono::duration<double>::zero());
}

void WindowHandle::request_repaint_after(std::chrono::duration<double> delay) {
    const auto when = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
    std::lock_guard guard(lock_);
    if (delay.count() <= 0) {
        pending_.repaint_now = true;
    } else if (!pending_.repaint_at || when < *pending_.repaint_at) {
        pending_.repaint_at = when;
    }
    wake_locked();
}

void WindowHandle::send(ViewportCommand command) {
    std::lock_guard guard(lock_);
    pending_.commands.push_back(command);
    wake_locked();
}

WindowHandle::Pending WindowHandle::take_pending() {
    std::lock_guard guard(lock_);
    return std::exchange(pending_, {});
}

void WindowHandle::attach(std::function<void()> wake) {
    std::lock_guard guard(lock_);
    wake_ = std::move(wake);
}

void WindowHandle::detach() {
    std::lock_guard guard(lock_);
    wake_ = nullptr;
}

void WindowHandle::wake_locked() {
    if (wake_) wake_();
}

// ---- the runner ----

namespace {

std::string& glfw_error() {
    static std::string text;
    return text;
}

void on_glfw_error(int, const char* description) {
    glfw_error() = description ? description : "unknown error";
}

}  // namespace

class Runner {
  public:
    Runner(const WindowOptions& options, GLFWwindow* window, Gui& gui)
        : options_(options), window_(window), gui_(gui) {}

    void install_callbacks();
    // Files dragged over the window, where the system tells; the watch goes before the window does.
    void watch_drops();
    void stop_watching_drops() { drop_hover_.reset(); }
    void loop(Application& app);
    // At a pause after frames, a worker hands the heaps' free memory back to the system.
    void give_back_when_due(FrameSchedule::Clock::time_point now,
                            std::optional<FrameSchedule::Clock::duration> sleep) {
        if (give_back_.take_due(now, sleep))
            (void)program_workers().start("give-back", WorkerDuty::Reads, platform::give_back_free_memory);
    }
    // Once no input came for a while: the application lets go of what it keeps for quickness, the upload
    // window goes (unless an atlas is on its way up) and the heaps' free memory goes back.
    void come_to_rest(Application& app, FrameSchedule::Clock::time_point now);
    std::uint64_t frames() const { return frames_; }
    std::optional<FrameSchedule::Clock::time_point> first_frame_at() const { return first_frame_at_; }
    // When each frame began and how long the application's part of it took: fonts swapped in and uploaded,
    // update and render.
    struct FrameTime {
        FrameSchedule::Clock::time_point began;
        FrameSchedule::Clock::duration work;
        std::chrono::nanoseconds processor;  // this thread's processor time in `work`
    };
    const std::vector<FrameTime>& frame_times() const { return frame_times_; }

  private:
    static Runner& of(GLFWwindow* w) { return *static_cast<Runner*>(glfwGetWindowUserPointer(w)); }

    void apply(ViewportCommand command);
    // `after_input`: the frame is the first since the player touched the window.
    void draw(Application& app, bool after_input);

  public:
    void set_desktop_scale(float scale);
    // The font textures (the runner makes them all, not the renderer); they go before the renderer does.
    // An upload under way beside is waited for first, and the upload window goes too.
    void release_font_textures();

  private:
    // Uploads the next font atlas into a texture of its own, the atlas in use drawing meanwhile: whole on
    // a worker through the upload window's context when there is one, else a band of rows a frame (its
    // colour glyphs' small texture whole with the first). Once whole, the new atlas is swapped in with
    // both.
    void step_font_upload();
    // The worker's part: true while the atlas goes up beside and once it is swapped in; false when it
    // cannot (no upload window, no thread to be had), and the bands go up here.
    bool upload_beside(const kit::AtlasPixels& pixels, const kit::AtlasPixels& colour);
    // Makes the hidden upload window, once (and again after a rest): its context costs the software
    // renderer tens of milliseconds to make, so it is made while the window waits for input with no frame
    // due, not before the first frame nor inside one, nor while the window is at rest unless fonts are on
    // their way.
    void make_upload_window_when_idle(std::optional<FrameSchedule::Clock::duration> sleep);
    void swap_in_font_textures(GLuint texture, GLuint colour_texture);
    // Uploads the atlas in use whole, when it was built on this thread (or is the first).
    void upload_fonts_whole();
    const WindowOptions& options_;
    GLFWwindow* window_;
    GLFWwindow* upload_window_ = nullptr;  // hidden; its context shares the window's textures
    bool upload_window_tried_ = false;
    bool uploads_beside_ = true;  // off once the upload window's context failed to make a texture
    Gui& gui_;
    FrameSchedule schedule_;
    GiveBackWatch give_back_;
    RestWatch rest_;
    std::uint64_t frames_ = 0;
    std::optional<FrameSchedule::Clock::time_point> first_frame_at_;
    std::vector<FrameTime> frame_times_;
    std::unique_ptr<DropHover> drop_hover_;
    GLuint font_texture_ = 0;    // the texture of the atlas in use
    GLuint colour_texture_ = 0;  // its colour glyphs' (none without them)
    GLuint upload_texture_ = 0;  // the next atlas's, while its rows go up
    GLuint upload_colour_texture_ = 0;
    int uploaded_rows_ = 0;
    // An atlas going up on a worker: the textures are written before `done`.
    struct UploadBeside {
        GLuint texture = 0;
        GLuint colour_texture = 0;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<UploadBeside> beside_;
    std::optional<std::jthread> beside_worker_;
};

// A band of about a megabyte a frame: a few milliseconds even with software rendering.
constexpr std::size_t k_font_upload_bytes = 1u << 20;

// Constants of OpenGL 3.3 that the system's 1.1 header may lack.
constexpr GLenum k_gl_r8 = 0x8229;
constexpr GLenum k_gl_texture_swizzle_rgba = 0x8E46;

std::size_t bytes_per_pixel(const kit::AtlasPixels& pixels) {
    return pixels.rgba ? 4 : 1;
}

// A texture for an atlas, bound, with its pixels or with room for them. An atlas of coverage bytes is
// kept as one channel read as white of that alpha, as the renderer's shader expects.
GLuint make_font_texture(const kit::AtlasPixels& pixels, bool with_pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const void* data = with_pixels ? pixels.data : nullptr;
    if (pixels.rgba) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(k_gl_r8), pixels.width, pixels.height, 0, GL_RED,
                     GL_UNSIGNED_BYTE, data);
        const GLint white_of_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, k_gl_texture_swizzle_rgba, white_of_alpha);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

// The colour glyphs' texture, with its pixels; none when the atlas has no colour glyphs.
GLuint make_colour_texture(const kit::AtlasPixels& colour) {
    return colour.data ? make_font_texture(colour, true) : 0;
}

ImTextureID texture_id(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

void delete_texture(GLuint& texture) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
}

void Runner::upload_fonts_whole() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!font_texture_ && !atlas.IsBuilt()) atlas.Build();  // no fonts were set up: the toolkit's own
    const kit::AtlasPixels pixels = kit::atlas_pixels(atlas);
    if (!pixels.data) return;  // on the GPU already
    GLint last_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    delete_texture(font_texture_);
    delete_texture(colour_texture_);
    font_texture_ = make_font_texture(pixels, true);
    colour_texture_ = make_colour_texture(kit::colour_glyph_pixels(atlas));
    atlas.SetTexID(texture_id(font_texture_));
    atlas.ColoredTexID = texture_id(colour_texture_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
}

void Runner::step_font_upload() {
    ImFontAtlas* atlas = kit::fonts_waiting_for_upload();
    if (!atlas) return;
    const kit::AtlasPixels pixels = kit::atlas_pixels(*atlas);
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) return;
    const kit::AtlasPixels colour = kit::colour_glyph_pixels(*atlas);
    if (upload_beside(pixels, colour)) return;
    GLint last_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    if (!upload_texture_) {
        upload_colour_texture_ = make_colour_texture(colour);  // a few pictures: whole at once
        upload_texture_ = make_font_texture(pixels, false);
        uploaded_rows_ = 0;
    } else {
        glBindTexture(GL_TEXTURE_2D, upload_texture_);
    }
    const std::size_t row_bytes = static_cast<std::size_t>(pixels.width) * bytes_per_pixel(pixels);
    const int band = std::max(1, static_cast<int>(k_font_upload_bytes / row_bytes));
    const int rows = std::min(band, pixels.height - uploaded_rows_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, uploaded_rows_, pixels.width, rows, pixels.rgba ? GL_RGBA : GL_RED,
                    GL_UNSIGNED_BYTE, pixels.data + static_cast<std::size_t>(uploaded_rows_) * row_bytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    uploaded_rows_ += rows;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
    if (uploaded_rows_ < pixels.height) {
        kit::request_repaint();
        return;
    }
    swap_in_font_textures(std::exchange(upload_texture_, 0), std::exchange(upload_colour_texture_, 0));
}

void Runner::swap_in_font_textures(GLuint texture, GLuint colour_texture) {
    // Whole: the old atlas's textures go with it.
    delete_texture(font_texture_);
    delete_texture(colour_texture_);
    font_texture_ = texture;
    colour_texture_ = colour_texture;
    kit::swap_in_uploaded_fonts(texture_id(font_texture_), texture_id(colour_texture_));
}

bool Runner::upload_beside(const kit::AtlasPixels& pixels, const kit::AtlasPixels& colour) {
    if (!upload_window_ || !uploads_beside_ || upload_texture_) return false;
    if (!beside_) {
        // Making a texture of megabytes costs the software renderer tens of milliseconds, clearing it
        // page by page before a row is written: done beside, the frames go on.
        auto job = std::make_shared<UploadBeside>();
        auto started = start_named_thread(
            "font-upload", [job, pixels, colour, context = upload_window_, handle = gui_.window_] {
                glfwMakeContextCurrent(context);
                job->texture = make_font_texture(pixels, true);
                job->colour_texture = make_colour_texture(colour);
                glFinish();  // whole before the window's context draws with it
                glfwMakeContextCurrent(nullptr);
                job->done.store(true, std::memory_order_release);
                handle->request_repaint();
            });
        if (!started) return false;
        beside_ = std::move(job);
        beside_worker_ = std::move(*started);
        return true;
    }
    if (!beside_->done.load(std::memory_order_acquire)) return true;
    beside_worker_.reset();  // joined
    const std::shared_ptr<UploadBeside> done = std::exchange(beside_, nullptr);
    if (!done->texture || (colour.data && !done->colour_texture)) {
        delete_texture(done->texture);
        delete_texture(done->colour_texture);
        uploads_beside_ = false;  // its context would not make them: the bands go up here from now on
        return false;
    }
    swap_in_font_textures(done->texture, done->colour_texture);
    return true;
}

void Runner::make_upload_window_when_idle(std::optional<FrameSchedule::Clock::duration> sleep) {
    if (upload_window_tried_ || frames_ == 0 || (sleep && *sleep < std::chrono::milliseconds(50))) return;
    if (!rest_.wake_at(schedule_.last_input()) && !kit::fonts_on_their_way()) return;  // at rest
    upload_window_tried_ = true;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_MAXIMIZED, GLFW_FALSE);
    upload_window_ = glfwCreateWindow(1, 1, "", nullptr, window_);  // the window's context stays current
}

void Runner::come_to_rest(Application& app, FrameSchedule::Clock::time_point now) {
    app.at_rest(gui_);
    if (upload_window_ && !beside_ && !upload_texture_ && !kit::fonts_on_their_way()) {
        glfwDestroyWindow(std::exchange(upload_window_, nullptr));
        upload_window_tried_ = false;
    }
    (void)program_workers().start("give-back", WorkerDuty::Reads, platform::give_back_free_memory);
    give_back_.gave_back(now);
}

void Runner::release_font_textures() {
    beside_worker_.reset();  // joined
    if (beside_) {
        delete_texture(beside_->texture);
        delete_texture(beside_->colour_texture);
    }
    beside_.reset();
    if (upload_window_) glfwDestroyWindow(std::exchange(upload_window_, nullptr));
    for (GLuint* texture : {&font_texture_, &colour_texture_, &upload_texture_, &upload_colour_texture_})
        delete_texture(*texture);
}

void Runner::watch_drops() {
    DropHoverEvents events;
    events.hovering = [this](int files) {
        gui_.hovering_files_ = files;
        schedule_.input();
    };
    events.dropped = [this](std::vector<std::string> paths) {
        for (std::string& path : paths)
            gui_.dropped_.push_back(std::move(path));
        schedule_.input();
    };
    drop_hover_ = watch_drop_hover(window_, std::move(events));
}

void Runner::install_callbacks() {
    glfwSetWindowUserPointer(window_, this);
    gui_.maximised_ = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0;
    // The toolkit's backend is told every event by hand so that pointer positions can be turned from
    // pixels into zoomed points first; every event also earns frames.
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
        of(w).gui_.focused_ = focused != 0;
        ImGui_ImplGlfw_WindowFocusCallback(w, focused);
        of(w).schedule_.input();
    });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
        ImGui_ImplGlfw_CursorEnterCallback(w, entered);
        of(w).schedule_.input();
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
        const double zoom = of(w).gui_.pixels_per_point();
        ImGui_ImplGlfw_CursorPosCallback(w, x / zoom, y / zoom);
        of(w).schedule_.input();
    });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
        ImGui_ImplGlfw_MouseButtonCallback(w, button, action, mods);
        of(w).schedule_.input();
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
        ImGui_ImplGlfw_ScrollCallback(w, dx, dy);
        of(w).schedule_.input();
    });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
        of(w).schedule_.input();
    });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int c) {
        ImGui_ImplGlfw_CharCallback(w, c);
        of(w).schedule_.input();
    });
    glfwSetMonitorCallback(
        [](GLFWmonitor* monitor, int event) { ImGui_ImplGlfw_MonitorCallback(monitor, event); });
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
        for (int i = 0; i < count; ++i)
            of(w).gui_.dropped_.emplace_back(paths[i]);
        of(w).schedule_.input();
    });
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int, int) { of(w).schedule_.input(); });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { of(w).schedule_.input(); });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { of(w).schedule_.input(); });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int) { of(w).schedule_.input(); });
    // Moved to a monitor with another scale (or the desktop's setting changed): sizes follow.
    glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float scale, float) {
        of(w).set_desktop_scale(scale);
        of(w).schedule_.input();
    });
    glfwSetWindowMaximizeCallback(window_, [](GLFWwindow* w, int maximised) {
        of(w).gui_.maximised_ = maximised != 0;
        of(w).schedule_.input();
    });
}

void Runner::set_desktop_scale(float scale) {
    if (!(scale > 0.0f && scale < 16.0f)) scale = 1.0f;
    gui_.desktop_scale_ = scale;
    kit::set_desktop_scale(scale);  // the fonts are baked again before the next frame
    glfwSetWindowSizeLimits(window_, static_cast<int>(std::lround(options_.min_width * scale)),
                            static_cast<int>(std::lround(options_.min_height * scale)), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
}

void Runner::apply(ViewportCommand command) {
    switch (command) {
        case ViewportCommand::Close:
            glfwSetWindowShouldClose(window_, GLFW_TRUE);
            break;
        case ViewportCommand::Minimise:
            glfwIconifyWindow(window_);
            break;
        case ViewportCommand::FillScreen:
            glfwMaximizeWindow(window_);
            break;
        case ViewportCommand::LeaveFullScreen:
            glfwRestoreWindow(window_);
            break;
        case ViewportCommand::BringForward:
            if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED)) glfwRestoreWindow(window_);
            glfwShowWindow(window_);
            glfwFocusWindow(window_);
            break;
    }
    schedule_.input();
}

void Runner::loop(Application& app) {
    schedule_.input();  // the first frame
    // A close the application holds back leaves the window open, with a frame to say why.
    const auto closing = [&] {
        if (!glfwWindowShouldClose(window_)) return false;
        if (!app.hold_close()) return true;
        glfwSetWindowShouldClose(window_, GLFW_FALSE);
        schedule_.input();
        return false;
    };
    while (!closing()) {
        auto pending = gui_.window_->take_pending();
        schedule_.rest(gui_.rest_in_background_ && !gui_.focused_);
        if (pending.repaint_now) schedule_.arrived();
        if (pending.repaint_at) schedule_.repaint_at(*pending.repaint_at);
        for (auto command : pending.commands)
            apply(command);
        if (closing()) break;

        const auto now = FrameSchedule::Clock::now();
        if (schedule_.begin_frame(now)) {
            draw(app, schedule_.last_input() == now);
            give_back_.drew();
            glfwPollEvents();
        } else {
            auto sleep = schedule_.sleep_for(now);
            if (rest_.take_due(now, schedule_.last_input())) come_to_rest(app, now);
            give_back_when_due(now, sleep);
            make_upload_window_when_idle(sleep);
            if (const auto rest_at = rest_.wake_at(schedule_.last_input())) {
                const auto until_rest = std::max(*rest_at - now, FrameSchedule::Clock::duration::zero());
                if (!sleep || until_rest < *sleep) sleep = until_rest;
            }
            if (!sleep) {
                glfwWaitEvents();
            } else {
                glfwWaitEventsTimeout(std::chrono::duration<double>(*sleep).count());
            }
        }
        if (drop_hover_) drop_hover_->after_events();
    }
}

void Runner::draw(Application& app, bool after_input) {
    const instance::FailureSite frame_step;
    int fb_width = 0;
    int fb_height = 0;
    glfwGetFramebufferSize(window_, &fb_width, &fb_height);
    if (fb_width <= 0 || fb_height <= 0) {  // minimised: nothing to show
        app.while_minimised(gui_);
        return;
    }

    // The frame's work counts from here: swapping in a new font atlas and uploading it are the frame's too.
    const auto began = FrameSchedule::Clock::now();
    const auto processor_before =
        options_.frame_log.empty() ? std::chrono::nanoseconds{} : platform::thread_processor_time();
    app.before_frame(gui_);
    // Characters noted during the last frame, or a new desktop scale, bake the fonts again.
    if (kit::apply_pending_fonts()) gui_.fonts_changed_ = true;
    ImGui_ImplOpenGL3_NewFrame();
    if (std::exchange(gui_.fonts_changed_, false) || !font_texture_) {
        upload_fonts_whole();  // built here at once (the first atlas, or no worker to be had)
    } else {
        step_font_upload();
    }
    // The GPU holds the atlas now; the memory copies of its pixels (tens of megabytes with large faces)
    // are made again only when the fonts are baked again.
    kit::let_go_of_font_pixels(*ImGui::GetIO().Fonts);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const int queued_before = g.InputEventsQueue.Size;
    ImGui_ImplGlfw_NewFrame();
    // The backend may have asked for the pointer itself (when it is outside the window): that position is
    // in pixels too.
    const float zoom = gui_.pixels_per_point();
    for (int i = queued_before; i < g.InputEventsQueue.Size; ++i) {
        ImGuiInputEvent& e = g.InputEventsQueue[i];
        if (e.Type == ImGuiInputEventType_MousePos && e.MousePos.PosX != -FLT_MAX) {
            e.MousePos.PosX /= zoom;
            e.MousePos.PosY /= zoom;
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize.x /= zoom;
    io.DisplaySize.y /= zoom;
    io.DisplayFramebufferScale.x *= zoom;
    io.DisplayFramebufferScale.y *= zoom;

    ImGui::NewFrame();
    if (after_input) gui_.note_input_at(ImGui::GetTime());
    app.update(gui_);
    ImGui::Render();
    if (!options_.frame_log.empty()) {
        frame_times_.push_back({began, FrameSchedule::Clock::now() - began,
                                platform::thread_processor_time() - processor_before});
    }
    // What the kit moves (entrances, fades, glides) asks for its next frame while it is on its way.
    if (auto after = kit::take_repaint_request()) {
        schedule_.repaint_at(FrameSchedule::Clock::now() +
                             std::chrono::duration_cast<FrameSchedule::Clock::duration>(
                                 std::chrono::duration<double>(*after)));
    }
    if (gui_.move_x_ != 0 || gui_.move_y_ != 0) {
        int x = 0;
        int y = 0;
        glfwGetWindowPos(window_, &x, &y);
        glfwSetWindowPos(window_, x + static_cast<int>(std::lround(gui_.move_x_ * zoom)),
                         y + static_cast<int>(std::lround(gui_.move_y_ * zoom)));
        gui_.move_x_ = gui_.move_y_ = 0;
    }

    const auto clear = app.clear_colour();
    glViewport(0, 0, fb_width, fb_height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window_);
    if (++frames_ == 1) {
        first_frame_at_ = FrameSchedule::Clock::now();
        if (options_.close_after_first_frame) glfwSetWindowShouldClose(window_, GLFW_TRUE);
    }

    // A text field with the caret in it blinks the caret.
    if (io.WantTextInput) schedule_.repaint_at(FrameSchedule::Clock::now() + std::chrono::milliseconds(500));
    schedule_.after_frame(g.InputEventsQueue.Size > 0);
}

namespace {

// The renderer's shaders and buffers, made without the font texture it would make with them: an RGBA copy
// of the atlas in use, which the runner uploads itself (in a quarter of the bytes where it can).
void create_renderer_objects() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* const fonts = io.Fonts;
    ImFontAtlas one_pixel;
    one_pixel.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *one_pixel.TexPixelsRGBA32 = 0xFFFFFFFFu;
    one_pixel.TexWidth = one_pixel.TexHeight = 1;
    io.Fonts = &one_pixel;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = fonts;
}

}  // namespace

Result<void> run_window(const WindowOptions& options, AppCreator create) {
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) return fail("could not open the window: " + glfw_error());

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    kit::configure_toolkit(io);
    // Once the first atlas is there, new ones (new characters, another size) are built on a worker and
    // uploaded a band a frame while the window draws with the old one.
    kit::build_fonts_beside(true);
    kit::upload_fonts_in_steps(true);
    // Sizes are points: the desktop's scale (150 % on many laptops) makes them pixels. The window's own
    // monitor is known once it exists; until then the primary one is the best guess for the fonts.
    float desktop_scale = 1.0f;
    if (GLFWmonitor* primary = glfwGetPrimaryMonitor()) {
        float unused = 0.0f;
        glfwGetMonitorContentScale(primary, &desktop_scale, &unused);
    }
    kit::set_desktop_scale(desktop_scale);
    auto handle = std::make_shared<WindowHandle>();
    handle->attach([] { glfwPostEmptyEvent(); });
    Gui gui(handle);
    // Making the window and its GL context is the slowest step of a cold start; the GUI's own preparation
    // and the application run beside it. Nothing on this thread touches the GUI context until they are done.
    std::unique_ptr<Application> app;
    auto prepare = [&options, &create, &gui, &app] {
        if (options.prepare) options.prepare();
        app = create(gui);
    };
    std::optional<std::jthread> preparing;
    if (auto started = start_named_thread("prepare-gui", prepare)) {
        preparing = std::move(*started);
    } else {
        prepare();
    }
    auto prepared = [&] {
        if (preparing) preparing->join();
        preparing.reset();
    };

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, options.transparent ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, options.decorated ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_MAXIMIZED, options.maximised ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // the size asked for is in points
    // Nothing is drawn with depth or stencil tests: a software renderer would keep and clear a buffer of
    // four bytes a pixel for them.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());

    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window) {
        std::string why = glfw_error();
        prepared();
        app.reset();
        ImGui::DestroyContext();
        glfwTerminate();
        return fail("could not open the window: " + why);
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    prepared();
    if (options.icon && options.icon_width > 0 && options.icon_height > 0 &&
        options.icon->size() == static_cast<std::size_t>(options.icon_width) * options.icon_height * 4) {
        GLFWimage image{options.icon_width, options.icon_height,
                        const_cast<unsigned char*>(options.icon->data())};
        glfwSetWindowIcon(window, 1, &image);
    }
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 150");
    create_renderer_objects();
    GLint largest_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest_texture);
    if (largest_texture > 0) kit::set_atlas_limit(largest_texture);

    Runner runner(options, window, gui);
    runner.install_callbacks();
    runner.watch_drops();
    float window_scale = desktop_scale;
    float unused = 0.0f;
    glfwGetWindowContentScale(window, &window_scale, &unused);
    runner.set_desktop_scale(window_scale);

    if (app) {
        runner.loop(*app);
        app.reset();  // its textures go while the GL context is still there
    }
    runner.release_font_textures();

    // Workers may still hold the handle: from here on their requests wake nothing.
    handle->detach();
    runner.stop_watching_drops();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();

    if (!options.frame_log.empty()) {
        std::ofstream log(options.frame_log, std::ios::trunc);
        log << "frames " << runner.frames() << '\n';
        if (auto first = runner.first_frame_at()) {
            log << "first_frame_ns "
                << std::chrono::duration_cast<std::chrono::nanoseconds>(first->time_since_epoch()).count()
                << '\n';
        }
        // One line a frame: when it began, in nanoseconds after the first, how long its work took and how
        // much of that was this thread's processor time (the rest it waited: for other programs, the disk
        // or a lock).
        const auto ns = [](auto d) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        };
        for (const auto& frame : runner.frame_times()) {
            log << "frame " << ns(frame.began - runner.frame_times().front().began) << ' ' << ns(frame.work)
                << ' ' << frame.processor.count() << '\n';
        }
    }
    return {};
}

}  // namespace vd::chrome
