#include "options/optionchanges.h"

#include "options/options.h"
#include "settings/settingsstore.h"

void MergeOptionChanges(const TGenericSettings &changes)
{
    // Nothing changed, nothing written: an untouched dialog must not create or rewrite files.
    if (changes.Count() == 0)
        return;
    if (ProjectOptions && KeepOptionsProject) {
        ProjectOptions->Update(changes);
        ProjectOptions->SaveToXMLNode();
    }
    if (KeepOptionsLocal) {
        EnsureLocalOptions();
        LocalOptions->Update(changes);
        LocalOptions->Save();
    }
}
