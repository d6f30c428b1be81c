#include "items/descriptors.h"

namespace driftscope {

// The page after the items: the last comparison's added, removed and modified rows under its
// name/value header. It is no item of the catalogue; its picture is the compared item's.
const TItemDescriptor& ComparisonReportPage() {
    static const TItemDescriptor page{
        .name = "Report",
        .caption = "Report",
        .helpTopic = "ComparingBaselines",
        .page = TPageKind::Report,
    };
    return page;
}

} // namespace driftscope
