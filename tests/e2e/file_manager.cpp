// A stand-in file manager for the end-to-end tests: it owns
// org.freedesktop.FileManager1 on the session bus and appends the items of
// every ShowItems call, one line each, to RECORD. It writes "ready" to
// standard output once it owns the name.
//   file_manager RECORD

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// GDBus checks incoming arguments against this description, so its "as" and "s" must agree with
// the format string in on_method_call.
constexpr const char* interface_xml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)";

std::string record;

void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (std::string(method) != "ShowItems") {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        return;
    }
    GVariantIter* uris = nullptr;
    const char* startup_id = nullptr;
    // The "as" part allocates an iterator that has to be freed below; "&s" only borrows the string
    // from parameters.
    g_variant_get(parameters, "(as&s)", &uris, &startup_id);
    if (FILE* out = std::fopen(record.c_str(), "a")) {
        const char* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) std::fprintf(out, "%s\n", uri);
        // Closing writes the lines out before the reply is sent, so a caller that waits for the
        // reply finds them in the file.
        std::fclose(out);
    }
    g_variant_iter_free(uris);
    // ShowItems declares no output, hence the null result.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Lives in main's frame, which stays valid while the loop runs the callbacks.
struct State {
    GDBusNodeInfo* node;
    GMainLoop* loop;
};

// Runs once the bus is connected but before the name is requested, so the object is already there
// when callers can find it by name.
void on_bus(GDBusConnection* bus, const char*, gpointer data) {
    static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                      static_cast<State*>(data)->node->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
}

void on_name(GDBusConnection*, const char*, gpointer) {
    std::printf("ready\n");
    // Standard output into a pipe is buffered, and the loop would otherwise hold "ready" back.
    std::fflush(stdout);
}

// Also called when the bus cannot be reached or another program owns the name, so the process ends
// instead of waiting.
void on_name_lost(GDBusConnection*, const char*, gpointer data) {
    g_main_loop_quit(static_cast<State*>(data)->loop);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    record = argv[1];
    State state{g_dbus_node_info_new_for_xml(interface_xml, nullptr),
                g_main_loop_new(nullptr, FALSE)};
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                   on_bus, on_name, on_name_lost, &state, nullptr);
    g_main_loop_run(state.loop);
    return 0;
}
