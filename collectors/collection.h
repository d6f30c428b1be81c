#pragma once

#include "base/application_log.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace driftscope {

class TProgress;

// The frame every collector runs in. A named collection writes "Start: loading: <name>" and,
// on every path (done, Cancel, an error), "End: loading: <name>". It knows whether the
// collection is complete: an error handed to the central handler or a confirmed Cancel
// makes it incomplete, and the collector says so to its caller.
class TCollection {
public:
    // An empty name writes no records: a part of a larger collection.
    TCollection(const std::string& name, TProgress* progress);
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TProgress* Progress() const { return progress_; }
    // Polls Cancel; true once the user confirmed it (and from then on).
    bool Cancelled();
    // Hands the error being caught to the central handler.
    void Failed();
    void Failed(const std::exception& error);
    // Takes the result of a part that ran in a frame of its own.
    void Include(bool partComplete);
    bool Complete() const { return !incomplete_ && !cancelled_; }

    // Runs a collector's body inside the frame; errors it lets out are handed over. True when
    // the collection is complete.
    template <class Body>
    static bool Run(const std::string& name, TProgress* progress, Body&& body) {
        TCollection collection(name, progress);
        try {
            std::forward<Body>(body)(collection);
        } catch (...) {
            collection.Failed();
        }
        return collection.Complete();
    }

private:
    std::optional<TLogScope> log_;
    TProgress* progress_;
    bool incomplete_ = false;
    bool cancelled_ = false;
};

} // namespace driftscope
