#pragma once

class TGenericSettings;

/// Merges a batch of changed option entries where options are kept: into ProjectOptions, written
/// into the project document, when a project is open and KeepOptionsProject is on; into
/// LocalOptions, saved, when KeepOptionsLocal is on. Other entries keep their place; an empty
/// value removes its entry. An empty batch changes and writes nothing. Throws EFileError naming the
/// file when the local options cannot be saved (the merged entries stay in memory).
void MergeOptionChanges(const TGenericSettings &changes);
