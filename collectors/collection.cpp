/*
 * Keeps a collection's completeness. A log scope opens only for a named collection, Cancelled
 * latches the progress's cancel request, and each failure path, like an incomplete part passed to
 * Include, marks the whole result incomplete.
 */
#include "collectors/collection.h"

#include "base/exception_handler.h"
#include "base/progress.h"

namespace driftscope {

TCollection::TCollection(const std::string& name, TProgress* progress) : progress_(progress) {
    if (!name.empty()) {
        log_.emplace("loading: " + name);
    }
}

bool TCollection::Cancelled() {
    // Once latched, the progress is no longer polled.
    if (!cancelled_ && progress_ != nullptr && progress_->CancelRequested()) {
        cancelled_ = true;
    }
    return cancelled_;
}

void TCollection::Failed() {
    incomplete_ = true;
    TExceptionHandler::HandleCurrent();
}

void TCollection::Failed(const std::exception& error) {
    incomplete_ = true;
    TExceptionHandler::HandleException(error);
}

void TCollection::Include(bool partComplete) {
    if (!partComplete) {
        incomplete_ = true;
    }
}

} // namespace driftscope
