/*
 * Declares one accessor per kind of item or page, each returning a descriptor that its own file
 * builds once. The standard catalogue lists the general ones in page order.
 */
#pragma once

#include "items/item_descriptor.h"

namespace driftscope {

// One descriptor per kind of item, each defined in its own file.
const TItemDescriptor& SystemInformationPage();
const TItemDescriptor& ProcessesItem();
const TItemDescriptor& ServicesItem();
const TItemDescriptor& ModulesItem();
const TItemDescriptor& ScheduledTasksItem();
const TItemDescriptor& RunItem();
const TItemDescriptor& StartupItem();
const TItemDescriptor& ShellServiceObjectsItem();
const TItemDescriptor& BrowserHelperObjectsItem();
const TItemDescriptor& BrowserToolbarsItem();
const TItemDescriptor& DownloadedProgramFilesItem();
const TItemDescriptor& HostsFileItem();
const TItemDescriptor& SoftwareItem();
const TItemDescriptor& ProgramFilesItem();
const TItemDescriptor& SharedDllsItem();
const TItemDescriptor& EnvironmentVariablesItem();
const TItemDescriptor& TempItem();
const TItemDescriptor& MostRecentlyUsedItem();
// The report page and the three custom kinds are not in the standard list; TItemCatalogue reaches
// them through ReportPage and CustomKind.
const TItemDescriptor& ComparisonReportPage();
const TItemDescriptor& CustomFolderItem();
const TItemDescriptor& CustomRegistryItem();
const TItemDescriptor& CustomIniItem();

} // namespace driftscope
