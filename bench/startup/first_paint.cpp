// Starts a program on the X display and prints, in milliseconds from the start, when its
// first top-level window was mapped and when the program had drawn it:
//
//   first_paint PROGRAM [ARGUMENT...]     prints "map MS paint MS", then ends the program
//
// The times come from the X server's own events, so the program measured needs no hook:
// a window created on the root is watched for its map, and the drawings into a mapped
// window are reported by the DAMAGE extension (spoken here through raw requests, since
// only the core protocol's headers can be counted on). The server's own fill of the
// background comes first, and a program may draw its window in several pieces, so the
// window counts as drawn at the last drawing before a quiet spell; a caret's first blink
// comes later than that.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLimitMs = 20000;
constexpr int kQuietMs = 150;
pid_t child = -1;
xcb_extension_t damage_extension = {"DAMAGE", 0};

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "first_paint: %s\n", what);
    if (child > 0)
        kill(child, SIGTERM);
    std::exit(1);
}

// One DAMAGE request of 32-bit words after its header; DAMAGE's requests all have that shape.
void damage_request(xcb_connection_t* connection, std::uint8_t minor, const std::uint32_t* words, int count,
                    bool checked_reply)
{
    struct iovec parts[2];
    std::uint32_t header = 0;
    parts[0].iov_base = &header;
    parts[0].iov_len = 4;
    parts[1].iov_base = const_cast<std::uint32_t*>(words);
    parts[1].iov_len = std::size_t(count) * 4;
    const xcb_protocol_request_t request = {2, &damage_extension, minor, std::uint8_t(checked_reply ? 0 : 1)};
    const unsigned sequence = xcb_send_request(connection, checked_reply ? XCB_REQUEST_CHECKED : 0, parts, &request);
    if (checked_reply) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_wait_for_reply(connection, sequence, &error));
        if (error)
            fail("the X server refused DAMAGE's version query");
    }
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: first_paint PROGRAM [ARGUMENT...]");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("can't open the display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    const Reply<xcb_query_extension_reply_t> damage(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, 6, "DAMAGE"), nullptr));
    if (!damage || !damage->present)
        fail("the X server has no DAMAGE extension");
    const std::uint32_t version[] = {1, 1};
    damage_request(connection, 0, version, 2, true);

    const std::uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &substructure);
    xcb_flush(connection);

    const auto start = Clock::now();
    child = fork();
    if (child < 0)
        fail("can't fork");
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }

    std::set<xcb_window_t> created;
    xcb_window_t shown = XCB_NONE;
    double map_ms = -1;
    double paint_ms = -1;
    pollfd wait_on = {xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                fail("the display went away");
            const int left = kLimitMs - int(ms_since(start));
            if (left <= 0)
                fail("no window was drawn in time");
            const int wait = paint_ms < 0 ? left : std::min(left, int(paint_ms + kQuietMs - ms_since(start)) + 1);
            if (poll(&wait_on, 1, wait) == 0 && paint_ms >= 0 && ms_since(start) >= paint_ms + kQuietMs)
                break;
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* create = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (!create->override_redirect && create->parent == root) {
                created.insert(create->window);
                const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, create->window, XCB_CW_EVENT_MASK, &structure);
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY && shown == XCB_NONE) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (created.count(map->window)) {
                map_ms = ms_since(start);
                shown = map->window;
                // Every drawing is reported (RawRectangles), also over parts drawn before,
                // without ever acknowledging the damage.
                const std::uint32_t create_damage[] = {xcb_generate_id(connection), shown, 0};
                damage_request(connection, 1, create_damage, 3, false);
                xcb_flush(connection);
            }
        } else if (type == damage->first_event && shown != XCB_NONE) {
            paint_ms = ms_since(start);
        }
        std::free(event);
    }
    std::printf("map %.2f paint %.2f\n", map_ms, paint_ms);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(connection);
    return 0;
}
