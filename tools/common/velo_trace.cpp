/*
 * Copies an observed call into vectors of its own, then turns that copy into one line of text, so
 * formatting no longer depends on the host's arrays.
 */
#include "velo_trace.h"

#include <lumenperf_host.h>

#include <string>

#include "schedVeloImpl.h"

namespace camsched_tools {

bool VeloCall::IsRelease() const {
    // One count is passed for both arrays, so unequal lengths must be ruled out before the
    // pointers are handed over.
    return !isEvent && ids.size() == values.size() &&
           ZrVeloSched::IsReleaseRequest(static_cast<int>(ids.size()), ids.data(), values.data());
}

VeloCall CopyCall(const VeloHostCall& call) {
    VeloCall c;
    c.isEvent = call.kind == VELO_HOST_EVENT;
    c.first = call.first;
    c.result = call.result;
    // A negative count becomes 0, which keeps the pointer ranges below valid.
    const int n = call.count > 0 ? call.count : 0;
    if (call.a) c.ids.assign(call.a, call.a + n);
    if (!c.isEvent && call.b) c.values.assign(call.b, call.b + n);
    return c;
}

std::string FormatSettings(const VeloCall& call) {
    std::string s;
    for (size_t i = 0; i < call.ids.size(); ++i) {
        if (i) s += ' ';
        s += std::to_string(call.ids[i]);
        s += '=';
        // Ids {98, 6} with values {0} give "98=0 6=?" instead of a read past the end.
        s += i < call.values.size() ? std::to_string(call.values[i]) : "?";
    }
    return s;
}

std::string FormatCall(const VeloCall& call) {
    std::string s;
    if (call.isEvent) {
        s = "event " + std::to_string(call.first) + " [";
        for (size_t i = 0; i < call.ids.size(); ++i) {
            if (i) s += ' ';
            s += std::to_string(call.ids[i]);
        }
        s += ']';
    } else {
        s = call.IsRelease() ? "release " : "config ";
        if (call.first != ZrVeloSched::kConfigType) s += "type " + std::to_string(call.first) + ' ';
        s += FormatSettings(call);
    }
    s += call.Accepted() ? " -> accepted" : " -> refused (" + std::to_string(call.result) + ")";
    return s;
}

}  // namespace camsched_tools
