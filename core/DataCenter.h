#pragma once
// DataCenter: the program-wide module of the monitoring core. Its routines are
// spread over several headers by job; this header gathers them.
#include "core/CoreTexts.h"
#include "core/DataCenterConfig.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterLink.h"
#include "core/DataCenterReadings.h"
#include "core/DataCenterTray.h"
#include "core/Settings.h"
#include "core/UpsProtocol.h"
#include "core/UserCommandSlot.h"
