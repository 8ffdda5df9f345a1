#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace morvik::app {

// The folder that WebKit binds into the sandbox of the D-Bus proxy it starts
// beside each web process, for a bus address, read exactly as WebKit reads
// it: an address that begins with "unix:" and holds "path=" anywhere names
// its socket from there up to the next comma (or the end), without unescaping,
// and the socket's parent folder is bound at the same place. A relative path
// is taken from `working_folder`; "." and ".." are resolved by their names.
// Nullopt for an address that binds nothing: an abstract socket, TCP, no
// address at all, or a socket path with no parent.
std::optional<std::string> proxied_bus_folder(std::string_view address,
                                              std::string_view working_folder);

// Whether WebKit can give the D-Bus proxy the bus that `variable` names, with
// the reason when it cannot, given the folder the address binds and the
// error of looking that folder up (0 when it is there). A folder that cannot be looked up
// makes bubblewrap fail and WebKit end the program; the root folder would be
// bound over the proxy's whole sandbox, so that WebKit's own files meant for
// inside it land on the real root folder (or fail to, and end the program).
Expected<void> bus_folder_bindable(std::string_view variable, std::string_view folder,
                                   int lookup_error);

}  // namespace morvik::app
