#include "core/coreglobals.h"

#include "appearance/graphicsoptions.h"
#include "graphics/graphelements.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "support/clock.h"
#include "support/messages.h"

void ResetCoreGlobals()
{
    // Bottom up: the scales' captions read the terms, which the settings layer restores first.
    // The model and the information page keep no state between calls.
    SetMessageHandler({});
    SetClock({});
    ResetSettingsGlobals();
    ResetAppearanceGlobals();
    ResetQuantificationGlobals();
    ResetOptionsGlobals();
    ResetGraphicsGlobals();
}
