// The tables each service file of the host fills in.
#pragma once

#include "platform/sdk/HostTables.h"

namespace host {

const sdk::SupportTable& SupportTableInstance();
const sdk::CosTable& CosTableInstance();
const sdk::ModelTable& ModelTableInstance();
const sdk::PageContentTable& PageContentTableInstance();
const sdk::ViewTable& ViewTableInstance();
const sdk::ExtraTable& ExtraTableInstance();
const sdk::ViewerTable& ViewerTableInstance();

}  // namespace host
