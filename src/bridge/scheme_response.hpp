#pragma once

#include "bridge/call.hpp"

namespace morvik::bridge {

// The answer to one request on either custom scheme.
struct SchemeResponse {
    int status = 200;
    HeaderMap headers;  // content-type among them when there is one
    Bytes body;
};

}  // namespace morvik::bridge
