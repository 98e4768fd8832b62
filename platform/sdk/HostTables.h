// Every function table of the host, for code that uses them all.
#pragma once

#include "CommandHandler.h"
#include "CoreTable.h"
#include "CosTable.h"
#include "ExtraTable.h"
#include "ModelTable.h"
#include "PageContentTable.h"
#include "ProgressMonitor.h"
#include "SupportTable.h"
#include "VersionOnlyTables.h"
#include "ViewTable.h"
#include "ViewerTable.h"
