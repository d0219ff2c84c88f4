// X11: the drag protocol's enter, position and leave messages for the launcher's window. The window
// library reads the same messages to take the drop, so they are watched as they arrive from the server
// (a hook on the connection's event conversion) and never taken from its queue.

#include "chrome/drop_hover.h"
#include "chrome/uri_list.h"

#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string_view>
#include <utility>

// The window library's X11 handles (its native header also wants the RandR extension's headers).
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

struct _xEvent;
// Xlib's hook for turning wire events into events (declared in its internal header, which also defines
// min and max as macros).
extern "C" Bool (*XESetWireToEvent(Display*, int, Bool (*)(Display*, XEvent*, _xEvent*)))(Display*, XEvent*,
                                                                                          _xEvent*);

namespace vd::chrome {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, _xEvent*);

// At most the list of a few thousand paths is read to count them.
constexpr long k_list_longs = 1 << 18;

class X11DropHover final : public DropHover {
  public:
    X11DropHover(Display* display, Window window, DropHoverEvents events)
        : display_(display), window_(window), events_(std::move(events)) {
        enter_ = XInternAtom(display, "XdndEnter", False);
        position_ = XInternAtom(display, "XdndPosition", False);
        leave_ = XInternAtom(display, "XdndLeave", False);
        drop_ = XInternAtom(display, "XdndDrop", False);
        selection_ = XInternAtom(display, "XdndSelection", False);
        type_list_ = XInternAtom(display, "XdndTypeList", False);
        uri_list_ = XInternAtom(display, "text/uri-list", False);
        // The window library converts the drop into a property of its own name; the count is read into
        // this one, which it ignores.
        counted_ = XInternAtom(display, "VELODECK_DRAG_FILES", False);
        watching() = this;
        previous_client_ = XESetWireToEvent(display, ClientMessage, &on_wire);
        previous_selection_ = XESetWireToEvent(display, SelectionNotify, &on_wire);
    }

    ~X11DropHover() override {
        XESetWireToEvent(display_, ClientMessage, previous_client_);
        XESetWireToEvent(display_, SelectionNotify, previous_selection_);
        watching() = nullptr;
    }

    void after_events() override {
        if (std::exchange(check_types_, false)) offers_files_ = source_offers_files();
        if (offers_files_ && position_seen_ && !count_asked_) {
            // Asked once per drag, at its first position: the source may hand the list over before the drop.
            XConvertSelection(display_, selection_, uri_list_, counted_, window_, position_time_);
            XFlush(display_);
            count_asked_ = true;
        }
        if (std::exchange(count_arrived_, false)) read_count();
        const int now = over_ && offers_files_ ? std::max(1, files_) : 0;
        if (now != reported_) {
            reported_ = now;
            if (events_.hovering) events_.hovering(now);
        }
    }

  private:
    static X11DropHover*& watching() {
        static X11DropHover* watch = nullptr;
        return watch;
    }

    // Runs inside Xlib with the connection locked: notes what came, calls nothing of Xlib.
    static Bool on_wire(Display* display, XEvent* event, _xEvent* wire) {
        X11DropHover* watch = watching();
        if (!watch) return False;
        const WireToEvent previous =
            (wire && event) ? watch->previous_for(*reinterpret_cast<unsigned char*>(wire)) : nullptr;
        const Bool converted = previous ? previous(display, event, wire) : False;
        if (converted && display == watch->display_) watch->note(*event);
        return converted;
    }

    WireToEvent previous_for(unsigned char wire_type) const {
        return (wire_type & 0x7f) == SelectionNotify ? previous_selection_ : previous_client_;
    }

    void note(const XEvent& event) {
        if (event.type == SelectionNotify) {
            if (event.xselection.requestor == window_ && event.xselection.property == counted_)
                count_arrived_ = true;
            return;
        }
        const XClientMessageEvent& m = event.xclient;
        if (m.window != window_ || m.format != 32) return;
        const auto type = m.message_type;
        if (type == enter_) {
            over_ = true;
            source_ = static_cast<Window>(m.data.l[0]);
            position_seen_ = count_asked_ = false;
            files_ = 0;
            // Up to three types come with the message; more are listed on the source's window.
            offers_files_ = false;
            for (int i = 2; i < 5; ++i)
                offers_files_ = offers_files_ || static_cast<Atom>(m.data.l[i]) == uri_list_;
            check_types_ = !offers_files_ && (m.data.l[1] & 1) != 0;
        } else if (type == position_ && over_) {
            position_seen_ = true;
            position_time_ = static_cast<Time>(m.data.l[3]);
        } else if (type == leave_ || type == drop_) {
            over_ = false;
        }
    }

    bool source_offers_files() {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, source_, type_list_, 0, 64, False, XA_ATOM, &actual, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, uri_list_) != atoms + count;
        }
        if (data) XFree(data);
        return found;
    }

    void read_count() {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, counted_, 0, k_list_longs, True, AnyPropertyType, &actual,
                               &format, &count, &after, &data) == Success &&
            data && format == 8 && over_) {
            files_ = count_uri_list({reinterpret_cast<const char*>(data), count});
        }
        if (data) XFree(data);
    }

    Display* display_;
    Window window_;
    DropHoverEvents events_;
    WireToEvent previous_client_ = nullptr;
    WireToEvent previous_selection_ = nullptr;
    Atom enter_ = None, position_ = None, leave_ = None, drop_ = None;
    Atom selection_ = None, type_list_ = None, uri_list_ = None, counted_ = None;

    // What the messages said; written while Xlib reads them, read after, both on the window's thread.
    bool over_ = false;
    bool offers_files_ = false;
    bool check_types_ = false;
    bool position_seen_ = false;
    bool count_asked_ = false;
    bool count_arrived_ = false;
    Window source_ = None;
    Time position_time_ = CurrentTime;
    int files_ = 0;
    int reported_ = 0;
};

}  // namespace

std::unique_ptr<DropHover> watch_drop_hover(GLFWwindow* window, DropHoverEvents events) {
    Display* display = glfwGetX11Display();
    if (!display || !window) return nullptr;  // a Wayland session
    const Window native = glfwGetX11Window(window);
    if (native == None) return nullptr;
    return std::make_unique<X11DropHover>(display, native, std::move(events));
}

}  // namespace vd::chrome
